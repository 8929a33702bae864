// Header images: a column's ImageIndex glyph from the header's image list,
// laid out beside the caption, greyed on a disabled column, and reported
// as the icon a click hit. The tree's free notifications end here too.
#include "tree/LazyTreesWindow.h"

void TBaseLazyTree::HeaderImagesChanged(TImageList* old) {
  if (!headerImageLink_) {
    headerImageLink_ = std::make_unique<TChangeLink>();
    headerImageLink_->OnChange = [this](TObject*) {
      if (!IsDestroying()) InvalidateHeader(ColumnNone, false);
    };
  }
  // A list being freed has dropped its links already and must not be touched.
  if (old && !headerImagesFreed_) {
    old->UnRegisterChanges(headerImageLink_.get());
    ReleaseReference(old);
  }
  if (TImageList* list = Header().Images()) {
    list->RegisterChanges(headerImageLink_.get());
    list->FreeNotification(this);
  }
  if (!IsLoading() && !IsDestroying()) InvalidateHeader(ColumnNone, false);
}

void TBaseLazyTree::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove || !component) return;
  // Every place that names the removed component forgets it. A list being
  // freed has dropped its change links already (their sender is gone) and
  // is not touched.
  auto forget = [component](TImageList*& list, TChangeLink* link) {
    if (!list || list != component) return false;
    if (link && link->Sender() == list) list->UnRegisterChanges(link);
    list = nullptr;
    return true;
  };
  bool repaint = forget(images_, imageLink_.get());
  repaint = forget(stateImages_, stateImageLink_.get()) || repaint;
  if (forget(customCheckImages_, customCheckLink_.get())) {
    SetCheckImageKind(ckSystemDefault);
    repaint = true;
  }
  if (component == headerPopupMenu_) headerPopupMenu_ = nullptr;
  // A freed list leaves the header without images rather than with a dangling one.
  if (component == Header().Images()) {
    headerImagesFreed_ = true;
    Header().SetImages(nullptr);
    headerImagesFreed_ = false;
  }
  if (repaint && !IsDestroying()) Invalidate();
}

TTreeSize TBaseLazyTree::HeaderImageSize(TColumnIndex column) {
  TImageList* list = Header().Images();
  if (!list || !Header().Options().Contains(hoShowImages) || !Header().Columns().IsValidColumn(column) ||
      Header().Columns()[column].ImageIndex() < 0)
    return {};
  return {list->Width(), list->Height()};
}

void TBaseLazyTree::PaintHeaderImage(HDC dc, TColumnIndex column, const RECT& content, TTreePoint glyph,
                                     bool covered) {
  TLazyTreeColumn& c = Header().Columns()[column];
  const TTreeSize size = HeaderImageSize(column);
  c.HasImage = size.cx > 0 && !covered;
  if (!c.HasImage) return;
  const int x = static_cast<int>(content.left + glyph.X), y = static_cast<int>(content.top + glyph.Y);
  const bool enabled = c.Options().Contains(coEnabled) && TControl::Enabled();
  TCanvas canvas;
  canvas.SetHandle(dc);
  Header().Images()->Draw(&canvas, x, y, c.ImageIndex(), enabled);
  canvas.SetHandle(nullptr);
  c.ImageRect = {x, y, x + size.cx, y + size.cy};
}

bool TBaseLazyTree::HeaderImageAt(TColumnIndex column, TTreePoint p) {
  TLazyTreeColumns& columns = Header().Columns();
  if (!columns.IsValidColumn(column)) return false;
  const TLazyTreeColumn& c = columns[column];
  return c.HasImage && p.X >= c.ImageRect.Left && p.X < c.ImageRect.Right && p.Y >= c.ImageRect.Top &&
         p.Y < c.ImageRect.Bottom;
}
