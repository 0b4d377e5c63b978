#pragma once
// GazePointer: the gaze reticle of a head-mounted viewer. Put it on the camera the UI event
// system casts from (the main camera): while it is active, the XR device casts from the view
// centre every frame and raises pointer-enter / pointer-exit on what it finds, world objects
// with colliders and UI alike (engine/xr/XrDevice.hpp has the frame and the rules).
//
// The reticle is the pointer object's child named "Reticle", if there is one: it is placed on
// the view ray where the ray met its target (or at `reticleDistance` when it met nothing),
// turned to face the eye and scaled with its distance, so it looks the same size wherever it
// rests, and `hoverScale` times that over something that takes pointer events. Keep its
// graphics out of ray casts (raycastTarget off, no collider).

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <glm/glm.hpp>

namespace hm::xr {

namespace detail {
/// The reticle this pointer found on activation and the scale the scene gave it; a copy finds
/// its own.
struct GazeReticle {
    core::Ref<core::SceneObject> reticle_;
    glm::vec3 reticleScale_{1.0f};
};
} // namespace detail

class GazePointer : public core::Behaviour, private core::NotCopied<detail::GazeReticle> {
    HM_COMPONENT(GazePointer)
public:
    struct Settings {
        /// How far the gaze reaches, metres; nothing farther is hit.
        float maxDistance = 100.0f;
        /// Physics layers the gaze ray sees, one bit per layer (-1 = all).
        int layerMask = -1;
        /// Whether the view follows the head with VR off too (a phone held up as a window).
        bool followHeadWithVrOff = true;
        /// Where the reticle rests when the gaze meets nothing, metres from the eye; also the
        /// distance at which it keeps the scale the scene gives it.
        float reticleDistance = 2.0f;
        /// The reticle's growth over something that takes pointer events.
        float hoverScale = 1.5f;
        /// Whether the window build's mouse turns the head while this pointer is active
        /// (XrDevice::setMouseTurnsHead). Off in scenes whose camera has a mouse look of its
        /// own: the mouse then turns the view once, and what hangs on the camera (a gun) stays
        /// in view.
        bool mouseTurnsHead = true;
    };

    GazePointer();

    const Settings& settings() const { return settings_; }
    float maxDistance() const { return settings_.maxDistance; }
    void setMaxDistance(float metres);
    int layerMask() const { return settings_.layerMask; }
    void setLayerMask(int mask) { settings_.layerMask = mask; }
    bool followHeadWithVrOff() const { return settings_.followHeadWithVrOff; }
    void setFollowHeadWithVrOff(bool on) { settings_.followHeadWithVrOff = on; }
    float reticleDistance() const { return settings_.reticleDistance; }
    void setReticleDistance(float metres);
    float hoverScale() const { return settings_.hoverScale; }
    void setHoverScale(float scale);
    bool mouseTurnsHead() const { return settings_.mouseTurnsHead; }
    void setMouseTurnsHead(bool on) { settings_.mouseTurnsHead = on; }

    /// The child "Reticle" (null when the pointer has none).
    core::SceneObject* reticle() const { return reticle_.get(); }
    /// The reticle's local scale as the scene gave it.
    const glm::vec3& reticleRestScale() const { return reticleScale_; }

    void onActivate() override;
    void onDeactivate() override;

private:
    Settings settings_;
};

} // namespace hm::xr
