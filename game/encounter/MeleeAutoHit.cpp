/*
 * Keeps an up-to-date record of what lies straight ahead of the camera within a short reach. Start
 * fetches the camera and the move mode, and each physics step then refreshes targetHit and HitInfo
 * together.
 */
#include "game/encounter/MeleeAutoHit.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/Camera.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& MeleeAutoHit::staticType() {
    static const auto info = reflect::TypeBuilder<MeleeAutoHit>("MeleeAutoHit")
                                 .field("targetHit", &MeleeAutoHit::targetHit)
                                 .field("cameraTransform", &MeleeAutoHit::cameraTransform)
                                 .field("moveMode", &MeleeAutoHit::moveMode)
                                 .build();
    return info;
}

void MeleeAutoHit::onStart() {
    if (render::Camera* cam = render::Camera::main(world())) cameraTransform = cam->transform();
    // Read once, so a preference changed later does not reach this component. An unset one gives
    // 0, which leaves the ray off.
    moveMode = world().service<prefs::Prefs>().getInt(std::string(foundation::prefkeys::kMoveMode), 0);
}

void MeleeAutoHit::onPhysicsStep() {
    if (moveMode != 1 || !cameraTransform) return;
    auto found = world().service<physics::PhysicsWorld>().raycast(
        cameraTransform->position(), cameraTransform->forward(), 2.0f, physics::kDefaultRaycastLayers);
    targetHit = found.has_value();
    // A miss clears the details too, so HitInfo never describes an object that targetHit no longer
    // reports.
    HitInfo = found ? *found : physics::RaycastHit{};
}

} // namespace hm::game::encounter
