#pragma once
// EasingCurve: a float function of one variable given as keys with tangents, as scene files
// write them — a gaze indicator's growth over its dwell, a head bob over a step. Between two
// keys the value follows the cubic Hermite segment their values and tangents define; before
// the first key and after the last it holds that key's value. An infinite tangent makes the
// segment a step (it keeps the earlier key's value up to the next key).
//
//     "curve": { "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] }
//
// With both tangents 0 that is an ease-in-out; linear() below gives a straight line.

#include "engine/reflect/TypeInfo.hpp"

#include <vector>

namespace hm::core {

/// One key of an EasingCurve.
struct CurveKey {
    static const reflect::TypeInfo& staticType();
    /// Where the key sits on the curve's input axis (a normalised progress, seconds, ...).
    float time = 0.0f;
    float value = 0.0f;
    /// Slopes (value per unit of time) arriving at and leaving the key.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const CurveKey&) const = default;
};

struct EasingCurve {
    static const reflect::TypeInfo& staticType();
    /// Keys in any order (evaluated in rising time). The default is the identity on [0, 1].
    std::vector<CurveKey> keys{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

    /// The curve's value at `time`; 0 for a curve without keys, and for a NaN time the value
    /// at the first key.
    float evaluate(float time) const;

    /// value = time on [0, 1] (the default).
    static EasingCurve linear();
    /// Starts and ends at rest: 3t² − 2t³ on [0, 1].
    static EasingCurve easeInOut();
    /// The same value everywhere.
    static EasingCurve constant(float value);

    bool operator==(const EasingCurve&) const = default;
};

} // namespace hm::core
