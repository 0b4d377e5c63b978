#pragma once
// ParticleSystem: a particle effect. The component is the effect's clock and settings: play()
// runs it for `duration` seconds of game time (forever with `loop`), then it stops by itself;
// stop() ends it at once, and its particles with it. While active and enabled it is part of the
// render scene, which emits, moves and retires the particles in the World's frame (see
// RenderScene.hpp); a window renderer only draws them.
//
// Following a moving object: the emitter is wherever its object is each frame, so an effect
// parented to a camera (rain around the player) follows that camera. With simulationSpace
// World (the default) particles already emitted stay where they are in the world and fall past
// a moving camera; with Local they move with the emitter as if painted on it.

#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <cstdint>
#include <glm/glm.hpp>

namespace hm::render {

enum class SimulationSpace : int { Local = 0, World = 1 };
/// Where new particles start: at the object's origin, spread over a cone around its forward
/// axis (+Z); or anywhere in a box centred on the origin (in the object's axes, scaled with
/// it), heading along the cone.
enum class EmitterShape : int { Cone = 0, Box = 1 };

/// A particle effect's scene-set values (ranges in ParticleSystem's reflection).
struct ParticleSystemSettings {
    /// Length of one cycle, seconds.
    float duration = 5.0f;
    /// Start again at the end of each cycle instead of stopping.
    bool loop = true;
    /// Start playing when the object first becomes active.
    bool playOnAwake = true;
    /// Whether new particles are emitted while playing.
    bool emissionEnabled = true;
    /// Particles emitted per second while playing and emitting.
    float emissionRate = 10.0f;
    /// Seconds each particle lives.
    float startLifetime = 1.0f;
    /// Initial speed, metres per second, along the emitter's forward axis (+Z), spread over the cone.
    float startSpeed = 2.0f;
    /// Width of each particle's square, metres.
    float startSize = 0.1f;
    /// RGBA 0..1; particles fade out over their life.
    glm::vec4 startColor{1.0f};
    /// Multiple of gravity (9.81 m/s^2 down) that pulls the particles; negative values lift them.
    float gravityModifier = 0.0f;
    /// Half-angle of the emission cone, degrees.
    float coneAngle = 25.0f;
    /// Most particles alive at once (the quality level may allow fewer, RenderQuality.hpp).
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::World;
    EmitterShape shape = EmitterShape::Cone;
    /// Box shape: its size along the object's x, y, z, metres.
    glm::vec3 boxSize{1.0f};
};

/// A particle effect's runtime state: its clock and its place in the render scene.
struct ParticleSystemState {
    bool playing = false;
    bool awoken = false;
    float time = 0.0f;
    int cycle = 0;
    std::uint32_t slot = UINT32_MAX; // index in the render scene's emitters while registered
};

class ParticleSystem : public core::Behaviour {
    HM_COMPONENT(ParticleSystem)
public:
    using Settings = ParticleSystemSettings;
    ParticleSystem();

    const Settings& settings() const { return settings_; }
    float duration() const { return settings_.duration; }
    void setDuration(float seconds);
    bool loop() const { return settings_.loop; }
    void setLoop(bool on) { settings_.loop = on; }
    bool playOnAwake() const { return settings_.playOnAwake; }
    void setPlayOnAwake(bool on) { settings_.playOnAwake = on; }
    bool emissionEnabled() const { return settings_.emissionEnabled; }
    void setEmissionEnabled(bool on) { settings_.emissionEnabled = on; }
    float emissionRate() const { return settings_.emissionRate; }
    void setEmissionRate(float perSecond);
    float startLifetime() const { return settings_.startLifetime; }
    void setStartLifetime(float seconds);
    float startSpeed() const { return settings_.startSpeed; }
    void setStartSpeed(float metresPerSecond);
    float startSize() const { return settings_.startSize; }
    void setStartSize(float metres);
    const glm::vec4& startColor() const { return settings_.startColor; }
    void setStartColor(const glm::vec4& rgba);
    float gravityModifier() const { return settings_.gravityModifier; }
    void setGravityModifier(float multiple);
    float coneAngle() const { return settings_.coneAngle; }
    void setConeAngle(float degrees);
    int maxParticles() const { return settings_.maxParticles; }
    void setMaxParticles(int count);
    SimulationSpace simulationSpace() const { return settings_.simulationSpace; }
    void setSimulationSpace(SimulationSpace space);
    EmitterShape shape() const { return settings_.shape; }
    void setShape(EmitterShape shape);
    const glm::vec3& boxSize() const { return settings_.boxSize; }
    void setBoxSize(const glm::vec3& metres);

    /// Starts from the beginning; an effect that already plays continues.
    void play();
    /// Stops at once; its particles vanish.
    void stop();
    bool isPlaying() const { return state_.playing; }
    /// True while playing with emission on.
    bool isEmitting() const { return state_.playing && settings_.emissionEnabled; }
    /// Seconds into the current cycle. [Range: 0..duration]
    float time() const { return state_.time; }
    /// Cycles started since the last play() from stopped (1 on the first).
    int cycle() const { return state_.cycle; }
    /// Particles alive now (0 while not part of the render scene).
    std::size_t particleCount() const;

    void onActivate() override;
    void onDeactivate() override;
    void onUpdate() override;

private:
    friend class RenderScene;
    Settings settings_;
    core::NotCopied<ParticleSystemState> state_;
};

} // namespace hm::render
