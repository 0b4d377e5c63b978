// Ray casts through PhysicsWorld::raycast against Bullet's own btCollisionWorld::rayTest on the
// very same world: a 200 m × 200 m yard with 2000 boxes, spheres and capsules, a ground mesh,
// a few trigger zones and props on another layer. Both cast the same 100 m rays (a mix of
// hits and misses), interleaved in rounds so neither gets a warmer cache. Prints rays per
// second for both and the ratio of our time to Bullet's (goal: at most 1.1).

#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Register.hpp"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace hm;

namespace {

// Counts only the randomly placed props. buildYard also adds the ground mesh and ten trigger
// zones, which is why the report prints kObjects + 11, that is 2011.
constexpr int kObjects = 2000;
constexpr int kRays = 20000;
constexpr int kRounds = 15;
constexpr float kLength = 100.0f;
constexpr double kGoal = 1.1;

// The direction must have unit length. Both casts use kLength as a distance in metres, and main
// turns Bullet's hit fraction back into metres by multiplying with kLength.
struct Ray {
    glm::vec3 origin, direction;
};

// Draws from the same generator that makeRays uses afterwards, so adding, removing or reordering a
// draw here changes the rays as well as the yard. The braced lists matter too: they evaluate their
// elements left to right, which keeps the order of draws fixed.
void buildYard(core::Scene& scene, std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f), size(0.3f, 3.0f), angle(0.0f, 360.0f);
    auto& ground = scene.createObject("Ground").addComponent<physics::MeshCollider>();
    const int n = 20;
    // 21 × 21 vertices, 10 m apart, span -100 to 100 on both axes at height 0.
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            ground.vertices.push_back({-100.0f + 10.0f * x, 0.0f, -100.0f + 10.0f * z});
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Index of the cell's corner with the smallest x and z; a row holds n + 1 = 21
            // vertices. Cell (0, 0) gives the triangles 0, 21, 1 and 1, 21, 22, both wound so that
            // their normal points up. A changed order would flip them.
            const int i = z * (n + 1) + x;
            ground.indices.insert(ground.indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    }
    for (int i = 0; i < kObjects; ++i) {
        core::SceneObject& o = scene.createObject("Prop" + std::to_string(i));
        o.transform().localPosition = {pos(rng), size(rng), pos(rng)};
        o.transform().setLocalEulerAngles({0.0f, angle(rng), 0.0f});
        // Every tenth prop, 200 in all, goes on layer 8. As 10 and 3 share no factor, all three
        // shapes occur on that layer.
        if (i % 10 == 0) o.setLayer(8);
        switch (i % 3) {
        case 0:
            o.addComponent<physics::BoxCollider>().size = {size(rng), size(rng), size(rng)};
            break;
        case 1:
            o.addComponent<physics::SphereCollider>().radius = size(rng) * 0.5f;
            break;
        default: {
            auto& c = o.addComponent<physics::CapsuleCollider>();
            c.radius = size(rng) * 0.3f;
            c.height = size(rng) * 2.0f;
        }
        }
    }
    // Each zone is 4 m high and centred at 1 m, so it reaches from -1 to 3 m and covers the whole
    // range of heights at which makeRays starts its rays.
    for (int i = 0; i < 10; ++i) {
        core::SceneObject& o = scene.createObject("Zone" + std::to_string(i));
        o.transform().localPosition = {pos(rng), 1.0f, pos(rng)};
        auto& zone = o.addComponent<physics::BoxCollider>();
        zone.size = {8, 4, 8};
        zone.isTrigger = true;
    }
}

std::vector<Ray> makeRays(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f), height(0.5f, 3.0f), unit(-1.0f, 1.0f);
    std::vector<Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        // Scaling the vertical part by 0.3 keeps most rays shallow, so they travel among the props
        // rather than straight into the ground or the sky.
        glm::vec3 d{unit(rng), unit(rng) * 0.3f, unit(rng)};
        // Normalising a zero vector would give NaN components, so a near-zero draw is replaced by
        // the x axis.
        if (glm::length(d) < 1e-3f) d = {1, 0, 0};
        rays.push_back({{pos(rng), height(rng), pos(rng)}, glm::normalize(d)});
    }
    return rays;
}

glm::vec3 toGlmPoint(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main() {
    core::World world;
    physics::registerTypes(world.types());
    core::Scene& scene = world.openScene(std::make_unique<core::Scene>("Yard"));
    // A fixed seed repeats the same yard and rays on each run. The standard fixes the generator's
    // output but not that of the distributions, so another standard library may build a different
    // yard.
    std::mt19937 rng(7);
    buildYard(scene, rng);
    const std::vector<Ray> rays = makeRays(rng);
    physics::PhysicsWorld& physics = world.service<physics::PhysicsWorld>();
    world.step(0.02f); // everything bound and in place
    btDiscreteDynamicsWorld& bullet = physics.bulletWorld();

    int oursHits = 0, bulletHits = 0, disagree = 0;
    std::vector<double> ours, theirs;
    // The world is not stepped again after setup, so each round asks the same questions of the
    // same state.
    for (int round = 0; round < kRounds; ++round) {
        int h = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (const Ray& r : rays)
            h += physics.raycast(r.origin, r.direction, kLength).has_value();
        // This reading ends our interval and starts Bullet's, so nothing costly may be put between
        // the two loops.
        auto t1 = std::chrono::steady_clock::now();
        int b = 0;
        for (const Ray& r : rays) {
            // Working out the end point and building the callback happen inside Bullet's timed
            // interval, once per ray.
            const glm::vec3 to = r.origin + r.direction * kLength;
            const btVector3 from(r.origin.x, r.origin.y, r.origin.z), end(to.x, to.y, to.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, end);
            // The callback's default group is DefaultFilter, which would skip objects whose own
            // mask leaves that group out. Setting all bits in group and mask lets the filter pass
            // any object with a non-zero group and mask.
            cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
            cb.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
            bullet.rayTest(from, end, cb);
            b += cb.hasHit();
        }
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(seconds(t1 - t0));
        theirs.push_back(seconds(t2 - t1));
        oursHits = h;
        bulletHits = b;
    }
    // Same answers? Compare the first few thousand rays one by one. Where Bullet reports a hit
    // that we do not (or a nearer one), check whether its hit point is on any surface at all.
    int bulletOffSurface = 0;
    // Runs outside the timed rounds. The count must not exceed kRays, and the summary text below
    // repeats the 2000.
    for (int i = 0; i < 2000; ++i) {
        const Ray& r = rays[i];
        auto hit = physics.raycast(r.origin, r.direction, kLength);
        const glm::vec3 to = r.origin + r.direction * kLength;
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z), end(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, end);
        bullet.rayTest(from, end, cb);
        // The fraction stays at 1 when nothing is hit, so a miss reads as 100 m. That does no
        // harm, because a hit against a miss already counts as different. With two hits, 12.00 m
        // against 12.03 m agrees and 12.00 m against 12.08 m does not.
        const float theirDistance = cb.m_closestHitFraction * kLength;
        const bool differs =
            hit.has_value() != cb.hasHit() || (hit && std::abs(hit->distance - theirDistance) > 0.05f);
        if (!differs) continue;
        ++disagree;
        // Only a Bullet hit that we missed or placed farther away is probed. An empty overlap with
        // a 2 mm sphere at that point means that no collider was found there.
        if (cb.hasHit() && (!hit || theirDistance < hit->distance) &&
            physics.overlapSphere(toGlmPoint(cb.m_hitPointWorld), 0.002f).empty())
            ++bulletOffSurface;
        if (getenv("HM_BENCH_VERBOSE"))
            std::printf("ray %d: ours %s %.3f, Bullet %s %.3f\n", i, hit ? hit->object->name().c_str() : "-",
                        hit ? hit->distance : 0.0f, cb.hasHit() ? "hit" : "-", theirDistance);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // With 15 sorted rounds, index 7 is the true middle, so a few disturbed rounds barely move the
    // result. An even kRounds would pick the upper of the two middle values.
    const double oursMedian = ours[ours.size() / 2], theirsMedian = theirs[theirs.size() / 2];
    const double ratio = oursMedian / theirsMedian;
    std::printf("ray casts: %d objects, %d rays of %.0f m per round, %d rounds (median round)\n",
                kObjects + 11, kRays, kLength, kRounds);
    std::printf("  PhysicsWorld::raycast      %10.0f rays/s  (%d hits)\n", kRays / oursMedian, oursHits);
    std::printf("  btCollisionWorld::rayTest  %10.0f rays/s  (%d hits)\n", kRays / theirsMedian, bulletHits);
    // The goal only selects the printed word; the exit status is 0 either way.
    std::printf("  ratio ours/Bullet time: %.3f (goal <= %.1f) %s\n", ratio, kGoal,
                ratio <= kGoal ? "OK" : "OVER");
    std::printf("  rays answered differently (hit/miss, or distance off by > 5 cm): %d of 2000;\n"
                "  of those, Bullet's nearer hit point lies more than 2 mm from every collider: %d\n",
                disagree, bulletOffSurface);
    return 0;
}
