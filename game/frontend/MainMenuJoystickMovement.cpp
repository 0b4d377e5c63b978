/*
 * Confirms joystick movement by clearing the auto-move flag, then advances the menu.
 */
#include "game/frontend/MainMenuJoystickMovement.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenuJoystickMovement::staticType() {
    using T = MainMenuJoystickMovement;
    static const auto info = reflect::TypeBuilder<T>("MainMenuJoystickMovement")
                                 .field("newState", &T::newState)
                                 .operation("ProcceedWithJoystick", &T::ProcceedWithJoystick)
                                 .build();
    return info;
}

void MainMenuJoystickMovement::ProcceedWithJoystick() {
    // The zero is written explicitly because MainMenuGazeMoveMode stores its answer under the same
    // key, and an earlier 1 would otherwise stay in the preferences.
    world().service<prefs::Prefs>().setInt(std::string(keys::kAutoMove), 0);
    showMenuState(world(), newState);
}

} // namespace hm::game::frontend
