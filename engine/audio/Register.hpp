#pragma once
// Registers the audio types with a World's type registry.

#include "engine/reflect/Registry.hpp"

namespace hm::audio {

/// Adds AudioSource and the asset kind "audio" (AudioClip).
void registerTypes(reflect::Registry& r);

} // namespace hm::audio
