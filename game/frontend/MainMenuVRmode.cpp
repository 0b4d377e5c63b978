/*
 * Branches the menu on the VR answer, storing it before the state changes.
 */
#include "game/frontend/MainMenuVRmode.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenuVRmode::staticType() {
    using T = MainMenuVRmode;
    static const auto info =
        reflect::TypeBuilder<T>("MainMenuVRmode").operation("ChooseVRMode", &T::ChooseVRMode).build();
    return info;
}

void MainMenuVRmode::ChooseVRMode(int i) {
    auto& prefs = world().service<prefs::Prefs>();
    if (i == 0) {
        prefs.setInt(std::string(keys::kVrMode), 0);
        // This path writes the VR key alone, so a movement mode or auto-move flag stored by an
        // earlier pass through the menu keeps its value.
        showMenuState(world(), "Go");
    } else if (i == 1) {
        prefs.setInt(std::string(keys::kVrMode), 1);
        showMenuState(world(), "MoveMode");
    } else {
        showMenuState(world(), "Start");
    }
}

} // namespace hm::game::frontend
