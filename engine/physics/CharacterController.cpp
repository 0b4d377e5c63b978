/*
 * Carries a capsule through the physics world with sweeps instead of forces. move() first pushes
 * the capsule centre out of overlaps, then splits the motion into a rise, a sideways slide and a
 * fall, each starting where the one before ended. A Mover holds the limits and the collected hits
 * for that one call. The Transform changes once the sweeps are done; then the collider is synced,
 * velocity and flags are stored, and listeners hear of the hits. simpleMove() adds gravity on top,
 * keeping its fall speed between calls.
 */
#include "engine/physics/CharacterController.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/BulletInternals.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <cmath>

namespace hm::physics {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Lengths below this count as no motion, which also keeps near-zero vectors out of the divisions
// and normalisations below.
constexpr float kTiny = 1e-6f;
// Bounds the sweeps of one slide or descent; motion still left after the last one is dropped.
constexpr int kSlideIterations = 4;
} // namespace

Rigidbody* ControllerColliderHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

const reflect::TypeInfo& CharacterController::staticType() {
    static const reflect::TypeInfo info = [] {
        reflect::TypeBuilder<CharacterController> b("CharacterController");
        describeBase(b)
            .field("radius", &CharacterController::radius)
            .above(0.0, "m")
            .field("height", &CharacterController::height)
            .atLeast(0.0, "m")
            .field("slopeLimit", &CharacterController::slopeLimit)
            .range(0.0, 90.0, "deg")
            .field("stepOffset", &CharacterController::stepOffset)
            .atLeast(0.0, "m")
            .field("skinWidth", &CharacterController::skinWidth)
            .above(0.0, "m")
            .field("minMoveDistance", &CharacterController::minMoveDistance)
            .atLeast(0.0, "m")
            .check({"height", "radius"},
                   [](const CharacterController& c) -> std::string {
                       // Equality passes: height 1 with radius 0.5 is a plain sphere.
                       if (c.height >= 2.0f * c.radius) return {};
                       return "a height of " + reflect::formatNumber(c.height) +
                              " m is below twice the radius (" + reflect::formatNumber(c.radius) + " m)";
                   })
            .check({"stepOffset", "height"}, [](const CharacterController& c) -> std::string {
                if (c.stepOffset < c.height) return {};
                return "a step offset of " + reflect::formatNumber(c.stepOffset) +
                       " m is not below the height (" + reflect::formatNumber(c.height) + " m)";
            });
        return b.build();
    }();
    return info;
}

CharacterController::CharacterController() = default;

// Bullet's capsule takes the length between its cap centres, so both caps come off the height.
// Radius 0.5 and height 2 at scale 1 give a middle part of 1; at scale (2, 1, 1) the radius
// becomes 1 and the middle part 0. The lower bound on h keeps that length from going negative.
std::unique_ptr<btCollisionShape> CharacterController::makeShape(const glm::vec3& scale) {
    const float r = std::max(1e-3f, radius * std::max(scale.x, scale.z));
    const float h = std::max(2.0f * r, height * scale.y);
    return std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
}

// Mixes the two fields that makeShape() reads; the scale it is given is not part of the key.
std::size_t CharacterController::shapeKey() const {
    return std::hash<float>{}(radius)*31u + std::hash<float>{}(height);
}

namespace {

// One move of the capsule centre, with the hits it made. Internal to move().
struct Mover {
    PhysicsWorld& physics;
    CharacterController& cc;
    float skin;
    // Cosine of the slope limit, so a unit normal's y can be compared with it directly.
    float cosLimit;
    std::vector<ControllerColliderHit> hits;
    // Direction and length of the whole requested motion, copied into each hit whichever sweep
    // made it.
    glm::vec3 motionDir{0.0f};
    float motionLength = 0.0f;

    // Where a sweep that hit ends: at the contact, then `skin` out along the surface normal.
    // Backing off along the normal (not the motion) keeps the sideways part of the motion.
    glm::vec3 stopAt(const glm::vec3& from, const glm::vec3& delta, const PhysicsWorld::SweepHit& hit) const {
        return from + delta * hit.fraction + hit.normal * skin;
    }

    // A 45 degree limit gives 0.7071, and the small tolerance still accepts a ramp of exactly that
    // slope. The first test matters near a 90 degree limit, where the tolerance takes the
    // threshold below zero and a vertical wall would pass.
    bool walkable(const glm::vec3& n) const { return n.y > 0.0f && n.y >= cosLimit - 1e-4f; }

    // Keeps the first hit per collider, so a wall touched by several sweeps is reported once, with
    // its earliest contact.
    void record(const PhysicsWorld::SweepHit& h) {
        for (const auto& seen : hits)
            if (seen.collider == h.collider) return;
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = h.collider;
        hit.object = &h.collider->object();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.moveDirection = motionDir;
        hit.moveLength = motionLength;
        hits.push_back(hit);
    }

    // Moves straight by `delta`, stopping `skin` short of the first thing in the way.
    glm::vec3 straight(const glm::vec3& from, const glm::vec3& delta,
                       std::optional<PhysicsWorld::SweepHit>* out) {
        const float len = glm::length(delta);
        // Returns before `out` is written, so the caller's optional must start empty.
        if (len < kTiny) return from;
        auto hit = physics.sweepCharacter(cc, from, from + delta);
        if (out) *out = hit;
        if (!hit) return from + delta;
        record(*hit);
        return stopAt(from, delta, *hit);
    }

    // Moves sideways, sliding along what it runs into. `blocked` tells whether a wall (a
    // surface too steep to walk) stopped part of the motion.
    glm::vec3 slide(glm::vec3 pos, const glm::vec3& motion, bool& blocked, bool& ceiling) {
        blocked = ceiling = false;
        const glm::vec3 intent = motion;
        glm::vec3 remaining = motion;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = glm::length(remaining);
            if (len < kTiny) break;
            auto hit = physics.sweepCharacter(cc, pos, pos + remaining);
            if (!hit) {
                pos += remaining;
                break;
            }
            record(*hit);
            pos = stopAt(pos, remaining, *hit);
            // The part of the motion not yet travelled. For a motion of (1, 0, 0) stopped at
            // fraction 0.4 by a wall with normal (-0.707, 0, 0.707), this is (0.6, 0, 0), and
            // removing the part that goes into the wall leaves (0.3, 0, 0.3).
            glm::vec3 left = remaining * (1.0f - hit->fraction);
            const glm::vec3 n = hit->normal;
            if (walkable(n)) {
                left -= n * glm::dot(left, n); // up (or down) the ramp
            } else {
                // Surfaces facing steeply down count as ceiling; other unwalkable ones are walls,
                // and those make move() try a step.
                if (n.y < -0.7f)
                    ceiling = true;
                else
                    blocked = true;
                glm::vec3 flat(n.x, 0.0f, n.z);
                // A normal with no horizontal part gives no direction to slide along, and
                // normalising it would divide by zero.
                if (glm::length(flat) < kTiny) break;
                flat = glm::normalize(flat);
                left -= flat * glm::dot(left, flat);
                // A wall may not lift the capsule: height gained on an earlier ramp can continue
                // but not grow.
                left.y = std::min(left.y, remaining.y > 0.0f ? remaining.y : 0.0f);
            }
            // Ends the slide once the deflected motion no longer advances along the original one,
            // so a corner cannot send the capsule back.
            if (glm::dot(left, intent) <= 0.0f) break;
            remaining = left;
        }
        return pos;
    }

    // Moves down by `depth`; slides down surfaces too steep to stand on. Ground within the skin
    // below where the move ends counts as touched, and the capsule settles a skin above it: a
    // character resting under a push smaller than the skin (one frame of gravity) is on the
    // ground after every move, not every other one.
    glm::vec3 down(glm::vec3 pos, float depth, bool& below, bool& onWalkable) {
        below = onWalkable = false;
        glm::vec3 remaining = -kUp * depth;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = glm::length(remaining);
            if (len < kTiny) break;
            const glm::vec3 dir = remaining / len;
            const glm::vec3 probe = remaining + dir * skin;
            auto hit = physics.sweepCharacter(cc, pos, pos + probe);
            if (!hit) {
                // Moves by the requested depth alone; the extra skin in the probe is for looking,
                // not for travel.
                pos += remaining;
                break;
            }
            record(*hit);
            // The fraction covers the longer probe, so it is scaled by that length. With depth
            // 0.01 and skin 0.08, a fraction of 0.5 means 0.045 travelled, already past the depth,
            // which is why the remainder below is floored at zero.
            const float reached = hit->fraction * (len + skin);
            pos = stopAt(pos, probe, *hit);
            if (hit->normal.y > 0.0f) below = true;
            // Walkable ground ends the descent, and so does a surface that does not face up, since
            // it cannot carry a slide. Steeper slopes go on with the remaining motion projected
            // onto them.
            if (walkable(hit->normal) || hit->normal.y <= 0.0f) {
                onWalkable = walkable(hit->normal);
                break;
            }
            glm::vec3 left = dir * std::max(0.0f, len - reached);
            left -= hit->normal * glm::dot(left, hit->normal);
            remaining = left;
        }
        return pos;
    }
};

// Leaves height out, so climbing a step does not count as progress when move() compares two
// routes.
float horizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z));
}

} // namespace

CollisionFlags CharacterController::move(const glm::vec3& motion) {
    // The early returns leave the velocity and flags of the previous move in place.
    if (!isLive() || !isActiveAndEnabled()) return CollisionFlags::None;
    PhysicsWorld& physics = world().service<PhysicsWorld>();
    physics.prepareQueries();
    if (!inWorld()) return CollisionFlags::None;

    const core::Time& time = world().time();
    const float dt = time.inPhysicsStep ? time.fixedDeltaTime : time.deltaTime;
    core::Transform& t = transform();
    const glm::vec3 start = t.transformPoint(center);

    // Filled by position, so the order must match Mover's fields. The skin is floored to keep a
    // gap at every contact.
    Mover m{physics,
            *this,
            std::max(1e-4f, skinWidth),
            std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))),
            {}};
    m.motionLength = glm::length(motion);
    m.motionDir = m.motionLength > kTiny ? motion / m.motionLength : glm::vec3(0.0f);

    CollisionFlags flags = CollisionFlags::None;
    // Runs even when the motion is too short to sweep, so a call with zero motion can still shift
    // the object out of an overlap.
    glm::vec3 pos = physics.depenetrateCharacter(*this, start);

    if (m.motionLength >= minMoveDistance && m.motionLength > kTiny) {
        const float rise = std::max(0.0f, motion.y);
        const float fall = std::max(0.0f, -motion.y);
        const glm::vec3 side(motion.x, 0.0f, motion.z);

        if (rise > 0.0f) {
            std::optional<PhysicsWorld::SweepHit> hit;
            pos = m.straight(pos, kUp * rise, &hit);
            if (hit) flags = flags | CollisionFlags::Above;
        }
        if (glm::length(side) > kTiny) {
            const glm::vec3 before = pos;
            bool blocked = false, ceiling = false;
            glm::vec3 flat = m.slide(before, side, blocked, ceiling);
            bool stepped = false;
            // A step is tried only when a wall stopped the slide and the motion has no upward
            // part.
            if (blocked && stepOffset > 0.0f && rise == 0.0f) {
                // Try climbing: up by the step height, across, and back down onto ground.
                const auto savedHits = m.hits;
                const glm::vec3 raised = m.straight(before, kUp * stepOffset, nullptr);
                bool blocked2 = false, ceiling2 = false;
                const glm::vec3 across = m.slide(raised, side, blocked2, ceiling2);
                bool below = false, walk = false;
                // Descends by the height really gained, which a low ceiling can make less than
                // stepOffset, plus the skin to reach the ground.
                const glm::vec3 landed = m.down(across, (raised.y - before.y) + m.skin, below, walk);
                // The climb wins only if it ends on walkable ground and gets measurably farther
                // than the plain slide; otherwise its hits are discarded with it.
                if (walk && horizontalDistance(before, landed) > horizontalDistance(before, flat) + 1e-4f) {
                    flat = landed;
                    blocked = blocked2;
                    ceiling = ceiling2;
                    stepped = true;
                } else {
                    m.hits = savedHits;
                }
            }
            pos = flat;
            if (blocked) flags = flags | CollisionFlags::Sides;
            if (ceiling) flags = flags | CollisionFlags::Above;
            if (stepped) flags = flags | CollisionFlags::Below;
        }
        if (fall > 0.0f) {
            bool below = false, walk = false;
            pos = m.down(pos, fall, below, walk);
            if (below) flags = flags | CollisionFlags::Below;
        }
    }

    // Carry the object (the collider follows at once, so later queries see it here).
    const glm::vec3 delta = pos - start;
    if (delta != glm::vec3(0.0f)) {
        // Adds the difference because `pos` is the capsule centre, which `center` may offset from
        // the object's origin.
        t.setPosition(t.position() + delta);
        physics.syncCollider(*this);
    }
    // Derived from the distance really covered, push-out included, so walking into a wall yields
    // little or no speed.
    velocity_ = dt > 0.0f ? delta / dt : glm::vec3(0.0f);
    flags_ = flags;

    // Hits are reported after the move, so listeners see the mover where it ended.
    const auto hits = m.hits;
    for (const auto& hit : hits) {
        for (const auto& c : object().components())
            if (auto* receiver = dynamic_cast<ControllerHitReceiver*>(c.get()))
                receiver->onControllerColliderHit(hit);
        for (const auto& listener : hitListeners)
            listener(hit);
    }
    return flags;
}

// Takes a speed, ignoring its y, and returns whether the capsule ended on the ground. On the
// ground the fall speed restarts at zero but still gains one frame of gravity, so each call
// presses down enough to find the floor again. With gravity -9.81 and dt 0.02 that is -0.196 m/s,
// a push of about 4 mm; in the air the next call reaches -0.392 m/s.
bool CharacterController::simpleMove(const glm::vec3& speed) {
    const core::Time& time = world().time();
    const float dt = time.inPhysicsStep ? time.fixedDeltaTime : time.deltaTime;
    const float g = world().service<PhysicsWorld>().gravity().y;
    fallSpeed_ = isGrounded() ? 0.0f : fallSpeed_;
    fallSpeed_ += g * dt;
    move(glm::vec3(speed.x, 0.0f, speed.z) * dt + glm::vec3(0.0f, fallSpeed_ * dt, 0.0f));
    return isGrounded();
}

} // namespace hm::physics
