#pragma once
// Text fitting and pixel blending of the tree: shortening with an ellipsis,
// wrapping to a width, ordering rectangles, and the per-line blend rules of
// 32-bit pixels. Measuring is passed in, so the rules run without a device
// context; the Windows routines over device contexts are in
// LazyTrees.UtilsWin.h.
#include <cstdint>
#include <functional>
#include <string_view>

#include "tree/LazyTreesTypes.h"

// Always true here: 32-bit DIB sections can be blended.
extern const bool BlendingAvailable;

enum class TAlphaBlendKind : uint8_t {
  abkConstantAlpha, abkPerPixelAlpha, abkMasterAlpha, abkConstantAlphaAndColor
};
using enum TAlphaBlendKind;

// A copy with Left <= Right and Top <= Bottom.
TTreeRect OrderedRect(const TTreeRect& r);

// a * b / c as the platform's MulDiv gives it: rounded half away from zero,
// -1 for a zero divisor or a result beyond 32 bits.
int TreeMulDiv(int64_t a, int64_t b, int64_t c);

// The width of a piece of text in the font at hand.
using TTextWidthFunc = std::function<int(std::wstring_view)>;
// The width of a piece of text drawn with a given format (MeasureDrawText).
using TTextMeasureFunc = std::function<int(std::wstring_view)>;

// The longest prefix of `s` (all characters but the last at most) whose
// width plus that of "..." fits in `width`, followed by "..."; empty when
// not even "..." fits. An ellipsis width of 0 is measured.
String ShortenTextToWidth(const TTextWidthFunc& textWidth, std::wstring_view s, int width, int ellipsisWidth);

// `s` broken into lines (joined by #10) that fit `width`: words at single
// spaces, over-long words split by characters; right-to-left takes the
// words from the end and splits words from their end.
String WrapTextToWidth(const TTextMeasureFunc& measure, std::wstring_view s, int width, bool rightToLeft);

// Per-line blending of 32-bit pixels (bytes blue, green, red, alpha), as
// AlphaBlendRect does row by row. Arithmetic per channel on 16-bit words:
// v = ((s - d) * alpha + d * 256) >> 8, then the bias added with saturation.
void BlendLineConstantAlpha(const uint32_t* source, uint32_t* target, int count, int alpha, int bias);
void BlendLinePerPixelAlpha(const uint32_t* source, uint32_t* target, int count, int bias);
void BlendLineMasterAlpha(const uint32_t* source, uint32_t* target, int count, int alpha, int bias);
// v = (d * (256 - alpha) + colour * alpha) >> 8; `color` is 0x00BBGGRR.
void BlendLineConstantColor(uint32_t* target, int count, uint32_t color, int alpha);
