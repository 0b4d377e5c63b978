#pragma once
// AudioMixer: the per-World sound service. Every play, one-shot, pause, resume and stop of an
// AudioSource — and every clip that ends on its own — becomes an AudioEvent, recorded in order
// so tests can assert on what was heard, and handed to any output added with addOutput() (a
// device backend for the window build).

#include "engine/core/Ref.hpp"
#include "engine/core/Service.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm::audio {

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

    explicit AudioMixer(core::World& world) : world_(world) {}

    /// Every event since the start (or the last clear()), in order.
    const std::vector<AudioEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    /// Plays and one-shots of the clip named `clip`, in order.
    std::vector<AudioEvent> playsOf(std::string_view clip) const;
    /// Events of one kind, in order.
    std::vector<AudioEvent> eventsOf(AudioEventKind kind) const;
    /// Plays and one-shots made by sources on objects named `objectName`.
    std::vector<AudioEvent> playsFrom(std::string_view objectName) const;

    /// Also sends every event to `output` (called on the main thread as events happen).
    void addOutput(Output output) { outputs_.push_back(std::move(output)); }

    /// Sources currently playing their clip.
    std::size_t playingCount() const;

    /// Frame step 9: non-looping clips that ran out this frame stop and record an End event.
    void endFrame() override;

    // ---- for AudioSource ---------------------------------------------------------------
    /// Fills in the source's name, volume, loop, pitch, the frame and the time, then records.
    void record(AudioSource& source, AudioEvent event);
    void startedPlaying(AudioSource& source);

private:
    core::World& world_;
    std::vector<AudioEvent> events_;
    std::vector<Output> outputs_;
    std::vector<core::Ref<AudioSource>> playing_;
};

} // namespace hm::audio
