#include "engine/kit/SpringArm.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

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
    eased_ = std::max(0.0f, targetLength);
}

void SpringArm::onLateUpdate() {
    const float target = std::isfinite(targetLength) ? std::max(0.0f, targetLength) : 0.0f;
    if (eased_ < 0.0f || lengthSpeed <= 0.0f) {
        eased_ = target;
    } else {
        const float step = lengthSpeed * world().time().deltaTime;
        eased_ = eased_ < target ? std::min(target, eased_ + step) : std::max(target, eased_ - step);
    }
    float length = eased_;
    core::SceneObject* cam = cameraObject();
    if (!cam) {
        current_ = length;
        return;
    }
    const core::Transform& pivot = transform();
    const glm::vec3 back = -pivot.forward();
    if (probe_) {
        const float free = probe_(pivot.position(), back, length);
        if (std::isfinite(free)) length = std::clamp(free, 0.0f, length);
    }
    current_ = length;
    cam->transform().setPosition(pivot.position() + back * length);
}

} // namespace hm::kit
