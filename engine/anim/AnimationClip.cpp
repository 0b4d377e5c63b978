/*
 * Describes clips to the reflection system and does the time arithmetic for playing them. The
 * functions in `detail` work on a running playhead that may lie outside the clip: wrapTime folds
 * it into the clip's length, eventsPassed lists the events between two such times, and fireEvent
 * sends one event to the components that have its operation. Curves are evaluated separately, at a
 * time in clip seconds. None of these functions keeps playback state.
 */
#include "engine/anim/AnimationClip.hpp"

#include "engine/anim/Timeline.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <algorithm>
#include <cmath>

namespace hm::anim {

// Built on the first call and shared afterwards; C++ makes that first initialisation thread-safe.
const reflect::TypeInfo& AnimationEvent::staticType() {
    static const auto info = reflect::TypeBuilder<AnimationEvent>("AnimationEvent")
                                 .field("time", &AnimationEvent::time)
                                 .field("operation", &AnimationEvent::operation)
                                 .field("arg", &AnimationEvent::arg)
                                 .build();
    return info;
}

const reflect::TypeInfo& AnimationCurve::staticType() {
    static const auto info = reflect::TypeBuilder<AnimationCurve>("AnimationCurve")
                                 .field("path", &AnimationCurve::path)
                                 .field("component", &AnimationCurve::component)
                                 .field("field", &AnimationCurve::field)
                                 .field("keys", &AnimationCurve::keys)
                                 .build();
    return info;
}

// The accepted wrapMode range of 0 to 3 matches the WrapMode enumerators, so it has to grow with
// them. The event check names both fields because a change to either can put an event outside the
// clip.
const reflect::TypeInfo& AnimationClip::staticType() {
    static const auto info = reflect::TypeBuilder<AnimationClip>("AnimationClip")
                                 .field("length", &AnimationClip::length)
                                 .atLeast(0.0, "s")
                                 .field("wrapMode", &AnimationClip::wrapMode)
                                 .range(0, 3)
                                 .field("events", &AnimationClip::events)
                                 .check({"events", "length"},
                                        [](const AnimationClip& c) -> std::string {
                                            for (std::size_t i = 0; i < c.events.size(); ++i) {
                                                const float t = c.events[i].time;
                                                // Written as a test for good times, so a NaN time
                                                // fails it and is reported. An event exactly at the
                                                // clip's end passes.
                                                if (t >= 0.0f && t <= c.length) continue;
                                                return "event " + std::to_string(i) + " at " +
                                                       reflect::formatNumber(t) +
                                                       " s lies outside the clip, which is " +
                                                       reflect::formatNumber(c.length) + " s long";
                                            }
                                            // An empty text means there is nothing to report.
                                            return {};
                                        })
                                 .field("curves", &AnimationClip::curves)
                                 .build();
    return info;
}

// Relies on the keys being in rising time order. With keys (0, 0) and (2, 10), time 0.5 gives 0 +
// 10 * 0.5 / 2 = 2.5.
float AnimationCurve::evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().x) return keys.front().y;
    if (time >= keys.back().x) return keys.back().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2 a = keys[i - 1], b = keys[i];
        // The first key at or after `time` ends the segment. Where two inner keys share a time,
        // that exact time gives the earlier key's value and anything later starts from the second,
        // which makes a step.
        if (time <= b.x) {
            const float span = b.x - a.x;
            return span <= 0.0f ? b.y : a.y + (b.y - a.y) * (time - a.x) / span;
        }
    }
    // For ordinary numbers the loop returns by the last key; a NaN time fails each comparison and
    // ends here.
    return keys.back().y;
}

// A name without a slash is returned whole; with several, the part after the last one counts.
std::string AnimationClip::stateName() const {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

namespace detail {

float wrapTime(float time, float length, WrapMode mode) {
    // Written as a negation so a NaN length is caught along with zero and negative ones; fmod by
    // zero would give NaN.
    if (!(length > 0.0f)) return 0.0f;
    switch (mode) {
    case WrapMode::Loop: {
        float t = std::fmod(time, length);
        // fmod keeps the sign of its first argument, so a playhead running backwards needs the
        // shift: at length 1, -0.25 becomes 0.75. A time equal to the length gives 0, not the
        // length.
        return t < 0.0f ? t + length : t;
    }
    case WrapMode::PingPong: {
        // One full bounce lasts twice the length. At length 1, time 1.25 is on the way back and
        // gives 2 - 1.25 = 0.75.
        float t = std::fmod(time, 2.0f * length);
        if (t < 0.0f) t += 2.0f * length;
        return t <= length ? t : 2.0f * length - t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
    // Numbers outside the enum are clamped as well. Once and ClampForever do not differ here;
    // stopping at the end is left to the caller.
    default:
        return std::clamp(time, 0.0f, length);
    }
}

// t0 and t1 are playhead times before wrapping, and t1 may be the smaller when playing backwards.
// The pointers returned point into clip.events, so they last only while that vector is unchanged.
std::vector<const AnimationEvent*> eventsPassed(const AnimationClip& clip, WrapMode mode, float t0, float t1,
                                                bool includeStart, std::size_t limit) {
    // `at` is the unwrapped time of one occurrence, so a looping event can appear several times;
    // `order` is its index in the clip.
    struct Hit {
        float at;
        std::size_t order;
        const AnimationEvent* event;
    };
    std::vector<Hit> hits;
    const float length = clip.length;
    const bool forward = t1 >= t0;
    const float lo = std::min(t0, t1), hi = std::max(t0, t1);
    // Inside [lo, hi], half-open on the side the playhead came from unless includeStart.
    auto inRange = [&](float p) {
        if (p < lo || p > hi) return false;
        // An event exactly where one step ends and the next begins is reported by the first step
        // alone. includeStart is for a step with none before it, which would otherwise miss an
        // event at its starting time.
        if (!includeStart && p == t0) return false;
        return true;
    };
    auto add = [&](float p, std::size_t order, const AnimationEvent* e) {
        if (inRange(p)) hits.push_back({p, order, e});
    };
    const bool periodic = (mode == WrapMode::Loop || mode == WrapMode::PingPong) && length > 0.0f;
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
        const AnimationEvent& e = clip.events[i];
        const float et = std::clamp(e.time, 0.0f, std::max(length, 0.0f));
        // Without repetition an event has one place on the time line. A looping clip of zero
        // length also comes here, which keeps the division by the period below off zero.
        if (!periodic) {
            add(et, i, &e);
            continue;
        }
        const float period = mode == WrapMode::Loop ? length : 2.0f * length;
        // A bounce passes an inner event twice: at length 1, an event at 0.25 occurs at 0.25 and
        // 1.75 of each period of 2. At either end both passes fall together, so one offset is
        // used.
        float offsets[2] = {et, 2.0f * length - et};
        const int count = (mode == WrapMode::PingPong && et > 0.0f && et < length) ? 2 : 1;
        for (int o = 0; o < count; ++o) {
            const float off = offsets[o];
            // Every occurrence off + k·period within [lo, hi].
            const double kFirst = std::ceil((static_cast<double>(lo) - off) / period);
            // For length 1, offset 0.25 and a step from 2.1 to 3.4, k starts at ceil(1.85) = 2 and
            // gives 2.25 and 3.25; 4.25 ends the loop. The hit count bounds the work when a step
            // spans very many periods.
            for (double k = kFirst; hits.size() <= limit * 2; k += 1.0) {
                const float p = static_cast<float>(off + k * period);
                if (p > hi) break;
                add(p, i, &e);
            }
        }
    }
    // Hits were gathered event by event, so they are put in the order the playhead meets them,
    // latest first when it runs backwards. Events at the same time keep their clip order in both
    // directions.
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.at != b.at) return forward ? a.at < b.at : a.at > b.at;
        return a.order < b.order;
    });
    std::vector<const AnimationEvent*> out;
    for (const Hit& h : hits) {
        if (out.size() >= limit) break;
        out.push_back(h.event);
    }
    return out;
}

// Does nothing for an object that is in no world, since the world makes the calls and holds the
// log.
void fireEvent(core::SceneObject& object, const std::string& clipName, const AnimationEvent& event) {
    core::World* world = object.world();
    if (!world) return;
    // Operations may add or remove components: call through weak references.
    std::vector<core::Ref<core::Component>> targets;
    // The receivers are gathered before the first call, because an operation that changes the
    // component list would upset a loop over it. A component added by one of these calls does not
    // get this event.
    for (const auto& c : object.components())
        if (c->typeInfo().findOperation(event.operation)) targets.emplace_back(c.get());
    if (targets.empty()) {
        world->log().warning("Animation event '" + event.operation + "' of clip '" + clipName +
                             "' has no receiver on '" + object.name() + "'");
        return;
    }
    // get() is tested right before each call, since an earlier receiver may have removed this one.
    for (auto& t : targets)
        if (core::Component* c = t.get()) world->invoke(*c, event.operation, event.arg);
}

} // namespace detail
} // namespace hm::anim
