/*
 * Fits text into a width and blends rows of 32-bit pixels without touching a device. The text
 * functions learn widths through a callback and build new strings. The line blenders overwrite the
 * target row in place; three of them differ only in where the alpha comes from and share
 * BlendPixel, while the constant colour one has its own formula.
 */
#include "tree/LazyTrees.Utils.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

const bool BlendingAvailable = true;

TTreeRect OrderedRect(const TTreeRect& r) {
  TTreeRect o = r;
  if (o.Left > o.Right) std::swap(o.Left, o.Right);
  if (o.Top > o.Bottom) std::swap(o.Top, o.Bottom);
  return o;
}

String ShortenTextToWidth(const TTextWidthFunc& textWidth, std::wstring_view s, int width, int ellipsisWidth) {
  if (s.empty() || width <= 0) return String();
  if (ellipsisWidth == 0) ellipsisWidth = textWidth(L"...");
  if (width <= ellipsisWidth) return String();
  // Binary search over the prefix length.
  int low = 0, high = static_cast<int>(s.size()) - 1;
  // The search starts at one character less than the whole text, so "abc" gives "ab..." at best,
  // even where "abc" itself would fit. Callers shorten only text they know to be too wide.
  while (low < high) {
    // Rounding up makes the search advance: with low 3 and high 4, n is 4, whereas rounding down
    // would give 3 again and never end.
    int n = (low + high + 1) / 2;
    if (ellipsisWidth + textWidth(s.substr(0, static_cast<size_t>(n))) > width)
      high = n - 1;
    else
      low = n;
  }
  return String(s.substr(0, static_cast<size_t>(low))) + L"...";
}

String WrapTextToWidth(const TTextMeasureFunc& measure, std::wstring_view s, int width, bool rightToLeft) {
  String text = Trim(s);
  if (text.empty()) return String();
  std::deque<String> words;
  size_t start = 0;
  for (;;) {
    // Two spaces in a row yield an empty word between them, so joining the words again restores
    // both spaces.
    size_t space = text.find(L' ', start);
    String word = text.substr(start, space == String::npos ? String::npos : space - start);
    if (rightToLeft)
      words.push_front(word);
    else
      words.push_back(word);
    if (space == String::npos) break;
    start = space + 1;
  }
  auto fits = [&](const String& t) { return measure(t) <= width; };
  std::vector<String> lines;
  String line;
  bool lineStarted = false;
  while (!words.empty()) {
    String word = words.front();
    words.pop_front();
    if (lineStarted) {
      // Right-to-left takes the last word first but puts each further word in front, so a line
      // still reads in the text's order: "a b c" can break into "b c" and then "a".
      String candidate = rightToLeft ? word + L" " + line : line + L" " + word;
      if (fits(candidate)) {
        line = candidate;
        continue;
      }
      lines.push_back(line);
      line.clear();
      lineStarted = false;
    }
    // A word of one character is accepted even when too wide. Splitting it would leave n at 0 and
    // put the same word back for ever.
    if (fits(word) || word.size() <= 1) {
      line = word;
      lineStarted = true;
      continue;
    }
    // The word alone is too wide: keep as many characters as fit (at least
    // one) and carry the rest over as the next word.
    size_t n = word.size() - 1;
    auto part = [&](size_t k) { return rightToLeft ? word.substr(word.size() - k) : word.substr(0, k); };
    while (n > 1 && !fits(part(n))) --n;
    lines.push_back(part(n));
    // At least one character has gone into the line, so the remainder is shorter each time and the
    // loop ends.
    words.push_front(rightToLeft ? word.substr(0, word.size() - n) : word.substr(n));
  }
  if (lineStarted) lines.push_back(line);
  String result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) result += L'\n';
    result += lines[i];
  }
  return result;
}

namespace {
inline uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// ((s - d) * a + d * 256) >> 8 in 16-bit words, then the bias.
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t a, int bias) {
  // The product may be negative and wrap, but adding d * 256 wraps it back, as the true sum lies
  // within 0 to 65535. With s 0, d 255 and a 128, 32896 + 65280 wraps to 32640, which gives 127.
  // Alpha 255 does not quite reach the source: s 255 over d 0 gives 254.
  auto v = static_cast<uint16_t>(static_cast<uint16_t>((static_cast<int>(s) - static_cast<int>(d)) * static_cast<int>(a)) +
                                 static_cast<uint16_t>(d << 8));
  int value = v >> 8;
  // Saturating signed add around 128, then unsigned saturation to a byte.
  int16_t centred = static_cast<int16_t>(value - 128);
  // For example, 250 with a bias of 20 becomes 122 + 20 + 128 = 270 and is cut to 255.
  int sum = std::clamp(static_cast<int>(centred) + bias, -32768, 32767) + 128;
  return static_cast<uint32_t>(std::clamp(sum, 0, 255));
}

inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t a, int bias) {
  uint32_t out = 0;
  // The alpha byte is blended and biased like the three colours.
  for (int shift = 0; shift < 32; shift += 8) out |= BlendChannel(Channel(s, shift), Channel(d, shift), a, bias) << shift;
  return out;
}
}  // namespace

void BlendLineConstantAlpha(const uint32_t* source, uint32_t* target, int count, int alpha, int bias) {
  for (int i = 0; i < count; ++i) target[i] = BlendPixel(source[i], target[i], static_cast<uint32_t>(alpha) & 0xFF, bias);
}

void BlendLinePerPixelAlpha(const uint32_t* source, uint32_t* target, int count, int bias) {
  for (int i = 0; i < count; ++i) target[i] = BlendPixel(source[i], target[i], source[i] >> 24, bias);
}

// The pixel's own alpha is scaled by the constant one and divided by 256, so 255 with 255 gives
// 254.
void BlendLineMasterAlpha(const uint32_t* source, uint32_t* target, int count, int alpha, int bias) {
  for (int i = 0; i < count; ++i)
    target[i] = BlendPixel(source[i], target[i], ((source[i] >> 24) * (static_cast<uint32_t>(alpha) & 0xFF)) >> 8, bias);
}

void BlendLineConstantColor(uint32_t* target, int count, uint32_t color, int alpha) {
  // The colour in the bitmap's byte order: blue, green, red, then 0 for alpha.
  uint32_t c = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  // Only the low byte counts, so an alpha of 256 acts as 0.
  auto a = static_cast<uint32_t>(alpha) & 0xFF;
  for (int i = 0; i < count; ++i) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // The weights add up to 256, which keeps the result within a byte. The colour's top byte is
      // 0, so the target's alpha shrinks: 255 at alpha 128 becomes 127.
      uint32_t v = (Channel(target[i], shift) * (256 - a) + Channel(c, shift) * a) >> 8;
      out |= (v & 0xFF) << shift;
    }
    target[i] = out;
  }
}

int TreeMulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  const int64_t p = a * b;
  // Half the divisor's size away from zero, whatever the signs.
  const int64_t half = (c < 0 ? -c : c) / 2;
  // Magnitudes are divided and the sign is put on afterwards, because integer division cuts
  // towards zero. For -7 * 1 / 2 this gives (7 + 1) / 2 = 4, hence -4.
  int64_t q = ((p < 0) != (c < 0)) ? -(((p < 0 ? -p : p) + half) / (c < 0 ? -c : c))
                                   : ((p < 0 ? -p : p) + half) / (c < 0 ? -c : c);
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}
