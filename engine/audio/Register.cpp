/*
 * Hands the audio component and its clip asset to a type registry.
 */
#include "engine/audio/Register.hpp"

#include "engine/audio/AudioSource.hpp"

namespace hm::audio {

void registerTypes(reflect::Registry& r) {
    r.add<AudioSource>();
    r.addAsset<AudioClip>("audio");
}

} // namespace hm::audio
