#pragma once
// CameraRotation: mouse look for the flat build. Yaw and pitch follow the "Mouse X" and
// "Mouse Y" axes after every other update; pitch stays within [-20, 30] degrees. A running
// camera shake disables it and re-enables it when done.

#include "engine/core/Behaviour.hpp"

namespace hm::game::encounter {

class CameraRotation : public core::Behaviour {
    HM_COMPONENT(CameraRotation)
public:
    CameraRotation() { setHooks(LateUpdate); }
    CameraRotation(const CameraRotation&) = default;

    /// Degrees of yaw per unit of "Mouse X".
    float speedH = 2.0f;
    /// Degrees of pitch per unit of "Mouse Y".
    float speedV = 2.0f;
    /// Degrees, unbounded.
    float yaw = 0.0f;
    /// Degrees, within [-20, 30].
    float pitch = 0.0f;

    void onStart() override;
    void onLateUpdate() override;
};

} // namespace hm::game::encounter
