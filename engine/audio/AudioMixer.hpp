#pragma once
// AudioMixer: the per-World sound service. Every play, one-shot, pause, resume and stop of an
// AudioSource — and every clip that ends on its own — is an AudioEvent.
//
// Who hears the events:
// - Outputs added with addOutput() get each one as it happens (`--log-sounds` writes them to the
//   log).
// - recordEvents() keeps the most recent ones in a bounded ring for tests to assert on. Nothing
//   is kept unless asked: a horde plays thousands of sounds a second.
// - Sinks (the sound device of a window run, a WAV file for `--audio-out`) get the sound itself.
//   With a sink the mixer turns the events into voices (engine/audio/VoiceMixer.hpp) and, at the
//   end of every frame, mixes that frame's game time worth of sound: exactly round(time × rate)
//   frames since the start, so the same run always makes the same sound. The listener is the
//   object tagged "MainCamera"; without one every sound is heard flat.
//
// A clip sounds with its own samples when code gave it some (AudioClip::samples); otherwise the
// mixer reads "<folder>/<clip name>.wav" from its sound folders, once per clip. A clip without
// samples plays silent, with one warning. The clip's `length` stays what game logic goes by
// (isPlaying, End events); its samples only decide what is heard.

#include "engine/audio/AudioSink.hpp"
#include "engine/audio/ClipSamples.hpp"
#include "engine/audio/VoiceMixer.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {
class SceneObject;
} // namespace hm::core

namespace hm::audio {

class AudioClip;
class AudioSource;

enum class AudioEventKind { Play, OneShot, Pause, UnPause, Stop, End };

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    /// World frame count and game time (s) when it happened.
    std::uint64_t frame = 0;
    double time = 0.0;
    /// Name of the source's object.
    std::string source;
    /// Name of the clip played (the one-shot's clip for OneShot).
    std::string clip;
    /// The source's volume, clamped to 0..1 (0 when muted).
    float volume = 1.0f;
    /// The one-shot's volume scale; 1 for everything else.
    float volumeScale = 1.0f;
    bool loop = false;
    float pitch = 1.0f;
    core::Ref<AudioSource> sourceRef;

    /// volume × volumeScale.
    float loudness() const { return volume * volumeScale; }
};

class AudioMixer : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kAudio;
    using Output = std::function<void(const AudioEvent&)>;
    /// Output frames per second of every sink.
    static constexpr int kSampleRate = 44100;
    /// Events kept by recordEvents() unless told otherwise.
    static constexpr std::size_t kDefaultRecordCapacity = 4096;

    explicit AudioMixer(core::World& world);
    ~AudioMixer() override;

    // ---- events ------------------------------------------------------------------------
    /// From now on keeps the last `capacity` events (older ones are dropped first).
    /// [Limit: capacity >= 1]
    void recordEvents(std::size_t capacity = kDefaultRecordCapacity);
    /// The events kept, oldest first.
    const std::deque<AudioEvent>& events() const { return events_; }
    /// Events that no longer fit the ring.
    std::uint64_t droppedEvents() const { return dropped_; }
    void clear() { events_.clear(); }
    /// Plays and one-shots of the clip named `clip`, in order (of the events kept).
    std::vector<AudioEvent> playsOf(std::string_view clip) const;
    /// Events of one kind, in order.
    std::vector<AudioEvent> eventsOf(AudioEventKind kind) const;
    /// Plays and one-shots made by sources on objects named `objectName`.
    std::vector<AudioEvent> playsFrom(std::string_view objectName) const;

    /// Calls `output` with every event, on the main thread, as events happen.
    void addOutput(Output output) { outputs_.push_back(std::move(output)); }

    /// Sources currently playing their clip.
    std::size_t playingCount() const;

    // ---- sound -------------------------------------------------------------------------
    /// Searched in order for "<clip name>.wav".
    void addSoundFolder(std::filesystem::path folder) { folders_.push_back(std::move(folder)); }
    /// The clip named `name` plays these samples (made in code), whatever the sound folders
    /// hold; null makes it silent.
    void setSamples(const std::string& name, std::shared_ptr<const ClipSamples> samples) {
        loaded_[name] = std::move(samples);
    }
    /// Mixes into `sink` from the end of this frame on.
    void addSink(std::shared_ptr<AudioSink> sink);
    bool rendering() const { return !sinks_.empty(); }
    /// Pauses the sinks (a window that lost the focus) or resumes them.
    void setPaused(bool paused);
    /// Voices sounding now (sources' clips and one-shots).
    std::size_t voiceCount() const { return voices_.voiceCount(); }
    /// The samples a clip plays with (its own, else its file), or null (warned once).
    std::shared_ptr<const ClipSamples> samplesFor(const AudioClip& clip);

    /// Frame step 9: non-looping clips that ran out this frame stop and record an End event;
    /// with sinks, the frame's sound is mixed and written.
    void endFrame() override;

    // ---- for AudioSource ---------------------------------------------------------------
    /// True when anyone takes events (an output, the ring, a sink): else none are made.
    bool wantsEvents() const { return capacity_ > 0 || !outputs_.empty() || !sinks_.empty(); }
    /// Fills in the source's name, volume, loop, pitch, the frame and the time, then hands the
    /// event on. `clip` is what the event is about (the one-shot's clip for OneShot).
    void record(AudioSource& source, AudioEventKind kind, const AudioClip* clip, float volumeScale = 1.0f);
    void startedPlaying(AudioSource& source);

private:
    struct OneShot {
        VoiceMixer::VoiceId id = 0;
        float volumeScale = 1.0f;
    };
    struct SourceVoices {
        core::Ref<AudioSource> source;
        VoiceMixer::VoiceId clip = 0; // the source's own clip; 0 = none
        std::vector<OneShot> oneShots;
    };
    SourceVoices& voicesOf(AudioSource& source);
    void sound(AudioSource& source, AudioEventKind kind, const AudioClip* clip, float volumeScale);
    void mixFrame();
    VoiceParams paramsOf(const AudioSource& source) const;

    core::World& world_;
    std::deque<AudioEvent> events_;
    std::size_t capacity_ = 0;
    std::uint64_t dropped_ = 0;
    std::vector<Output> outputs_;
    std::vector<core::Ref<AudioSource>> playing_;

    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::shared_ptr<const ClipSamples>, std::less<>> loaded_; // null = none
    std::vector<std::shared_ptr<AudioSink>> sinks_;
    VoiceMixer voices_{kSampleRate};
    std::vector<SourceVoices> sourceVoices_;
    core::Ref<core::SceneObject> listener_;
    std::uint64_t framesMixed_ = 0;
    std::vector<float> block_;
};

} // namespace hm::audio
