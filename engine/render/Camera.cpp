#include "engine/render/Camera.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace hm::render {

const reflect::TypeInfo& Camera::staticType() {
    static const auto info = reflect::TypeBuilder<Camera>("Camera")
                                 .field("fieldOfView", &Camera::fieldOfView)
                                 .field("nearClipPlane", &Camera::nearClipPlane)
                                 .field("farClipPlane", &Camera::farClipPlane)
                                 .field("depth", &Camera::depth)
                                 .field("backgroundColor", &Camera::backgroundColor)
                                 .build();
    return info;
}

Camera::Camera() {
    setHooks(None);
}

Camera::Camera(const Camera& other)
    : core::Behaviour(other), fieldOfView(other.fieldOfView), nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane), depth(other.depth), backgroundColor(other.backgroundColor) {
    setHooks(None);
}

Camera* Camera::main(core::World& world) {
    return world.service<CameraRegistry>().main();
}

void Camera::onActivate() {
    world().service<CameraRegistry>().add(*this);
}

void Camera::onDeactivate() {
    if (auto* registry = world().findService<CameraRegistry>()) registry->remove(*this);
}

Camera* CameraRegistry::main() const {
    for (Camera* c : cameras_)
        if (c->object().compareTag("MainCamera")) return c;
    return nullptr;
}

void CameraRegistry::add(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraRegistry::remove(Camera& camera) {
    std::erase(cameras_, &camera);
}

} // namespace hm::render
