#pragma once
// ParticleSystem: a particle effect. Headless it is a clock: play() runs it for `duration`
// seconds of game time (forever with `loop`), then it stops by itself; stop() ends it at once.
// The window renderer emits and draws particles while it plays and emission is on.

#include "core/Behaviour.hpp"

namespace hm {

class ParticleSystem : public Behaviour {
    HM_COMPONENT(ParticleSystem)
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    /// Length of one cycle, seconds. [Limit: > 0]
    float duration = 5.0f;
    /// Start again at the end of each cycle instead of stopping.
    bool loop = true;
    /// Start playing when the object becomes active.
    bool playOnAwake = true;
    /// Whether new particles are emitted while playing.
    bool emissionEnabled = true;
    /// Particles emitted per second while playing and emitting. [Limit: >= 0]
    float emissionRate = 10.0f;

    /// Starts from the beginning; an effect that already plays continues.
    void play();
    /// Stops at once.
    void stop();
    bool isPlaying() const { return playing_; }
    /// True while playing with emission on.
    bool isEmitting() const { return playing_ && emissionEnabled; }
    /// Seconds into the current cycle. [Range: 0..duration]
    float time() const { return time_; }
    /// Cycles started since the last play() from stopped (1 on the first).
    int cycle() const { return cycle_; }
    void setEmissionEnabled(bool on) { emissionEnabled = on; }

    void onActivate() override;
    void onUpdate() override;

private:
    bool playing_ = false;
    bool awoken_ = false;
    float time_ = 0.0f;
    int cycle_ = 0;
};

} // namespace hm
