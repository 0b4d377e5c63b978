/*
 * Shows the stored quality, VR and gamepad choices as highlighted buttons and writes new choices
 * back. A redraw copies the preferences into the fields, and the drawing helpers work from those
 * copies. A VR or gamepad change stores its value, updates the copy and redraws that pair alone. A
 * graphics change is also applied to the application at once, while the other two are only stored
 * here.
 */
#include "game/frontend/SETTINGS.hpp"

#include "engine/app/Application.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& SETTINGS::staticType() {
    using T = SETTINGS;
    static const auto info = reflect::TypeBuilder<T>("SETTINGS")
                                 .field("settingsStateMachine", &T::settingsStateMachine)
                                 .field("qualityLevelButtons", &T::qualityLevelButtons)
                                 .field("buttonDefaultSprite", &T::buttonDefaultSprite)
                                 .field("buttonSelectedSprite", &T::buttonSelectedSprite)
                                 .field("VRButtonOn", &T::VRButtonOn)
                                 .field("VRButtonOff", &T::VRButtonOff)
                                 .field("GamepadButtonOn", &T::GamepadButtonOn)
                                 .field("GamepadButtonOff", &T::GamepadButtonOff)
                                 .operation("changeGraphicLevel", &T::changeGraphicLevel)
                                 .operation("changeVRMode", &T::changeVRMode)
                                 .operation("changeGamepadMode", &T::changeGamepadMode)
                                 .operation("setState", &T::setState)
                                 .build();
    return info;
}

// The first activation comes before the start; both redraw, which is idempotent.
void SETTINGS::onActivate() {
    redraw();
}

void SETTINGS::onStart() {
    redraw();
}

// Each value is read before its group is drawn, because the drawing uses the copy; a key with
// nothing stored yields its default.
void SETTINGS::redraw() {
    auto& prefs = world().service<prefs::Prefs>();
    qualityLevelPref = prefs.getInt(std::string(keys::kQualityLevel), keys::kQualityLevelDefault);
    drawQuality();
    VRPref = prefs.getInt(std::string(keys::kVrPref), keys::kVrPrefDefault);
    drawPair(VRPref, VRButtonOn.get(), VRButtonOff.get());
    GamepadPref = prefs.getInt(std::string(keys::kGamepadPref), keys::kGamepadPrefDefault);
    drawPair(GamepadPref, GamepadButtonOn.get(), GamepadButtonOff.get());
}

// Resets every button first, so the previous highlight does not linger. The sign is tested before
// the cast because -1 as std::size_t would be a huge number. With six buttons, levels 0 to 5
// highlight one and 6 only logs.
void SETTINGS::drawQuality() {
    for (auto& b : qualityLevelButtons)
        look(b.get(), buttonDefaultSprite);
    // A stored level with no button (another build's level count, a hand-edited store) marks
    // nothing rather than some other level.
    if (qualityLevelPref >= 0 && static_cast<std::size_t>(qualityLevelPref) < qualityLevelButtons.size())
        look(qualityLevelButtons[static_cast<std::size_t>(qualityLevelPref)].get(), buttonSelectedSprite);
    else
        world().log().warning("SETTINGS: no button for the stored quality level " +
                              std::to_string(qualityLevelPref));
}

// Only 1 counts as on; any other stored value, such as 0 or -1, highlights the off button, so the
// two never both look selected.
void SETTINGS::drawPair(int stored, core::SceneObject* on, core::SceneObject* off) {
    look(on, stored == 1 ? buttonSelectedSprite : buttonDefaultSprite);
    look(off, stored == 1 ? buttonDefaultSprite : buttonSelectedSprite);
}

// An unset button reference is skipped silently, which lets a screen leave out some of its
// buttons.
void SETTINGS::look(core::SceneObject* button, const std::shared_ptr<ui::Sprite>& sprite) {
    if (!button) return;
    if (auto* image = button->getComponent<ui::Image>())
        image->sprite = sprite;
    else
        world().log().warning("SETTINGS: '" + button->name() + "' has no Image to show its state");
}

// The preference receives `i` as passed, whereas the field takes the level the application reports
// afterwards, so the two differ if the application settles on another level. Both are logged, the
// stored one by reading it back.
void SETTINGS::changeGraphicLevel(int i) {
    for (auto& b : qualityLevelButtons)
        look(b.get(), buttonDefaultSprite);
    auto& app = world().service<app::Application>();
    app.setQualityLevel(i, true);
    auto& prefs = world().service<prefs::Prefs>();
    const std::string key(keys::kQualityLevel);
    prefs.setInt(key, i);
    qualityLevelPref = app.qualityLevel();
    world().log().info("QualitySettings " + std::to_string(app.qualityLevel()));
    world().log().info("qualityLevelPref " + std::to_string(prefs.getInt(key, keys::kQualityLevelDefault)));
}

// The copy is updated before drawing so the pair matches the stored value without a full redraw.
void SETTINGS::changeVRMode(int i) {
    world().service<prefs::Prefs>().setInt(std::string(keys::kVrPref), i);
    VRPref = i;
    drawPair(VRPref, VRButtonOn.get(), VRButtonOff.get());
}

void SETTINGS::changeGamepadMode(int i) {
    world().service<prefs::Prefs>().setInt(std::string(keys::kGamepadPref), i);
    GamepadPref = i;
    drawPair(GamepadPref, GamepadButtonOn.get(), GamepadButtonOff.get());
}

// Forwards to the state machine this screen refers to, which is set separately from the one in
// MenuManager.
void SETTINGS::setState(std::string newState) {
    if (auto* menu = settingsStateMachine.get())
        menu->setState(std::move(newState));
    else
        world().log().warning("SETTINGS: no settingsStateMachine set; the screen stays");
}

} // namespace hm::game::frontend
