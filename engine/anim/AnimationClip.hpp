#pragma once
// anim: clip animation for a headless engine. A clip is a timeline — a length, a wrap mode,
// events that call operations on the animated object's components, and optional float curves
// that drive reflected fields (a hit flash's opacity). Bones are plain Transforms; there are no
// per-bone keyframes. ClipPlayer plays clips by name with layers, weights and cross-fades;
// Animator runs a small state machine over clips driven by named parameters. Both advance in
// frame step 6 through the AnimationSystem service.

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/SceneObject.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::anim {

/// What happens when a clip's playhead runs past either end. Scene files give the number.
enum class WrapMode : int {
    Once = 0,         ///< plays to the end, then stops (enabled false) and rewinds to 0
    Loop = 1,         ///< starts again from the other end, without stopping
    PingPong = 2,     ///< bounces between the ends
    ClampForever = 3, ///< holds the last pose and keeps playing
};

/// A call made when the playhead passes `time`: every component of the animated object that
/// has a reflected operation named `operation` gets it, with `arg` (none, int, float, bool or
/// string). The same as a button's binding, but aimed at the whole object.
struct AnimationEvent {
    static const reflect::TypeInfo& staticType();
    /// Seconds from the clip's start, within the clip (0 to its length).
    float time = 0.0f;
    /// The operation name, e.g. "SetAttackStart".
    std::string operation;
    reflect::Value arg;
};

/// A float field driven by the clip: `keys` are (time s, value) pairs in rising time order,
/// interpolated linearly and held flat outside the first/last key.
struct AnimationCurve {
    static const reflect::TypeInfo& staticType();
    /// Child path from the animated object ("" = the object itself, "Flash/Image" = a child).
    std::string path;
    /// Component type name on that object, e.g. "PlayerHitEffect".
    std::string component;
    /// A reflected float field of that component, e.g. "intensity".
    std::string field;
    std::vector<glm::vec2> keys;

    /// The value at `time` seconds (0 when there are no keys).
    float evaluate(float time) const;
};

/// A clip asset ("clip:Name" in scene files). A clip player calls it by its state name: the
/// asset name after its last '/', so "clip:Zombie/Walk" and "clip:Player/Walk" both play as
/// "Walk" on their own players.
class AnimationClip : public core::Asset {
    HM_ASSET(AnimationClip)
public:
    /// Seconds, 0 and up.
    float length = 1.0f;
    WrapMode wrapMode = WrapMode::Once;
    /// Any order; sorted by time when played.
    std::vector<AnimationEvent> events;
    std::vector<AnimationCurve> curves;

    /// The name a clip player or animator state knows this clip by.
    std::string stateName() const;
};

} // namespace hm::anim
