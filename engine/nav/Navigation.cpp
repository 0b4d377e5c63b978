#include "engine/nav/Navigation.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/nav/MeshBuilder.hpp"
#include "engine/nav/NavAgent.hpp"
#include "engine/nav/NavMeshSource.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <glm/gtc/constants.hpp>
#include <string>
#include <unordered_set>

namespace hm::nav {

namespace {

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Search nodes of the shared query: enough for a path across a 200 m level around obstacles.
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Agents closer than this to their goal (without a stopping distance) count as arrived; the
// crowd's own slow-down only approaches the goal.
constexpr float kArriveDistance = 0.1f;
// An agent barely moving this long while pressed against others gives up on the exact spot.
constexpr float kStallSeconds = 1.0f;
// An agent held up by others short of its goal walks on once the goal is this much farther
// away than where it stopped, metres.
constexpr float kHoldSlack = 1.0f;
// Agents without a slot (off the mesh) retried per frame.
constexpr int kPlacementRetriesPerFrame = 16;
// How far from a point the mesh is searched for destinations and placements (half extents).
constexpr float kSearchHalfXZ = 2.0f;
constexpr float kSearchHalfY = 4.0f;

// Steering with everything on vs. once arrived: an arrived agent only needs to be pushed apart.
constexpr unsigned char kArrivedFlags = 0;

glm::vec3 toVec(const float* p) {
    return {p[0], p[1], p[2]};
}

bool objectActive(const core::SceneObject& o) {
    for (const core::SceneObject* p = &o; p; p = p->parent())
        if (!p->activeSelf()) return false;
    return true;
}

} // namespace

static std::vector<const NavMeshSource*> gatherSources(core::World& world) {
    std::vector<const NavMeshSource*> out;
    auto visit = [&](core::Scene& scene) {
        for (const auto& root : scene.roots())
            root->forEachInTree([&](core::SceneObject& o) {
                if (!objectActive(o)) return;
                for (auto* s : o.getComponents<NavMeshSource>())
                    out.push_back(s);
            });
    };
    for (core::Scene* s : world.openScenes())
        visit(*s);
    visit(world.persistentScene());
    return out;
}

struct Navigation::Impl {
    nav::NavMeshPtr mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    NavMeshStats stats;
    bool dirty = true; // the sources may differ from the mesh: build before the next use

    std::vector<NavAgent*> agents;   // registered, in registration order
    std::deque<NavAgent*> retargets; // waiting to hand their destination to the crowd
    std::vector<NavAgent*> unplaced; // registered but off the mesh (or no mesh yet)
    std::unordered_set<const NavAgent*> warnedOffMesh;

    // Many agents chasing one target ask for the same point: reuse the last lookup.
    bool cacheValid = false;
    glm::vec3 cachePoint{0.0f};
    dtPolyRef cacheRef = 0;
    glm::vec3 cacheNearest{0.0f};

    unsigned char fullFlags = 0;
    unsigned char farFlags = 0; // agents stepped less often than every frame

    // Level of detail.
    std::vector<glm::vec3> focus;
    unsigned frame = 0;                // counts crowd steps; picks who steps this frame
    std::vector<dtCrowdAgent*> parked; // walking agents sitting this step out
    int stepped = 0;                   // agents with a slot the last frame stepped

    // The last turn limit worked out (agents mostly share an angular speed): radians, cos, sin.
    float turnAngle = -1.0f;
    float turnCos = 1.0f;
    float turnSin = 0.0f;

    dtPolyRef nearest(const glm::vec3& p, glm::vec3* out) {
        if (cacheValid && p == cachePoint) {
            *out = cacheNearest;
            return cacheRef;
        }
        const float ext[3] = {kSearchHalfXZ, kSearchHalfY, kSearchHalfXZ};
        dtPolyRef ref = 0;
        float pt[3] = {p.x, p.y, p.z};
        if (query) query->findNearestPoly(&p.x, ext, &filter, &ref, pt);
        cacheValid = true;
        cachePoint = p;
        cacheRef = ref;
        cacheNearest = toVec(pt);
        *out = cacheNearest;
        return ref;
    }
};

Navigation::Navigation(core::World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->filter.setIncludeFlags(0xffff);
    impl_->filter.setExcludeFlags(0);
    // The service may start after scenes opened (the first agent asks for it): build from them.
    if (!gatherSources(world_).empty()) ensureMesh();
}

Navigation::~Navigation() {
    // Agents normally leave before the service (scenes close first); detach any that did not.
    for (NavAgent* a : impl_->agents) {
        a->nav_ = nullptr;
        a->registered_ = false;
        a->slot_ = -1;
        a->retargetQueued_ = false;
    }
}

// ---- the mesh ------------------------------------------------------------------------------

static bool sceneHasSources(const core::Scene& scene) {
    bool found = false;
    for (const auto& root : scene.roots()) {
        root->forEachInTree([&](core::SceneObject& o) {
            if (!found && o.getComponent<NavMeshSource>()) found = true;
        });
        if (found) break;
    }
    return found;
}

core::Result<void> Navigation::rebuild() {
    impl_->dirty = false;
    auto built = nav::buildNavMesh(gatherSources(world_), buildSettings_);
    if (!built) return core::fail(built.error());

    // Take every agent off the old crowd; they are placed on the new one below.
    for (NavAgent* a : impl_->agents) {
        if (a->slot_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->slot_);
        a->slot_ = -1;
    }
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh = std::move(built->mesh);
    impl_->stats = built->stats;
    impl_->cacheValid = false;
    impl_->query.reset(dtAllocNavMeshQuery());
    if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh.get(), kQueryNodes))) {
        impl_->query.reset();
        impl_->mesh.reset();
        return core::fail("navigation: could not set up the mesh query");
    }
    // The build time stays in stats(): the log holds only what the game did, so two runs with
    // the same seed and input write the same log.
    char line[160];
    std::snprintf(line, sizeof line, "Navigation mesh built: %d tiles, %d polygons", impl_->stats.tiles,
                  impl_->stats.polygons);
    world_.log().info(line);
    setCrowdSettings(crowdSettings_);
    return {};
}

bool Navigation::hasMesh() const {
    return impl_->mesh != nullptr;
}

NavMeshStats Navigation::stats() const {
    return impl_->stats;
}

void Navigation::sceneOpened(core::Scene& scene) {
    if (!impl_->dirty && !sceneHasSources(scene)) return;
    impl_->dirty = true;
    const bool any = !gatherSources(world_).empty();
    if (!any) return; // stays dirty: nothing to build from yet
    if (auto ok = rebuild(); !ok) world_.log().error("Navigation mesh not built: " + ok.error());
}

void Navigation::sceneClosing(core::Scene& scene) {
    if (sceneHasSources(scene)) impl_->dirty = true;
}

// ---- queries -------------------------------------------------------------------------------

std::optional<glm::vec3> Navigation::sampleNearest(const glm::vec3& point, float maxDistance) const {
    if (!impl_->query || !(maxDistance > 0)) return std::nullopt;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float pt[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, pt)) || !ref)
        return std::nullopt;
    const glm::vec3 found = toVec(pt);
    if (glm::distance(found, point) > maxDistance) return std::nullopt;
    return found;
}

core::Result<NavPath> Navigation::findPath(const glm::vec3& from, const glm::vec3& to) const {
    if (!impl_->query) return core::fail("navigation: there is no mesh");
    const float ext[3] = {kSearchHalfXZ, kSearchHalfY, kSearchHalfXZ};
    dtPolyRef startRef = 0, endRef = 0;
    float spos[3], epos[3];
    impl_->query->findNearestPoly(&from.x, ext, &impl_->filter, &startRef, spos);
    if (!startRef) return core::fail("navigation: the start point is not on the mesh");
    impl_->query->findNearestPoly(&to.x, ext, &impl_->filter, &endRef, epos);
    if (!endRef) return core::fail("navigation: the end point is not on the mesh");

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    const dtStatus st = impl_->query->findPath(startRef, endRef, spos, epos, &impl_->filter, polys.data(),
                                               &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return core::fail("navigation: no path between the points");
    NavPath path;
    path.complete = !dtStatusDetail(st, DT_PARTIAL_RESULT) && polys[npolys - 1] == endRef;
    if (!path.complete) impl_->query->closestPointOnPoly(polys[npolys - 1], epos, epos, nullptr);

    std::vector<float> corners(kMaxCorners * 3);
    std::vector<unsigned char> flags(kMaxCorners);
    std::vector<dtPolyRef> refs(kMaxCorners);
    int n = 0;
    impl_->query->findStraightPath(spos, epos, polys.data(), npolys, corners.data(), flags.data(),
                                   refs.data(), &n, kMaxCorners);
    for (int i = 0; i < n; ++i)
        path.corners.push_back(toVec(&corners[i * 3]));
    return path;
}

core::Result<NavRaycastHit> Navigation::raycast(const glm::vec3& from, const glm::vec3& to) const {
    if (!impl_->query) return core::fail("navigation: there is no mesh");
    const float ext[3] = {kSearchHalfXZ, kSearchHalfY, kSearchHalfXZ};
    dtPolyRef startRef = 0;
    float spos[3];
    impl_->query->findNearestPoly(&from.x, ext, &impl_->filter, &startRef, spos);
    if (!startRef) return core::fail("navigation: the start point is not on the mesh");
    float t = 0, normal[3] = {0, 0, 0};
    dtPolyRef visited[64];
    int nvisited = 0;
    if (dtStatusFailed(
            impl_->query->raycast(startRef, spos, &to.x, &impl_->filter, &t, normal, visited, &nvisited, 64)))
        return core::fail("navigation: the ray could not be cast");
    NavRaycastHit hit;
    const glm::vec3 s = toVec(spos);
    if (t == FLT_MAX) {
        hit.hit = false;
        hit.position = to;
        t = 1.0f;
    } else {
        hit.hit = true;
        hit.position = s + (to - s) * t;
        hit.normal = toVec(normal);
    }
    const glm::vec2 d(to.x - s.x, to.z - s.z);
    hit.distance = glm::length(d) * t;
    return hit;
}

// ---- the crowd -----------------------------------------------------------------------------

void Navigation::setCrowdSettings(const NavCrowdSettings& settings) {
    crowdSettings_ = settings;
    crowdSettings_.maxAgents = std::max(1, crowdSettings_.maxAgents);
    crowdSettings_.maxRetargetsPerFrame = std::max(1, crowdSettings_.maxRetargetsPerFrame);
    if (!(crowdSettings_.maxAgentRadius > 0)) crowdSettings_.maxAgentRadius = 1.0f;
    if (!(crowdSettings_.retargetThreshold >= 0)) crowdSettings_.retargetThreshold = 0.0f;
    if (!(crowdSettings_.retargetFraction >= 0)) crowdSettings_.retargetFraction = 0.0f;
    if (!(crowdSettings_.neighbourRange > 0)) crowdSettings_.neighbourRange = 4.0f;
    if (!(crowdSettings_.separationWeight >= 0)) crowdSettings_.separationWeight = 0.0f;
    if (!(crowdSettings_.lodDistance >= 0)) crowdSettings_.lodDistance = 0.0f;
    {
        int most = 1; // a power of two, so staggered schedules nest
        while (most * 2 <= std::min(crowdSettings_.lodMaxInterval, 8))
            most *= 2;
        crowdSettings_.lodMaxInterval = most;
    }
    if (!impl_->mesh) return;

    for (NavAgent* a : impl_->agents) {
        if (a->slot_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->slot_);
        a->slot_ = -1;
    }
    impl_->crowd.reset(dtAllocCrowd());
    if (!impl_->crowd ||
        !impl_->crowd->init(crowdSettings_.maxAgents, crowdSettings_.maxAgentRadius, impl_->mesh.get())) {
        impl_->crowd.reset();
        world_.log().error("Navigation crowd could not be set up");
        return;
    }
    // Cheap velocity sampling: a thousand agents must fit in a millisecond or two per frame.
    dtObstacleAvoidanceParams oa;
    oa.velBias = 0.4f;
    oa.weightDesVel = 2.0f;
    oa.weightCurVel = 0.75f;
    oa.weightSide = 0.75f;
    oa.weightToi = 2.5f;
    oa.horizTime = 2.5f;
    oa.gridSize = 33;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    impl_->crowd->setObstacleAvoidanceParams(0, &oa);
    *impl_->crowd->getEditableFilter(0) = impl_->filter;

    impl_->fullFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (crowdSettings_.avoidance) impl_->fullFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (crowdSettings_.separationWeight > 0) impl_->fullFlags |= DT_CROWD_SEPARATION;
    // Far agents mostly walk in streams the same way: separation and push-apart keep them
    // apart, and velocity sampling (the dearest part of a step) is left to the near ones.
    impl_->farFlags = impl_->fullFlags;
    if (!crowdSettings_.lodAvoidance)
        impl_->farFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);

    impl_->unplaced.clear();
    impl_->retargets.clear();
    for (NavAgent* a : impl_->agents) {
        a->retargetQueued_ = false;
        impl_->unplaced.push_back(a);
    }
    // Place everyone now so slots and positions are valid before the next update.
    placePending(static_cast<int>(impl_->unplaced.size()));
}

int Navigation::activeAgentCount() const {
    int n = 0;
    for (const NavAgent* a : impl_->agents)
        if (a->slot_ >= 0) ++n;
    return n;
}

int Navigation::queuedRetargets() const {
    return static_cast<int>(impl_->retargets.size());
}

} // namespace hm::nav

namespace hm::nav {

void Navigation::ensureMesh() {
    if (!impl_->dirty) return;
    impl_->dirty = false;
    if (gatherSources(world_).empty()) {
        // The last scene with sources closed: no mesh, every agent waits off the mesh.
        if (impl_->mesh) {
            for (NavAgent* a : impl_->agents) {
                if (a->slot_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a->slot_);
                a->slot_ = -1;
                a->retargetQueued_ = false;
            }
            impl_->retargets.clear();
            impl_->unplaced = impl_->agents;
            impl_->crowd.reset();
            impl_->query.reset();
            impl_->mesh.reset();
            impl_->stats = {};
            impl_->cacheValid = false;
        }
        return;
    }
    if (auto ok = rebuild(); !ok) world_.log().error("Navigation mesh not built: " + ok.error());
}

void Navigation::applyParameters(NavAgent& a, bool add) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof p);
    p.radius = std::clamp(a.radius(), 0.01f, crowdSettings_.maxAgentRadius);
    p.height = std::max(a.height(), 0.01f);
    // An agent stepped every k-th frame covers k frames per step: its step is k times as far
    // (k × speed) and its velocity changes k frames' worth in one (k² × acceleration, as the
    // crowd integrates over a single frame's dt).
    const float k = static_cast<float>(a.stepInterval_);
    p.maxAcceleration = std::max(a.acceleration(), 0.0f) * k * k;
    p.maxSpeed = a.isStopped() ? 0.0f : std::max(a.speed(), 0.0f) * k;
    p.collisionQueryRange = p.radius * crowdSettings_.neighbourRange;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = crowdSettings_.separationWeight;
    p.updateFlags = a.arrived_ ? kArrivedFlags : a.stepInterval_ > 1 ? impl_->farFlags : impl_->fullFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = &a;
    if (!add) {
        if (a.slot_ >= 0 && impl_->crowd) impl_->crowd->updateAgentParameters(a.slot_, &p);
        return;
    }
    const glm::vec3 pos = a.transform().position();
    const int idx = impl_->crowd->addAgent(&pos.x, &p);
    if (idx < 0) return;
    if (impl_->crowd->getAgent(idx)->state == DT_CROWDAGENT_STATE_INVALID) {
        impl_->crowd->removeAgent(idx);
        return;
    }
    a.slot_ = idx;
}

bool Navigation::placeAgent(NavAgent& a) {
    if (!impl_->crowd) return false;
    a.arrived_ = false;
    a.stepInterval_ = 1;
    a.stepVelocity_ = glm::vec3(0.0f);
    applyParameters(a, true);
    if (a.slot_ < 0) {
        if (impl_->warnedOffMesh.insert(&a).second)
            world_.log().warning("NavAgent on '" + a.object().name() + "' is not on the navigation mesh");
        return false;
    }
    impl_->warnedOffMesh.erase(&a);
    // The crowd snaps the agent onto the mesh: show that at once.
    a.transform().setPosition(toVec(impl_->crowd->getAgent(a.slot_)->npos));
    if (a.hasDestination_) {
        a.retargetQueued_ = true;
        impl_->retargets.push_back(&a);
    }
    return true;
}

void Navigation::placePending(int maxCount) {
    if (!impl_->crowd || impl_->unplaced.empty()) return;
    const std::size_t n = std::min(impl_->unplaced.size(), static_cast<std::size_t>(std::max(0, maxCount)));
    std::vector<NavAgent*> batch(impl_->unplaced.begin(), impl_->unplaced.begin() + static_cast<long>(n));
    impl_->unplaced.erase(impl_->unplaced.begin(), impl_->unplaced.begin() + static_cast<long>(n));
    for (NavAgent* a : batch)
        if (!placeAgent(*a)) impl_->unplaced.push_back(a); // retried later, behind the others
}

void Navigation::addAgent(NavAgent& a) {
    if (a.registered_) return;
    a.registered_ = true;
    a.nav_ = this;
    impl_->agents.push_back(&a);
    ensureMesh();
    if (!placeAgent(a)) impl_->unplaced.push_back(&a);
}

void Navigation::removeAgent(NavAgent& a) {
    if (!a.registered_) return;
    if (a.slot_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(a.slot_);
    a.slot_ = -1;
    a.registered_ = false;
    a.retargetQueued_ = false;
    std::erase(impl_->agents, &a);
    std::erase(impl_->unplaced, &a);
    std::erase(impl_->retargets, &a);
    impl_->warnedOffMesh.erase(&a);
}

void Navigation::agentParametersChanged(NavAgent& a) {
    applyParameters(a, false);
}

void Navigation::agentRetarget(NavAgent& a) {
    if (a.slot_ < 0 || a.retargetQueued_) return; // placement queues it; a queued one uses the latest
    a.retargetQueued_ = true;
    impl_->retargets.push_back(&a);
}

bool Navigation::sameTarget(const NavAgent& a, const glm::vec3& target) const {
    // Called for every agent whenever the game re-aims it (often every frame): squared lengths.
    if (a.arrived_ && a.heldDistance_ > 0 && a.slot_ >= 0) {
        // Held up by others short of the goal: a goal moving about inside the horde changes
        // nothing; one that got farther away than when the agent stopped is worth walking to.
        // A goal somewhere else altogether (moved farther than the agent stood from it) is new.
        const float* at = impl_->crowd->getAgent(a.slot_)->npos;
        const glm::vec2 left(target.x - at[0], target.z - at[2]);
        const glm::vec2 shift(target.x - a.requested_.x, target.z - a.requested_.z);
        const float reach = a.heldDistance_ + kHoldSlack;
        return glm::dot(left, left) <= reach * reach && glm::dot(shift, shift) <= reach * reach &&
               std::fabs(target.y - at[1]) <= kSearchHalfY;
    }
    const glm::vec3 moved = target - a.requested_;
    const float movedSq = glm::dot(moved, moved);
    const float threshold = crowdSettings_.retargetThreshold;
    if (movedSq < threshold * threshold) return true;
    if (crowdSettings_.retargetFraction <= 0) return false;
    const glm::vec3 away = a.transform().position() - a.requested_;
    const float fraction = crowdSettings_.retargetFraction;
    return movedSq < fraction * fraction * glm::dot(away, away);
}

void Navigation::agentResetPath(NavAgent& a) {
    if (a.retargetQueued_) {
        std::erase(impl_->retargets, &a);
        a.retargetQueued_ = false;
    }
    if (a.slot_ >= 0) impl_->crowd->resetMoveTarget(a.slot_);
}

bool Navigation::agentWarp(NavAgent& a, const glm::vec3& position) {
    a.transform().setPosition(position);
    if (!a.registered_) return sampleNearest(position, kSearchHalfY).has_value();
    if (a.slot_ >= 0) {
        impl_->crowd->removeAgent(a.slot_);
        a.slot_ = -1;
    }
    if (a.retargetQueued_) {
        std::erase(impl_->retargets, &a);
        a.retargetQueued_ = false;
    }
    std::erase(impl_->unplaced, &a);
    if (placeAgent(a)) return true;
    impl_->unplaced.push_back(&a);
    return false;
}

void Navigation::arrive(NavAgent& a, float heldAt) {
    a.arrived_ = true;
    a.heldDistance_ = heldAt;
    a.stallTime_ = 0.0f;
    if (a.slot_ < 0) return;
    impl_->crowd->resetMoveTarget(a.slot_);
    applyParameters(a, false);
}

// Whether the agent steps with the crowd on frame `frame`: every interval-th frame, staggered
// by slot so each frame steps an even share of the far agents.
static bool stepsOn(unsigned frame, int slot, int interval) {
    return ((frame - static_cast<unsigned>(slot)) & static_cast<unsigned>(interval - 1)) == 0;
}

bool Navigation::agentHasPath(const NavAgent& a) const {
    if (!a.hasDestination_ || a.arrived_) return false;
    if (a.slot_ < 0) return false;
    if (a.retargetQueued_) return true;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.slot_);
    return ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

glm::vec3 Navigation::agentVelocity(const NavAgent& a) const {
    if (a.slot_ < 0 || !impl_->crowd) return glm::vec3(0.0f);
    return toVec(impl_->crowd->getAgent(a.slot_)->vel) / static_cast<float>(a.stepInterval_);
}

int Navigation::steppedAgents() const {
    return impl_->stepped;
}

int Navigation::agentStepInterval(const NavAgent& a) const {
    return a.slot_ >= 0 ? a.stepInterval_ : 0;
}

void Navigation::setFocusPoints(std::vector<glm::vec3> points) {
    impl_->focus = std::move(points);
}

const std::vector<glm::vec3>& Navigation::focusPoints() const {
    return impl_->focus;
}

// The step interval an agent at `at` should have, with some hysteresis against its current one
// so an agent on a boundary does not flip every step. Only agents already walking at half
// their speed or more go coarser: one starting off (or held up in a jam) keeps full-rate
// acceleration and avoidance.
int Navigation::wantedInterval(const NavAgent& a, const float* at) const {
    const float edge = crowdSettings_.lodDistance;
    const int most = crowdSettings_.lodMaxInterval;
    if (!(edge > 0) || most <= 1) return 1;
    float d2 = FLT_MAX;
    auto consider = [&](const glm::vec3& p) {
        const float dx = p.x - at[0], dz = p.z - at[2];
        d2 = std::min(d2, dx * dx + dz * dz);
    };
    if (a.hasDestination_) consider(a.destination_);
    for (const glm::vec3& f : impl_->focus)
        consider(f);
    auto level = [&](float distSq) {
        int n = 1;
        float e = edge;
        while (n < most && distSq > e * e) {
            n *= 2;
            e *= 2.0f;
        }
        return n;
    };
    // An agent held up by the horde only gets pushed about: every 4th frame is plenty (a horde
    // gathered round its goal is mostly such agents). A new goal sets it back to every frame.
    const int resting = a.arrived_ && a.heldDistance_ > 0 ? std::min(4, most) : 1;
    const int nearer = std::max(level(d2), resting);
    if (nearer < a.stepInterval_) return nearer;
    const int farther = std::max(level(d2 / (1.1f * 1.1f)), resting); // coarsen only 10% past the edge
    if (farther <= a.stepInterval_) return a.stepInterval_;
    if (farther == resting) return farther;
    const float cruise = 0.5f * (a.isStopped() ? 0.0f : a.speed());
    const glm::vec2 v(a.stepVelocity_.x, a.stepVelocity_.z);
    if (!(cruise > 0) || glm::dot(v, v) < cruise * cruise) return a.stepInterval_;
    return farther;
}

void Navigation::setInterval(NavAgent& a, int interval) {
    if (interval == a.stepInterval_ || a.slot_ < 0) return;
    // Velocities in the crowd are per-step: rescale them so the real speed carries over.
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.slot_);
    const float ratio = static_cast<float>(interval) / static_cast<float>(a.stepInterval_);
    for (int i = 0; i < 3; ++i) {
        ag->vel[i] *= ratio;
        ag->nvel[i] *= ratio;
        ag->dvel[i] *= ratio;
    }
    a.stepInterval_ = interval;
    applyParameters(a, false);
}

bool Navigation::agentPathPending(const NavAgent& a) const {
    if (a.slot_ < 0) return false;
    if (a.retargetQueued_) return true;
    const auto st = impl_->crowd->getAgent(a.slot_)->targetState;
    return st == DT_CROWDAGENT_TARGET_REQUESTING || st == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           st == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float Navigation::agentRemainingDistance(const NavAgent& a) const {
    if (!agentHasPath(a)) return 0.0f;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.slot_);
    glm::vec3 at = toVec(ag->npos);
    if (a.retargetQueued_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::distance(at, a.destination_);
    float d = 0.0f;
    bool reachedEnd = false;
    for (int i = 0; i < ag->ncorners; ++i) {
        const glm::vec3 c = toVec(&ag->cornerVerts[i * 3]);
        d += glm::distance(at, c);
        at = c;
        if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
    }
    if (!reachedEnd) d += glm::distance(at, toVec(ag->targetPos));
    return d;
}

// ---- the frame -----------------------------------------------------------------------------

void Navigation::processRetargets() {
    impl_->cacheValid = false;
    int budget = crowdSettings_.maxRetargetsPerFrame;
    while (budget > 0 && !impl_->retargets.empty()) {
        NavAgent& a = *impl_->retargets.front();
        impl_->retargets.pop_front();
        a.retargetQueued_ = false;
        if (a.slot_ < 0 || !a.hasDestination_) continue;
        --budget;
        const glm::vec3 target = a.destination_;
        a.requested_ = target;
        const glm::vec3 at = toVec(impl_->crowd->getAgent(a.slot_)->npos);
        const glm::vec2 flat(target.x - at.x, target.z - at.z);
        if (a.stoppingDistance() > 0 && glm::length(flat) <= a.stoppingDistance() &&
            std::fabs(target.y - at.y) <= kSearchHalfY) {
            arrive(a);
            continue;
        }
        glm::vec3 onMesh;
        const dtPolyRef ref = impl_->nearest(target, &onMesh);
        if (!ref) continue; // nowhere to go near there: keep doing what it did
        const bool wasArrived = a.arrived_;
        a.arrived_ = false;
        if (wasArrived) {
            // Settled agents step seldom; a new goal is taken up at full rate at once rather
            // than at the next of those steps (which may be frames away).
            if (a.stepInterval_ != 1)
                setInterval(a, 1);
            else
                applyParameters(a, false);
        }
        impl_->crowd->requestMoveTarget(a.slot_, ref, &onMesh.x);
    }
}

// The crowd pushes overlapping agents apart along the line between them; two standing exactly
// on one spot have no such line and would stay merged for good. Nudge one aside.
static void separateStacked(int slot, dtCrowd& crowd) {
    dtCrowdAgent* ag = crowd.getEditableAgent(slot);
    for (int i = 0; i < ag->nneis; ++i) {
        const dtCrowdAgent* other = crowd.getAgent(ag->neis[i].idx);
        const float dx = other->npos[0] - ag->npos[0], dz = other->npos[2] - ag->npos[2];
        if (dx * dx + dz * dz > 1e-4f || ag->neis[i].idx < slot) continue;
        const float turn = static_cast<float>(slot) * 2.39996f; // golden angle: no two alike
        ag->npos[0] += 0.05f * std::cos(turn);
        ag->npos[2] += 0.05f * std::sin(turn);
        return;
    }
}

// Turns the agent's facing toward ground velocity `v` by at most angularSpeed × dt. Works on
// unit directions instead of angles: no trigonometry per agent per frame.
void Navigation::turnToward(NavAgent& a, core::Transform& tf, const glm::vec2& v, float dt) {
    if (tf.rotation() != a.facedRotation_) {
        const glm::vec3 f = tf.forward();
        const glm::vec2 d(f.x, f.z);
        const float len = glm::length(d);
        a.facing_ = len > 1e-6f ? d / len : glm::vec2(0.0f, 1.0f);
    }
    const float maxTurn = glm::radians(a.angularSpeed() * dt);
    if (maxTurn != impl_->turnAngle) {
        impl_->turnAngle = maxTurn;
        impl_->turnCos = maxTurn >= glm::pi<float>() ? -1.0f : std::cos(maxTurn);
        impl_->turnSin = std::sin(std::min(maxTurn, glm::pi<float>()));
    }
    const glm::vec2 want = v / std::sqrt(glm::dot(v, v));
    const glm::vec2 cur = a.facing_;
    const float c = glm::dot(cur, want);
    glm::vec2 next = want;
    if (c < impl_->turnCos) {
        // Positive turns toward +X (yaw grows); a reversal turns the negative way.
        const float s = cur.y * want.x - cur.x * want.y > 0 ? impl_->turnSin : -impl_->turnSin;
        next = glm::vec2(cur.x * impl_->turnCos + cur.y * s, cur.y * impl_->turnCos - cur.x * s);
        next /= glm::length(next);
    }
    if (next == cur && tf.rotation() == a.facedRotation_) return;
    a.facing_ = next;
    // A yaw about +Y from its direction (sin yaw, cos yaw) by the half-angle identities.
    const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + next.y)));
    const float y = std::copysign(std::sqrt(std::max(0.0f, 0.5f * (1.0f - next.y))), next.x);
    tf.setRotation(glm::quat(w, 0.0f, y, 0.0f));
    a.facedRotation_ = tf.rotation();
}

void Navigation::followCrowd(float dt) {
    dtCrowd& crowd = *impl_->crowd;
    const unsigned frame = impl_->frame;
    for (NavAgent* a : impl_->agents) {
        if (a->slot_ < 0) continue;
        const dtCrowdAgent* ag = crowd.getAgent(a->slot_);
        core::Transform& tf = a->transform();
        const int interval = a->stepInterval_;
        const unsigned since =
            (frame - static_cast<unsigned>(a->slot_)) & static_cast<unsigned>(interval - 1);
        const bool stepped = since == 0;
        if (interval == 1) {
            a->stepVelocity_ = toVec(ag->vel);
            tf.setPosition(toVec(ag->npos));
        } else {
            // A step of k frames puts the agent where it will be shown k-1 frames later: until
            // then the Transform walks there at the step's velocity, one frame's worth a frame.
            if (stepped) a->stepVelocity_ = toVec(ag->vel) / static_cast<float>(interval);
            const auto behind = static_cast<float>(static_cast<unsigned>(interval - 1) - since);
            tf.setPosition(toVec(ag->npos) - a->stepVelocity_ * (dt * behind));
        }

        const glm::vec2 v(a->stepVelocity_.x, a->stepVelocity_.z);
        if (a->angularSpeed() > 0 && glm::dot(v, v) > 1e-4f) turnToward(*a, tf, v, dt);

        if (!stepped) continue;
        if (a->arrived_) separateStacked(a->slot_, crowd);
        if (!a->hasDestination_ || a->arrived_ || a->retargetQueued_ ||
            ag->targetState != DT_CROWDAGENT_TARGET_VALID)
            continue;
        const float remaining = agentRemainingDistance(*a);
        if (remaining <= std::max(a->stoppingDistance(), kArriveDistance)) {
            arrive(*a);
            continue;
        }
        // Crowding on one point: an agent pressed against one that already arrived at the same
        // goal, and closer to it, has arrived too; so has one that avoidance has held still for
        // a while among neighbours (it waits for a gap that never opens). Without this a horde keeps shoving
        // for the single spot forever (and the crowd's cost climbs).
        const float sameGoal = std::max(crowdSettings_.retargetThreshold, 0.5f);
        bool done = false;
        for (int i = 0; i < ag->nneis && !done; ++i) {
            const dtCrowdAgent* other = crowd.getAgent(ag->neis[i].idx);
            const auto* b = static_cast<const NavAgent*>(other->params.userData);
            const float touch = (ag->params.radius + other->params.radius) * 1.25f;
            const glm::vec2 gap(other->npos[0] - ag->npos[0], other->npos[2] - ag->npos[2]);
            if (glm::dot(gap, gap) > touch * touch) continue;
            if (!b || !b->arrived_ || !b->hasDestination_) continue;
            if (glm::distance(b->destination_, a->destination_) > sameGoal) continue;
            const glm::vec2 mine(a->destination_.x - ag->npos[0], a->destination_.z - ag->npos[2]);
            const glm::vec2 theirs(b->destination_.x - other->npos[0], b->destination_.z - other->npos[2]);
            if (glm::dot(theirs, theirs) < glm::dot(mine, mine)) done = true;
        }
        const float slow = 0.1f * std::max(a->isStopped() ? 0.0f : a->speed(), 0.1f);
        if (ag->nneis > 0 && glm::dot(v, v) < slow * slow && ag->params.maxSpeed > 0)
            a->stallTime_ += dt * static_cast<float>(interval);
        else
            a->stallTime_ = 0.0f;
        if (done || a->stallTime_ >= kStallSeconds) {
            const glm::vec2 left(a->destination_.x - ag->npos[0], a->destination_.z - ag->npos[2]);
            arrive(*a, glm::length(left));
        }
    }
}

void Navigation::beforeUpdate(float dt) {
    ensureMesh();
    if (!impl_->crowd) return;
    placePending(kPlacementRetriesPerFrame);
    processRetargets();
    if (dt <= 0.0f) return;
    ++impl_->frame;
    // Far agents not due this frame sit the step out: the crowd skips non-walking agents but
    // keeps them in its neighbour grid, so the others still avoid and push against them.
    impl_->parked.clear();
    int slotted = 0;
    const bool lod = crowdSettings_.lodDistance > 0 && crowdSettings_.lodMaxInterval > 1;
    for (NavAgent* a : impl_->agents) {
        if (a->slot_ < 0) continue;
        ++slotted;
        const int interval = a->stepInterval_;
        if (interval == 1 || stepsOn(impl_->frame, a->slot_, interval)) {
            // Due now: the interval may change, and then applies from this step on, since a
            // step covers the frames up to the next one. A finer schedule always steps on the
            // coarser one's frames; a coarser one waits for a frame of its own.
            if (!lod && interval == 1) continue;
            const int wanted = lod ? wantedInterval(*a, impl_->crowd->getAgent(a->slot_)->npos) : 1;
            if (wanted < interval || (wanted > interval && stepsOn(impl_->frame, a->slot_, wanted)))
                setInterval(*a, wanted);
            continue;
        }
        dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->slot_);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        ag->state = DT_CROWDAGENT_STATE_OFFMESH;
        impl_->parked.push_back(ag);
    }
    impl_->stepped = slotted - static_cast<int>(impl_->parked.size());
    impl_->crowd->update(dt, nullptr);
    for (dtCrowdAgent* ag : impl_->parked)
        ag->state = DT_CROWDAGENT_STATE_WALKING;
    followCrowd(dt);
}

} // namespace hm::nav
