/*
 * Records whether gaze movement should advance by itself, then moves the menu on to the state
 * configured in the reflected field.
 */
#include "game/frontend/MainMenuGazeMoveMode.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/frontend/MainMenu.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MainMenuGazeMoveMode::staticType() {
    using T = MainMenuGazeMoveMode;
    static const auto info = reflect::TypeBuilder<T>("MainMenuGazeMoveMode")
                                 .field("newState", &T::newState)
                                 .operation("gazeModeMove", &T::gazeModeMove)
                                 .build();
    return info;
}

void MainMenuGazeMoveMode::gazeModeMove(int autoMove) {
    // The flag is written before the state changes, so code that reacts to the new state already
    // finds it.
    world().service<prefs::Prefs>().setInt(std::string(keys::kAutoMove), autoMove);
    showMenuState(world(), newState);
}

} // namespace hm::game::frontend
