#pragma once
// WavFile: an AudioSink that writes the mix as a 16-bit stereo WAV file. The file appears whole
// or not at all: it is written next to its target ("FILE.part") and renamed over it by
// finish(); a writer destroyed without finish() (a failed run) removes its part file.

#include "engine/audio/AudioSink.hpp"
#include "engine/core/Result.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace hm::audio {

class WavFile : public AudioSink {
public:
    /// Starts the file; fails naming the path when it cannot be written.
    static core::Result<std::unique_ptr<WavFile>> create(std::filesystem::path path, int rate);
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    void write(std::span<const float> interleavedStereo) override;
    /// Completes the header and puts the file in place. Fails (and leaves no file) on any write
    /// error since create().
    core::Result<void> finish();

    /// Frames written so far.
    std::uint64_t frames() const { return frames_; }
    const std::filesystem::path& path() const { return path_; }

private:
    WavFile(std::filesystem::path path, std::filesystem::path part, std::FILE* file, int rate);
    std::filesystem::path path_, part_;
    std::FILE* file_;
    int rate_;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace hm::audio
