#include "engine/core/Routine.hpp"

#include "engine/core/World.hpp"

#include <cstdio>
#include <exception>

namespace hm::core {

void Routine::promise_type::unhandled_exception() {
    // Routines are game code on the main thread; an escaped exception is a programmer bug.
    std::fputs("hollowmere: an exception escaped a routine\n", stderr);
    std::terminate();
}

bool Routine::ready(const World& world) const {
    if (!handle_ || handle_.done()) return false;
    const RoutineWait& w = handle_.promise().wait;
    switch (w.kind) {
    case RoutineWait::Kind::None:
        return true;
    case RoutineWait::Kind::Frame:
        return world.time().frameCount > w.frame;
    // A small tolerance so that 60 frames of 1/60 s count as one second.
    case RoutineWait::Kind::Seconds:
        return world.time().time + 1e-6 >= w.resumeAt;
    case RoutineWait::Kind::Until:
        return w.done && w.done();
    }
    return false;
}

void Routine::resume(World& world) {
    handle_.promise().world = &world;
    handle_.promise().wait = {};
    handle_.resume();
}

namespace detail {
void FrameAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = {RoutineWait::Kind::Frame, p.world ? p.world->time().frameCount : 0, 0.0, {}};
}
void SecondsAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = {RoutineWait::Kind::Seconds, 0, (p.world ? p.world->time().time : 0.0) + seconds, {}};
}
} // namespace detail

} // namespace hm::core
