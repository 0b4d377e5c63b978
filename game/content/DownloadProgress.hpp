#pragma once
// DownloadProgress: shows an integer download percentage ("42%") that a download routine writes
// into downloadProgressInput, and logs each new value once.

#include "engine/core/World.hpp"

namespace hm::game::content {

class DownloadProgress : public core::Behaviour {
    HM_COMPONENT(DownloadProgress)
public:
    /// Percentage written by a download routine. [Limit: 0..100]
    int downloadProgressInput = 0;
    /// Copy of the input, updated when the input changes.
    int downloadProgressOutput = 0;
    /// Object with the UI text that shows the percentage.
    core::Ref<core::SceneObject> Text;

    void onStart() override;
    void onUpdate() override;

private:
    int cachedDownloadProgressInput = 0;
};

} // namespace hm::game::content
