#pragma once
// audio: sound for the game. AudioSource components play AudioClips; the AudioMixer service
// hears every play, one-shot, pause and stop, keeps them for tests when asked, and — in a
// window run or an offline render — mixes the clips' samples into the sound device or a file.

#include "engine/audio/ClipSamples.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/SceneObject.hpp"

#include <memory>
#include <string>

namespace hm::audio {

/// A sound asset ("audio:Name" in scene files); `name` is the text after "audio:".
class AudioClip : public core::Asset {
    HM_ASSET(AudioClip)
public:
    /// Seconds of sound at pitch 1, as game logic counts it (when a source stops playing).
    /// [Limit: >= 0]
    float length = 1.0f;
    /// The sound itself when code supplies it; otherwise the mixer finds it by the clip's name.
    std::shared_ptr<const ClipSamples> samples;
};

} // namespace hm::audio
