/*
 * Switches three information rows on or off from the stored VR and gamepad preferences and the
 * gyroscope check. Activation and start both run the same redraw, which works everything out
 * afresh, so running it twice gives the same rows.
 */
#include "game/frontend/SETTINGS_SUMMARY.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::frontend {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& SETTINGS_SUMMARY::staticType() {
    using T = SETTINGS_SUMMARY;
    static const auto info = reflect::TypeBuilder<T>("SETTINGS_SUMMARY")
                                 .field("VRRow", &T::VRRow)
                                 .field("GyroscopeRow", &T::GyroscopeRow)
                                 .field("GamepadRow", &T::GamepadRow)
                                 .build();
    return info;
}

void SETTINGS_SUMMARY::onActivate() {
    redraw();
}

void SETTINGS_SUMMARY::onStart() {
    redraw();
}

void SETTINGS_SUMMARY::redraw() {
    auto show = [](core::Ref<core::SceneObject>& row, bool on) {
        if (core::SceneObject* o = row.get()) o->setActive(on);
    };
    // Hidden first because the code below can only show rows; without this, a row from an earlier
    // redraw would stay visible after its preference was switched off.
    show(VRRow, false);
    show(GyroscopeRow, false);
    show(GamepadRow, false);
    auto& prefs = world().service<prefs::Prefs>();
    if (prefs.getInt(std::string(keys::kVrPref), keys::kVrPrefDefault) == 1) {
        show(VRRow, true);
        // Nested in the VR check, so a missing gyroscope shows no row while VR is off.
        if (!world().service<input::Input>().gyroscopePresent()) show(GyroscopeRow, true);
    }
    if (prefs.getInt(std::string(keys::kGamepadPref), keys::kGamepadPrefDefault) == 1) show(GamepadRow, true);
}

} // namespace hm::game::frontend
