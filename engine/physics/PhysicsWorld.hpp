#pragma once
// physics: colliders, trigger volumes, collision contacts, rigid bodies, ray and sphere casts
// and the character mover, on Bullet. PhysicsWorld is the per-World service that owns the
// Bullet world; components reach it as world().service<PhysicsWorld>().
//
// Each physics step (frame step 2, after every behaviour's onPhysicsStep):
//   1. static colliders and kinematic bodies moved by game code are carried to their new pose;
//      continuous forces gathered since the last step are applied;
//   2. Bullet simulates one fixed step; dynamic bodies write their pose to their Transform;
//   3. trigger and collision hooks run on the behaviours of the objects involved (on the
//      collider's object, and on its rigid body's object when that is another one):
//      onTriggerEnter the first step two colliders overlap, onTriggerStay every later step
//      they still do, onTriggerExit the step they stop; onCollisionEnter the first step two
//      solid colliders touch (one of them on a dynamic body).
// An overlap that ends because one side was deactivated or disabled also ends with
// onTriggerExit, in the next physics step, on whichever objects are still active (a disabled
// collider's object included). A collider destroyed before that step can no longer be named,
// so overlaps with it end without an exit. A collider activated again starts over with
// onTriggerEnter.
//
// Queries (ray casts, sphere casts) see static colliders where they were at the last physics
// step or at the first query of the current frame phase; syncTransforms() catches up now.
// Queries report trigger volumes unless told QueryTriggers::Ignore, and a ray that starts
// inside a collider does not hit that collider. Sleeping bodies wake when the static
// collider under them moves or leaves the world.

#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/Rigidbody.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace hm::physics {

namespace detail {
struct Bullet;
struct PairFilter;
} // namespace detail

class PhysicsWorld : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kPhysics;
    explicit PhysicsWorld(core::World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// World gravity, metres per second squared (default (0, -9.81, 0)).
    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);

    // ---- queries -------------------------------------------------------------------------
    /// The nearest collider along the ray. `direction` need not be unit length (zero: no hit).
    /// [Limit: maxDistance >= 0; infinity = unbounded]
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      LayerMask layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    /// Every collider along the ray, one hit each (its nearest), nearest first.
    std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       LayerMask layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    /// The nearest collider a sphere of `radius` swept from `origin` along `direction` touches.
    /// Colliders the sphere already overlaps at `origin` are not reported.
    /// [Limit: radius > 0, maxDistance >= 0]
    std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                         float maxDistance = std::numeric_limits<float>::infinity(),
                                         LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    /// Colliders overlapping a sphere, in registration order. [Limit: radius >= 0]
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius,
                                         LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);

    /// Makes two colliders pass through each other (no contacts, no trigger events), or not.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnoring(const Collider& a, const Collider& b) const;

    /// Carries moved static colliders and kinematic bodies to their Transform now.
    void syncTransforms();
    /// Carries one collider that stands alone (not part of a rigid body) to its Transform now.
    void syncCollider(Collider& c);

    // ---- Service -------------------------------------------------------------------------
    void beginFrame() override;
    void physicsStep(float dt) override;
    void beforeUpdate(float dt) override;

    // ---- for components and benchmarks ---------------------------------------------------
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addRigidbody(Rigidbody& rb);
    void removeRigidbody(Rigidbody& rb);
    /// Binds pending colliders and bodies and syncs moved transforms, if anything is pending.
    void prepareQueries();
    /// The Bullet world itself (benchmarks compare against it).
    btDiscreteDynamicsWorld& bulletWorld();
    core::World& world() const { return world_; }
    /// Number of colliders in the physics world.
    std::size_t colliderCount() const { return colliders_.size(); }

    /// Sweeps a character capsule; used by CharacterController.
    struct SweepHit {
        float fraction = 1.0f;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        Collider* collider = nullptr;
    };
    std::optional<SweepHit> sweepCharacter(CharacterController& cc, const glm::vec3& from,
                                           const glm::vec3& to);
    /// Pushes a character capsule centred at `center` out of what it penetrates; returns the
    /// corrected centre.
    glm::vec3 depenetrateCharacter(CharacterController& cc, const glm::vec3& center);

private:
    friend struct detail::PairFilter;
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    void bindPending();
    void bindCollider(Collider& c);
    void unbindCollider(Collider& c);
    void syncAll(bool includeSettings);
    void applyForces(float dt);
    void writeBack();
    void dispatchContacts();
    void endOverlapsOf(Collider& c);
    bool passesQuery(const Collider& c, LayerMask mask, QueryTriggers triggers) const;
    void wakeAround(const btCollisionObject& object);
    std::vector<RaycastHit> castRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    LayerMask layerMask, QueryTriggers triggers, bool all);

    core::World& world_;
    std::unique_ptr<detail::Bullet> bullet_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders_; // registered (active and enabled), registration order
    std::vector<Rigidbody*> rigidbodies_;
    bool pendingBinds_ = false;
    bool transformsStale_ = true;
    std::uint64_t nextId_ = 0;

    struct Overlap {
        core::Ref<Collider> a, b;
        bool trigger = false;
    };
    std::map<PairKey, Overlap> overlaps_; // trigger pairs overlapping at the last step
    std::map<PairKey, Overlap> touching_; // solid pairs touching at the last step
    std::vector<Overlap> pendingExits_;   // ended by deactivation, reported next step
};

} // namespace hm::physics
