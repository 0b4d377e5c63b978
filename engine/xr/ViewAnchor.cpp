/*
 * Registers with the XR device on activation and leaves it on deactivation; in between, the device
 * calls place(), which derives the object's pose from the eye and head.
 */
#include "engine/xr/ViewAnchor.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::xr {

const reflect::TypeInfo& ViewAnchor::staticType() {
    using T = ViewAnchor;
    static const auto info = reflect::TypeBuilder<T>("ViewAnchor")
                                 .field("eye", &T::eye)
                                 .field("offset", &T::offset)
                                 .unit("m")
                                 .build();
    return info;
}

ViewAnchor::ViewAnchor() {
    // The device does the work, in its own frame phase.
    setHooks(None);
}

void ViewAnchor::place() {
    core::SceneObject* e = eye.get();
    if (!e) e = world().service<ui::EventSystem>().eventCamera();
    // Anchoring to itself would feed the object's own pose back into the calculation each frame.
    if (!e || e == &object()) return;
    const core::Transform& et = e->transform();
    // With an unrotated camera and the head turned 90 degrees right, offset (0, 0, 2) lands 2 m
    // along the world's +x.
    const glm::quat view = et.rotation() * world().service<XrDevice>().viewHeadRotation();
    transform().setPosition(et.position() + view * offset);
    transform().setRotation(view);
}

void ViewAnchor::onActivate() {
    world().service<XrDevice>().addAnchor(*this);
}

void ViewAnchor::onDeactivate() {
    world().service<XrDevice>().removeAnchor(*this);
}

} // namespace hm::xr
