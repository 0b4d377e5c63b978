/*
 * Adds the seven physics component types to the registry it is given, which must happen before
 * that registry can supply them.
 */
#include "engine/physics/Register.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace hm::physics {

void registerTypes(reflect::Registry& r) {
    r.add<BoxCollider>();
    r.add<SphereCollider>();
    r.add<CapsuleCollider>();
    r.add<PlaneCollider>();
    r.add<MeshCollider>();
    r.add<Rigidbody>();
    r.add<CharacterController>();
}

} // namespace hm::physics
