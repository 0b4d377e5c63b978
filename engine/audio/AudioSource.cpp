#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace hm::audio {

namespace {
// Frame times are floats summed into a double clock: forgive the rounding when a clip's
// length is a whole number of frames.
constexpr double kEndTolerance = 1e-5;
} // namespace

const reflect::TypeInfo& AudioClip::staticType() {
    static const auto info =
        reflect::TypeBuilder<AudioClip>("AudioClip").field("length", &AudioClip::length).build();
    return info;
}

const reflect::TypeInfo& AudioSource::staticType() {
    static const auto info = reflect::TypeBuilder<AudioSource>("AudioSource")
                                 .field("clip", &AudioSource::clip)
                                 .field("volume", &AudioSource::volume)
                                 .field("pitch", &AudioSource::pitch)
                                 .field("loop", &AudioSource::loop)
                                 .field("playOnAwake", &AudioSource::playOnAwake)
                                 .field("mute", &AudioSource::mute)
                                 .field("maxDistance", &AudioSource::maxDistance)
                                 .field("minDistance", &AudioSource::minDistance)
                                 .field("spatialBlend", &AudioSource::spatialBlend)
                                 .operation("play", &AudioSource::play)
                                 .operation("stop", &AudioSource::stop)
                                 .operation("pause", &AudioSource::pause)
                                 .operation("unPause", &AudioSource::unPause)
                                 .build();
    return info;
}

AudioSource::AudioSource() {
    setHooks(None);
}

AudioSource::AudioSource(const AudioSource& other)
    : core::Behaviour(other), clip(other.clip), volume(other.volume), pitch(other.pitch), loop(other.loop),
      playOnAwake(other.playOnAwake), mute(other.mute), maxDistance(other.maxDistance),
      minDistance(other.minDistance), spatialBlend(other.spatialBlend) {
    setHooks(None);
}

AudioSource::~AudioSource() = default;

double AudioSource::now() const {
    return isLive() ? world().time().time : 0.0;
}

float AudioSource::effectiveVolume() const {
    if (mute || !std::isfinite(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

static float rate(float pitch) {
    return std::isfinite(pitch) ? std::max(pitch, 0.0f) : 0.0f;
}

bool AudioSource::ranOut() const {
    if (!playing_ || loop || !clip) return false;
    const double played = timeBefore_ + (now() - resumedAt_) * rate(pitch);
    return played + kEndTolerance >= std::max(0.0f, clip->length);
}

bool AudioSource::canPlay(const char* what) {
    if (!isLive()) return false;
    if (!isActiveAndEnabled()) {
        world().log().warning(std::string("AudioSource.") + what + ": the source on '" + object().name() +
                              "' is not active and enabled");
        return false;
    }
    return true;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    if (!clip) {
        world().log().warning("AudioSource.play: the source on '" + object().name() + "' has no clip");
        return;
    }
    playing_ = true;
    paused_ = false;
    timeBefore_ = 0.0f;
    resumedAt_ = now();
    auto& mixer = world().service<AudioMixer>();
    AudioEvent e;
    e.kind = AudioEventKind::Play;
    e.clip = clip->name;
    mixer.record(*this, std::move(e));
    mixer.startedPlaying(*this);
}

void AudioSource::stop() {
    if (!playing_ && !paused_) return;
    // A clip that already ran out ended on its own; say so rather than "stopped".
    const bool ended = ranOut();
    playing_ = paused_ = false;
    timeBefore_ = 0.0f;
    if (!isLive()) return;
    AudioEvent e;
    e.kind = ended ? AudioEventKind::End : AudioEventKind::Stop;
    e.clip = clip ? clip->name : std::string();
    world().service<AudioMixer>().record(*this, std::move(e));
}

void AudioSource::pause() {
    if (!playing_ || ranOut()) return;
    timeBefore_ = static_cast<float>(timeBefore_ + (now() - resumedAt_) * rate(pitch));
    playing_ = false;
    paused_ = true;
    AudioEvent e;
    e.kind = AudioEventKind::Pause;
    e.clip = clip ? clip->name : std::string();
    world().service<AudioMixer>().record(*this, std::move(e));
}

void AudioSource::unPause() {
    if (!paused_ || !canPlay("unPause")) return;
    paused_ = false;
    playing_ = true;
    resumedAt_ = now();
    auto& mixer = world().service<AudioMixer>();
    AudioEvent e;
    e.kind = AudioEventKind::UnPause;
    e.clip = clip ? clip->name : std::string();
    mixer.record(*this, std::move(e));
    mixer.startedPlaying(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    if (!oneShot) {
        world().log().warning("AudioSource.playOneShot: no clip given to the source on '" + object().name() +
                              "'");
        return;
    }
    AudioEvent e;
    e.kind = AudioEventKind::OneShot;
    e.clip = oneShot->name;
    e.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    world().service<AudioMixer>().record(*this, std::move(e));
}

bool AudioSource::isPlaying() const {
    return playing_ && !ranOut();
}

float AudioSource::time() const {
    if (paused_) return timeBefore_;
    if (!playing_ || !clip || ranOut()) return 0.0f;
    const float t = static_cast<float>(timeBefore_ + (now() - resumedAt_) * rate(pitch));
    const float len = std::max(0.0f, clip->length);
    return loop && len > 0.0f ? std::fmod(t, len) : std::min(t, len);
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    const float len = clip ? std::max(0.0f, clip->length) : 0.0f;
    const float t = std::clamp(seconds, 0.0f, len);
    if (paused_)
        timeBefore_ = t;
    else if (playing_) {
        timeBefore_ = t;
        resumedAt_ = now();
    }
}

void AudioSource::onActivate() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDeactivate() {
    stop();
}

} // namespace hm::audio
