/*
 * Runs a layered state machine over animation clips, producing clip events and a blended pose.
 * advance() moves each layer's playing states on, starts or finishes transitions, has writePose()
 * blend what playingClips() lists, and fires the collected events last. Parameters and layer runs
 * are built lazily from the controller, so ensureParams() must run before params_ is read and
 * sync() before layers_ is indexed. conditionsHold() and clipShares() do neither and rely on their
 * callers for it. States are held as indices into the controller's layers, with -1 for none.
 */
#include "engine/anim/Animator.hpp"

#include "engine/anim/AnimationSystem.hpp"
#include "engine/anim/Timeline.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <cmath>

namespace hm::anim {

// The range spans the values of AnimatorParameterType, so a new type needs a higher bound here as
// well as a case in typeName().
const reflect::TypeInfo& AnimatorParameter::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorParameter>("AnimatorParameter")
                                 .field("name", &AnimatorParameter::name)
                                 .field("type", &AnimatorParameter::type)
                                 .range(0, 3)
                                 .field("defaultValue", &AnimatorParameter::defaultValue)
                                 .build();
    return info;
}

// The range spans AnimatorConditionMode. A mode added there also needs a case in conditionsHold(),
// where a condition without one never holds.
const reflect::TypeInfo& AnimatorCondition::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorCondition>("AnimatorCondition")
                                 .field("parameter", &AnimatorCondition::parameter)
                                 .field("mode", &AnimatorCondition::mode)
                                 .range(0, 5)
                                 .field("threshold", &AnimatorCondition::threshold)
                                 .build();
    return info;
}

const reflect::TypeInfo& AnimatorTransition::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorTransition>("AnimatorTransition")
                                 .field("from", &AnimatorTransition::from)
                                 .field("to", &AnimatorTransition::to)
                                 .field("conditions", &AnimatorTransition::conditions)
                                 .field("hasExitTime", &AnimatorTransition::hasExitTime)
                                 .field("exitTime", &AnimatorTransition::exitTime)
                                 .atLeast(0.0)
                                 .field("duration", &AnimatorTransition::duration)
                                 .atLeast(0.0, "s")
                                 .field("offset", &AnimatorTransition::offset)
                                 .atLeast(0.0)
                                 .build();
    return info;
}

const reflect::TypeInfo& AnimatorMotion::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorMotion>("AnimatorMotion")
                                 .field("clip", &AnimatorMotion::clip)
                                 .field("position", &AnimatorMotion::position)
                                 .build();
    return info;
}

const reflect::TypeInfo& AnimatorState::staticType() {
    static const auto info =
        reflect::TypeBuilder<AnimatorState>("AnimatorState")
            .field("name", &AnimatorState::name)
            .field("clip", &AnimatorState::clip)
            .field("speed", &AnimatorState::speed)
            .field("motions", &AnimatorState::motions)
            .field("blendParameter", &AnimatorState::blendParameter)
            .field("blendParameterY", &AnimatorState::blendParameterY)
            .check({"motions", "blendParameter"},
                   [](const AnimatorState& s) -> std::string {
                       // An empty text means no complaint. blendParameterY may stay empty, since
                       // clipShares() then blends along x alone.
                       if (s.motions.empty() || !s.blendParameter.empty()) return {};
                       return "a blend tree needs the float parameter it blends by (blendParameter)";
                   })
            .check({"motions"},
                   [](const AnimatorState& s) -> std::string {
                       for (std::size_t i = 0; i < s.motions.size(); ++i)
                           if (!s.motions[i].clip) return "motion " + std::to_string(i) + " has no clip";
                       return {};
                   })
            .build();
    return info;
}

const reflect::TypeInfo& AnimatorLayer::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorLayer>("AnimatorLayer")
                                 .field("name", &AnimatorLayer::name)
                                 .field("defaultState", &AnimatorLayer::defaultState)
                                 .field("states", &AnimatorLayer::states)
                                 .field("transitions", &AnimatorLayer::transitions)
                                 .build();
    return info;
}

const reflect::TypeInfo& AnimatorController::staticType() {
    static const auto info = reflect::TypeBuilder<AnimatorController>("AnimatorController")
                                 .field("parameters", &AnimatorController::parameters)
                                 .field("layers", &AnimatorController::layers)
                                 .build();
    return info;
}

const reflect::TypeInfo& Animator::staticType() {
    static const auto info = reflect::TypeBuilder<Animator>("Animator")
                                 .field("controller", &Animator::controller)
                                 .field("speed", &Animator::speed)
                                 .atLeast(0.0)
                                 .operation("setTrigger", &Animator::setTriggerOp)
                                 .operation("resetTrigger", &Animator::resetTriggerOp)
                                 .operation("play", &Animator::playOp)
                                 .build();
    return info;
}

namespace {

const char* typeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Int:
        return "int";
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    // Reached only by a value outside the enumeration, such as a number cast to the type.
    return "unknown";
}

// Seconds one pass of the clip takes. A missing clip, or a length that is not above zero, counts
// as 1 s, so callers can divide by the result.
float clipLength(const AnimationClip* c) {
    return c && c->length > 0.0f ? c->length : 1.0f;
}

// A blend tree's time counts whole passes (its normalised time), whatever its motions' lengths.
float stateLength(const AnimatorState& s) {
    return s.motions.empty() ? clipLength(s.clip.get()) : 1.0f;
}

// Weights along one axis: the motions either side of `v` share it linearly.
std::vector<float> weights1D(const std::vector<AnimatorMotion>& motions, float v) {
    // Needs at least one motion, which clipShares() ensures. With motions at x = 0, 2 and 6 and v
    // = 3, below is the one at 2 and above the one at 6, so t = (3 - 2) / (6 - 2) = 0.25 and the
    // weights are 0, 0.75 and 0.25.
    std::vector<float> w(motions.size(), 0.0f);
    int below = -1, above = -1;
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const float x = motions[i].position.x;
        // The list need not be sorted by position. The strict comparisons let the first of several
        // motions on the same x win.
        if (x <= v && (below < 0 || x > motions[below].position.x)) below = static_cast<int>(i);
        if (x >= v && (above < 0 || x < motions[above].position.x)) above = static_cast<int>(i);
    }
    // Beyond either end only one side is found. Using it for both gives the end motion the full
    // weight: with the last motion at 6, v = 8 plays that one alone.
    if (below < 0) below = above;
    if (above < 0) above = below;
    const float a = motions[below].position.x, b = motions[above].position.x;
    if (below == above || b <= a) {
        w[below] = 1.0f;
    } else {
        const float t = (v - a) / (b - a);
        w[below] = 1.0f - t;
        w[above] = t;
    }
    return w;
}

// Gradient bands (freeform cartesian): motion i's weight is the smallest, over the other
// motions j, of how far p still is from j's position along the line from i to j (1 at i, 0 at
// j), clamped at 0; the weights are then normalised. Motions on the same spot share.
std::vector<float> weights2D(const std::vector<AnimatorMotion>& motions, glm::vec2 p) {
    // With motions at (0,0), (4,0) and (0,4) and p = (1,1), the first gets min(1 - 4/16, 1 - 4/16)
    // = 0.75 and each of the others 0.25. The total is 1.25, so the normalised weights are 0.6,
    // 0.2 and 0.2.
    std::vector<float> w(motions.size(), 0.0f);
    float total = 0.0f;
    for (std::size_t i = 0; i < motions.size(); ++i) {
        float h = 1.0f;
        const glm::vec2 pi = motions[i].position;
        for (std::size_t j = 0; j < motions.size(); ++j) {
            const glm::vec2 d = motions[j].position - pi;
            const float len2 = glm::dot(d, d);
            // Skipping motions on the same spot avoids a division by zero. Each of them then gets
            // the same h, which is how they come to share.
            if (j == i || len2 <= 1e-12f) continue;
            h = std::min(h, 1.0f - glm::dot(p - pi, d) / len2);
        }
        w[i] = std::max(h, 0.0f);
        total += w[i];
    }
    if (total > 0.0f) {
        for (float& x : w)
            x /= total;
        return w;
    }
    // Cannot happen for a point anywhere: the nearest motion then takes it all.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < motions.size(); ++i)
        if (glm::distance(motions[i].position, p) < glm::distance(motions[nearest].position, p)) nearest = i;
    w[nearest] = 1.0f;
    return w;
}

// Both spellings are wildcards, so a state that is itself named "Any" cannot be singled out as a
// transition's source.
bool isAny(const std::string& from) {
    return from.empty() || from == "Any";
}

// currentState() and nextState() return references, so their "no state" answer has to be an object
// that outlives the call.
const std::string kNone;

} // namespace

Animator::Animator() {
    setHooks(None);
}

Animator::~Animator() = default;

void Animator::setTriggerOp(std::string name) {
    setTrigger(name);
}
void Animator::resetTriggerOp(std::string name) {
    resetTrigger(name);
}
// Uses play()'s defaults: the first layer that has the state, with the time left alone if that
// state is already current. The success flag is dropped.
void Animator::playOp(std::string name) {
    play(name);
}

// ---- parameters -----------------------------------------------------------------------------

void Animator::ensureParams() const {
    // Values survive as long as the controller pointer stays the same. Another controller discards
    // them all and starts again from its defaults.
    if (paramsReady_ && paramsFor_ == controller.get()) return;
    paramsReady_ = true;
    paramsFor_ = controller.get();
    params_.clear();
    if (!controller) return;
    for (const auto& p : controller->parameters) {
        Param v{p.name, p.type};
        // One default fills all three representations, and the type decides which is used later:
        // 0.4 gives f = 0.4, i = 0 and b = true. A non-finite default becomes 0 first, so that
        // lround() gets a finite number.
        v.f = std::isfinite(p.defaultValue) ? p.defaultValue : 0.0f;
        v.i = static_cast<int>(std::lround(v.f));
        v.b = v.f != 0.0f;
        params_.push_back(std::move(v));
    }
}

Animator::Param* Animator::param(std::string_view name, AnimatorParameterType type, const char* what,
                                 bool triggerOk) const {
    // The first parameter with a matching name decides: if its type is wrong, the search ends with
    // a warning and null. The returned pointer goes into params_, so it must not be kept across a
    // change of controller.
    ensureParams();
    for (auto& p : params_) {
        if (p.name != name) continue;
        if (p.type == type || (triggerOk && p.type == AnimatorParameterType::Trigger)) return &p;
        if (isLive())
            world().log().warning(std::string("Animator.") + what + ": parameter '" + std::string(name) +
                                  "' on '" + object().name() + "' is a " + typeName(p.type) + ", not a " +
                                  typeName(type));
        return nullptr;
    }
    if (isLive())
        world().log().warning(std::string("Animator.") + what + ": '" + object().name() +
                              "' has no parameter '" + std::string(name) + "'");
    return nullptr;
}

void Animator::setTrigger(const std::string& name) {
    if (Param* p = param(name, AnimatorParameterType::Trigger, "setTrigger")) p->b = true;
}
void Animator::resetTrigger(const std::string& name) {
    if (Param* p = param(name, AnimatorParameterType::Trigger, "resetTrigger")) p->b = false;
}
// Non-finite values are stored as 0, which keeps the blend positions and threshold comparisons
// that read this value finite.
void Animator::setFloat(const std::string& name, float value) {
    if (Param* p = param(name, AnimatorParameterType::Float, "setFloat"))
        p->f = std::isfinite(value) ? value : 0.0f;
}
float Animator::getFloat(const std::string& name) const {
    const Param* p = param(name, AnimatorParameterType::Float, "getFloat");
    return p ? p->f : 0.0f;
}
void Animator::setBool(const std::string& name, bool value) {
    if (Param* p = param(name, AnimatorParameterType::Bool, "setBool")) p->b = value;
}
// The last argument lets a trigger be read as a bool; setBool() does not pass it, so it cannot set
// one.
bool Animator::getBool(const std::string& name) const {
    const Param* p = param(name, AnimatorParameterType::Bool, "getBool", true);
    return p && p->b;
}
void Animator::setInteger(const std::string& name, int value) {
    if (Param* p = param(name, AnimatorParameterType::Int, "setInteger")) p->i = value;
}
int Animator::getInteger(const std::string& name) const {
    const Param* p = param(name, AnimatorParameterType::Int, "getInteger");
    return p ? p->i : 0;
}
bool Animator::hasParameter(std::string_view name) const {
    ensureParams();
    for (const auto& p : params_)
        if (p.name == name) return true;
    return false;
}

// ---- states ---------------------------------------------------------------------------------

void Animator::enterDefaults() {
    // Drops every playing state and any running transition, but leaves the parameters alone.
    // Called on activation and by sync() when the controller has changed.
    layers_.clear();
    if (layersFor_ != controller.get()) pose_.clear(); // the old controller's clips may be gone
    layersFor_ = controller.get();
    if (!controller) return;
    layers_.resize(controller->layers.size());
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = controller->layers[li];
        // A layer without states gets -1, which advance() and the getters skip. An unknown default
        // name falls back to the first state with a warning.
        int idx = layer.states.empty() ? -1 : 0;
        if (!layer.defaultState.empty()) {
            const int found = findState(static_cast<int>(li), layer.defaultState);
            if (found >= 0)
                idx = found;
            else if (isLive())
                world().log().warning("Animator: default state '" + layer.defaultState + "' of layer " +
                                      std::to_string(li) + " on '" + object().name() + "' does not exist");
        }
        layers_[li].current = {idx, 0.0f, true};
    }
}

// Compares the controller pointer and the layer count, so layers_ can be indexed like the
// controller's layers afterwards. The const_cast lets const getters trigger the lazy entry.
void Animator::sync() const {
    if (layersFor_ != controller.get() || (controller && layers_.size() != controller->layers.size()))
        const_cast<Animator*>(this)->enterDefaults();
}

// Checks the layer index itself, so callers may pass any number. The first state of that name
// wins; -1 means not found.
int Animator::findState(int layer, std::string_view name) const {
    if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers.size())) return -1;
    const auto& states = controller->layers[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works from the controller alone, so it can run before sync(). A negative layer searches all of
// them from 0 up; a given layer is the only one tried.
int Animator::resolveLayer(std::string_view state, int layer, const char* what) const {
    const int count = controller ? static_cast<int>(controller->layers.size()) : 0;
    if (layer < 0) {
        for (int li = 0; li < count; ++li)
            if (findState(li, state) >= 0) return li;
    } else if (layer < count && findState(layer, state) >= 0) {
        return layer;
    }
    if (isLive())
        world().log().warning(std::string("Animator.") + what + ": '" + object().name() + "' has no state '" +
                              std::string(state) + "'" +
                              (layer >= 0 ? " on layer " + std::to_string(layer) : ""));
    return -1;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    const int li = resolveLayer(state, layer, "play");
    if (li < 0) return false;
    // Must come before layers_ is indexed: after a change of controller the runs are stale or
    // empty. Syncing later would put the default state back over the one chosen here.
    sync();
    LayerRun& run = layers_[li];
    const int idx = findState(li, state);
    const AnimatorState& s = controller->layers[li].states[idx];
    float time = 0.0f;
    // Negative infinity is kKeepTime: the time is kept if the state is already current, otherwise
    // it starts at 0. NaN and positive infinity match neither branch and also start at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        if (run.current.state == idx) time = run.current.time;
    } else if (std::isfinite(normalizedTime)) {
        // Normalised time becomes the state's own unit: 0.5 of a 2 s clip is 1 s, while a blend
        // tree, counted in passes, stays at 0.5.
        time = normalizedTime * stateLength(s);
    }
    run.current = {idx, time, true};
    run.next = {};
    run.transitionTime = run.transitionDuration = 0.0f;
    return true;
}

bool Animator::crossFade(std::string_view state, float duration, int layer) {
    const int li = resolveLayer(state, layer, "crossFade");
    if (li < 0) return false;
    sync();
    const int idx = findState(li, state);
    // Fading to the state that already plays alone is a success that changes nothing, so repeated
    // calls do not restart it.
    if (layers_[li].current.state == idx && layers_[li].next.state < 0) return true;
    startTransition(li, idx, duration, 0.0f);
    return true;
}

// Callers pass valid layer and state indices. A transition already running is replaced: its target
// is dropped and the new fade starts from the current state.
void Animator::startTransition(int layer, int to, float duration, float offset) {
    LayerRun& run = layers_[layer];
    const AnimatorState& s = controller->layers[layer].states[to];
    const float start = (std::isfinite(offset) ? offset : 0.0f) * stateLength(s);
    // Written as a negation so that a NaN duration also switches at once, like zero or a negative
    // one. With no current state there is nothing to fade from.
    if (!(duration > 0.0f) || run.current.state < 0) {
        run.current = {to, start, true};
        run.next = {};
        run.transitionTime = run.transitionDuration = 0.0f;
        return;
    }
    run.next = {to, start, true};
    run.transitionTime = 0.0f;
    run.transitionDuration = duration;
}

int Animator::layerCount() const {
    return controller ? static_cast<int>(controller->layers.size()) : 0;
}

// During a transition this is still the source state; the destination shows up here once advance()
// completes the fade.
const std::string& Animator::currentState(int layer) const {
    sync();
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].current.state < 0)
        return kNone;
    return controller->layers[layer].states[layers_[layer].current.state].name;
}

const std::string& Animator::nextState(int layer) const {
    sync();
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].next.state < 0) return kNone;
    return controller->layers[layer].states[layers_[layer].next.state].name;
}

bool Animator::isInTransition(int layer) const {
    sync();
    return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next.state >= 0;
}

// Not wrapped: 5 s into a 2 s clip gives 2.5. For a blend tree the stored time is already in
// passes and is divided by 1.
float Animator::normalizedTime(int layer) const {
    sync();
    if (layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].current.state < 0)
        return 0.0f;
    const AnimatorState& s = controller->layers[layer].states[layers_[layer].current.state];
    return layers_[layer].current.time / stateLength(s);
}

bool Animator::conditionsHold(const AnimatorTransition& t, const Playing& from, int layer) const {
    // Without this, an empty list of conditions would count as "all hold" and the transition would
    // fire at the first chance.
    if (t.conditions.empty() && !t.hasExitTime) return false;
    if (t.hasExitTime) {
        const AnimatorState& s = controller->layers[layer].states[from.state];
        // With exitTime 0.9 and a 2 s clip, 1.7 s gives 0.85 and waits, while 1.9 s gives 0.95 and
        // passes. As time is not wrapped, a clip playing forwards keeps passing from then on.
        if (from.time / stateLength(s) < t.exitTime) return false;
    }
    for (const auto& c : t.conditions) {
        const Param* p = nullptr;
        for (const auto& q : params_)
            if (q.name == c.parameter) p = &q;
        // A condition on an unknown parameter blocks the whole transition, without a warning.
        if (!p) return false;
        // If and IfNot hold only for bools and triggers, the other modes only for floats and ints.
        // A mismatch makes the condition false, even for IfNot and NotEqual.
        const bool numeric = p->type == AnimatorParameterType::Float || p->type == AnimatorParameterType::Int;
        const float value = p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            ok = !numeric && p->b;
            break;
        case AnimatorConditionMode::IfNot:
            ok = !numeric && !p->b;
            break;
        case AnimatorConditionMode::Greater:
            ok = numeric && value > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = numeric && value < c.threshold;
            break;
        case AnimatorConditionMode::Equals:
            ok = numeric && value == c.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            ok = numeric && value != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::advance(float dt) {
    if (!controller) return;
    ensureParams();
    sync();
    // The negated test also catches NaN, which would otherwise stay in every playing state's time.
    if (!(dt >= 0.0f)) dt = 0.0f;
    const float rate = std::isfinite(speed) ? speed : 0.0f;

    // Events are collected first and fired after the pose is written, because handlers may change
    // this animator. The name is copied and the clip kept alive, since the event pointer refers
    // into the clip and a handler might drop the controller that owns it.
    struct Pending {
        std::string clip;
        const AnimationEvent* event;
        std::shared_ptr<AnimationClip> keepAlive;
    };
    std::vector<Pending> events;
    // A non-looping clip holds its last pose: its events fire on the first pass only.
    auto clipEvents = [&](const std::shared_ptr<AnimationClip>& clip, float t0, float t1, bool fromStart) {
        if (!clip || clip->events.empty()) return;
        for (const AnimationEvent* e : detail::eventsPassed(*clip, clip->wrapMode, t0, t1, fromStart))
            events.push_back({clip->stateName(), e, clip});
    };
    // Moves one playing state on by dt and queues the events passed. Plain states count seconds
    // and trees count passes.
    auto step = [&](const AnimatorLayer& layer, Playing& p) {
        if (p.state < 0) return;
        const AnimatorState& s = layer.states[p.state];
        const float t0 = p.time;
        const float rateHere = dt * rate * (std::isfinite(s.speed) ? s.speed : 0.0f);
        if (s.motions.empty()) {
            p.time += rateHere;
            clipEvents(s.clip, t0, p.time, p.fromStart);
        } else {
            // Passes of the tree: its motions keep in step at the weighted mean of their lengths.
            const std::vector<float> shares = clipShares(s);
            // With lengths of 1 s and 2 s and shares of 0.75 and 0.25, a pass takes 0.75 + 0.5 =
            // 1.25 s, so 0.1 s at normal speed adds 0.08 passes.
            float length = 0.0f;
            for (std::size_t i = 0; i < s.motions.size(); ++i)
                length += shares[i] * clipLength(s.motions[i].clip.get());
            p.time += rateHere / std::max(length, 1e-6f);
            for (std::size_t i = 0; i < s.motions.size(); ++i) {
                if (shares[i] <= 0.0f || !s.motions[i].clip) continue;
                const float len = clipLength(s.motions[i].clip.get());
                // Passes are scaled to this clip's own seconds, the unit its events are placed in.
                clipEvents(s.motions[i].clip, t0 * len, p.time * len, p.fromStart);
            }
        }
        // Set only when a state is entered, so just the first step after entry reports it to
        // eventsPassed().
        p.fromStart = false;
    };

    // Layers run in order and share one set of parameters, so a trigger cleared by a transition on
    // layer 0 is already unset when layer 1 is tested.
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = controller->layers[li];
        LayerRun& run = layers_[li];
        if (run.current.state < 0) continue;
        step(layer, run.current);
        if (run.next.state >= 0) {
            step(layer, run.next);
            // The fade runs on plain dt, unaffected by the animator's or a state's speed. With a
            // duration of 0.25 and steps of 0.1 it ends on the third step, at 0.3.
            run.transitionTime += dt;
            if (run.transitionTime >= run.transitionDuration) {
                // The destination keeps the time it built up during the fade, so its clip does not
                // jump when it becomes current.
                run.current = run.next;
                run.next = {};
                run.transitionTime = run.transitionDuration = 0.0f;
            }
            // No transition is tested while one runs, nor in the step that completes it; the state
            // just reached gets its first test in the next step.
            continue;
        }
        const std::string& currentName = layer.states[run.current.state].name;
        const AnimatorTransition* chosen = nullptr;
        // Pass 0 tries the wildcard transitions, pass 1 those from the current state. Within a
        // pass the controller's order decides, and the first that holds wins.
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (const auto& t : layer.transitions) {
                const bool any = isAny(t.from);
                if (pass == 0 ? !any : (any || t.from != currentName)) continue;
                // Otherwise a wildcard transition whose conditions stay true would restart its own
                // destination again and again.
                if (any && t.to == currentName) continue;
                if (conditionsHold(t, run.current, static_cast<int>(li))) {
                    chosen = &t;
                    break;
                }
            }
        }
        if (!chosen) continue;
        const int to = findState(static_cast<int>(li), chosen->to);
        // Leaves before the triggers are cleared, so they stay set when the destination does not
        // exist.
        if (to < 0) {
            if (isLive())
                world().log().warning("Animator: transition to missing state '" + chosen->to + "' on '" +
                                      object().name() + "'");
            continue;
        }
        // Only triggers the chosen transition tests are consumed; others stay set for later steps.
        for (const auto& c : chosen->conditions)
            for (auto& p : params_)
                if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) p.b = false;
        // The destination starts at its offset and is first advanced in the next step.
        startTransition(static_cast<int>(li), to, chosen->duration, chosen->offset);
    }

    writePose();

    // A handler may destroy or deactivate this animator, so both are checked before each event and
    // the remaining ones are dropped.
    core::Ref<core::Component> self(this);
    for (const auto& p : events) {
        if (!self.get() || !isLive()) break;
        detail::fireEvent(object(), p.clip, *p.event);
    }
}

// Weights come in the order of s.motions, so callers can index both alike. A blend parameter that
// is not found counts as 0.
std::vector<float> Animator::clipShares(const AnimatorState& s) const {
    if (s.motions.empty()) return {1.0f};
    const auto value = [this](const std::string& name) {
        for (const auto& p : params_)
            if (p.name == name) return p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
        return 0.0f;
    };
    if (s.blendParameterY.empty()) return weights1D(s.motions, value(s.blendParameter));
    return weights2D(s.motions, {value(s.blendParameter), value(s.blendParameterY)});
}

std::vector<AnimatorClipWeight> Animator::playingClips() const {
    std::vector<AnimatorClipWeight> out;
    if (!controller) return out;
    ensureParams();
    sync();
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const AnimatorLayer& layer = controller->layers[li];
        const LayerRun& run = layers_[li];
        // 0.1 s into a 0.25 s transition gives 0.4, so the current state gets a share of 0.6 and
        // the next one 0.4. Without a transition the current state has it all.
        const float fade = run.next.state >= 0 && run.transitionDuration > 0.0f
                               ? std::clamp(run.transitionTime / run.transitionDuration, 0.0f, 1.0f)
                               : 0.0f;
        auto addState = [&](const Playing& p, float share) {
            if (p.state < 0 || share <= 0.0f) return;
            const AnimatorState& s = layer.states[p.state];
            // Clips that are missing or have no weight are left out, so a layer's listed weights
            // can add up to less than 1.
            auto add = [&](const std::shared_ptr<AnimationClip>& clip, float weight, float seconds) {
                if (!clip || weight <= 0.0f) return;
                out.push_back({static_cast<int>(li), s.name, clip, weight,
                               detail::wrapTime(seconds, clip->length, clip->wrapMode)});
            };
            if (s.motions.empty()) {
                add(s.clip, share, p.time);
                return;
            }
            const std::vector<float> shares = clipShares(s);
            // The shares multiply: a motion with 0.25 of its tree, in a state with 0.4 of the
            // fade, weighs 0.1.
            for (std::size_t i = 0; i < s.motions.size(); ++i)
                add(s.motions[i].clip, share * shares[i], p.time * clipLength(s.motions[i].clip.get()));
        };
        addState(run.current, 1.0f - fade);
        addState(run.next, fade);
    }
    return out;
}

void Animator::writePose() {
    // A pose that still holds targets must be written even when no current clip has curves, since
    // that is how targets no longer driven get their old values back.
    bool anyCurves = !pose_.empty();
    const std::vector<AnimatorClipWeight> clips = playingClips();
    for (const auto& c : clips)
        anyCurves = anyCurves || !c.clip->curves.empty();
    if (!anyCurves) return;
    const detail::PoseWriter::Warn warn = [this](const std::string& text) {
        if (isLive()) world().log().warning(text + " (Animator on '" + object().name() + "')");
    };
    for (const auto& c : clips)
        pose_.add(object(), *c.clip, c.time, c.weight, c.layer, warn);
    // Runs after every clip has been added, because blending by weight and layer needs all the
    // contributions.
    pose_.write();
}

void Animator::onActivate() {
    world().service<AnimationSystem>().add(*this);
    ensureParams();
    // Called directly, not through sync(), so the default states are entered again even when the
    // controller is unchanged.
    enterDefaults();
}

void Animator::onDeactivate() {
    // The service may be absent here, in which case there is no list to leave. Playing states stay
    // as they are until the next activation resets them.
    if (auto* sys = world().findService<AnimationSystem>()) sys->remove(*this);
}

} // namespace hm::anim
