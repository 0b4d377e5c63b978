/*
 * Writes the mix as a 16-bit stereo WAV file. create opens a .part file beside the target with a
 * header for zero frames, write appends samples and counts frames, and finish rewrites the header
 * with the real sizes and renames the file into place. The target path is untouched until that
 * rename. A failed write sets failed_, which makes later writes do nothing and finish report the
 * error.
 */
#include "engine/audio/WavFile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <vector>

namespace hm::audio {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kHeaderBytes = 44;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, kHeaderBytes> header(int rate, std::uint64_t frames) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const auto dataBytes = static_cast<std::uint32_t>(frames * kChannels * kBytesPerSample);
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size leaves out the first 8 bytes of the file, so 44 - 8 = 36 plus the data: one
    // second at 44100 Hz gives 176400 + 36.
    put32(&h[4], 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    put32(&h[16], 16);
    put16(&h[20], 1); // PCM
    put16(&h[22], kChannels);
    put32(&h[24], static_cast<std::uint32_t>(rate));
    put32(&h[28], static_cast<std::uint32_t>(rate * kChannels * kBytesPerSample));
    put16(&h[32], kChannels * kBytesPerSample);
    put16(&h[34], 8 * kBytesPerSample);
    std::copy_n("data", 4, h.begin() + 36);
    put32(&h[40], dataBytes);
    return h;
}

} // namespace

WavFile::WavFile(std::filesystem::path path, std::filesystem::path part, std::FILE* file, int rate)
    : path_(std::move(path)), part_(std::move(part)), file_(file), rate_(rate) {}

core::Result<std::unique_ptr<WavFile>> WavFile::create(std::filesystem::path path, int rate) {
    if (path.empty()) return core::fail("no file name given for the sound");
    std::filesystem::path part = path;
    part += ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return core::fail("cannot write the sound file '" + path.string() + "'");
    std::unique_ptr<WavFile> out(new WavFile(std::move(path), std::move(part), f, rate));
    const auto h = header(rate, 0);
    // A failed header write is not reported here; finish() returns the error.
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) out->failed_ = true;
    return out;
}

WavFile::~WavFile() {
    // file_ is still set only if finish() never ran; the unfinished part file is then discarded.
    if (!file_) return;
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(part_, ec);
}

void WavFile::write(std::span<const float> stereo) {
    if (!file_ || failed_) return;
    std::vector<std::uint8_t> bytes(stereo.size() * kBytesPerSample);
    for (std::size_t i = 0; i < stereo.size(); ++i) {
        // lround has no defined result for NaN, so non-finite samples become silence first.
        // Scaling by 32767 maps 1 and -1 to 32767 and -32767, within 16 bits.
        const float v = std::isfinite(stereo[i]) ? std::clamp(stereo[i], -1.0f, 1.0f) : 0.0f;
        put16(&bytes[i * 2],
              static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    frames_ += stereo.size() / kChannels;
    // The RIFF sizes are 32-bit: stop short of overflowing them rather than write a broken file.
    if (frames_ * kChannels * kBytesPerSample > 0xFFFFFF00ull) failed_ = true;
}

core::Result<void> WavFile::finish() {
    if (!file_) return core::fail("the sound file '" + path_.string() + "' is already finished");
    const auto h = header(rate_, frames_);
    // fflush brings out errors of buffered writes, such as a full disk, before the file counts as
    // good.
    const bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
                    std::fwrite(h.data(), 1, h.size(), file_) == h.size() && std::fflush(file_) == 0;
    // Closed even after a failure, and before the rename or removal.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code ec;
    if (ok && closed) {
        std::filesystem::rename(part_, path_, ec);
        if (!ec) return {};
    }
    std::filesystem::remove(part_, ec);
    return core::fail("cannot write the sound file '" + path_.string() + "'");
}

} // namespace hm::audio
