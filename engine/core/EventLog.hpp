#pragma once
// EventLog: the engine's events as log lines, for checks that see the game only from outside
// (`hollowmere run --log-events`). The lines are the engine's, never the game's, and carry
// nothing that differs between two runs of the same input (no addresses, no wall clock):
//
//   scene opened Level1
//   activated Canvas/Pause Menu in Level1          a live object's setActive(true) took effect
//   deactivated Canvas/Pause Menu in Level1        ... setActive(false)
//   frame 812: spawned 3, destroyed 1              one line per frame that had either
//   scene closed Level1
//
// Activations are scoped as WorldObserver reports them: setActive() calls on objects of an open
// scene that change whether the object is active in the hierarchy, named by their path in the
// scene (core::scenePath). A scene's load activates everything in it and is the one line "scene
// opened"; spawned and destroyed trees are counted (a tree counts once), not listed.

#include "engine/core/Service.hpp"
#include "engine/core/WorldObserver.hpp"

#include <cstddef>

namespace hm::core {

class EventLog : public Service, public WorldObserver {
public:
    /// Becomes the world's observer (replacing any other) for as long as it lives.
    explicit EventLog(World& world);
    ~EventLog() override;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void sceneOpened(const Scene& scene) override;
    void sceneClosed(const Scene& scene) override;
    void objectActivated(const SceneObject& object, bool active) override;
    void objectSpawned(const SceneObject& root) override;
    void objectDestroyed(const SceneObject& root) override;
    /// The frame's spawn and destroy counts, once the frame's destruction is done.
    void endFrame() override;

private:
    World& world_;
    std::size_t spawned_ = 0;
    std::size_t destroyed_ = 0;
};

} // namespace hm::core
