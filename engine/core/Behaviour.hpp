#pragma once
// Behaviour: a component with an enabled flag, lifecycle hooks and routines.
//
// The frame (World::step) and when each hook runs — the one place this is written down:
//
//   1. Pending scene loads complete; services' frame-begin work runs (e.g. ad callbacks
//      handed over from worker threads). Then start: every behaviour that is active and
//      enabled and has not started yet gets onStart(), once, before its first onUpdate().
//   2. Zero or more physics steps of Time::fixedDeltaTime: every onPhysicsStep(), then the
//      simulation, then onTriggerEnter/Stay/Exit and onCollisionEnter.
//   3. Input for this frame is sampled.
//   4. Starts for behaviours activated since step 1, then every onUpdate().
//   5. Routines resume (waitFrame, waitSeconds, waitUntil/waitFor).
//   6. Clip players and animators advance.
//   7. Every onLateUpdate().
//   8. Render (window build only).
//   9. Destruction requested during the frame takes effect (routines stop, then onDeactivate,
//      then onDestroy, then the object is freed and every Ref to it reads null; a scene that
//      closes goes the same way); scene replacement takes effect; newly loaded objects get
//      onCreate/onActivate now and onStart next frame.
//
// onCreate() runs once, the first time the object is active in the hierarchy (even when the
// behaviour itself is disabled). onActivate()/onDeactivate() run whenever the behaviour
// becomes (or stops being) active and enabled: the object activated or deactivated in the
// hierarchy, or the behaviour enabled or disabled. Deactivating the object stops the
// behaviour's routines; disabling the behaviour does not. Within one pass behaviours run in
// creation order. Trigger and collision hooks reach every behaviour on the object, enabled or
// not. Hooks run on the main thread only.

#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace hm::physics {
class Collider;
struct Collision;
} // namespace hm::physics

namespace hm::core {

namespace detail {
struct RunningRoutine {
    Routine routine;
    bool cancelled = false;
};
// Most behaviours never run a routine: their bookkeeping lives off the object.
struct BehaviourRoutines {
    std::vector<std::unique_ptr<RunningRoutine>> list;
    bool inPass = false;
    bool ownerListed = false;
};
/// A behaviour's place in its world's frame. A copy starts outside it: not created, started or
/// listed, without routines, and takes a serial of its own when it is created.
struct BehaviourState {
    // Hot state first: the per-frame passes touch the start of the object.
    std::uint64_t serial = 0;            // creation order, for stable passes
    std::int32_t slot[3] = {-1, -1, -1}; // index in each of the world's pass lists, -1 when not in it
    bool created = false;
    bool activeAndEnabled = false;
    bool started = false;
    bool destroyed = false;
    bool listed = false;        // in the pass lists
    bool pendingListed = false; // waiting to be merged into them
    std::unique_ptr<BehaviourRoutines> routines;
};
} // namespace detail

/// A copy (a spawn) takes the enabled flag and the hook mask; the original's place in the frame
/// stays with the original.
class Behaviour : public Component {
public:
    /// Which per-frame passes a behaviour takes part in. Engine components that need none
    /// clear them so thousands of colliders cost nothing per frame.
    enum Hooks : unsigned { None = 0, Update = 1, LateUpdate = 2, PhysicsStep = 4, All = 7 };

    Behaviour() = default;
    Behaviour(const Behaviour&) = default;
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    /// Enables or disables the behaviour: no per-frame hooks while disabled; routines go on.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return state_.activeAndEnabled; }
    bool hasStarted() const { return state_.started; }

    /// Runs `routine` up to its first wait and keeps it until it ends. Refused (with a logged
    /// warning) when the object is not active in the hierarchy.
    void startRoutine(Routine routine);
    /// Ends every routine of this behaviour.
    void stopAllRoutines();
    std::size_t runningRoutines() const;

    // ---- lifecycle hooks (called by the engine) ---------------------------------------
    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onTriggerEnter(physics::Collider& /*other*/) {}
    virtual void onTriggerStay(physics::Collider& /*other*/) {}
    virtual void onTriggerExit(physics::Collider& /*other*/) {}
    virtual void onCollisionEnter(const physics::Collision& /*collision*/) {}
    virtual void onDestroy() {}

    unsigned hooks() const { return hooks_; }
    /// Narrows the per-frame passes this behaviour takes part in (a mask of Hooks). Call it in
    /// the constructor: the mask is read when the behaviour becomes active.
    void setHooks(unsigned hooks) { hooks_ = static_cast<std::uint8_t>(hooks); }

private:
    friend class World;
    friend class SceneObject;

    // Brings the activation state in line with the object and the enabled flag, calling
    // onCreate/onActivate/onDeactivate as needed.
    void syncActivation();
    void resumeRoutines(World& world);
    void sweepRoutines();
    bool hasRoutines() const;

    NotCopied<detail::BehaviourState> state_;
    bool enabled_ = true;
    std::uint8_t hooks_ = All;
};

} // namespace hm::core
