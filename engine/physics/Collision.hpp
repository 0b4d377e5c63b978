#pragma once
// Plain records the physics module hands to game code: contacts, collisions, ray-cast hits,
// and the small enums that shape queries and forces.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace hm::core {
class SceneObject;
} // namespace hm::core

namespace hm::physics {

class Collider;
class Rigidbody;

/// A set of object layers (bit n = layer n, 0..31).
using LayerMask = std::uint32_t;
/// Every layer.
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// The layer that ordinary ray casts skip ("Ignore Raycast").
inline constexpr int kIgnoreRaycastLayer = 2;
/// Every layer except "Ignore Raycast": what game code means by "the default layers".
inline constexpr LayerMask kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
/// The mask of one layer. [Limit: layer in 0..31]
constexpr LayerMask layerBit(int layer) {
    return 1u << (static_cast<unsigned>(layer) & 31u);
}

/// Whether a query reports trigger volumes.
enum class QueryTriggers { Ignore, Collide };

/// How Rigidbody::addForce interprets its vector.
enum class ForceMode : int {
    Force = 0,          ///< newtons, applied over the next physics step (dv = F / m * dt)
    Impulse = 1,        ///< newton-seconds, applied at once (dv = I / m)
    VelocityChange = 2, ///< metres per second added at once, whatever the mass
    Acceleration = 3,   ///< metres per second squared over the next physics step, whatever the mass
};

/// One point where two colliders touch, in world space.
struct ContactPoint {
    glm::vec3 point{0.0f};
    /// Unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Signed distance between the surfaces, metres (negative: penetrating).
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What a behaviour learns when its object starts touching another solid collider. The
/// pointers are valid for the duration of the hook only.
struct Collision {
    /// The other collider.
    Collider* collider = nullptr;
    /// The other collider's rigid body, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The other collider's object.
    core::SceneObject* object = nullptr;
    /// Velocity of the other body relative to this one just before they met, metres per second.
    glm::vec3 relativeVelocity{0.0f};
    /// At least one contact point.
    std::vector<ContactPoint> contacts;

    const ContactPoint& contact(std::size_t index) const { return contacts.at(index); }
    std::size_t contactCount() const { return contacts.size(); }
};

/// The result of a ray or sphere cast.
struct RaycastHit {
    /// Where the ray (or the swept sphere) touched the surface, world space.
    glm::vec3 point{0.0f};
    /// Unit surface normal at the hit, world space.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance travelled along the cast direction until the hit, metres. [Limit: >= 0]
    float distance = 0.0f;
    Collider* collider = nullptr;
    core::SceneObject* object = nullptr;
    /// The hit collider's rigid body, or null.
    Rigidbody* rigidbody() const;
};

} // namespace hm::physics
