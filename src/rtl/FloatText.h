#pragma once
// Floating-point numbers as text, in the forms the Format engine writes.
#include "rtl/SysUtils.h"

// "d.dddE+ddd": `precision` significant digits, the exponent always signed
// and at least `minExpDigits` digits. Infinities and NaN as "INF", "-INF", "NAN".
String FloatToTextExponent(double v, int precision, int minExpDigits, const TFormatSettings& fs);
// Fixed-point with `decimals` digits after the separator, optionally grouped.
String FloatToTextFixed(double v, int decimals, bool thousands, const TFormatSettings& fs);
// The shorter of fixed and scientific with at most `precision` significant
// digits and no trailing zeros; the exponent is signed only when negative.
String FloatToTextGeneral(double v, int precision, int minExpDigits, const TFormatSettings& fs);
