#pragma once
// audio: sound for the game. AudioSource components play AudioClips; the AudioMixer service
// hears every play, one-shot, pause and stop. Headless (the default) the mixer only records,
// so tests assert on the sounds a scene made; a device output can listen to the same events.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/SceneObject.hpp"

#include <string>

namespace hm::audio {

/// A sound asset ("audio:Name" in scene files); `name` is the text after "audio:".
class AudioClip : public core::Asset {
    HM_ASSET(AudioClip)
public:
    /// Seconds of sound at pitch 1. [Limit: >= 0]
    float length = 1.0f;
};

} // namespace hm::audio
