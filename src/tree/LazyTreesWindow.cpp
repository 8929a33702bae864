#include "tree/LazyTreesWindow.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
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

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

TBaseLazyTree::TBaseLazyTree(TComponent* owner) : TCustomControl(owner) {
  InitializeTreeViewGlobals();
  ControlStyle = (ControlStyle | csCaptureMouse | csDoubleClicks | csOpaque | csReplicatable | csDisplayDragImage |
                  csReflector) &
                 ~csSetCaption;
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
  // The frame: a sunken edge, a plain line, or none.
  if (borderStyle_ == TBorderStyle::bsSingle && ctl3D_) {
    params.ExStyle |= WS_EX_CLIENTEDGE;
    params.Style &= ~WS_BORDER;
  } else if (borderStyle_ == TBorderStyle::bsSingle) {
    params.Style |= WS_BORDER;
  } else {
    params.Style &= ~WS_BORDER;
  }
}

void TBaseLazyTree::CreateHandleDone() {
  TCustomControl::CreateHandleDone();
  // Visual styles, and the explorer look (a new window needs it again).
  core_->DoStateChange({}, {tsUseExplorerTheme});
  ApplyWindowTheme();
  FontMetricsChanged(TControl::Font()->Handle());
  core_->FitDefaultNodeHeight();
  // Buttons and the line brush for the new window's theme.
  EnsureButtonAndLineImages();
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
  TImageList* old = images_;
  if (old) old->UnRegisterChanges(imageLink_.get());
  images_ = value;
  ReleaseReference(old);
  if (images_) {
    images_->RegisterChanges(imageLink_.get());
    images_->FreeNotification(this);
  }
  if (!IsDestroying()) Invalidate();
}

void TBaseLazyTree::SetStateImages(TImageList* value) {
  if (stateImages_ == value) return;
  TImageList* old = stateImages_;
  if (old) old->UnRegisterChanges(stateImageLink_.get());
  stateImages_ = value;
  ReleaseReference(old);
  if (stateImages_) {
    stateImages_->RegisterChanges(stateImageLink_.get());
    stateImages_->FreeNotification(this);
  }
  if (!IsDestroying()) Invalidate();
}

void TBaseLazyTree::SetHeaderPopupMenu(TCustomPopupMenu* value) {
  if (headerPopupMenu_ == value) return;
  TCustomPopupMenu* old = headerPopupMenu_;
  headerPopupMenu_ = value;
  ReleaseReference(old);
  if (value) value->FreeNotification(this);
}

void TBaseLazyTree::HeaderPopupMenuAssigned(TLTHeaderOwner& source) {
  if (auto* tree = dynamic_cast<TBaseLazyTree*>(&source)) SetHeaderPopupMenu(tree->HeaderPopupMenu());
}

void TBaseLazyTree::ReleaseReference(TComponent* old) {
  // One list or menu may serve in several places: the notification stays
  // while any of them still names it.
  if (!old || old == images_ || old == stateImages_ || old == customCheckImages_ || old == Header().Images() ||
      old == headerPopupMenu_ || old == PopupMenu())
    return;
  old->RemoveFreeNotification(this);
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

TTreeRect TBaseLazyTree::InvalidateNode(PLazyNode node) {
  if (!TWinControl::HandleAllocated() || !node || core_->UpdateCount() > 0) return {-1, -1, -1, -1};
  const TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false, true);
  if (r.Bottom <= 0 || r.Top >= clientHeight_) return r;
  RECT rc{0, static_cast<LONG>(std::max<int64_t>(r.Top, 0)), clientWidth_,
          static_cast<LONG>(std::min<int64_t>(r.Bottom, clientHeight_))};
  InvalidateRect(handle_, &rc, FALSE);
  return r;
}

void TBaseLazyTree::InvalidateColumn(TColumnIndex column) {
  if (!TWinControl::HandleAllocated() || core_->UpdateCount() > 0 || !Header().Columns().IsValidColumn(column)) return;
  int64_t left = 0, right = 0;
  Header().Columns().GetColumnBounds(column, left, right);
  const RECT r{static_cast<LONG>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)), 0,
               static_cast<LONG>(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)), clientHeight_};
  InvalidateRect(handle_, &r, FALSE);
}

void TBaseLazyTree::RepaintNode(PLazyNode node) {
  if (!TWinControl::HandleAllocated() || !node || node == core_->RootNode()) return;
  const TTreeRect t = core_->GetDisplayRect(node, ColumnNone, false, true);
  const RECT r{0, static_cast<LONG>(std::clamp<int64_t>(t.Top, INT32_MIN, INT32_MAX)), clientWidth_,
               static_cast<LONG>(std::clamp<int64_t>(t.Bottom, INT32_MIN, INT32_MAX))};
  RedrawWindow(handle_, &r, nullptr, RDW_INVALIDATE | RDW_VALIDATE | RDW_NOERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
}

void TBaseLazyTree::InvalidateToBottom(PLazyNode node) {
  if (!TWinControl::HandleAllocated() || core_->UpdateCount() > 0) return;
  if (!node || node == core_->RootNode()) {
    Invalidate();
    return;
  }
  // A node never initialised was never painted, and a hidden one shows
  // nothing: an invalidation neither initialises them nor repaints for them.
  if (!node->States.Contains(vsInitialized) || !core_->GetEffectivelyVisible(node)) return;
  if (!core_->GetFullyVisible(node)) {
    Invalidate();
    return;
  }
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false, true);
  // Children shown above their parent: the area starts above them, and is
  // repainted when they reach into the window even with the node's own row
  // below it.
  if (core_->PaintOptions().Contains(toChildrenAbove) && node->States.Contains(vsExpanded))
    r.Top -= static_cast<int64_t>(node->TotalHeight) - node->NodeHeight;
  if (r.Top >= clientHeight_) return;
  RECT rc{0, static_cast<LONG>(std::max<int64_t>(r.Top, 0)), clientWidth_, clientHeight_};
  InvalidateRect(handle_, &rc, FALSE);
}

void TBaseLazyTree::SetRedraw(bool redrawOff) {
  if (!TWinControl::HandleAllocated()) return;
  // Redraw on sets WS_VISIBLE: only a window that was shown and had it
  // turned off gets it back, so a hidden tree stays hidden.
  if (redrawOff) {
    if (!IsWindowVisible(handle_)) return;
    SendMessageW(handle_, WM_SETREDRAW, 0, 0);
    redrawSuppressed_ = true;
  } else if (std::exchange(redrawSuppressed_, false) && TControl::Visible()) {
    SendMessageW(handle_, WM_SETREDRAW, 1, 0);
  }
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
        r.right = static_cast<LONG>(std::clamp<int64_t>(right, 0, clientWidth_));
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

void TBaseLazyTree::InvalidateHeader(TColumnIndex column, bool expandToBorder) {
  if (!TWinControl::HandleAllocated() || !Header().Options().Contains(hoVisible)) return;
  // The header lies in the non-client area: window coordinates to client ones.
  RECT w;
  GetWindowRect(handle_, &w);
  RECT r = headerRect_;
  OffsetRect(&r, w.left, w.top);
  MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
  TLazyTreeColumns& columns = Header().Columns();
  if (column >= 0 && column < columns.Count()) {
    // Left() already holds the scroll offset (none for a fixed column) and
    // the right-to-left shift.
    const TLazyTreeColumn& c = columns[column];
    const LONG left = static_cast<LONG>(std::clamp<int64_t>(c.Left(), INT_MIN / 2, INT_MAX / 2));
    const LONG right = left + c.Width();
    // A resized column moves everything after it: right to left that lies
    // on its left, else on its right.
    if (!expandToBorder) {
      r.left = left;
      r.right = right;
    } else if (!Header().Options().Contains(hoFullRepaintOnResize)) {
      if (TreeUseRightToLeftAlignment())
        r.right = right;
      else
        r.left = left;
    }
  }
  RedrawWindow(handle_, &r, nullptr,
               RDW_INVALIDATE | RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOCHILDREN | RDW_FRAME);
}

void TBaseLazyTree::ComputeHeaderRect() {
  RECT w{};
  if (TWinControl::HandleAllocated()) {
    GetWindowRect(handle_, &w);
    OffsetRect(&w, -w.left, -w.top);
  } else {
    w = {0, 0, width_, height_};
  }
  const SIZE border = BorderDimensions();
  InflateRect(&w, border.cx, border.cy);
  // Border width and bevels lie between the frame and the header.
  const RECT insets = FrameInsets();
  w.left += insets.left;
  w.top += insets.top;
  w.right -= insets.right;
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

// Scrolling: LazyTreesWindowScroll.cpp.

// ---------------------------------------------------------------------------
// Messages

void TBaseLazyTree::WndProc(TMessage& m) {
  // Mouse button states, whoever handles the message.
  TMouseStateScope mouseStates(*this, m.Msg);
  // A press on the frame or the header focuses the tree.
  if ((m.Msg == WM_NCLBUTTONDOWN || m.Msg == WM_NCRBUTTONDOWN || m.Msg == WM_NCMBUTTONDOWN) && CanFocus() &&
      GetFocus() != handle_)
    SetFocus();
  // Styled scroll bars see the message first (unless it comes from them).
  if (styleHook_ && !std::exchange(styleHookBypass_, false) && styleHook_->WndProc(m)) return;
  // Accessibility clients.
  if (m.Msg == WM_GETOBJECT && HandleGetObject(m)) return;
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
  // Frame, focus, size, theme and the class library's notifications.
  if (HandleFrameMessage(m)) return;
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
    case WM_SETCURSOR:
      // The header's splitters set their cursor in HandleHeaderMouse.
      if (LOWORD(m.LParam) == HTBORDER || LOWORD(m.LParam) == HTCLIENT) {
        if (LOWORD(m.LParam) == HTCLIENT && (OnGetCursor || ClientCursor() != Cursor())) {  // window events
          ::SetCursor(Screen->Cursors(ClientCursor()));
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
      RECT& client = m.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam)->rgrc[0]
                              : *reinterpret_cast<RECT*>(m.LParam);
      // Border width and bevels, then the header.
      const RECT insets = FrameInsets();
      client.left = std::min(client.left + insets.left, client.right);
      client.top = std::min(client.top + insets.top, client.bottom);
      client.right = std::max(client.right - insets.right, client.left);
      client.bottom = std::max(client.bottom - insets.bottom, client.top);
      if (m.WParam && Header().Options().Contains(hoVisible))
        client.top = std::min(client.top + Header().Height(), client.bottom);
      return true;
    }
    case WM_NCPAINT: {
      // Frame, border width and bevels (the themed edge drawn last).
      PaintNonClientArea(m);
      if (Header().Options().Contains(hoVisible) && headerRect_.bottom > headerRect_.top) {
        PaintHeader(TWindowDC(handle_, TDCArea::Window), headerRect_.left, headerRect_.top);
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
      m.Result = 0;
      // The handle names the node; without it there is nothing to answer.
      if (!item || !(item->mask & TVIF_HANDLE)) return true;
      PLazyNode node = liveNode(reinterpret_cast<LPARAM>(item->hItem));
      if (!node) return true;
      bool ghosted = false;
      if (item->mask & TVIF_CHILDREN) item->cChildren = static_cast<int>(core_->ChildCount(node));
      if (item->mask & TVIF_IMAGE) item->iImage = GetImageIndex(node, ikNormal, ColumnNone, ghosted);
      if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = GetImageIndex(node, ikSelected, ColumnNone, ghosted);
      if (item->mask & TVIF_STATE) {
        UINT state = 0;
        if (node == core_->FocusedNode()) state |= TreeItemFocused;
        if (core_->Selected(node)) state |= TVIS_SELECTED;
        if (node->States.Contains(vsCutOrCopy)) state |= TVIS_CUT;
        if (node == core_->DropTargetNode()) state |= TVIS_DROPHILITED;
        if (node->States.Contains(vsExpanded)) state |= TVIS_EXPANDED;
        state |= static_cast<UINT>(GetImageIndex(node, ikState, ColumnNone, ghosted) + 1) << 12;
        state |= static_cast<UINT>(GetImageIndex(node, ikOverlay, ColumnNone, ghosted) + 1) << 8;
        item->state = state;
        item->stateMask = 0xFF2F;
      }
      if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        String text;
        if (auto* strings = dynamic_cast<TCustomLazyStringTree*>(this)) {
          TFont font;
          RECT r;
          strings->GetTextInfo(node, ColumnNone, &font, r, text);
        }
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
      // The answer is whether the node can be seen; only then the rectangle.
      m.Result = core_->GetVisible(node) ? 1 : 0;
      if (!m.Result) return true;
      TTreeRect t = core_->GetDisplayRect(node, ColumnNone, m.WParam != 0);
      *r = {static_cast<LONG>(t.Left), static_cast<LONG>(std::clamp<int64_t>(t.Top, INT32_MIN, INT32_MAX)),
            static_cast<LONG>(t.Right), static_cast<LONG>(std::clamp<int64_t>(t.Bottom, INT32_MIN, INT32_MAX))};
      return true;
    }
    case TVM_GETNEXTITEM: {
      PLazyNode result = nullptr;
      PLazyNode node = liveNode(m.LParam);
      switch (m.WParam) {
        case TVGN_ROOT: result = core_->GetFirst(); break;
        case TVGN_CARET: result = core_->FocusedNode(); break;
        case TVGN_FIRSTVISIBLE: result = core_->GetFirstVisible(); break;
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

// Mouse in the client area: LazyTreesWindowMouse.cpp.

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
