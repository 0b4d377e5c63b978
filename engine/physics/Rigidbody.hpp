#pragma once
// Rigidbody: makes an object (with the solid colliders on it and its children) a simulated
// body. Dynamic bodies move their Transform after every physics step; kinematic bodies follow
// their Transform and push dynamic ones out of the way.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/physics/Collision.hpp"

#include <glm/glm.hpp>

namespace hm::physics {

class PhysicsWorld;

namespace detail {
struct Body;
}

/// What a rigid body is set up with (scene-set; a spawn copies it).
struct RigidbodySettings {
    /// Kilograms; above 0 (forces divide by it).
    float mass = 1.0f;
    /// Linear drag: the velocity shrinks by the factor 1 / (1 + drag × dt) every step; 0 and up.
    float drag = 0.0f;
    /// Angular drag, same law as `drag`.
    float angularDrag = 0.05f;
    /// Whether the world's gravity pulls the body.
    bool useGravity = true;
    /// A kinematic body is moved by game code only (through its Transform), never by forces.
    bool isKinematic = false;
    /// Locks the body's rotation (it still moves).
    bool freezeRotation = false;
    /// The velocity the body enters the simulation with, world m/s; while the body is out of
    /// the simulation its velocity is kept here. Scene files set it as "velocity", through
    /// setVelocity(); in the simulation, read velocity().
    glm::vec3 initialVelocity{0.0f};
    /// The same for the angular velocity, world radians per second ("angularVelocity").
    glm::vec3 initialAngularVelocity{0.0f};
};

namespace detail {
/// A body's place in the physics world and the pushes waiting for the next step. A copy starts
/// outside the world, with nothing pending, and gets its own Bullet body on activation.
struct RigidbodyLink {
    // Continuous forces gathered since the last step, newtons / newton-metres.
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    PhysicsWorld* physics_ = nullptr;
    Body* body_ = nullptr;
    bool needsBind_ = false;
    bool pendingVelocity_ = false; // set while kinematic, applied when it turns dynamic
};
} // namespace detail

class Rigidbody : public core::Behaviour,
                  public RigidbodySettings,
                  private core::NotCopied<detail::RigidbodyLink> {
    HM_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Linear velocity, world metres per second.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    /// Angular velocity, world radians per second.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);

    /// Pushes the body through its centre. Ignored by kinematic bodies.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// Force in the object's own axes.
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    /// Pushes the body at a world point (adds torque about the centre).
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// Twists the body; newton-metres for Force, like addForce for the other modes.
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// True while the body is part of the physics world.
    bool inWorld() const { return body_ != nullptr; }

    void onActivate() override;
    void onDeactivate() override;

private:
    friend class PhysicsWorld;
    friend struct detail::Body;

    void applyNow(const glm::vec3& linear, const glm::vec3& angular, ForceMode mode);
};

} // namespace hm::physics
