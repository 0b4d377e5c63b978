#pragma once
// Routines: cooperative tasks written as C++20 coroutines, owned by a Behaviour.
//
//     hm::Routine Unloader::countdown() {
//         showDigit("5");
//         co_await hm::waitSeconds(1.0f);   // seconds of game time
//         co_await hm::waitFrame();         // the next frame
//         co_await hm::waitUntil([&] { return op.isDone(); });
//     }
//     ...  startRoutine(countdown());
//
// A started routine runs at once up to its first co_await; later it resumes in the frame's
// routine pass (see Behaviour.hpp for where that sits in the frame). It ends when it returns,
// when its owner's object is deactivated or destroyed, or on stopAllRoutines(); disabling the
// behaviour does not stop it. A routine's locals live in its coroutine frame: a member function
// is the safe shape (a lambda coroutine's captures die with the lambda).

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace hm::core {

class World;

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Frame, Seconds, Until };
    Kind kind = Kind::None;
    std::uint64_t frame = 0;    // Frame: resume in a frame after this one
    double resumeAt = 0.0;      // Seconds: resume once game time reaches this
    std::function<bool()> done; // Until: resume once this returns true
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        World* world = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool finished() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    /// True when the routine's wait is over at the world's current frame and time.
    bool ready(const World& world) const;
    /// Runs the routine up to its next co_await (or its end).
    void resume(World& world);

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> done;
    bool await_ready() const { return done(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = {RoutineWait::Kind::Until, 0, 0.0, std::move(done)};
    }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Resume in the next frame's routine pass.
inline detail::FrameAwaiter waitFrame() {
    return {};
}
/// Resume once `seconds` of game time have passed. [Limit: >= 0]
inline detail::SecondsAwaiter waitSeconds(float seconds) {
    return {seconds};
}
/// Resume in the first routine pass in which `done()` is true (at once if it already is).
inline detail::UntilAwaiter waitUntil(std::function<bool()> done) {
    return {std::move(done)};
}
/// Resume once an operation (anything with isDone()) has completed. The operation must outlive
/// the wait (hold it in a member or a local of the routine).
template <class Op>
requires requires(const Op& op) {
    op.isDone();
}
detail::UntilAwaiter waitFor(const Op& op) {
    return {[&op] { return op.isDone(); }};
}

} // namespace hm::core
