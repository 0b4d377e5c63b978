/*
 * Stores the chosen speed and then advances the menu to the configured state.
 */
#include "game/frontend/MainMenuSpeed.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenuSpeed::staticType() {
    using T = MainMenuSpeed;
    static const auto info = reflect::TypeBuilder<T>("MainMenuSpeed")
                                 .field("newState", &T::newState)
                                 .operation("SpeedLevel", &T::SpeedLevel)
                                 .build();
    return info;
}

void MainMenuSpeed::SpeedLevel(int i) {
    // The integer is converted as it stands, with no scaling or range check: 3 is stored as 3.0,
    // and a zero or negative argument would be stored too.
    world().service<prefs::Prefs>().setFloat(std::string(keys::kSpeed), static_cast<float>(i));
    showMenuState(world(), newState);
}

} // namespace hm::game::frontend
