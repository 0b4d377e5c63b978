#pragma once
// NavAgent: a character that walks the navigation mesh. A thin wrapper over a slot in the
// world's shared crowd (Navigation): it takes its slot when it becomes active and enabled and
// gives it back when disabled or deactivated, so a disabled agent neither moves nor plans and
// resumes from wherever its Transform is when enabled again. The crowd moves the agent before
// behaviours' updates (frame step 4) and writes the position and facing to its Transform.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm::nav {

class Navigation;

class NavAgent : public core::Behaviour {
    HM_COMPONENT(NavAgent)
public:
    NavAgent();
    /// Copies the settings only; the copy takes its own crowd slot when it becomes active.
    NavAgent(const NavAgent& other);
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
    /// Top speed, m/s. [Limit: >= 0]
    float speed() const { return speed_; }
    void setSpeed(float metresPerSecond);
    /// Most change of velocity, m/s². [Limit: >= 0]
    float acceleration() const { return acceleration_; }
    void setAcceleration(float metresPerSecondSquared);
    /// How fast the agent turns to face where it walks, degrees/s. [Limit: >= 0]
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond);
    /// The agent stops once this close to its destination, metres. [Limit: >= 0]
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float metres);
    /// Avoidance radius, metres. [Limit: > 0, <= the crowd's maxAgentRadius]
    float radius() const { return radius_; }
    void setRadius(float metres);
    /// Avoidance height, metres. [Limit: > 0]
    float height() const { return height_; }
    void setHeight(float metres);
    /// True holds the agent where it is (it decelerates) while keeping its path.
    bool isStopped() const { return isStopped_; }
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

    // Scene-settable.
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool isStopped_ = false;

    // Runtime, never copied.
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

} // namespace hm::nav
