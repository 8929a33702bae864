/*
 * Resolves, mixes, compares and adjusts colours held with red in the low byte, and caches
 * gradients. The mixing, luminance and contrast functions first pass their inputs through
 * ResolveColor, which reads system colours from a replaceable source; ColorDistance and the
 * gradient cache take values as given. Contrast is a distance in a weighted colour space, and
 * EnsureColorContrast shifts a colour through that space towards the required distance. Gradients
 * sit in one shared cache whose slots are reused in turn.
 */
#include "themes/TBTColors.h"

#include <algorithm>
#include <cmath>

namespace {

#ifdef _WIN32
uint32_t SystemSysColor(int index) { return GetSysColor(index); }
#else
// The classic Windows scheme, red in the low byte.
uint32_t SystemSysColor(int index) {
  static constexpr uint32_t kClassic[31] = {
      0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
      0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0,
      0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
      0xE1FFFF, 0xB5B5B5, 0xFF0000, 0xD08410, 0xB5B5B5, 0x800000, 0xC0C0C0};
  return index >= 0 && index < 31 ? kClassic[index] : 0;
}
#endif

TSysColorSource g_sysColor = SystemSysColor;

int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }
TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The weighted space of ColorDistance: red 0..195, green 0..390, blue 0..65.
constexpr float kWeight[3] = {0.764706f, 1.52941f, 0.254902f};
constexpr double kSpan[3] = {195, 390, 65};

struct TPoint3 {
  double v[3];
};

TPoint3 Weighted(TColor c) {
  return {{Red(c) * static_cast<double>(kWeight[0]), Green(c) * static_cast<double>(kWeight[1]),
           Blue(c) * static_cast<double>(kWeight[2])}};
}
double Dot(const TPoint3& a, const TPoint3& b) { return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2]; }
// Measures from the white corner instead of the black one, so the same arithmetic can lighten a
// colour; applying it twice gives the point back.
TPoint3 Mirrored(const TPoint3& p) { return {{kSpan[0] - p.v[0], kSpan[1] - p.v[1], kSpan[2] - p.v[2]}}; }

// Dark backgrounds demand more: the factor falls from 2 on black to 1 at brightness 220, so a
// threshold of 80 becomes 160 on black and 120 at brightness 110.
float AdjustedThreshold(TColor background, float threshold) {
  const float brightness = ColorDistance(background, 0);
  return brightness < 220 ? (2 - brightness / 220) * threshold : threshold;
}

// Floor division for a positive divisor: a falling channel then still ends
// exactly on its last colour.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// A null source restores the built-in one, so g_sysColor can be called without a check.
void SetSysColorSource(TSysColorSource source) { g_sysColor = source ? source : SystemSysColor; }

TColor ResolveColor(TColor c) {
  // Has to come first: clNone is positive, and the mask below would turn it into white.
  if (c == clNone) return 0;
  // System colours have the top bit set and are therefore negative; the low byte is the index.
  if (c < 0) return static_cast<TColor>(g_sysColor(c & 0xFF) & 0xFFFFFF);
  return c & 0xFFFFFF;
}

// Works on red and blue together, since the empty byte between them takes the products' overflow.
// w1 has to lie in 0..255. The shift divides by 256, so white at full weight gives 65025 >> 8 =
// 254.
TColor ColorMix(TColor c1, TColor c2, int w1) {
  const uint32_t a = static_cast<uint32_t>(ResolveColor(c1)), b = static_cast<uint32_t>(ResolveColor(c2));
  const uint32_t w2 = 255 - static_cast<uint32_t>(w1), w = static_cast<uint32_t>(w1);
  const uint32_t redBlue = (((a & 0x00FF00FF) * w + (b & 0x00FF00FF) * w2) >> 8) & 0x00FF00FF;
  const uint32_t green = (((a & 0x0000FF00) * w + (b & 0x0000FF00) * w2) >> 8) & 0x0000FF00;
  return static_cast<TColor>(redBlue | green);
}

TColor ColorShift(TColor c, int amount) {
  c = ResolveColor(c);
  return Rgb(Clamp255(Red(c) + amount), Clamp255(Green(c) + amount), Clamp255(Blue(c) + amount));
}

// The weights add up to 256, so a grey keeps its own value: 128 gives 128.
int ColorLuminance(TColor c) {
  c = ResolveColor(c);
  return (76 * Red(c) + 150 * Green(c) + 30 * Blue(c)) >> 8;
}

bool ColorIsDark(TColor c, int threshold) {
  c = ResolveColor(c);
  return 76 * Red(c) + 150 * Green(c) + 30 * Blue(c) < threshold * 256;
}

TColor ColorMixPercent(TColor c1, TColor c2, int w1) {
  c1 = ResolveColor(c1);
  c2 = ResolveColor(c2);
  // Weights below 100 are percent, from 100 on thousandths: 50 and 500 both mean half, while 100
  // means a tenth. Adding d / 2 rounds to the nearest value.
  const int d = w1 < 100 ? 100 : 1000;
  auto mix = [&](int a, int b) { return (w1 * a + (d - w1) * b + d / 2) / d; };
  return Rgb(mix(Red(c1), Red(c2)), mix(Green(c1), Green(c2)), mix(Blue(c1), Blue(c2)));
}

// Expects resolved colours: blue is taken without a mask, so flag bits above it would distort the
// distance.
float ColorDistance(TColor c1, TColor c2) {
  const double dr = (Red(c1) - Red(c2)) * static_cast<double>(kWeight[0]);
  const double dg = (Green(c1) - Green(c2)) * static_cast<double>(kWeight[1]);
  const double db = ((c1 >> 16) - (c2 >> 16)) * static_cast<double>(kWeight[2]);
  return static_cast<float>(std::sqrt(dr * dr + dg * dg + db * db));
}

bool ColorsContrast(TColor c, TColor background, bool adjust, float threshold) {
  c = ResolveColor(c);
  background = ResolveColor(background);
  if (adjust) threshold = AdjustedThreshold(background, threshold);
  return ColorDistance(background, c) > threshold;
}

// Leaves a colour with enough contrast as it is, apart from resolving it. Otherwise the colour
// moves along the line from black, or from white when mirrored, to where that line meets a sphere
// of radius d around the background. Of the two crossings it takes the one nearer the line's
// start, hence the minus before the root.
void EnsureColorContrast(TColor& c, TColor background, int threshold) {
  c = ResolveColor(c);
  background = ResolveColor(background);
  if (ColorsContrast(c, background, true, static_cast<float>(threshold))) return;
  const double d = AdjustedThreshold(background, static_cast<float>(threshold));
  TPoint3 v = Weighted(c), k = Weighted(background);
  const double bc = std::sqrt(Dot(v, v)), bk = std::sqrt(Dot(k, k));
  // Going darker is chosen for a brighter colour when the background leaves too little room above
  // it, and for a darker or equal one when the background is at least d away from black.
  const bool fromBlack = (bc > bk && bk >= 442 - d) || (bc <= bk && bk >= d);
  if (!fromBlack) {
    v = Mirrored(v);
    k = Mirrored(k);
  }
  // The lower limit avoids dividing by zero when the colour is the starting corner itself.
  const double length = std::max(std::sqrt(Dot(v, v)), 0.01);
  // p: where the background projects onto the line through the origin and
  // the colour; e: from the background to that foot point.
  const double p = Dot(v, k) / length;
  TPoint3 e;
  for (int i = 0; i < 3; ++i) e.v[i] = p / length * v.v[i] - k.v[i];
  // Rounding can put the foot point a hair beyond d; the square root of a
  // negative number would be NaN, so the foot point itself is taken then.
  const double t = p - std::sqrt(std::max(d * d - Dot(e, e), 0.0));
  int out[3];
  for (int i = 0; i < 3; ++i) {
    double x = t / length * v.v[i];
    if (!fromBlack) x = kSpan[i] - x;
    // The crossing may lie outside the colour cube; limiting each channel can then leave less than
    // the wanted distance.
    x = std::clamp(x, 0.0, kSpan[i]);
    out[i] = Clamp255(static_cast<int>(x / static_cast<double>(kWeight[i]) + 0.5));
  }
  c = Rgb(out[0], out[1], out[2]);
}

// Red and blue trade places and alpha is opaque: 0x0066FF becomes 0xFFFF6600.
uint32_t ColorToPixel(TColor c) {
  c = ResolveColor(c);
  return 0xFF000000u | static_cast<uint32_t>(Red(c)) << 16 | static_cast<uint32_t>(Green(c)) << 8 |
         static_cast<uint32_t>(Blue(c));
}

// ---------------------------------------------------------------------------

int TGradientCache::Find(int n, TColor c1, TColor c2) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const TEntry& e = slots_[static_cast<size_t>(i)];
    if (e.N == n && e.C1 == c1 && e.C2 == c2) return i;
  }
  return -1;
}

// Fills slots in turn and, once next_ wraps at Capacity, overwrites the oldest. Channels are read
// from the raw values, so system colours need resolving by the caller.
int TGradientCache::Add(int n, TColor c1, TColor c2) {
  const int slot = next_;
  if (slot >= Count()) slots_.resize(static_cast<size_t>(slot) + 1);
  next_ = (next_ + 1) % Capacity;
  TEntry& e = slots_[static_cast<size_t>(slot)];
  e.N = n;
  e.C1 = c1;
  e.C2 = c2;
  e.Colors.assign(static_cast<size_t>(std::max(n, 1)), 0);
  const int dr = Red(c2) - Red(c1), dg = Green(c2) - Green(c1), db = Blue(c2) - Blue(c1);
  if (n <= 1) {
    // A single step, also used for n of 0 or less, gets the middle colour.
    e.Colors[0] = Rgb(Red(c1) + FloorDiv(dr, 2), Green(c1) + FloorDiv(dg, 2), Blue(c1) + FloorDiv(db, 2));
    return slot;
  }
  // Adding m / 2 rounds to nearest while both ends stay exact: 0 to 255 in three steps gives 0,
  // 128, 255.
  const int m = n - 1;
  for (int i = 0; i < n; ++i)
    e.Colors[static_cast<size_t>(i)] = Rgb(Red(c1) + FloorDiv(m / 2 + dr * i, m),
                                           Green(c1) + FloorDiv(m / 2 + dg * i, m),
                                           Blue(c1) + FloorDiv(m / 2 + db * i, m));
  return slot;
}

// The reference points into the cache, and a later Get or Clear may replace what it refers to, so
// finish with it before then.
const std::vector<TColor>& TGradientCache::Get(int n, TColor c1, TColor c2) {
  int slot = Find(n, c1, c2);
  if (slot < 0) slot = Add(n, c1, c2);
  return slots_[static_cast<size_t>(slot)].Colors;
}

void TGradientCache::Clear() {
  slots_.clear();
  next_ = 0;
}

TGradientCache& GradientCache() {
  static TGradientCache cache;
  return cache;
}

void ClearGradientCache() { GradientCache().Clear(); }
