/*
 * Each physics step recomputes the facing rotation from the two positions and blends the current
 * rotation toward it, so a moving target is followed without any stored state.
 */
#include "game/setpieces/SmoothLookAT1.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/setpieces/Turning.hpp"

namespace hm::game::setpieces {

const reflect::TypeInfo& SmoothLookAT1::staticType() {
    static const auto info = reflect::TypeBuilder<SmoothLookAT1>("SmoothLookAT1")
                                 .field("targetObj", &SmoothLookAT1::targetObj)
                                 .field("speed", &SmoothLookAT1::speed)
                                 .field("Free", &SmoothLookAT1::Free)
                                 .build();
    return info;
}

void SmoothLookAT1::onPhysicsStep() {
    core::SceneObject* target = targetObj.get();
    if (!target) return;
    core::Transform& t = transform();
    glm::quat goal = lookRotation(target->transform().position() - t.position());
    // Flattening drops the pitch, so a target above or below does not tip the object. When no yaw
    // can be extracted, the step leaves the rotation as it is.
    if (!Free) {
        auto yaw = yawOnly(goal);
        if (!yaw) return;
        goal = *yaw;
    }
    t.setRotation(
        slerpClamped(t.rotation(), goal, world().time().fixedDeltaTime * static_cast<float>(speed)));
}

} // namespace hm::game::setpieces
