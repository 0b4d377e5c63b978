/*
 * Waits for a trigger contact with an "Axe" object, then switches off the lamp parts if the prop
 * is a lamp and hands the prop over to physics. The references are optional, and a missing one
 * skips just its own step.
 */
#include "game/encounter/DestructibleProps.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& DestructibleProps::staticType() {
    static const auto info = reflect::TypeBuilder<DestructibleProps>("DestructibleProps")
                                 .field("Lights", &DestructibleProps::Lights)
                                 .field("Lamp", &DestructibleProps::Lamp)
                                 .field("MeshEmmisive", &DestructibleProps::MeshEmmisive)
                                 .build();
    return info;
}

void DestructibleProps::onTriggerEnter(physics::Collider& other) {
    if (!other.object().compareTag("Axe")) return;
    if (Lights) {
        if (Lamp) Lamp->setActive(false);
        // The glow comes from the material, so switching off the light object alone would leave
        // the mesh shining.
        if (MeshEmmisive)
            if (auto* r = MeshEmmisive->getComponent<render::MeshRenderer>())
                if (auto m = r->material()) m->disableKeyword("_EMISSION");
    }
    // Goes together with the kinematic change below: a body set free while its box is still a
    // trigger would fall through the floor.
    if (auto* box = object().getComponent<physics::BoxCollider>()) box->isTrigger = false;
    if (auto* body = object().getComponent<physics::Rigidbody>()) body->isKinematic = false;
}

} // namespace hm::game::encounter
