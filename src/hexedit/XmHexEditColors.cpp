/*
 * Measures how far apart two colours look and shifts a text colour that is too close to its
 * background. Weighted channels make each colour a point between black at the origin and white at
 * kMax. EnsureContrast calls MoveToContrast only when HasContrast fails, and both adjust the
 * threshold through ContrastThreshold.
 */
#include "hexedit/XmHexEditColors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Channel weights: red 195/255, green 390/255, blue 65/255.
constexpr std::array<float, 3> kWeight{0.764706f, 1.529410f, 0.254902f};
constexpr std::array<float, 3> kMax{195.0f, 390.0f, 65.0f};

int Channel(TRgbValue c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

std::array<double, 3> Weighted(TRgbValue c) {
  return {Channel(c, 0) * static_cast<double>(kWeight[0]), Channel(c, 1) * static_cast<double>(kWeight[1]),
          Channel(c, 2) * static_cast<double>(kWeight[2])};
}

double Dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

float ColorDistance(TRgbValue a, TRgbValue b) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double d = (Channel(a, i) - Channel(b, i)) * static_cast<double>(kWeight[i]);
    sum += d * d;
  }
  return static_cast<float>(std::sqrt(sum));
}

float ColorBrightness(TRgbValue color) { return ColorDistance(color, 0); }

void BlendColor(TRgbValue& color, TRgbValue base, uint8_t alpha) {
  int out[3];
  for (int i = 0; i < 3; ++i) out[i] = ((255 - alpha) * Channel(base, i) + alpha * Channel(color, i)) / 256;
  color = RgbValue(out[0], out[1], out[2]);
}

// The factor falls evenly from 2 at black to 1 at 220, without a jump: brightness 110 turns
// threshold 40 into 60.
float ContrastThreshold(float brightness, float threshold) {
  return brightness < 220 ? (2 - brightness / 220) * threshold : threshold;
}

bool HasContrast(TRgbValue color, TRgbValue background, bool adjust, float threshold) {
  if (adjust) threshold = ContrastThreshold(ColorBrightness(background), threshold);
  return ColorDistance(background, color) > threshold;
}

void MoveToContrast(TRgbValue& color, TRgbValue background, float threshold) {
  const double b = ColorBrightness(color), k = ColorBrightness(background);
  const double d = ContrastThreshold(static_cast<float>(k), threshold);
  // Stays on the colour's own side of the background if distance d fits there, else crosses over;
  // 442 is just above white's brightness.
  const bool towardsWhite = (b > k && k < 442 - d) || (b <= k && k < d);
  std::array<double, 3> a = Weighted(color), c = Weighted(background);
  if (towardsWhite)
    for (int i = 0; i < 3; ++i) {
      // Measured from white, the steps below that pull towards the origin pull towards white
      // instead.
      a[i] = kMax[i] - a[i];
      c[i] = kMax[i] - c[i];
    }
  // The minimum avoids dividing by zero for a colour at the origin, which then stays at that
  // corner.
  const double length = std::max(std::sqrt(Dot(a, a)), 0.01);
  // F: the projection of the background on the colour's line; P: from the
  // background to that foot point. The result is the point of the line at
  // distance d from the background on the origin's side.
  const double f = Dot(a, c) / length;
  std::array<double, 3> p;
  for (int i = 0; i < 3; ++i) p[i] = f / length * a[i] - c[i];
  // A colour whose whole line is farther than d needs no move.
  const double f2 = f - std::sqrt(std::max(d * d - Dot(p, p), 0.0));
  int out[3];
  // Undoes mirroring and weights, then rounds. Black on black with threshold 40 has d = 80 and
  // becomes grey 46.
  for (int i = 0; i < 3; ++i) {
    double v = f2 / length * a[i];
    if (towardsWhite) v = kMax[i] - v;
    v = std::clamp(v, 0.0, static_cast<double>(kMax[i]));
    out[i] = std::clamp(static_cast<int>(std::trunc(v / kWeight[i] + 0.5)), 0, 255);
  }
  color = RgbValue(out[0], out[1], out[2]);
}

// Takes the unadjusted threshold, as both calls raise it themselves.
void EnsureContrast(TRgbValue& color, TRgbValue background, float threshold) {
  if (!HasContrast(color, background, true, threshold)) MoveToContrast(color, background, threshold);
}
