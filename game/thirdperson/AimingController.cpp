/*
 * One flag holds the mode, and applyMode() carries it over to the boom length and to the Aiming
 * component. Both the start and every toggle go through that method, so the flag and its effects
 * change together. Without a PlayerInput the key does nothing, but SwitchAim() still works when
 * called directly.
 */
#include "game/thirdperson/AimingController.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/thirdperson/Aiming.hpp"
#include "game/thirdperson/PlayerInput.hpp"

namespace hm::game::thirdperson {

const reflect::TypeInfo& AimingController::staticType() {
    using T = AimingController;
    static const auto info = reflect::TypeBuilder<T>("AimingController")
                                 .field("_isAiming", &T::_isAiming)
                                 .field("_springArm", &T::_springArm)
                                 .field("_aimCameraDistance", &T::_aimCameraDistance)
                                 .atLeast(0.0, "m")
                                 .field("_regularCameraDistance", &T::_regularCameraDistance)
                                 .atLeast(0.0, "m")
                                 .operation("SwitchAim", &T::SwitchAim)
                                 .build();
    return info;
}

void AimingController::onStart() {
    _aiming = object().getComponent<Aiming>();
    _playerInput = object().getComponent<PlayerInput>();
    if (!_springArm)
        world().log().warning("AimingController on '" + object().name() +
                              "' has no spring arm: the camera mode leaves the boom alone");
    // Must follow the lookups: with `_aiming` still empty, the component would keep the enabled
    // state it had, whatever the mode.
    applyMode();
}

void AimingController::onUpdate() {
    if (_playerInput && _playerInput->ChangeCameraModeInput()) SwitchAim();
}

void AimingController::SwitchAim() {
    _isAiming = !_isAiming;
    applyMode();
}

void AimingController::applyMode() {
    // The two effects are independent: without a boom the character still turns with the camera,
    // and without Aiming the boom still changes length.
    if (_springArm) _springArm->targetLength = _isAiming ? _aimCameraDistance : _regularCameraDistance;
    if (_aiming) _aiming->setEnabled(_isAiming);
}

} // namespace hm::game::thirdperson
