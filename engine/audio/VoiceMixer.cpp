/*
 * Sums the playing voices into interleaved stereo. render clears the block, lets mix add each
 * voice at its own rate and gains, drops the voices that have ended, and last scales and limits
 * the sum. start, stop and the setters only change state that the next render reads. The voice
 * list must stay sorted by id, because find uses a binary search.
 */
#include "engine/audio/VoiceMixer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hm::audio {

namespace {

// Below the knee the mix passes unchanged; above it, it bends smoothly towards full scale.
constexpr float kKnee = 0.8f;
// A one-shot's volume scale may boost its source's volume (1.5 in places); past this it is a
// mistake, not a mix.
constexpr float kMaxVolume = 4.0f;

// tanh has slope 1 at 0, so the curve joins the straight part without a corner and stays within
// full scale: 1.0 gives 0.8 + 0.2 * tanh(1), about 0.952.
float limit(float x) {
    const float a = std::abs(x);
    if (a <= kKnee) return x;
    const float room = 1.0f - kKnee;
    const float bent = kKnee + room * std::tanh((a - kKnee) / room);
    return x < 0.0f ? -bent : bent;
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace

std::pair<float, float> VoiceMixer::gains(const VoiceParams& p, const Listener& listener) {
    const float volume = std::clamp(finiteOr(p.volume, 0.0f), 0.0f, kMaxVolume);
    const float blend = std::clamp(finiteOr(p.spatialBlend, 0.0f), 0.0f, 1.0f);
    float distanceGain = 1.0f, pan = 0.0f;
    if (blend > 0.0f) {
        const glm::vec3 to = p.position - listener.position;
        const float d = glm::length(to);
        const float minD = std::max(finiteOr(p.minDistance, 1.0f), 0.0f);
        const float maxD = std::max(finiteOr(p.maxDistance, 500.0f), minD);
        // A NaN distance would fail both comparisons and keep full gain, hence the explicit test.
        if (!std::isfinite(d) || d > maxD)
            distanceGain = 0.0f;
        else if (d > minD)
            distanceGain = minD / d;
        const float rightLen = glm::length(listener.right);
        // Too close to the listener, or without a usable right vector, there is no direction to
        // work out, so the sound stays centred.
        if (d > 1e-4f && std::isfinite(d) && rightLen > 1e-6f)
            pan = std::clamp(glm::dot(to / d, listener.right / rightLen), -1.0f, 1.0f);
    }
    // Equal-power panning scaled so the centre is at full level: cos and sin of the angle,
    // times sqrt(2), capped at 1.
    const float angle = (pan * blend + 1.0f) * 0.25f * 3.14159265f;
    // Dead ahead the angle is 45 degrees and both sides come to 1; fully right it is 90, giving 0
    // and 1.414, capped to 1.
    const float left = std::min(1.0f, std::cos(angle) * 1.41421356f);
    const float right = std::min(1.0f, std::sin(angle) * 1.41421356f);
    const float g = volume * (1.0f - blend + blend * distanceGain);
    return {g * left, g * right};
}

VoiceMixer::VoiceId VoiceMixer::start(std::shared_ptr<const ClipSamples> clip, bool loop,
                                      const VoiceParams& params, std::uint64_t delay) {
    Voice v;
    v.id = next_++;
    v.delay = delay;
    v.clip = std::move(clip);
    v.loop = loop;
    v.params = params;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// Voices are appended with rising ids and removed in place, so the list stays sorted by id.
const VoiceMixer::Voice* VoiceMixer::find(VoiceId id) const {
    auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                               [](const Voice& v, VoiceId want) { return v.id < want; });
    return it != voices_.end() && it->id == id ? &*it : nullptr;
}

VoiceMixer::Voice* VoiceMixer::find(VoiceId id) {
    return const_cast<Voice*>(std::as_const(*this).find(id));
}

void VoiceMixer::setParams(VoiceId id, const VoiceParams& params) {
    if (Voice* v = find(id)) v->params = params;
}

void VoiceMixer::setPaused(VoiceId id, bool paused) {
    if (Voice* v = find(id)) v->paused = paused;
}

void VoiceMixer::stop(VoiceId id) {
    // Erasing shifts the later voices down and keeps their order; moving the last voice into the
    // gap would break find.
    if (const Voice* v = find(id)) voices_.erase(voices_.begin() + (v - voices_.data()));
}

bool VoiceMixer::active(VoiceId id) const {
    return find(id) != nullptr;
}

bool VoiceMixer::mix(Voice& v, std::span<float> out) const {
    const ClipSamples* clip = v.clip.get();
    const std::size_t frames = out.size() / 2;
    const std::size_t clipFrames = clip ? clip->frames() : 0;
    // A voice with no usable samples ends here, as start() takes the clip unchecked.
    if (clipFrames == 0 || clip->rate <= 0) return false;
    const auto [targetL, targetR] = gains(v.params, listener_);
    if (v.fresh) {
        v.gainL = targetL;
        v.gainR = targetR;
        v.fresh = false;
    }
    const float pitch = finiteOr(v.params.pitch, 0.0f);
    if (v.delay >= frames || v.paused || pitch <= 0.0f) {
        // With 480-frame blocks a delay of 1000 falls to 520, then 40, and the voice starts at
        // frame 40 of the third block. The delay runs down while paused too.
        v.delay -= std::min<std::uint64_t>(v.delay, frames);
        v.gainL = targetL;
        v.gainR = targetR;
        return true;
    }
    // A 22050 Hz clip at pitch 1 into 44100 Hz output advances 0.5 clip frames per output frame.
    const double step = static_cast<double>(pitch) * clip->rate / rate_;
    const float* data = clip->data.data();
    const int channels = clip->channels;
    const float dL = (targetL - v.gainL) / static_cast<float>(std::max<std::size_t>(frames, 1));
    const float dR = (targetR - v.gainR) / static_cast<float>(std::max<std::size_t>(frames, 1));
    float gL = v.gainL, gR = v.gainR;
    const double end = static_cast<double>(clipFrames);
    bool alive = true;
    const auto first = static_cast<std::size_t>(v.delay);
    v.delay = 0;
    for (std::size_t i = first; i < frames; ++i) {
        if (v.position >= end) {
            if (!v.loop) {
                alive = false;
                break;
            }
            // fmod keeps the fraction, so the loop stays in time, and copes with a step longer
            // than the clip.
            v.position = std::fmod(v.position, end);
        }
        const auto i0 = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        std::size_t i1 = i0 + 1;
        // The last frame has no successor: a loop blends into frame 0, any other voice holds its
        // last sample.
        if (i1 >= clipFrames) i1 = v.loop ? 0 : i0;
        gL += dL;
        gR += dR;
        if (channels == 1) {
            const float s = data[i0] + (data[i1] - data[i0]) * frac;
            out[2 * i] += s * gL;
            out[2 * i + 1] += s * gR;
        } else {
            const float l = data[2 * i0] + (data[2 * i1] - data[2 * i0]) * frac;
            const float r = data[2 * i0 + 1] + (data[2 * i1 + 1] - data[2 * i0 + 1]) * frac;
            out[2 * i] += l * gL;
            out[2 * i + 1] += r * gR;
        }
        v.position += step;
    }
    // Storing the exact target stops rounding in the per-frame steps from carrying into the next
    // block.
    v.gainL = targetL;
    v.gainR = targetR;
    // A voice that used up its last frame with this block is dropped now, not one render later.
    return alive && (v.loop || v.position < end);
}

void VoiceMixer::render(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    std::erase_if(voices_, [&](Voice& v) { return !mix(v, out); });
    for (float& s : out)
        s = limit(s * kMasterGain);
}

} // namespace hm::audio
