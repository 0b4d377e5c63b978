#include "engine/render/ParticleSystem.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <cmath>

namespace hm::render {

const reflect::TypeInfo& ParticleSystem::staticType() {
    static const auto info = reflect::TypeBuilder<ParticleSystem>("ParticleSystem")
                                 .field("duration", &ParticleSystem::duration)
                                 .field("loop", &ParticleSystem::loop)
                                 .field("playOnAwake", &ParticleSystem::playOnAwake)
                                 .field("emissionEnabled", &ParticleSystem::emissionEnabled)
                                 .field("emissionRate", &ParticleSystem::emissionRate)
                                 .field("startLifetime", &ParticleSystem::startLifetime)
                                 .field("startSpeed", &ParticleSystem::startSpeed)
                                 .field("startSize", &ParticleSystem::startSize)
                                 .field("startColor", &ParticleSystem::startColor)
                                 .field("gravityModifier", &ParticleSystem::gravityModifier)
                                 .field("coneAngle", &ParticleSystem::coneAngle)
                                 .field("maxParticles", &ParticleSystem::maxParticles)
                                 .operation("play", &ParticleSystem::play)
                                 .operation("stop", &ParticleSystem::stop)
                                 .operation("setEmissionEnabled", &ParticleSystem::setEmissionEnabled)
                                 .build();
    return info;
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : core::Behaviour(other), duration(other.duration), loop(other.loop), playOnAwake(other.playOnAwake),
      emissionEnabled(other.emissionEnabled), emissionRate(other.emissionRate),
      startLifetime(other.startLifetime), startSpeed(other.startSpeed), startSize(other.startSize),
      startColor(other.startColor), gravityModifier(other.gravityModifier), coneAngle(other.coneAngle),
      maxParticles(other.maxParticles) {}

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0.0f;
    cycle_ = 1;
}

void ParticleSystem::stop() {
    playing_ = false;
    time_ = 0.0f;
}

void ParticleSystem::onActivate() {
    // Like an engine's "play on awake": the first activation only, not every re-activation.
    if (!awoken_) {
        awoken_ = true;
        if (playOnAwake) play();
    }
}

void ParticleSystem::onUpdate() {
    if (!playing_) return;
    time_ += world().time().deltaTime;
    if (time_ < duration) return;
    if (loop && duration > 0.0f) {
        const float cycles = std::floor(time_ / duration);
        time_ -= cycles * duration;
        cycle_ += static_cast<int>(cycles);
    } else {
        playing_ = false;
        time_ = duration;
    }
}

} // namespace hm::render
