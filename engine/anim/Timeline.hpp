#pragma once
// Internal to anim: which events a playhead passes, and calling them on the animated object.

#include "engine/anim/AnimationClip.hpp"

#include <vector>

namespace hm::anim::detail {

/// The events of `clip` (played with `mode`) passed when the unbounded playhead moves from t0
/// to t1, in the order they are passed. `includeStart` also takes events exactly at t0.
/// At most `limit` firings, so a tiny looping clip cannot flood a frame.
std::vector<const AnimationEvent*> eventsPassed(const AnimationClip& clip, WrapMode mode, float t0, float t1,
                                                bool includeStart, std::size_t limit = 64);

/// Position inside a clip of `length` s after the wrap mode.
float wrapTime(float time, float length, WrapMode mode);

/// Calls `event` on every component of `object` that has the operation; warns when none has.
void fireEvent(core::SceneObject& object, const std::string& clipName, const AnimationEvent& event);

} // namespace hm::anim::detail
