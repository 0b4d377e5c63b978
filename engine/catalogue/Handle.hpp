#pragma once
// Handles on catalogue operations. Copies share one operation; the catalogue updates it on the
// main thread (at the start of a frame) and callers poll it, register completed callbacks or
// wait for it from a routine with co_await waitFor(handle).

#include "engine/core/AsyncOperation.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hm::catalogue {

/// The bytes an operation has to download and how many of them have arrived.
struct DownloadStatus {
    std::int64_t totalBytes = 0;
    std::int64_t downloadedBytes = 0;
    bool isDone = false;
    /// 0..1: the arrived fraction; 1 when there was nothing to download and the operation ended.
    float percent() const {
        if (totalBytes <= 0) return isDone ? 1.0f : 0.0f;
        return static_cast<float>(std::clamp(static_cast<double>(downloadedBytes) / totalBytes, 0.0, 1.0));
    }
};

template <class T> class Handle;

namespace detail {
template <class T> struct HandleState {
    bool done = false;
    bool released = false;
    core::OperationStatus status = core::OperationStatus::None;
    std::string error;
    float percent = 0.0f;
    DownloadStatus download;
    T result{};
    std::vector<std::function<void(const Handle<T>&)>> callbacks;
};
} // namespace detail

template <class T> class Handle {
public:
    Handle() = default;

    bool valid() const { return static_cast<bool>(state_); }
    /// True once the operation has finished, successfully or not.
    bool isDone() const { return state_ && state_->done; }
    /// Succeeded once finished successfully; Failed once finished otherwise; None before.
    core::OperationStatus status() const { return state_ ? state_->status : core::OperationStatus::None; }
    /// Overall progress 0..1 (download and, for scene loads, the load itself).
    float percentComplete() const { return state_ ? state_->percent : 0.0f; }
    DownloadStatus downloadStatus() const { return state_ ? state_->download : DownloadStatus{}; }
    /// Shorthand for downloadStatus().percent().
    float downloadPercent() const { return downloadStatus().percent(); }
    /// Why it failed; empty otherwise.
    const std::string& error() const { return state_->error; }
    /// The result; default-valued until the operation has succeeded.
    const T& result() const { return state_->result; }
    /// Runs `callback` once when the operation finishes; at once when it already has.
    void onCompleted(std::function<void(const Handle&)> callback) const {
        if (state_->done)
            callback(*this);
        else
            state_->callbacks.push_back(std::move(callback));
    }
    /// Lets the catalogue forget the operation; the handle's values stay readable.
    void release() const {
        if (state_) state_->released = true;
    }
    bool isReleased() const { return state_ && state_->released; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.state_ == b.state_; }

    // ---- for the catalogue -------------------------------------------------------------
    static Handle create() { return Handle(std::make_shared<detail::HandleState<T>>()); }
    detail::HandleState<T>& state() const { return *state_; }
    void complete(core::OperationStatus status, std::string error = {}) const {
        if (state_->done) return;
        state_->done = true;
        state_->status = status;
        state_->error = std::move(error);
        state_->download.isDone = true;
        if (status == core::OperationStatus::Succeeded) state_->percent = 1.0f;
        auto callbacks = std::move(state_->callbacks);
        for (auto& cb : callbacks)
            cb(*this);
    }

private:
    explicit Handle(std::shared_ptr<detail::HandleState<T>> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::HandleState<T>> state_;
};

} // namespace hm::catalogue
