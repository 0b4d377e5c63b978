#include "engine/nav/NavAgent.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/World.hpp"
#include "engine/nav/Navigation.hpp"

namespace hm::nav {

const reflect::TypeInfo& NavAgent::staticType() {
    static const auto info = reflect::TypeBuilder<NavAgent>("NavAgent")
                                 .field("speed", &NavAgent::speed_)
                                 .field("acceleration", &NavAgent::acceleration_)
                                 .field("angularSpeed", &NavAgent::angularSpeed_)
                                 .field("stoppingDistance", &NavAgent::stoppingDistance_)
                                 .field("radius", &NavAgent::radius_)
                                 .field("height", &NavAgent::height_)
                                 .field("isStopped", &NavAgent::isStopped_)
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

NavAgent::NavAgent(const NavAgent& other)
    : core::Behaviour(other), speed_(other.speed_), acceleration_(other.acceleration_),
      angularSpeed_(other.angularSpeed_), stoppingDistance_(other.stoppingDistance_), radius_(other.radius_),
      height_(other.height_), isStopped_(other.isStopped_) {
    setHooks(None);
}

NavAgent::~NavAgent() {
    if (registered_ && nav_) nav_->removeAgent(*this);
}

void NavAgent::onActivate() {
    world().service<Navigation>().addAgent(*this);
}

void NavAgent::onDeactivate() {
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
    return world().service<Navigation>().agentWarp(*this, position);
}

void NavAgent::pushParameters() {
    if (nav_) nav_->agentParametersChanged(*this);
}

void NavAgent::setSpeed(float v) {
    if (v == speed_) return;
    speed_ = v;
    pushParameters();
}

void NavAgent::setAcceleration(float v) {
    if (v == acceleration_) return;
    acceleration_ = v;
    pushParameters();
}

void NavAgent::setAngularSpeed(float v) {
    angularSpeed_ = v;
}

void NavAgent::setStoppingDistance(float v) {
    stoppingDistance_ = v;
}

void NavAgent::setRadius(float v) {
    if (v == radius_) return;
    radius_ = v;
    pushParameters();
}

void NavAgent::setHeight(float v) {
    if (v == height_) return;
    height_ = v;
    pushParameters();
}

void NavAgent::setIsStopped(bool stopped) {
    if (stopped == isStopped_) return;
    isStopped_ = stopped;
    pushParameters();
}

glm::vec3 NavAgent::velocity() const {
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
