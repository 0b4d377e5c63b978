#pragma once
// AudioSource: plays one clip at a time on its object, plus any number of fire-and-forget
// one-shots.
//
// Rules:
// - play() (re)starts `clip` from 0; isPlaying() is true until stop(), pause(), or — for a
//   non-looping clip — until length / pitch seconds of game time have passed (a looping clip
//   plays until stopped). Playing with no clip, or on a source that is not active and enabled,
//   logs a warning and does nothing.
// - playOneShot(clip, scale) plays `clip` over whatever is playing at volume × scale; it does
//   not change `clip`, time() or isPlaying().
// - pause() holds time(); unPause() continues from there; play() after
//   pause() restarts from 0.
// - A source that stops being active and enabled stops its clip. playOnAwake plays `clip`
//   each time the source becomes active and enabled.
// - volume is used clamped to 0..1; the mixer records the clamped value.
// - A copy (a spawn) takes the settings; its playback starts stopped.

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <memory>

namespace hm::audio {

/// What a scene sets on an AudioSource.
struct AudioSourceSettings {
    std::shared_ptr<AudioClip> clip;
    /// Loudness before distance: 0 silent, 1 the clip as recorded.
    float volume = 1.0f;
    /// Playback rate; also scales how long a clip lasts. 0 would never end a clip.
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    /// Metres beyond which the sound is no longer heard.
    float maxDistance = 500.0f;
    /// Metres within which the sound is at full volume.
    float minDistance = 1.0f;
    /// 0 = flat 2D sound, 1 = fully positional.
    float spatialBlend = 0.0f;
};

/// Where a source is in its clip.
struct AudioSourcePlayback {
    bool playing_ = false;
    bool paused_ = false;
    double resumedAt_ = 0.0;  // game time when the current run started
    float timeBefore_ = 0.0f; // clip seconds played before the current run
};

class AudioSource : public core::Behaviour,
                    public AudioSourceSettings,
                    private core::NotCopied<AudioSourcePlayback> {
    HM_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;

    // ---- operations --------------------------------------------------------------------
    void play();
    void stop();
    void pause();
    void unPause();
    /// [Limit: volumeScale >= 0]
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Seconds into `clip` (0 when stopped).
    float time() const;
    /// Moves the play position. [Limit: 0..clip length]
    void setTime(float seconds);

    void onActivate() override;
    void onDeactivate() override;

    /// volume as heard: clamped to 0..1, 0 when muted.
    float effectiveVolume() const;

private:
    friend class AudioMixer;
    bool canPlay(const char* what);
    double now() const;
    /// True once a non-looping clip has played to its end.
    bool ranOut() const;
};

} // namespace hm::audio
