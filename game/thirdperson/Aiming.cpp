/*
 * Takes the camera's transform once at the start, then blends the character's rotation toward a
 * goal built from that camera's yaw alone. Without a camera the late update does nothing.
 */
#include "game/thirdperson/Aiming.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace hm::game::thirdperson {

const reflect::TypeInfo& Aiming::staticType() {
    static const auto info = reflect::TypeBuilder<Aiming>("Aiming")
                                 .field("turnspeed", &Aiming::turnspeed)
                                 .atLeast(0.0, "1/s")
                                 .build();
    return info;
}

void Aiming::onStart() {
    // A camera that becomes the main one later is not picked up.
    if (render::Camera* cam = render::Camera::main(world()))
        mainCamera = cam->transform();
    else
        world().log().warning("Aiming on '" + object().name() + "' found no main camera to turn towards");
}

void Aiming::onLateUpdate() {
    if (!mainCamera) return;
    const float yaw = mainCamera->eulerAngles().y;
    const glm::quat goal = core::Transform::fromEuler({0.0f, yaw, 0.0f});
    // At 15 per second, a 1/60 s frame covers 0.25 of the turn; a 0.1 s frame gives 1.5, cut to 1
    // so that the slerp does not run past the goal.
    const float t = std::clamp(turnspeed * world().time().deltaTime, 0.0f, 1.0f);
    transform().setRotation(glm::normalize(glm::slerp(transform().rotation(), goal, t)));
}

} // namespace hm::game::thirdperson
