#include "game/frontend/Register.hpp"

#include "engine/reflect/Registry.hpp"
#include "game/frontend/Consent.hpp"
#include "game/frontend/EyeRaycaster.hpp"
#include "game/frontend/GDPR_SETTINGS.hpp"
#include "game/frontend/GazeButton.hpp"
#include "game/frontend/MainMenu.hpp"
#include "game/frontend/MainMenuElement.hpp"
#include "game/frontend/MainMenuGazeMoveMode.hpp"
#include "game/frontend/MainMenuGo.hpp"
#include "game/frontend/MainMenuGraphic.hpp"
#include "game/frontend/MainMenuJoystickMovement.hpp"
#include "game/frontend/MainMenuMoveMode.hpp"
#include "game/frontend/MainMenuSpeed.hpp"
#include "game/frontend/MainMenuVRmode.hpp"
#include "game/frontend/MenuManager.hpp"
#include "game/frontend/SETTINGS.hpp"
#include "game/frontend/SETTINGS_SUMMARY.hpp"
// in the levels
#include "game/frontend/FirstPersonMovement.hpp"
#include "game/frontend/Game.hpp"
#include "game/frontend/JoyButton.hpp"
#include "game/frontend/MoveUIScript.hpp"
#include "game/frontend/MyMobileControlls.hpp"
#include "game/frontend/RotateAroundFirstPersonUI.hpp"
#include "game/frontend/StageManager.hpp"

namespace hm::game::frontend {

void registerTypes(reflect::Registry& r) {
    // The VR front door: consent, gaze pointer and buttons, the gaze main menu.
    r.add<Consent>();
    r.add<GDPR_SETTINGS>();
    r.add<EyeRaycaster>();
    r.add<GazeButton>();
    r.add<MainMenu>();
    r.add<MainMenuElement>();
    r.add<MainMenuGraphic>();
    r.add<MainMenuVRmode>();
    r.add<MainMenuMoveMode>();
    r.add<MainMenuGazeMoveMode>();
    r.add<MainMenuJoystickMovement>();
    r.add<MainMenuSpeed>();
    r.add<MainMenuGo>();
    // The flat front door's settings flow (GDPR_SETTINGS is above).
    r.add<MenuManager>();
    r.add<SETTINGS>();
    r.add<SETTINGS_SUMMARY>();
    // In every level: the stage manager, the first-person rig's movement, the touch controls.
    r.add<StageManager>();
    r.add<Game>();
    r.add<FirstPersonMovement>();
    r.add<JoyButton>();
    r.add<MyMobileControlls>();
    r.add<MoveUIScript>();
    r.add<RotateAroundFirstPersonUI>();
}

} // namespace hm::game::frontend
