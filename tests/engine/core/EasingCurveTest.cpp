/*
 * Checks EasingCurve::evaluate against a table of worked values, each row a test of its own, and
 * then the pull of a steep tangent. The rows also cover times outside the keys, NaN, and keys that
 * are missing, unsorted or share one time.
 */
#include "engine/core/EasingCurve.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace hm {
namespace {

using core::CurveKey;
using core::EasingCurve;

constexpr float kInf = std::numeric_limits<float>::infinity();

struct CurveCase {
    const char* name;
    EasingCurve curve;
    float time;
    float expected;
};

// A key is time, value, tangent in, tangent out. Ease in-out at 0.25 gives 3 * 0.0625 - 2 *
// 0.015625 = 0.15625. In the three-key row 1.5 lies midway between the values 2 and 0 with flat
// tangents, so 1.
const CurveCase kCases[] = {
    {"linear at a quarter", EasingCurve::linear(), 0.25f, 0.25f},
    {"linear holds before the first key", EasingCurve::linear(), -3.0f, 0.0f},
    {"linear holds after the last key", EasingCurve::linear(), 7.0f, 1.0f},
    {"ease in-out is symmetric about the middle", EasingCurve::easeInOut(), 0.5f, 0.5f},
    {"ease in-out at a quarter is 3t^2 - 2t^3", EasingCurve::easeInOut(), 0.25f, 0.15625f},
    {"constant", EasingCurve::constant(0.7f), 0.4f, 0.7f},
    {"no keys reads 0", EasingCurve{{}}, 0.5f, 0.0f},
    {"NaN reads the first key", EasingCurve::linear(), std::nanf(""), 0.0f},
    {"an infinite tangent steps", EasingCurve{{{0, 0, 0, kInf}, {1, 1, 0, 0}}}, 0.99f, 0.0f},
    {"keys out of order are read in time order", EasingCurve{{{1, 1, 1, 1}, {0, 0, 1, 1}}}, 0.75f, 0.75f},
    {"three keys: the second segment", EasingCurve{{{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}}}, 1.5f, 1.0f},
    {"keys at one time take the later value", EasingCurve{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {0.5f, 3, 0, 0}}},
     0.5f, 3.0f},
};

class EasingCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurves, Evaluate) {
    const auto& c = GetParam();
    EXPECT_NEAR(c.curve.evaluate(c.time), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Core, EasingCurves, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest takes only letters, digits and underscores here, and the names must still differ
    // after the replacement.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(EasingCurve, TangentsShapeTheSegmentBetweenItsEnds) {
    // Leaving the first key steeply overshoots a straight line early on.
    const EasingCurve steep{{{0, 0, 0, 3}, {1, 1, 0, 0}}};
    // A cubic Hermite segment gives 3 * 0.128 + 0.104 = 0.488 here.
    EXPECT_GT(steep.evaluate(0.2f), 0.2f);
    EXPECT_FLOAT_EQ(steep.evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(steep.evaluate(1.0f), 1.0f);
}

} // namespace
} // namespace hm
