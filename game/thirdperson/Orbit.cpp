/*
 * Swings its object around the target with the mouse: the late update turns the current rotation,
 * keeps its elevation within a limit, then places the object behind the target point. The rotation
 * lives in the transform, so each frame builds on the last. Alongside, the cursor is locked while
 * the component is active and gets its earlier state back on deactivation.
 */
#include "game/thirdperson/Orbit.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace hm::game::thirdperson {

const reflect::TypeInfo& Orbit::staticType() {
    static const auto info = reflect::TypeBuilder<Orbit>("Orbit")
                                 .field("target", &Orbit::target)
                                 .field("distance", &Orbit::distance)
                                 .atLeast(0.0, "m")
                                 .field("rotationSpeed", &Orbit::rotationSpeed)
                                 .unit("degrees")
                                 .field("targetOffcet", &Orbit::targetOffcet)
                                 .unit("m")
                                 .field("lockCursor", &Orbit::lockCursor)
                                 .build();
    return info;
}

glm::vec3 Orbit::TargetPostion() const {
    return target ? target->position() + targetOffcet : transform().position();
}

void Orbit::lockCursorNow() {
    auto& app = world().service<app::Application>();
    // Only the first lock records the state; a second would store Locked and lose what to go back
    // to.
    if (!cursorBefore_) cursorBefore_ = app.cursorLockState();
    app.setCursorLockState(app::Application::CursorLock::Locked);
}

void Orbit::onStart() {
    lockCursorNow();
}

void Orbit::onActivate() {
    if (hasStarted()) lockCursorNow(); // back after a deactivation
}

void Orbit::onDeactivate() {
    if (!cursorBefore_) return;
    if (auto* app = world().findService<app::Application>()) app->setCursorLockState(*cursorBefore_);
    // Emptied so that the next activation records the state afresh.
    cursorBefore_.reset();
}

namespace {

float finiteOr0(float v) {
    // The result feeds the next frame's rotation, so one NaN would stay in it for good.
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

void Orbit::onLateUpdate() {
    if (!target) return;
    const auto& in = world().service<input::Input>();
    const float a = finiteOr0(in.getAxis("Mouse X") * rotationSpeed);
    const float b = finiteOr0(in.getAxis("Mouse Y") * rotationSpeed);

    const glm::vec3 up = target->up();
    glm::quat rotation = transform().rotation();
    // Multiplied on the left, the turn is about the target's up axis; the tilt below goes on the
    // right, about the view's own X axis. Swapping them would bring in roll.
    rotation = glm::angleAxis(glm::radians(a), up) * rotation;

    // Elevation of the view below the horizon (positive looking down), degrees; the tilt that
    // follows keeps it inside the limit, and brings back into it a rig the scene placed outside.
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    // Rounding can push the dot product just past 1, where asin gives NaN.
    const float elevation = glm::degrees(std::asin(std::clamp(-glm::dot(forward, up), -1.0f, 1.0f)));
    // At 30° down with b = 5, `wanted` is 25 if the limit allows it, and the tilt of -5° raises
    // the view.
    const float wanted = std::clamp(elevation - b, -kMaxElevation, kMaxElevation);
    rotation =
        glm::normalize(rotation * glm::angleAxis(glm::radians(wanted - elevation), glm::vec3(1, 0, 0)));

    transform().setRotation(rotation);
    const glm::vec3 point = TargetPostion();
    // For a point at (0, 2, 0), a level view along +Z and distance 4, this gives (0, 2, -4).
    transform().setPosition(point - (rotation * glm::vec3(0, 0, 1)) * distance);
    transform().lookAt(point);
}

} // namespace hm::game::thirdperson
