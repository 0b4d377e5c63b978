#pragma once
// VoiceMixer: the signal path under the AudioMixer. A voice is one clip playing (a source's clip
// or a one-shot); the mixer sums every voice into interleaved stereo.
//
// Per voice, per block:
// - Rate: the clip is read at pitch × clip rate / output rate frames per output frame (linear
//   interpolation); pitch 0 or less holds the voice silent. A looping voice wraps, any other
//   ends after its last frame.
// - Loudness: volume (0..1) × distance gain. The distance gain of a positional sound is 1 within
//   minDistance, minDistance / distance beyond it, and 0 past maxDistance ("no longer heard").
// - Panning: by the direction to the source along the listener's right (equal power, the centre
//   at full level in both ears). spatialBlend mixes flat (gain 1, centred) and positional.
// - Gains move linearly across a block from their last value, so a sound that starts, moves or
//   changes volume never clicks. Stereo clips keep their channels (panning weighs them).
// The sum is scaled by kMasterGain and passes a soft limiter: many voices at once saturate
// smoothly instead of wrapping.

#include "engine/audio/ClipSamples.hpp"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace hm::audio {

/// What a voice sounds like this block, from its source.
struct VoiceParams {
    /// The source's volume × a one-shot's volume scale. [Limit: 0..4]
    float volume = 1.0f;
    /// Playback rate. [Limit: >= 0]
    float pitch = 1.0f;
    /// 0 = flat, 1 = positional. [Limit: 0..1]
    float spatialBlend = 0.0f;
    /// Metres. [Limit: >= 0]
    float minDistance = 1.0f;
    /// Metres. [Limit: >= minDistance]
    float maxDistance = 500.0f;
    /// World position of the source, metres.
    glm::vec3 position{0.0f};
};

/// Who hears: the position and the right-hand direction of the listener (the main camera).
struct Listener {
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
};

class VoiceMixer {
public:
    using VoiceId = std::uint64_t;
    /// Headroom for the sum: a clip at full volume plays at half scale, so a few at once still
    /// fit below the limiter's knee.
    static constexpr float kMasterGain = 0.5f;

    /// Output frames per second. [Limit: >= 1]
    explicit VoiceMixer(int rate) : rate_(rate) {}

    /// Starts a voice at the clip's first frame, `delay` output frames into the next render;
    /// returns its id (never 0).
    VoiceId start(std::shared_ptr<const ClipSamples> clip, bool loop, const VoiceParams& params,
                  std::uint64_t delay = 0);
    void setParams(VoiceId id, const VoiceParams& params);
    /// A paused voice keeps its place and makes no sound.
    void setPaused(VoiceId id, bool paused);
    void stop(VoiceId id);
    /// True until the voice is stopped or (not looping) has played its last frame.
    bool active(VoiceId id) const;
    std::size_t voiceCount() const { return voices_.size(); }

    void setListener(const Listener& listener) { listener_ = listener; }

    /// Mixes the next out.size() / 2 frames into `out` (overwritten), interleaved left, right.
    void render(std::span<float> out);

    /// Left and right gain of a voice heard by `listener` (volume × distance × panning).
    static std::pair<float, float> gains(const VoiceParams& params, const Listener& listener);

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const ClipSamples> clip;
        double position = 0.0; // in clip frames
        bool loop = false;
        bool paused = false;
        bool fresh = true;       // no block rendered yet: start at the target gains
        std::uint64_t delay = 0; // output frames of silence before the first frame
        VoiceParams params;
        float gainL = 0.0f, gainR = 0.0f;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    /// Adds one voice's block to `out`; false once the voice has ended.
    bool mix(Voice& v, std::span<float> out) const;

    int rate_;
    VoiceId next_ = 1;
    Listener listener_;
    std::vector<Voice> voices_;
};

} // namespace hm::audio
