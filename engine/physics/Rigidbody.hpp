#pragma once
// Rigidbody: makes an object (with the solid colliders on it and its children) a simulated
// body. Dynamic bodies move their Transform after every physics step; kinematic bodies follow
// their Transform and push dynamic ones out of the way.

#include "engine/core/Behaviour.hpp"
#include "engine/physics/Collision.hpp"

#include <glm/glm.hpp>

namespace hm::physics {

class PhysicsWorld;

namespace detail {
struct Body;
}

class Rigidbody : public core::Behaviour {
    HM_COMPONENT(Rigidbody)
public:
    Rigidbody();
    /// Copies the settings and the starting velocities; the copy gets its own Bullet body.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    /// Kilograms. [Limit: > 0]
    float mass = 1.0f;
    /// Linear drag: the velocity shrinks by the factor 1 / (1 + drag × dt) every step. [Limit: >= 0]
    float drag = 0.0f;
    /// Angular drag, same law as `drag`. [Limit: >= 0]
    float angularDrag = 0.05f;
    /// Whether the world's gravity pulls the body.
    bool useGravity = true;
    /// A kinematic body is moved by game code only (through its Transform), never by forces.
    bool isKinematic = false;
    /// Locks the body's rotation (it still moves).
    bool freezeRotation = false;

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

    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    // Continuous forces gathered since the last step, newtons / newton-metres.
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};

    PhysicsWorld* physics_ = nullptr;
    detail::Body* body_ = nullptr;
    bool needsBind_ = false;
    bool pendingVelocity_ = false; // set while kinematic, applied when it turns dynamic
};

} // namespace hm::physics
