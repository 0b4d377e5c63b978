/*
 * Applies a graphics level picked in the menu, then advances the menu.
 */
#include "game/frontend/MainMenuGraphic.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

const reflect::TypeInfo& MainMenuGraphic::staticType() {
    using T = MainMenuGraphic;
    static const auto info = reflect::TypeBuilder<T>("MainMenuGraphic")
                                 .field("newState", &T::newState)
                                 .operation("SetGraphicQualityLevel", &T::SetGraphicQualityLevel)
                                 .build();
    return info;
}

void MainMenuGraphic::SetGraphicQualityLevel(int i) {
    // The level goes to the application only; unlike SETTINGS::changeGraphicLevel, nothing is
    // written to the preferences here, and `i` is passed on unchecked.
    world().service<app::Application>().setQualityLevel(i, true);
    showMenuState(world(), newState);
}

} // namespace hm::game::frontend
