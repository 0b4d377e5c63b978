// The numbers the start-up screens write, composed as each screen composes them from a download
// fraction: the first-run "progress" line (general format of the percentage), the whole-number
// percentage component, and the bundle screens' rounded percentage.

#include "game/foundation/NumberFormat.hpp"

#include <gtest/gtest.h>
#include <string>

namespace hm::game {
namespace {

TEST(ScreenNumbers, FractionsAsEachScreenWritesThem) {
    struct Case {
        float fraction;
        const char* progressLine;  // "progress " + general format of fraction x 100
        int wholePercent;          // the percentage component's input
        const char* bundlePercent; // rounded to two decimals, ties to even, x 100
    };
    const Case cases[] = {
        {0.375f, "progress 37.5", 37, "38%"},
        {1.0f, "progress 100", 100, "100%"},
        {0.999f, "progress 99.9", 99, "100%"},
        {0.125f, "progress 12.5", 12, "12%"}, // 0.125 is an exact tie: 0.12, not 0.13
        {0.5f, "progress 50", 50, "50%"},
        {0.0f, "progress 0", 0, "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ("progress " + foundation::formatGeneral(c.fraction * 100.0f), c.progressLine);
        EXPECT_EQ(static_cast<int>(c.fraction * 100.0f), c.wholePercent);
        EXPECT_EQ(foundation::bundlePercentText(c.fraction), c.bundlePercent);
    }
}

TEST(ScreenNumbers, GeneralFormatKeepsSevenSignificantDigitsAndSwitchesToExponents) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {{37.5f, "37.5"}, {100.0f, "100"},         {99.9f, "99.9"},
                          {1e7f, "1E+07"}, {9999999.0f, "9999999"}, {2.2000444f, "2.200044"}};
    for (const Case& c : cases)
        EXPECT_EQ(foundation::formatGeneral(c.value), c.text) << c.value;
}

} // namespace
} // namespace hm::game
