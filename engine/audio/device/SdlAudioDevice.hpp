#pragma once
// audio/device: the sound card. An AudioSink that queues the mixer's output on an SDL2 audio
// device (stereo float at AudioMixer::kSampleRate; SDL converts to what the hardware takes).
//
// Which driver: SDL_AUDIODRIVER when set; else a sound server that answers (PulseAudio, also
// what PipeWire offers; PipeWire itself), else ALSA when the machine has a sound card. With none
// of them the device is not opened at all: left to itself SDL would try each driver in turn and
// ALSA would print a page of errors about card 0 on a machine that has no card.
//
// The game pushes each frame's sound from the main thread, so nothing is shared with SDL's audio
// thread. The queue is kept between kMinLatency and kMaxLatency seconds ahead of what is heard:
// when it runs dry (a slow frame) a little silence is put in front so the next frames do not
// stutter; when it grows past the maximum (frames came faster than real time) it is cut back,
// so the sound never drifts behind the picture.

#include "engine/audio/AudioSink.hpp"
#include "engine/core/Result.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

    /// What the machine offers, for choosing a driver.
    struct Machine {
        std::string pulseServer;                        ///< $PULSE_SERVER
        std::string runtimeDir;                         ///< $XDG_RUNTIME_DIR
        std::string soundCards;                         ///< the text of /proc/asound/cards ("" when absent)
        std::function<bool(const std::string&)> exists; ///< whether a path exists
    };
    /// The driver to ask SDL for on such a machine; "" = none worth trying.
    static std::string chooseDriver(const Machine& machine);

private:
    explicit SdlAudioDevice(std::uint32_t device) : device_(device) {}
    std::uint32_t device_;
    bool paused_ = false;
};

} // namespace hm::audio
