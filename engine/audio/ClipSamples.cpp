/*
 * Turns the bytes of a WAV file into floats in -1..1. readWav loads the file and passes it to
 * decodeWav, which first walks the chunk list, then checks the format it found, and only then
 * sizes the output and converts it sample by sample through sampleAt. A failed check returns an
 * error that starts with the path or label, so a caller gets either a whole clip or none.
 */
#include "engine/audio/ClipSamples.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hm::audio {

namespace {

std::uint32_t u32(const std::uint8_t* p) {
    // Built byte by byte, low byte first, so host byte order and alignment do not matter; the
    // casts keep p[3] << 24 out of the sign bit of int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

float sampleAt(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const std::uint32_t bitsOf = u32(p);
        std::memcpy(&f, &bitsOf, sizeof f);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
        // Extends the sign of a 24-bit value: 0xFFFFFF is 16777215, minus 16777216 gives -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        return static_cast<float>(static_cast<std::int32_t>(u32(p))) / 2147483648.0f;
    }
}

} // namespace

core::Result<ClipSamples> decodeWav(std::span<const std::uint8_t> bytes, const std::string& label) {
    auto bad = [&](const std::string& why) { return core::fail(label + ": " + why); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return bad("not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = u32(chunk + 4);
        // The loop condition ensures that at + 8 fits, so this subtraction cannot wrap; adding
        // size to at instead could overflow where size_t has 32 bits.
        if (size > bytes.size() - at - 8)
            return bad("chunk '" + std::string(chunk, chunk + 4) + "' runs past the end");
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return bad("format chunk too short");
            format = u16(body);
            channels = u16(body + 2);
            rate = u32(body + 4);
            bits = u16(body + 14);
            // An extensible header keeps the real format code in the first two bytes of its
            // sub-format field, at offset 24; a shorter chunk leaves 0xFFFE, which is refused
            // below.
            if (format == kFormatExtensible && size >= 26) format = u16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = bytes.subspan(at + 8, size);
            haveData = true;
        }
        // A size of 5 moves on by 14. If the last pad byte is absent, at lands one past the end
        // and the loop stops.
        at += 8 + static_cast<std::size_t>(size) + (size & 1u); // chunks are padded to even sizes
    }
    // Tested after the walk, so the two chunks may come in either order.
    if (!haveFormat) return bad("no format chunk");
    if (!haveData) return bad("no data chunk");
    const bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat)
        return bad("sample format " + std::to_string(format) + " is not PCM or float");
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return bad(std::to_string(bits) + "-bit samples are not supported");
    if (channels != 1 && channels != 2) return bad(std::to_string(channels) + " channels (only 1 or 2)");
    if (rate < 8000 || rate > 192000)
        return bad("sample rate " + std::to_string(rate) + " Hz is out of 8000..192000");

    const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * channels;
    // The checks above make frameBytes nonzero. The division drops a trailing partial frame: 10
    // bytes of 16-bit stereo, at 4 bytes a frame, make 2 frames.
    const std::size_t frames = data.size() / frameBytes;
    if (static_cast<double>(frames) / rate > ClipSamples::kMaxSeconds)
        return bad("longer than " + std::to_string(static_cast<int>(ClipSamples::kMaxSeconds)) + " s");
    ClipSamples out;
    out.rate = static_cast<int>(rate);
    out.channels = channels;
    out.data.resize(frames * channels);
    const std::size_t step = bits / 8;
    for (std::size_t i = 0; i < out.data.size(); ++i)
        out.data[i] = sampleAt(data.data() + i * step, bits, isFloat);
    return out;
}

core::Result<ClipSamples> readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::fail(path.string() + ": cannot be read");
    // A file larger than the longest clip at the richest format is refused before it is read.
    constexpr std::uintmax_t kMaxBytes =
        static_cast<std::uintmax_t>(ClipSamples::kMaxSeconds * 192000 * 2 * 4) + 4096;
    std::error_code ec;
    // If the size cannot be found out, the file is read anyway and decodeWav's own limits decide.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxBytes)
        return core::fail(path.string() + ": too large for a sound clip");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeWav(bytes, path.string());
}

} // namespace hm::audio
