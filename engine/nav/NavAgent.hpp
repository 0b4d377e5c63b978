#pragma once
// NavAgent: a character that walks the navigation mesh. A thin wrapper over a slot in the
// world's shared crowd (Navigation): it takes its slot when it becomes active and enabled and
// gives it back when disabled or deactivated, so a disabled agent neither moves nor plans and
// resumes from wherever its Transform is when enabled again. The crowd moves the agent before
// behaviours' updates (frame step 4) and writes the position and facing to its Transform.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm::nav {

class Navigation;

/// How an agent walks (scene-set; a spawn copies it). Set through NavAgent's setters, which
/// refuse values out of range (logged, old value kept) and hand changes on to the crowd.
struct NavAgentSettings {
    /// Top speed, m/s.
    float speed = 3.5f;
    /// Most change of velocity, m/s².
    float acceleration = 8.0f;
    /// How fast the agent turns to face where it walks, degrees/s.
    float angularSpeed = 120.0f;
    /// The agent stops once this close to its destination, metres.
    float stoppingDistance = 0.0f;
    /// Avoidance radius, metres; above 0. The crowd clamps it to its maxAgentRadius.
    float radius = 0.5f;
    /// Avoidance height, metres; above 0.
    float height = 2.0f;
    /// True holds the agent where it is (it decelerates) while keeping its path.
    bool isStopped = false;
};

namespace detail {
/// An agent's hold on the crowd and its walk so far. A copy holds no slot and has no
/// destination: it takes its own slot when it becomes active.
struct NavAgentWalk {
    Navigation* nav_ = nullptr;
    int slot_ = -1;           // crowd index, -1 without one
    bool registered_ = false; // known to Navigation (wants a slot)
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool retargetQueued_ = false;
    glm::vec3 destination_{0.0f};
    glm::vec3 requested_{0.0f};    // the destination last handed to the crowd
    float stallTime_ = 0.0f;       // seconds spent barely moving while pressed against others
    float heldDistance_ = 0.0f;    // > 0: stopped this far short of the goal, held up by others
    int stepInterval_ = 1;         // frames between crowd steps (level of detail)
    glm::vec3 stepVelocity_{0.0f}; // real velocity at the last step, carries the Transform on
    glm::vec2 facing_{0.0f, 1.0f}; // unit ground direction (x, z) last written as the rotation
    glm::quat facedRotation_{0.0f, 0.0f, 0.0f, 0.0f}; // that rotation; another value = turned by others
};
} // namespace detail

class NavAgent : public core::Behaviour, private core::NotCopied<detail::NavAgentWalk> {
    HM_COMPONENT(NavAgent)
public:
    NavAgent();
    ~NavAgent() override;

    // ---- steering ------------------------------------------------------------------------
    /// Walks to the nearest point of the mesh to `target` (world metres). Moves of less than
    /// the crowd's re-target threshold keep the current path; an agent that stopped short,
    /// held up by others bound for the same goal, stays until the goal is over 1 m farther
    /// from it than when it stopped. Kept while disabled and used again when re-enabled.
    void setDestination(const glm::vec3& target);
    /// The last destination set (world metres); the agent's own position before any.
    glm::vec3 destination() const;
    /// Forgets the destination; the agent slows to a stop.
    void resetPath();
    /// Puts the agent at the nearest mesh point to `position` at once (no walking). False when
    /// no mesh point is near; the Transform is moved anyway.
    bool warp(const glm::vec3& position);

    // ---- settings (setters return early when nothing changed) ------------------------------
    const NavAgentSettings& settings() const { return settings_; }
    float speed() const { return settings_.speed; }
    void setSpeed(float metresPerSecond);
    float acceleration() const { return settings_.acceleration; }
    void setAcceleration(float metresPerSecondSquared);
    float angularSpeed() const { return settings_.angularSpeed; }
    void setAngularSpeed(float degreesPerSecond);
    float stoppingDistance() const { return settings_.stoppingDistance; }
    void setStoppingDistance(float metres);
    float radius() const { return settings_.radius; }
    void setRadius(float metres);
    float height() const { return settings_.height; }
    void setHeight(float metres);
    bool isStopped() const { return settings_.isStopped; }
    void setIsStopped(bool stopped);

    // ---- state ----------------------------------------------------------------------------
    /// Current velocity in world m/s; zero when disabled.
    glm::vec3 velocity() const;
    /// Metres left along the path (to its next corners, then straight on); 0 without a path.
    float remainingDistance() const;
    /// True while the agent has a destination it has not reached yet.
    bool hasPath() const;
    /// True while the path is still being planned.
    bool pathPending() const;
    /// True when the agent holds a crowd slot on the mesh.
    bool isOnNavMesh() const { return slot_ >= 0; }

    void onActivate() override;
    void onDeactivate() override;
    void onDestroy() override;

private:
    friend class Navigation;
    void pushParameters();

    NavAgentSettings settings_;
};

} // namespace hm::nav
