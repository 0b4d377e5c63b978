#include "encounter/MeleeAutoHit.hpp"

#include "core/World.hpp"
#include "foundation/PrefKeys.hpp"
#include "physics/PhysicsWorld.hpp"
#include "prefs/Prefs.hpp"
#include "reflect/TypeInfo.hpp"
#include "render/Camera.hpp"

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
    if (Camera* cam = Camera::main(world())) cameraTransform = cam->transform();
    moveMode = world().service<Prefs>().getInt(std::string(prefkeys::kMoveMode), 0);
}

void MeleeAutoHit::onPhysicsStep() {
    if (moveMode != 1 || !cameraTransform) return;
    auto found = world().service<PhysicsWorld>().raycast(
        cameraTransform->position(), cameraTransform->forward(), 2.0f, kDefaultRaycastLayers);
    targetHit = found.has_value();
    HitInfo = found ? *found : RaycastHit{};
}

} // namespace hm::game::encounter
