/*
 * Describes curves to reflection and evaluates them. evaluate() settles the empty curve and the
 * key order, then evaluateSorted() clamps times outside the keys and picks the segment that
 * hermite() interpolates. Both helpers rely on the non-empty, time-sorted list that evaluate()
 * hands them.
 */
#include "engine/core/EasingCurve.hpp"

#include <algorithm>
#include <cmath>

namespace hm::core {

const reflect::TypeInfo& CurveKey::staticType() {
    static const auto info = reflect::TypeBuilder<CurveKey>("CurveKey")
                                 .field("time", &CurveKey::time)
                                 .field("value", &CurveKey::value)
                                 .field("inTangent", &CurveKey::inTangent)
                                 .field("outTangent", &CurveKey::outTangent)
                                 .build();
    return info;
}

const reflect::TypeInfo& EasingCurve::staticType() {
    static const auto info =
        reflect::TypeBuilder<EasingCurve>("EasingCurve").field("keys", &EasingCurve::keys).build();
    return info;
}

namespace {

float hermite(const CurveKey& a, const CurveKey& b, float time) {
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    // Tested before the polynomial: at s = 0 an infinite tangent would be multiplied by zero and
    // give NaN.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / span, s2 = s * s, s3 = s2 * s;
    // With keys (0, 0) and (1, 1), zero tangents and time 0.25, s2 is 0.0625 and s3 is 0.015625,
    // so the result is 0.1875 - 0.03125 = 0.15625.
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * a.value + (s3 - 2.0f * s2 + s) * span * a.outTangent +
           (-2.0f * s3 + 3.0f * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

float evaluateSorted(const std::vector<CurveKey>& keys, float time) {
    if (std::isnan(time) || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than time; the two returns above ensure that it exists and has a
    // predecessor. Where inner keys share a time, the last of them starts the segment.
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.time; });
    return hermite(*(next - 1), *next, time);
}

} // namespace

float EasingCurve::evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    auto byTime = [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; };
    if (std::is_sorted(keys.begin(), keys.end(), byTime)) return evaluateSorted(keys, time);
    // Scene files may list keys in any order; curves are a handful of keys, so a copy is cheap.
    std::vector<CurveKey> sorted = keys;
    // Stable, so keys with equal times keep their listed order, which decides the value at a jump.
    std::stable_sort(sorted.begin(), sorted.end(), byTime);
    return evaluateSorted(sorted, time);
}

EasingCurve EasingCurve::linear() {
    return EasingCurve{};
}

EasingCurve EasingCurve::easeInOut() {
    return EasingCurve{{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}};
}

EasingCurve EasingCurve::constant(float value) {
    return EasingCurve{{{0.0f, value, 0.0f, 0.0f}}};
}

} // namespace hm::core
