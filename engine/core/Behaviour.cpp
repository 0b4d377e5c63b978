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
    if (!routines_) routines_ = std::make_unique<detail::BehaviourRoutines>();
    routines_->list.push_back(
        std::make_unique<detail::RunningRoutine>(detail::RunningRoutine{std::move(routine), false}));
    detail::RunningRoutine* running = routines_->list.back().get();
    w.routineStarted(*this);
    const bool outer = !routines_->inPass;
    routines_->inPass = true;
    running->routine.resume(w);
    if (outer) {
        routines_->inPass = false;
        sweepRoutines();
    }
}

void Behaviour::stopAllRoutines() {
    if (!routines_) return;
    for (auto& r : routines_->list)
        r->cancelled = true;
    // A routine of ours may be on the stack right now; its frame is freed once it suspends.
    if (!routines_->inPass) sweepRoutines();
}

std::size_t Behaviour::runningRoutines() const {
    if (!routines_) return 0;
    return static_cast<std::size_t>(
        std::count_if(routines_->list.begin(), routines_->list.end(),
                      [](const auto& r) { return !r->cancelled && !r->routine.finished(); }));
}

bool Behaviour::hasRoutines() const {
    return routines_ && !routines_->list.empty();
}

void Behaviour::resumeRoutines(World& world) {
    if (!routines_) return;
    const bool outer = !routines_->inPass;
    routines_->inPass = true;
    for (std::size_t i = 0; i < routines_->list.size(); ++i) {
        detail::RunningRoutine* r = routines_->list[i].get();
        if (r->cancelled || r->routine.finished()) continue;
        if (r->routine.ready(world)) r->routine.resume(world);
    }
    if (outer) {
        routines_->inPass = false;
        sweepRoutines();
    }
}

void Behaviour::sweepRoutines() {
    if (!routines_) return;
    std::erase_if(routines_->list, [](const auto& r) { return r->cancelled || r->routine.finished(); });
}

} // namespace hm::core
