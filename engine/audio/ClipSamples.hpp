#pragma once
// ClipSamples: the sound of a clip, decoded — what the mixer actually plays. Clips name their
// samples by the clip's name; the samples come from WAV files made when the content is built
// (tools/sounds) or are handed over by code (tests, synthesised clips).
//
// WAV files are content and are read as untrusted: the decoder checks every chunk size against
// the bytes there are, accepts only PCM (8, 16, 24, 32 bit) or 32-bit float in one or two
// channels at 8,000..192,000 Hz, and refuses more than kMaxSeconds of sound.

#include "engine/core/Result.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace hm::audio {

struct ClipSamples {
    /// The longest clip accepted, seconds: a music bed loops; nothing needs more.
    static constexpr double kMaxSeconds = 600.0;

    /// Frames per second. [Limit: 8000..192000]
    int rate = 44100;
    /// 1 (mono) or 2 (stereo, interleaved left, right).
    int channels = 1;
    /// Samples in -1..1, interleaved.
    std::vector<float> data;

    std::size_t frames() const { return channels > 0 ? data.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};

/// Decodes a RIFF/WAVE file's bytes. `label` (a path) names the file in error messages.
core::Result<ClipSamples> decodeWav(std::span<const std::uint8_t> bytes, const std::string& label);
/// Reads and decodes a WAV file.
core::Result<ClipSamples> readWav(const std::filesystem::path& path);

} // namespace hm::audio
