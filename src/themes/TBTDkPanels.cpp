// The dockable panel's sizes, docked frame, hit codes, colours, theme
// changes and position data; the multi-dock's layout.
#include "themes/TBTDkPanels.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "gui/GdiGuards.h"
#include "rtl/ResStr.h"
#include "rtl/SysUtils.h"
#include "themes/TBTDkPanelsStrings.h"
#include "themes/TBTThemedWindow.h"
#include "themes/TBTUtils.h"
#include "toolbar/TBCommonWin.h"

namespace {

int SmallCaptionHeight() { return GetSystemMetrics(SM_CYSMCAPTION); }

// A missing dock gives dpsNone, so callers may pass a null FCurrentDock without testing it first.
TDPDockSide SideOf(TTBDock* Dock) {
  if (!Dock) return dpsNone;
  switch (Dock->Position()) {
    case dpTop: return dpsTop;
    case dpBottom: return dpsBottom;
    case dpLeft: return dpsLeft;
    case dpRight: return dpsRight;
  }
  return dpsNone;
}

// The C++ name of the object's class, as the error shows it.
String ClassNameOf(const TObject* Object) {
  // typeid on the dereferenced object gives its run-time class, not TObject. The demangler
  // allocates its result with malloc, so the text is copied into name before free; when demangling
  // fails the raw name is used, and freeing a null pointer does nothing.
  const char* raw = typeid(*Object).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  std::free(demangled);
  return String(name.begin(), name.end());
}

// The client size of a window stays when its frame changes: the window grows
// or shrinks around it, keeping its centre.
void RecalcPanelFrame(TWinControl* Control) {
  HWND h = Control->Handle();
  RECT before;
  GetClientRect(h, &before);
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE although neither place nor size changes, so
  // the second GetClientRect sees the new frame. Drawing is held back here because the
  // RedrawWindow at the end paints everything once.
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  RECT after;
  GetClientRect(h, &after);
  // The differences are what the client area lost to the new frame. If the client width went from
  // 200 to 196, dw is 4: the window becomes 4 wider and moves 2 to the left, and the client is 200
  // wide again.
  const int dw = (before.right - before.left) - (after.right - after.left);
  const int dh = (before.bottom - before.top) - (after.bottom - after.top);
  if (dw != 0 || dh != 0) {
    RECT wr;
    GetWindowRect(h, &wr);
    // GetWindowRect answers in screen coordinates, while SetWindowPos places a child window in its
    // parent's client coordinates. The style is tested because GetParent also returns the owner of
    // a popup window, whose position must stay in screen coordinates.
    if (HWND parent = GetParent(h); parent && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
    SetWindowPos(h, nullptr, wr.left - dw / 2, wr.top - dh / 2, wr.right - wr.left + dw, wr.bottom - wr.top + dh,
                 SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Raises a flag for the length of a scope and puts back the value found, not false, so nested
// blocks do not lift the outer one. The destructor does it, which also covers an exception.
struct TBlock {
  bool& Flag;
  bool Saved;
  explicit TBlock(bool& f) : Flag(f), Saved(f) { Flag = true; }
  ~TBlock() { Flag = Saved; }
};

}  // namespace

int DockPanelViewType(bool Floating, bool Resizable) {
  return (vtDockPanelClass + 1) | (Floating ? vtFloating : 0) | (Resizable ? vtResizable : 0);
}

// ---------------------------------------------------------------------------

TTBTCustomDockablePanel::TTBTCustomDockablePanel(TComponent* AOwner) : TTBCustomDockableWindow(AOwner) {
  FCloseButtonWhenDocked = true;
  FDblClickUndock = false;
  {
    // The starting 128 by 128 is only a placeholder; with the flag up SizeChanging does not record
    // it as a docked or floating size.
    TBlock b(BlockSizeUpdate);
    SetBounds(left_, top_, 128, 128);
  }
  SetFullSize(true);
  // The colour must be read before clNone replaces it. From then on clNone means that the panel
  // has no colour of its own and UpdateEffectiveColor looks for one in the theme.
  FEffectiveColor = Color();
  SetColor(clNone);
  AddThemeNotifiee(this);
}

// Pairs with AddThemeNotifiee in the constructor; without it theme changes would still be
// announced to a destroyed panel.
TTBTCustomDockablePanel::~TTBTCustomDockablePanel() { RemoveThemeNotifiee(this); }

void TTBTCustomDockablePanel::CreateParams(TCreateParams& Params) {
  TTBCustomDockableWindow::CreateParams(Params);
  Params.WinClassName = L"TTBTDockablePanel";
}

// Any side other than dpsNone implies that FDocked is true and FCurrentDock is not null. The size
// setters lean on this when they use FCurrentDock without a test of their own.
TDPDockSide TTBTCustomDockablePanel::DockSide() { return FDocked ? SideOf(FCurrentDock) : dpsNone; }

bool TTBTCustomDockablePanel::IsVertCaption() { return DPVertCaption(FCaptionRotation, DockSide()); }

TDPSize TTBTCustomDockablePanel::DockedBorder() {
  return DPDockedBorder(DockSide(), FShowCaptionWhenDocked, IsVertCaption(), SmallCaptionHeight());
}

TPoint TTBTCustomDockablePanel::GetDockedBorderSize() {
  const TDPSize b = DockedBorder();
  return MakePoint(b.X, b.Y);
}

int TTBTCustomDockablePanel::ViewType() { return DockPanelViewType(Floating(), Resizable()); }

// The inherited rules come first; then the kind of dock picks the bit to look for in
// FSupportedDocks, dkMultiDock for a TTBTMultiDock and dkStandardDock for any other dock.
bool TTBTCustomDockablePanel::CanDockTo(TTBDock* ADock) {
  if (!TTBCustomDockableWindow::CanDockTo(ADock)) return false;
  return (FSupportedDocks & (dynamic_cast<TTBTMultiDock*>(ADock) ? dkMultiDock : dkStandardDock)) != 0;
}

// Returns the size without the frame. In a dock one dimension is the panel's own and the other is
// what the dock offers: on the left side of a dock 400 high, with a border of 20 in height, the
// result is FDockedWidth by 380. The border is worked out from the Dock argument and not from
// DockSide, because the panel need not be in that dock yet.
TPoint TTBTCustomDockablePanel::ArrangeContents(bool, TTBDockKind, bool Floating, TTBDock* Dock) {
  if (Dock && !Floating) {
    const TDPDockSide side = SideOf(Dock);
    const TDPSize b = DPDockedBorder(side, FShowCaptionWhenDocked, DPVertCaption(FCaptionRotation, side),
                                     SmallCaptionHeight());
    if (DPVerticalSide(side)) return MakePoint(FDockedWidth, std::max(0, Dock->ClientHeight() - b.Y));
    return MakePoint(std::max(0, Dock->ClientWidth() - b.X), FDockedHeight);
  }
  const TDPSize b = DockedBorder();
  const TDPDockSide side = DockSide();
  // Zero means that no floating size has been set. On a top or bottom dock the panel's real width
  // comes from the window, less the border; elsewhere FDockedWidth holds it. The height below
  // follows the same idea with the sides exchanged.
  if (FFloatingWidth == 0) FFloatingWidth = DPHorizontalSide(side) ? width_ - b.X : FDockedWidth;
  if (FFloatingHeight == 0) FFloatingHeight = DPVerticalSide(side) ? height_ - b.Y : FDockedHeight;
  return MakePoint(FFloatingWidth, FFloatingHeight);
}

// The dock is passed only while the panel is docked, so a leftover FCurrentDock does not lead to
// docked sizes. ArrangeToolbars adds the border to this result to find the row size.
void TTBTCustomDockablePanel::GetBaseSize(TPoint& ASize) {
  ASize = ArrangeContents(false, DockKindOf(FCurrentDock, FFloating), FFloating, FDocked ? FCurrentDock : nullptr);
}

// Turns a new window size into the stored client sizes. In a dock only the dimension across it is
// kept, as the other follows the dock: on a left dock, 204 wide with a border of 4 stores an
// FDockedWidth of 200 and ignores the height. A floating panel stores both. Calls made under
// BlockSizeUpdate leave the fields alone.
void TTBTCustomDockablePanel::SizeChanging(int AWidth, int AHeight) {
  if (BlockSizeUpdate) return;
  const TDPDockSide side = DockSide();
  const TDPSize b = DockedBorder();
  if (DPVerticalSide(side))
    FDockedWidth = AWidth - b.X;
  else if (FFloating)
    FFloatingWidth = AWidth - b.X;
  if (DPHorizontalSide(side))
    FDockedHeight = AHeight - b.Y;
  else if (FFloating)
    FFloatingHeight = AHeight - b.Y;
}

void TTBTCustomDockablePanel::GetMinMaxSize(int& AMinClientWidth, int& AMinClientHeight, int& AMaxClientWidth,
                                            int& AMaxClientHeight) {
  AMinClientWidth = FMinClientWidth;
  AMinClientHeight = FMinClientHeight;
  AMaxClientWidth = FMaxClientWidth;
  AMaxClientHeight = FMaxClientHeight;
}

// The limits in the fields are for the client area, while the caller works with window sizes, so
// DPConstrain is given the docked border as well. The four arguments are both input and output;
// ArrangeToolbars starts them at zero.
void TTBTCustomDockablePanel::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
  TDPLimits l{MinWidth, MinHeight, MaxWidth, MaxHeight};
  DPConstrain(FMinClientWidth, FMinClientHeight, FMaxClientWidth, FMaxClientHeight, DockedBorder(), l);
  MinWidth = l.MinWidth;
  MinHeight = l.MinHeight;
  MaxWidth = l.MaxWidth;
  MaxHeight = l.MaxHeight;
}

TRect TTBTCustomDockablePanel::GetDockedCloseButtonRect(bool LeftRight) {
  const TDPSize b = DockedBorder();
  // The sizes are cut off at zero, since a panel can be made smaller than its own border and
  // caption.
  const TDPRect r = DPCloseButtonRect(IsVertCaption(), LeftRight, std::max(0, width_ - b.X),
                                      std::max(0, height_ - b.Y), SmallCaptionHeight());
  return MakeRect(r.Left, r.Top, r.Right, r.Bottom);
}

// The theme's border for the present view type has priority; the inherited size serves when the
// theme supplies none.
TPoint TTBTCustomDockablePanel::GetFloatingBorderSize() {
  TPoint border;
  return ThemedFloatingBorder(ViewType(), border) ? border : TTBCustomDockableWindow::GetFloatingBorderSize();
}

// The floating parent has to be a TTBTFloatingWindowParent for the casts in SetParent,
// SetSnapDistance and ThemeChange to find it.
TTBFloatingWindowParentClass TTBTCustomDockablePanel::GetFloatingWindowParentClass() {
  return FloatingWindowParentClassOf<TTBTFloatingWindowParent>();
}

void TTBTCustomDockablePanel::Loaded() {
  TTBCustomDockableWindow::Loaded();
  UpdateChildColors();
}

void TTBTCustomDockablePanel::SetParent(TWinControl* AParent) {
  // Floating for the first time: the floating size comes from the docked
  // place being left.
  if (FDocked && dynamic_cast<TTBFloatingWindowParent*>(AParent)) {
    // Measured ahead of the inherited SetParent, while the window still has its docked size.
    // Floating sizes that are already set are kept.
    const TDPSize b = DockedBorder();
    const TDPDockSide side = DockSide();
    if (FFloatingWidth == 0) FFloatingWidth = DPHorizontalSide(side) ? width_ - b.X : FDockedWidth;
    if (FFloatingHeight == 0) FFloatingHeight = DPVerticalSide(side) ? height_ - b.Y : FDockedHeight;
  }
  TTBCustomDockableWindow::SetParent(AParent);
  // The floating parent may be one that has not met this panel before, so it is given the stored
  // snap distance here; SetSnapDistance covers later changes.
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(AParent)) f->SetSnapDistance(FSnapDistance);
}

void TTBTCustomDockablePanel::AlignControls(TControl* AControl, RECT& Rect) {
  InflateRect(&Rect, -FBorderSize, -FBorderSize);
  // A border wider than the space would turn the rectangle inside out. With a width of 6 and a
  // border of 5, left becomes 5 and right 1; right is then set to 5, leaving the children an empty
  // width, not a negative one.
  if (Rect.right < Rect.left) Rect.right = Rect.left;
  if (Rect.bottom < Rect.top) Rect.bottom = Rect.top;
  TTBCustomDockableWindow::AlignControls(AControl, Rect);
}

// ---------------------------------------------------------------------------
// Sizes.

void TTBTCustomDockablePanel::SetSizeBlocked(int AWidth, int AHeight) {
  TBlock b(BlockSizeUpdate);
  SetBounds(left_, top_, AWidth, AHeight);
}

void TTBTCustomDockablePanel::SetBoundsBlocked(int ALeft, int ATop, int AWidth, int AHeight) {
  TBlock b(BlockSizeUpdate);
  // FUpdatingBounds is a counter, so calls may nest. It must come down on both ways out, hence the
  // catch that lowers it and passes the exception on.
  ++FUpdatingBounds;
  try {
    SetBounds(ALeft, ATop, AWidth, AHeight);
  } catch (...) {
    --FUpdatingBounds;
    throw;
  }
  --FUpdatingBounds;
}

// The width is stored wherever the panel is, but it shows at once only on a left or right dock,
// where it decides the window width. The field is a client width, so the border is added for the
// window, and the dock is then arranged again to fit its own size and its other panels.
void TTBTCustomDockablePanel::SetDockedWidth(int Value) {
  Value = DPDockedSize(Value, FMinClientWidth);
  if (Value == FDockedWidth) return;
  FDockedWidth = Value;
  if (DPVerticalSide(DockSide())) {
    // Blocked because FDockedWidth already holds the value; SizeChanging has nothing to record.
    SetSizeBlocked(Value + DockedBorder().X, height_);
    FCurrentDock->ArrangeToolbars();
  }
}

void TTBTCustomDockablePanel::SetDockedHeight(int Value) {
  Value = DPDockedSize(Value, FMinClientHeight);
  if (Value == FDockedHeight) return;
  FDockedHeight = Value;
  if (DPHorizontalSide(DockSide())) {
    SetSizeBlocked(width_, Value + DockedBorder().Y);
    FCurrentDock->ArrangeToolbars();
  }
}

// Remembered for later when the panel is docked, applied at once when it is not. Unlike the docked
// setters it adds no border to the window size, because a floating panel's frame belongs to its
// floating parent.
void TTBTCustomDockablePanel::SetFloatingWidth(int Value) {
  Value = DPFloatingSize(Value, FDocked, FMinClientWidth);
  if (Value == FFloatingWidth) return;
  FFloatingWidth = Value;
  if (!FDocked) SetSizeBlocked(Value, height_);
}

void TTBTCustomDockablePanel::SetFloatingHeight(int Value) {
  Value = DPFloatingSize(Value, FDocked, FMinClientHeight);
  if (Value == FFloatingHeight) return;
  FFloatingHeight = Value;
  if (!FDocked) SetSizeBlocked(width_, Value);
}

void TTBTCustomDockablePanel::SetBorderSize(int Value) {
  if (Value == FBorderSize) return;
  FBorderSize = Value;
  // Realigning runs AlignControls, where the new border takes effect.
  Realign();
}

// Makes Windows ask for the client area again through WM_NCCALCSIZE after the caption has changed.
// The window keeps its size, so the client area gains or loses the caption's space. A floating
// panel needs none of it, as that message handler leaves its frame alone.
void TTBTCustomDockablePanel::FrameChanged() {
  if (FDocked && HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTBTCustomDockablePanel::SetCaptionRotation(TDPCaptionRotation Value) {
  if (Value == FCaptionRotation) return;
  FCaptionRotation = Value;
  FrameChanged();
}

void TTBTCustomDockablePanel::SetShowCaptionWhenDocked(bool Value) {
  if (Value == FShowCaptionWhenDocked) return;
  FShowCaptionWhenDocked = Value;
  FrameChanged();
}

void TTBTCustomDockablePanel::SetSnapDistance(int Value) {
  // There is no early return for an equal value, so the floating parent is brought into line on
  // each call. If there is no such parent, the cast gives null and the value waits in the field
  // for SetParent.
  FSnapDistance = std::max(Value, 0);
  if (auto* f = dynamic_cast<TTBTFloatingWindowParent*>(FloatingWindowParent())) f->SetSnapDistance(FSnapDistance);
}

void TTBTCustomDockablePanel::SetSplitWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == FSplitWidth) return;
  FSplitWidth = Value;
  // The split width matters only along a horizontal multi-dock; elsewhere the value is just kept.
  // The height setter is its counterpart for vertical ones.
  if (auto* d = dynamic_cast<TTBTMultiDock*>(FDocked ? FCurrentDock : nullptr); d && !d->Vertical())
    d->ArrangeToolbars();
}

void TTBTCustomDockablePanel::SetSplitHeight(int Value) {
  Value = std::max(Value, 0);
  if (Value == FSplitHeight) return;
  FSplitHeight = Value;
  if (auto* d = dynamic_cast<TTBTMultiDock*>(FDocked ? FCurrentDock : nullptr); d && d->Vertical())
    d->ArrangeToolbars();
}

// Tells whether a splitter belongs at the given edge, which takes a neighbour in the same
// multi-dock. With three panels at 0, 120 and 300 in a vertical dock, the first has one at its
// bottom, the middle one at both top and bottom, and the last at its top. The sort is needed
// because the dock's own list need not be in order of position.
bool TTBTCustomDockablePanel::IsSplitEdge(int Edge) {
  auto* dock = dynamic_cast<TTBTMultiDock*>(FDocked ? FCurrentDock : nullptr);
  if (!dock || !HandleAllocated()) return false;
  std::vector<TTBCustomDockableWindow*> visible;
  for (int i = 0; i < dock->ToolbarCount(); ++i) visible.push_back(dock->Toolbars(i));
  std::stable_sort(visible.begin(), visible.end(), [](TTBCustomDockableWindow* a, TTBCustomDockableWindow* b) {
    return a->EffectiveDockPos() < b->EffectiveDockPos();
  });
  const bool last = !visible.empty() && visible.back() == this;
  const bool vertical = dock->Vertical();
  switch (Edge) {
    case dpeTop: return vertical && FEffectiveDockPos > 0;
    case dpeBottom: return vertical && !last;
    case dpeLeft: return !vertical && FEffectiveDockPos > 0;
    case dpeRight: return !vertical && !last;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Colours and painting.

void TTBTCustomDockablePanel::UpdateEffectiveColor() {
  // The panel's own colour wins, then the theme's colour for the present view type, then clBtnFace
  // when no theme is active. The result is a stored copy, so it has to be refreshed after a change
  // of colour or theme.
  FEffectiveColor = Color() != clNone ? Color() : ActiveTheme ? ActiveTheme->GetViewColor(ViewType()) : clBtnFace;
}

void TTBTCustomDockablePanel::UpdateChildColors() { SendParentColorToChildren(this, FEffectiveColor); }

void TTBTCustomDockablePanel::GetDockPanelInfo(TTBTDockPanelInfo& Info) {
  Info = TTBTDockPanelInfo{};
  Info.WindowHandle = HandleAllocated() ? Handle() : nullptr;
  Info.ViewType = ViewType();
  if (FCurrentDock) {
    Info.IsVertical = !IsVertCaption();
    Info.AllowDrag = FCurrentDock->AllowDrag();
  }
  Info.BorderStyle = static_cast<uint8_t>(BorderStyle());
  if (ActiveTheme) ActiveTheme->GetViewBorder(Info.ViewType, Info.BorderSize);
  RECT cr{0, 0, 0, 0};
  if (HandleAllocated()) GetClientRect(Handle(), &cr);
  Info.ClientWidth = cr.right;
  Info.ClientHeight = cr.bottom;
  Info.ShowCaption = FShowCaptionWhenDocked;
  Info.EffectiveColor = FEffectiveColor;
  if (FShowCaptionWhenDocked && FCloseButtonWhenDocked) {
    Info.CloseButtonState = cbsVisible;
    // Pushed and hot are added to the visible bit and can both be set; a button that is not shown
    // gets no state at all.
    if (FCloseButtonDown) Info.CloseButtonState |= cbsPushed;
    if (FCloseButtonHover) Info.CloseButtonState |= cbsHot;
  }
}

void TTBTCustomDockablePanel::DrawNCArea(bool DrawToDC, HDC ADC, HRGN Clip) {
  if (!FDocked || !HandleAllocated() || !ActiveTheme) return;
  TTBTDockPanelInfo info;
  GetDockPanelInfo(info);
  const String caption = GetText();
  // Only a pointer is handed over, so caption must stay alive until the painting below has ended.
  info.Caption = caption.c_str();
  // Gives the frame painter the part of the window to leave to the client area: the border comes
  // off on all sides, then the caption's strip at the left or at the top.
  const auto client = [&](const RECT& whole) {
    RECT c = whole;
    InflateRect(&c, -info.BorderSize.x, -info.BorderSize.y);
    if (FShowCaptionWhenDocked) {
      if (IsVertCaption())
        c.left += SmallCaptionHeight();
      else
        c.top += SmallCaptionHeight();
    }
    return c;
  };
  const bool painted = PaintThemedDockedFrame(this, DrawToDC, ADC, Clip, client, [&](HDC dc, const RECT& r) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetColor(FEffectiveColor);
    ActiveTheme->PaintDockPanelNCArea(&canvas, r, info);
    // The canvas only borrows the device context; the handle is taken out again before the canvas
    // is destroyed.
    canvas.SetHandle(nullptr);
  });
  if (!painted) throw EAssertionFailed(L"TTBTToolWindow.DrawNCArea Error");
}

// A theme change arrives in stages. Stage 1 opens an update and stage 3 closes it, so the two must
// come in pairs; other values do nothing. The colour is worked out before the frame is redrawn
// because the painting uses FEffectiveColor, and the children receive it last, even if the panel
// has no window yet.
void TTBTCustomDockablePanel::ThemeChange(TMessage& Message) {
  if (Message.WParam == 1) BeginUpdate();
  if (Message.WParam != 3) return;
  EndUpdate();
  UpdateEffectiveColor();
  if (HandleAllocated() && !IsDestroying()) {
    auto* f = dynamic_cast<TTBTFloatingWindowParent*>(FloatingWindowParent());
    // A floating panel's frame is that of its floating parent, so that window is recalculated; in
    // a dock the panel carries the frame itself.
    if (FFloating && f && f->HandleAllocated())
      RecalcPanelFrame(f);
    else
      RecalcPanelFrame(this);
    Invalidate();
  }
  UpdateChildColors();
}

// ---------------------------------------------------------------------------
// Position data.

namespace {
// The order must match both the values written and the fields read below, since one index serves
// all three. Sizes are stored under these names, so a renamed entry would no longer find what was
// saved before.
const wchar_t* const kPositionNames[6] = {L"DPDockedWidth",   L"DPDockedHeight", L"DPFloatingWidth",
                                          L"DPFloatingHeight", L"DPSplitWidth",   L"DPSplitHeight"};
}

void TTBTCustomDockablePanel::WritePositionData(const TTBWritePositionData& Data) {
  TTBCustomDockableWindow::WritePositionData(Data);
  if (!Data.WriteIntProc) return;
  const int values[6] = {FDockedWidth, FDockedHeight, FFloatingWidth, FFloatingHeight, FSplitWidth, FSplitHeight};
  for (int i = 0; i < 6; ++i) Data.WriteIntProc(Name(), kPositionNames[i], values[i], Data.ExtraData);
}

void TTBTCustomDockablePanel::ReadPositionData(const TTBReadPositionData& Data) {
  TTBCustomDockableWindow::ReadPositionData(Data);
  if (!Data.ReadIntProc) return;
  // The stored values go straight into the fields (no setter limits), but a
  // damaged store's value outside 0 ... 32767 is taken as absent.
  int* fields[6] = {&FDockedWidth, &FDockedHeight, &FFloatingWidth, &FFloatingHeight, &FSplitWidth, &FSplitHeight};
  for (int i = 0; i < 6; ++i) {
    const int v = Data.ReadIntProc(Name(), kPositionNames[i], *fields[i], Data.ExtraData);
    // An unusable value leaves the field as it was: a stored -5 changes nothing. The window is not
    // resized here; the sizes take effect at the next arrangement.
    if (DPStoredSizeUsable(v)) *fields[i] = v;
  }
}

// ---------------------------------------------------------------------------
// Messages.

void TTBTCustomDockablePanel::WndProc(TMessage& Message) {
  if (AnswerThemeQuery(Message, ViewType(), FEffectiveColor)) return;
  switch (Message.Msg) {
    case MSG_THEMECHANGE:
      ThemeChange(Message);
      return;
    case CM_COLORCHANGED:
      // The colour comes first, as the erasing, the frame and the children below all use it.
      UpdateEffectiveColor();
      Brush()->SetColor(Color());
      if (FDocked && HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      if (HandleAllocated()) Invalidate();
      UpdateChildColors();
      return;
    case CM_CONTROLCHANGE:
      // The inherited handler runs first. LParam is nonzero when a child is inserted, and a
      // newcomer gets the effective colour only if the panel has none of its own; leaving children
      // need nothing.
      TTBCustomDockableWindow::WndProc(Message);
      if (Message.LParam && Color() == clNone)
        SendParentColor(reinterpret_cast<TControl*>(Message.WParam), FEffectiveColor);
      return;
    case CM_TEXTCHANGED:
      TTBCustomDockableWindow::WndProc(Message);
      // The caption is drawn in the non-client area, so a changed text needs RDW_FRAME, on the
      // floating parent when there is one and on the panel itself otherwise.
      if (FFloating && FloatingWindowParent() && FloatingWindowParent()->HandleAllocated())
        RedrawWindow(FloatingWindowParent()->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      else if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return;
    case WM_ERASEBKGND: {
      RECT cr;
      GetClientRect(Handle(), &cr);
      FillSolidRect(reinterpret_cast<HDC>(Message.WParam), cr, ColorToRGB(FEffectiveColor));
      // A nonzero result tells Windows that the background has been erased.
      Message.Result = 1;
      return;
    }
    case WM_NCCALCSIZE: {
      if (!FDocked || !FCurrentDock) break;
      // LParam leads to the window rectangle in both forms of the message, since NCCALCSIZE_PARAMS
      // begins with it; what remains in it becomes the client area. A window of 200 by 100 with a
      // top caption 20 high goes from 2, 22 to 198, 98, a client area of 196 by 76. Small windows
      // end up with an empty client area, not an inverted one.
      auto* r = reinterpret_cast<RECT*>(Message.LParam);
      InflateRect(r, -2, -2);
      if (FShowCaptionWhenDocked) (IsVertCaption() ? r->left : r->top) += SmallCaptionHeight();
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      Message.Result = 0;
      return;
    }
    case WM_NCHITTEST: {
      if (!FDocked || !FCurrentDock) break;
      TDPHitInput in;
      RECT wr;
      GetWindowRect(Handle(), &wr);
      in.Left = wr.left;
      in.Top = wr.top;
      in.Right = wr.right;
      in.Bottom = wr.bottom;
      in.Side = DockSide();
      in.Resizable = Resizable();
      for (int e = 0; e < 4; ++e) in.SplitEdges[e] = IsSplitEdge(e);
      // The caption does not count while designing, so clicks there are not taken for a drag of
      // the panel.
      in.ShowCaption = FShowCaptionWhenDocked && !(ComponentState() & csDesigning);
      in.CloseButton = FCloseButtonWhenDocked;
      in.VertCaption = IsVertCaption();
      in.C = SmallCaptionHeight();
      // Screen coordinates can be negative on a monitor left of or above the main one; these
      // macros keep the sign, which LOWORD and HIWORD would lose.
      const POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      const int code = DPDockedHitTest(in, p.x, p.y);
      // The client area is the children's, not part of the caption bar.
      POINT cp = p;
      ::ScreenToClient(Handle(), &cp);
      RECT cr;
      GetClientRect(Handle(), &cr);
      // Only an undecided or caption result gives way to the client area. Edge, splitter and close
      // button codes stand even if the point lies inside it.
      if ((code == 0 || code == kDPHitCaption) && PtInRect(&cr, cp))
        Message.Result = HTCLIENT;
      else
        Message.Result = code;
      return;
    }
    case WM_SETCURSOR: {
      // The message also comes up from child windows. WParam names the window under the mouse, so
      // the comparison with Handle leaves the children's cursors to them.
      if (FDocked && FCurrentDock && FCurrentDock->AllowDrag() &&
          reinterpret_cast<HWND>(Message.WParam) == Handle()) {
        TCursor c = crNone;
        bool handled = true;
        switch (LOWORD(Message.LParam)) {
          case HTLEFT: case HTRIGHT: c = HorzResizeCursor; break;
          case HTTOP: case HTBOTTOM: c = VertResizeCursor; break;
          case kDPHitSplitLeft: case kDPHitSplitRight: c = HorzSplitCursor; break;
          case kDPHitSplitTop: case kDPHitSplitBottom: c = VertSplitCursor; break;
          case kDPHitCaption:
            c = crArrow;
            handled = FShowCaptionWhenDocked;
            break;
          default: handled = false;
        }
        if (handled) {
          ::SetCursor(Screen->Cursors(c));
          Message.Result = 1;
          return;
        }
      }
      break;
    }
    case WM_NCLBUTTONDOWN: {
      const int code = static_cast<int>(Message.WParam);
      // Takes the edge codes that WM_NCHITTEST gave out. The next test is also a range, so the
      // splitter codes must stay in one run from kDPHitSplitLeft to kDPHitSplitBottom.
      if (FDocked && code >= HTLEFT && code <= HTBOTTOM) {
        ResizeLoop(code);
        Message.Result = 0;
        return;
      }
      if (FDocked && code >= kDPHitSplitLeft && code <= kDPHitSplitBottom) {
        SplitLoop(code);
        Message.Result = 0;
        return;
      }
      if (code == kDPHitCaption && IsMovable()) {
        // The move cursor stays for as long as the inherited handler runs, and the former one is
        // put back afterwards.
        HCURSOR previous = ::SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        TTBCustomDockableWindow::WndProc(Message);
        ::SetCursor(previous);
        return;
      }
      break;
    }
    case WM_WINDOWPOSCHANGED: {
      TTBCustomDockableWindow::WndProc(Message);
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
      // SWP_NOSIZE marks a pure move or a change of order, after which the children can stay where
      // they are.
      if (!(wp->flags & SWP_NOSIZE)) Realign();
      if (wp->flags & SWP_SHOWWINDOW) {
        UpdateEffectiveColor();
        UpdateChildColors();
      }
      return;
    }
  }
  TTBCustomDockableWindow::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Edge-resize events and limits.

// The begin and end stages: the handler may change the size, applied when
// it allows the resize.
bool TTBTCustomDockablePanel::DockedSizingStage(bool Vertical, TTBTResizingStage Stage) {
  // The handler sees the size of the whole window, whereas the setters take a client size. If it
  // raises a height of 150 to 180 and the border is 22, SetDockedHeight gets 158 and makes the
  // window 180 again, provided the minimum allows it. A refusal drops the changed size; without a
  // handler the stage is allowed.
  int size = Vertical ? height_ : width_;
  const int before = size;
  bool allow = true;
  if (OnDockedResizing) OnDockedResizing(this, Vertical, size, Stage, allow);
  if (allow && size != before) {
    if (Vertical)
      SetDockedHeight(size - DockedBorder().Y);
    else
      SetDockedWidth(size - DockedBorder().X);
  }
  return allow;
}

bool TTBTCustomDockablePanel::BeginDockedSizing(bool Vertical) { return DockedSizingStage(Vertical, rsBeginResizing); }

// Called with the size wanted during a resize. The size is first limited by the client size of the
// dock's parent and the panel's own limits, then shown to the handler, whose change is not limited
// again. Hence a dock without a parent is an error.
bool TTBTCustomDockablePanel::DockedSizing(bool Vertical, int& NewSize) {
  TWinControl* parent = FCurrentDock ? FCurrentDock->Parent() : nullptr;
  if (!parent) throw EAssertionFailed(L"The dock of a resized panel has no parent");
  const POINT client = GetControlClientSize(parent);
  const TDPSize b = DockedBorder();
  NewSize = Vertical ? DPDockedSizingLimit(NewSize, client.y, height_, b.Y, FMinClientHeight, FMaxClientHeight)
                     : DPDockedSizingLimit(NewSize, client.x, width_, b.X, FMinClientWidth, FMaxClientWidth);
  bool allow = true;
  if (OnDockedResizing) OnDockedResizing(this, Vertical, NewSize, rsResizing, allow);
  return allow;
}

bool TTBTCustomDockablePanel::EndDockedSizing(bool Vertical) { return DockedSizingStage(Vertical, rsEndResizing); }

// ---------------------------------------------------------------------------
// The multi-dock.

bool TTBTMultiDock::Accepts(TTBCustomDockableWindow* AControl) {
  return dynamic_cast<TTBTDockablePanel*>(AControl) != nullptr;
}

// Refuses anything that is not a TTBTDockablePanel by throwing, with the class name in the
// message; a null component passes.
void TTBTMultiDock::ValidateInsert(TComponent* AComponent) {
  if (!AComponent || dynamic_cast<TTBTDockablePanel*>(AComponent)) return;
  const String name = ClassNameOf(AComponent);
  // The control is already among the dock's children: take it out again
  // so the refusal leaves nothing half placed.
  if (auto* c = dynamic_cast<TControl*>(AComponent); c && c->Parent() == this) c->SetParent(nullptr);
  throw EInvalidOperation(Format(LoadStr(SCannotInsertIntoMultiDock), {name}));
}

void TTBTMultiDock::Paint() {
  if (!(ComponentState() & csDesigning)) return;
  RECT r = ClientRect();
  // The temporary brush lives until the end of the statement, so it is deleted after FillRect has
  // used it.
  FillRect(Canvas()->Handle(), &r, TOwnedBrush(CreateHatchBrush(HS_FDIAGONAL, ColorToRGB(clBtnHighlight))));
}

// Lays out the panels in one row along the dock. It collects and sorts them, fits their split
// sizes into the length available, settles one size across the dock for the whole row, and then
// sets the bounds and the dock's own size.
void TTBTMultiDock::ArrangeToolbars() {
  // Setting bounds further down can lead back here; the raised counter turns such calls away. A
  // call made while loading or disabled is only noted as needed.
  if (FDisableArrangeToolbars > 0 || IsLoading()) {
    FArrangeToolbarsNeeded = true;
    return;
  }
  ++FDisableArrangeToolbars;
  // Has to run on all three ways out: the empty dock, an exception and the normal end. It also
  // drops FCommitNewPositions, so a request to commit lasts for one layout.
  const auto finish = [this] {
    --FDisableArrangeToolbars;
    FArrangeToolbarsNeeded = false;
    FCommitNewPositions = false;
  };
  try {
    const bool designing = (ComponentState() & csDesigning) != 0;
    const bool vertical = Vertical();
    const auto gone = [](TTBCustomDockableWindow* w) { return w->IsDestroying(); };
    DockList.erase(std::remove_if(DockList.begin(), DockList.end(), gone), DockList.end());
    DockVisibleList.erase(std::remove_if(DockVisibleList.begin(), DockVisibleList.end(), gone),
                          DockVisibleList.end());
    std::vector<TTBTCustomDockablePanel*> visible;
    for (TTBCustomDockableWindow* w : DockVisibleList)
      if (auto* p = dynamic_cast<TTBTCustomDockablePanel*>(w); p && ToolbarVisibleOnDock(this, p)) visible.push_back(p);
    if (visible.empty()) {
      // An empty dock shrinks to nothing, or to 1 with FFixAlign; while designing it keeps 7 so
      // that it can still be seen and clicked.
      const int across = designing ? 7 : FFixAlign ? 1 : 0;
      if (vertical)
        ChangeSize(across, Height());
      else
        ChangeSize(Width(), across);
      finish();
      return;
    }
    // The length to share out excludes the dock's own frame. While designing another 16 stay free:
    // a dock with 400 inside gives its panels 384.
    int total = std::max(0, vertical ? Height() - FNonClientHeight : Width() - FNonClientWidth);
    if (designing) total = std::max(0, total - 16);
    for (TTBCustomDockableWindow* w : DockList)
      if (auto* p = dynamic_cast<TTBTCustomDockablePanel*>(w)) p->FDockRow = 0;

    // Panels without a position go last while loading.
    const auto key = [](TTBCustomDockableWindow* w) {
      // A position below zero would sort first, so it counts as INT_MAX during loading. The sorts
      // are stable, and panels with equal positions keep their order.
      return w->IsLoading() && w->DockPos() < 0 ? INT_MAX : w->DockPos();
    };
    const auto byPos = [&](TTBCustomDockableWindow* a, TTBCustomDockableWindow* b) { return key(a) < key(b); };
    std::vector<TTBCustomDockableWindow*> sorted = DockList;
    std::stable_sort(sorted.begin(), sorted.end(), byPos);
    std::stable_sort(DockVisibleList.begin(), DockVisibleList.end(), byPos);

    std::vector<TTBTCustomDockablePanel*> panels;
    std::vector<TDPSplitItem> items;
    for (TTBCustomDockableWindow* w : sorted) {
      auto* p = dynamic_cast<TTBTCustomDockablePanel*>(w);
      // Hidden panels stay in sorted, which may become the new DockList, but get no share of the
      // length. From here on panels[i] and items[i] describe the same panel.
      if (!p || !ToolbarVisibleOnDock(this, p)) continue;
      TDPSplitItem it;
      it.Size = vertical ? p->FSplitHeight : p->FSplitWidth;
      int minW = 0, minH = 0, maxW = 0, maxH = 0;
      p->ConstrainedResize(minW, minH, maxW, maxH);
      it.Min = vertical ? minH : minW;
      it.Max = vertical ? maxH : maxW;
      DPClampSplitItem(it, total);
      items.push_back(it);
      panels.push_back(p);
    }
    DPSpreadSplitItems(items, total);

    for (size_t i = 0; i < panels.size(); ++i) {
      TTBTCustomDockablePanel* p = panels[i];
      p->FEffectiveDockRow = 0;
      p->FEffectiveDockPos = items[i].Pos;
      // The effective position always follows the layout, while FDockPos and the order of DockList
      // change only on a commit. A layout made without one can therefore be undone by arranging
      // again.
      if (FCommitNewPositions) {
        p->FDockRow = 0;
        p->FDockPos = items[i].Pos;
      }
    }
    if (FCommitNewPositions) DockList = sorted;

    TTBTCustomDockablePanel* resizing = nullptr;
    for (TTBTCustomDockablePanel* p : panels)
      if (p->FIsResizing) resizing = p;
    int rowSize = 0;
    if (!resizing) {
      for (size_t i = 0; i < panels.size(); ++i) {
        TTBTCustomDockablePanel* p = panels[i];
        p->FCurrentSize = items[i].Size;
        // A panel being dragged does not widen the row for the others, as long as there are others
        // and an earlier row size is known.
        if (p->FDragMode && panels.size() > 1 && LastValidRowSize > 0) continue;
        TPoint base;
        p->GetBaseSize(base);
        const TPoint border = p->GetDockedBorderSize();
        // The widest panel sets the row: client widths of 150 and 200 with a border of 4 give 204.
        rowSize = std::max<int>(rowSize, vertical ? border.x + base.x : border.y + base.y);
      }
    } else {
      // During a resize the row follows the panel being resized, within the limits of all visible
      // panels. A maximum below its minimum counts as none. With lo 100 and hi 300, a row of 350
      // becomes 300 and one of 80 becomes 100; if the limits contradict each other, the minimum
      // wins.
      rowSize = vertical ? resizing->Width() : resizing->Height();
      int lo = 0, hi = INT_MAX;
      for (TTBTCustomDockablePanel* p : panels) {
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        p->ConstrainedResize(minW, minH, maxW, maxH);
        const int mn = vertical ? minW : minH, mx = vertical ? maxW : maxH;
        lo = std::max(lo, mn);
        if (mx >= mn) hi = std::min(hi, mx);
      }
      if (hi != INT_MAX && hi > lo && rowSize > hi) rowSize = hi;
      rowSize = std::max<int>(rowSize, lo);
    }
    if (rowSize > 0) LastValidRowSize = rowSize;

    // The blocked call matters here: otherwise SizeChanging would store the common row size as
    // each panel's own docked size, and a narrow panel would stay wide after its wider neighbour
    // had gone.
    for (size_t i = 0; i < panels.size(); ++i) {
      const TDPSplitItem& it = items[i];
      if (vertical)
        panels[i]->SetBoundsBlocked(0, it.Pos, rowSize, it.Size);
      else
        panels[i]->SetBoundsBlocked(it.Pos, 0, it.Size, rowSize);
      if (designing && panels[i]->HandleAllocated()) panels[i]->Invalidate();
    }
    // The row size is an inner measure, so the dock's frame is added; the dock's length is left as
    // it is.
    if (vertical)
      ChangeSize(rowSize + FNonClientWidth, Height());
    else
      ChangeSize(Width(), rowSize + FNonClientHeight);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}
