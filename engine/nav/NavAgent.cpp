/*
 * Keeps an agent's settings and destination on the component and hands changes to the crowd run by
 * the Navigation service, which also answers the state queries. Activation registers the agent
 * through addAgent, which sets nav_; deactivation and destruction unregister it but leave nav_
 * set. Settings and destination outlast the crowd slot and are read again at the next placement.
 */
#include "engine/nav/NavAgent.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/nav/Navigation.hpp"

namespace hm::nav {

const reflect::TypeInfo& NavAgent::staticType() {
    static const auto info =
        reflect::TypeBuilder<NavAgent>("NavAgent")
            .field("speed", &NavAgent::speed, &NavAgent::setSpeed)
            .atLeast(0.0, "m/s")
            .field("acceleration", &NavAgent::acceleration, &NavAgent::setAcceleration)
            .atLeast(0.0, "m/s^2")
            .field("angularSpeed", &NavAgent::angularSpeed, &NavAgent::setAngularSpeed)
            .atLeast(0.0, "deg/s")
            .field("stoppingDistance", &NavAgent::stoppingDistance, &NavAgent::setStoppingDistance)
            .atLeast(0.0, "m")
            .field("radius", &NavAgent::radius, &NavAgent::setRadius)
            .above(0.0, "m")
            .field("height", &NavAgent::height, &NavAgent::setHeight)
            .above(0.0, "m")
            .field("isStopped", &NavAgent::isStopped, &NavAgent::setIsStopped)
            .operation("setSpeed", &NavAgent::setSpeed)
            .operation("setIsStopped", &NavAgent::setIsStopped)
            .operation("resetPath", &NavAgent::resetPath)
            .build();
    return info;
}

NavAgent::NavAgent() {
    // The crowd moves agents from the Navigation service; no per-frame hooks needed here.
    setHooks(None);
}

NavAgent::~NavAgent() {
    if (registered_ && nav_) nav_->removeAgent(*this);
}

void NavAgent::onActivate() {
    world().service<Navigation>().addAgent(*this);
}

void NavAgent::onDeactivate() {
    // hasDestination_ stays set, so placeAgent queues the same goal when the agent is enabled
    // again.
    if (nav_) nav_->removeAgent(*this);
}

void NavAgent::onDestroy() {
    if (nav_) nav_->removeAgent(*this);
}

void NavAgent::setDestination(const glm::vec3& target) {
    const bool had = hasDestination_;
    destination_ = target;
    hasDestination_ = true;
    if (!registered_ || !nav_) return; // kept: used when the agent is enabled again
    // Without a current destination, requested_ may date from a goal already reset, so it is not
    // compared. While a request is queued the check is skipped too: processRetargets will read the
    // newest destination_.
    if (had && !retargetQueued_ && nav_->sameTarget(*this, target)) return;
    nav_->agentRetarget(*this);
}

glm::vec3 NavAgent::destination() const {
    if (hasDestination_) return destination_;
    return isLive() ? transform().position() : glm::vec3(0.0f);
}

void NavAgent::resetPath() {
    if (!hasDestination_) return;
    hasDestination_ = false;
    arrived_ = false;
    if (nav_) nav_->agentResetPath(*this);
}

bool NavAgent::warp(const glm::vec3& position) {
    if (!isLive()) return false;
    if (nav_) return nav_->agentWarp(*this, position);
    // With nav_ null the agent is unregistered, so the service just moves the Transform and
    // reports whether a mesh point lies within 4 m.
    return world().service<Navigation>().agentWarp(*this, position);
}

void NavAgent::pushParameters() {
    // Without a slot this changes nothing in the crowd; placement reads the settings afresh.
    if (nav_) nav_->agentParametersChanged(*this);
}

void NavAgent::setSpeed(float v) {
    if (v == settings_.speed || !acceptsValue("speed", v)) return;
    settings_.speed = v;
    pushParameters();
}

void NavAgent::setAcceleration(float v) {
    if (v == settings_.acceleration || !acceptsValue("acceleration", v)) return;
    settings_.acceleration = v;
    pushParameters();
}

// Read by the crowd on every step, so no hand-over is needed.
void NavAgent::setAngularSpeed(float v) {
    // At 120 degrees/s and a 0.02 s frame, turnToward allows 2.4 degrees; 0 leaves the rotation
    // alone.
    if (!acceptsValue("angularSpeed", v)) return;
    settings_.angularSpeed = v;
}

void NavAgent::setStoppingDistance(float v) {
    if (!acceptsValue("stoppingDistance", v)) return;
    settings_.stoppingDistance = v;
}

void NavAgent::setRadius(float v) {
    if (v == settings_.radius || !acceptsValue("radius", v)) return;
    // Stored unclamped: with a maxAgentRadius of 1, radius() still returns 1.5 while the crowd
    // uses 1.
    settings_.radius = v;
    pushParameters();
}

void NavAgent::setHeight(float v) {
    if (v == settings_.height || !acceptsValue("height", v)) return;
    settings_.height = v;
    pushParameters();
}

void NavAgent::setIsStopped(bool stopped) {
    if (stopped == settings_.isStopped) return;
    // The crowd gets a top speed of 0 while stopped, and followCrowd then counts no stall time.
    settings_.isStopped = stopped;
    pushParameters();
}

glm::vec3 NavAgent::velocity() const {
    // An agent stepped every 4th frame moves at 4 times its real velocity in the crowd, so the
    // service divides: 14 becomes 3.5 m/s.
    return nav_ ? nav_->agentVelocity(*this) : glm::vec3(0.0f);
}

float NavAgent::remainingDistance() const {
    return nav_ ? nav_->agentRemainingDistance(*this) : 0.0f;
}

bool NavAgent::hasPath() const {
    return nav_ && nav_->agentHasPath(*this);
}

bool NavAgent::pathPending() const {
    return nav_ && nav_->agentPathPending(*this);
}

} // namespace hm::nav
