// The tree's side of its drag pictures: the picture of the dragged nodes,
// the repaint around a picture while it hovers, the expansion of the node
// under a drag, the header's column picture, and the tree as the pictures'
// host.
#include <algorithm>

#include "gui/GdiGuards.h"
#include "tree/LazyTreesHeaderShift.h"
#include "tree/LazyTreesWindow.h"

HWND TBaseLazyTree::DragImageWindow() { return TWinControl::HandleAllocated() ? handle_ : nullptr; }

void TBaseLazyTree::PaintUnderDragImage(TCanvas* target, RECT window, POINT targetPos) {
  PaintTree(target, window, targetPos,
            {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
}

TLTDragImage* TBaseLazyTree::DragImage() {
  if (!dragImage_) {
    dragImage_ = std::make_unique<TLTDragImage>(this);
    dragImage_->Fade = true;
    dragImage_->Transparency = 200;
  }
  return dragImage_.get();
}

TLTDragImage* TBaseLazyTree::HeaderDragImage() {
  if (!headerDragImage_) {
    headerDragImage_ = std::make_unique<TLTDragImage>(this);
    headerDragImage_->PreBlendBias = -50;
    headerDragImage_->Transparency = 140;
  }
  return headerDragImage_.get();
}

void TBaseLazyTree::PrepareDragImage(POINT hotSpot, IDataObject* dataObject) {
  if (!DragImageWanted() || !TWinControl::HandleAllocated()) return;
  // The area around the hot spot, in client coordinates, cut at the tree's origin.
  RECT area{hotSpot.x - DragWidth / 2, hotSpot.y - DragHeight / 2, hotSpot.x - DragWidth / 2 + DragWidth,
            hotSpot.y - DragHeight / 2 + DragHeight};
  const int64_t treeLeft = offsetX_, treeTop = offsetY_;  // client position of the tree's origin
  if (area.left < treeLeft) area.left = static_cast<LONG>(treeLeft);
  if (area.top < treeTop) area.top = static_cast<LONG>(treeTop);
  if (area.right <= area.left || area.bottom <= area.top) return;
  TBitmap picture(area.right - area.left, area.bottom - area.top, pf32bit);
  FillSolidRect(picture.Canvas()->Handle(), RECT{0, 0, picture.Width(), picture.Height()}, ColorToRGB(color_));
  TLTInternalPaintOptions options{poDrawSelection, poSelectedOnly};
  if (DragImageKind == diMainColumnOnly) options.Include(poMainOnly);
  PaintTree(picture.Canvas(), area, {0, 0}, options);
  POINT position{area.left, area.top}, spot = hotSpot;
  ::ClientToScreen(handle_, &position);
  ::ClientToScreen(handle_, &spot);
  DragImage()->ColorKey = color_;
  DragImage()->PrepareDrag(&picture, position, spot, dataObject);
}

void TBaseLazyTree::RepaintAroundDragImage(TBaseLazyTree* sourceTree, RECT r, bool updateNCArea,
                                           bool reshowDragImage) {
  if (!TWinControl::HandleAllocated() || !sourceTree) return;
  RECT client{0, 0, clientWidth_, clientHeight_};
  if (!IntersectRect(&r, &r, &client)) return;
  // The tree repaints the whole area, under the picture too: the window's
  // pixels stay right wherever the picture goes next. The picture's saved
  // background takes the new pixels from the tree's own painting.
  InvalidateRect(handle_, &r, FALSE);
  if (updateNCArea) RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  UpdateWindow(handle_);
  TLTDragImage* image = sourceTree->DragImage();
  if (!image->Visible()) return;
  // Only what the tree shows of itself (windows over it keep their pixels).
  const TOwnedRegion visible = EmptyRegion();
  const bool clipped =
      GetRandomRgn(TWindowDC(handle_, DCX_WINDOW | DCX_CACHE | DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS), visible, SYSRGN) ==
      1;
  image->RecaptureBackground(this, r, clipped ? visible.Handle() : nullptr, updateNCArea, reshowDragImage);
}

void TBaseLazyTree::ExpandDropTarget() {
  KillTreeTimer(ExpandTimer);
  PLazyNode target = core_->DropTargetNode();
  if (!target || target->States.Contains(vsExpanded)) return;
  if (!target->States.Contains(vsHasChildren) && target->ChildCount == 0) return;
  TLTDragImage* image = OwnDragImageOf(dragSource_);
  if (image) image->HideDragImage();
  core_->ToggleNode(target);
  UpdateWindow(handle_);
  if (!image) return;
  image->ShowDragImage();
  // The screen under the tree may not show its new rows yet (the toggle
  // moved pixels the window had not handed over): its part of the picture's
  // background comes from the tree's own painting.
  RepaintAroundDragImage(dragSource_, {0, 0, clientWidth_, clientHeight_}, false, true);
}

TLTDragImage* TBaseLazyTree::OwnDragImageOf(TBaseLazyTree* source) {
  // The system's helper draws the picture when it took it; else the source tree does.
  if (!source) return nullptr;
  TLTDragImage* image = source->DragImage();
  return image->States().Contains(disSystemSupport) ? nullptr : image;
}

void TBaseLazyTree::StartHeaderDragImage(TColumnIndex column, POINT hotSpot) {
  TLazyTreeColumns& columns = Header().Columns();
  if (!columns.IsValidColumn(column) || !TWinControl::HandleAllocated()) return;
  int64_t l, r;
  columns.GetColumnBounds(column, l, r);
  const int shift = HeaderColumnsShift(handle_, headerRect_);
  l += shift;
  r += shift;
  const int height = Header().Height();
  const int width = static_cast<int>(r - l);
  if (width <= 0 || height <= 0) return;
  // The header band painted whole, the column's button cut out of it.
  const int bandWidth = std::max<int>(headerRect_.right - headerRect_.left, clientWidth_);
  TBitmap band(bandWidth, height, pf32bit);
  PaintHeader(band.Canvas()->Handle(), 0, 0);
  TBitmap button(width, height, pf32bit);
  BitBlt(button.Canvas()->Handle(), 0, 0, width, height, band.Canvas()->Handle(), static_cast<int>(l), 0, SRCCOPY);
  // The header lies in the non-client area (headerRect_ in window coordinates).
  RECT wr;
  GetWindowRect(handle_, &wr);
  POINT position{static_cast<LONG>(wr.left + headerRect_.left + l), wr.top + headerRect_.top};
  TLTDragImage* image = HeaderDragImage();
  image->MoveRestriction = Header().Options().Contains(hoRestrictDrag) ? dmrHorizontalOnly : dmrNone;
  image->PrepareDrag(&button, position, hotSpot, nullptr);
  image->ShowDragImage();
}

POINT TBaseLazyTree::HeaderPointToScreen(TTreePoint p) const {
  POINT screen{static_cast<LONG>(p.X), static_cast<LONG>(p.Y - Header().Height())};
  ::ClientToScreen(handle_, &screen);
  return screen;
}
