/*
 * Holds the settings of a gaze pointer and signs it up with the XR device while it is active. The
 * type information names each setting for reflection, and the checked setters pass the same names
 * to acceptsValue(). Activation finds the reticle and remembers its scale; deactivation puts that
 * scale back.
 */
#include "engine/xr/GazePointer.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/xr/XrDevice.hpp"

namespace hm::xr {

const reflect::TypeInfo& GazePointer::staticType() {
    using T = GazePointer;
    static const auto info =
        reflect::TypeBuilder<T>("GazePointer")
            .field("maxDistance", &T::maxDistance, &T::setMaxDistance)
            .range(0.01, 100000.0, "m")
            .field("layerMask", &T::layerMask, &T::setLayerMask)
            .field("followHeadWithVrOff", &T::followHeadWithVrOff, &T::setFollowHeadWithVrOff)
            .field("reticleDistance", &T::reticleDistance, &T::setReticleDistance)
            .range(0.01, 1000.0, "m")
            .field("hoverScale", &T::hoverScale, &T::setHoverScale)
            .range(0.0, 100.0)
            .field("mouseTurnsHead", &T::mouseTurnsHead, &T::setMouseTurnsHead)
            .build();
    return info;
}

GazePointer::GazePointer() {
    // The device does the work, in its own frame phase.
    setHooks(None);
}

void GazePointer::setMaxDistance(float metres) {
    // A refused value leaves the old setting in place.
    if (acceptsValue("maxDistance", metres)) settings_.maxDistance = metres;
}

void GazePointer::setReticleDistance(float metres) {
    if (acceptsValue("reticleDistance", metres)) settings_.reticleDistance = metres;
}

void GazePointer::setHoverScale(float scale) {
    if (acceptsValue("hoverScale", scale)) settings_.hoverScale = scale;
}

void GazePointer::onActivate() {
    core::SceneObject* r = object().findChild("Reticle");
    // Finding the same child again keeps the scale recorded first, so a scale set on it between
    // activations isn't picked up.
    if (r && r != reticle_.get()) reticleScale_ = r->transform().localScale;
    reticle_ = r;
    world().service<XrDevice>().addPointer(*this);
}

void GazePointer::onDeactivate() {
    // The device scales the reticle while the pointer is active; this undoes it.
    if (core::SceneObject* r = reticle_.get()) r->transform().localScale = reticleScale_;
    world().service<XrDevice>().removePointer(*this);
}

} // namespace hm::xr
