// Physics cost of a zombie horde: 1,000 walkers, each a kinematic body with a capsule on a
// child object and two kinematic kick spheres, closing in on the player over a ground plane
// among a few walls, bottles resting on the ground, the player's trigger volume and four shots
// (ray casts) a step. Game code writes every walker's Transform every step, as the navigation
// crowd does. Measured per physics step on this thread's CPU clock:
//   - PhysicsWorld with the horde walking;
//   - PhysicsWorld with the horde standing still (what walking adds);
//   - the baseline: the same bodies in a plain Bullet world (Bullet's default broadphase), moved
//     and ray-cast by hand — what the game would pay talking to Bullet directly.
// Rounds alternate between the three so none gets a warmer machine; medians are printed.
//
//   bench_physics_horde [zombies] [steps per round] [rounds] [walking|standing|bullet]
//   (default 1000 200 7; naming one case measures only that one: for profilers)

#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Register.hpp"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace hm;

namespace {

// Both hordes are built from the same walls(), walkerPose() and shotRay(), so layout, motion and
// rays match whichever side runs them. Ours goes through the engine's scene objects and
// PhysicsWorld, while Raw repeats the bodies directly in Bullet. Each constructor places the horde
// at time zero and takes one step, which leaves set-up outside the timing. measure() then calls
// step(bool) on either type, and main() compares medians over the rounds. Ray distances gather in
// sink and end up in the printed checksum, so the casts have a visible result and can't be
// optimised away.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 1.4f; // walking pace, m/s

// CPU milliseconds used so far by the calling thread; just the difference between two calls means
// anything. Work done on other threads, or time spent waiting, is not counted.
double threadMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

/// Where walker `i` of `n` is after `t` seconds: a spiral from 12..38 m in to 2 m around the
/// player, facing the player.
void walkerPose(int i, int n, float t, glm::vec3& pos, glm::quat& rot) {
    // The golden angle spreads neighbours round the circle, and the slow 0.05 rad/s turn keeps
    // walkers moving even after they reach their inner radius.
    const float angle = 2.399963f * static_cast<float>(i) + 0.05f * t;
    // The square root stops the walkers from bunching near the inner edge. With n = 1000, walker 0
    // starts at about 12.6 m and walker 999 at about 38 m.
    const float start = 12.0f + 26.0f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
    // Each walker stops closing in at its own radius, 2.00 to 2.98 m depending on i % 50. After
    // the default 200 steps t is about 3.33 s, so everyone has come in by about 4.7 m and walker 0
    // is still near 7.9 m; longer runs pack the horde tighter and change the load.
    const float radius = std::max(2.0f + 0.02f * static_cast<float>(i % 50), start - kSpeed * t);
    pos = {std::sin(angle) * radius, 0.0f, std::cos(angle) * radius};
    // Turning by angle alone would point local +Z away from the centre; the extra half turn points
    // it at the player, so the kick spheres at z = +0.5 sit in front of the walker.
    rot = glm::angleAxis(angle + 3.14159265f, glm::vec3(0, 1, 0));
}

// Ray `k` of a step, from head height. step * 4 + k numbers the shots without gaps for k = 0..3,
// so each one turns 0.37 rad further than the last. The slight downward tilt brings a ray that
// misses everything else to ground level about 32 m out, well within the 100 m range.
void shotRay(int step, int k, glm::vec3& from, glm::vec3& dir) {
    const float a = 0.37f * static_cast<float>(step * 4 + k);
    from = {0.0f, 1.6f, 0.0f};
    dir = glm::normalize(glm::vec3(std::sin(a), -0.05f, std::cos(a)));
}

// Centre and full edge lengths, unrotated. Bullet boxes take half extents, so Raw halves size.
struct Walls {
    glm::vec3 at, size;
};
std::vector<Walls> walls() {
    std::vector<Walls> out;
    for (int i = 0; i < 40; ++i) {
        // 40 steps of 0.157 rad make about one full turn, giving a ring at 45 m, outside the
        // horde's widest start of 38 m.
        const float a = 0.157f * static_cast<float>(i);
        out.push_back({{std::sin(a) * 45.0f, 1.5f, std::cos(a) * 45.0f}, {6.0f, 3.0f, 0.5f}});
    }
    return out;
}

// ---- through PhysicsWorld --------------------------------------------------------------

struct Ours {
    // The settings carry the same kDt that each world.step() call gets, as results are divided by
    // the number of calls and reported per physics step.
    core::World world{core::World::Settings{3, kDt}};
    // Points into objects owned by the world's scene, so these are valid only while world lives
    // and the walkers exist.
    std::vector<core::Transform*> walkers;
    float t = 0.0f;
    int steps = 0;
    float sink = 0.0f;

    explicit Ours(int n) {
        physics::registerTypes(world.types());
        core::Scene& scene = world.openScene(std::make_unique<core::Scene>("Horde"));
        scene.createObject("Ground").addComponent<physics::PlaneCollider>();
        for (const Walls& w : walls()) {
            core::SceneObject& o = scene.createObject("Wall");
            o.transform().localPosition = w.at;
            o.addComponent<physics::BoxCollider>().size = w.size;
        }
        for (int i = 0; i < 20; ++i) {
            core::SceneObject& o = scene.createObject("Bottle");
            o.transform().localPosition = {-10.0f + static_cast<float>(i), 0.15f, 6.0f};
            o.addComponent<physics::SphereCollider>().radius = 0.15f;
            o.addComponent<physics::Rigidbody>().mass = 0.5f;
        }
        core::SceneObject& player = scene.createObject("PlayerReach");
        player.transform().localPosition = {0.0f, 1.0f, 0.0f};
        auto& reach = player.addComponent<physics::SphereCollider>();
        reach.radius = 1.5f;
        reach.isTrigger = true;
        for (int i = 0; i < n; ++i) {
            core::SceneObject& z = scene.createObject("Walker");
            glm::vec3 p;
            glm::quat r;
            walkerPose(i, n, 0.0f, p, r);
            z.transform().localPosition = p;
            z.transform().localRotation = r;
            // This root body has no collider of its own; the capsule sits on the child below. Each
            // kick has its own Rigidbody, which makes three kinematic bodies per walker.
            auto& rb = z.addComponent<physics::Rigidbody>();
            rb.isKinematic = true;
            rb.useGravity = false;
            core::SceneObject& body = scene.createObject("Body", &z);
            auto& capsule = body.addComponent<physics::CapsuleCollider>();
            capsule.radius = 0.8f;
            capsule.center = {0.0f, 1.0f, 0.0f};
            for (float side : {-1.0f, 1.0f}) {
                core::SceneObject& kick = scene.createObject("Kick", &z);
                kick.transform().localPosition = {0.3f * side, 0.5f, 0.5f};
                auto& krb = kick.addComponent<physics::Rigidbody>();
                krb.isKinematic = true;
                krb.useGravity = false;
                kick.addComponent<physics::SphereCollider>().radius = 0.3f;
            }
            walkers.push_back(&z.transform());
        }
        world.step(kDt);
    }

    // With `move` false the clock and the Transforms stay put, but the world still steps and the
    // rays are still cast and still turn, so the difference between the two modes is the cost of
    // walking.
    void step(bool move) {
        if (move) {
            t += kDt;
            const int n = static_cast<int>(walkers.size());
            // Writing the root is enough: body and kicks are its children and follow. The index
            // and the full count must match those used in the constructor, or walkers would jump
            // to another place on the spiral.
            for (int i = 0; i < n; ++i)
                walkerPose(i, n, t, walkers[i]->localPosition, walkers[i]->localRotation);
        }
        world.step(kDt);
        auto& physics = world.service<physics::PhysicsWorld>();
        for (int k = 0; k < 4; ++k) {
            glm::vec3 from, dir;
            shotRay(steps, k, from, dir);
            if (auto hit = physics.raycast(from, dir, 100.0f)) sink += hit->distance;
        }
        ++steps;
    }
};

// ---- the same by hand on Bullet ----------------------------------------------------------

struct Raw {
    // Declaration order matters: the world keeps pointers to the four objects above it, so they
    // must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> walkers; // three per walker: body, kick, kick
    float t = 0.0f;
    int steps = 0;
    float sink = 0.0f;

    // Takes ownership of a shape and returns a plain pointer to it. Growth of the vector moves the
    // owners, not the shapes, so earlier pointers stay valid.
    btCollisionShape* keep(std::unique_ptr<btCollisionShape> s) {
        shapes.push_back(std::move(s));
        return shapes.back().get();
    }
    btRigidBody* add(float mass, btCollisionShape* shape, const btTransform& at, bool kinematic) {
        btVector3 inertia(0, 0, 0);
        // Bullet treats mass 0 as immovable, so inertia is worked out just for the bottles; walls,
        // ground and walkers keep zero.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        // With no motion state passed in, the starting pose has to come from here.
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        if (kinematic) {
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Set before addRigidBody, which puts zero-mass bodies to sleep unless deactivation is
            // disabled; walkers are moved by hand every step and must stay active.
            b->setActivationState(DISABLE_DEACTIVATION);
        }
        world.addRigidBody(b);
        return b;
    }

    explicit Raw(int n) {
        // A box 1 m thick with its centre at -0.5, so its top face lies at y = 0 like the ground
        // plane in Ours.
        btTransform ground(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        add(0, keep(std::make_unique<btBoxShape>(btVector3(5000, 0.5f, 5000))), ground, false);
        for (const Walls& w : walls())
            add(0, keep(std::make_unique<btBoxShape>(btVector3(w.size.x, w.size.y, w.size.z) * 0.5f)),
                btTransform(btQuaternion::getIdentity(), btVector3(w.at.x, w.at.y, w.at.z)), false);
        for (int i = 0; i < 20; ++i)
            add(0.5f, keep(std::make_unique<btSphereShape>(0.15f)),
                btTransform(btQuaternion::getIdentity(), btVector3(-10.0f + i, 0.15f, 6.0f)), false);
        auto reach = std::make_unique<btCollisionObject>();
        reach->setCollisionShape(keep(std::make_unique<btSphereShape>(1.5f)));
        reach->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
        // Overlaps are detected but nothing is pushed, the counterpart of isTrigger in Ours.
        reach->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        reach->setActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(reach.get());
        reachObject = std::move(reach);
        for (int i = 0; i < n; ++i) {
            auto body = std::make_unique<btCompoundShape>();
            // A compound shape does not own its children, so the capsule is kept as well. Bullet's
            // capsule height excludes the caps: 0.4 + 2 * 0.8 = 2 m, which centred at y = 1 runs
            // from the ground to 2 m.
            body->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)),
                                keep(std::make_unique<btCapsuleShape>(0.8f, 0.4f)));
            btCollisionShape* bodyShape = keep(std::move(body));
            walkers.push_back(add(0, bodyShape, pose(i, n, 0.0f, btVector3(0, 0, 0)), true));
            for (float side : {-0.3f, 0.3f}) {
                auto kick = std::make_unique<btCompoundShape>();
                kick->addChildShape(btTransform::getIdentity(), keep(std::make_unique<btSphereShape>(0.3f)));
                btCollisionShape* kickShape = keep(std::move(kick));
                walkers.push_back(add(0, kickShape, pose(i, n, 0.0f, btVector3(side, 0.5f, 0.5f)), true));
            }
        }
        // Zero substeps makes Bullet take exactly one step of the given length, with no leftover
        // time carried to the next call.
        world.stepSimulation(kDt, 0, kDt);
    }
    // Members are destroyed in reverse order, so the bodies and the reach object go before the
    // world. They must leave it first, or the world's own clean-up would touch freed objects.
    ~Raw() {
        world.removeCollisionObject(reachObject.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }

    // There is no parent hierarchy here, so the walker's rotation is applied to the offset by hand
    // to get the world pose of a kick. btQuaternion takes x, y, z, w, whereas glm's constructor
    // takes w first.
    static btTransform pose(int i, int n, float t, const btVector3& offset) {
        glm::vec3 p;
        glm::quat r;
        walkerPose(i, n, t, p, r);
        const btQuaternion q(r.x, r.y, r.z, r.w);
        return btTransform(q, btVector3(p.x, p.y, p.z) + quatRotate(q, offset));
    }

    // The flag is ignored and the horde always walks; the parameter exists so that measure() can
    // drive both types.
    void step(bool) {
        t += kDt;
        const int n = static_cast<int>(walkers.size() / 3);
        for (int i = 0; i < n; ++i) {
            // Indices follow the order in which the constructor pushed them: body, left offset
            // -0.3, then +0.3.
            walkers[i * 3]->setWorldTransform(pose(i, n, t, btVector3(0, 0, 0)));
            walkers[i * 3 + 1]->setWorldTransform(pose(i, n, t, btVector3(-0.3f, 0.5f, 0.5f)));
            walkers[i * 3 + 2]->setWorldTransform(pose(i, n, t, btVector3(0.3f, 0.5f, 0.5f)));
        }
        world.stepSimulation(kDt, 0, kDt);
        for (int k = 0; k < 4; ++k) {
            glm::vec3 from, dir;
            shotRay(steps, k, from, dir);
            const btVector3 a(from.x, from.y, from.z), b = a + btVector3(dir.x, dir.y, dir.z) * 100.0f;
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            world.rayTest(a, b, cb);
            // The ray is 100 m long, so the hit fraction times 100 is a distance in metres: 0.25
            // means 25 m.
            if (cb.hasHit()) sink += cb.m_closestHitFraction * 100.0f;
        }
        ++steps;
    }

    std::unique_ptr<btCollisionObject> reachObject;
};

// Mean per step over one run. `steps` must be above zero, which main() ensures, and each call
// carries on from the state the last one left in w.
template <class W> double measure(W& w, int steps, bool move) {
    const double start = threadMs();
    for (int i = 0; i < steps; ++i)
        w.step(move);
    return (threadMs() - start) / steps;
}

// Sorts its own copy, leaving the caller's list alone. An even count gives the upper of the two
// middle values, so of 4 rounds the third smallest; the list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int zombies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const std::string only = argc > 4 ? argv[4] : "";
    std::vector<double> walking, standing, raw;
    float sink = 0.0f;
    if (!only.empty()) {
        double ms = 0.0;
        // Naming a case gives the mean over the rounds, not the median used in the full
        // comparison.
        for (int r = 0; r < rounds; ++r) {
            if (only == "bullet") {
                Raw w(zombies);
                ms += measure(w, steps, true);
            } else {
                Ours w(zombies);
                ms += measure(w, steps, only == "walking");
            }
        }
        std::printf("%s: %.3f ms per physics step\n", only.c_str(), ms / rounds);
        return 0;
    }
    // Each case gets a new world, destroyed at the end of its block, so one horde exists at a time
    // and each round times the same stretch of the walk from t = 0.
    for (int r = 0; r < rounds; ++r) {
        {
            Ours w(zombies);
            walking.push_back(measure(w, steps, true));
            sink += w.sink;
        }
        {
            Ours w(zombies);
            standing.push_back(measure(w, steps, false));
            sink += w.sink;
        }
        {
            Raw w(zombies);
            raw.push_back(measure(w, steps, true));
            sink += w.sink;
        }
    }
    const double mw = median(walking), ms = median(standing), mr = median(raw);
    std::printf("%d walkers (3 kinematic bodies each), %d steps x %d rounds, median ms per physics step\n",
                zombies, steps, rounds);
    std::printf("  PhysicsWorld, horde walking      %8.3f   (range %.3f..%.3f)\n", mw,
                *std::min_element(walking.begin(), walking.end()),
                *std::max_element(walking.begin(), walking.end()));
    std::printf("  PhysicsWorld, horde standing     %8.3f\n", ms);
    std::printf("  plain Bullet by hand (baseline)  %8.3f\n", mr);
    std::printf("  walking / baseline               %8.2f\n", mw / mr);
    std::printf("(checksum %.1f)\n", static_cast<double>(sink));
    return 0;
}
