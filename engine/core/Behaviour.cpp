#include "core/Behaviour.hpp"

#include <algorithm>

#include "core/SceneObject.hpp"
#include "core/World.hpp"

namespace hm {

Behaviour::Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_), hooks_(other.hooks_) {}

Behaviour::~Behaviour() = default;

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    syncActivation();
}

void Behaviour::syncActivation() {
    if (destroyed_ || !isLive()) return;
    World& w = world();
    bool objectActive = object().activeInHierarchy();
    if (objectActive && !created_) {
        created_ = true;
        if (serial_ == 0) serial_ = w.nextSerial();
        onCreate();
        objectActive = !destroyed_ && isLive() && object().activeInHierarchy();
    }
    const bool should = objectActive && enabled_ && !destroyed_;
    if (should == activeAndEnabled_) return;
    activeAndEnabled_ = should;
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
    if (!isLive() || !object().activeInHierarchy() || destroyed_) {
        if (isLive())
            world().log().warning("Routine couldn't be started because the object '" + object().name() +
                                  "' is inactive");
        return;
    }
    World& w = world();
    routines_.push_back(std::make_unique<RunningRoutine>(RunningRoutine{std::move(routine), false}));
    RunningRoutine* running = routines_.back().get();
    w.routineStarted(*this);
    const bool outer = !inRoutinePass_;
    inRoutinePass_ = true;
    running->routine.resume(w);
    if (outer) {
        inRoutinePass_ = false;
        sweepRoutines();
    }
}

void Behaviour::stopAllRoutines() {
    for (auto& r : routines_) r->cancelled = true;
    // A routine of ours may be on the stack right now; its frame is freed once it suspends.
    if (!inRoutinePass_) sweepRoutines();
}

std::size_t Behaviour::runningRoutines() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) {
        return !r->cancelled && !r->routine.finished();
    }));
}

void Behaviour::resumeRoutines(World& world) {
    const bool outer = !inRoutinePass_;
    inRoutinePass_ = true;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine* r = routines_[i].get();
        if (r->cancelled || r->routine.finished()) continue;
        if (r->routine.ready(world)) r->routine.resume(world);
    }
    if (outer) {
        inRoutinePass_ = false;
        sweepRoutines();
    }
}

void Behaviour::sweepRoutines() {
    std::erase_if(routines_, [](const auto& r) { return r->cancelled || r->routine.finished(); });
}

} // namespace hm
