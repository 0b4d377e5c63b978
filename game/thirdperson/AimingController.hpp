#pragma once
// AimingController: the camera mode. Key F toggles between regular (the boom at
// `_regularCameraDistance`, Aiming off) and aiming (the boom at `_aimCameraDistance`, Aiming on,
// so the character turns to where the camera looks). The start applies the scene-set mode.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/kit/SpringArm.hpp"

namespace hm::game::thirdperson {

class Aiming;
class PlayerInput;

class AimingController : public core::Behaviour {
    HM_COMPONENT(AimingController)
public:
    AimingController() { setHooks(Update); }

    bool isAiming() const { return _isAiming; }
    /// Toggles the mode and applies it, as key F does.
    void SwitchAim();

    void onStart() override;
    void onUpdate() override;

private:
    void applyMode();

    core::Ref<Aiming> _aiming;
    core::Ref<PlayerInput> _playerInput;
    bool _isAiming = false;
    /// The camera rig's boom.
    core::Ref<kit::SpringArm> _springArm;
    /// Boom length while aiming, metres.
    float _aimCameraDistance = 3.0f;
    /// Boom length otherwise, metres.
    float _regularCameraDistance = 1.0f;
};

} // namespace hm::game::thirdperson
