/*
 * Hands the address held by the DeveloperPage service to the application's openURL when the
 * registered operation Redirect runs; the component keeps no state of its own.
 */
#include "game/hq/OtherGames.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/hq/DeveloperPage.hpp"

namespace hm::game::hq {

const reflect::TypeInfo& OtherGames::staticType() {
    static const auto info =
        reflect::TypeBuilder<OtherGames>("OtherGames").operation("Redirect", &OtherGames::Redirect).build();
    return info;
}

void OtherGames::Redirect() {
    world().service<app::Application>().openURL(world().service<DeveloperPage>().address);
}

} // namespace hm::game::hq
