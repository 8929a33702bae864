#pragma once
// A font that follows another font except for chosen properties.
#include "gui/Graphics.h"

enum TOverriddenFontProperty : uint32_t {
  ofpCharset = 1, ofpColor = 2, ofpHeight = 4, ofpName = 8, ofpOrientation = 16, ofpPitch = 32, ofpStyle = 64,
  ofpQuality = 128
};
using TOverriddenFontProperties = uint32_t;

class TCascadedFont : public TFont {
 public:
  TCascadedFont() = default;
  TOverriddenFontProperties OverriddenProperties() const { return FOverriddenProperties; }
  void SetOverriddenProperties(TOverriddenFontProperties v);
  // Copies `base` and takes from it every property not overridden.
  void BaseFontChanged(const TFont& base);
  const TFont& BaseFont() const { return FBaseFont; }

 private:
  TFont FBaseFont;
  TOverriddenFontProperties FOverriddenProperties = 0;
};
