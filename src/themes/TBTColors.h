#pragma once
// Colour arithmetic of the themes on TColor values (0x00BBGGRR; system
// colours 0xFF0000nn are resolved first unless a function says otherwise)
// and the cache of two-colour gradients that GradientFillRect paints in bands
// when the system's GradientFill is missing.
#include <cstdint>
#include <vector>

#include "themes/TBTBase.h"

// Where system colours come from: GetSysColor on Windows; natively a fixed
// classic scheme, which tests may replace.
using TSysColorSource = uint32_t (*)(int index);
void SetSysColorSource(TSysColorSource source);
// The RGB value of a colour, system colours resolved (clNone gives black).
TColor ResolveColor(TColor c);

// W1/255 of C1 and (255 - W1)/255 of C2 (the weights sum to 255, so 255 mixed
// with 255 gives 254). W1 must be 0..255.
TColor ColorMix(TColor c1, TColor c2, int w1);
// Amount added to each channel, clamped to 0..255.
TColor ColorShift(TColor c, int amount);
// (76 red + 150 green + 30 blue) / 256, 0..255.
int ColorLuminance(TColor c);
bool ColorIsDark(TColor c, int threshold);
// W1 in percent of C1 below 100, in per mille from 100 on; rounded.
TColor ColorMixPercent(TColor c1, TColor c2, int w1);
// Distance in a weighted space (red 0..195, green 0..390, blue 0..65); system
// colours are not resolved here.
float ColorDistance(TColor c1, TColor c2);
// With Adjust, dark backgrounds (brightness below 220) raise the threshold up
// to twice its value.
bool ColorsContrast(TColor c, TColor background, bool adjust, float threshold);
// Resolves C; when it does not contrast with Background, moves it towards
// black or white until it lies at the adjusted threshold from it.
void EnsureColorContrast(TColor& c, TColor background, int threshold);
// The opaque 32-bit pixel 0xFFRRGGBB of a colour.
uint32_t ColorToPixel(TColor c);
// The TColor of the low 24 bits of a 32-bit pixel.
inline TColor PixelToColor(uint32_t p) {
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

// Up to 16 gradients, each N colours from C1 to C2 with exact end points; the
// 17th distinct one takes the slot of the oldest. Keys are RGB values (callers
// resolve system colours), so colour changes never make an entry wrong.
class TGradientCache {
 public:
  static constexpr int Capacity = 16;
  // The slot of the gradient (N, C1, C2), or -1. N must be at least 1.
  int Find(int n, TColor c1, TColor c2) const;
  // Computes the gradient into the next slot and answers the slot.
  int Add(int n, TColor c1, TColor c2);
  // The colours of (N, C1, C2), computed only when not cached.
  const std::vector<TColor>& Get(int n, TColor c1, TColor c2);
  const std::vector<TColor>& Slot(int index) const { return slots_.at(index).Colors; }
  int Count() const { return static_cast<int>(slots_.size()); }
  void Clear();

 private:
  struct TEntry {
    int N;
    TColor C1, C2;
    std::vector<TColor> Colors;
  };
  std::vector<TEntry> slots_;
  int next_ = 0;
};

// The gradient cache GradientFillRect uses.
TGradientCache& GradientCache();
void ClearGradientCache();
