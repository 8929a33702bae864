// The images of a cell from the owner's lists (state, normal, overlay),
// and the content margins the owner gives a cell before it is painted.
#include "tree/LazyTreesWindow.h"

#include <commctrl.h>

#include "tree/LazyTrees.UtilsWin.h"

// ---------------------------------------------------------------------------
// Image queries

TTreeSize TBaseLazyTree::NormalImageSize() {
  return images_ ? TTreeSize{images_->Width(), images_->Height()} : TTreeSize{};
}

TTreeSize TBaseLazyTree::StateImageSize() {
  return stateImages_ ? TTreeSize{stateImages_->Width(), stateImages_->Height()} : TTreeSize{};
}

// Both outputs start at "no image", so a handler that leaves them alone yields -1 and not ghosted.
// The list that DoGetImageIndex may return is dropped here; callers that have to draw use
// LayoutCellImages instead.
int TBaseLazyTree::GetImageIndex(PLazyNode node, TLTImageKind kind, TColumnIndex column, bool& ghosted) {
  int index = -1;
  ghosted = false;
  // Images from the owner's lists: OnGetImageIndexEx goes first.
  DoGetImageIndex(node, kind, column, ghosted, index);
  return index;
}

// The owner is asked only if a normal list is set. The question depends on the selection, so one
// node can have an image while selected and none otherwise.
bool TBaseLazyTree::HasNormalImage(PLazyNode node, TColumnIndex column) {
  bool ghosted;
  return images_ && GetImageIndex(node, core_->Selected(node) ? ikSelected : ikNormal, column, ghosted) >= 0;
}

bool TBaseLazyTree::HasStateImage(PLazyNode node, TColumnIndex column) {
  bool ghosted;
  return stateImages_ && GetImageIndex(node, ikState, column, ghosted) >= 0;
}

// ---------------------------------------------------------------------------
// Images

TImageList* TBaseLazyTree::DoGetImageIndex(PLazyNode node, TLTImageKind kind, TColumnIndex column, bool& ghosted,
                                           int& index) {
  // The extended handler gets the default list for the kind and may swap it; overlays, like normal
  // and selected images, start from images_.
  if (OnGetImageIndexEx) {
    TImageList* list = kind == ikState ? stateImages_ : images_;
    OnGetImageIndexEx(this, node, kind, column, ghosted, index, list);
    return list;
  }
  if (OnGetImageIndex) OnGetImageIndex(this, node, kind, column, ghosted, index);
  // A null result means "no list of its own"; LayoutCellImages then puts in the default list.
  return nullptr;
}

TTreeSize TBaseLazyTree::NodeImageSize(PLazyNode) {
  return images_ ? TTreeSize{images_->Width(), images_->Height()} : TTreeSize{};
}

// Paints one image with its blending and overlay. x and y are the top left corner, and an index of
// -1 for the overlay means none. With an overlay of 15 or more overlayList must not be null, as
// that overlay is drawn from it.
void TBaseLazyTree::PaintImage(HDC dc, PLazyNode node, TImageList* list, int index, bool ghosted,
                               TImageList* overlayList, int overlay, int x, int y) {
  const TLTPaintOptions paint = core_->PaintOptions();
  const bool selected = core_->Selected(node);
  // The flag on the node counts only while the tree has a cut pending; after a mere copy the image
  // keeps its normal look.
  const bool cut = node->States.Contains(vsCutOrCopy) && core_->HasState(tsCutPending);
  const bool paintedFocused = Focused() || paint.Contains(toGhostedIfUnfocused);
  const bool enabled = !node->States.Contains(vsDisabled) && TControl::Enabled();
  TColor blend = color_;
  if (selected && !ghosted && !cut)
    blend = paintedFocused || paint.Contains(toPopupMode) ? Colors.FocusedSelectionColor
                                                          : Colors.UnfocusedSelectionColor;
  UINT style = ILD_TRANSPARENT;
  // Overlay slots in an image list count from one, so overlay 0 takes slot 1 and overlay 14 takes
  // slot 15. These come from the image's own list through the style bits and need no second draw.
  if (overlay >= 0 && overlay < 15) style |= INDEXTOOVERLAYMASK(overlay + 1);
  const TLTSelectionOptions selection = core_->SelectionOptions();
  // Full row selection and grid extensions switch off blending for the selection alone; a ghosted
  // or cut image is still blended. None of them blends when the tree counts as unfocused.
  const bool blended =
      paint.Contains(toUseBlendedImages) && paintedFocused &&
      (ghosted || (selected && !selection.Contains(toFullRowSelect) && !core_->MiscOptions().Contains(toGridExtensions)) || cut);
  if (blended) {
    // When blending, a selected image that is not ghosted leaves the colour to the image list.
    // Ghosted images, and cut ones that are not selected, fade towards the tree's own colour.
    if (selected && !ghosted) blend = clDefault;
  }
  const UINT blendStyle = blended ? ILD_BLEND50 : 0;
  // A mask-type list draws the image's mask instead.
  if (enabled) {
    TImageTypeColors colors(dc, list);
    ImageList_DrawEx(list->Handle(), index, dc, x, y, 0, 0, CLR_NONE, ColorToImageListColor(blend),
                     style | blendStyle | list->ImageTypeStyle());
  } else {
    DrawImageDisabled(dc, list, index, x, y);
  }
  // Overlays beyond the list's overlay slots are drawn as images of their own.
  if (overlay >= 15) {
    TImageTypeColors colors(dc, overlayList);
    ImageList_DrawEx(overlayList->Handle(), overlay, dc, x, y, 0, 0, CLR_NONE, CLR_DEFAULT,
                     style | overlayList->ImageTypeStyle());
  }
}

void TBaseLazyTree::DrawImageDisabled(HDC dc, TImageList* list, int index, int x, int y) {
  TCanvas canvas;
  // The device context belongs to the caller: the canvas only borrows it and is detached again
  // before it goes out of scope.
  canvas.SetHandle(dc);
  DrawImageSaturated(list, &canvas, x, y, index);
  canvas.SetHandle(nullptr);
}

// Finds list, index and x of each image and narrows content by the room they take, so the caller
// can lay out what follows from what is left. The state image is placed first and so stands
// outermost. Nothing is painted here; PaintCellImages does that from the result.
TBaseLazyTree::TCellImages TBaseLazyTree::LayoutCellImages(PLazyNode node, TColumnIndex column, bool selected,
                                                            RECT& content, bool rightToLeft) {
  // Images start one pixel before the content and leave two after it.
  // Right to left a cell is its left-to-right self mirrored (the hit test
  // reads it so): the image's last pixel one pixel past the content's last,
  // at right - width + 1, not right - width, which would stand a pixel
  // further in than the mirror of the left-to-right place.
  auto place = [&](TImageList* list) {
    // With a width of 16 and content from 10 to 100, left to right gives x = 9 and moves the left
    // edge to 28. Right to left gives x = 85 and moves the right edge to 82. A second image starts
    // from the narrowed edge, at 27 in the first case.
    const int w = list->Width();
    int x = content.left - 1;
    if (rightToLeft) {
      x = content.right - w + 1;
      content.right -= w + 2;
    } else {
      content.left += w + 2;
    }
    return x;
  };
  TCellImages c;
  if (stateImages_) {
    c.StateList = DoGetImageIndex(node, ikState, column, c.StateGhosted, c.State);
    if (!c.StateList) c.StateList = stateImages_;
    // A negative index takes no room, so the normal image moves up to the edge of the cell.
    if (c.State >= 0) c.StateX = place(c.StateList);
  }
  if (!images_) return c;
  c.List = DoGetImageIndex(node, selected ? ikSelected : ikNormal, column, c.Ghosted, c.Index);
  if (!c.List) c.List = images_;
  // Without an image there is nothing to lay an overlay on, so the owner is not asked for one.
  if (c.Index < 0) return c;
  bool overlayGhosted = false;
  c.OverlayList = DoGetImageIndex(node, ikOverlay, column, overlayGhosted, c.Overlay);
  if (!c.OverlayList) c.OverlayList = images_;
  // An overlay that is the image itself is no overlay.
  if (c.Overlay == c.Index && c.OverlayList == c.List) c.Overlay = -1;
  // Only the image itself takes room; its overlay is drawn at the same x.
  c.X = place(c.List);
  return c;
}

// vAlign is the line the images are centred on, each by the height of its own list: at 20, an
// image 16 high starts at 12. Indexes below zero are skipped, as their x was never set by the
// layout.
void TBaseLazyTree::PaintCellImages(HDC dc, PLazyNode node, const TCellImages& c, int vAlign) {
  if (c.State >= 0)
    PaintImage(dc, node, c.StateList, c.State, c.StateGhosted, nullptr, -1, c.StateX,
               vAlign - c.StateList->Height() / 2);
  if (c.Index >= 0)
    PaintImage(dc, node, c.List, c.Index, c.Ghosted, c.OverlayList, c.Overlay, c.X, vAlign - c.List->Height() / 2);
}

// ---------------------------------------------------------------------------
// Content margins

POINT TBaseLazyTree::ContentMarginOfCell(PLazyNode node, TColumnIndex column, TLTCellContentMarginType type,
                                         TCanvas* canvas) {
  // Without a handler the margins are zero, and the cell rectangle need not be worked out.
  if (!OnBeforeCellPaint || !node) return {0, 0};
  const TTreeRect d = core_->GetDisplayRect(node, column, true);
  const RECT cell{static_cast<LONG>(d.Left), static_cast<LONG>(d.Top), static_cast<LONG>(d.Right),
                  static_cast<LONG>(d.Bottom)};
  RECT content = cell;
  TCanvas* c = canvas ? canvas : Canvas();
  // The handler may measure text, so it starts from the control's font and not from whatever was
  // last set on the canvas.
  c->Font()->Assign(*TControl::Font());
  // Whatever the handler draws while measuring never shows.
  RECT update{};
  // WM_SETREDRAW with TRUE makes a hidden window visible, so a hidden one is left alone. Inside an
  // update block it would switch drawing back on too early.
  const bool suspend = TWinControl::HandleAllocated() && IsWindowVisible(handle_) && core_->UpdateCount() == 0;
  if (suspend) {
    // The area still waiting for a repaint is noted before drawing is switched off and invalidated
    // again afterwards, so that a repaint already due is not lost.
    GetUpdateRect(handle_, &update, FALSE);
    SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
  }
  OnBeforeCellPaint(this, c, node, column, cpmGetContentMargin, cell, content);
  if (suspend) {
    SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    if (!IsRectEmpty(&update)) InvalidateRect(handle_, &update, FALSE);
  }
  // With a cell from 0 to 100 and content set to 4 to 97, the x value is 4 for the top left, 3 for
  // the bottom right and 7 for all sides. A handler that leaves content alone gives zero.
  switch (type) {
    case ccmtTopLeftOnly: return {content.left - cell.left, content.top - cell.top};
    case ccmtBottomRightOnly: return {cell.right - content.right, cell.bottom - content.bottom};
    case ccmtAllSides: break;
  }
  return {content.left - cell.left + cell.right - content.right, content.top - cell.top + cell.bottom - content.bottom};
}

// Each call runs the handler twice, once for each corner, so the handler should answer the same
// both times. With margins of 4 and 3, a rectangle from 10 to 110 becomes 14 to 107.
void TBaseLazyTree::ApplyCellContentMargin(PLazyNode node, TColumnIndex column, TTreeRect& r) {
  const POINT topLeft = ContentMarginOfCell(node, column, ccmtTopLeftOnly);
  const POINT bottomRight = ContentMarginOfCell(node, column, ccmtBottomRightOnly);
  r.Left += topLeft.x;
  r.Top += topLeft.y;
  r.Right -= bottomRight.x;
  r.Bottom -= bottomRight.y;
}
