#pragma once
// Private to the physics module: the Bullet objects behind PhysicsWorld and its components.

#include "engine/physics/Collider.hpp"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

namespace hm::physics {
class Collider;
class Rigidbody;
class PhysicsWorld;
} // namespace hm::physics

namespace hm::physics::detail {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

/// One Bullet collision object: a standalone collider, or a rigid body whose solid colliders
/// are the children of its compound shape.
struct Body {
    std::unique_ptr<btCollisionObject> object; // a btRigidBody when `rigidbody` is set
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty; // stands in while a rigid body has no solid collider
    Collider* collider = nullptr;        // standalone collider
    Rigidbody* rigidbody = nullptr;
    std::vector<Collider*> children; // compound child index -> collider
    PoseKey pose;                    // the object's pose (to the root) when last synced
    std::size_t index = 0;           // slot in Bullet::bodies
    bool trigger = false;
    bool character = false; // a CharacterController capsule

    // Rigid-body settings as applied to Bullet.
    float mass = 0.0f;
    float drag = -1.0f;
    float angularDrag = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool freeze = false;
    glm::vec3 velocityBeforeStep{0.0f};

    btRigidBody* rigid() const { return rigidbody ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    bool dynamic() const { return rigidbody && !kinematic; }
    /// The collider a contact or ray result's child index names.
    Collider* colliderAt(int childIndex) const {
        if (collider) return collider;
        if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) return children[childIndex];
        return children.size() == 1 ? children[0] : nullptr;
    }
};

inline Body* bodyOf(const btCollisionObject* o) {
    return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

/// Pairs the broadphase keeps: only those that can make a contact or an overlap event.
struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld* physics = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Bullet's two-tree broadphase, split by what can pair. Only dynamic bodies and trigger
/// volumes ("active" objects) can make a contact or an overlap event; static colliders,
/// kinematic bodies and characters ("passive" ones) only ever pair with an active object.
/// Passive objects live in the fixed tree for good, and moving one only refits its leaf: a
/// horde of kinematic zombies costs no tree queries against itself. Each step the active
/// tree is collided against both trees, and pairs whose bounds came apart are dropped.
struct Broadphase : btDbvtBroadphase {
    Broadphase();
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    /// True for an object that never pairs with another passive one (see above).
    static bool passive(const btCollisionObject& o);
};

/// Bullet's dynamics world, minus its per-step refresh of bounds for objects that only move
/// when PhysicsWorld carries them to their Transform (static colliders, triggers, kinematic
/// bodies, characters): PhysicsWorld refreshes their bounds whenever it moves them, so only
/// dynamic bodies need Bullet's pass.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

struct Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::vector<std::unique_ptr<Body>> bodies;
    bool anyIgnores = false;

    Body& addBody() {
        bodies.push_back(std::make_unique<Body>());
        bodies.back()->index = bodies.size() - 1;
        return *bodies.back();
    }
    void freeBody(Body& b) {
        const std::size_t i = b.index;
        if (i != bodies.size() - 1) {
            std::swap(bodies[i], bodies.back());
            bodies[i]->index = i;
        }
        bodies.pop_back();
    }
};

/// The Bullet transform of a collider: the object's world pose, moved to the shape's centre.
btTransform colliderWorldTransform(const Collider& c);

} // namespace hm::physics::detail
