// The header's own font: what the header paints its captions with, unless
// it follows the tree's font (ParentFont). Under toAutoChangeScale a larger
// header font makes the header tall enough for it.
#include <algorithm>

#include "tree/LazyTreesWindow.h"

namespace {
TLTHeaderFont HeaderFontOf(const TFont& font) {
  TLTHeaderFont f;
  f.Color = font.Color();
  f.Height = font.Height();
  f.Name = font.Name();
  f.Pitch = static_cast<uint8_t>(font.Pitch());
  f.Style = font.Style();
  return f;
}
}  // namespace

TFont* TBaseLazyTree::HeaderFont() {
  TLTHeader& header = Header();
  if (header.ParentFont) return TControl::Font();
  if (!headerFont_) headerFont_ = std::make_unique<TFont>();
  TFont& font = *headerFont_;
  const TLTHeaderFont& want = header.Font;
  // Only what differs is set: each change makes a new GDI font.
  if (font.Name() != want.Name) font.SetName(want.Name);
  if (font.Height() != want.Height) font.SetHeight(want.Height);
  if (font.Color() != want.Color) font.SetColor(want.Color);
  if (static_cast<uint8_t>(font.Pitch()) != want.Pitch) font.SetPitch(static_cast<TFontPitch>(std::min<uint8_t>(want.Pitch, 2)));
  if (font.Style() != want.Style) font.SetStyle(want.Style);
  return &font;
}

void TBaseLazyTree::SetHeaderFont(const TLTHeaderFont& value) {
  Header().Font = value;
  Header().ParentFont = false;
  HeaderFontChanged();
}

void TBaseLazyTree::SetHeaderParentFont(bool value) {
  if (Header().ParentFont == value) return;
  if (value) Header().Font = HeaderFontOf(*TControl::Font());
  Header().ParentFont = value;
  HeaderFontChanged();
}

void TBaseLazyTree::HeaderParentFontChanged() {
  if (!Header().ParentFont) return;
  Header().Font = HeaderFontOf(*TControl::Font());
  HeaderFontChanged();
}

void TBaseLazyTree::HeaderFontChanged() {
  TLTHeader& header = Header();
  if (core_->AutoOptions().Contains(toAutoChangeScale)) {
    int spacing = 0;
    for (TColumnIndex c = 0; c < header.Columns().Count(); ++c)
      spacing = std::max(spacing, header.Columns()[c].Spacing());
    // The caption's height, with room around it.
    header.SetHeight(std::max(FontTextHeight(HeaderFont()) + spacing + spacing / 2, header.Height()));
  }
  InvalidateHeader(ColumnNone, false);
}
