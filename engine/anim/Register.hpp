#pragma once
// Registers the animation types with a World's type registry.

#include "engine/reflect/Registry.hpp"

namespace hm::anim {

/// Adds ClipPlayer and Animator, and the asset kinds "clip" (AnimationClip) and "controller"
/// (AnimatorController).
void registerTypes(reflect::Registry& r);

} // namespace hm::anim
