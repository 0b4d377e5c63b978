#pragma once
// SETTINGS: the settings screen — three groups of toggle buttons (graphics quality levels, VR
// on/off, gamepad on/off) that show the stored choice with the selected-look sprite and store a
// new choice. Every activation redraws from the stored values; just after changeGraphicLevel no
// quality button looks selected until the screen is opened again.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/MenuStateMachine.hpp"

#include <memory>
#include <string>
#include <vector>

namespace hm::game::frontend {

class SETTINGS : public core::Behaviour {
    HM_COMPONENT(SETTINGS)
public:
    SETTINGS() { setHooks(None); }
    SETTINGS(const SETTINGS&) = default;

    core::Ref<ui::MenuStateMachine> settingsStateMachine;
    /// One button (with an Image) per quality level, index = level.
    std::vector<core::Ref<core::SceneObject>> qualityLevelButtons;
    std::shared_ptr<ui::Sprite> buttonDefaultSprite;
    std::shared_ptr<ui::Sprite> buttonSelectedSprite;
    core::Ref<core::SceneObject> VRButtonOn;
    core::Ref<core::SceneObject> VRButtonOff;
    core::Ref<core::SceneObject> GamepadButtonOn;
    core::Ref<core::SceneObject> GamepadButtonOff;

    /// Copies of the stored values, taken when the screen is drawn.
    int qualityLevelPref = 5;
    int VRPref = 0;
    int GamepadPref = 0;

    void onActivate() override;
    void onStart() override;

    void changeGraphicLevel(int i);
    /// Stores "VRPref" = i and redraws the VR pair.
    void changeVRMode(int i);
    /// Stores "GamepadPref" = i and redraws the gamepad pair.
    void changeGamepadMode(int i);
    void setState(std::string newState);

private:
    void redraw();
    void drawQuality();
    void drawPair(int stored, core::SceneObject* on, core::SceneObject* off);
    void look(core::SceneObject* button, const std::shared_ptr<ui::Sprite>& sprite);
};

} // namespace hm::game::frontend
