#pragma once
// The clock of one World. Game time advances by the (scaled) frame time at the start of every
// frame; the physics step is fixed.

#include <cstdint>

namespace hm::core {

struct Time {
    /// Seconds of game time since the world started, including the current frame.
    double time = 0.0;
    /// Game time of the current frame, in seconds (frame time × timeScale). [Limit: >= 0]
    float deltaTime = 0.0f;
    /// The fixed physics step in seconds. [Limit: > 0]
    float fixedDeltaTime = 0.02f;
    /// Game time of the last physics step taken.
    double fixedTime = 0.0;
    /// Frame time multiplier; 0 pauses game time and physics. [Limit: >= 0]
    float timeScale = 1.0f;
    /// Frames stepped so far; the first frame is 1.
    std::uint64_t frameCount = 0;
    /// Most physics steps one frame may take, so a long frame cannot snowball. [Limit: >= 1]
    int maxPhysicsStepsPerFrame = 10;
    /// True while behaviours' physics-step hooks and the simulation run.
    bool inPhysicsStep = false;
};

} // namespace hm::core
