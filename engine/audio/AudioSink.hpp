#pragma once
// AudioSink: where the mixed sound goes — the sound device of a window run, or a WAV file for an
// offline render (`--audio-out`). The mixer hands each frame's game time worth of sound to every
// sink, as interleaved stereo floats (left, right) in -1..1 at AudioMixer::kSampleRate.

#include <span>

namespace hm::audio {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// The next stretch of the mix: frames × 2 floats.
    virtual void write(std::span<const float> interleavedStereo) = 0;
    /// The game paused (its window lost the focus) or resumed. A device falls silent while
    /// paused; a file does not care: game time stands still.
    virtual void setPaused(bool /*paused*/) {}
};

} // namespace hm::audio
