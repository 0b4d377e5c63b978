/*
 * Works out where a source is in its clip from the game clock instead of counting frames: the
 * position is timeBefore_ plus the game time since resumedAt_ times the pitch. play, pause,
 * unPause and setTime move those two values; time and ranOut read them. Starts, stops, pauses and
 * one-shots go to the world's AudioMixer as events. Nothing here resets playing_ when a clip runs
 * out, so the flag alone does not mean sound.
 */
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
    static const auto info = reflect::TypeBuilder<AudioClip>("AudioClip")
                                 .field("length", &AudioClip::length)
                                 .range(0.0, 3600.0, "s")
                                 .build();
    return info;
}

const reflect::TypeInfo& AudioSource::staticType() {
    // A flat sound is heard up to the horizon: 100 km is a typo, not a design.
    constexpr double kFarthest = 100000.0;
    static const auto info = reflect::TypeBuilder<AudioSource>("AudioSource")
                                 .field("clip", &AudioSource::clip)
                                 .field("volume", &AudioSource::volume)
                                 .range(0.0, 1.0)
                                 .field("pitch", &AudioSource::pitch)
                                 .range(0.01, 3.0)
                                 .field("loop", &AudioSource::loop)
                                 .field("playOnAwake", &AudioSource::playOnAwake)
                                 .field("mute", &AudioSource::mute)
                                 .field("maxDistance", &AudioSource::maxDistance)
                                 .range(0.0, kFarthest, "m")
                                 .field("minDistance", &AudioSource::minDistance)
                                 .range(0.0, kFarthest, "m")
                                 .field("spatialBlend", &AudioSource::spatialBlend)
                                 .range(0.0, 1.0)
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

AudioSource::~AudioSource() = default;

double AudioSource::now() const {
    return isLive() ? world().time().time : 0.0;
}

// The finite test comes before the clamp because std::clamp hands a NaN back unchanged.
float AudioSource::effectiveVolume() const {
    if (mute || !std::isfinite(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

static float rate(float pitch) {
    return std::isfinite(pitch) ? std::max(pitch, 0.0f) : 0.0f;
}

// Compares clip seconds, not game seconds: a 3 s clip at pitch 2 has run out 1.5 s after play(),
// since 1.5 * 2 reaches 3. A clip of length 0 has run out at once. Paused and stopped sources give
// false because playing_ is off.
bool AudioSource::ranOut() const {
    if (!playing_ || loop || !clip) return false;
    const double played = timeBefore_ + (now() - resumedAt_) * rate(pitch);
    return played + kEndTolerance >= std::max(0.0f, clip->length);
}

// Returns silently when not live, as the log belongs to the world; the callers rely on this test
// before they use world() themselves.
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
    // The state is complete before the mixer is told, so it sees the new run. Calling play()
    // during a run starts over, with no Stop event for the old one.
    playing_ = true;
    paused_ = false;
    timeBefore_ = 0.0f;
    resumedAt_ = now();
    auto& mixer = world().service<AudioMixer>();
    mixer.record(*this, AudioEventKind::Play, clip.get());
    mixer.startedPlaying(*this);
}

void AudioSource::stop() {
    if (!playing_ && !paused_) return;
    // A clip that already ran out ended on its own; say so rather than "stopped".
    const bool ended = ranOut();
    // ranOut() needs playing_ still set, so the flags are cleared only after it was asked.
    playing_ = paused_ = false;
    timeBefore_ = 0.0f;
    if (!isLive()) return;
    world().service<AudioMixer>().record(*this, ended ? AudioEventKind::End : AudioEventKind::Stop,
                                         clip.get());
}

void AudioSource::pause() {
    // A clip that has run out is left as it is, so a later stop() still records End.
    if (!playing_ || ranOut()) return;
    // Banks the stretch just played: resumed at 10 s and paused at 13 s with pitch 1.5 adds 4.5
    // clip seconds.
    timeBefore_ = static_cast<float>(timeBefore_ + (now() - resumedAt_) * rate(pitch));
    playing_ = false;
    paused_ = true;
    world().service<AudioMixer>().record(*this, AudioEventKind::Pause, clip.get());
}

void AudioSource::unPause() {
    if (!paused_ || !canPlay("unPause")) return;
    paused_ = false;
    playing_ = true;
    // A new start time keeps the length of the pause out of the position.
    resumedAt_ = now();
    auto& mixer = world().service<AudioMixer>();
    mixer.record(*this, AudioEventKind::UnPause, clip.get());
    mixer.startedPlaying(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    if (!oneShot) {
        world().log().warning("AudioSource.playOneShot: no clip given to the source on '" + object().name() +
                              "'");
        return;
    }
    // A one-shot is only an event; the playback fields stay untouched. A negative or non-finite
    // scale becomes 0.
    world().service<AudioMixer>().record(*this, AudioEventKind::OneShot, oneShot.get(),
                                         std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f);
}

bool AudioSource::isPlaying() const {
    return playing_ && !ranOut();
}

float AudioSource::time() const {
    if (paused_) return timeBefore_;
    if (!playing_ || !clip || ranOut()) return 0.0f;
    const float t = static_cast<float>(timeBefore_ + (now() - resumedAt_) * rate(pitch));
    const float len = std::max(0.0f, clip->length);
    // A looping 2 s clip read after 5 s of play gives fmod(5, 2) = 1. The len test avoids fmod by
    // zero, which gives NaN.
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
        // Starts a new run from the chosen place; with the old start time, the time already
        // elapsed would be added on top.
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
