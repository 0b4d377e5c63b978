/*
 * Branches the menu on the chosen way of moving; the next states are fixed in the code, so there
 * is no reflected field for them.
 */
#include "game/frontend/MainMenuMoveMode.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenuMoveMode::staticType() {
    using T = MainMenuMoveMode;
    static const auto info =
        reflect::TypeBuilder<T>("MainMenuMoveMode").operation("ChooseMoveMode", &T::ChooseMoveMode).build();
    return info;
}

void MainMenuMoveMode::ChooseMoveMode(int i) {
    auto& prefs = world().service<prefs::Prefs>();
    if (i == 1) {
        prefs.setInt(std::string(keys::kMoveMode), 1);
        showMenuState(world(), "GazeMoveMode");
    } else if (i == 2) {
        prefs.setInt(std::string(keys::kMoveMode), 2);
        showMenuState(world(), "JoystickMovement");
    } else {
        // A value such as 0 or 3 ends here, and the mode stored by an earlier choice stays as it
        // was.
        showMenuState(world(), "Start");
    }
}

} // namespace hm::game::frontend
