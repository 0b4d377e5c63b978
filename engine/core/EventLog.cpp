/*
 * Turns world notifications into info lines in the world's log. Scene and activation events are
 * written at once, while spawns and destroys only raise counters that endFrame() reports and
 * clears.
 */
#include "engine/core/EventLog.hpp"

#include "engine/core/World.hpp"

#include <string>

namespace hm::core {

EventLog::EventLog(World& world) : world_(world) {
    world_.setObserver(this);
}

EventLog::~EventLog() {
    // Another observer may have taken over since construction, and clearing without this test
    // would disconnect it.
    if (world_.observer() == this) world_.setObserver(nullptr);
}

void EventLog::sceneOpened(const Scene& scene) {
    world_.log().info("scene opened " + scene.name());
}

void EventLog::sceneClosed(const Scene& scene) {
    world_.log().info("scene closed " + scene.name());
}

void EventLog::objectActivated(const SceneObject& object, bool active) {
    // Reported for live objects only: the object is in an open scene.
    world_.log().info(std::string(active ? "activated " : "deactivated ") + scenePath(object) + " in " +
                      object.scene()->name());
}

void EventLog::objectSpawned(const SceneObject&) {
    ++spawned_;
}

void EventLog::objectDestroyed(const SceneObject&) {
    ++destroyed_;
}

void EventLog::endFrame() {
    if (spawned_ == 0 && destroyed_ == 0) return;
    world_.log().info("frame " + std::to_string(world_.time().frameCount) + ": spawned " +
                      std::to_string(spawned_) + ", destroyed " + std::to_string(destroyed_));
    // The counts are per frame, so they restart once reported; a quiet frame returns earlier with
    // both already zero.
    spawned_ = destroyed_ = 0;
}

} // namespace hm::core
