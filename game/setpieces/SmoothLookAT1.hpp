#pragma once
// SmoothLookAT1: turns its object smoothly toward the scene's `targetObj`, every physics step, by
// the fraction (physics step × `speed`) of the way left: about the vertical axis only, or
// freely with `Free`.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

namespace hm::game::setpieces {

class SmoothLookAT1 : public core::Behaviour {
    HM_COMPONENT(SmoothLookAT1)
public:
    SmoothLookAT1() { setHooks(PhysicsStep); }
    SmoothLookAT1(const SmoothLookAT1&) = default;

    /// What to face.
    core::Ref<core::SceneObject> targetObj;
    /// Turn rate factor: the share of the remaining turn taken per second.
    int speed = 5;
    /// Turn freely (true) or about the vertical axis only (false).
    bool Free = false;

    void onPhysicsStep() override;
};

} // namespace hm::game::setpieces
