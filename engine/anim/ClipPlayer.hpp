#pragma once
// ClipPlayer: named clips on one object, each with its own playhead, layer, speed and weight,
// mixed by cross-fades and blends. The rules, all of them:
//
// - Each clip in `clips` (plus `clip`, the default, if it is not in the list) gets a ClipState
//   named after the clip's state name (AnimationClip::stateName). States are built on first use.
// - Playing = enabled. A stopped clip has enabled false, weight 0 and time 0 (stop rewinds).
//   Time set on a stopped clip is kept: the next play/crossFade/blend starts from there.
// - play(name): enabled, weight 1 at once (any fade cancelled), every other clip of the same
//   layer stopped at once. A clip that is already playing is not rewound.
// - crossFade(name, fade): enabled, weight moves to 1; every other playing clip of ITS layer
//   moves to 0 and is stopped when it gets there. Clips of other layers are untouched.
// - blend(name, target, fade): enabled, weight moves to `target`; nothing else changes. A
//   blend to 0 leaves the clip playing at weight 0.
// - Weights move linearly at 1/fade per second: a full 0→1 swing takes `fade` seconds, a
//   half swing half as long. Calling crossFade/blend again every frame does not slow the fade
//   down. fade <= 0 applies at once.
// - Starting a stopped clip whose speed is negative and whose time is <= 0 starts it at its end
//   (time = length), so a clip with speed −1 plays backwards from the end.
// - Each animate step: time += dt × speed for every playing clip (the player must be active and
//   enabled). `time` is the unbounded playhead: for Loop, PingPong and ClampForever it keeps
//   growing past the length (normalizedTime 2.5 = halfway through the third pass; game code
//   that compares time with the length and resets it relies on this). localTime() is the
//   position inside the clip after the wrap mode.
// - Once: when the playhead reaches the end (or 0, playing backwards) the clip samples its last
//   pose, fires the events up to there, and stops (enabled false, weight 0, time 0).
// - normalizedTime = time / length (0 for a zero-length clip); setting it sets time.
// - Events fire for every playing clip whose playhead passes them, in time order per clip, after
//   all clips of the player have advanced; an event at 0 fires when the clip starts from 0.
// - Curves are written for every playing clip with weight > 0, lower layers first, so a higher
//   layer wins a field both drive.
// - Mixing transforms restrict which bones a clip drives (upper-body layers). Headless, they
//   are recorded and answered by affects(); with none the clip drives the whole object.

#include "engine/anim/AnimationClip.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/NotCopied.hpp"
#include "engine/core/Ref.hpp"
#include "engine/core/Transform.hpp"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm::anim {

class ClipPlayer;

/// One clip's playback state inside a ClipPlayer. Owned by the player; references stay valid
/// for the player's lifetime.
class ClipState {
public:
    struct Mixing {
        core::Ref<core::Transform> bone;
        bool recursive = true;
    };

    const std::string& name() const { return name_; }
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    /// Seconds (the clip's length).
    float length() const;

    WrapMode wrapMode() const { return wrapMode_; }
    /// Per-state wrap mode; starts as the clip's.
    void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
    int layer() const { return layer_; }
    /// Layers group clips for crossFade/play; higher layers override lower ones. [Limit: any int]
    void setLayer(int layer) { layer_ = layer; }
    float speed() const { return speed_; }
    /// Playback rate; 1 = normal, negative plays backwards, 0 holds.
    void setSpeed(float speed) { speed_ = speed; }

    /// Seconds along the unbounded playhead (see the rules at the top).
    float time() const { return time_; }
    void setTime(float seconds);
    float normalizedTime() const;
    /// Sets time = value × length.
    void setNormalizedTime(float value);
    /// Position inside the clip in seconds, 0..length, after the wrap mode.
    float localTime() const;

    /// Mixing weight. [0..1]
    float weight() const { return weight_; }
    /// Sets the weight at once and cancels a fade in progress. Clamped to 0..1.
    void setWeight(float weight);
    /// The weight a fade is moving towards (equals weight() when not fading).
    float targetWeight() const { return targetWeight_; }

    /// True while playing.
    bool enabled() const { return enabled_; }
    /// true starts the clip from its current time (weight unchanged); false stops it.
    void setEnabled(bool enabled);

    /// Restricts this clip to `bone` (and its descendants when `recursive`).
    void addMixingTransform(core::Transform& bone, bool recursive = true);
    void removeMixingTransform(core::Transform& bone);
    const std::vector<Mixing>& mixingTransforms() const { return mixing_; }
    /// True when this clip drives `bone`: no mixing transforms, or `bone` is one of them, or
    /// below a recursive one.
    bool affects(const core::Transform& bone) const;

private:
    friend class ClipPlayer;
    void start();
    void halt();

    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    WrapMode wrapMode_ = WrapMode::Once;
    int layer_ = 0;
    float speed_ = 1.0f;
    float time_ = 0.0f;
    float weight_ = 0.0f;
    float targetWeight_ = 0.0f;
    float fadeRate_ = 0.0f;   // weight units per second; 0 = not fading
    bool stopAtZero_ = false; // fading out by a cross-fade: stop on reaching 0
    bool enabled_ = false;
    bool fromStart_ = false; // started this frame: an event exactly at the start fires
    bool warnedCurve_ = false;
    std::vector<Mixing> mixing_;
};

/// What a clip player plays (scene-set; a spawn copies it).
struct ClipPlayerSettings {
    /// The clips this player knows.
    std::vector<std::shared_ptr<AnimationClip>> clips;
    /// The default clip (play() with no name); added to the states if not in `clips`.
    std::shared_ptr<AnimationClip> clip;
    /// Play the default clip whenever the player becomes active and enabled.
    bool playAutomatically = true;
};

namespace detail {
/// The playback: one state per clip, built on first use. A copy starts without any.
struct ClipPlayback {
    std::vector<std::unique_ptr<ClipState>> states_;
    bool statesBuilt_ = false;
    ClipState scratch_;
    std::vector<std::string> warnedNames_; // unknown names already reported once
};
} // namespace detail

class ClipPlayer : public core::Behaviour,
                   public ClipPlayerSettings,
                   private core::NotCopied<detail::ClipPlayback> {
    HM_COMPONENT(ClipPlayer)
public:
    ClipPlayer();
    ~ClipPlayer() override;

    /// The fade time crossFade and blend use when none is given, seconds.
    static constexpr float kDefaultFade = 0.3f;

    /// The state of clip `name`, or nullptr.
    ClipState* find(std::string_view name);
    const ClipState* find(std::string_view name) const;
    /// The state of clip `name`. An unknown name logs a warning (once per name) and returns a scratch state
    /// that belongs to no clip (length 0, never plays), so misuse cannot crash the game.
    ClipState& state(std::string_view name);
    ClipState& operator[](std::string_view name) { return state(name); }
    /// All states in clip order.
    std::vector<ClipState*> states();
    /// Adds (or replaces) a clip under `name` ("" = the clip's state name).
    ClipState& addClip(std::shared_ptr<AnimationClip> clip, std::string name = {});

    /// Plays the default clip. False (with a warning) when there is none.
    bool play();
    /// Plays `name` at weight 1 and stops the other clips of its layer. False when unknown.
    bool play(std::string_view name);
    /// Fades `name` in over `fade` s and fades out (then stops) the other clips of its layer.
    void crossFade(std::string_view name, float fade = kDefaultFade);
    /// Moves `name`'s weight to `targetWeight` over `fade` s without touching other clips.
    void blend(std::string_view name, float targetWeight = 1.0f, float fade = kDefaultFade);
    /// Stops clip `name` at once (weight 0, time 0).
    void stop(std::string_view name);
    /// Stops every clip.
    void stop();
    bool isPlaying(std::string_view name) const;
    /// True while any clip plays.
    bool isPlaying() const;
    /// Restricts clip `name` to `bone` (and its descendants when `recursive`).
    void addMixingTransform(std::string_view name, core::Transform& bone, bool recursive = true);

    /// Advances every playing clip by `dt` seconds, fires events and writes curves. Called by
    /// the AnimationSystem in frame step 6; tests may call it directly. [Limit: dt >= 0]
    void advance(float dt);

    void onActivate() override;
    void onDeactivate() override;

private:
    // Scene bindings: "play" (a clip name, "" = the default clip), "crossFade", "stop".
    void playOp(std::string name);
    void crossFadeOp(std::string name);
    void stopOp();
    void ensureStates();
    ClipState* findOrWarn(std::string_view name, const char* what);
};

} // namespace hm::anim
