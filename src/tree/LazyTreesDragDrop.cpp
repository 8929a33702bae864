// OLE drag and drop: the tree as drop target (effects proposed by keys,
// the node and mode under the mouse, the application accepting in
// OnDragOver and dropping in OnDragDrop) and as drop source (a drag of the
// selection started once the mouse moved past the drag threshold).
#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>
#include <cstdlib>

#include "gui/ComObject.h"
#include "gui/Forms.h"
#include "tree/LazyTreesWindow.h"

namespace {
// MK_ALT of the drop target's key state.
constexpr DWORD KeyAlt = 0x20;

TShiftState ShiftOfKeys(DWORD keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (keys & KeyAlt) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

DWORD Propose(TBaseLazyTree* self, TBaseLazyTree* source, TShiftState shift, DWORD allowed) {
  return ProposeDropEffect(source == self, shift & ssCtrl, shift & ssShift, shift & ssAlt, allowed);
}
}  // namespace

// The tree's drop target and drop source. The tree detaches itself before
// it goes; OLE may hold the object a little longer.
class TLTDragManager final : public TComObject<IDropTarget, IDropSource, ILTDragManager> {
 public:
  explicit TLTDragManager(TBaseLazyTree* owner) : owner_(owner) {
    // The system's drop target helper shows the shell's drag images over the tree.
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                reinterpret_cast<void**>(&helper_))))
      helper_ = nullptr;
  }
  ~TLTDragManager() {
    if (helper_) helper_->Release();
  }
  void Detach() { owner_ = nullptr; }
  bool DropTargetHelperSupported() const { return helper_ != nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return QueryFrom(riid, out,
                     {{&IID_IDropTarget, static_cast<IDropTarget*>(this)},
                      {&IID_IDropSource, static_cast<IDropSource*>(this)},
                      {&IID_ILTDragManager, static_cast<ILTDragManager*>(this)}});
  }

  // IDropTarget: exceptions never reach the system.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    if (!owner_) return *effect = DROPEFFECT_NONE, S_OK;
    BOOL full = FALSE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    fullDragging_ = full != FALSE;
    isDropTarget_ = true;
    dataObject_ = data;
    dragSource_ = TBaseLazyTree::TreeOfDataObject(data);
    try {
      HRESULT r = owner_->OleDragEnter(data, keys, {pt.x, pt.y}, *effect);
      if (helper_ && fullDragging_) {
        POINT p{pt.x, pt.y};
        helper_->DragEnter(owner_->Core().AutoOptions().Contains(toAutoScroll) ? owner_->Handle() : nullptr, data,
                           &p, *effect);
      }
      return r;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    if (!owner_) return *effect = DROPEFFECT_NONE, S_OK;
    try {
      HRESULT r = owner_->OleDragOver(keys, {pt.x, pt.y}, *effect);
      if (helper_ && fullDragging_) {
        POINT p{pt.x, pt.y};
        helper_->DragOver(&p, *effect);
      }
      return r;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (!owner_) return S_OK;
    if (helper_ && fullDragging_) helper_->DragLeave();
    HRESULT r;
    try {
      r = owner_->OleDragLeave();
    } catch (...) {
      r = E_UNEXPECTED;
    }
    ForgetDrag();
    return r;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    if (!owner_) return *effect = DROPEFFECT_NONE, E_FAIL;
    try {
      HRESULT r = owner_->OleDrop(data, keys, {pt.x, pt.y}, *effect);
      if (helper_ && fullDragging_) {
        POINT p{pt.x, pt.y};
        helper_->Drop(data, &p, *effect);
      }
      ForgetDrag();
      return r;
    } catch (...) {
      ForgetDrag();
      return E_UNEXPECTED;
    }
  }

  // IDropSource.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    switch (QueryContinueDrag(escape, keys & MK_LBUTTON, keys & MK_RBUTTON)) {
      case TDragContinue::dcCancel: return DRAGDROP_S_CANCEL;
      case TDragContinue::dcDrop: return DRAGDROP_S_DROP;
      default: return S_OK;
    }
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  // ILTDragManager.
  void STDMETHODCALLTYPE ForceDragLeave() override {
    if (helper_ && fullDragging_) helper_->DragLeave();
  }
  IDataObject* STDMETHODCALLTYPE GetDataObject() override {
    if (dataObject_) {
      dataObject_->AddRef();
      return dataObject_;
    }
    return owner_ ? owner_->CreateDataObject(false) : nullptr;
  }
  TBaseLazyTree* STDMETHODCALLTYPE GetDragSource() override { return dragSource_; }
  BOOL STDMETHODCALLTYPE GetDropTargetHelperSupported() override { return helper_ != nullptr; }
  BOOL STDMETHODCALLTYPE GetIsDropTarget() override { return isDropTarget_; }

 private:
  // The portable rule under another name (the member hides it).
  static TDragContinue QueryContinueDrag(BOOL escape, bool left, bool right) {
    return ::QueryContinueDrag(escape != FALSE, left, right);
  }
  void ForgetDrag() {
    isDropTarget_ = false;
    dataObject_ = nullptr;
    dragSource_ = nullptr;
  }
  TBaseLazyTree* owner_;
  // The drag now over the tree (the data object is not held).
  bool isDropTarget_ = false;
  IDataObject* dataObject_ = nullptr;
  TBaseLazyTree* dragSource_ = nullptr;
  IDropTargetHelper* helper_ = nullptr;
  bool fullDragging_ = false;
};

IDropTarget* TBaseLazyTree::DropTarget() {
  if (!dragManager_) dragManager_ = new TLTDragManager(this);
  return dragManager_;
}

IDropSource* TBaseLazyTree::DropSource() {
  DropTarget();
  return dragManager_;
}

void TBaseLazyTree::UpdateDropTargetRegistration() {
  if (!TWinControl::HandleAllocated()) return;
  // Registering twice fails harmlessly; revoking an unregistered window too.
  RevokeDragDrop(handle_);
  if (core_->MiscOptions().Contains(toAcceptOLEDrop)) {
    IDropTarget* target = RegisteredDropTarget();
    RegisterDragDrop(handle_, target);
    target->Release();
  }
}

void TBaseLazyTree::ReleaseDragManager() {
  // The window may be registered with an application's manager alone.
  if (TWinControl::HandleAllocated() && (dragManager_ || customDragManager_)) RevokeDragDrop(handle_);
  if (customDragManager_) std::exchange(customDragManager_, nullptr)->Release();
  if (!dragManager_) return;
  dragManager_->Detach();
  dragManager_->Release();
  dragManager_ = nullptr;
}

void TBaseLazyTree::MiscOptionsChanged(TLTMiscOptions toBeSet, TLTMiscOptions toBeCleared) {
  if (toBeCleared.Contains(toAcceptOLEDrop)) UpdateDropTargetRegistration();
  // The window class's redraw style follows toFullRepaintOnResize: a new
  // window (which registers as a drop target as the options say).
  if ((toBeSet + toBeCleared).Contains(toFullRepaintOnResize)) RecreateWnd();
  else if (toBeSet.Contains(toAcceptOLEDrop)) UpdateDropTargetRegistration();
}

TDropMode TBaseLazyTree::DropModeAt(POINT p, THitInfo& hit, const TTreeRect& nodeRect) {
  const bool label = hit.HitPositions.Contains(hiOnItemLabel);
  const bool image = hit.HitPositions.Contains(hiOnNormalIcon) || hit.HitPositions.Contains(hiOnStateIcon);
  const auto misc = core_->MiscOptions();
  const bool item = hit.HitPositions.Contains(hiOnItem) &&
                    (misc.Contains(toFullRowDrag) || core_->SelectionOptions().Contains(toFullRowSelect));
  if (misc.Contains(toReportMode) && !item) {
    if (!((label || image) && hit.HitColumn == Header().MainColumn())) hit.HitNode = nullptr;
  }
  if (!hit.HitNode) return dmNowhere;
  if (!label && !image && core_->PaintOptions().Contains(toShowDropmark))
    return p.y < (nodeRect.Top + nodeRect.Bottom) / 2 ? dmAbove : dmBelow;
  return dmOnNode;
}

HRESULT TBaseLazyTree::OleDragEnter(IDataObject* dataObject, DWORD keyState, POINT pt, DWORD& effect) {
  dragData_ = dataObject;
  dragSource_ = TreeOfDataObject(dataObject);
  dragScrollStart_ = 0;
  const TShiftState shift = ShiftOfKeys(keyState);
  POINT client = TWinControl::HandleAllocated() ? ScreenToClient(pt) : pt;
  effect = Propose(this, dragSource_, shift, effect);
  bool accept = false;
  if (OnDragOver) OnDragOver(this, dragSource_, shift, dsDragEnter, client, lastDropMode_, effect, accept);
  if (accept) {
    THitInfo hit;
    GetHitTestInfoAt(client.x, client.y, true, hit);
    core_->SetDropTargetNode(hit.HitNode);
    if (hit.HitNode) {
      const bool onNode = hit.HitPositions.Contains(hiOnItemLabel) || core_->MiscOptions().Contains(toFullRowDrag) ||
                          core_->SelectionOptions().Contains(toFullRowSelect);
      if (onNode) {
        lastDropMode_ = dmOnNode;
      } else {
        TTreeRect r = core_->GetDisplayRect(hit.HitNode, Header().MainColumn(), false);
        lastDropMode_ = client.y < (r.Top + r.Bottom) / 2 ? dmAbove : dmBelow;
      }
      InvalidateNode(hit.HitNode);
    } else {
      lastDropMode_ = dmNowhere;
    }
  } else {
    effect = DROPEFFECT_NONE;
  }
  // The dragged picture comes along into this tree, over its drop target's new look.
  if (TLTDragImage* image = OwnDragImageOf(dragSource_)) {
    if (TWinControl::HandleAllocated()) UpdateWindow(handle_);
    image->ShowDragImage();
  }
  return S_OK;
}

HRESULT TBaseLazyTree::OleDragOver(DWORD keyState, POINT pt, DWORD& effect, TDragState state) {
  TBaseLazyTree* sourceTree = dragSource_;
  TLTDragImage* image = OwnDragImageOf(sourceTree);
  const TShiftState shift = ShiftOfKeys(keyState);
  POINT client = TWinControl::HandleAllocated() ? ScreenToClient(pt) : pt;
  // Near an edge the tree scrolls, once the drag has stayed there AutoScrollDelay ms.
  bool scrolled = false;
  {
    TAutoScrollState state;
    state.AutoScroll = core_->AutoOptions().Contains(toAutoScroll);
    state.DraggingOver = true;
    state.AutoScrollDelay = AutoScrollDelay;
    state.DragScrollStart = dragScrollStart_;
    const TScrollDirections directions =
        AutoScrollDirections(*this, state, client.x, client.y, static_cast<uint32_t>(GetTickCount()));
    dragScrollStart_ = state.DragScrollStart;
    int64_t dx = 0, dy = 0;
    const int64_t incY = std::min<int64_t>(ScrollBarOptions.VerticalIncrement, clientHeight_);
    if (directions.Contains(sdUp) && offsetY_ != 0) dy = incY;
    if (directions.Contains(sdDown) && rangeY_ + offsetY_ > clientHeight_) dy = -incY;
    if (directions.Contains(sdLeft) && offsetX_ != 0) dx = ScrollBarOptions.HorizontalIncrement;
    if (directions.Contains(sdRight) && rangeX_ + offsetX_ > clientWidth_) dx = -ScrollBarOptions.HorizontalIncrement;
    if (dx != 0 || dy != 0) {
      const int64_t oldX = offsetX_, oldY = offsetY_;
      // The picture is not part of the window: it goes while the bits move.
      if (image) image->HideDragImage();
      SetOffsetXY(offsetX_ + dx, offsetY_ + dy);
      scrolled = oldX != offsetX_ || oldY != offsetY_;
      if (image && TWinControl::HandleAllocated()) {
        UpdateWindow(handle_);
        image->ShowDragImage();
      }
    }
  }
  THitInfo hit;
  GetHitTestInfoAt(client.x, client.y, true, hit);
  TTreeRect nodeRect;
  if (hit.HitNode) nodeRect = core_->GetDisplayRect(hit.HitNode, ColumnNone, false);
  const TDropMode mode = DropModeAt(client, hit, nodeRect);
  const bool imageWillMove = image && image->WillMove(pt);
  // Repaints go around the picture when the tree draws it.
  auto repaint = [&](RECT r) {
    if (!TWinControl::HandleAllocated()) return;
    if (image)
      RepaintAroundDragImage(sourceTree, r, scrolled, !imageWillMove);
    else
      InvalidateRect(handle_, &r, FALSE);
  };
  auto rowRect = [&](PLazyNode node) {
    TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false, true);
    return RECT{0, static_cast<LONG>(std::clamp<int64_t>(r.Top, -1, clientHeight_ + 1)), clientWidth_,
                static_cast<LONG>(std::clamp<int64_t>(r.Bottom, -1, clientHeight_ + 1))};
  };
  PLazyNode old = core_->DropTargetNode();
  if (hit.HitNode != old || mode != lastDropMode_) {
    lastDropMode_ = mode;
    if (hit.HitNode == old) {
      if (old) repaint(scrolled ? RECT{0, 0, clientWidth_, clientHeight_} : rowRect(old));
    } else {
      KillTreeTimer(ExpandTimer);
      core_->SetDropTargetNode(hit.HitNode);
      if (core_->FocusedColumn() < 0 && Header().UseColumns()) core_->StoreFocusedColumn(Header().MainColumn());
      RECT area{};
      if (old) area = rowRect(old);
      if (hit.HitNode) {
        RECT n = rowRect(hit.HitNode);
        if (old) UnionRect(&area, &area, &n);
        else area = n;
      }
      if (scrolled) area = {0, 0, clientWidth_, clientHeight_};
      if (old || hit.HitNode) repaint(area);
      // A collapsed node under the drag opens after AutoExpandDelay.
      if (core_->AutoOptions().Contains(toAutoDropExpand) && hit.HitNode &&
          (hit.HitNode->ChildCount > 0 || hit.HitNode->States.Contains(vsHasChildren)))
        SetTreeTimer(ExpandTimer, AutoExpandDelay);
    }
  } else if (scrolled && sourceTree) {
    repaint({0, 0, clientWidth_, clientHeight_});
  } else if (scrolled) {
    Invalidate();
  }
  if (TWinControl::HandleAllocated()) UpdateWindow(handle_);
  if (imageWillMove) image->DragTo(pt, false);
  effect = Propose(this, dragSource_, shift, effect);
  bool accept = false;
  if (OnDragOver) OnDragOver(this, dragSource_, shift, state, client, lastDropMode_, effect, accept);
  if (!accept) effect = DROPEFFECT_NONE;
  if (scrolled) effect |= DROPEFFECT_SCROLL;
  return S_OK;
}

HRESULT TBaseLazyTree::OleDragLeave() {
  KillTreeTimer(ExpandTimer);
  if (TLTDragImage* image = OwnDragImageOf(dragSource_)) image->HideDragImage();
  if (PLazyNode target = core_->DropTargetNode()) InvalidateNode(target);
  core_->SetDropTargetNode(nullptr);
  if (TWinControl::HandleAllocated()) UpdateWindow(handle_);
  DWORD effect = 0;
  bool accept = false;
  // The application sees the leave too.
  if (OnDragOver) OnDragOver(this, nullptr, 0, dsDragLeave, POINT{0, 0}, lastDropMode_, effect, accept);
  dragSource_ = nullptr;
  dragData_ = nullptr;
  return S_OK;
}

HRESULT TBaseLazyTree::OleDrop(IDataObject* dataObject, DWORD keyState, POINT pt, DWORD& effect) {
  KillTreeTimer(ExpandTimer);
  StopAutoScroll();
  HRESULT result = E_UNEXPECTED;
  try {
    result = OleDragOver(keyState, pt, effect);
    // A drop made while scrolling still drops.
    effect &= ~static_cast<DWORD>(DROPEFFECT_SCROLL);
    if (FAILED(result) || effect == DROPEFFECT_NONE) {
      result = E_FAIL;
    } else {
      TShiftState shift = ShiftOfKeys(keyState) & (ssShift | ssCtrl | ssAlt);
      shift |= (keyState & MK_RBUTTON) ? ssRight : (keyState & MK_MBUTTON) ? ssMiddle : ssLeft;
      POINT client = TWinControl::HandleAllocated() ? ScreenToClient(pt) : pt;
      std::vector<CLIPFORMAT> formats;
      IEnumFORMATETC* e = nullptr;
      if (!dataObject || FAILED(dataObject->EnumFormatEtc(DATADIR_GET, &e)) || !e) {
        result = E_UNEXPECTED;
      } else {
        e->Reset();
        FORMATETC f;
        ULONG fetched = 0;
        // A foreign enumerator may never end: a drop names a bounded number.
        while (formats.size() < 4096 && e->Next(1, &f, &fetched) == S_OK && fetched == 1) {
          formats.push_back(f.cfFormat);
          if (f.ptd) CoTaskMemFree(f.ptd);
        }
        e->Release();
        if (OnDragDrop) OnDragDrop(this, dragSource_, dataObject, formats, shift, client, effect, lastDropMode_);
        result = S_OK;
      }
    }
  } catch (const Exception& ex) {
    // The application hears of a failed drop; the system only of the failure.
    Application->HandleException(&ex);
    result = E_UNEXPECTED;
  } catch (...) {
    result = E_UNEXPECTED;
  }
  ClearDropTarget();
  dragData_ = nullptr;
  return result;
}

void TBaseLazyTree::ClearDropTarget() {
  KillTreeTimer(ExpandTimer);
  if (PLazyNode target = core_->DropTargetNode()) InvalidateNode(target);
  core_->SetDropTargetNode(nullptr);
  dragSource_ = nullptr;
}

void TBaseLazyTree::ExecuteOleDrag(POINT p) {
  if (core_->HasState(tsOLEDragging)) return;
  CancelEditNode();
  // The picture shows the rows as they are, not as the mouse made them hot.
  if (PLazyNode hot = core_->CurrentHotNode()) {
    core_->SetCurrentHotNode(nullptr);
    if (core_->IsLiveNode(hot)) InvalidateNode(hot);
  }
  if (PLazyNode focused = core_->FocusedNode(); focused && !core_->Selected(focused)) {
    core_->AddToSelection(focused);
    InvalidateNode(focused);
  }
  if (core_->SelectedCount() == 0) {
    core_->DoStateChange({}, {tsOLEDragPending});
    return;
  }
  if (TWinControl::HandleAllocated()) UpdateWindow(handle_);
  // What the drag carries is fixed now: the data object renders these nodes
  // whatever happens to the selection during the drag.
  core_->SetDragSelection(core_->GetSortedSelection(true));
  core_->DoStateChange({tsOLEDragging}, {tsOLEDragPending, tsClearPending});
  DWORD effect = DROPEFFECT_NONE;
  // Whatever ends the drag (a failure included), the picture goes, the end
  // is reported and the drag's state and nodes are let go.
  struct TDragEnd {
    TBaseLazyTree* Tree;
    DWORD& Effect;
    ~TDragEnd() {
      POINT cursor;
      GetCursorPos(&cursor);
      if (Tree->TWinControl::HandleAllocated()) cursor = Tree->ScreenToClient(cursor);
      Tree->core_->SetDragSelection({});
      // Each step runs whatever the one before raised; the application hears
      // of what a handler raises, as of a failed drop (nothing may leave here).
      auto step = [](const std::function<void()>& call) {
        try {
          HandleExceptionsIn(call);
        } catch (...) {
        }
      };
      step([&] { Tree->DoEndDrag(Tree, cursor.x, cursor.y); });
      step([&] { Tree->DragImage()->EndDrag(); });
      // A move takes the nodes away from here.
      if (Effect == DROPEFFECT_MOVE && Tree->core_->AutoOptions().Contains(toAutoDeleteMovedNodes))
        step([&] { Tree->core_->DeleteSelectedNodes(); });
      Tree->core_->DoStateChange({}, {tsOLEDragging});
    }
  } end{this, effect};
  TDragObject* dragObject = nullptr;
  DoStartDrag(dragObject);
  delete dragObject;
  IDataObject* data = DragManager()->GetDataObject();
  if (!data) data = CreateDataObject(false);  // an application's manager that has none
  struct TReleaseData {
    IDataObject* Data;
    ~TReleaseData() { Data->Release(); }
  } releaseData{data};
  PrepareDragImage(p, data);
  lastDropMode_ = dmOnNode;
  DWORD allowed = AllowedDropEffects(DragOperations.Contains(doCopy), DragOperations.Contains(doMove),
                                     DragOperations.Contains(doLink));
  // The shell's loop (it also shows drop descriptions); plain OLE when it cannot run.
  HRESULT hr = SHDoDragDrop(TWinControl::HandleAllocated() ? handle_ : nullptr, data, DropSource(), allowed, &effect);
  if (hr == E_NOTIMPL || hr == E_INVALIDARG) DoDragDrop(data, DropSource(), allowed, &effect);
  DragManager()->ForceDragLeave();
}

bool TBaseLazyTree::HandleDragMessage(TMessage& m) {
  if (HandleControlDragMessage(m)) return true;
  switch (m.Msg) {
    case WM_TIMER:
      if (m.WParam != static_cast<WPARAM>(ExpandTimer)) return false;
      ExpandDropTarget();
      m.Result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      // A press that may start a drag leaves one pending (DragMode).
      if (core_->HasState(tsOLEDragPending)) core_->DoStateChange({}, {tsOLEDragPending});
      DragStartOnPress({static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))});
      return false;
    }
    case WM_MOUSEMOVE: {
      // The pending state, which editing, keys and sizing rows also end.
      if (!core_->HasState(tsOLEDragPending) || !(m.WParam & MK_LBUTTON)) return false;
      POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
      if (std::abs(p.x - pressPoint_.x) >= dragThreshold_ || std::abs(p.y - pressPoint_.y) >= dragThreshold_) {
        ExecuteOleDrag(pressPoint_);
        return true;
      }
      return false;
    }
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (core_->HasState(tsOLEDragPending)) core_->DoStateChange({}, {tsOLEDragPending});
      return false;
    default: return false;
  }
}
