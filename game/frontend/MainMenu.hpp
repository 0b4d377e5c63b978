#pragma once
// MainMenu: the gaze main menu of the VR front door, a state machine keyed by a string. The one
// MainMenu sits on the object named "MainMenu"; every screen element carries a MainMenuElement
// naming up to three states in which it shows, and updateMenu() shows exactly those of the
// current `state`. The choice buttons call option components (MainMenuGraphic, MainMenuVRmode,
// ...), each of which stores its preference, sets the next state and redraws.
//
// The menu object is activated when consent has been answered. When it starts, it shows the
// "Start" elements with a countdown in the text object named "Loading" ("4" .. "0", one a
// second after a first second), and five seconds in hides the countdown and shows "Graphic".
//
// States set by code: "Start" (the countdown, and where the VR and movement choices go back
// to), "Graphic", "MoveMode", "GazeMoveMode", "JoystickMovement", "Go"; every other state is a
// scene-set `newState` of the option chosen. The "Start" elements must offer a way on: the
// countdown does not run again.

#include "engine/core/World.hpp"
#include "game/foundation/VrSwitch.hpp"

#include <string>
#include <vector>

namespace hm::game::frontend {

class MainMenu : public foundation::VrSwitchBehaviour {
    HM_COMPONENT(MainMenu)
public:
    MainMenu() { setHooks(None); }

    /// The consent screen object (its Consent reopens the choice).
    core::Ref<core::SceneObject> Consent;
    /// The entry to the ad-consent settings, shown only to players who allowed personalised ads.
    core::Ref<core::SceneObject> GDPRSettings;
    /// The countdown's text; taken at start from the object named "Loading".
    core::Ref<core::SceneObject> Loading;
    /// Every element of the menu, each with a MainMenuElement.
    std::vector<core::Ref<core::SceneObject>> Elements;
    /// The current state's name.
    std::string state;

private:
    /// The countdown's value, seconds.
    int delay = 0;

public:
    int countdown() const { return delay; }

    void onStart() override;

    /// Shows every element whose conditions name the current state and hides the others, in
    /// list order.
    void updateMenu();
    /// Reopens the consent screen on its ad-personalisation choice.
    void consentSettings();

private:
    core::Routine countdownRoutine();
};

/// What every option operation ends with: the menu's state becomes `next` and the menu redraws.
/// Finds the menu by name each time, as elements do.
void showMenuState(core::World& world, const std::string& next);

} // namespace hm::game::frontend
