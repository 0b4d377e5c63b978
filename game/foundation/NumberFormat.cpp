#include "game/foundation/NumberFormat.hpp"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace hm::game::foundation {

std::string formatGeneral(double value, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", significantDigits, value);
    std::string s = buf;
    // printf writes "1e+07"; the game's format writes "1E+07".
    if (auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
    if (s == "-0") s = "0";
    return s;
}

double roundHalfEven(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // nearbyint follows the current rounding mode, which is round-half-even by default; say so.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(scaled);
    std::fesetround(previous);
    return rounded / scale;
}

std::string bundlePercentText(float fraction) {
    const double r = roundHalfEven(static_cast<double>(fraction), 2) * 100.0;
    return formatGeneral(r, 15) + "%";
}

} // namespace hm::game::foundation
