/*
 * Gives game code its handle on a simulated body. Activation and deactivation enter it in
 * PhysicsWorld and take it out again. While a dynamic Bullet body exists, velocities and impulses
 * go straight to it; otherwise they are kept in the initial velocity fields. Every push ends in
 * applyNow, which gathers continuous forces for the next physics step and applies instant ones at
 * once.
 */
#include "engine/physics/Rigidbody.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/BulletInternals.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace hm::physics {

using detail::toBt;
using detail::toGlm;

const reflect::TypeInfo& Rigidbody::staticType() {
    static const reflect::TypeInfo info =
        reflect::TypeBuilder<Rigidbody>("Rigidbody")
            .field("mass", &Rigidbody::mass)
            .above(0.0, "kg")
            .field("drag", &Rigidbody::drag)
            .atLeast(0.0, "1/s")
            .field("angularDrag", &Rigidbody::angularDrag)
            .atLeast(0.0, "1/s")
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .field("freezeRotation", &Rigidbody::freezeRotation)
            .field("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
            .unit("m/s")
            .field("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
            .unit("rad/s")
            .build();
    return info;
}

Rigidbody::Rigidbody() {
    setHooks(None);
}

Rigidbody::~Rigidbody() {
    // PhysicsWorld keeps raw pointers to its bodies, so one that is still bound or waiting to be
    // bound must be taken out before its memory goes.
    if (physics_ && (body_ || needsBind_)) physics_->removeRigidbody(*this);
}

void Rigidbody::onActivate() {
    world().service<PhysicsWorld>().addRigidbody(*this);
}

void Rigidbody::onDeactivate() {
    if (physics_) physics_->removeRigidbody(*this);
}

glm::vec3 Rigidbody::velocity() const {
    if (body_ && body_->rigid()) return toGlm(body_->rigid()->getLinearVelocity());
    return initialVelocity;
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    // Stored even when a live body takes the value too, because velocity() falls back on this
    // field whenever there is no Bullet body.
    initialVelocity = v;
    if (body_ && body_->dynamic()) {
        body_->rigid()->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, so without waking it the new velocity would have
        // no effect.
        body_->rigid()->activate(true);
    } else if (body_) {
        pendingVelocity_ = true;
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (body_ && body_->rigid()) return toGlm(body_->rigid()->getAngularVelocity());
    return initialAngularVelocity;
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    initialAngularVelocity = w;
    if (body_ && body_->dynamic()) {
        body_->rigid()->setAngularVelocity(toBt(w));
        body_->rigid()->activate(true);
    }
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    applyNow(force, glm::vec3(0.0f), mode);
}

void Rigidbody::addRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    addForce(transform().transformDirection(localForce), mode);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    // The lever arm runs from the object's position: 10 N along +y applied 2 m out along +x gives
    // a torque of 20 N·m about +z, besides the push itself.
    const glm::vec3 arm = worldPoint - transform().position();
    applyNow(force, glm::cross(arm, force), mode);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    applyNow(glm::vec3(0.0f), torque, mode);
}

void Rigidbody::applyNow(const glm::vec3& linear, const glm::vec3& angular, ForceMode mode) {
    if (isKinematic) return;
    // Falls back to 1 so that the divisions by m below stay finite when mass is zero or negative.
    const float m = mass > 0.0f ? mass : 1.0f;
    switch (mode) {
    case ForceMode::Force:
        pendingForce_ += linear;
        pendingTorque_ += angular;
        return;
    case ForceMode::Acceleration:
        pendingForce_ += linear * m;
        pendingTorque_ += angular * m;
        return;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
        // Bullet divides an impulse by the mass, so a velocity change is multiplied by it first: 3
        // m/s on a 4 kg body becomes an impulse of 12, which yields 3 m/s again.
        const float scale = mode == ForceMode::VelocityChange ? m : 1.0f;
        if (body_ && body_->dynamic()) {
            btRigidBody* rb = body_->rigid();
            rb->applyCentralImpulse(toBt(linear * scale));
            rb->applyTorqueImpulse(toBt(angular * scale));
            rb->activate(true);
        } else {
            // Not simulated yet (activated this frame): the body starts with the change.
            initialVelocity += linear * scale / m;
            initialAngularVelocity += angular * scale / m;
        }
        return;
    }
    }
}

} // namespace hm::physics
