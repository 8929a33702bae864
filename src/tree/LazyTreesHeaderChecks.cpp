// A header column's own check box: drawn as its glyph from the tree's check
// images, advanced by a left click on it, which then sorts nothing.
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::SyncColumnCheckState(TColumnIndex column) {
  TLazyTreeColumns& columns = Header().Columns();
  if (!columns.IsValidColumn(column)) return;
  TLazyTreeColumn& c = columns[column];
  c.SetCheckState(core_->NextCheckState(c.CheckType(), c.CheckState()));
  InvalidateHeader(column, false);
}

TTreeSize TBaseLazyTree::HeaderGlyphSize(TColumnIndex column) {
  TLazyTreeColumns& columns = Header().Columns();
  if (!columns.IsValidColumn(column) || !Header().Options().Contains(hoShowImages)) return {};
  // Header images: other columns show their image.
  if (!columns[column].CheckBox()) return HeaderImageSize(column);
  TImageList* list = CheckImages();
  return list ? TTreeSize{list->Width(), list->Height()} : TTreeSize{};
}

void TBaseLazyTree::PaintHeaderGlyph(HDC dc, TColumnIndex column, const RECT& content, TTreePoint glyph,
                                     bool covered) {
  TLazyTreeColumn& c = Header().Columns()[column];
  // Header images: other columns draw their image.
  if (!c.CheckBox()) return PaintHeaderImage(dc, column, content, glyph, covered);
  const TTreeSize size = HeaderGlyphSize(column);
  c.HasImage = size.cx > 0 && !covered;
  if (!c.HasImage) return;
  const int x = static_cast<int>(content.left + glyph.X), y = static_cast<int>(content.top + glyph.Y);
  const bool enabled = c.Options().Contains(coEnabled) && TControl::Enabled();
  DrawCheckImage(dc, core_->CheckImageIndex(nullptr, c.CheckType(), c.CheckState(), enabled), x, y, false, false);
  c.ImageRect = {x, y, x + size.cx, y + size.cy};
}

bool TBaseLazyTree::HeaderCheckBoxAt(TColumnIndex column, TTreePoint p) {
  TLazyTreeColumns& columns = Header().Columns();
  if (!columns.IsValidColumn(column)) return false;
  const TLazyTreeColumn& c = columns[column];
  return c.CheckBox() && c.HasImage && p.X >= c.ImageRect.Left && p.X < c.ImageRect.Right && p.Y >= c.ImageRect.Top &&
         p.Y < c.ImageRect.Bottom;
}
