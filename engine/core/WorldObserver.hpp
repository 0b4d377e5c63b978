#pragma once
// WorldObserver: what a World tells someone watching it from outside the game — a tester's event
// trace, a recorder. The World holds at most one (World::setObserver) and calls it where the
// event happens, on the frame's thread; without one each place costs a null test. An observer
// only watches: it must not change the World from these calls (logging is fine).

#include <cstdint>

namespace hm::core {

class Scene;
class SceneObject;

class WorldObserver {
public:
    virtual ~WorldObserver() = default;
    /// A scene was opened, before its objects' activation hooks run. Never the persistent scene.
    virtual void sceneOpened(const Scene& /*scene*/) {}
    /// A scene was closed: its objects' hooks have run, it is about to be freed.
    virtual void sceneClosed(const Scene& /*scene*/) {}
    /// setActive() changed whether a live object is active in the hierarchy. Reported for the
    /// object whose setActive() it was, not for the descendants that follow it; a scene's load,
    /// a spawn and a destroy are no activations.
    virtual void objectActivated(const SceneObject& /*object*/, bool /*active*/) {}
    /// World::spawn made a live copy; `root` is the copy (its tree came with it).
    virtual void objectSpawned(const SceneObject& /*root*/) {}
    /// A destroyed object is about to be freed, its hooks run; `root` is the object World::destroy
    /// was given (its tree goes with it). Objects of a closing scene are not reported one by one.
    virtual void objectDestroyed(const SceneObject& /*root*/) {}
};

} // namespace hm::core
