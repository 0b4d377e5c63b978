#pragma once
// Service: an engine subsystem hanging off a World (physics, navigation, audio, input, ads...).
// The World creates a service the first time it is asked for it and calls its frame phases in
// the order services were created. A service is constructed with its World.

namespace hm::core {

class Scene;
class World;

class Service {
public:
    virtual ~Service() = default;
    /// Frame step 1, before starts: work handed over from other threads, pending loads.
    virtual void beginFrame() {}
    /// Frame step 2, once per physics step, after every behaviour's physics-step hook.
    virtual void physicsStep(float /*dt*/) {}
    /// Frame step 3.
    virtual void sampleInput() {}
    /// Frame step 4, right before behaviours' per-frame hooks (e.g. navigation agents move).
    virtual void beforeUpdate(float /*dt*/) {}
    /// Frame step 6.
    virtual void animate(float /*dt*/) {}
    /// Frame step 8.
    virtual void render() {}
    /// Frame step 9, after destruction and scene replacement.
    virtual void endFrame() {}
    /// A scene became open (its objects are live).
    virtual void sceneOpened(Scene& /*scene*/) {}
    /// A scene is about to close.
    virtual void sceneClosing(Scene& /*scene*/) {}
};

} // namespace hm::core
