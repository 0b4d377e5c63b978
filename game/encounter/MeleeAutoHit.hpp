#pragma once
// MeleeAutoHit: in gaze-movement mode, probes every physics step whether something lies within
// 2 m in front of the main camera.

#include "engine/core/Behaviour.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Collision.hpp"

namespace hm::game::encounter {

class MeleeAutoHit : public core::Behaviour {
    HM_COMPONENT(MeleeAutoHit)
public:
    MeleeAutoHit() { setHooks(PhysicsStep); }
    MeleeAutoHit(const MeleeAutoHit&) = default;

    /// Result of the last probe.
    bool targetHit = false;
    /// The probe's hit record.
    physics::RaycastHit HitInfo;
    /// The main camera; assigned at start.
    core::Ref<core::Transform> cameraTransform;
    /// Stored "MoveMode" (1 = gaze movement), read at start.
    int moveMode = 0;

    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace hm::game::encounter
