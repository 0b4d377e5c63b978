#include "encounter/DestructibleProps.hpp"

#include "core/SceneObject.hpp"
#include "physics/Collider.hpp"
#include "physics/Rigidbody.hpp"
#include "reflect/TypeInfo.hpp"
#include "render/MeshRenderer.hpp"

namespace hm::game::encounter {

const reflect::TypeInfo& DestructibleProps::staticType() {
    static const auto info = reflect::TypeBuilder<DestructibleProps>("DestructibleProps")
                                 .field("Lights", &DestructibleProps::Lights)
                                 .field("Lamp", &DestructibleProps::Lamp)
                                 .field("MeshEmmisive", &DestructibleProps::MeshEmmisive)
                                 .build();
    return info;
}

void DestructibleProps::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Axe")) return;
    if (Lights) {
        if (Lamp) Lamp->setActive(false);
        if (MeshEmmisive)
            if (auto* r = MeshEmmisive->getComponent<MeshRenderer>())
                if (auto m = r->material()) m->disableKeyword("_EMISSION");
    }
    if (auto* box = object().getComponent<BoxCollider>()) box->isTrigger = false;
    if (auto* body = object().getComponent<Rigidbody>()) body->isKinematic = false;
}

} // namespace hm::game::encounter
