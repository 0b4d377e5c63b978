#pragma once
// The number formats the start-up screens show: the general format (shortest text of a value at
// a given number of significant digits, no trailing zeros) and rounding to decimals with ties
// going to the even neighbour, as the progress texts are written.

#include <string>

namespace hm::game::foundation {

/// `value` with up to `significantDigits` significant digits and no trailing zeros: 37.5 → "37.5",
/// 100 → "100", 99.9000015 → "99.9". Very large or small values switch to "1E+07" style.
std::string formatGeneral(double value, int significantDigits);

/// The general format of a single-precision value (7 significant digits).
inline std::string formatGeneral(float value) {
    return formatGeneral(static_cast<double>(value), 7);
}

/// Rounds to `decimals` decimals; an exact tie goes to the even neighbour (0.125 → 0.12).
double roundHalfEven(double value, int decimals);

/// A download fraction as the bundle screens write it: rounded to two decimals (ties to even),
/// times 100, in the general format with 15 significant digits, then "%". 0.125 → "12%".
std::string bundlePercentText(float fraction);

} // namespace hm::game::foundation
