#pragma once
// ParticleSystem: a particle effect. Headless it is a clock: play() runs it for `duration`
// seconds of game time (forever with `loop`), then it stops by itself; stop() ends it at once.
// The window renderer emits and draws particles while it plays and emission is on.

#include "engine/core/Behaviour.hpp"

#include <glm/glm.hpp>

namespace hm::render {

class ParticleSystem : public core::Behaviour {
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

    // How the window renderer draws the particles (headless runs only carry these).
    /// Seconds each particle lives. [Limit: > 0]
    float startLifetime = 1.0f;
    /// Initial speed, metres per second, along the object's forward axis (+Z), spread over a cone. [Limit: >=
    /// 0]
    float startSpeed = 2.0f;
    /// Width of each particle's square, metres. [Limit: > 0]
    float startSize = 0.1f;
    /// RGBA 0..1; particles fade out over their life.
    glm::vec4 startColor{1.0f};
    /// Multiple of gravity (9.81 m/s^2 down) that pulls the particles. Any value.
    float gravityModifier = 0.0f;
    /// Half-angle of the emission cone, degrees. [Limit: 0..180]
    float coneAngle = 25.0f;
    /// Most particles alive at once. [Limit: >= 0]
    int maxParticles = 1000;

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

} // namespace hm::render
