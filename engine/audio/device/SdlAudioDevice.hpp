#pragma once
// audio/device: the sound card. An AudioSink that queues the mixer's output on an SDL2 audio
// device (stereo float at AudioMixer::kSampleRate; SDL converts to what the hardware takes).
//
// The game pushes each frame's sound from the main thread, so nothing is shared with SDL's audio
// thread. The queue is kept between kMinLatency and kMaxLatency seconds ahead of what is heard:
// when it runs dry (a slow frame) a little silence is put in front so the next frames do not
// stutter; when it grows past the maximum (frames came faster than real time) it is cut back,
// so the sound never drifts behind the picture.

#include "engine/audio/AudioSink.hpp"
#include "engine/core/Result.hpp"

#include <cstdint>
#include <memory>

namespace hm::audio {

class SdlAudioDevice : public AudioSink {
public:
    /// Seconds of sound queued ahead of the speaker, at least and at most.
    static constexpr double kMinLatency = 0.05;
    static constexpr double kMaxLatency = 0.25;

    /// Opens the default output device. Fails naming what was missing (no audio driver, no
    /// device); the game then runs silent.
    static core::Result<std::unique_ptr<SdlAudioDevice>> open();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void write(std::span<const float> interleavedStereo) override;
    void setPaused(bool paused) override;

    /// The audio driver in use ("pulseaudio", "alsa", "dummy"...).
    const char* driverName() const;

private:
    explicit SdlAudioDevice(std::uint32_t device) : device_(device) {}
    std::uint32_t device_;
    bool paused_ = false;
};

} // namespace hm::audio
