#include "kit/SpringArm.hpp"

#include "core/World.hpp"
#include "reflect/TypeInfo.hpp"

#include <algorithm>
#include <cmath>

namespace hm {

const reflect::TypeInfo& SpringArm::staticType() {
    static const auto info = reflect::TypeBuilder<SpringArm>("SpringArm")
                                 .field("targetLength", &SpringArm::targetLength)
                                 .field("lengthSpeed", &SpringArm::lengthSpeed)
                                 .field("camera", &SpringArm::camera)
                                 .build();
    return info;
}

SpringArm::SpringArm() {
    setHooks(LateUpdate);
}

SpringArm::SpringArm(const SpringArm& other)
    : Behaviour(other), targetLength(other.targetLength), lengthSpeed(other.lengthSpeed),
      camera(other.camera), probe_(other.probe_) {
    setHooks(LateUpdate);
}

SceneObject* SpringArm::cameraObject() const {
    if (SceneObject* c = camera.get()) return c;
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
    SceneObject* cam = cameraObject();
    if (!cam) {
        current_ = length;
        return;
    }
    const Transform& pivot = transform();
    const glm::vec3 back = -pivot.forward();
    if (probe_) {
        const float free = probe_(pivot.position(), back, length);
        if (std::isfinite(free)) length = std::clamp(free, 0.0f, length);
    }
    current_ = length;
    cam->transform().setPosition(pivot.position() + back * length);
}

} // namespace hm
