#pragma once
// SmoothLookAT: turns its object smoothly toward a target, every physics step, by the fraction
// (physics step × `speed`) of the way left. The target is the object named `GO_Name` ("Player"
// by default), looked up when it starts, unless `copter` keeps the one the scene gives.
//
// With `BigZombie` it turns about the vertical axis only, with a yaw offset of −15.05°: this is
// the mode of the big zombie's body and head pivots, which the zombie enables when it arrives.
// Without a target (none given, or the named object missing or gone) it holds still.

#include "engine/core/Behaviour.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/SceneObject.hpp"

#include <string>

namespace hm::game::setpieces {

class SmoothLookAT : public core::Behaviour {
    HM_COMPONENT(SmoothLookAT)
public:
    SmoothLookAT() { setHooks(PhysicsStep); }
    SmoothLookAT(const SmoothLookAT&) = default;

    /// The big zombie's yaw offset, degrees.
    static constexpr float kBigZombieYaw = -15.05f;

    /// What to face.
    core::Ref<core::SceneObject> targetObj;
    /// Turn rate factor: the share of the remaining turn taken per second.
    int speed = 5;
    /// Face the target about the vertical axis only, with the big zombie's yaw offset.
    bool BigZombie = false;
    /// Keep the scene's `targetObj` instead of looking one up by name.
    bool copter = false;
    /// Name of the object to face.
    std::string GO_Name = "Player";

    void onStart() override;
    void onPhysicsStep() override;
};

} // namespace hm::game::setpieces
