/*
 * Computes three first-person camera effects. The head bob returns a local position and the jump
 * bob exposes an offset, both for the owner to apply, while the field-of-view kick writes to the
 * camera itself. The head bob and the kick need setup() first, because it captures the rest
 * position or field of view that later results are built on. The routines advance by the world's
 * delta time after each frame wait, and both kick directions share one progress value.
 */
#include "engine/kit/CameraKit.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace hm::kit {

const reflect::TypeInfo& HeadBob::staticType() {
    static const auto info = reflect::TypeBuilder<HeadBob>("HeadBob")
                                 .field("horizontalBobRange", &HeadBob::horizontalBobRange)
                                 .atLeast(0.0, "m")
                                 .field("verticalBobRange", &HeadBob::verticalBobRange)
                                 .atLeast(0.0, "m")
                                 .field("verticalToHorizontalRatio", &HeadBob::verticalToHorizontalRatio)
                                 .above(0.0)
                                 .build();
    return info;
}

const reflect::TypeInfo& JumpBob::staticType() {
    static const auto info = reflect::TypeBuilder<JumpBob>("JumpBob")
                                 .field("bobDuration", &JumpBob::bobDuration)
                                 .above(0.0, "s")
                                 .field("bobAmount", &JumpBob::bobAmount)
                                 .atLeast(0.0, "m")
                                 .build();
    return info;
}

const reflect::TypeInfo& FovKick::staticType() {
    static const auto info = reflect::TypeBuilder<FovKick>("FovKick")
                                 .field("fovIncrease", &FovKick::fovIncrease)
                                 .unit("deg")
                                 .field("timeToIncrease", &FovKick::timeToIncrease)
                                 .above(0.0, "s")
                                 .field("timeToDecrease", &FovKick::timeToDecrease)
                                 .above(0.0, "s")
                                 .build();
    return info;
}

// ---- head bob ----------------------------------------------------------------------------------

void HeadBob::setup(const core::Transform& camera, float stepInterval) {
    rest_ = camera.localPosition;
    stepInterval_ = stepInterval;
    cycle_ = 0.0f;
}

glm::vec3 HeadBob::doHeadBob(float speed, float dt) {
    // One sideways period spans two steps (left foot, right foot).
    if (stepInterval_ > 0.0f && std::isfinite(speed) && std::isfinite(dt)) {
        // Distance walked divided by the length of two steps: 3 m/s for 0.1 s with a 1.5 m step
        // adds 0.3 / 3 = 0.1. Negative speed or time counts as zero, so the bob does not run
        // backwards.
        cycle_ += std::max(0.0f, speed) * std::max(0.0f, dt) / (2.0f * stepInterval_);
        cycle_ -= std::floor(cycle_);
    }
    const float tau = glm::two_pi<float>();
    // With the default ratio of 2, cycle 0.25 gives full sideways sway and the deepest dip
    // together; at 0 and 0.5 both are back at rest.
    const float x = horizontalBobRange * std::sin(tau * cycle_);
    // |sin| keeps the head dipping down on each step rather than rising above its rest height.
    const float y = -verticalBobRange * std::abs(std::sin(0.5f * tau * cycle_ * verticalToHorizontalRatio));
    return rest_ + glm::vec3(x, y, 0.0f);
}

// ---- jump bob ----------------------------------------------------------------------------------

core::Routine JumpBob::doBobCycle(const core::World& world) {
    // The lower bound keeps the divisions below defined when bobDuration is zero or negative.
    const float half = std::max(bobDuration, 1e-4f);
    float t = 0.0f;
    offset_ = 0.0f;
    while (t < half) {
        co_await core::waitFrame();
        t += world.time().deltaTime;
        offset_ = bobAmount * std::min(t / half, 1.0f);
    }
    // The fall runs on its own clock, so time by which the last rising frame overshot is dropped.
    t = 0.0f;
    while (t < half) {
        co_await core::waitFrame();
        t += world.time().deltaTime;
        offset_ = bobAmount * (1.0f - std::min(t / half, 1.0f));
    }
    offset_ = 0.0f;
}

// ---- field-of-view kick --------------------------------------------------------------------------

void FovKick::setup(render::Camera& camera) {
    camera_ = camera;
    // Call this with no kick applied: the value read here is the base that apply() adds to from
    // now on.
    originalFov_ = camera.fieldOfView;
    progress_ = 0.0f;
}

void FovKick::apply() {
    if (render::Camera* cam = camera_.get()) {
        // At progress 0.25 this is 0.0625 * 2.5 = 0.156, so a 3 degree kick adds about 0.47
        // degrees.
        const float p = progress_ * progress_ * (3.0f - 2.0f * progress_); // ease in and out
        cam->fieldOfView = originalFov_ + fovIncrease * p;
    }
}

core::Routine FovKick::fovKickUp(const core::World& world) {
    const float span = std::max(timeToIncrease, 1e-4f);
    while (progress_ < 1.0f) {
        co_await core::waitFrame();
        // Adds to the shared progress, so a kick resumed at 0.4 with a 1 s span needs only 0.6 s
        // more.
        progress_ = std::min(1.0f, progress_ + world.time().deltaTime / span);
        apply();
    }
}

// Moves the same progress_ as fovKickUp(), in the other direction, so the owner has to stop one
// routine before starting the other.
core::Routine FovKick::fovKickDown(const core::World& world) {
    const float span = std::max(timeToDecrease, 1e-4f);
    while (progress_ > 0.0f) {
        co_await core::waitFrame();
        // Clamping to exactly 0 ends the loop and makes apply() write back the original field of
        // view.
        progress_ = std::max(0.0f, progress_ - world.time().deltaTime / span);
        apply();
    }
}

} // namespace hm::kit
