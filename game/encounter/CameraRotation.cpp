/*
 * Adds mouse movement to yaw and pitch and writes both as absolute angles with no roll. The two
 * fields, not the transform, hold the view direction.
 */
#include "game/encounter/CameraRotation.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

#include <algorithm>

namespace hm::game::encounter {

const reflect::TypeInfo& CameraRotation::staticType() {
    static const auto info = reflect::TypeBuilder<CameraRotation>("CameraRotation")
                                 .field("speedH", &CameraRotation::speedH)
                                 .field("speedV", &CameraRotation::speedV)
                                 .field("yaw", &CameraRotation::yaw)
                                 .field("pitch", &CameraRotation::pitch)
                                 .build();
    return info;
}

void CameraRotation::onStart() {
    // Leaves yaw and pitch alone, so values set beforehand apply from the first late update.
    transform().setEulerAngles({0.0f, 0.0f, 0.0f});
}

void CameraRotation::onLateUpdate() {
    const auto& in = world().service<input::Input>();
    yaw += speedH * in.getAxis("Mouse X");
    pitch -= speedV * in.getAxis("Mouse Y");
    // The clamped value is stored, so movement past the limit is not saved up: from 29, a step of
    // +4 gives 30, and a step of -2 then gives 28 at once.
    pitch = std::clamp(pitch, -20.0f, 30.0f);
    transform().setEulerAngles({pitch, yaw, 0.0f});
}

} // namespace hm::game::encounter
