#pragma once
// AsyncOperation: a handle on work that finishes in a later frame (a scene load, a download).
// Copies share one state; the work's owner updates it, callers poll it or await it from a
// routine with waitFor(op). Completed callbacks run on the main thread, at once when the
// operation is already done.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hm::core {

enum class OperationStatus { None, Succeeded, Failed };

class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<State>()) {}

    bool isDone() const { return state_->done; }
    /// 0..1.
    float progress() const { return state_->progress; }
    OperationStatus status() const { return state_->status; }
    const std::string& error() const { return state_->error; }
    bool valid() const { return static_cast<bool>(state_); }

    /// Runs `callback` once the operation is done; at once when it already is.
    void onCompleted(std::function<void(const AsyncOperation&)> callback) const {
        if (state_->done)
            callback(*this);
        else
            state_->callbacks.push_back(std::move(callback));
    }

    // ---- for the owner of the work -----------------------------------------------------
    void setProgress(float p) const { state_->progress = p; }
    void complete(OperationStatus status = OperationStatus::Succeeded, std::string error = {}) const {
        if (state_->done) return;
        state_->done = true;
        state_->status = status;
        state_->error = std::move(error);
        if (status == OperationStatus::Succeeded) state_->progress = 1.0f;
        auto callbacks = std::move(state_->callbacks);
        for (auto& cb : callbacks)
            cb(*this);
    }

    friend bool operator==(const AsyncOperation& a, const AsyncOperation& b) { return a.state_ == b.state_; }

private:
    struct State {
        bool done = false;
        float progress = 0.0f;
        OperationStatus status = OperationStatus::None;
        std::string error;
        std::vector<std::function<void(const AsyncOperation&)>> callbacks;
    };
    std::shared_ptr<State> state_;
};

} // namespace hm::core
