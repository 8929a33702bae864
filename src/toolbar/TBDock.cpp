// The dock: its lists of windows, the row arrangement, its bound lines and
// background, and the messages it passes on to floating windows.
#include "toolbar/TBDock.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBDockArrange.h"
#include "toolbar/ToolbarStrings.h"

// A dockable window as the arrangement sees it.
class TTBArrangedWindow : public ITBArrangedWindow {
 public:
  TTBArrangedWindow(TTBCustomDockableWindow* w, TTBDock* d) : W(w), D(d) {}
  TTBCustomDockableWindow* W;
  TTBDock* D;

  int DockRow() override { return W->FDockRow; }
  int DockPos() override { return W->FDockPos; }
  void SetRequestedPosition(int Row, int Pos) override {
    W->FDockRow = Row;
    W->FDockPos = Pos;
  }
  // Kept apart from the requested row and position, which stay as they are until
  // CommitEffectivePositions copies these over them.
  void SetEffectivePosition(int Row, int Pos) override {
    W->FEffectiveDockRow = Row;
    W->FEffectiveDockPos = Pos;
  }
  bool VisibleOnDock() override { return ToolbarVisibleOnDock(D, W); }
  bool FullSize() override { return W->FFullSize; }
  bool Stretch() override { return W->FStretch; }
  bool InsertRowBefore() override { return W->FInsertRowBefore; }
  bool DragMode() override { return W->FDragMode; }
  bool DragSplitting() override { return W->FDragSplitting; }
  void SetDragCanSplit(bool Value) override { W->FDragCanSplit = Value; }
  TPoint BaseSize() override {
    TPoint s = MakePoint(0, 0);
    W->GetBaseSize(s);
    return s;
  }
  TPoint DockedBorderSize() override { return W->GetDockedBorderSize(); }
  TTBShrinkMode ShrinkMode() override { return W->GetShrinkMode(); }
  int MinShrinkSize() override {
    int s = 0;
    W->GetMinShrinkSize(s);
    return s;
  }
  int CurrentSize() override { return W->FCurrentSize; }
  void SetCurrentSize(int Value) override { W->FCurrentSize = Value; }
  // MoveNow is false, so this only measures the contents; SetBoundsInDock does the real layout
  // through Arrange.
  TPoint ArrangeContentsForDock() override { return W->ArrangeContents(false, DockKindOf(D, false), false, D); }
  TPoint ClientSize() override { return MakePoint(W->ClientWidth(), W->ClientHeight()); }
  void SetLastRowSize(int Value) override { W->FLastRowSize = Value; }
  void SetBoundsInDock(const TRect& B, bool NeedArrange, int CurrentSizeAfter) override {
    // A full-size window lays its items out along the whole row (a menu
    // bar's MDI buttons at its right end): a new length lays them out anew.
    if (W->FFullSize && (D->Vertical() ? RectHeight(B) != W->Height() : RectWidth(B) != W->Width()))
      NeedArrange = true;
    if (NeedArrange) W->FArrangeNeeded = true;
    // Lowered on both the normal and the throwing path, so a failing SetBounds cannot leave the
    // window marked as updating.
    ++W->FUpdatingBounds;
    try {
      W->SetBounds(B.left, B.top, RectWidth(B), RectHeight(B));
    } catch (...) {
      --W->FUpdatingBounds;
      throw;
    }
    --W->FUpdatingBounds;
    if (NeedArrange) W->Arrange();
    // Stored after Arrange, so the value handed in by the arrangement is the one that remains.
    W->FCurrentSize = CurrentSizeAfter;
  }
};

// The parent test leaves out windows that float but still sit in DockList because this was their
// last dock. At design time a hidden window counts as visible.
bool ToolbarVisibleOnDock(TTBDock* Dock, TTBCustomDockableWindow* Window) {
  return Window && Window->Parent() == Dock && (Window->Visible() || (Window->ComponentState() & csDesigning));
}

TTBDockKind DockKindOf(TTBDock* Dock, bool Floating) {
  // Without a dock, dpTop only fills the argument; the first argument already says that there is
  // none.
  return ::DockKindOf(Dock != nullptr, Dock ? Dock->Position() : dpTop, Floating);
}

// ---------------------------------------------------------------------------
TTBDock::TTBDock(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle = (ControlStyle | csAcceptsControls | csMenuEvents) & ~(csClickEvents | csCaptureMouse | csOpaque);
  SetColor(clBtnFace);
  width_ = 150;
  height_ = 0;
  align_ = alTop;
}

TTBDock::~TTBDock() {
  Destroying();
  // The background is a separate component that can outlive the dock, so the callback bound to
  // this dock has to be withdrawn.
  if (FBackground) FBackground->RemoveChangeListener(TBMethod<&TTBDock::BackgroundChanged>(this));
  FBackground = nullptr;
  DockList.clear();
  DockVisibleList.clear();
}

void TTBDock::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WinClassName = L"TTBDock";
  // Rows repaint themselves; a resize must not redraw the whole dock.
  if (!(ComponentState() & csDesigning)) Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Arrangements asked for while loading were only flagged, so one is run here after the inherited
// step.
void TTBDock::Loaded() {
  TCustomControl::Loaded();
  ArrangeToolbars();
}

void TTBDock::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // The background is going away itself, so the pointer is dropped without calling
  // RemoveChangeListener on it.
  if (AComponent == static_cast<TComponent*>(FBackground)) FBackground = nullptr;
  TTBCustomDockableWindow* w = nullptr;
  // Compares addresses instead of casting AComponent down, because its derived parts may already
  // be destroyed.
  for (TTBCustomDockableWindow* x : DockList)
    if (static_cast<TComponent*>(x) == AComponent) w = x;
  if (w) {
    // Erased directly rather than through UpdateVisibleList, so a freed window causes neither an
    // arrangement nor OnInsertRemoveBar here.
    std::erase(DockList, w);
    std::erase(DockVisibleList, w);
  }
}

void TTBDock::SetParent(TWinControl* AParent) {
  // Checks the whole chain of parents, so a dock nested several levels deep is refused too, and
  // throws before the parent has changed.
  for (TWinControl* p = AParent; p; p = p->Parent())
    if (dynamic_cast<TTBDock*>(p) || dynamic_cast<TTBCustomDockableWindow*>(p))
      throw EInvalidOperation(LoadStr(STBDockCannotBeInside));
  TCustomControl::SetParent(AParent);
  ArrangeToolbars();
}

// Replaces the usual alignment of children: their places come from the row arrangement alone.
void TTBDock::AlignControls(TControl*, RECT&) { ArrangeToolbars(); }

void TTBDock::ValidateInsert(TComponent*) {}

bool TTBDock::Accepts(TTBCustomDockableWindow*) { return FAllowDrag; }

// ---------------------------------------------------------------------------
// Updates and the arrangement.

void TTBDock::BeginUpdate() { ++FDisableArrangeToolbars; }

void TTBDock::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count cannot go below 0. With nested
  // pairs only the outermost one arranges, and only if a request was held back meanwhile.
  if (FDisableArrangeToolbars <= 0) return;
  if (--FDisableArrangeToolbars == 0 && FArrangeToolbarsNeeded) ArrangeToolbars();
}

bool TTBDock::HasVisibleToolbars() {
  for (TTBCustomDockableWindow* w : DockList)
    if (ToolbarVisibleOnDock(this, w)) return true;
  return false;
}

// For a bottom or right dock the origin moves by the change in size. A bottom dock at top 400 with
// height 30 that grows to 50 moves to top 380, so its lower edge stays at 430. Alignments other
// than the five listed leave the bounds alone.
void TTBDock::ChangeSize(int AWidth, int AHeight) {
  switch (align_) {
    case alBottom: SetBounds(left_, top_ + height_ - AHeight, AWidth, AHeight); break;
    case alRight: SetBounds(left_ + width_ - AWidth, top_, AWidth, AHeight); break;
    case alTop:
    case alLeft:
    case alNone: SetBounds(left_, top_, AWidth, AHeight); break;
    default: break;
  }
}

void TTBDock::ArrangeToolbars() {
  if (FDisableArrangeToolbars > 0 || IsLoading()) {
    // Remembered for EndUpdate or Loaded, which call again once arranging is possible.
    FArrangeToolbarsNeeded = true;
    return;
  }
  // Moving windows and resizing the dock can lead back here through AlignControls; the raised
  // count turns such nested calls into mere requests.
  ++FDisableArrangeToolbars;
  // Runs on every way out, exceptions included. It also discards requests made during the
  // arrangement, and it limits FCommitNewPositions to a single run. The early return for a
  // held-back call comes before this, so the commit flag survives until an arrangement really
  // takes place.
  struct TDone {
    TTBDock* D;
    ~TDone() {
      --D->FDisableArrangeToolbars;
      D->FArrangeToolbarsNeeded = false;
      D->FCommitNewPositions = false;
    }
  } done{this};
  const bool vertical = Vertical();
  if (!HasVisibleToolbars()) {
    // A dock without visible windows gets a thickness of 0, or 1 with FFixAlign, or 9 in the
    // designer. Bound lines are not added to it.
    const int t = (ComponentState() & csDesigning) ? 9 : FFixAlign ? 1 : 0;
    if (vertical)
      ChangeSize(t, height_);
    else
      ChangeSize(width_, t);
    return;
  }
  // Runs backwards because erasing shifts the later elements down: after erasing index 2, the old
  // index 3 moves to 2, but it has been checked already.
  for (size_t i = DockList.size(); i-- > 0;)
    if (DockList[i]->IsDestroying()) {
      std::erase(DockVisibleList, DockList[i]);
      DockList.erase(DockList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  // Sets the order that Toolbars(Index) reports: by requested row, then by position, so row 0
  // position 200 comes before row 1 position 0.
  SortList(DockVisibleList, [](TTBCustomDockableWindow* a, TTBCustomDockableWindow* b, void*) {
    if (a->FDockRow != b->FDockRow) return a->FDockRow < b->FDockRow ? -1 : 1;
    if (a->FDockPos != b->FDockPos) return a->FDockPos < b->FDockPos ? -1 : 1;
    return 0;
  });
  std::vector<TTBArrangedWindow> adapters;
  adapters.reserve(DockList.size());
  for (TTBCustomDockableWindow* w : DockList) adapters.emplace_back(w, this);
  std::vector<ITBArrangedWindow*> list;
  // Takes addresses inside adapters, so it must wait until that vector is complete, and adapters
  // must live until the list is no longer used.
  for (TTBArrangedWindow& a : adapters) list.push_back(&a);
  TTBArrangeParams p;
  p.Vertical = vertical;
  // The length left for windows inside the bound lines: a horizontal dock 600 wide with left and
  // right lines gives 598. A dock smaller than its lines gives 0, not a negative limit.
  p.RowLimit = std::max(0, vertical ? height_ - FNonClientHeight : width_ - FNonClientWidth);
  p.LimitToOneRow = FLimitToOneRow;
  p.CommitNewPositions = FCommitNewPositions;
  p.FixAlign = FFixAlign;
  TTBArrangeResult r = ArrangeDockWindows(list, p);
  // DockList takes over the order of the arranged list only on a commit; otherwise it keeps its
  // own. The cast holds because each pointer in the list came from adapters.
  if (FCommitNewPositions) {
    std::vector<TTBCustomDockableWindow*> sorted;
    for (ITBArrangedWindow* a : list) sorted.push_back(static_cast<TTBArrangedWindow*>(a)->W);
    DockList = sorted;
  }
  // Only the size across the rows changes. The thickness covers the rows alone, so the lines are
  // added: rows of 26 in a vertical dock with left and right lines make it 28 wide.
  if (vertical)
    ChangeSize(r.Thickness + FNonClientWidth, height_);
  else
    ChangeSize(width_, r.Thickness + FNonClientHeight);
}

// The row's thickness is that of its largest visible window, by effective row. A negative row, or
// one without visible windows, gives 0 and AFullSize false.
int TTBDock::GetCurrentRowSize(int Row, bool& AFullSize) {
  AFullSize = false;
  if (Row < 0) return 0;
  int size = 0;
  for (TTBCustomDockableWindow* w : DockList) {
    if (w->FEffectiveDockRow != Row || !ToolbarVisibleOnDock(this, w)) continue;
    size = std::max(size, Vertical() ? w->Width() : w->Height());
    AFullSize = w->FFullSize;
  }
  return size;
}

// Uses the thickness each window asked for at the last arrangement, not its present bounds as
// GetCurrentRowSize does. ExcludeControl lets a caller leave one window out of the maximum.
int TTBDock::GetMinRowSize(int Row, TTBCustomDockableWindow* ExcludeControl) {
  if (Row < 0) return 0;
  int size = 0;
  for (TTBCustomDockableWindow* w : DockList)
    if (w != ExcludeControl && w->FEffectiveDockRow == Row && ToolbarVisibleOnDock(this, w))
      size = std::max(size, w->FLastRowSize);
  return size;
}

// Counts hidden and floating windows of DockList as well. An empty list gives -1, so a loop from 0
// to the result runs no pass.
int TTBDock::GetHighestRow(bool HighestEffective) {
  int h = -1;
  for (TTBCustomDockableWindow* w : DockList) h = std::max(h, HighestEffective ? w->FEffectiveDockRow : w->FDockRow);
  return h;
}

int TTBDock::RowAtOffset(int Offset) {
  std::vector<int> rows;
  const int highest = GetHighestRow(true);
  for (int r = 0; r <= highest; ++r) {
    bool full;
    // Rows without visible windows are entered with size 0 rather than skipped, so an index in the
    // list stays equal to the row number.
    rows.push_back(GetCurrentRowSize(r, full));
  }
  return ::RowAtOffset(rows, Offset);
}

void TTBDock::ChangeMembership(bool Insert, TTBCustomDockableWindow* Window) {
  auto it = std::find(DockList.begin(), DockList.end(), Window);
  if (Insert) {
    if (it == DockList.end()) {
      DockList.push_back(Window);
      // Needed so that Notification hears of the window's destruction and takes the pointer out of
      // both lists. Done only on the first insertion, as a second one finds the window listed.
      FreeNotification(Window);
    }
  } else if (it != DockList.end()) {
    DockList.erase(it);
  }
  // Has to follow the change to DockList, because UpdateVisibleList looks the window up there.
  UpdateVisibleList(Window, false);
}

void TTBDock::UpdateVisibleList(TTBCustomDockableWindow* Window, bool ForceRemove) {
  const bool should = !ForceRemove && ToolbarVisibleOnDock(this, Window) &&
                      std::find(DockList.begin(), DockList.end(), Window) != DockList.end();
  auto it = std::find(DockVisibleList.begin(), DockVisibleList.end(), Window);
  const bool in = it != DockVisibleList.end();
  // When nothing changes there is no arrangement and no event, so callers may call this
  // repeatedly.
  if (should == in) return;
  if (should)
    DockVisibleList.push_back(Window);
  else
    DockVisibleList.erase(it);
  // Arranged before the event, so that the handler finds the new layout, unless updates are being
  // held back.
  ArrangeToolbars();
  if (OnInsertRemoveBar) OnInsertRemoveBar(this, should, Window);
}

// Hidden and floating windows keep their requested places, since only DockVisibleList is walked.
void TTBDock::CommitEffectivePositions() {
  for (TTBCustomDockableWindow* w : DockVisibleList) {
    w->FDockRow = w->FEffectiveDockRow;
    w->FDockPos = w->FEffectiveDockPos;
  }
}

// ---------------------------------------------------------------------------
// Background.

bool TTBDock::UsingBackground() { return FBackground && FBackground->HasImage(); }

void TTBDock::DrawBackground(HDC DC, const TRect& DrawRect) {
  if (FBackground) FBackground->PaintTo(DC, DrawRect);
}

void TTBDock::BackgroundChanged(TObject*) { InvalidateBackgrounds(); }

void TTBDock::InvalidateBackgrounds() {
  Invalidate();
  // The docked windows draw frames of their own, so invalidating the dock alone would leave those
  // unchanged; RDW_FRAME includes them.
  for (TTBCustomDockableWindow* w : DockVisibleList)
    if (w->HandleAllocated())
      RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
}

void TTBDock::SetBackground(TTBBasicBackground* Value) {
  if (Value == FBackground) return;
  if (FBackground) {
    // Detached while FBackground still points to the old object; afterwards its changes no longer
    // reach this dock.
    FBackground->RemoveChangeListener(TBMethod<&TTBDock::BackgroundChanged>(this));
    RemoveFreeNotification(FBackground);
  }
  FBackground = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->AddChangeListener(TBMethod<&TTBDock::BackgroundChanged>(this));
  }
  InvalidateBackgrounds();
}

void TTBDock::SetBackgroundOnToolbars(bool Value) {
  if (Value == FBkgOnToolbars) return;
  FBkgOnToolbars = Value;
  InvalidateBackgrounds();
}

// ---------------------------------------------------------------------------
// Properties.

void TTBDock::SetPosition(TTBDockPosition Value) {
  if (Value == FPosition) return;
  // Rows and positions of docked windows belong to one orientation, so the dock has to be empty of
  // controls before it can change sides.
  if (ControlCount() > 0) throw EInvalidOperation(LoadStr(STBDockCannotChangePosition));
  FPosition = Value;
  // Indexed by the numeric value of the position, so the order here must match the enumeration.
  static const TAlign aligns[] = {alTop, alBottom, alLeft, alRight};
  SetAlign(aligns[static_cast<int>(Value)]);
  ArrangeToolbars();
}

void TTBDock::SetAllowDrag(bool Value) {
  if (Value == FAllowDrag) return;
  FAllowDrag = Value;
  BeginUpdate();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TTBCustomDockableWindow*>(Controls(i))) w->RecalcNCArea();
  // Under BeginUpdate this only records the request; EndUpdate then arranges once, after every
  // window has recomputed its frame.
  ArrangeToolbars();
  EndUpdate();
}

void TTBDock::SetBoundLines(TTBDockBoundLines Value) {
  if (Value == FBoundLines) return;
  FBoundLines = Value;
  // Each line is one pixel thick: top and bottom lines together give a height of 2 and a width of
  // 0. The arrangement relies on these sums, so they must be set before it runs.
  FNonClientWidth = ((Value & blLeft) ? 1 : 0) + ((Value & blRight) ? 1 : 0);
  FNonClientHeight = ((Value & blTop) ? 1 : 0) + ((Value & blBottom) ? 1 : 0);
  // Makes Windows send WM_NCCALCSIZE again, so the client area follows the new lines.
  if (HandleAllocated()) RecalcFrame(this);
  ArrangeToolbars();
}

void TTBDock::SetFixAlign(bool Value) {
  if (Value == FFixAlign) return;
  FFixAlign = Value;
  ArrangeToolbars();
}

// ---------------------------------------------------------------------------
// Messages.

void TTBDock::DrawNCArea(HDC DC) {
  // Moved to origin 0, 0 because a window DC counts from the window's corner, not from the
  // screen's.
  RECT r;
  GetWindowRect(handle_, &r);
  OffsetRect(&r, -r.left, -r.top);
  // A dock with nothing to show still has the strips reserved for its lines, but they are filled
  // with the dock's colour only.
  const bool lines = FBoundLines != 0 && ((ComponentState() & csDesigning) || HasVisibleToolbars());
  RECT client = r;
  if (FBoundLines & blTop) client.top += 1;
  if (FBoundLines & blBottom) client.bottom -= 1;
  if (FBoundLines & blLeft) client.left += 1;
  if (FBoundLines & blRight) client.right -= 1;
  const TSavedDC saved(DC);
  // With the client area cut out, the fill below reaches only the strips at the edges and does not
  // paint over the windows.
  ExcludeClipRect(DC, client.left, client.top, client.right, client.bottom);
  FillSolidRect(DC, r, ColorToRGB(Color()));
  if (lines) {
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW), light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    RECT l;
    if (FBoundLines & blTop) {
      l = {r.left, r.top, r.right, r.top + 1};
      FillRect(DC, &l, shadow);
    }
    if (FBoundLines & blLeft) {
      l = {r.left, r.top, r.left + 1, r.bottom};
      FillRect(DC, &l, shadow);
    }
    // The light lines come after the dark ones and so own the corners they share, such as the
    // bottom left pixel.
    if (FBoundLines & blBottom) {
      l = {r.left, r.bottom - 1, r.right, r.bottom};
      FillRect(DC, &l, light);
    }
    if (FBoundLines & blRight) {
      l = {r.right - 1, r.top, r.right, r.bottom};
      FillRect(DC, &l, light);
    }
  }
}

void TTBDock::DockNCPaintProc(HWND, HDC DC, void* AppData) { static_cast<TTBDock*>(AppData)->DrawNCArea(DC); }

void TTBDock::Paint() {
  if (!(ComponentState() & csDesigning)) return;
  RECT r;
  GetClientRect(handle_, &r);
  const TOwnedPen pen(CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW)));
  HDC dc = Canvas()->Handle();
  // The null brush leaves the inside unfilled, so only the dotted outline is added to the
  // background.
  const TSelectedObject selectedPen(dc, pen), selectedBrush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

bool TTBDock::RelayToFloatingWindows(TMessage& Message) {
  // Walks a copy, because a window that handles the message may dock, float or close and so change
  // DockList during the loop.
  for (TTBCustomDockableWindow* w : std::vector<TTBCustomDockableWindow*>(DockList)) {
    if (!(w->ControlStyle & csMenuEvents) || !w->Floating() || !w->Showing() || !w->Enabled()) continue;
    Message.Result = w->Perform(Message.Msg, Message.WParam, Message.LParam);
    // The first window with a nonzero result ends the search, and its result stays in the message.
    if (Message.Result != 0) return true;
  }
  return false;
}

void TTBDock::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      DefaultHandler(Message);
      // Valid for both forms of the message: when WParam is nonzero, LParam points to
      // NCCALCSIZE_PARAMS, whose first member is the same proposed rectangle.
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      if (FBoundLines & blTop) r->top += 1;
      if (FBoundLines & blBottom) r->bottom -= 1;
      if (FBoundLines & blLeft) r->left += 1;
      if (FBoundLines & blRight) r->right -= 1;
      return;
    }
    case WM_NCPAINT: {
      // Without bound lines there is no frame of its own to paint, so the inherited handling takes
      // over.
      if (FBoundLines == 0) break;
      const TWindowDC dc(handle_, TDCArea::Window);
      if (!dc) return;
      SelectNCUpdateRgn(handle_, dc, reinterpret_cast<HRGN>(Message.WParam));
      DrawNCArea(dc);
      Message.Result = 0;
      return;
    }
    case WM_PRINT:
      HandleWMPrint(handle_, Message, DockNCPaintProc, this);
      return;
    case WM_ERASEBKGND:
      if (UsingBackground()) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        RECT cr;
        GetClientRect(handle_, &cr);
        RECT wr;
        GetWindowRect(handle_, &wr);
        POINT o{0, 0};
        ::ClientToScreen(handle_, &o);
        const TSavedDC saved(dc);
        IntersectClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
        // The background is laid over the whole window, expressed in client coordinates. With left
        // and top lines, a 600 by 30 window at 100, 50 has its client origin at 101, 51, so the
        // rectangle becomes -1, -1, 599, 29 and the image starts under the lines.
        TRect r = OffsetRectBy(MakeRect(0, 0, wr.right - wr.left, wr.bottom - wr.top), wr.left - o.x, wr.top - o.y);
        DrawBackground(dc, r);
        // Tells Windows that the background is done, so it does not erase again.
        Message.Result = 1;
        return;
      }
      break;
    case WM_MOVE:
      TCustomControl::WndProc(Message);
      if (UsingBackground()) InvalidateBackgrounds();
      return;
    case WM_SYSCOMMAND:
      // The message ends here even when no window answers: the inherited handling is not called
      // and the result is 0.
      if (!RelayToFloatingWindows(Message)) Message.Result = 0;
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Unlike WM_SYSCOMMAND, an unanswered key goes on to the inherited handling, which can offer
      // it to others.
      if (RelayToFloatingWindows(Message)) return;
      break;
    case CM_SYSCOLORCHANGE:
      if (FBackground) FBackground->SystemColorsChanged();
      break;
    case CM_CONTROLCHANGE:
      // A nonzero LParam means that the control is being inserted; removals are not checked.
      if (Message.LParam) ValidateInsert(reinterpret_cast<TControl*>(Message.WParam));
      return;
  }
  TCustomControl::WndProc(Message);
}
