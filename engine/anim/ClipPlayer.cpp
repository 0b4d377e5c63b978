/*
 * Keeps one playback state per clip name and moves the enabled ones forward in a single step.
 * play(), crossFade(), blend() and stop() change just the states; advance() later turns them into
 * field writes and events. Its passes run in a fixed order: fades and playheads, curves by layer,
 * halting of finished clips, and event handlers last, since the player may be gone after one of
 * them. Lookups by name go through find(), which builds the states on first use.
 */
#include "engine/anim/ClipPlayer.hpp"

#include "engine/anim/AnimationSystem.hpp"
#include "engine/anim/Timeline.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace hm::anim {

// ---- ClipState ------------------------------------------------------------------------------

float ClipState::length() const {
    return clip_ ? std::max(0.0f, clip_->length) : 0.0f;
}

// NaN and infinity are dropped and the old time stays, since one bad value would carry into each
// later playhead step.
void ClipState::setTime(float seconds) {
    if (std::isfinite(seconds)) time_ = seconds;
}

float ClipState::normalizedTime() const {
    const float len = length();
    return len > 0.0f ? time_ / len : 0.0f;
}

void ClipState::setNormalizedTime(float value) {
    setTime(value * length());
}

float ClipState::localTime() const {
    return detail::wrapTime(time_, length(), wrapMode_);
}

// stopAtZero_ is cleared too, so a clip that a cross-fade was removing stays enabled after its
// weight is set by hand, even to 0. A NaN or infinite weight counts as 0.
void ClipState::setWeight(float weight) {
    weight_ = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
    targetWeight_ = weight_;
    fadeRate_ = 0.0f;
    stopAtZero_ = false;
}

void ClipState::setEnabled(bool enabled) {
    if (enabled)
        start();
    else
        halt();
}

// Does nothing while already playing, which is what keeps play(), crossFade() and blend() from
// rewinding a running clip. Without a clip the state can't be enabled, so the scratch state from
// ClipPlayer::state() stays idle.
void ClipState::start() {
    if (enabled_ || !clip_) return;
    enabled_ = true;
    if (speed_ < 0.0f && time_ <= 0.0f) time_ = length();
    fromStart_ = true;
}

void ClipState::halt() {
    enabled_ = false;
    weight_ = targetWeight_ = 0.0f;
    fadeRate_ = 0.0f;
    stopAtZero_ = false;
    time_ = 0.0f;
    fromStart_ = false;
}

void ClipState::addMixingTransform(core::Transform& bone, bool recursive) {
    for (auto& m : mixing_)
        if (m.bone.get() == &bone) {
            m.recursive = recursive;
            return;
        }
    mixing_.push_back({core::Ref<core::Transform>(bone), recursive});
}

void ClipState::removeMixingTransform(core::Transform& bone) {
    std::erase_if(mixing_, [&](const Mixing& m) { return m.bone.get() == &bone; });
}

// Entries whose bone no longer exists are skipped and don't count as a restriction, so once all
// listed bones are gone the clip drives every bone, as with an empty list.
bool ClipState::affects(const core::Transform& bone) const {
    bool any = false;
    for (const auto& m : mixing_) {
        const core::Transform* t = m.bone.get();
        if (!t) continue;
        any = true;
        if (t == &bone) return true;
        if (m.recursive && bone.object().isChildOf(t->object())) return true;
    }
    return !any;
}

// ---- ClipPlayer -----------------------------------------------------------------------------

const reflect::TypeInfo& ClipPlayer::staticType() {
    static const auto info = reflect::TypeBuilder<ClipPlayer>("ClipPlayer")
                                 .field("clips", &ClipPlayer::clips)
                                 .field("clip", &ClipPlayer::clip)
                                 .field("playAutomatically", &ClipPlayer::playAutomatically)
                                 .operation("play", &ClipPlayer::playOp)
                                 .operation("crossFade", &ClipPlayer::crossFadeOp)
                                 .operation("stop", &ClipPlayer::stopOp)
                                 .build();
    return info;
}

ClipPlayer::ClipPlayer() {
    setHooks(None);
}

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::ensureStates() {
    if (statesBuilt_) return;
    // Set before the loop because find() calls ensureStates() again; set later, the two would
    // recurse without end.
    statesBuilt_ = true;
    for (const auto& c : clips)
        if (c && !find(c->stateName())) addClip(c);
    if (clip && !find(clip->stateName())) addClip(clip);
}

// Replacing a clip reuses the existing state object, so pointers to it stay valid and its layer,
// speed and mixing bones carry over, while playback is halted. The search walks states_ directly,
// so adding a clip doesn't trigger the lazy build.
ClipState& ClipPlayer::addClip(std::shared_ptr<AnimationClip> newClip, std::string name) {
    if (name.empty() && newClip) name = newClip->stateName();
    ClipState* s = nullptr;
    for (auto& st : states_)
        if (st->name_ == name) s = st.get();
    if (!s) {
        states_.push_back(std::make_unique<ClipState>());
        s = states_.back().get();
        s->name_ = name;
    }
    s->halt();
    s->clip_ = std::move(newClip);
    s->wrapMode_ = s->clip_ ? s->clip_->wrapMode : WrapMode::Once;
    return *s;
}

ClipState* ClipPlayer::find(std::string_view name) {
    ensureStates();
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

const ClipState* ClipPlayer::find(std::string_view name) const {
    return const_cast<ClipPlayer*>(this)->find(name);
}

// warnedNames_ is shared by all callers, so a name reported by play() isn't reported again by
// stop(). A player that isn't live returns before the name is recorded, which leaves the warning
// for a later call.
ClipState* ClipPlayer::findOrWarn(std::string_view name, const char* what) {
    if (ClipState* s = find(name)) return s;
    if (!isLive()) return nullptr;
    if (std::find(warnedNames_.begin(), warnedNames_.end(), name) != warnedNames_.end()) return nullptr;
    warnedNames_.emplace_back(name);
    world().log().warning(std::string(what) + ": '" + object().name() + "' has no clip named '" +
                          std::string(name) + "'");
    return nullptr;
}

ClipState& ClipPlayer::state(std::string_view name) {
    if (ClipState* s = findOrWarn(name, "ClipPlayer")) return *s;
    scratch_ = ClipState{};
    scratch_.name_ = std::string(name);
    return scratch_;
}

std::vector<ClipState*> ClipPlayer::states() {
    ensureStates();
    std::vector<ClipState*> out;
    for (auto& s : states_)
        out.push_back(s.get());
    return out;
}

bool ClipPlayer::play() {
    if (!clip) {
        if (isLive()) world().log().warning("ClipPlayer: '" + object().name() + "' has no default clip");
        return false;
    }
    return play(clip->stateName());
}

bool ClipPlayer::play(std::string_view name) {
    ClipState* s = findOrWarn(name, "ClipPlayer.play");
    if (!s || !s->clip_) return false;
    for (auto& o : states_)
        if (o.get() != s && o->layer_ == s->layer_ && o->enabled_) o->halt();
    // A clip that is fading out is still enabled, so start() leaves it as it is and setWeight() is
    // what cancels the fade and its pending stop.
    s->start();
    s->setWeight(1.0f);
    return true;
}

void ClipPlayer::crossFade(std::string_view name, float fade) {
    ClipState* s = findOrWarn(name, "ClipPlayer.crossFade");
    if (!s || !s->clip_) return;
    // Weight units per second: a fade of 0.5 gives 2, so going from 0.5 to 1 takes 0.25 s. A zero,
    // negative or non-finite fade gives 0, which here means an immediate change.
    const float rate = (std::isfinite(fade) && fade > 0.0f) ? 1.0f / fade : 0.0f;
    for (auto& o : states_) {
        if (o.get() == s || o->layer_ != s->layer_ || !o->enabled_) continue;
        if (rate == 0.0f || o->weight_ <= 0.0f) {
            o->halt();
            continue;
        }
        o->targetWeight_ = 0.0f;
        o->fadeRate_ = rate;
        o->stopAtZero_ = true;
    }
    s->start();
    s->stopAtZero_ = false;
    s->targetWeight_ = 1.0f;
    s->fadeRate_ = rate;
    if (rate == 0.0f || s->weight_ == 1.0f) s->setWeight(1.0f);
}

void ClipPlayer::blend(std::string_view name, float targetWeight, float fade) {
    ClipState* s = findOrWarn(name, "ClipPlayer.blend");
    if (!s || !s->clip_) return;
    const float target = std::isfinite(targetWeight) ? std::clamp(targetWeight, 0.0f, 1.0f) : 0.0f;
    const float rate = (std::isfinite(fade) && fade > 0.0f) ? 1.0f / fade : 0.0f;
    s->start();
    // Takes the clip back from a cross-fade that was fading it out; left set, a blend to 0 would
    // end in a halt.
    s->stopAtZero_ = false;
    s->targetWeight_ = target;
    s->fadeRate_ = rate;
    if (rate == 0.0f || s->weight_ == target) s->setWeight(target);
}

void ClipPlayer::stop(std::string_view name) {
    if (ClipState* s = findOrWarn(name, "ClipPlayer.stop")) s->halt();
}

void ClipPlayer::stop() {
    ensureStates();
    for (auto& s : states_)
        s->halt();
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    const ClipState* s = find(name);
    return s && s->enabled_;
}

bool ClipPlayer::isPlaying() const {
    const_cast<ClipPlayer*>(this)->ensureStates();
    for (const auto& s : states_)
        if (s->enabled_) return true;
    return false;
}

void ClipPlayer::addMixingTransform(std::string_view name, core::Transform& bone, bool recursive) {
    if (ClipState* s = findOrWarn(name, "ClipPlayer.addMixingTransform"))
        s->addMixingTransform(bone, recursive);
}

void ClipPlayer::advance(float dt) {
    ensureStates();
    // Written as a negated comparison so that NaN also becomes 0; a plain dt < 0.0f test would let
    // it through.
    if (!(dt >= 0.0f)) dt = 0.0f;
    // Handlers run after the loop and may replace clips, so each entry keeps its clip alive for as
    // long as the raw event pointer is used, and has its own copy of the state name.
    struct Pending {
        core::Ref<core::Component> owner;
        std::string clip;
        const AnimationEvent* event;
        std::shared_ptr<AnimationClip> keepAlive;
    };
    std::vector<Pending> events;
    // Halting waits until the curves are written, because halt() zeroes the weight and time that
    // the last pose is sampled with.
    std::vector<ClipState*> finished;

    for (auto& sp : states_) {
        ClipState& s = *sp;
        if (!s.enabled_ || !s.clip_) continue;
        if (s.fadeRate_ > 0.0f) {
            const float step = s.fadeRate_ * dt;
            // Landing on the target when it is within one step avoids overshoot: at rate 2 and dt
            // 0.1 the step is 0.2, so a weight of 0.9 goes to 1 and not 1.1.
            if (std::abs(s.targetWeight_ - s.weight_) <= step) {
                s.weight_ = s.targetWeight_;
                s.fadeRate_ = 0.0f;
                if (s.stopAtZero_ && s.weight_ <= 0.0f) finished.push_back(&s);
            } else {
                s.weight_ += s.weight_ < s.targetWeight_ ? step : -step;
            }
        }
        const float len = s.length();
        const float t0 = s.time_;
        float t1 = t0 + dt * s.speed_;
        if (s.wrapMode_ == WrapMode::Once) {
            bool ended = len <= 0.0f;
            if (s.speed_ > 0.0f && t1 >= len) t1 = len, ended = true;
            if (s.speed_ < 0.0f && t1 <= 0.0f) t1 = 0.0f, ended = true;
            if (ended && std::find(finished.begin(), finished.end(), &s) == finished.end())
                finished.push_back(&s);
        }
        if (!s.clip_->events.empty())
            for (const AnimationEvent* e : detail::eventsPassed(*s.clip_, s.wrapMode_, t0, t1, s.fromStart_))
                events.push_back({core::Ref<core::Component>(this), s.name_, e, s.clip_});
        s.time_ = t1;
        s.fromStart_ = false;
    }

    // Curves: lower layers first so a higher layer has the last word.
    std::vector<ClipState*> writers;
    bool anyCurves = false;
    for (auto& sp : states_)
        anyCurves = anyCurves || (sp->enabled_ && sp->clip_ && !sp->clip_->curves.empty());
    if (anyCurves)
        for (auto& sp : states_)
            if (sp->enabled_ && sp->weight_ > 0.0f && sp->clip_ && !sp->clip_->curves.empty())
                writers.push_back(sp.get());
    // Stable, so on equal layers the state that comes later in states_ writes last and wins.
    // Weight just decides whether a clip writes; the value isn't scaled by it.
    std::stable_sort(writers.begin(), writers.end(),
                     [](const ClipState* a, const ClipState* b) { return a->layer_ < b->layer_; });
    for (ClipState* s : writers) {
        for (const AnimationCurve& curve : s->clip_->curves) {
            core::SceneObject* target = curve.path.empty() ? &object() : object().findChild(curve.path);
            core::Component* comp = target ? target->findComponentByTypeName(curve.component) : nullptr;
            const reflect::FieldInfo* field = comp ? comp->typeInfo().findField(curve.field) : nullptr;
            if (!field || field->access.kind != reflect::Kind::Float) {
                if (!s->warnedCurve_ && isLive())
                    world().log().warning("Clip '" + s->name_ + "' on '" + object().name() + "' animates '" +
                                          curve.path + (curve.path.empty() ? "" : "/") + curve.component +
                                          "." + curve.field + "', which is not a float field there");
                s->warnedCurve_ = true;
                continue;
            }
            const float value = curve.evaluate(s->localTime());
            if (field->set)
                field->set(static_cast<void*>(comp), &value);
            else
                *static_cast<float*>(field->address(static_cast<void*>(comp))) = value;
        }
    }

    // Done before the events, so a handler that restarts a finished clip isn't undone by this
    // halt.
    for (ClipState* s : finished)
        s->halt();

    for (auto& p : events) {
        // Checked before each event because the previous handler may have destroyed or deactivated
        // the player. The owner test comes first: with the player gone, isLive() must not be
        // called.
        if (!p.owner.get() || !isLive()) break;
        detail::fireEvent(object(), p.clip, *p.event);
    }
}

void ClipPlayer::playOp(std::string name) {
    if (name.empty())
        play();
    else
        play(name);
}

void ClipPlayer::crossFadeOp(std::string name) {
    crossFade(name);
}

void ClipPlayer::stopOp() {
    stop();
}

void ClipPlayer::onActivate() {
    world().service<AnimationSystem>().add(*this);
    // Testing clip here avoids the warning play() gives without one. Deactivation leaves the
    // states as they are, so a default clip that was running goes on from its old time.
    if (playAutomatically && clip) play();
}

void ClipPlayer::onDeactivate() {
    if (auto* sys = world().findService<AnimationSystem>()) sys->remove(*this);
}

} // namespace hm::anim
