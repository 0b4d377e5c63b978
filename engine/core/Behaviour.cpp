/*
 * Keeps a behaviour's activation in step with its object and enabled flag, and runs its routines.
 * syncActivation compares the wanted state with the recorded one, then informs the World before
 * calling the matching hook. startRoutine and resumeRoutines both run routine code under the
 * inPass flag; ended routines stay in the list until the outermost pass sweeps them.
 */
#include "engine/core/Behaviour.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"

#include <algorithm>

namespace hm::core {

Behaviour::~Behaviour() = default;

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    syncActivation();
}

void Behaviour::syncActivation() {
    if (state_.destroyed || !isLive()) return;
    World& w = world();
    bool objectActive = object().activeInHierarchy();
    if (objectActive && !state_.created) {
        state_.created = true;
        if (state_.serial == 0) state_.serial = w.nextSerial();
        onCreate();
        // onCreate can run any code, including code that destroys or deactivates the object, so
        // the state is read again before activating.
        objectActive = !state_.destroyed && isLive() && object().activeInHierarchy();
    }
    const bool should = objectActive && enabled_ && !state_.destroyed;
    if (should == state_.activeAndEnabled) return;
    // Recorded before the hook runs, so a nested call, such as setEnabled(false) inside
    // onActivate, compares against the new state.
    state_.activeAndEnabled = should;
    if (should) {
        w.behaviourActivated(*this);
        onActivate();
    } else {
        w.behaviourDeactivated(*this);
        onDeactivate();
    }
}

void Behaviour::startRoutine(Routine routine) {
    if (!routine.valid()) return;
    if (!isLive() || !object().activeInHierarchy() || state_.destroyed) {
        if (isLive())
            world().log().warning("Routine couldn't be started because the object '" + object().name() +
                                  "' is inactive");
        return;
    }
    World& w = world();
    if (!state_.routines) state_.routines = std::make_unique<detail::BehaviourRoutines>();
    state_.routines->list.push_back(
        std::make_unique<detail::RunningRoutine>(detail::RunningRoutine{std::move(routine), false}));
    // The list holds pointers, so this one stays good when the routine starts another and the list
    // grows.
    detail::RunningRoutine* running = state_.routines->list.back().get();
    w.routineStarted(*this);
    // False when a routine of this behaviour is already running; sweeping then could free a frame
    // still on the stack.
    const bool outer = !state_.routines->inPass;
    state_.routines->inPass = true;
    running->routine.resume(w);
    if (outer) {
        state_.routines->inPass = false;
        sweepRoutines();
    }
}

void Behaviour::stopAllRoutines() {
    if (!state_.routines) return;
    for (auto& r : state_.routines->list)
        r->cancelled = true;
    // A routine of ours may be on the stack right now; its frame is freed once it suspends.
    if (!state_.routines->inPass) sweepRoutines();
}

std::size_t Behaviour::runningRoutines() const {
    if (!state_.routines) return 0;
    return static_cast<std::size_t>(
        std::count_if(state_.routines->list.begin(), state_.routines->list.end(),
                      [](const auto& r) { return !r->cancelled && !r->routine.finished(); }));
}

bool Behaviour::hasRoutines() const {
    return state_.routines && !state_.routines->list.empty();
}

void Behaviour::resumeRoutines(World& world) {
    if (!state_.routines) return;
    const bool outer = !state_.routines->inPass;
    state_.routines->inPass = true;
    // Goes by index because a resumed routine may append to the list, which would invalidate
    // iterators. Routines added that way are reached in this same loop.
    for (std::size_t i = 0; i < state_.routines->list.size(); ++i) {
        detail::RunningRoutine* r = state_.routines->list[i].get();
        if (r->cancelled || r->routine.finished()) continue;
        if (r->routine.ready(world)) r->routine.resume(world);
    }
    if (outer) {
        state_.routines->inPass = false;
        sweepRoutines();
    }
}

void Behaviour::sweepRoutines() {
    if (!state_.routines) return;
    std::erase_if(state_.routines->list, [](const auto& r) { return r->cancelled || r->routine.finished(); });
}

} // namespace hm::core
