/*
 * Gives the physics tests a ready world and records what happens in it. The fixture's constructor
 * registers the component types and opens a scene; the helpers add objects to that scene and
 * return references for the test to adjust. step() then advances the world, whose physics step
 * calls the hooks of ContactSpy, and the test collects the recorded lines with take().
 */
#pragma once
// A world with the physics types registered, one open scene and helpers to build bodies.

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Register.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace hm::test {

/// Records the trigger and collision hooks its object receives, as "kind:OtherName" lines.
class ContactSpy : public core::Behaviour {
    HM_COMPONENT(ContactSpy)
public:
    ContactSpy() { setHooks(None); }
    // Copies the base part alone. The two lists start empty, so the spy on a spawned copy does not
    // bring along events of its source.
    ContactSpy(const ContactSpy& o) : core::Behaviour(o) { setHooks(None); }
    std::vector<std::string> events;
    // Grows with each collision and is not cleared by take(), so index 0 remains the first hit of
    // the test. The entries hold pointers to colliders and objects, which must still exist when
    // they are read.
    std::vector<physics::Collision> collisions;

    // The name is copied into the line during the call, so the record stays readable after the
    // other object is destroyed.
    void onTriggerEnter(physics::Collider& other) override {
        events.push_back("enter:" + other.object().name());
    }
    void onTriggerStay(physics::Collider& other) override {
        events.push_back("stay:" + other.object().name());
    }
    void onTriggerExit(physics::Collider& other) override {
        events.push_back("exit:" + other.object().name());
    }
    void onCollisionEnter(const physics::Collision& c) override {
        events.push_back("collide:" + c.object->name());
        collisions.push_back(c);
    }
    /// The events since the last call.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

// Inline because the header is included by several test sources. The static local is built at the
// first call, and the same description is returned from then on.
inline const reflect::TypeInfo& ContactSpy::staticType() {
    static const auto info = reflect::TypeBuilder<ContactSpy>("ContactSpy").build();
    return info;
}

class PhysicsTest : public ::testing::Test {
protected:
    // 50 steps a second. It is both the world's fixed step and the frame length passed by step(),
    // so one frame runs one physics step.
    static constexpr float kDt = 0.02f;

    PhysicsTest() {
        physics::registerTypes(world.types());
        world.types().add<ContactSpy>();
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
    }

    // Shares its name with the namespace. Names such as physics::Rigidbody still work in the
    // tests, because lookup before :: skips functions.
    physics::PhysicsWorld& physics() { return world.service<physics::PhysicsWorld>(); }

    // The position is local to the parent if there is one. It is set before the object joins the
    // scene, which then owns it; the caller gets a plain reference that ends with the object.
    core::SceneObject& object(const std::string& name, glm::vec3 position = glm::vec3(0.0f),
                              core::SceneObject* parent = nullptr) {
        auto o = std::make_unique<core::SceneObject>(name);
        o->transform().localPosition = position;
        core::SceneObject& ref = parent ? parent->addChild(std::move(o)) : scene->addRoot(std::move(o));
        return ref;
    }
    physics::BoxCollider& box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f),
                              bool trigger = false) {
        auto& c = object(name, position).addComponent<physics::BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    physics::SphereCollider& sphere(const std::string& name, glm::vec3 position, float radius = 0.5f) {
        auto& c = object(name, position).addComponent<physics::SphereCollider>();
        c.radius = radius;
        return c;
    }
    physics::Rigidbody& body(core::SceneObject& o, float mass = 1.0f, bool gravity = true) {
        auto& rb = o.addComponent<physics::Rigidbody>();
        rb.mass = mass;
        rb.useGravity = gravity;
        return rb;
    }
    /// A 20 m wide ground slab whose top face is at y = `top`.
    physics::BoxCollider& ground(float top = 0.0f) {
        // The slab is 1 m thick, so its centre lies half a metre below the requested top: for top
        // = 0 it is at y = -0.5.
        return box("Ground", {0.0f, top - 0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    }

    void step(int frames = 1) { world.run(frames, kDt); }

    core::World world{core::World::Settings{1, kDt}};
    core::Scene* scene = nullptr;
};

} // namespace hm::test
