#pragma once
// Registers the physics module's component types with a World's type registry.

#include "engine/core/SceneObject.hpp" // the registry's field traits need it complete
#include "engine/reflect/Registry.hpp"

namespace hm::physics {

/// Adds BoxCollider, SphereCollider, CapsuleCollider, PlaneCollider, MeshCollider, Rigidbody
/// and CharacterController.
void registerTypes(reflect::Registry& r);

} // namespace hm::physics
