/*
 * Each physics step builds the rotation that would face the target and moves the current one a
 * part of the way there. The start settles which target that is, and the step only reads it.
 */
#include "game/setpieces/SmoothLookAT.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/setpieces/Turning.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& SmoothLookAT::staticType() {
    static const auto info = reflect::TypeBuilder<SmoothLookAT>("SmoothLookAT")
                                 .field("targetObj", &SmoothLookAT::targetObj)
                                 .field("speed", &SmoothLookAT::speed)
                                 .field("BigZombie", &SmoothLookAT::BigZombie)
                                 .field("copter", &SmoothLookAT::copter)
                                 .field("GO_Name", &SmoothLookAT::GO_Name)
                                 .build();
    return info;
}

void SmoothLookAT::onStart() {
    // Without `copter` the lookup replaces whatever target the scene gave.
    if (!copter) targetObj.reset(world().find(GO_Name));
}

void SmoothLookAT::onPhysicsStep() {
    // Without a target there is nothing to face, in either mode.
    core::SceneObject* target = targetObj.get();
    if (!target) return;
    core::Transform& t = transform();
    const glm::vec3 toTarget = target->transform().position() - t.position();
    glm::quat goal = lookRotation(toTarget);
    if (BigZombie) {
        // The offset is multiplied in before flattening, so it adds to the yaw: a level target at
        // yaw 90° gives a goal of 74.95°.
        auto yaw = yawOnly(goal * core::Transform::fromEuler({0.0f, kBigZombieYaw, 0.0f}));
        if (!yaw) return;
        goal = *yaw;
    }
    // With speed 5 and a 0.02 s step this takes 0.1 of what is left, so the turn slows as it
    // closes in.
    t.setRotation(
        slerpClamped(t.rotation(), goal, world().time().fixedDeltaTime * static_cast<float>(speed)));
}

} // namespace hm::game::setpieces
