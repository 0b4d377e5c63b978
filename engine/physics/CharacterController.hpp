#pragma once
// CharacterController: the character mover. A capsule that moves only when told to (move),
// sliding along walls, climbing steps up to `stepOffset`, refusing slopes steeper than
// `slopeLimit`, and reporting what it touched. It sweeps against the solid colliders of the
// world (triggers, its own object's tree and ignored pairs excluded); other bodies see it as
// a kinematic capsule, and trigger volumes report it like any collider.

#include "engine/physics/Collider.hpp"

#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace hm::physics {

class CharacterController;

/// Which sides of the capsule touched something during the last move (a bit set).
enum class CollisionFlags : unsigned {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
/// True when `flags` has every bit of `bit`.
constexpr bool hasFlag(CollisionFlags flags, CollisionFlags bit) {
    return (static_cast<unsigned>(flags) & static_cast<unsigned>(bit)) == static_cast<unsigned>(bit) &&
           bit != CollisionFlags::None;
}

/// One collider the mover ran into during a move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    core::SceneObject* object = nullptr;
    /// Contact point on the surface, world space.
    glm::vec3 point{0.0f};
    /// Surface normal at the contact, world space, unit length.
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    /// Unit direction of the motion being made when the hit happened.
    glm::vec3 moveDirection{0.0f};
    /// Length of the motion being made when the hit happened, metres.
    float moveLength = 0.0f;
    /// The hit collider's rigid body, or null.
    Rigidbody* rigidbody() const;
};

/// Behaviours on the mover's object that implement this hear of every hit, once per collider
/// per move, after the move is done.
class ControllerHitReceiver {
public:
    virtual ~ControllerHitReceiver() = default;
    virtual void onControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

/// What the mover is set up with (scene-set; a spawn copies it).
struct CharacterControllerSettings {
    /// Capsule radius, local metres; above 0.
    float radius = 0.5f;
    /// Capsule height including the caps, local metres; at least 2 × radius.
    float height = 2.0f;
    /// Steepest slope walked up, degrees from horizontal.
    float slopeLimit = 45.0f;
    /// Tallest step climbed without jumping, metres; below `height` (a step the capsule cannot
    /// stand on is a wall).
    float stepOffset = 0.3f;
    /// Gap kept between the capsule and what it touches, metres; above 0, or sweeps start in
    /// contact and slide nowhere.
    float skinWidth = 0.02f;
    /// Smallest motion carried out; shorter moves are ignored (flags still refreshed).
    float minMoveDistance = 0.0f;
};

namespace detail {
/// What the last moves left behind; a copy has made none.
struct CharacterMotion {
    CollisionFlags flags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.0f};
    float fallSpeed_ = 0.0f; // simpleMove's own gravity, m/s
};
} // namespace detail

class CharacterController : public Collider,
                            public CharacterControllerSettings,
                            private core::NotCopied<detail::CharacterMotion> {
    HM_COMPONENT(CharacterController)
public:
    CharacterController();

    /// Moves the capsule by `motion` (world metres) with collisions, then moves the object's
    /// Transform to match. Returns the sides that touched something.
    CollisionFlags move(const glm::vec3& motion);
    /// Moves by `speed` (m/s, horizontal) for the current step time, with gravity applied.
    bool simpleMove(const glm::vec3& speed);

    /// True when the last move ended touching ground below.
    bool isGrounded() const { return hasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    /// Displacement of the last move divided by the step time, metres per second.
    glm::vec3 velocity() const { return velocity_; }

    /// Extra listeners for hits, beside ControllerHitReceiver behaviours. Code adds them to
    /// one mover: a copy starts with none.
    core::NotCopied<std::vector<std::function<void(const ControllerColliderHit&)>>> hitListeners;

    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale) override;
    std::size_t shapeKey() const override;
};

} // namespace hm::physics
