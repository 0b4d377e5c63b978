#pragma once
// MeleeAutoHit: in gaze-movement mode, probes every physics step whether something lies within
// 2 m in front of the main camera.

#include "core/Behaviour.hpp"
#include "core/SceneObject.hpp"
#include "core/Transform.hpp"
#include "physics/Collision.hpp"

namespace hm::game::encounter {

class MeleeAutoHit : public Behaviour {
    HM_COMPONENT(MeleeAutoHit)
public:
    MeleeAutoHit() { setHooks(PhysicsStep); }
    MeleeAutoHit(const MeleeAutoHit&) = default;

    /// Result of the last probe.
    bool targetHit = false;
    /// The probe's hit record.
    RaycastHit HitInfo;
    /// The main camera; assigned at start.
    Ref<Transform> cameraTransform;
    /// Stored "MoveMode" (1 = gaze movement), read at start.
    int moveMode = 0;

    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace hm::game::encounter
