#pragma once
// Animator: a small animation state machine. A controller asset declares named parameters and,
// per layer, states (each plays a clip) and transitions guarded by parameter conditions and an
// optional exit time. Game code sets parameters and may jump to a state by name; clip events of
// the playing states call operations on the object's components (e.g. "SetAttackStart").
//
// Rules:
// - Parameters take the controller's defaults the first time the animator is used. Unknown
//   names (or the wrong type) log a warning and change nothing; reads of them return 0/false.
// - Assigning another controller takes its parameter defaults and enters its default states
//   the next time the animator is used.
// - A trigger stays set until a transition that tests it fires (which clears it) or
//   resetTrigger().
// - Every time the animator becomes active and enabled, each layer enters its default state
//   (the first state when none is named) from time 0; parameters keep their values.
// - Each animate step, per layer: the playing state(s) advance by dt × animator speed × state
//   speed; then, unless a transition is running, the first transition whose conditions all hold
//   (and whose exit time, if any, the state's normalised time has reached) starts. "Any"-state
//   transitions (from "" or "Any") are tried before the current state's own, and never lead to
//   the state that is already current. A transition of duration 0 switches at once; otherwise
//   currentState() stays the old state until `duration` seconds have passed, and both states'
//   clips play meanwhile.
// - State time is unbounded; normalizedTime = time / clip length (a state without a clip
//   counts as 1 s long). Events follow the clip's wrap mode: a Loop clip fires them every pass,
//   a non-looping clip once.
// - play(state, layer, normalizedTime) switches at once and cancels a running transition.
//   layer -1 = the first layer that has the state; normalizedTime = kKeepTime starts from 0,
//   or leaves the time alone when that state is already current.
// - A blend-tree state (one with `motions`) plays all its motions at once, in step: one
//   normalised time, advancing by dt × speeds / the weighted mean of the motions' lengths. The
//   weights come from the float parameter `blendParameter` (and `blendParameterY`, for a 2D
//   tree) and sum to 1: along one axis, the two motions either side of the value share it
//   linearly (the end motion takes all beyond the ends); in 2D, by gradient bands (each
//   motion's weight falls from 1 at its position to 0 at each other motion's, taking the
//   smallest; then normalised). Events fire for every motion with weight > 0.
// - The pose: after each step the curves of every clip played (a transition's two states
//   weighted by its progress, a blend tree's motions by their weights) are written, blended
//   by weight, with higher layers overriding lower ones; a target no clip drives any more is
//   given back the value it had before (engine/anim/PoseWriter.hpp). Besides a component's
//   float field, a curve may drive a Transform axis: component "Transform", field
//   "localPosition.x", "localEulerAngles.y" (degrees), "localScale.z" and the like.

#include "engine/anim/AnimationClip.hpp"
#include "engine/anim/PoseWriter.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::anim {

/// Scene files give the number.
enum class AnimatorParameterType : int { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

struct AnimatorParameter {
    static const reflect::TypeInfo& staticType();
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// Initial value; for Bool and Trigger non-zero is true, Int rounds.
    float defaultValue = 0.0f;
};

/// Scene files give the number.
enum class AnimatorConditionMode : int {
    If = 0,       ///< bool or trigger is set
    IfNot = 1,    ///< bool is clear
    Greater = 2,  ///< float/int > threshold
    Less = 3,     ///< float/int < threshold
    Equals = 4,   ///< int == threshold
    NotEqual = 5, ///< int != threshold
};

struct AnimatorCondition {
    static const reflect::TypeInfo& staticType();
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    static const reflect::TypeInfo& staticType();
    /// Source state name; "" or "Any" = from any state.
    std::string from;
    std::string to;
    /// All must hold. A transition with neither conditions nor exit time never fires.
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state from which the transition may fire, 0 and up.
    float exitTime = 1.0f;
    /// Seconds of cross-fade, 0 and up.
    float duration = 0.25f;
    /// Normalised time the destination state starts at, 0 and up.
    float offset = 0.0f;
};

/// One clip of a blend-tree state, at the point of the parameter space where it plays alone.
struct AnimatorMotion {
    static const reflect::TypeInfo& staticType();
    std::shared_ptr<AnimationClip> clip;
    /// (blendParameter, blendParameterY) values; y is not used by a 1D tree.
    glm::vec2 position{0.0f};
};

struct AnimatorState {
    static const reflect::TypeInfo& staticType();
    std::string name;
    /// The clip of a plain state; not used by a blend tree.
    std::shared_ptr<AnimationClip> clip;
    /// Playback rate multiplier, any value; negative plays backwards.
    float speed = 1.0f;
    /// A blend tree when not empty: these clips play together, weighted by the parameters.
    std::vector<AnimatorMotion> motions;
    /// Float parameter giving x of the point blended at.
    std::string blendParameter;
    /// Float parameter giving y; "" makes the tree 1D, along x.
    std::string blendParameterY;
};

/// A clip an animator plays, with its share of the pose.
struct AnimatorClipWeight {
    int layer = 0;
    /// The state playing it.
    std::string state;
    std::shared_ptr<AnimationClip> clip;
    /// 0..1: the state's share in a running transition times the clip's share in its tree.
    float weight = 0.0f;
    /// Seconds inside the clip, after its wrap mode.
    float time = 0.0f;
};

struct AnimatorLayer {
    static const reflect::TypeInfo& staticType();
    std::string name;
    /// Entered when the animator starts; "" = the first state.
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
};

/// A controller asset ("controller:Name" in scene files).
class AnimatorController : public core::Asset {
    HM_ASSET(AnimatorController)
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
};

/// What an animator plays (scene-set; a spawn copies it).
struct AnimatorSettings {
    std::shared_ptr<AnimatorController> controller;
    /// Playback rate of every layer, 0 (held) and up; states play backwards by their own speed.
    float speed = 1.0f;
};

namespace detail {
struct AnimatorParam {
    std::string name;
    AnimatorParameterType type;
    float f = 0.0f;
    int i = 0;
    bool b = false;
};
struct AnimatorPlaying {
    int state = -1; // index into the layer's states
    float time = 0.0f;
    bool fromStart = false;
};
struct AnimatorLayerRun {
    AnimatorPlaying current;
    AnimatorPlaying next;
    float transitionTime = 0.0f;
    float transitionDuration = 0.0f;
};
/// Parameters and the states being played. A copy starts with neither: it takes the
/// controller's defaults and enters the default states when first used.
struct AnimatorRun {
    mutable std::vector<AnimatorParam> params_;
    mutable bool paramsReady_ = false;
    mutable const AnimatorController* paramsFor_ = nullptr; // rebuilt when the controller changes
    const AnimatorController* layersFor_ = nullptr;
    std::vector<AnimatorLayerRun> layers_;
    PoseWriter pose_;
};
} // namespace detail

class Animator : public core::Behaviour,
                 public AnimatorSettings,
                 private core::NotCopied<detail::AnimatorRun> {
    HM_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    /// play()'s default normalised time: start from 0, or keep the time of the current state.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;
    void setBool(const std::string& name, bool value);
    /// A bool's value, or whether a trigger is set.
    bool getBool(const std::string& name) const;
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;
    bool hasParameter(std::string_view name) const;

    /// Switches `layer` (-1 = the first layer with that state) to `state` now. False (with a
    /// warning) when no such state.
    bool play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    /// Starts a transition of `duration` seconds to `state` on `layer` (-1 = first with it).
    bool crossFade(std::string_view state, float duration, int layer = -1);

    int layerCount() const;
    /// "" when the layer does not exist or the animator has not started.
    const std::string& currentState(int layer = 0) const;
    /// The state a running transition leads to, "" when none.
    const std::string& nextState(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    /// Normalised time of the current state (unbounded).
    float normalizedTime(int layer = 0) const;
    /// Every clip playing now with its weight, layer by layer (the pose's ingredients).
    std::vector<AnimatorClipWeight> playingClips() const;

    /// Advances by `dt` seconds: states, transitions, events. Called by the AnimationSystem in
    /// frame step 6. [Limit: dt >= 0]
    void advance(float dt);

    void onActivate() override;
    void onDeactivate() override;

private:
    // Scene bindings: "setTrigger", "resetTrigger", "play" (a state name).
    void setTriggerOp(std::string name);
    void resetTriggerOp(std::string name);
    void playOp(std::string name);

    using Param = detail::AnimatorParam;
    using Playing = detail::AnimatorPlaying;
    using LayerRun = detail::AnimatorLayerRun;

    void ensureParams() const;
    Param* param(std::string_view name, AnimatorParameterType type, const char* what,
                 bool triggerOk = false) const;
    void enterDefaults();
    // Enters the default states when the controller was (re)assigned since they were entered.
    void sync() const;
    int findState(int layer, std::string_view name) const;
    int resolveLayer(std::string_view state, int layer, const char* what) const;
    bool conditionsHold(const AnimatorTransition& t, const Playing& from, int layer) const;
    void startTransition(int layer, int to, float duration, float offset);
    // The share of each of a state's clips: {1} for a plain state, a tree's motion weights.
    std::vector<float> clipShares(const AnimatorState& s) const;
    void writePose();
};

} // namespace hm::anim
