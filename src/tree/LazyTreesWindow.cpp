#include "tree/LazyTreesWindow.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>

#include "gui/Forms.h"
#include "tree/LazyTrees.WorkerThread.h"
#include "tree/LazyTreesResources.h"

// windowsx.h names window functions like the model's walks.
#undef GetNextSibling
#undef GetPrevSibling
#undef GetFirstChild

namespace {
constexpr UINT TreeItemFocused = 0x0001;  // TreeItemFocused
// The worker's calls wait in the queue until this message makes the main
// thread service it; it carries nothing, so a forged one only does that.
constexpr UINT WM_TREE_SERVICE = WM_APP + 32;
// The scroll bar takes positions up to 2^30; taller content is scaled.
constexpr int64_t MaxBarUnits = int64_t{1} << 30;

TClickShift ClickShift(TShiftState s) {
  return {(s & ssShift) != 0, (s & ssCtrl) != 0, (s & ssAlt) != 0};
}
}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

TBaseLazyTree::TBaseLazyTree(TComponent* owner) : TCustomControl(owner) {
  InitializeTreeViewGlobals();
  ControlStyle = (ControlStyle | csCaptureMouse | csDoubleClicks) & ~csSetCaption;
  width_ = 200;
  height_ = 100;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
  SetCore(std::make_unique<TLazyTreeCore>(this));
  core_->Control = this;
  imageLink_ = std::make_unique<TChangeLink>();
  stateImageLink_ = std::make_unique<TChangeLink>();
  auto repaint = [this](TObject*) {
    if (!IsDestroying()) Invalidate();
  };
  imageLink_->OnChange = repaint;
  stateImageLink_->OnChange = repaint;
  // Clipboard: references from data objects name only live trees.
  RegisterLiveTree(this);
}

TBaseLazyTree::~TBaseLazyTree() {
  // Node editing: an open editor goes before the nodes it edits.
  DropEditor();
  // Clipboard: render what the clipboard holds of ours, forget the tree.
  ReleaseClipboardData();
  UnregisterLiveTree(this);
  // Hints: one still showing asks nothing more of the tree.
  hintHost_.reset();
  // Drag and drop: no drop reaches a tree that is going.
  ReleaseDragManager();
  // Wheel panning: its window and cursor go with the tree.
  EndWheelPanning();
  // Nodes go first (their events may still ask the window), then the window.
  core_->BeforeDestruction();
  if (TWinControl::HandleAllocated()) DestroyHandle();
  SetImages(nullptr);
  SetStateImages(nullptr);
  // Check boxes.
  SetCustomCheckImages(nullptr);
}

void TBaseLazyTree::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP;
  if (ScrollBarOptions.AllowsVertical())
    params.Style |= WS_VSCROLL;
  if (ScrollBarOptions.AllowsHorizontal())
    params.Style |= WS_HSCROLL;
  params.WindowClassStyle = CS_DBLCLKS;
  if (core_->MiscOptions().Contains(toFullRepaintOnResize)) params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
  params.Style &= ~WS_BORDER;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TBaseLazyTree::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  core_->DoStateChange({}, {tsUseThemes, tsUseExplorerTheme});
  if (core_->PaintOptions().Contains(toThemeAware) && IsThemeActive()) core_->DoStateChange({tsUseThemes});
  FontMetricsChanged(TControl::Font()->Handle());
  core_->FitDefaultNodeHeight();
  ComputeHeaderRect();
  // Drag and drop.
  UpdateDropTargetRegistration();
  // The non-client area makes room for the header.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  UpdateClientSize();
  if (Header().States.Contains(hsNeedScaling)) Header().ApplyFixedAreaConstraints();
  if (Header().Options().Contains(hoAutoResize)) Header().Columns().FitAutoSizeColumn(ColumnInvalid, false);
  UpdateScrollBars(true);
  AttachStyleHook();
}

void TBaseLazyTree::DestroyWnd() {
  // Drag and drop.
  if (dragManager_ || customDragManager_) RevokeDragDrop(handle_);
  core_->WindowDestroyed();
  TCustomControl::DestroyWnd();
}

void TBaseLazyTree::FontChanged() {
  TCustomControl::FontChanged();
  if (TWinControl::HandleAllocated()) {
    FontMetricsChanged(TControl::Font()->Handle());
    core_->FitDefaultNodeHeight();
  }
  // The header's own font.
  HeaderParentFontChanged();
}

// ---------------------------------------------------------------------------
// Properties

void TBaseLazyTree::SetImages(TImageList* value) {
  if (images_ == value) return;
  if (images_) images_->UnRegisterChanges(imageLink_.get());
  images_ = value;
  if (images_) images_->RegisterChanges(imageLink_.get());
  if (!IsDestroying()) Invalidate();
}

void TBaseLazyTree::SetStateImages(TImageList* value) {
  if (stateImages_ == value) return;
  if (stateImages_) stateImages_->UnRegisterChanges(stateImageLink_.get());
  stateImages_ = value;
  if (stateImages_) stateImages_->RegisterChanges(stateImageLink_.get());
  if (!IsDestroying()) Invalidate();
}

void TBaseLazyTree::SetEmptyListMessage(const String& value) {
  if (emptyListMessage_ == value) return;
  emptyListMessage_ = value;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Host services

void TBaseLazyTree::Invalidate() {
  if (TWinControl::HandleAllocated()) InvalidateRect(handle_, nullptr, FALSE);
}

void TBaseLazyTree::InvalidateNode(PLazyNode node) {
  if (!TWinControl::HandleAllocated() || !node || core_->UpdateCount() > 0) return;
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false, true);
  if (r.Bottom <= 0 || r.Top >= clientHeight_) return;
  RECT rc{0, static_cast<LONG>(std::max<int64_t>(r.Top, 0)), clientWidth_,
          static_cast<LONG>(std::min<int64_t>(r.Bottom, clientHeight_))};
  InvalidateRect(handle_, &rc, FALSE);
}

void TBaseLazyTree::InvalidateToBottom(PLazyNode node) {
  if (!TWinControl::HandleAllocated() || core_->UpdateCount() > 0) return;
  if (!node || node == core_->RootNode() || !core_->GetFullyVisible(node)) {
    Invalidate();
    return;
  }
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false, true);
  // Children shown above their parent: the area starts above them.
  if (core_->PaintOptions().Contains(toChildrenAbove) && node->States.Contains(vsExpanded))
    r.Top -= static_cast<int64_t>(node->TotalHeight) - node->NodeHeight;
  if (r.Top >= clientHeight_) return;
  RECT rc{0, static_cast<LONG>(std::max<int64_t>(r.Top, 0)), clientWidth_, clientHeight_};
  InvalidateRect(handle_, &rc, FALSE);
}

void TBaseLazyTree::SetRedraw(bool redrawOff) {
  if (TWinControl::HandleAllocated()) SendMessageW(handle_, WM_SETREDRAW, redrawOff ? 0 : 1, 0);
}

// The toggle animation is in LazyTreesAnimationWin.cpp.

void TBaseLazyTree::SetTreeTimer(int id, uint32_t milliseconds) {
  if (TWinControl::HandleAllocated()) SetTimer(handle_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
}

void TBaseLazyTree::KillTreeTimer(int id) {
  if (TWinControl::HandleAllocated()) KillTimer(handle_, static_cast<UINT_PTR>(id));
}

void TBaseLazyTree::SelectTreeFont(TCanvas* canvas) {
  if (canvas) canvas->Font()->Assign(*TControl::Font());
}

TTreeSize TBaseLazyTree::TextExtent(TCanvas* canvas, std::wstring_view text) {
  return CanvasTextExtent(canvas ? canvas : Canvas(), text);
}

int TBaseLazyTree::TextHeight(TCanvas* canvas) { return CanvasTextHeight(canvas ? canvas : Canvas()); }

void TBaseLazyTree::CalcTextRect(TCanvas* canvas, std::wstring_view text, TTreeRect& r, uint32_t format) {
  CanvasCalcTextRect(canvas ? canvas : Canvas(), text, r, format);
}

bool TBaseLazyTree::SendToMainThread(const std::function<void()>& call) {
  HWND window = handle_;
  if (!window) return TLazyTreeHost::SendToMainThread(call);
  TMainThreadCalls::Instance().Send(call, [window] { PostMessageW(window, WM_TREE_SERVICE, 0, 0); });
  return true;
}

void TBaseLazyTree::ServiceMainThreadCalls() { TMainThreadCalls::Instance().Service(); }

void TBaseLazyTree::TreeDoColumnResize(TColumnIndex column) {
  if (IsLoading() || !TWinControl::HandleAllocated()) return;
  // Multi-line rows wrap anew in the new width.
  core_->MultilineWidthChanged();
  UpdateHorizontalScrollBar(true);
  TLazyTreeColumns& columns = Header().Columns();
  if (columns.IsValidColumn(column)) {
    // What the width moves: from the column on to the end (right to left:
    // from the start to the column), all of it when cells span columns.
    int64_t left = 0, right = 0;
    columns.GetColumnBounds(column, left, right);
    RECT r{0, 0, clientWidth_, clientHeight_};
    if (!core_->AutoOptions().Contains(toAutoSpanColumns)) {
      if (TreeUseRightToLeftAlignment())
        r.right = static_cast<LONG>(std::clamp<int64_t>(right + RightToLeftScrollOffset(false), 0, clientWidth_));
      else
        r.left = static_cast<LONG>(std::clamp<int64_t>(left, 0, clientWidth_));
    }
    InvalidateRect(handle_, &r, FALSE);
    InvalidateHeader(column, true);
  }
  const bool resizing = Header().States.Contains(hsResizing);
  if (Header().States.Contains(hsColumnWidthTracking) && !resizing) UpdateWindow(handle_);
  if (OnColumnResize && !resizing) OnColumnResize(&Header(), column);
  RepositionEditor();
}

int TBaseLazyTree::VerticalScrollBarWidth() {
  const bool shown = ScrollBarOptions.AllowsVertical() && (rangeY_ > clientHeight_ || ScrollBarOptions.AlwaysVisible());
  return TWinControl::HandleAllocated() && shown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
}

void TBaseLazyTree::HeaderFrameChanged() {
  if (!TWinControl::HandleAllocated()) return;
  ComputeHeaderRect();
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER |
                   SWP_NOSENDCHANGING);
  UpdateClientSize();
}

void TBaseLazyTree::InvalidateHeader(TColumnIndex, bool) {
  if (!TWinControl::HandleAllocated() || !Header().Options().Contains(hoVisible)) return;
  RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

void TBaseLazyTree::ComputeHeaderRect() {
  RECT w{};
  if (TWinControl::HandleAllocated()) {
    GetWindowRect(handle_, &w);
    OffsetRect(&w, -w.left, -w.top);
  } else {
    w = {0, 0, width_, height_};
  }
  const LONG style = TWinControl::HandleAllocated() ? GetWindowLongW(handle_, GWL_STYLE) : 0;
  const LONG exStyle = TWinControl::HandleAllocated() ? GetWindowLongW(handle_, GWL_EXSTYLE) : WS_EX_CLIENTEDGE;
  int bx = 0, by = 0;
  if (style & WS_BORDER) bx = by = 1;
  if (style & WS_THICKFRAME) {
    bx += GetSystemMetrics(SM_CXDLGFRAME);
    by += GetSystemMetrics(SM_CYDLGFRAME);
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    bx += GetSystemMetrics(SM_CXEDGE);
    by += GetSystemMetrics(SM_CYEDGE);
  }
  InflateRect(&w, -bx, -by);
  headerRect_ = w;
  if (!Header().Options().Contains(hoVisible)) headerRect_.bottom = headerRect_.top;
  else if (headerRect_.right < headerRect_.left) headerRect_ = {};
  else headerRect_.bottom = headerRect_.top + Header().Height();
}

void TBaseLazyTree::UpdateClientSize() {
  if (!TWinControl::HandleAllocated()) return;
  RECT r;
  GetClientRect(handle_, &r);
  SetViewClientSize(r.right, r.bottom);
}

// ---------------------------------------------------------------------------
// Scrolling

void TBaseLazyTree::SetOffsetXY(int64_t x, int64_t y) {
  const int64_t oldX = offsetX_, oldY = offsetY_;
  TLazyTreeView::SetOffsetXY(x, y);
  if (oldX == offsetX_ && oldY == offsetY_) return;
  if (TWinControl::HandleAllocated() && core_->UpdateCount() == 0) {
    const int64_t dx = offsetX_ - oldX, dy = offsetY_ - oldY;
    // Small moves scroll the bits; a fixed column area or a jump repaints.
    if (dx == 0 && std::abs(dy) < clientHeight_) {
      ScrollWindowEx(handle_, 0, static_cast<int>(dy), nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    } else {
      Invalidate();
    }
    if (dx != 0) InvalidateHeader(ColumnNone, false);
    UpdateVerticalScrollBar(true);
    if (dx != 0) UpdateHorizontalScrollBar(true);
    if (OnScroll) OnScroll(this, dx, dy);
    UpdateStyledScrollBars();  // styled scroll bars
  }
}

void TBaseLazyTree::UpdateScrollBars(bool doRepaint) {
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) {
    UpdateRanges();
    return;
  }
  UpdateVerticalScrollBar(doRepaint);
  UpdateHorizontalScrollBar(doRepaint);
  UpdateStyledScrollBars();  // styled scroll bars
}

void TBaseLazyTree::UpdateVerticalScrollBar(bool doRepaint) {
  UpdateVerticalRange();
  TLazyTreeView::SetOffsetXY(offsetX_, offsetY_);
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) return;
  const bool allowed =
      ScrollBarOptions.AllowsVertical();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  if (allowed && (rangeY_ > clientHeight_ || ScrollBarOptions.AlwaysVisible())) {
    vScale_ = std::max<int64_t>(1, (rangeY_ + MaxBarUnits - 1) / MaxBarUnits);
    vBarUnits_ = rangeY_ / vScale_;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (ScrollBarOptions.AlwaysVisible() ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = static_cast<int>(vBarUnits_);
    si.nPage = static_cast<UINT>(std::max<int64_t>(1, (clientHeight_ + 1) / vScale_));
    si.nPos = static_cast<int>(-offsetY_ / vScale_);
    DoShowScrollBar(SB_VERT, true);  // window events
    SetScrollInfo(handle_, SB_VERT, &si, doRepaint);
  } else {
    vScale_ = 1;
    vBarUnits_ = 0;
    si.fMask = SIF_ALL;
    SetScrollInfo(handle_, SB_VERT, &si, FALSE);
    DoShowScrollBar(SB_VERT, false);  // window events
  }
}

void TBaseLazyTree::UpdateHorizontalScrollBar(bool doRepaint) {
  UpdateRanges();
  if (!TWinControl::HandleAllocated() || core_->HasState(tsUpdating)) return;
  const bool allowed = ScrollBarOptions.AllowsHorizontal();
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  if (allowed && (rangeX_ > clientWidth_ || ScrollBarOptions.AlwaysVisible())) {
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (ScrollBarOptions.AlwaysVisible() ? SIF_DISABLENOSCROLL : 0);
    si.nMax = static_cast<int>(std::min<int64_t>(rangeX_, INT32_MAX));
    si.nPage = static_cast<UINT>(clientWidth_ + 1);
    si.nPos = static_cast<int>(-offsetX_);
    DoShowScrollBar(SB_HORZ, true);  // window events
    SetScrollInfo(handle_, SB_HORZ, &si, doRepaint);
  } else {
    si.fMask = SIF_ALL;
    SetScrollInfo(handle_, SB_HORZ, &si, FALSE);
    DoShowScrollBar(SB_HORZ, false);  // window events
  }
}

void TBaseLazyTree::ScrollBy(int64_t dx, int64_t dy) { SetOffsetXY(offsetX_ + dx, offsetY_ + dy); }

bool TBaseLazyTree::HandleScrollMessage(TMessage& m) {
  if (m.Msg != WM_VSCROLL && m.Msg != WM_HSCROLL) return false;
  const bool vertical = m.Msg == WM_VSCROLL;
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(handle_, vertical ? SB_VERT : SB_HORZ, &si);
  const int code = LOWORD(m.WParam);
  if (vertical) {
    const int64_t page = std::max(clientHeight_, 1);
    switch (code) {
      case SB_LINEUP: ScrollBy(0, ScrollBarOptions.VerticalIncrement); break;
      case SB_LINEDOWN: ScrollBy(0, -ScrollBarOptions.VerticalIncrement); break;
      case SB_PAGEUP: ScrollBy(0, page); break;
      case SB_PAGEDOWN: ScrollBy(0, -page); break;
      case SB_TOP: SetOffsetY(0); break;
      case SB_BOTTOM: SetOffsetY(-rangeY_); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        // The last position of the bar is the end, whatever the scaling left.
        const int64_t last = si.nMax - static_cast<int64_t>(si.nPage) + 1;
        SetOffsetY(si.nTrackPos >= last ? -rangeY_ : -static_cast<int64_t>(si.nTrackPos) * vScale_);
        break;
      }
    }
  } else {
    const int step = Header().UseColumns() ? Header().Columns().GetScrollWidth() : core_->Indent();
    switch (code) {
      case SB_LINELEFT: ScrollBy(step, 0); break;
      case SB_LINERIGHT: ScrollBy(-step, 0); break;
      case SB_PAGELEFT: ScrollBy(clientWidth_, 0); break;
      case SB_PAGERIGHT: ScrollBy(-clientWidth_, 0); break;
      case SB_LEFT: SetOffsetX(0); break;
      case SB_RIGHT: SetOffsetX(-rangeX_); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: SetOffsetX(-static_cast<int64_t>(si.nTrackPos)); break;
    }
  }
  m.Result = 0;
  return true;
}

bool TBaseLazyTree::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) {
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const double factor = wheelDelta / 120.0;
  if (rangeY_ <= clientHeight_ || (shift & ssShift)) {
    const double amount = (shift & ssCtrl) ? factor * (clientWidth_ - Header().Columns().GetVisibleFixedWidth())
                                           : factor * lines * Header().Columns().GetScrollWidth();
    ScrollBy(static_cast<int64_t>(amount), 0);
  } else {
    const double amount = ((shift & ssCtrl) || lines == WHEEL_PAGESCROLL) ? factor * clientHeight_
                                                                           : factor * lines * core_->DefaultNodeHeight();
    ScrollBy(0, static_cast<int64_t>(amount));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Messages

void TBaseLazyTree::WndProc(TMessage& m) {
  // Styled scroll bars see the message first (unless it comes from them).
  if (styleHook_ && !std::exchange(styleHookBypass_, false) && styleHook_->WndProc(m)) return;
  // Accessibility clients.
  if (m.Msg == WM_GETOBJECT && HandleGetObject(m)) return;
  // The shared check and utility images follow the system colours.
  if (m.Msg == CM_SYSCOLORCHANGE) ReloadSharedImageStrips();
  // Hints and tooltips.
  if (HandleHintMessage(m)) return;
  // Header height tracking: the header sees its bottom edge before the rows do.
  if (HandleHeaderHeightMessage(m)) return;
  // The header's columns: presses on splitters (also below it) come before the rows'.
  if (HandleHeaderMouse(m)) return;
  // Automatic scrolling.
  if (m.Msg == WM_TIMER && m.WParam == AutoScrollTimer) {
    AutoScrollTimerFired();
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_LBUTTONUP || m.Msg == WM_CANCELMODE || m.Msg == WM_CAPTURECHANGED) StopAutoScroll();
  // Wheel panning.
  if (HandlePanningMessage(m)) return;
  // Node height tracking.
  if (HandleNodeHeightMessage(m)) return;
  // Node popup menus.
  if (HandlePopupMenuMessage(m)) return;
  // Clipboard messages.
  if (HandleClipboardMessage(m)) return;
  // Drag start and drop target registration.
  if (HandleDragMessage(m)) return;
  // Node editing: its timer, mouse triggers and F2.
  if (HandleEditMessage(m)) return;
  // Check boxes: clicks and Space.
  if (HandleCheckMessage(m)) return;
  if (HandleNonClientMessage(m) || HandleScrollMessage(m) || HandleTreeViewMessage(m) ||
      HandleMouseMessage(m))
    return;
  switch (m.Msg) {
    case WM_TREE_SERVICE:
      TMainThreadCalls::Instance().Service();
      m.Result = 0;
      return;
    case WM_GETDLGCODE:
      m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTabs ? DLGC_WANTTAB : 0);
      return;
    case WM_ERASEBKGND:
      m.Result = 1;
      return;
    case WM_TIMER:
      if (m.WParam == static_cast<WPARAM>(TLazyTreeCore::ChangeTimer) ||
          m.WParam == static_cast<WPARAM>(TLazyTreeCore::StructureChangeTimer) ||
          m.WParam == static_cast<WPARAM>(TLazyTreeCore::SearchTimer)) {
        core_->TimerFired(static_cast<int>(m.WParam));
      }
      m.Result = 0;
      return;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      ComputeHeaderRect();
      UpdateClientSize();
      // The auto-size column or the fixed-area limits, then the springs.
      HeaderWindowSized();
      Header().DistributeSpringWidth();
      UpdateScrollBars(true);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      if (m.Msg == WM_SETFOCUS) core_->EnsureNodeSelected();
      else core_->EndIncrementalSearch();
      if (core_->SelectedCount() > 0 || core_->FocusedNode()) Invalidate();
      return;
    case WM_CANCELMODE:
      EndRubberBand();
      core_->EndIncrementalSearch();
      break;
    case WM_SETCURSOR:
      if (LOWORD(m.LParam) == HTBORDER || LOWORD(m.LParam) == HTCLIENT) {
        if (LOWORD(m.LParam) == HTCLIENT && OnGetCursor) {  // window events
          ::SetCursor(Screen->Cursors(ClientCursor()));
          m.Result = 1;
          return;
        }
        if (LOWORD(m.LParam) == HTCLIENT && HotCursor != crDefault && hotNode_) {
          ::SetCursor(Screen->Cursors(HotCursor));
          m.Result = 1;
          return;
        }
      }
      break;
  }
  TCustomControl::WndProc(m);
}

bool TBaseLazyTree::HandleNonClientMessage(TMessage& m) {
  switch (m.Msg) {
    case WM_NCCALCSIZE: {
      DefaultHandler(m);
      if (m.WParam && Header().Options().Contains(hoVisible)) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        p->rgrc[0].top = std::min(p->rgrc[0].top + Header().Height(), p->rgrc[0].bottom);
      }
      return true;
    }
    case WM_NCPAINT: {
      DefaultHandler(m);
      if (Header().Options().Contains(hoVisible) && headerRect_.bottom > headerRect_.top) {
        HDC dc = GetWindowDC(handle_);
        PaintHeader(dc, headerRect_.left, headerRect_.top);
        ReleaseDC(handle_, dc);
      }
      return true;
    }
    case WM_NCHITTEST: {
      DefaultHandler(m);
      if (Header().Options().Contains(hoVisible)) {
        POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        RECT w;
        GetWindowRect(handle_, &w);
        p.x -= w.left;
        p.y -= w.top;
        if (PtInRect(&headerRect_, p)) m.Result = HTBORDER;
      }
      return true;
    }
  }
  return false;
}

bool TBaseLazyTree::HandleTreeViewMessage(TMessage& m) {
  // A tree-view client may ask about nodes by handle; handles from outside
  // are checked against the live nodes before any use.
  auto liveNode = [this](LPARAM handle) -> PLazyNode {
    return handle && core_->IsLiveNode(reinterpret_cast<void*>(handle)) ? reinterpret_cast<PLazyNode>(handle)
                                                                       : nullptr;
  };
  switch (m.Msg) {
    case TVM_GETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(m.LParam);
      PLazyNode node = item ? liveNode(reinterpret_cast<LPARAM>(item->hItem)) : nullptr;
      m.Result = 0;
      if (!node) return true;
      if (item->mask & TVIF_STATE) {
        UINT state = 0;
        if (core_->Selected(node)) state |= TVIS_SELECTED;
        if (node == core_->FocusedNode()) state |= TreeItemFocused;
        if (node->States.Contains(vsExpanded)) state |= TVIS_EXPANDED;
        item->state = state;
        item->stateMask = TVIS_SELECTED | TreeItemFocused | TVIS_EXPANDED;
      }
      if (item->mask & TVIF_CHILDREN) item->cChildren = core_->HasChildren(node) ? 1 : 0;
      if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        auto* strings = dynamic_cast<TLazyStringTreeCore*>(core_.get());
        const String text = strings ? strings->GetText(node, MainColumn()) : String();
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(text.data(), n, item->pszText);
        item->pszText[n] = 0;
      }
      m.Result = 1;
      return true;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(m.LParam);
      PLazyNode node = r ? liveNode(*reinterpret_cast<LPARAM*>(r)) : nullptr;
      m.Result = 0;
      if (!node) return true;
      TTreeRect t = core_->GetDisplayRect(node, ColumnNone, m.WParam != 0);
      *r = {static_cast<LONG>(t.Left), static_cast<LONG>(std::clamp<int64_t>(t.Top, INT32_MIN, INT32_MAX)),
            static_cast<LONG>(t.Right), static_cast<LONG>(std::clamp<int64_t>(t.Bottom, INT32_MIN, INT32_MAX))};
      m.Result = 1;
      return true;
    }
    case TVM_GETNEXTITEM: {
      PLazyNode result = nullptr;
      PLazyNode node = liveNode(m.LParam);
      switch (m.WParam) {
        case TVGN_ROOT: result = core_->GetFirst(); break;
        case TVGN_CARET: result = core_->FocusedNode(); break;
        case TVGN_FIRSTVISIBLE: result = TopNode(); break;
        case TVGN_LASTVISIBLE: result = core_->GetLastVisible(); break;
        case TVGN_DROPHILITE: result = core_->DropTargetNode(); break;
        case TVGN_NEXT: result = node ? core_->GetNextSibling(node) : nullptr; break;
        case TVGN_PREVIOUS: result = node ? core_->GetPreviousSibling(node) : nullptr; break;
        case TVGN_PARENT:
          result = node && node->Parent != core_->RootNode() ? node->Parent : nullptr;
          break;
        case TVGN_CHILD: result = node ? core_->GetFirstChild(node) : nullptr; break;
        case TVGN_NEXTVISIBLE: result = node ? core_->GetNextVisible(node) : nullptr; break;
        case TVGN_PREVIOUSVISIBLE: result = node ? core_->GetPreviousVisible(node) : nullptr; break;
      }
      m.Result = reinterpret_cast<LRESULT>(result);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Mouse in the client area

void TBaseLazyTree::TrackHotNode(int x, int y) {
  THitInfo hit;
  GetHitTestInfoAt(x, y, true, hit);
  PLazyNode node = hit.HitNode;
  const bool counts = hit.HitPositions.Intersects({hiOnItemLabel, hiOnItemCheckbox}) ||
                      (core_->SelectionOptions().Contains(toFullRowSelect) && !hit.HitPositions.Contains(hiNowhere));
  if (!counts) node = nullptr;
  PLazyNode old = hotNode_;
  const bool repaint = core_->PaintOptions().Contains(toHotTrack);
  if (node != hotNode_ || hit.HitColumn != hotColumn_) {
    if (OnHotChange) OnHotChange(this, old, node);
    if (repaint && old && core_->IsLiveNode(old)) InvalidateNode(old);
    hotNode_ = node;
    hotColumn_ = hit.HitColumn;
    core_->SetCurrentHotNode(node);
    if (repaint && node) InvalidateNode(node);
  }
  const bool buttonHit = hit.HitPositions.Contains(hiOnItemButtonExact);
  if (node && buttonHit != hotButtonHit_) {
    hotButtonHit_ = buttonHit;
    InvalidateNode(node);
  } else if (!node) {
    hotButtonHit_ = false;
  }
}

bool TBaseLazyTree::HandleMouseMessage(TMessage& m) {
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState shift = KeysToShiftState(m.WParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (CanFocus() && GetFocus() != handle_) SetFocus();
      THitInfo hit;
      GetHitTestInfoAt(x, y, true, hit);
      Header().Columns().ClickIndex = hit.HitColumn;
      pressPoint_ = {x, y};
      if (m.Msg == WM_LBUTTONDOWN) {
        leftDown_ = true;
        if (hit.HitNode && hit.HitPositions.Contains(hiOnItemButton) &&
            core_->PaintOptions().Contains(toShowButtons)) {
          core_->ToggleNode(hit.HitNode);
        } else {
          const TColumnIndex column = core_->FocusedColumn();
          ClickSelect(hit, ClickShift(shift));
          // A dock may follow this press: no scrolling left from before.
          if (DragKind == dkDock && core_->FocusedColumn() != column) StopAutoScroll();
          if (RubberBandActive()) SetCapture(handle_);
        }
      } else if (core_->SelectionOptions().Contains(m.Msg == WM_RBUTTONDOWN ? toRightClickSelect
                                                                            : toMiddleClickSelect) &&
                 hit.HitNode && !hit.HitPositions.Contains(hiNowhere)) {
        ClickSelect(hit, ClickShift(shift));
      }
      break;  // the control's own handling fires OnMouseDown
    }
    case WM_MOUSEMOVE:
      if (RubberBandActive() && leftDown_) {
        UpdateRubberBand(x, y);
        DoAutoScroll(x, y);  // automatic scrolling
        UpdateWindow(handle_);
      } else {
        TrackHotNode(x, y);
      }
      break;
    case WM_LBUTTONUP: {
      leftDown_ = false;
      const bool selecting = RubberBandActive();
      THitInfo hit;
      GetHitTestInfoAt(x, y, true, hit);
      // The press's pending clearance and toggle, the band's end.
      FinishClickSelection(hit);
      if (selecting && GetCapture() == handle_) ReleaseCapture();
      TLazyTreeColumns& columns = Header().Columns();
      // A column click needs the press and the release in one column.
      if (hit.HitColumn >= 0 && hit.HitColumn == columns.ClickIndex && OnColumnClick)
        OnColumnClick(this, hit.HitColumn, shift);
      if (hit.HitNode && !hit.HitPositions.Contains(hiNowhere) && OnNodeClick) OnNodeClick(this, hit);
      columns.ClickIndex = ColumnNone;
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The control's OnDblClick first: handlers read FocusedNode then.
      TCustomControl::WndProc(m);
      THitInfo hit;
      GetHitTestInfoAt(x, y, true, hit);
      if (hit.HitNode && !hit.HitPositions.Contains(hiNowhere)) {
        const bool onButton = hit.HitPositions.Contains(hiOnItemButton);
        if (!onButton && core_->MiscOptions().Contains(toToggleOnDblClick) && core_->HasChildren(hit.HitNode))
          core_->ToggleNode(hit.HitNode);
        else if (onButton)
          core_->ToggleNode(hit.HitNode);
        if (OnNodeDblClick) OnNodeDblClick(this, hit);
      }
      if (hit.HitColumn >= 0 && OnColumnDblClick) OnColumnDblClick(this, hit.HitColumn, shift);
      return true;
    }
    case CM_MOUSELEAVE:
      if (hotNode_) {
        if (core_->IsLiveNode(hotNode_)) InvalidateNode(hotNode_);
        if (OnHotChange) OnHotChange(this, hotNode_, nullptr);
        hotNode_ = nullptr;
        core_->SetCurrentHotNode(nullptr);
      }
      break;
  }
  return false;
}

// The keyboard is LazyTreesKeyboard.cpp's.

// ---------------------------------------------------------------------------
// The string tree

TCustomLazyStringTree::TCustomLazyStringTree(TComponent* owner) : TBaseLazyTree(owner) {
  // The string tree's model replaces the plain one before any node exists.
  core_->BeforeDestruction();
  SetCore(std::make_unique<TLazyStringTreeCore>(this));
  core_->Control = this;
  painter_ = std::make_unique<TStringTreeCellPainter>(Tree(), *this);
}

TCustomLazyStringTree::~TCustomLazyStringTree() {
  // Node editing: the string editor needs the string tree.
  DropEditor();
  // Clipboard: the text formats render while the string tree still exists.
  ReleaseClipboardData();
  core_->BeforeDestruction();
}

void TCustomLazyStringTree::DoPaintNode(TLTPaintInfo& info) { painter_->DoPaintNode(info); }

void TCustomLazyStringTree::FontMetricsChanged(HFONT font) { painter_->FontChanged(font); }
