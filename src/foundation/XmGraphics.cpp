/*
 * Keeps a font in step with a stored base font, copying each property whose bit is not set in
 * FOverriddenProperties; changing that mask replays the stored base.
 */
#include "foundation/XmGraphics.h"

void TCascadedFont::SetOverriddenProperties(TOverriddenFontProperties v) {
  FOverriddenProperties = v;
  TFont base;
  base.Assign(FBaseFont);
  BaseFontChanged(base);
}

void TCascadedFont::BaseFontChanged(const TFont& base) {
  FBaseFont.Assign(base);
  auto takes = [&](TOverriddenFontProperty p) { return !(FOverriddenProperties & p); };
  if (takes(ofpCharset)) SetCharset(base.Charset());
  if (takes(ofpColor)) SetColor(base.Color());
  if (takes(ofpHeight)) {
    SetHeight(base.Height());
    // At another resolution the same pixel height is another point size, so the size is set as
    // well.
    if (PixelsPerInch != base.PixelsPerInch) SetSize(base.Size());
  }
  if (takes(ofpName)) SetName(base.Name());
  if (takes(ofpOrientation)) SetOrientation(base.Orientation());
  if (takes(ofpPitch)) SetPitch(base.Pitch());
  if (takes(ofpStyle)) SetStyle(base.Style());
  if (takes(ofpQuality)) SetQuality(base.Quality());
}
