// Views: measuring and laying out the viewers, and painting them.
#include <memory>
#include <unordered_map>

#include "toolbar/TBCommonWin.h"
#include "rtl/ScopeExit.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"

// Measures a view's viewers, passes their sizes and flags to CalculatePositions, stores the
// resulting rectangles back and paints from them. DoUpdatePositions runs that pass with
// CanMoveControls set, lets AutoSize size the window and then repaints it; a pass without
// CanMoveControls is a trial that leaves viewers and controls as they are. DrawItem depends on the
// stored bounds and Show flags, so drawing begins with ValidatePositions. Measuring and painting
// pick their font in the same function, so text is drawn with the font it was measured with.
void SelectViewFont(TTBView* View, TCanvas* Canvas, TTBCustomItem* Item) {
  TFont* f = View->GetFont();
  if (!f) return;
  const bool bold = Item && (Item->EffectiveOptions() & tboDefault);
  const TFontStyles style = bold ? (f->Style() | fsBold) : f->Style();
  // Measuring hundreds of items: a font is made only when it changes.
  TFont* c = Canvas->Font();
  if (c->Name() != f->Name() || c->Height() != f->Height() || c->Charset() != f->Charset() ||
      c->Pitch() != f->Pitch() || c->Quality() != f->Quality())
    c->Assign(*f);
  // Comes after the Assign, so that copying the view's font cannot leave a default item without
  // its bold.
  if (c->Style() != style) c->SetStyle(style);
}

namespace {

// Sizes of one view's items while a TTBMeasureOnce lives.
struct TMeasureCache {
  const TTBView* View;
  // Keyed by item and not by viewer, so a size measured on a temporary viewer also serves the
  // item's own one.
  std::unordered_map<const TTBCustomItem*, TPoint> Sizes;
};
thread_local TMeasureCache* t_measureCache = nullptr;

}  // namespace

// Guards nest: the outer cache is kept aside, and an inner guard starts empty even when both are
// for the same view.
TTBMeasureOnce::TTBMeasureOnce(const TTBView* View) : saved_(t_measureCache) {
  t_measureCache = new TMeasureCache{View, {}};
}

// Puts the outer cache back, so guards must go in the reverse order of their creation and on the
// same thread, as scoped locals do.
TTBMeasureOnce::~TTBMeasureOnce() {
  delete t_measureCache;
  t_measureCache = static_cast<TMeasureCache*>(saved_);
}

// Copies each viewer into a plain record at the same index, lets CalculatePositions work on the
// records, and writes them back only when CanMoveControls is set. TotalSize is read as the
// starting size before it is overwritten with the result, so callers must set it first.
bool TTBView::CalculatePositionsOfView(bool CanMoveControls, TTBViewOrientation AOrientation, int AWrapOffset,
                                       int AChevronOffset, int AChevronSize, TPoint& ABaseSize, TPoint& TotalSize,
                                       int& AWrappedLines, TPoint* AContentSize) {
  const bool designing = (ComponentState() & csDesigning) != 0;
  TTBCustomItem* chevron = GetChevronItem();
  // Measured on a screen-compatible DC with the view's font (made only when
  // something is measured).
  std::unique_ptr<TBitmap> scratch;
  TMeasureCache* cache = t_measureCache && t_measureCache->View == this ? t_measureCache : nullptr;
  std::vector<TTBLayoutViewer> d(static_cast<size_t>(FViewerCount));
  for (int i = 0; i < FViewerCount; ++i) {
    TTBItemViewer* v = FViewers[static_cast<size_t>(i)];
    TTBCustomItem* item = v->FItem;
    TTBLayoutViewer& x = d[static_cast<size_t>(i)];
    auto* controlItem = dynamic_cast<TTBControlItem*>(item);
    x.IsControl = controlItem != nullptr;
    x.IsChevron = chevron && item == chevron;
    x.Separator = (item->ItemStyle() & tbisSeparator) != 0;
    x.ItemStyle = item->ItemStyle();
    if (FChevronParentView) {
      // A chevron's popup lists what its toolbar hides.
      if (x.IsControl)
        x.Candidate = false;
      else if (x.Separator)
        x.Candidate = item->Visible();
      else {
        TTBItemViewer* pv = nullptr;
        for (TTBItemViewer* w : FChevronParentView->FViewers)
          if (w->FItem == item) pv = w;
        // FOffEdge is written by the toolbar's own layout, so that one must have run before its
        // chevron popup is laid out. An item without a viewer on the toolbar is not listed.
        x.Candidate = pv && pv->FOffEdge && item->Visible();
      }
    } else if (controlItem) {
      TControl* c = controlItem->Control();
      x.Candidate = c && c->Parent() == FWindow && (c->Visible() || designing);
    } else if ((item->ItemStyle() & tbisEmbeddedGroup) && !FCustomizing) {
      // The group's items have viewers of their own, so the group itself takes no space unless the
      // view is being customized.
      x.Candidate = false;
    } else {
      x.Candidate = item->Visible();
    }
    if (x.Candidate || x.IsChevron) {
      if (item->NeedToRecreateViewer(v)) {
        if (CanMoveControls) {
          // The new viewer takes the old one's slot in both lists, and the selection and the open
          // popup let go of the old one, before it is deleted; otherwise the view would keep a
          // pointer to a freed viewer.
          TTBItemViewer* nv = item->GetItemViewerClass(this).Create(this, item, v->FGroupLevel);
          if (v == FSelected) FSelected = nullptr;
          if (v == FOpenViewer) CloseChildPopups();
          FViewers[static_cast<size_t>(i)] = nv;
          std::replace(FPriorityList.begin(), FPriorityList.end(), v, nv);
          delete v;
          v = nv;
        }
      }
      if (controlItem && controlItem->Control()) {
        x.Width = controlItem->Control()->Width();
        x.Height = controlItem->Control()->Height();
      } else {
        // A trial pass may not replace the outdated viewer, so it measures a temporary one of the
        // right class.
        std::unique_ptr<TTBItemViewer> temp;
        TTBItemViewer* measure = v;
        if (!CanMoveControls && item->NeedToRecreateViewer(v)) {
          temp.reset(item->GetItemViewerClass(this).Create(this, item, v->FGroupLevel));
          measure = temp.get();
        }
        // Without a cache this iterator belongs to no map and must not be compared, which is why
        // the next condition tests the cache first.
        const auto known = cache ? cache->Sizes.find(item) : decltype(cache->Sizes.end()){};
        if (cache && known != cache->Sizes.end()) {
          x.Width = known->second.x;
          x.Height = known->second.y;
        } else {
          if (!scratch) scratch = std::make_unique<TBitmap>(1, 1);
          TCanvas* canvas = scratch->Canvas();
          // The canvas is reused from item to item; without this call, an item after a bold
          // default one would be measured in bold.
          SelectViewFont(this, canvas, item);
          int w = 0, h = 0;
          measure->CalcSize(canvas, w, h);
          x.Width = w;
          x.Height = h;
          if (cache) cache->Sizes[item] = MakePoint(w, h);
        }
      }
    }
    x.ToolbarSize = v->IsToolbarSize();
    x.UsesSameWidth = v->UsesSameWidth();
    x.BoundsRect = v->FBoundsRect;
    x.Show = v->FShow;
    x.LineSep = (v->State & tbvsLineSep) != 0;
  }
  TTBLayoutParams p;
  p.Orientation = AOrientation;
  p.IsPopup = FIsPopup;
  p.IsToolbar = FIsToolbar;
  p.ChevronPopup = FChevronParentView != nullptr;
  p.WrapOffset = AWrapOffset;
  p.ChevronOffset = AChevronOffset;
  p.ChevronSize = AChevronSize;
  GetMargins(AOrientation, p.Margins);
  p.MaxHeight = FMaxHeight;
  p.ScrollOffset = FScrollOffset;
  p.StartSize = TotalSize;
  p.UsePriorityList = FUsePriorityList;
  // Priorities are passed as indices into d, which works because d and FViewers have the same
  // order.
  for (TTBItemViewer* pv : FPriorityList) p.PriorityOrder.push_back(IndexOf(pv));
  TTBLayoutResult r;
  bool changed = CalculatePositions(d, p, r);
  if (CanMoveControls) {
    for (int i = 0; i < FViewerCount; ++i) {
      TTBItemViewer* v = FViewers[static_cast<size_t>(i)];
      const TTBLayoutViewer& x = d[static_cast<size_t>(i)];
      v->FBoundsRect = x.BoundsRect;
      v->FShow = x.Show;
      v->FOffEdge = x.OffEdge;
      v->FClipped = x.Clipped;
      v->State = static_cast<uint8_t>(x.LineSep ? (v->State | tbvsLineSep) : (v->State & ~tbvsLineSep));
      if (auto* ci = dynamic_cast<TTBControlItem*>(v->FItem); ci && ci->Control() && FWindow) {
        TControl* c = ci->Control();
        // A control that does not fit is parked at the client area's bottom right corner, at 200,
        // 30 in a client area of 200 by 30. It keeps its size, because the next pass reads its
        // width and height from the control.
        if (x.Show)
          c->SetBounds(x.BoundsRect.left, x.BoundsRect.top, RectWidth(x.BoundsRect), RectHeight(x.BoundsRect));
        else if (x.OffEdge || x.Clipped)
          c->SetBounds(FWindow->ClientWidth(), FWindow->ClientHeight(), c->Width(), c->Height());
      }
    }
    FShowUpArrow = r.ShowUpArrow;
    FShowDownArrow = r.ShowDownArrow;
    FScrollOffset = r.ScrollOffset;
    FContentHeight = r.ContentHeight;
    if (chevron && r.ChevronUsed) chevron->SetEnabled(r.ChevronEnabled);
  }
  ABaseSize = r.BaseSize;
  TotalSize = r.TotalSize;
  AWrappedLines = r.WrappedLines;
  if (AContentSize) *AContentSize = r.ContentSize;
  return changed;
}

// Lays out, sizes the window, then repaints it if the layout changed. FPositionsChanging is
// lowered on the throwing path too, or the view would seem to be in a layout for good.
void TTBView::DoUpdatePositions(TPoint& ASize) {
  ++FPositionsChanging;
  bool changed;
  try {
    changed = CalculatePositionsOfView(true, FOrientation, FWrapOffset, FChevronOffset, FChevronSize, FBaseSize,
                                       ASize, FWrappedLines);
  } catch (...) {
    --FPositionsChanging;
    throw;
  }
  --FPositionsChanging;
  FValidated = true;
  const bool designing = (ComponentState() & csDesigning) != 0;
  if (changed && !designing && FWindow && FWindow->HandleAllocated()) ValidateRect(FWindow->Handle(), nullptr);
  // Popup views size their window here, so the client rectangle for the buffer is read only
  // afterwards.
  AutoSize(ASize.x, ASize.y);
  if (!changed || !FWindow || !FWindow->HandleAllocated()) return;
  HWND h = FWindow->Handle();
  if (designing) {
    InvalidateRect(h, nullptr, TRUE);
    return;
  }
  RECT cr;
  GetClientRect(h, &cr);
  if (!IsWindowVisible(h) || cr.right <= 0 || cr.bottom <= 0) return;
  // Repainted at once, without flicker.
  TBitmap buffer(cr.right, cr.bottom);
  HDC mem = buffer.Canvas()->Handle();
  // Both messages carry the memory DC, background first and items over it; one BitBlt then shows
  // the finished picture.
  SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
  SendMessageW(h, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
  BitBlt(TWindowDC(h), 0, 0, cr.right, cr.bottom, mem, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// Painting.

void TTBView::DrawSubitems(TCanvas* ACanvas) {
  ValidatePositions();
  const bool inOrder = (FState & vsDrawInOrder) != 0;
  // The flag holds for one pass only.
  FState &= ~vsDrawInOrder;
  // The copy keeps the loop valid if painting changes FViewers, but the viewers themselves must
  // outlive the loop.
  for (TTBItemViewer* v : std::vector<TTBItemViewer*>(FViewers))
    if (inOrder || v != FSelected) DrawItem(v, ACanvas, false);
  // The selection last, so that it lies on top.
  if (!inOrder && FSelected) DrawItem(FSelected, ACanvas, false);
}

// Paints straight into the target or through a bitmap. Either way Paint gets a rectangle starting
// at 0, 0: bounds of 10, 4, 60, 26 become 0, 0, 50, 22.
void TTBView::DrawItem(TTBItemViewer* Viewer, TCanvas* DrawCanvas, bool Offscreen) {
  ValidatePositions();
  const TRect b = Viewer->FBoundsRect;
  // The window was not erased for an invalidated viewer, so it goes through the bitmap, which
  // brings the background along.
  if (Viewer->State & tbvsInvalidated) {
    Viewer->State &= ~tbvsInvalidated;
    Offscreen = true;
  }
  if (!Viewer->FShow || RectIsEmpty(b) || dynamic_cast<TTBControlItem*>(Viewer->FItem)) return;
  HDC dc = DrawCanvas->Handle();
  DrawCanvas->Refresh();
  const TSavedDC saved(dc);
  // The canvas lets go of its objects before the DC's saved state returns.
  const TScopeExit refresh{[&] { DrawCanvas->Refresh(); }};
  IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
  RECT box;
  if (GetClipBox(dc, &box) == NULLREGION) return;
  const int w = RectWidth(b), h = RectHeight(b);
  std::unique_ptr<TBitmap> buffer;
  TCanvas* c = DrawCanvas;
  POINT oldOrg{};
  if (Offscreen) {
    // The window's own background behind the viewer first.
    buffer = std::make_unique<TBitmap>(w, h);
    HDC mem = buffer->Canvas()->Handle();
    // With this origin the window's point b.left, b.top falls on the bitmap's first pixel, so the
    // erase draws exactly the part behind the viewer.
    SetViewportOrgEx(mem, -b.left, -b.top, nullptr);
    if (FWindow && FWindow->HandleAllocated())
      SendMessageW(FWindow->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0);
    SetViewportOrgEx(mem, 0, 0, nullptr);
    c = buffer->Canvas();
  } else {
    OffsetViewportOrgEx(dc, b.left, b.top, &oldOrg);
    // Brush origins do not follow the viewport origin. This ties a pattern that repeats every two
    // pixels to the viewer's corner: a left of 13 gives 1, a left of 14 gives 0.
    SetBrushOrgEx(dc, b.left & 1, b.top & 1, nullptr);
  }
  const bool selected = Viewer == FSelected;
  const bool toolbarStyle = Viewer->IsToolbarStyle();
  const bool showEnabled = Viewer->FItem->Enabled() || FCustomizing;
  if (toolbarStyle || !selected)
    c->Brush()->SetStyle(bsClear);
  else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(AreFlatMenusEnabled() ? (clSystemColor | COLOR_MENUHILIGHT) : clHighlight);
  }
  SelectViewFont(this, c, Viewer->FItem);
  TColor color = toolbarStyle ? clBtnText : !showEnabled ? clGrayText : selected ? clHighlightText : clMenuText;
  c->Font()->SetColor(color);
  const COLORREF windowColor = FWindow ? ColorToRGB(FWindow->Color()) : GetSysColor(COLOR_WINDOW);
  // Plain gray text would vanish on a window of the same color, so Paint is told to draw a shadow.
  // Disabled toolbar items get it in any case, since their text color stays clBtnText.
  const bool shadow =
      !showEnabled && (toolbarStyle || GetSysColor(COLOR_GRAYTEXT) == windowColor ||
                       (!selected && windowColor == GetSysColor(COLOR_BTNFACE)));
  // With the capture held, the pushed look lasts only while the mouse is over the viewer's button
  // part.
  const bool pushed = selected && (Viewer == FOpenViewer || (FMouseOverSelected && FCapture));
  Viewer->Paint(c, MakeRect(0, 0, w, h), selected, pushed, shadow);
  if (Offscreen)
    BitBlt(dc, b.left, b.top, w, h, c->Handle(), 0, 0, SRCCOPY);
  else
    SetViewportOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
}
