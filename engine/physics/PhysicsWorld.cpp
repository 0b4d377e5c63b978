/*
 * Keeps a Bullet world in step with the scene's colliders and rigid bodies, and turns its results
 * into hooks and query answers. Objects register first and get their Bullet counterparts at the
 * next bind. Solid convex colliders under a Rigidbody share its compound, while the others stand
 * alone. A physics step binds, copies settings and poses in, applies forces, simulates, writes
 * poses back and then sends events. Ray, sphere and overlap queries first bring a stale world up
 * to date. The character sweeps use Bullet's world as it stands. Registration ids fix the order of
 * events and of tied hits.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/BulletInternals.hpp"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>
#include <set>

namespace hm::physics {

using detail::Body;
using detail::bodyOf;
using detail::toBt;
using detail::toGlm;

namespace {
// Contacts closer than this count as touching, metres (Bullet keeps points a little apart).
constexpr float kTouchDistance = 1e-3f;
// Unbounded rays stop at this length, metres, even when the world is larger.
constexpr float kMaxRayLength = 1e7f;

// The sign is dropped, so a mirrored object gets the same shape size. Bound scales are stored and
// compared in this form, so flipping a sign alone causes no rebind.
glm::vec3 absScale(const core::Transform& t) {
    return glm::abs(t.lossyScale());
}

// This is the pose of the object's origin, not of a collider's centre. Bullet puts a body's centre
// of mass at its origin, so a rigid body turns about its object's origin, with its colliders
// offset inside the compound.
btTransform objectTransform(const core::Transform& t) {
    btTransform out;
    out.setOrigin(toBt(t.position()));
    out.setRotation(toBt(glm::normalize(t.rotation())));
    return out;
}

// The dot product is taken without its sign because q and -q are the same rotation. Offsets up to
// 0.01 mm and turns up to about half a degree count as equal, so rounding does not disturb the
// compound.
bool sameTransform(const btTransform& a, const btTransform& b) {
    const float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < eps;
}

// Bullet's damping multiplies velocity by (1 - d)^dt; our drag law is 1 / (1 + drag dt).
float dampingFor(float drag, float dt) {
    // Solves (1 - d)^dt = 1 / (1 + drag dt) for d. With drag 1 and dt 0.02, d = 1 - 1.02^-50,
    // about 0.63, and 0.37^0.02 is again 1 / 1.02. A zero dt would divide by zero, so it returns
    // early.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

template <class F> void forEachBehaviour(core::SceneObject& o, F&& f) {
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<core::Behaviour*>(c.get())) f(*b);
}

// The objects that hear of a collider's contacts: its own, and its rigid body's if that is another.
template <class F> void forEachListener(Collider& c, F&& f) {
    // An object that has just been deactivated does not hear its own events, such as the exit its
    // deactivation caused, but the other side does. The address test below keeps an object that
    // holds both collider and body from hearing an event twice.
    core::SceneObject& own = c.object();
    if (own.activeInHierarchy()) forEachBehaviour(own, f);
    if (Rigidbody* rb = c.attachedRigidbody();
        rb && &rb->object() != &own && rb->object().activeInHierarchy())
        forEachBehaviour(rb->object(), f);
}

// The root counts as part of its own subtree, so the mover passes through colliders on its own
// object as well as those below it.
bool inSubtree(const core::SceneObject& o, const core::SceneObject& root) {
    return &o == &root || o.isChildOf(root);
}
} // namespace

// Looked up at the time of the call, so it reflects the hierarchy now, not at the moment of the
// cast.
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// ---- broadphase filter ---------------------------------------------------------------------

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Decides which pairs Bullet looks at. A body without colliders has nothing to hit, and two
    // bodies that are not dynamic matter only if one is a trigger, so a character and a wall make
    // no contacts here; the mover finds walls with its own sweeps.
    const Body* a = bodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = bodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true; // query objects
    if (a == b) return false;
    if (a->rigidbody && a->children.empty()) return false;
    if (b->rigidbody && b->children.empty()) return false;
    // Without a dynamic body only trigger overlaps matter.
    if (!a->dynamic() && !b->dynamic() && !a->trigger && !b->trigger) return false;
    // A compound has a single proxy, so its pair is dropped only when every combination of
    // colliders is ignored. If one of two boxes on a body still collides with a wall, the pair
    // stays, and dispatchContacts leaves the ignored box out of the events.
    if (physics && physics->bullet_->anyIgnores) {
        auto collidersOf = [](const Body* body) {
            return body->collider ? std::vector<Collider*>{body->collider} : body->children;
        };
        bool allIgnored = true;
        for (Collider* ca : collidersOf(a))
            for (Collider* cb : collidersOf(b))
                if (!physics->isIgnoring(*ca, *cb)) allIgnored = false;
        if (allIgnored) return false;
    }
    return true;
}

// ---- the service ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(core::World& world) : world_(world), bullet_(std::make_unique<detail::Bullet>()) {
    // The filter reaches isIgnoring through this pointer, and Bullet asks the filter as pairs
    // form, so both are set before any object is added.
    bullet_->filter.physics = this;
    bullet_->world.getPairCache()->setOverlapFilterCallback(&bullet_->filter);
    bullet_->world.setGravity(toBt(gravity_));
    // Static colliders rarely move: their bounds are refreshed when they do, not every step.
    bullet_->world.setForceUpdateAllAabbs(false);
}

// Colliders go first, because compound children must be taken out while their rigid body still
// exists. unbindCollider is used rather than removeCollider, which would erase from the list being
// walked. Clearing physics_ turns later calls from the components into no-ops.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) {
        unbindCollider(*c);
        c->physics_ = nullptr;
        c->id_ = 0;
    }
    for (Rigidbody* rb : rigidbodies_) {
        if (rb->body_) {
            bullet_->world.removeRigidBody(rb->body_->rigid());
            bullet_->freeBody(*rb->body_);
            rb->body_ = nullptr;
        }
        rb->physics_ = nullptr;
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return bullet_->world;
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    bullet_->world.setGravity(toBt(g));
}

void PhysicsWorld::beginFrame() {
    // Only marks the poses as possibly out of date. The cost of a sync is paid by the first query
    // that needs it, or not at all.
    transformsStale_ = true;
}
void PhysicsWorld::beforeUpdate(float) {
    transformsStale_ = true;
}

// Syncs at most once until something marks the transforms stale again. A Transform moved after
// that first query is not seen by later ones unless syncTransforms is called. Settings are not
// compared here; that happens in physicsStep.
void PhysicsWorld::prepareQueries() {
    if (pendingBinds_) bindPending();
    if (transformsStale_) {
        syncAll(false);
        transformsStale_ = false;
    }
}

// Syncs without looking at the stale flag, for code that moved something and needs the next query
// to see it.
void PhysicsWorld::syncTransforms() {
    if (pendingBinds_) bindPending();
    syncAll(false);
    transformsStale_ = false;
}

namespace {
// Wakes sleeping dynamic bodies near an object that moved or is about to go, so nothing is
// left resting on thin air.
struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        const Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Sleeping bodies are not simulated, so one resting on a removed floor would stay in the
        // air without this. Returning true keeps the search going through the other overlapping
        // proxies.
        if (b && b->dynamic() && !b->rigid()->isActive()) b->rigid()->activate(true);
        return true;
    }
};
} // namespace

// Uses the bounds the broadphase holds at this moment. Callers that move an object therefore call
// it before the move for the old place and after the bounds are updated for the new one. An object
// not in the broadphase has no proxy.
void PhysicsWorld::wakeAround(const btCollisionObject& object) {
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    Waker waker;
    bullet_->broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

// Moves one standalone collider at once. Compound children are left out, as their place follows
// from the body. Storing the pose makes the next syncAll take the collider as up to date.
void PhysicsWorld::syncCollider(Collider& c) {
    Body* body = c.body_;
    if (!body || c.childIndex_ >= 0) return;
    body->pose.store(c.transform(), nullptr);
    body->object->setWorldTransform(detail::colliderWorldTransform(c));
    bullet_->world.updateSingleAabb(body->object.get());
}

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    // An id of 0 means not registered, so a second registration is ignored and the collider keeps
    // its first id.
    if (c.id_ != 0) return;
    c.physics_ = this;
    c.id_ = ++nextId_;
    c.needsBind_ = true;
    colliders_.push_back(&c);
    pendingBinds_ = true;
}

// The exits are only queued here and reach listeners at the next dispatchContacts. Setting the id
// to 0 makes a later leaveWorld do nothing, and a collider that comes back gets a new id, so it
// counts as a new partner in every pair.
void PhysicsWorld::removeCollider(Collider& c) {
    if (c.id_ == 0 && !c.body_) return;
    endOverlapsOf(c);
    unbindCollider(c);
    std::erase(colliders_, &c);
    c.id_ = 0;
    c.needsBind_ = false;
}

void PhysicsWorld::addRigidbody(Rigidbody& rb) {
    // Either a pending bind or a live body means it is already in the list. The Bullet body itself
    // is made in bindPending.
    if (rb.needsBind_ || rb.body_) return;
    rb.physics_ = this;
    rb.needsBind_ = true;
    rigidbodies_.push_back(&rb);
    pendingBinds_ = true;
}

void PhysicsWorld::removeRigidbody(Rigidbody& rb) {
    if (!rb.needsBind_ && !rb.body_) return;
    if (Body* body = rb.body_) {
        btRigidBody* rigid = body->rigid();
        // bindPending starts a body from these two fields, so a dynamic body that is disabled and
        // enabled again goes on at the speed it had.
        rb.initialVelocity = toGlm(rigid->getLinearVelocity());
        rb.initialAngularVelocity = toGlm(rigid->getAngularVelocity());
        // Its solid colliders become static ones (if still active) at the next bind.
        const std::vector<Collider*> children = body->children;
        // Walks a copy, because unbindCollider removes entries from body->children.
        for (Collider* c : children) {
            // Forgetting solid touches lets the collider report a new collision once it is
            // rebound. Trigger overlaps are kept: the id does not change, so an overlap that
            // continues is reported as a stay.
            for (auto it = touching_.begin(); it != touching_.end();)
                it = (it->second.a.get() == c || it->second.b.get() == c) ? touching_.erase(it)
                                                                          : std::next(it);
            unbindCollider(*c);
            c->needsBind_ = true;
            pendingBinds_ = true;
        }
        // Bullet must let go of the body before its memory is freed.
        bullet_->world.removeRigidBody(rigid);
        bullet_->freeBody(*body);
        rb.body_ = nullptr;
    }
    rb.needsBind_ = false;
    std::erase(rigidbodies_, &rb);
}

// Trigger overlaps become queued exits. Solid touches are dropped without an event, since there is
// no hook for the end of a collision.
void PhysicsWorld::endOverlapsOf(Collider& c) {
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            pendingExits_.push_back(it->second);
            it = overlaps_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = touching_.begin(); it != touching_.end();)
        it = (it->second.a.get() == &c || it->second.b.get() == &c) ? touching_.erase(it) : std::next(it);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    // Removes the old entry from both lists before a new one is added, so repeated calls leave no
    // duplicates, and clears references to destroyed colliders on the way.
    auto drop = [](Collider& self, const Collider& other) {
        std::erase_if(self.ignored_, [&](const core::Ref<Collider>& r) { return !r || r.get() == &other; });
    };
    drop(a, b);
    drop(b, a);
    if (ignore) {
        a.ignored_.emplace_back(&b);
        b.ignored_.emplace_back(&a);
        // This switch lets the filter and the contact loop skip all ignore lookups until the first
        // pair is ignored. Nothing in this class turns it off again.
        bullet_->anyIgnores = true;
        // Forget a pair the broadphase already holds; the filter keeps it out from now on.
        if (a.body_ && b.body_ && a.body_ != b.body_) {
            btBroadphaseProxy* pa = a.body_->object->getBroadphaseHandle();
            btBroadphaseProxy* pb = b.body_->object->getBroadphaseHandle();
            if (pa && pb && !bullet_->filter.needBroadphaseCollision(pa, pb))
                bullet_->broadphase.getOverlappingPairCache()->removeOverlappingPair(pa, pb,
                                                                                     &bullet_->dispatcher);
        }
        // Forgets the pair's remembered state, so a pair that is allowed again later starts over
        // with an enter or a collision.
        for (auto* m : {&overlaps_, &touching_}) {
            for (auto it = m->begin(); it != m->end();) {
                const bool pair = (it->second.a.get() == &a && it->second.b.get() == &b) ||
                                  (it->second.a.get() == &b && it->second.b.get() == &a);
                it = pair ? m->erase(it) : std::next(it);
            }
        }
    } else if (a.body_ && b.body_) {
        // Let the broadphase offer the pair again.
        for (Collider* c : {&a, &b}) {
            btCollisionObject* o = c->body_->object.get();
            bullet_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                                               &bullet_->dispatcher);
            bullet_->world.updateSingleAabb(o);
        }
        bullet_->broadphase.calculateOverlappingPairs(&bullet_->dispatcher);
    }
}

// Each pair is stored on both sides, so scanning the shorter list is enough. A mover that ignores
// 40 colliders tested against a crate that ignores one costs a single comparison.
bool PhysicsWorld::isIgnoring(const Collider& a, const Collider& b) const {
    const auto& list = a.ignored_.size() <= b.ignored_.size() ? a.ignored_ : b.ignored_;
    const Collider& other = a.ignored_.size() <= b.ignored_.size() ? b : a;
    for (const auto& r : list)
        if (r.get() == &other) return true;
    return false;
}

// ---- binding -------------------------------------------------------------------------------

void PhysicsWorld::bindPending() {
    // Cleared before the work starts, so a request raised while binding would be kept for the next
    // call.
    pendingBinds_ = false;
    // Bodies first, so their colliders join them rather than standing alone.
    for (Rigidbody* rb : rigidbodies_) {
        if (!rb->needsBind_ || rb->body_) continue;
        rb->needsBind_ = false;
        Body& body = bullet_->addBody();
        body.rigidbody = rb;
        // A body starts with an empty shape and changes to its compound in refreshMass when the
        // first collider joins.
        body.empty = std::make_unique<btEmptyShape>();
        body.compound = std::make_unique<btCompoundShape>();
        body.kinematic = rb->isKinematic;
        body.mass = rb->mass;
        body.gravity = rb->useGravity;
        // Bullet takes a mass of 0 to mean a body that cannot be pushed, so a dynamic body gets at
        // least a tiny mass.
        btRigidBody::btRigidBodyConstructionInfo info(body.kinematic ? 0.0f : std::max(rb->mass, 1e-6f),
                                                      nullptr, body.empty.get());
        auto rigid = std::make_unique<btRigidBody>(info);
        rigid->setUserPointer(&body);
        rigid->setWorldTransform(objectTransform(rb->transform()));
        // Without this the body would seem to have travelled from the world's origin to its place
        // in its first step.
        rigid->setInterpolationWorldTransform(rigid->getWorldTransform());
        body.pose.store(rb->transform(), nullptr);
        rb->body_ = &body;
        body.object = std::move(rigid);
        body.drag = body.angularDrag = -1.0f; // applied by syncAll
        btRigidBody* r = body.rigid();
        if (body.kinematic) {
            // A kinematic body is moved by game code rather than by the solver, so it must not
            // fall asleep.
            r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            r->forceActivationState(DISABLE_DEACTIVATION);
        }
        // The flag has to be set before addRigidBody, which otherwise gives the body the world's
        // gravity.
        if (!body.gravity) r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bullet_->world.addRigidBody(r);
        if (!body.gravity) r->setGravity(btVector3(0, 0, 0));
        if (!body.kinematic) {
            r->setLinearVelocity(toBt(rb->initialVelocity));
            r->setAngularVelocity(toBt(rb->initialAngularVelocity));
        }
        // Colliders already standing alone under it join it (only its subtree can hold them:
        // a horde spawned at once must not check every collider for every new body).
        for (Collider* c : rb->object().getComponentsInChildren<Collider>())
            if (c->physics_ == this && c->id_ != 0 && !c->needsBind_ && c->attachedRigidbody() == rb)
                c->needsBind_ = true;
    }
    // Colliders are bound after every body exists, so bindCollider finds rb->body_ filled in. This
    // loop also picks up those marked just above.
    for (Collider* c : colliders_) {
        if (!c->needsBind_) continue;
        c->needsBind_ = false;
        bindCollider(*c);
    }
}

namespace {
// Recomputes everything that follows from mass and shape. It has to run after each change to the
// children, the mass, the drag or the kinematic state, and with body.kinematic already updated,
// since that decides between zero and real mass.
void refreshMass(Body& body, float dt) {
    btRigidBody* r = body.rigid();
    Rigidbody& rb = *body.rigidbody;
    btCollisionShape* shape = body.children.empty() ? static_cast<btCollisionShape*>(body.empty.get())
                                                    : static_cast<btCollisionShape*>(body.compound.get());
    if (!body.children.empty()) body.compound->recalculateLocalAabb();
    r->setCollisionShape(shape);
    // With children, Bullet estimates the inertia from the compound's bounding box. Without any,
    // it is that of a solid ball, 2/5 m r²: 10 kg at r = 0.5 gives 10 × 0.4 × 0.25 = 1 kg m².
    btVector3 inertia(0, 0, 0);
    const float mass = body.kinematic ? 0.0f : std::max(rb.mass, 1e-6f);
    if (mass > 0.0f && !body.children.empty())
        body.compound->calculateLocalInertia(mass, inertia);
    else if (mass > 0.0f)
        inertia = btVector3(mass, mass, mass) * 0.4f * 0.25f; // a 0.5 m ball
    r->setMassProps(mass, inertia);
    r->updateInertiaTensor();
    // A factor of 0 cancels all turning caused by contacts and torques, which is how
    // freezeRotation works.
    r->setAngularFactor(body.freeze ? 0.0f : 1.0f);
    r->setDamping(dampingFor(body.drag, dt), dampingFor(body.angularDrag, dt));
    // Fast small bodies (bullets, bottles, cannon balls) should not tunnel through walls.
    if (!body.children.empty() && !body.kinematic) {
        btVector3 lo, hi;
        body.compound->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 ext = hi - lo;
        // For a body 0.1 m across at its narrowest, swept tests start once it moves more than 0.05
        // m in a step, 2.5 m/s at a 0.02 s step. They use a sphere of radius 0.04 m, which fits
        // inside the body. The floor of 0.01 m keeps both values above zero.
        const float smallest = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        r->setCcdMotionThreshold(smallest * 0.5f);
        r->setCcdSweptSphereRadius(smallest * 0.4f);
    }
}
} // namespace

void PhysicsWorld::bindCollider(Collider& c) {
    // Makes rebinding the same as binding. It also releases the old shape before makeShape runs,
    // which a MeshCollider needs because makeShape replaces the arrays that shape points into.
    unbindCollider(c);
    const glm::vec3 scale = absScale(c.transform());
    c.shape_ = c.makeShape(scale);
    // Remembered even when no shape could be made, so a broken mesh is tried, and warned about,
    // again only after its key or trigger setting changes.
    c.boundKey_ = c.shapeKey();
    c.boundTrigger_ = c.isTrigger;
    c.boundScale_ = scale;
    if (!c.shape_) return; // invalid settings, already reported
    const bool character = dynamic_cast<CharacterController*>(&c) != nullptr;
    // Triggers, characters and concave shapes always get a Bullet object of their own, even under
    // a Rigidbody. They then follow their Transform through syncAll.
    Rigidbody* rb = (c.isTrigger || character || c.concave()) ? nullptr : c.attachedRigidbody();
    if (rb && rb->body_) {
        Body& body = *rb->body_;
        btRigidBody* r = body.rigid();
        // A compound child is placed relative to the body, so the body's pose is divided out of
        // the collider's world pose.
        const btTransform local = r->getWorldTransform().inverse() * detail::colliderWorldTransform(c);
        const bool wasEmpty = body.children.empty();
        // PairFilter refuses bodies without children. Taking the body out and adding it back once
        // it has its first collider makes the broadphase consider its pairs afresh.
        if (wasEmpty) bullet_->world.removeRigidBody(r);
        body.compound->addChildShape(local, c.shape_.get());
        body.children.push_back(&c);
        c.body_ = &body;
        // The index must be the same in body.children and in the compound. colliderAt, the ray
        // tests and unbindCollider all rely on it.
        c.childIndex_ = static_cast<int>(body.children.size()) - 1;
        // An empty key makes the next syncAll check this child's place instead of taking it as
        // unchanged.
        c.poseInBody_.clear();
        refreshMass(body, world_.time().fixedDeltaTime);
        if (wasEmpty) {
            bullet_->world.addRigidBody(r);
            if (!body.gravity) r->setGravity(btVector3(0, 0, 0));
        } else {
            bullet_->world.updateSingleAabb(r);
        }
        return;
    }
    // From here on the collider stands alone: the Body points at the collider and leaves rigidbody
    // null, which is how the other methods tell the two kinds apart.
    Body& body = bullet_->addBody();
    body.collider = &c;
    body.trigger = c.isTrigger;
    body.character = character;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_.get());
    object->setUserPointer(&body);
    object->setWorldTransform(detail::colliderWorldTransform(c));
    // A trigger stays a static object that reports contacts without pushing. A character is
    // kinematic, so dynamic bodies bounce off it while Bullet never moves it.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (character) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    // Triggers and characters must be awake for their pairs to be processed.
    // Solid statics sleep: Bullet then leaves their bounds alone until we move them.
    object->forceActivationState((c.isTrigger || character) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    body.pose.store(c.transform(), nullptr);
    // The Body is filled in completely before the object is added, because adding it can call
    // PairFilter at once, and that reads these fields.
    c.body_ = &body;
    c.childIndex_ = -1;
    body.object = std::move(object);
    bullet_->world.addCollisionObject(body.object.get(), btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
}

// Undoes bindCollider for either kind and leaves the collider without body or shape. It stays
// registered, so the callers decide whether it is bound again.
void PhysicsWorld::unbindCollider(Collider& c) {
    Body* body = c.body_;
    if (!body) {
        // Covers a collider whose last bind gave no Bullet object, and one that was never bound.
        c.shape_.reset();
        return;
    }
    if (c.childIndex_ >= 0) {
        const int i = c.childIndex_;
        btRigidBody* r = body->rigid();
        const bool last = body->children.size() == 1;
        // With its last collider gone the body goes back to the empty shape. It leaves the world
        // first, so none of the pairs it had as a solid body remain.
        if (last) bullet_->world.removeRigidBody(r);
        body->compound->removeChildShapeByIndex(i); // swaps the last child into slot i
        // Repeats the swap Bullet makes in the compound. Removing index 0 from A, B, C leaves C, B
        // in both lists, and C's childIndex_ becomes 0. If the removed child was the last entry,
        // no index needs changing.
        body->children[i] = body->children.back();
        body->children.pop_back();
        if (i < static_cast<int>(body->children.size())) body->children[i]->childIndex_ = i;
        refreshMass(*body, world_.time().fixedDeltaTime);
        if (last) {
            bullet_->world.addRigidBody(r);
            if (!body->gravity) r->setGravity(btVector3(0, 0, 0));
        } else {
            bullet_->world.updateSingleAabb(r);
        }
    } else {
        // Bodies resting on the collider are woken while its proxy still exists, since wakeAround
        // reads its bounds. A trigger holds nothing up, so it is skipped.
        if (!body->trigger) wakeAround(*body->object);
        bullet_->world.removeCollisionObject(body->object.get());
        bullet_->freeBody(*body);
    }
    c.body_ = nullptr;
    c.childIndex_ = -1;
    // Bullet holds only a raw pointer to the shape, so the shape is destroyed after the compound
    // or the collision object has gone.
    c.shape_.reset();
    c.poseInBody_.clear();
}

// ---- per-step work -------------------------------------------------------------------------

void PhysicsWorld::syncAll(bool includeSettings) {
    const float dt = world_.time().fixedDeltaTime;
    // The comparison of settings runs only for physicsStep. Queries take the cheaper path, so a
    // changed radius or mass shows from the next step on.
    if (includeSettings) {
        for (Collider* c : colliders_) {
            if (c->needsBind_) continue;
            if (c->shapeKey() != c->boundKey_ || c->isTrigger != c->boundTrigger_) {
                c->needsBind_ = true;
                pendingBinds_ = true;
            }
        }
        for (Rigidbody* rb : rigidbodies_) {
            Body* body = rb->body_;
            if (!body) continue;
            btRigidBody* r = body->rigid();
            // Bullet sorts a body by its flags and gives it gravity when it is added, so it is
            // taken out before these two settings change and put back afterwards.
            if (body->kinematic != rb->isKinematic || body->gravity != rb->useGravity) {
                bullet_->world.removeRigidBody(r);
                body->kinematic = rb->isKinematic;
                body->gravity = rb->useGravity;
                int cf = r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
                if (body->kinematic) {
                    cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
                    r->setLinearVelocity(btVector3(0, 0, 0));
                    r->setAngularVelocity(btVector3(0, 0, 0));
                    r->forceActivationState(DISABLE_DEACTIVATION);
                } else {
                    r->forceActivationState(ACTIVE_TAG);
                    // Released from game control: it starts from rest, or from a velocity set meanwhile.
                    r->setLinearVelocity(toBt(rb->pendingVelocity_ ? rb->initialVelocity : glm::vec3(0.0f)));
                    r->setAngularVelocity(btVector3(0, 0, 0));
                    rb->pendingVelocity_ = false;
                }
                r->setCollisionFlags(cf);
                // Set before the body is added again, because addRigidBody reads this flag to
                // decide about gravity.
                r->setFlags(body->gravity ? (r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                          : (r->getFlags() | BT_DISABLE_WORLD_GRAVITY));
                refreshMass(*body, dt);
                bullet_->world.addRigidBody(r);
                if (!body->gravity) r->setGravity(btVector3(0, 0, 0));
                r->activate(true);
            }
            // The Body holds copies of the last values applied. A new body has drag -1, so this
            // test normally fires for it on the first step and sets its damping.
            if (body->mass != rb->mass || body->drag != rb->drag || body->angularDrag != rb->angularDrag ||
                body->freeze != rb->freezeRotation) {
                body->mass = rb->mass;
                body->drag = rb->drag;
                body->angularDrag = rb->angularDrag;
                body->freeze = rb->freezeRotation;
                refreshMass(*body, dt);
            }
        }
        // Rebinds before the pose pass, so that pass already works with the new Bullet objects.
        if (pendingBinds_) bindPending();
    }
    for (const auto& owned : bullet_->bodies) {
        Body& body = *owned;
        if (body.rigidbody) {
            Rigidbody& rb = *body.rigidbody;
            btRigidBody* r = body.rigid();
            // Poses written by the simulation are stored in writeBack, so a mismatch here means
            // something else moved the object or one of its parents.
            if (!body.pose.matches(rb.transform(), nullptr)) {
                body.pose.store(rb.transform(), nullptr);
                r->setWorldTransform(objectTransform(rb.transform()));
                if (!body.kinematic) {
                    // A dynamic body is teleported, so its previous pose moves along. For a
                    // kinematic body the old one is kept, and Bullet works out its velocity from
                    // the distance between the two.
                    r->setInterpolationWorldTransform(r->getWorldTransform());
                    r->activate(true);
                }
                if (!body.children.empty()) bullet_->world.updateSingleAabb(r);
            }
            // Children moved relative to the body (animated parts) or rescaled.
            bool changed = false;
            // A child's stored chain stops below the body's own Transform, so the body's scale has
            // to be compared separately, as does the collider's centre. A body without children
            // skips the cost of working out the scale.
            const glm::vec3 bodyScale = body.children.empty() ? glm::vec3(0.0f) : rb.transform().lossyScale();
            for (Collider* c : body.children) {
                // Nothing between the collider and the body moved: its place in the compound holds.
                if (c->poseBodyScale_ == bodyScale && c->poseCenter_ == c->center &&
                    c->poseInBody_.matches(c->transform(), &rb.transform()))
                    continue;
                // The scale is built into the shape, so it needs a new one. The rebind waits until
                // after the loop, since it would change body.children while it is being walked.
                if (absScale(c->transform()) != c->boundScale_) {
                    c->needsBind_ = true;
                    pendingBinds_ = true;
                    continue;
                }
                const btTransform local =
                    r->getWorldTransform().inverse() * detail::colliderWorldTransform(*c);
                if (!sameTransform(local, body.compound->getChildTransform(c->childIndex_))) {
                    // The false puts off recomputing the compound's bounds, which is done once
                    // below however many children moved.
                    body.compound->updateChildTransform(c->childIndex_, local, false);
                    changed = true;
                }
                c->poseInBody_.store(c->transform(), &rb.transform());
                c->poseBodyScale_ = bodyScale;
                c->poseCenter_ = c->center;
            }
            if (changed) {
                body.compound->recalculateLocalAabb();
                bullet_->world.updateSingleAabb(r);
            }
            // Kept for collision events: by the time they are sent the solver has already changed
            // the velocity.
            if (!body.kinematic) body.velocityBeforeStep = toGlm(r->getLinearVelocity());
            continue;
        }
        Collider& c = *body.collider;
        // Most static colliders end here, after comparing a few stored values.
        if (body.pose.matches(c.transform(), nullptr)) continue;
        body.pose.store(c.transform(), nullptr);
        if (absScale(c.transform()) != c.boundScale_) {
            c.needsBind_ = true;
            pendingBinds_ = true;
        }
        // Wakes the bodies around the old place, which may have lost their support, and again
        // below around the new place, which may now be blocked. The bounds are updated by hand in
        // between, because Bullet does not refresh those of sleeping objects.
        if (!body.trigger) wakeAround(*body.object);
        body.object->setWorldTransform(detail::colliderWorldTransform(c));
        bullet_->world.updateSingleAabb(body.object.get());
        if (!body.trigger) wakeAround(*body.object);
    }
    // Binding adds and frees entries of bullet_->bodies, so it has to wait until the loop over
    // them has ended.
    if (pendingBinds_) bindPending();
}

void PhysicsWorld::applyForces(float) {
    for (Rigidbody* rb : rigidbodies_) {
        Body* body = rb->body_;
        if (!body || !body->dynamic()) {
            // Forces on a kinematic or unbound body are thrown away. Kept, they would pile up and
            // all act at once when the body turned dynamic.
            rb->pendingForce_ = rb->pendingTorque_ = glm::vec3(0.0f);
            continue;
        }
        // Only a real force or torque wakes the body, so one left alone can stay asleep.
        if (rb->pendingForce_ != glm::vec3(0.0f) || rb->pendingTorque_ != glm::vec3(0.0f)) {
            btRigidBody* r = body->rigid();
            r->applyCentralForce(toBt(rb->pendingForce_));
            r->applyTorque(toBt(rb->pendingTorque_));
            r->activate(true);
            rb->pendingForce_ = rb->pendingTorque_ = glm::vec3(0.0f);
        }
    }
}

void PhysicsWorld::writeBack() {
    for (Rigidbody* rb : rigidbodies_) {
        Body* body = rb->body_;
        // Sleeping bodies have not moved, and kinematic ones take their pose from the Transform,
        // so neither is written back.
        if (!body || !body->dynamic() || !body->rigid()->isActive()) continue;
        const btTransform& t = body->rigid()->getWorldTransform();
        core::Transform& tr = rb->transform();
        tr.setPosition(toGlm(t.getOrigin()));
        tr.setRotation(glm::normalize(toGlm(t.getRotation())));
        // Marks the new pose as known. Without it the next syncAll would take the simulated motion
        // for a move by game code and teleport the body to where it already is.
        body->pose.store(tr, nullptr);
    }
}

void PhysicsWorld::physicsStep(float dt) {
    // New bodies are bound first, so the settings pass that follows applies their drag in the same
    // step.
    if (pendingBinds_) bindPending();
    syncAll(true);
    applyForces(dt);
    // With 0 substeps Bullet advances by exactly dt once, without interpolation or time carried
    // over, so the poses written back are those simulated.
    bullet_->world.stepSimulation(dt, 0, dt);
    writeBack();
    // Triggers riding on bodies follow before their overlaps are read next step; queries
    // made after this step see everything where it now is.
    transformsStale_ = true;
    dispatchContacts();
}

void PhysicsWorld::dispatchContacts() {
    // One entry per pair of colliders, gathering the contact points from every manifold the two
    // share.
    struct Seen {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> contacts; // from a's side
    };
    // Ordered by the two ids, so events come out in registration order rather than in the order
    // Bullet keeps its manifolds.
    std::map<PairKey, Seen> seen;
    btDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
        const Body* b0 = bodyOf(pm->getBody0());
        const Body* b1 = bodyOf(pm->getBody1());
        if (!b0 || !b1) continue;
        for (int p = 0; p < pm->getNumContacts(); ++p) {
            const btManifoldPoint& pt = pm->getContactPoint(p);
            // For a compound the point's index names the child, so two colliders on one body are
            // reported separately.
            Collider* c0 = b0->colliderAt(pt.m_index0);
            Collider* c1 = b1->colliderAt(pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->isTrigger || c1->isTrigger;
            // A trigger counts only when the surfaces really meet or overlap. Solids resting on
            // each other can be kept slightly apart, so up to 1 mm still counts as touching.
            if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
            if (bullet_->anyIgnores && isIgnoring(*c0, *c1)) continue;
            // The lower id is always a. Bullet may list a pair either way round, and without this
            // one pair could get two keys and seem to end and begin again.
            const bool swap = c0->id_ > c1->id_;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            Seen& s = seen[{a->id_, b->id_}];
            s.a = a;
            s.b = b;
            s.trigger = trigger;
            if (!trigger) {
                ContactPoint cp;
                cp.point = toGlm(pt.m_positionWorldOnB);
                // m_normalWorldOnB points from body 1 towards body 0.
                cp.normal = swap ? -toGlm(pt.m_normalWorldOnB) : toGlm(pt.m_normalWorldOnB);
                cp.separation = pt.getDistance();
                cp.thisCollider = a;
                cp.otherCollider = b;
                s.contacts.push_back(cp);
            }
        }
    }

    // Solid contact has just the one event, at the start. Only triggers have stay and exit.
    enum class Kind { Enter, Stay, Exit, Collide };
    struct Event {
        Kind kind;
        // References rather than pointers, so a collider destroyed by an earlier hook reads as
        // null when its event comes up.
        core::Ref<Collider> a, b;
        std::vector<ContactPoint> contacts;
        glm::vec3 relative{0.0f}; // b's velocity minus a's
    };
    std::vector<Event> events;

    // Overlaps ended by deactivation come first, then this step's changes.
    for (auto& o : pendingExits_)
        events.push_back({Kind::Exit, o.a, o.b, {}, {}});
    // Emptied before any hook runs, so exits queued by the hooks below wait for the next step.
    pendingExits_.clear();

    std::map<PairKey, Overlap> overlaps, touching;
    for (auto& [key, s] : seen) {
        if (s.trigger) {
            overlaps[key] = {core::Ref<Collider>(s.a), core::Ref<Collider>(s.b), true};
            // A pair also present in the last step stays, otherwise it enters. A trigger switched
            // off and on has a new id, so it gives an exit and then an enter.
            events.push_back({overlaps_.count(key) ? Kind::Stay : Kind::Enter, s.a, s.b, {}, {}});
        } else {
            touching[key] = {core::Ref<Collider>(s.a), core::Ref<Collider>(s.b), false};
            // The pair is recorded as touching first, so a lasting contact is remembered but sends
            // nothing after its first step.
            if (touching_.count(key)) continue;
            // The mover reports its own velocity, since its Bullet object is placed rather than
            // simulated. Dynamic bodies give the velocity from before the step, and colliders
            // without a body count as still.
            auto velocityOf = [](Collider* c) -> glm::vec3 {
                if (auto* cc = dynamic_cast<CharacterController*>(c)) return cc->velocity();
                if (c->body_ && c->body_->rigidbody) {
                    return c->body_->dynamic() ? c->body_->velocityBeforeStep
                                               : toGlm(c->body_->rigid()->getLinearVelocity());
                }
                return glm::vec3(0.0f);
            };
            events.push_back(
                {Kind::Collide, s.a, s.b, std::move(s.contacts), velocityOf(s.b) - velocityOf(s.a)});
        }
    }
    for (auto& [key, o] : overlaps_)
        if (!overlaps.count(key)) events.push_back({Kind::Exit, o.a, o.b, {}, {}});
    // The new state is stored before the hooks run, so a hook that removes a collider or ignores a
    // pair edits the current lists and not ones about to be replaced.
    overlaps_ = std::move(overlaps);
    touching_ = std::move(touching);

    // Hooks may activate, deactivate or destroy anything: every event re-checks its colliders.
    for (Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        switch (e.kind) {
        case Kind::Enter:
        case Kind::Stay:
            // Enter and stay are dropped when an earlier hook took either collider out of the
            // world. Exit has no such test, because leaving the world is one of its causes.
            if (!a->inWorld() || !b->inWorld()) break;
            forEachListener(*a, [&](core::Behaviour& h) {
                e.kind == Kind::Enter ? h.onTriggerEnter(*b) : h.onTriggerStay(*b);
            });
            // Hooks on the first side may have destroyed either collider, so both are checked
            // again before the second side is told.
            if (!e.b || !e.a) break;
            forEachListener(*b, [&](core::Behaviour& h) {
                e.kind == Kind::Enter ? h.onTriggerEnter(*a) : h.onTriggerStay(*a);
            });
            break;
        case Kind::Exit:
            forEachListener(*a, [&](core::Behaviour& h) { h.onTriggerExit(*b); });
            if (!e.b || !e.a) break;
            forEachListener(*b, [&](core::Behaviour& h) { h.onTriggerExit(*a); });
            break;
        case Kind::Collide: {
            if (!a->inWorld() || !b->inWorld()) break;
            Collision forA;
            forA.collider = b;
            forA.rigidbody = b->attachedRigidbody();
            forA.object = &b->object();
            forA.relativeVelocity = e.relative;
            forA.contacts = e.contacts;
            // The same contact seen from the other side: velocity and normals change sign and the
            // two colliders swap, while points and separations stay. If b hits a resting a at 3
            // m/s along +X, a is told +3 and b is told -3.
            Collision forB;
            forB.collider = a;
            forB.rigidbody = a->attachedRigidbody();
            forB.object = &a->object();
            forB.relativeVelocity = -e.relative;
            for (ContactPoint cp : e.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
                forB.contacts.push_back(cp);
            }
            forEachListener(*a, [&](core::Behaviour& h) { h.onCollisionEnter(forA); });
            if (!e.b || !e.a) break;
            forEachListener(*b, [&](core::Behaviour& h) { h.onCollisionEnter(forB); });
            break;
        }
        }
    }
}

// ---- queries -------------------------------------------------------------------------------

bool PhysicsWorld::passesQuery(const Collider& c, LayerMask mask, QueryTriggers triggers) const {
    // Only this query's own trigger choice and layer mask decide here; ignored pairs play no part,
    // as a ray or sphere belongs to no collider.
    if (c.isTrigger && triggers == QueryTriggers::Ignore) return false;
    return (mask & layerBit(c.object().layer())) != 0;
}

namespace {
// Clips the segment origin + dir * [0, length] to a box; false when it misses.
bool clipToBox(const glm::vec3& origin, const glm::vec3& dir, float& t0, float& t1, const btVector3& lo,
               const btVector3& hi) {
    // Cuts the range t0 to t1 down by each pair of box faces in turn. From x = -5 along +X against
    // -1 to 1, a range of 0 to 10 becomes 4 to 6. An empty range is a miss.
    for (int i = 0; i < 3; ++i) {
        // Parallel to these faces the segment is either between them for its whole length or
        // never, and dividing by such a small number would be useless.
        if (std::fabs(dir[i]) < 1e-12f) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - origin[i]) / dir[i];
        float b = (hi[i] - origin[i]) / dir[i];
        // Going in the negative direction the far face comes first, so the two are put in order.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Everything in the broadphase lies well inside this box (the union of both trees' roots,
// grown so a clipped ray never starts on a surface).
void worldBounds(const btDbvtBroadphase& bp, btVector3& lo, btVector3& hi) {
    // The broadphase keeps two trees, either of which can be empty. With both empty the box is 1 m
    // around the origin, and a query finds nothing in it.
    bool any = false;
    lo = hi = btVector3(0, 0, 0);
    for (const btDbvt& tree : bp.m_sets) {
        if (!tree.m_root) continue;
        const btVector3 a = tree.m_root->volume.Mins(), b = tree.m_root->volume.Maxs();
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo.setMin(a);
            hi.setMax(b);
        }
    }
    // A world 100 m wide grows by 100 × 0.01 + 1 = 2 m on each side.
    const btVector3 grow = (hi - lo) * 0.01f + btVector3(1, 1, 1);
    lo -= grow;
    hi += grow;
}

// ---- ray narrowphase -------------------------------------------------------------------
// Boxes, spheres and capsules are hit analytically: exact at any ray length (Bullet's
// convex ray casts lose centimetres on long rays and large shapes) and cheaper. Meshes go
// through Bullet's triangle ray caster, which is exact already.

// Segment from o along d (fraction 0..1) against a box of half extents `half` at the origin.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, float maxT, float& t,
            btVector3& n) {
    // tmin starts far below zero, so a start inside the box shows up as a negative entry. From x =
    // -3 with d = 10 and half = 1, entry is at 0.2 and exit at 0.4, so t is 0.2.
    float tmin = -BT_LARGE_FLOAT, tmax = maxT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > half[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        const float t1 = std::min((-half[i] - o[i]) * inv, (half[i] - o[i]) * inv);
        const float t2 = std::max((-half[i] - o[i]) * inv, (half[i] - o[i]) * inv);
        if (t1 > tmin) {
            tmin = t1;
            // The face entered last is the one that is hit, so its axis gives the normal, pointing
            // against the motion.
            axis = i;
        }
        tmax = std::min(tmax, t2);
    }
    // Starting inside (or on) the box is no hit: rays leaving a shape do not hit it.
    if (axis < 0 || tmin > tmax || tmin <= 0.0f) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// Segment against a sphere of radius r centred at c.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxT, float& t,
               btVector3& n) {
    const btVector3 m = o - c;
    // Zero or less means the start is inside or on the sphere, which is no hit, as with the box.
    const float cc = m.dot(m) - r * r;
    if (cc <= 0.0f) return false;
    const float a = d.dot(d), b = m.dot(d);
    // A positive b means the segment leads away from the centre. The test on a covers a segment of
    // length zero, which would otherwise be divided by.
    if (b >= 0.0f || a <= 0.0f) return false;
    const float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    // The smaller root is where the segment enters. From x = -5 with d = 10 and r = 1: cc = 24, a
    // = 100, b = -50, disc = 100, so hit = (50 - 10) / 100 = 0.4, which is x = -1.
    const float hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0.0f || hit > maxT) return false;
    t = hit;
    n = (m + d * hit).normalized();
    return true;
}

// Segment against a capsule along `axis` with cylinder half height h and radius r.
bool rayCapsule(const btVector3& o, const btVector3& d, int axis, float h, float r, float maxT, float& t,
                btVector3& n) {
    // Inside already?
    btVector3 closest(0, 0, 0);
    // The nearest point on the capsule's core line. Starting within r of it means starting inside,
    // which is no hit.
    closest[axis] = std::clamp(o[axis], -h, h);
    if ((o - closest).length2() <= r * r) return false;
    bool found = false;
    float best = maxT;
    // With the part along the axis removed, the side of the cylinder becomes a circle at the
    // origin. The hit is then checked to lie between the two ends.
    btVector3 oa = o, da = d;
    oa[axis] = 0.0f;
    da[axis] = 0.0f;
    const float a = da.dot(da);
    // A segment parallel to the axis cannot enter through the side, and a would be a zero divisor.
    if (a > 1e-12f) {
        const float b = oa.dot(da), c = oa.dot(oa) - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float hit = (-b - std::sqrt(disc)) / a;
            const float along = o[axis] + d[axis] * hit;
            if (hit >= 0.0f && hit <= best && std::fabs(along) <= h) {
                best = hit;
                n = (oa + da * hit) / r;
                found = true;
            }
        }
    }
    for (float end : {-h, h}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        float hit;
        btVector3 sn;
        if (raySphere(o, d, c, r, best, hit, sn) &&
            (end > 0 ? o[axis] + d[axis] * hit >= end : o[axis] + d[axis] * hit <= end)) {
            // raySphere was given best as its limit, so a hit accepted here is no farther than the
            // one found before.
            best = hit;
            n = sn;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

// A convex shape we solve ourselves; false when the shape is not one of them.
bool rayConvex(const btCollisionShape* shape, const btTransform& world, const btVector3& from,
               const btVector3& to, float maxT, bool& solved, float& t, btVector3& normal) {
    solved = true;
    // Solves in the shape's own space. The transform only turns and shifts, so a fraction along
    // the local segment is the same fraction along the world one.
    const btTransform inv = world.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv.getBasis() * (to - from);
    btVector3 n;
    bool hit = false;
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxT, t, n);
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        hit = raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), maxT,
                        t, n);
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        // The X and Z capsules derive from btCapsuleShape, so one cast serves all three and
        // getUpAxis tells which way it lies.
        const auto* c = static_cast<const btCapsuleShape*>(shape);
        hit = rayCapsule(o, d, c->getUpAxis(), c->getHalfHeight(), c->getRadius(), maxT, t, n);
        break;
    }
    default:
        // Distinguishes a shape that cannot be solved here from one that was solved and missed.
        // Only the first is passed on to Bullet's ray caster.
        solved = false;
        return false;
    }
    if (hit) normal = world.getBasis() * n;
    return hit;
}

// Collects ray hits: the closest one, or all of them.
struct RayQuery {
    std::function<bool(const Collider&)> passes;
    bool all = false;
    float closest = 1.0f;
    struct One {
        float fraction;
        Collider* collider;
        btVector3 normal;
    };
    std::vector<One> hits;

    void consider(Collider* c, float fraction, const btVector3& normal) {
        if (!all) {
            // The empty check lets a first hit at exactly fraction 1, the end of the ray, count.
            // After that only a strictly nearer hit replaces it.
            if (fraction >= closest && !hits.empty()) return;
            closest = fraction;
            hits.assign(1, {fraction, c, normal});
        } else {
            hits.push_back({fraction, c, normal});
        }
    }
};

// Bullet's own ray caster, for meshes: forwards hits to a RayQuery.
struct MeshRay : btCollisionWorld::RayResultCallback {
    RayQuery* query = nullptr;
    Collider* collider = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        query->consider(collider, r.m_hitFraction, n);
        // Shortening the ray lets Bullet skip farther triangles. When all hits are wanted the
        // limit stays, so other triangles are reported too, and castRay keeps the nearest for each
        // collider.
        if (!query->all) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

struct BroadRay : btBroadphaseRayCallback {
    RayQuery* query = nullptr;
    btVector3 from, to;
    btTransform fromT, toT;

    BroadRay(RayQuery& q, const btVector3& f, const btVector3& t) : query(&q), from(f), to(t) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
        // Fills in what the base class needs to test bounding boxes: the inverse direction, its
        // signs and the length. A zero component gets a huge inverse instead of a division by
        // zero.
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(t - f);
    }

    void test(Collider* c, const btCollisionShape* shape, const btTransform& world,
              const btCollisionObject* object) {
        bool solved = false;
        float t = 0.0f;
        btVector3 n;
        // When only the closest hit is wanted, whatever lies beyond the best so far cannot win, so
        // it is not searched.
        const float maxT = query->all ? 1.0f : query->closest;
        if (rayConvex(shape, world, from, to, maxT, solved, t, n)) query->consider(c, t, n.normalized());
        // A solved miss is final, so Bullet's caster is not asked a second time.
        if (solved) return;
        MeshRay cb;
        cb.query = query;
        cb.collider = c;
        cb.m_closestHitFraction = maxT;
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), shape, world, cb);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Body* b = bodyOf(object);
        if (!b) return true;
        if (b->collider) {
            if (query->passes(*b->collider))
                test(b->collider, object->getCollisionShape(), object->getWorldTransform(), object);
            return true;
        }
        if (b->children.empty()) return true;
        // Children are filtered one by one, since colliders of the same body can be on different
        // layers.
        for (std::size_t i = 0; i < b->children.size(); ++i) {
            Collider* c = b->children[i];
            if (!query->passes(*c)) continue;
            test(c, b->compound->getChildShape(static_cast<int>(i)),
                 object->getWorldTransform() * b->compound->getChildTransform(static_cast<int>(i)), object);
        }
        return true;
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    std::function<bool(const Collider&)> passes;
    btVector3 direction{0, 0, 0};
    bool skipStartOverlaps = true;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};

    // Bullet asks once per object, so a compound is let through whole here and its children are
    // filtered in addSingleResult, where the child is known.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b) return false;
        if (b->collider) return passes(*b->collider);
        return !b->children.empty();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const Body* b = bodyOf(r.m_hitCollisionObject);
        // For a compound Bullet marks the part as -1 and puts the child's index in the triangle
        // field. In other cases -1 is passed to colliderAt.
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1
                              ? r.m_localShapeInfo->m_triangleIndex
                              : -1;
        Collider* c = b ? b->colliderAt(child) : nullptr;
        if (!c || (!b->collider && !passes(*c))) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move away from, or already overlap at the start, do not stop a cast.
        if (n.dot(direction) >= 0.0f) return m_closestHitFraction;
        if (skipStartOverlaps && r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
        // Lowering the limit means later results have to be nearer. The early returns above give
        // the old limit back, so the sweep goes on past surfaces it skips.
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};
} // namespace

std::vector<RaycastHit> PhysicsWorld::castRay(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance, LayerMask layerMask, QueryTriggers triggers,
                                              bool all) {
    prepareQueries();
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    // Written as negated tests so that NaN is refused along with zero directions and negative
    // distances.
    if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return out;
    const glm::vec3 dir = direction / len;
    // An infinite distance is cut to a finite length first, and then to the part that crosses the
    // world's bounds, which keeps fractions precise on long rays.
    float t0 = 0.0f, t1 = std::min(maxDistance, kMaxRayLength);
    btVector3 lo, hi;
    worldBounds(bullet_->broadphase, lo, hi);
    if (!clipToBox(origin, dir, t0, t1, lo, hi)) return out;
    RayQuery query;
    query.all = all;
    query.passes = [&](const Collider& c) { return passesQuery(c, layerMask, triggers); };
    const btVector3 from = toBt(origin + dir * t0), to = toBt(origin + dir * t1);
    BroadRay ray(query, from, to);
    bullet_->broadphase.rayTest(from, to, ray);
    // Sorted by distance. Equal distances are settled by registration id, so results do not depend
    // on the order of the broadphase.
    std::sort(query.hits.begin(), query.hits.end(), [](const auto& x, const auto& y) {
        return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider->id_ < y.collider->id_;
    });
    std::set<const Collider*> done;
    for (const auto& h : query.hits) {
        // A ray can cross many triangles of one mesh. The list is sorted, so the first entry of
        // each collider is its nearest and the rest are dropped.
        if (all && !done.insert(h.collider).second) continue;
        RaycastHit hit;
        // The fraction belongs to the clipped piece, so it is turned back into metres from the
        // real origin: t0 = 4, t1 = 14 and fraction 0.25 give 6.5.
        hit.distance = t0 + h.fraction * (t1 - t0);
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::normalize(toGlm(h.normal));
        hit.collider = h.collider;
        hit.object = &h.collider->object();
        out.push_back(hit);
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, LayerMask layerMask,
                                                QueryTriggers triggers) {
    auto hits = castRay(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, LayerMask layerMask,
                                                 QueryTriggers triggers) {
    return castRay(origin, direction, maxDistance, layerMask, triggers, true);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   LayerMask layerMask, QueryTriggers triggers) {
    prepareQueries();
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !(maxDistance >= 0.0f) || !(radius > 0.0f)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    float t0 = 0.0f, t1 = std::min(maxDistance, kMaxRayLength);
    btVector3 lo, hi;
    worldBounds(bullet_->broadphase, lo, hi);
    // The sphere can touch something while its centre is still outside the bounds, so they are
    // widened by the radius.
    lo -= btVector3(radius, radius, radius);
    hi += btVector3(radius, radius, radius);
    if (!clipToBox(origin, dir, t0, t1, lo, hi)) return std::nullopt;
    t0 = 0.0f; // start where asked: what the sphere overlaps there is skipped, not clipped away
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.passes = [&](const Collider& c) { return passesQuery(c, layerMask, triggers); };
    cb.direction = toBt(dir);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * t1));
    bullet_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return std::nullopt;
    RaycastHit hit;
    // The sweep ran from 0 to t1, so the fraction times t1 is the distance the centre travelled.
    // The point below is where the surfaces touch, not that centre.
    hit.distance = cb.m_closestHitFraction * t1;
    hit.point = toGlm(cb.point);
    hit.normal = glm::normalize(toGlm(cb.normal));
    hit.collider = cb.collider;
    hit.object = &cb.collider->object();
    return hit;
}

namespace {
struct Contacts : btCollisionWorld::ContactResultCallback {
    std::function<bool(const Collider&)> passes;
    std::function<void(Collider&, const btVector3& towardsProbe, float distance)> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b) return false;
        if (b->collider) return passes(*b->collider);
        return !b->children.empty();
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                             const btCollisionObjectWrapper* w1, int part1, int index1) override {
        // One side is the probe (no Body); the normal points from B towards A.
        const bool probeIsA = bodyOf(w0->getCollisionObject()) == nullptr;
        // The probe is a temporary object without a Body, which is how the two sides are told
        // apart. Bullet may pass them either way round.
        const Body* b = bodyOf(probeIsA ? w1->getCollisionObject() : w0->getCollisionObject());
        const int part = probeIsA ? part1 : part0, index = probeIsA ? index1 : index0;
        Collider* c = b ? b->colliderAt(part == -1 ? index : -1) : nullptr;
        const btVector3 towardsProbe = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // A compound was let through whole by needsCollision, so its child is filtered here.
        // Standalone colliders have already passed.
        if (c && (b->collider || passes(*c))) found(*c, towardsProbe, cp.getDistance());
        return 0;
    }
};
} // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) {
    prepareQueries();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    // Bullet can report several points for one collider, and the set keeps one entry for each.
    std::set<Collider*> hits;
    Contacts cb;
    cb.passes = [&](const Collider& c) { return passesQuery(c, layerMask, triggers); };
    cb.found = [&](Collider& c, const btVector3&, float distance) {
        // Bullet also reports pairs that are close but still apart, with a positive distance;
        // those do not overlap.
        if (distance <= 0.0f) hits.insert(&c);
    };
    bullet_->world.contactTest(&probe, cb);
    std::vector<Collider*> out(hits.begin(), hits.end());
    // The set is ordered by address, which differs from run to run, so the result is sorted by
    // registration id.
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->id_ < b->id_; });
    return out;
}

// ---- the character mover's sweeps ----------------------------------------------------------

std::optional<PhysicsWorld::SweepHit>
PhysicsWorld::sweepCharacter(CharacterController& cc, const glm::vec3& from, const glm::vec3& to) {
    // The cast gives null both when the mover has no shape yet and when the shape is not convex,
    // and the sweep then finds nothing. An empty motion has no direction to normalise.
    auto* shape = dynamic_cast<btConvexShape*>(cc.shape_.get());
    if (!shape || from == to) return std::nullopt;
    const core::SceneObject& self = cc.object();
    ClosestSweep cb;
    // Unlike sphereCast, a surface already touched at the start counts, so a capsule pressed
    // against a wall is stopped at fraction 0. Surfaces it moves away from are still passed over.
    cb.skipStartOverlaps = false;
    cb.direction = toBt(glm::normalize(to - from));
    cb.passes = [&](const Collider& c) {
        return !c.isTrigger && !inSubtree(c.object(), self) && !(bullet_->anyIgnores && isIgnoring(cc, c));
    };
    // The capsule keeps one orientation for the whole sweep; from and to are positions of its
    // centre, not of the object's origin.
    const btQuaternion rot = toBt(glm::normalize(cc.transform().rotation()));
    bullet_->world.convexSweepTest(shape, btTransform(rot, toBt(from)), btTransform(rot, toBt(to)), cb);
    if (!cb.collider) return std::nullopt;
    SweepHit hit;
    hit.fraction = cb.m_closestHitFraction;
    hit.point = toGlm(cb.point);
    hit.normal = glm::normalize(toGlm(cb.normal));
    hit.collider = cb.collider;
    return hit;
}

glm::vec3 PhysicsWorld::depenetrateCharacter(CharacterController& cc, const glm::vec3& center) {
    if (!cc.shape_) return center;
    const core::SceneObject& self = cc.object();
    glm::vec3 pos = center;
    btCollisionObject probe;
    probe.setCollisionShape(cc.shape_.get());
    const btQuaternion rot = toBt(glm::normalize(cc.transform().rotation()));
    // Each pass pushes out of the deepest overlap only, then looks again from the new place. A
    // capsule 3 cm into the floor and 1 cm into a wall is lifted first and moved sideways in the
    // next pass. After four passes the position is returned as it is.
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(btTransform(rot, toBt(pos)));
        // Overlaps shallower than 0.1 mm are left alone, so rounding does not keep the loop busy.
        float deepest = -1e-4f;
        glm::vec3 push(0.0f);
        Contacts cb;
        cb.passes = [&](const Collider& c) {
            return !c.isTrigger && !inSubtree(c.object(), self) &&
                   !(bullet_->anyIgnores && isIgnoring(cc, c));
        };
        cb.found = [&](Collider&, const btVector3& towardsProbe, float distance) {
            if (distance < deepest) {
                deepest = distance;
                // An overlap has a negative distance, so -0.03 gives a push of 0.03 m along the
                // normal towards the capsule.
                push = toGlm(towardsProbe) * -distance;
            }
        };
        bullet_->world.contactTest(&probe, cb);
        if (push == glm::vec3(0.0f)) break;
        pos += push;
    }
    return pos;
}

} // namespace hm::physics
