/*
 * Runs the clock of a particle effect and guards its settings; the particles themselves are held
 * by the render scene. play() and stop() switch the clock, onUpdate() advances it by game time,
 * and the scene polls isPlaying() and isEmitting() to decide whether to keep, move or add
 * particles. Numeric setters store a value only once acceptsValue() has agreed to it under the
 * field's reflected name. Deactivating takes the emitter out of the scene but leaves the clock
 * where it was.
 */
#include "engine/render/ParticleSystem.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/render/RenderScene.hpp"

#include <cmath>

namespace hm::render {

const reflect::TypeInfo& ParticleSystem::staticType() {
    using P = ParticleSystem;
    // Built once, on the first call. The setters below pass these same field names to
    // acceptsValue(), so a field renamed here has to be renamed there too.
    static const auto info = reflect::TypeBuilder<P>("ParticleSystem")
                                 .field("duration", &P::duration, &P::setDuration)
                                 .above(0.0, "s")
                                 .field("loop", &P::loop, &P::setLoop)
                                 .field("playOnAwake", &P::playOnAwake, &P::setPlayOnAwake)
                                 .field("emissionEnabled", &P::emissionEnabled, &P::setEmissionEnabled)
                                 .field("emissionRate", &P::emissionRate, &P::setEmissionRate)
                                 .atLeast(0.0, "1/s")
                                 .field("startLifetime", &P::startLifetime, &P::setStartLifetime)
                                 .above(0.0, "s")
                                 .field("startSpeed", &P::startSpeed, &P::setStartSpeed)
                                 .atLeast(0.0, "m/s")
                                 .field("startSize", &P::startSize, &P::setStartSize)
                                 .atLeast(0.0, "m")
                                 .field("startColor", &P::startColor, &P::setStartColor)
                                 .range(0.0, 1.0)
                                 .field("gravityModifier", &P::gravityModifier, &P::setGravityModifier)
                                 .range(-1e3, 1e3, "g")
                                 .field("coneAngle", &P::coneAngle, &P::setConeAngle)
                                 .range(0.0, 180.0, "deg")
                                 .field("maxParticles", &P::maxParticles, &P::setMaxParticles)
                                 .range(0, 100000)
                                 .field("simulationSpace", &P::simulationSpace, &P::setSimulationSpace)
                                 .range(0, 1)
                                 .field("shape", &P::shape, &P::setShape)
                                 .range(0, 1)
                                 .field("boxSize", &P::boxSize, &P::setBoxSize)
                                 .atLeast(0.0, "m")
                                 .operation("play", &P::play)
                                 .operation("stop", &P::stop)
                                 .operation("setEmissionEnabled", &P::setEmissionEnabled)
                                 .build();
    return info;
}

ParticleSystem::ParticleSystem() {
    setHooks(Update); // the clock; the particles themselves move in the render scene
}

void ParticleSystem::setDuration(float seconds) {
    // A refused value leaves the old setting in place; the other numeric setters follow the same
    // pattern.
    if (acceptsValue("duration", seconds)) settings_.duration = seconds;
}

void ParticleSystem::setEmissionRate(float perSecond) {
    if (acceptsValue("emissionRate", perSecond)) settings_.emissionRate = perSecond;
}

void ParticleSystem::setStartLifetime(float seconds) {
    if (acceptsValue("startLifetime", seconds)) settings_.startLifetime = seconds;
}

void ParticleSystem::setStartSpeed(float metresPerSecond) {
    if (acceptsValue("startSpeed", metresPerSecond)) settings_.startSpeed = metresPerSecond;
}

void ParticleSystem::setStartSize(float metres) {
    if (acceptsValue("startSize", metres)) settings_.startSize = metres;
}

void ParticleSystem::setStartColor(const glm::vec4& rgba) {
    // All four channels are checked before anything is stored, so one bad channel cannot leave a
    // half-changed colour.
    for (int i = 0; i < 4; ++i)
        if (!acceptsValue("startColor", rgba[i])) return;
    settings_.startColor = rgba;
}

void ParticleSystem::setGravityModifier(float multiple) {
    if (acceptsValue("gravityModifier", multiple)) settings_.gravityModifier = multiple;
}

void ParticleSystem::setConeAngle(float degrees) {
    if (acceptsValue("coneAngle", degrees)) settings_.coneAngle = degrees;
}

void ParticleSystem::setMaxParticles(int count) {
    if (acceptsValue("maxParticles", count)) settings_.maxParticles = count;
}

void ParticleSystem::setSimulationSpace(SimulationSpace space) {
    // The enum is checked as its integer, because the reflected limits for this field are the
    // numbers 0 to 1.
    if (acceptsValue("simulationSpace", static_cast<int>(space))) settings_.simulationSpace = space;
}

void ParticleSystem::setShape(EmitterShape shape) {
    if (acceptsValue("shape", static_cast<int>(shape))) settings_.shape = shape;
}

void ParticleSystem::setBoxSize(const glm::vec3& metres) {
    // As with the colour, one refused axis keeps the whole previous size.
    for (int i = 0; i < 3; ++i)
        if (!acceptsValue("boxSize", metres[i])) return;
    settings_.boxSize = metres;
}

void ParticleSystem::play() {
    // Calling play() on a running effect must not rewind it, so time and cycle are touched only
    // when starting from stopped.
    if (state_.playing) return;
    state_.playing = true;
    state_.time = 0.0f;
    state_.cycle = 1;
}

void ParticleSystem::stop() {
    // The particles go at the scene's next step, which empties an emitter that is not playing. The
    // cycle count keeps its last value until the next play().
    state_.playing = false;
    state_.time = 0.0f;
}

std::size_t ParticleSystem::particleCount() const {
    // An unregistered or non-live component answers 0 here, before world() is needed.
    if (state_.slot == UINT32_MAX || !isLive()) return 0;
    const auto* scene = world().findService<RenderScene>();
    return scene ? scene->particleCount(*this) : 0;
}

void ParticleSystem::onActivate() {
    // Like an engine's "play on awake": the first activation only, not every re-activation.
    if (!state_.awoken) {
        // Set even when playOnAwake is off, so switching that on later does not start the effect
        // at a re-activation.
        state_.awoken = true;
        if (settings_.playOnAwake) play();
    }
    world().service<RenderScene>().add(*this);
}

void ParticleSystem::onDeactivate() {
    // With no render scene in the world there is no emitter to take out.
    if (auto* scene = world().findService<RenderScene>()) scene->remove(*this);
}

void ParticleSystem::onUpdate() {
    if (!state_.playing) return;
    state_.time += world().time().deltaTime;
    const float duration = settings_.duration;
    if (state_.time < duration) return;
    if (settings_.loop && duration > 0.0f) {
        // A long frame can span several cycles. With duration 2 and time 5.3, cycles is 2, time
        // becomes 1.3 and the cycle count rises by 2, so the remainder carries over and the rhythm
        // does not drift.
        const float cycles = std::floor(state_.time / duration);
        state_.time -= cycles * duration;
        state_.cycle += static_cast<int>(cycles);
    } else {
        state_.playing = false;
        // The clock rests exactly at the end instead of past it, which keeps time() within
        // 0..duration.
        state_.time = duration;
    }
}

} // namespace hm::render
