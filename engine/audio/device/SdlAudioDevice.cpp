/*
 * Opens one SDL playback device and feeds it by queueing instead of a callback. open() picks a
 * driver from the environment and /proc/asound/cards, starts SDL's audio subsystem and hands the
 * device id to an object whose destructor undoes both steps. After that, write() looks at the
 * queue length before it appends, and setPaused() empties the queue on each change of state.
 */
#include "engine/audio/device/SdlAudioDevice.hpp"

#include "engine/audio/AudioMixer.hpp"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hm::audio {

namespace {
constexpr int kChannels = 2;
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);

// Rounds down to whole frames; at a rate of 48000, 0.05 seconds would give 2400 frames, or 4800
// floats in stereo.
std::uint32_t framesFor(double seconds) {
    return static_cast<std::uint32_t>(seconds * AudioMixer::kSampleRate);
}
} // namespace

std::string SdlAudioDevice::chooseDriver(const Machine& m) {
    if (!m.pulseServer.empty()) return "pulseaudio";
    if (!m.runtimeDir.empty()) {
        if (m.exists(m.runtimeDir + "/pulse/native")) return "pulseaudio";
        if (m.exists(m.runtimeDir + "/pipewire-0")) return "pipewire";
    }
    // The kernel's list is not empty on a machine without cards: it then says "no soundcards", so
    // the text has to be searched as well.
    const bool cards = !m.soundCards.empty() && m.soundCards.find("no soundcards") == std::string::npos;
    return cards ? "alsa" : "";
}

core::Result<std::unique_ptr<SdlAudioDevice>> SdlAudioDevice::open() {
    if (!std::getenv("SDL_AUDIODRIVER")) {
        Machine m;
        if (const char* v = std::getenv("PULSE_SERVER")) m.pulseServer = v;
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) m.runtimeDir = v;
        std::ifstream cards("/proc/asound/cards");
        m.soundCards.assign(std::istreambuf_iterator<char>(cards), std::istreambuf_iterator<char>());
        m.exists = [](const std::string& path) {
            std::error_code ec;
            return std::filesystem::exists(path, ec);
        };
        const std::string driver = chooseDriver(m);
        if (driver.empty()) return core::fail("no sound device found (no sound server, no sound card)");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return core::fail(std::string("no audio driver: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = nullptr; // queued from the main thread
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        // The message is copied before the subsystem is shut down, since later SDL calls may
        // replace it.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return core::fail("no audio device: " + why);
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(id));
    // SDL2 opens devices paused, so nothing would be heard without this call.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlAudioDevice::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudioDevice::write(std::span<const float> stereo) {
    if (paused_ || stereo.empty()) return;
    const std::uint32_t queued = SDL_GetQueuedAudioSize(device_) / kFrameBytes;
    if (queued > framesFor(kMaxLatency)) {
        SDL_ClearQueuedAudio(device_);
        // Fall through: the queue is empty now and gets its cushion below.
    }
    // `queued` still holds the length from before the clear, so the second test is true exactly
    // when the queue was just emptied.
    if (queued == 0 || queued > framesFor(kMaxLatency)) {
        const std::vector<float> cushion(framesFor(kMinLatency) * kChannels, 0.0f);
        SDL_QueueAudio(device_, cushion.data(), static_cast<Uint32>(cushion.size() * sizeof(float)));
    }
    SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size() * sizeof(float)));
}

void SdlAudioDevice::setPaused(bool paused) {
    // A repeated call with the same state must not throw away sound that is still waiting to play.
    if (paused == paused_) return;
    paused_ = paused;
    // What was queued before the pause is stale by the time the game resumes.
    SDL_ClearQueuedAudio(device_);
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

} // namespace hm::audio
