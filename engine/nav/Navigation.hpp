#pragma once
// nav: the navigation mesh and the crowd that moves NavAgents over it, on Recast/Detour.
//
// Navigation is a per-World service. When a scene with NavMeshSources opens it builds a tiled
// Detour mesh from every open scene's sources (a debug line reports the build time); after that
// it rebuilds only on request (rebuild()), or when a scene with sources closes. It owns one
// mesh query and one crowd that every agent shares; the crowd advances once per frame in
// beforeUpdate (frame step 4, before behaviours' updates). Path requests are spread over
// frames: at most maxRetargetsPerFrame destinations reach the crowd per frame, and destinations
// that moved less than retargetThreshold (or, far away, retargetFraction of the distance to
// them) keep the current path. Far agents are stepped less often (NavCrowdSettings::lodDistance)
// so a horde of a thousand fits in about a millisecond a frame.

#include "engine/core/Result.hpp"
#include "engine/core/Service.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace hm::core {
class Transform;
} // namespace hm::core

namespace hm::nav {

class NavAgent;

/// How the mesh is voxelised. Defaults suit human-sized agents on levels up to 200 m × 200 m.
struct NavBuildSettings {
    /// Voxel size on the ground plane, metres. [Limit: > 0]
    float cellSize = 0.3f;
    /// Voxel height, metres. [Limit: > 0]
    float cellHeight = 0.2f;
    /// Clearance an agent needs overhead, metres. [Limit: > 0]
    float agentHeight = 2.0f;
    /// The mesh keeps this far from walls and obstacles, metres. [Limit: >= 0]
    float agentRadius = 0.4f;
    /// Highest step an agent climbs, metres. [Limit: >= 0]
    float agentMaxClimb = 0.5f;
    /// Steepest walkable slope, degrees. [Limit: 0..90]
    float agentMaxSlope = 45.0f;
    /// Tile edge in cells; big levels are built as a grid of tiles. [Limit: 16..1024]
    int tileSize = 128;
    /// Longest polygon edge along the outline, metres; 0 = no limit. Longer edges give fewer,
    /// bigger polygons and cheaper paths. [Limit: >= 0]
    float maxEdgeLength = 12.0f;
};

/// How the shared crowd behaves.
struct NavCrowdSettings {
    /// Most agents with a slot at once. [Limit: >= 1]
    int maxAgents = 1024;
    /// Largest agent radius the crowd accepts, metres; larger radii are clamped to it. Keep it
    /// near the largest real radius: the crowd's neighbour grid has cells of 3 × this and looks
    /// at 32 candidates, so an oversized value hides close neighbours in a dense horde. [Limit: > 0]
    float maxAgentRadius = 1.0f;
    /// Most destinations handed to the crowd per frame; the rest wait in order. [Limit: >= 1]
    int maxRetargetsPerFrame = 64;
    /// Destinations that moved less than this keep the current path, metres. [Limit: >= 0]
    float retargetThreshold = 0.25f;
    /// Far agents re-target only when the destination moved more than this fraction of their
    /// distance to it (a target 100 m away moving 1 m changes nothing yet). [Limit: >= 0]
    float retargetFraction = 0.05f;
    /// Velocity-obstacle avoidance (on: steers around other agents; off: only separation and
    /// collision push-apart).
    bool avoidance = true;
    /// How far an agent looks for neighbours, in agent radii. [Limit: > 0]
    float neighbourRange = 4.0f;
    /// How hard agents push apart, >= 0 (0 turns separation off).
    float separationWeight = 2.0f;
    /// Level of detail: an agent walking at half its speed or more, farther than this from its
    /// destination and from every focus point (setFocusPoints), is stepped every 2nd frame,
    /// beyond twice this every 4th (up to lodMaxInterval); one held up by others short of its
    /// goal every 4th (at most lodMaxInterval) until a new goal puts it back to every frame.
    /// Transforms trail the steps smoothly in between, and agents sitting a step out still
    /// block and push the others. Metres; 0 = every agent every frame. 15 m keeps the ring
    /// closing on the player at full rate while a thousand-strong horde steps about half its
    /// agents a frame (20 m stepped nearly two thirds). [Limit: >= 0]
    float lodDistance = 15.0f;
    /// Most frames between steps of the farthest agents: 1, 2, 4 or 8 (others round down).
    /// [Limit: 1..8]
    int lodMaxInterval = 4;
    /// Whether agents stepped less often than every frame use velocity-obstacle avoidance too
    /// (when `avoidance` is on); off, they only separate and push apart, which costs far less.
    bool lodAvoidance = false;
};

/// A path over the mesh: its corners from start to end, world metres.
struct NavPath {
    std::vector<glm::vec3> corners;
    /// False when the destination cannot be reached and the path ends at the closest point.
    bool complete = false;
};

/// Where a straight walk over the mesh stopped.
struct NavRaycastHit {
    /// True when an edge of the mesh blocks the way before the end point.
    bool hit = false;
    /// The blocking point (or the end point), world metres.
    glm::vec3 position{0.0f};
    /// Normal of the blocking edge, on the ground plane.
    glm::vec3 normal{0.0f};
    /// Metres walked from the start along the ground plane.
    float distance = 0.0f;
};

/// Numbers about the current mesh.
struct NavMeshStats {
    int tiles = 0;
    int polygons = 0;
    /// Wall-clock time of the last build, milliseconds.
    float buildMilliseconds = 0.0f;
};

class Navigation : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kNavigation;
    explicit Navigation(core::World& world);
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;
    ~Navigation() override;

    // ---- the mesh --------------------------------------------------------------------------
    /// Changes the voxelisation; takes effect at the next build.
    void setBuildSettings(const NavBuildSettings& settings) { buildSettings_ = settings; }
    const NavBuildSettings& buildSettings() const { return buildSettings_; }
    /// Builds the mesh again from the NavMeshSources of every open scene now. Agents keep
    /// their slots (re-placed on the new mesh) and their destinations. Fails with the reason
    /// (no sources, a bad source, a Recast failure); the old mesh stays on failure.
    core::Result<void> rebuild();
    /// True once a mesh exists.
    bool hasMesh() const;
    NavMeshStats stats() const;

    // ---- queries ---------------------------------------------------------------------------
    /// The mesh point nearest to `point` within `maxDistance` metres (each axis). [Limit: > 0]
    std::optional<glm::vec3> sampleNearest(const glm::vec3& point, float maxDistance = 2.0f) const;
    /// A path between the mesh points nearest to `from` and `to`; fails off the mesh.
    core::Result<NavPath> findPath(const glm::vec3& from, const glm::vec3& to) const;
    /// Walks straight from `from` towards `to` over the mesh and reports the first edge hit.
    core::Result<NavRaycastHit> raycast(const glm::vec3& from, const glm::vec3& to) const;

    // ---- the crowd -------------------------------------------------------------------------
    /// Changes the crowd; agents are re-placed into the new one.
    void setCrowdSettings(const NavCrowdSettings& settings);
    const NavCrowdSettings& crowdSettings() const { return crowdSettings_; }
    /// Agents holding a crowd slot.
    int activeAgentCount() const;
    /// Destinations waiting to be handed to the crowd.
    int queuedRetargets() const;
    /// Points (world metres) near which agents always step every frame, e.g. the player's
    /// position; replaces the previous set. Agents' own destinations count as such points too.
    void setFocusPoints(std::vector<glm::vec3> points);
    const std::vector<glm::vec3>& focusPoints() const;
    /// Frames between crowd steps of an agent: 1 near a focus point or its destination, more
    /// far away (see NavCrowdSettings::lodDistance); 0 without a crowd slot.
    int agentStepInterval(const NavAgent& agent) const;
    /// Agents with a crowd slot that the last frame stepped (the rest sat it out).
    int steppedAgents() const;

    // ---- Service ---------------------------------------------------------------------------
    void beforeUpdate(float dt) override;
    void sceneOpened(core::Scene& scene) override;
    void sceneClosing(core::Scene& scene) override;

private:
    friend class NavAgent;
    struct Impl;

    // Called by NavAgent.
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    void agentParametersChanged(NavAgent& agent);
    void agentRetarget(NavAgent& agent);
    bool sameTarget(const NavAgent& agent, const glm::vec3& target) const;
    void agentResetPath(NavAgent& agent);
    bool agentWarp(NavAgent& agent, const glm::vec3& position);
    bool agentHasPath(const NavAgent& agent) const;
    glm::vec3 agentVelocity(const NavAgent& agent) const;
    float agentRemainingDistance(const NavAgent& agent) const;
    bool agentPathPending(const NavAgent& agent) const;

    // Internal steps.
    void ensureMesh();
    bool placeAgent(NavAgent& agent);
    void placePending(int maxCount);
    void applyParameters(NavAgent& agent, bool add);
    void arrive(NavAgent& agent, float heldAt = 0.0f);
    void processRetargets();
    void followCrowd(float dt);
    void turnToward(NavAgent& agent, core::Transform& tf, const glm::vec2& velocity, float dt);
    int wantedInterval(const NavAgent& agent, const float* at) const;
    void setInterval(NavAgent& agent, int interval);

    core::World& world_;
    NavBuildSettings buildSettings_;
    NavCrowdSettings crowdSettings_;
    std::unique_ptr<Impl> impl_;
};

} // namespace hm::nav
