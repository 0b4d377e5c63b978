/*
 * Places a camera behind a pivot in each late update. The eased length first moves towards the
 * target, then a plugged-in probe or a physics sphere cast measures the free distance, which sets
 * the camera's position. The eased length is kept between frames and cut down to that distance, so
 * regrowth starts from the point of contact.
 */
#include "engine/kit/SpringArm.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <cmath>

namespace hm::kit {

const reflect::TypeInfo& SpringArm::staticType() {
    static const auto info = reflect::TypeBuilder<SpringArm>("SpringArm")
                                 .field("targetLength", &SpringArm::targetLength)
                                 .atLeast(0.0, "m")
                                 .field("lengthSpeed", &SpringArm::lengthSpeed)
                                 .atLeast(0.0, "m/s")
                                 .field("camera", &SpringArm::camera)
                                 .field("probeRadius", &SpringArm::probeRadius)
                                 .atLeast(0.0, "m")
                                 .field("probeLayers", &SpringArm::probeLayers)
                                 .build();
    return info;
}

SpringArm::SpringArm() {
    setHooks(LateUpdate);
}

core::SceneObject* SpringArm::cameraObject() const {
    if (core::SceneObject* c = camera.get()) return c;
    return object().childCount() > 0 ? &object().child(0) : nullptr;
}

void SpringArm::onStart() {
    // Starts at the target, so the arm does not ease out from nothing on its first frame.
    eased_ = std::max(0.0f, targetLength);
}

float SpringArm::freeLength(const glm::vec3& origin, const glm::vec3& direction, float length) const {
    if (length <= 0.0f) return length;
    // A probe takes precedence over physics and works even when probeRadius is 0, because it is
    // tested first.
    if (probe_) {
        const float free = probe_(origin, direction, length);
        // A non-finite answer counts as a clear boom; other answers are clamped so the probe can
        // neither lengthen nor reverse the arm.
        return std::isfinite(free) ? std::clamp(free, 0.0f, length) : length;
    }
    if (!(probeRadius > 0.0f)) return length;
    auto* physics = world().findService<physics::PhysicsWorld>();
    if (!physics) return length;
    const auto hit =
        physics->sphereCast(origin, probeRadius, direction, length,
                            static_cast<physics::LayerMask>(probeLayers), physics::QueryTriggers::Ignore);
    return hit ? std::clamp(hit->distance, 0.0f, length) : length;
}

void SpringArm::onLateUpdate() {
    const float target = std::isfinite(targetLength) ? std::max(0.0f, targetLength) : 0.0f;
    // A negative eased_ means no length has been set yet, so it snaps just as a zero speed does.
    if (eased_ < 0.0f || lengthSpeed <= 0.0f) {
        eased_ = target;
    } else {
        const float step = lengthSpeed * world().time().deltaTime;
        // Stops at the target without overshoot: from 1.0 towards 3.0 at 4 m/s, a 0.1 s frame
        // gives 1.4, while 2.9 gives 3.0.
        eased_ = eased_ < target ? std::min(target, eased_ + step) : std::max(target, eased_ - step);
    }
    core::SceneObject* cam = cameraObject();
    if (!cam) {
        current_ = eased_;
        pulledIn_ = false;
        return;
    }
    const core::Transform& pivot = transform();
    const glm::vec3 back = -pivot.forward();
    const float length = freeLength(pivot.position(), back, eased_);
    // Must be compared before eased_ is lowered below, or it would always read false.
    pulledIn_ = length < eased_;
    // Pulled in at once; from there the length grows back at lengthSpeed like any other change.
    eased_ = std::min(eased_, length);
    current_ = length;
    cam->transform().setPosition(pivot.position() + back * length);
}

} // namespace hm::kit
