// The colour palette item and its viewer.
#include "themes/TBTColorPalette.h"

#include "rtl/SysUtils.h"
#include "themes/TBTColors.h"
#include "themes/TBTLayout.h"
#include "toolbar/TBCommonWin.h"

// FColorSet is still null here, so the item joins DefaultColorSet if TBTColorSetsStartup has
// created it; with no set the grid stays 0 x 0.
TTBTColorPalette::TTBTColorPalette(TComponent* AOwner) : TTBTCustomItem(AOwner) {
  FItemStyle = static_cast<TTBItemStyle>(FItemStyle & ~tbisSubmenu);
  Attach(EffectiveColorSet());
}

// The set holds plain pointers to its palettes and calls them from SetGridSize, so the item has to
// leave that list before it dies.
TTBTColorPalette::~TTBTColorPalette() { Detach(); }

TTBTCustomColorSet* TTBTColorPalette::EffectiveColorSet() const {
  return FColorSet ? FColorSet : DefaultColorSet;
}

// Copies the counts straight into the fields, without the setters and their Change calls; callers
// that need a new layout call Change(true) afterwards. With no set the previous counts stay.
void TTBTColorPalette::Attach(TTBTCustomColorSet* Set) {
  if (!Set) return;
  Set->AddPalette(this);
  // Only a set assigned through SetColorSet is watched for removal; the default set is joined
  // without a notification.
  if (Set == FColorSet) Set->FreeNotification(this);
  FColCount = Set->ColCount();
  FRowCount = Set->RowCount();
}

// Has to run while FColorSet still names the old set, because EffectiveColorSet derives from it
// which list to leave.
void TTBTColorPalette::Detach() {
  if (TTBTCustomColorSet* set = EffectiveColorSet()) set->RemovePalette(this);
  if (FColorSet) FColorSet->RemoveFreeNotification(this);
}

// FColor is kept across the switch; the checked cell is looked up again in the new set when
// painting.
void TTBTColorPalette::SetColorSet(TTBTCustomColorSet* Value) {
  if (Value == FColorSet) return;
  Detach();
  FColorSet = Value;
  Attach(EffectiveColorSet());
  Change(true);
}

void TTBTColorPalette::Notification(TComponent* AComponent, TOperation Operation) {
  TTBTCustomItem::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FColorSet) {
    // A set being freed has lost its palette list already; only one that
    // merely leaves its owner is told.
    if (!AComponent->IsDestroying()) FColorSet->RemovePalette(this);
    // Cleared before Attach, so that EffectiveColorSet falls back to the default set.
    FColorSet = nullptr;
    Attach(EffectiveColorSet());
    Change(true);
  }
}

// SetGridSize calls this before SetRowCount, so when both counts differ there are two Change(true)
// calls, the first with the old row count.
void TTBTColorPalette::SetColCount(uint8_t Value) {
  if (Value == FColCount) return;
  FColCount = Value;
  Change(true);
}

void TTBTColorPalette::SetRowCount(uint8_t Value) {
  if (Value == FRowCount) return;
  FRowCount = Value;
  Change(true);
}

// The new value is stored before OnChange fires, so a handler reads it through Color(), and
// setting the same colour again from the handler ends at the first test.
void TTBTColorPalette::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Change(false);
  if (OnChange) OnChange(this);
}

// Both outputs are reset first, so a missing set or a bad index reads as an empty cell. Index 10
// in 8 columns asks the set for column 2, row 1.
void TTBTColorPalette::GetCellInfo(int Index, TColor& CellColor, String& Name) const {
  CellColor = clNone;
  Name.clear();
  TTBTCustomColorSet* set = EffectiveColorSet();
  if (!set || FColCount <= 0 || Index < 0 || Index >= CellCount()) return;
  set->GetColorInfo(Index % FColCount, Index / FColCount, CellColor, Name);
}

TColor TTBTColorPalette::CellColor(int Index) const {
  TColor c;
  String name;
  GetCellInfo(Index, c, name);
  return c;
}

int TTBTColorPalette::FindCell(TColor Value) const {
  // ResolveColor turns clNone into 0, so without this test "no colour" would match a black cell.
  if (Value == clNone) return -1;
  const TColor want = ResolveColor(Value);
  for (int i = 0; i < CellCount(); ++i) {
    const TColor c = CellColor(i);
    if (c != clNone && ResolveColor(c) == want) return i;
  }
  return -1;
}

// An unnamed colour is spelled from its resolved channels, red in the low byte: 0x0066FF becomes
// "#FF6600".
String TTBTColorPalette::CellName(int Index) const {
  TColor c;
  String name;
  GetCellInfo(Index, c, name);
  if (c == clNone || !name.empty()) return name;
  const TColor v = ResolveColor(c);
  return Format(L"#%.2X%.2X%.2X", {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF});
}

// The viewer casts its item to TTBTColorPalette unchecked, so this pairing is what makes Palette()
// valid.
TTBItemViewerClass TTBTColorPalette::GetItemViewerClass(TTBView*) {
  return ItemViewerClassOf<TTBTColorPaletteViewer>();
}

// ---------------------------------------------------------------------------
// The viewer.

void TTBTColorPaletteViewer::CalcSize(TCanvas*, int& AWidth, int& AHeight) {
  PaletteSize(Palette()->ColCount(), Palette()->RowCount(), AWidth, AHeight);
}

// Asks the set anew each time, so cells that a handler fills or empties later are judged by their
// present colour.
bool TTBTColorPaletteViewer::CellValid(int Index) const { return Palette()->CellColor(Index) != clNone; }

// Hot cell changes go through here, so the view is invalidated once per real change and not on
// each mouse move within a cell.
void TTBTColorPaletteViewer::SetHotIndex(int Value) {
  if (Value == FHotIndex) return;
  FHotIndex = Value;
  if (FView) FView->Invalidate(this);
}

void TTBTColorPaletteViewer::Entering() {
  TTBTItemViewer::Entering();
  // From the keyboard the chosen colour's cell is where the keys start; a
  // mouse move that follows puts the cell under the mouse instead.
  if (FHotIndex < 0) {
    // FindCell gives -1 when no colour is chosen or the set lacks it; the Home rule then picks the
    // first valid cell, or leaves -1 if there is none.
    const int chosen = Palette()->FindCell(Palette()->Color());
    SetHotIndex(chosen >= 0 ? chosen
                            : PaletteKeyTarget(TPaletteKey::Home, -1, Palette()->ColCount(), Palette()->RowCount(),
                                               [this](int i) { return CellValid(i); }));
  }
}

// Dropping the hot cell lets the next Entering start from the chosen colour again, and clearing
// FMouseDown keeps an abandoned press from being drawn as pushed later.
void TTBTColorPaletteViewer::Leaving() {
  SetHotIndex(-1);
  FMouseDown = false;
  TTBTItemViewer::Leaving();
}

bool TTBTColorPaletteViewer::GetAccValue(String& Value) {
  if (FHotIndex < 0) return false;
  Value = Palette()->CellName(FHotIndex);
  return true;
}

// A key set to 0 counts as used up here; a key left alone goes on to the menu. Return is therefore
// kept after a colour was chosen, and the colour is already stored by the time the menu acts on
// it.
void TTBTColorPaletteViewer::KeyDown(WORD& Key, TShiftState) {
  TTBTColorPalette* p = Palette();
  TPaletteKey k;
  switch (Key) {
    case VK_RETURN:
      // The menu then clicks the item; with no cell hot it stays open.
      if (FHotIndex >= 0 && CellValid(FHotIndex) && p->Enabled())
        p->SetColor(p->CellColor(FHotIndex));
      else
        Key = 0;
      return;
    case VK_LEFT: k = TPaletteKey::Left; break;
    case VK_RIGHT: k = TPaletteKey::Right; break;
    case VK_UP: k = TPaletteKey::Up; break;
    case VK_DOWN: k = TPaletteKey::Down; break;
    case VK_HOME: k = TPaletteKey::Home; break;
    case VK_END: k = TPaletteKey::End; break;
    default: return;
  }
  const int target =
      PaletteKeyTarget(k, FHotIndex, p->ColCount(), p->RowCount(), [this](int i) { return CellValid(i); });
  if (target < 0) return;  // past the top or bottom row: the menu moves on
  SetHotIndex(target);
  // Also reached when Left or Right found no further cell and target equals the current one, so
  // those keys do not leave the palette at its ends.
  Key = 0;
}

// Updates the hot cell from the press point itself, so a press without a preceding move still
// marks the right cell.
void TTBTColorPaletteViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  FMouseDown = true;
  MouseMove(X, Y);
  TTBTItemViewer::MouseDown(Shift, X, Y, MouseDownOnMenu);
}

// The margin and empty cells clear the hot cell, so a release there chooses nothing.
void TTBTColorPaletteViewer::MouseMove(int X, int Y) {
  const int i = PaletteCellAt(X, Y, Palette()->ColCount(), Palette()->RowCount());
  SetHotIndex(i >= 0 && CellValid(i) ? i : -1);
}

void TTBTColorPaletteViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  FMouseDown = false;
  // The cell under the release point counts, not the one pressed: dragging from one cell to
  // another chooses the second.
  MouseMove(X, Y);
  TTBTColorPalette* p = Palette();
  if (FHotIndex < 0) {
    // Between cells nothing is chosen: a menu stays open, a toolbar's loop
    // ends as after a release beside its buttons.
    FView->CancelCapture();
    FView->Invalidate(this);
    if (!FView->ParentView() && !FView->IsPopup()) FView->EndModal();
    return;
  }
  // Stored before the base class handles the release, so OnChange has run before anything the base
  // class triggers.
  if (p->Enabled() && FView->MouseOverSelected()) p->SetColor(p->CellColor(FHotIndex));
  TTBTItemViewer::MouseUp(X, Y, MouseWasDownOnMenu);
}

void TTBTColorPaletteViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsHoverItem, bool IsPushed,
                                   bool) {
  TTBTColorPalette* p = Palette();
  TTBTTheme* theme = ActiveTheme;
  const int cols = p->ColCount();
  const int checked = p->FindCell(p->Color());
  // While the toolbar is being customized a disabled palette is still drawn with its colours.
  const bool enabled = p->Enabled() || (FView && FView->Customizing());
  TTBTItemInfo info{};
  info.ViewType = ViewTypeOf(FView);
  info.ItemOptions = ioToolbarStyle;
  if (ApplicationIsActive()) info.ItemOptions |= ioAppActive;
  info.Enabled = enabled;
  // A disabled palette shows empty frames in the disabled text colour.
  const TColor disabledFrame = theme ? theme->GetItemTextColor(info) : static_cast<TColor>(clGrayText);
  HDC dc = Canvas->Handle();
  for (int i = 0; i < p->CellCount(); ++i) {
    const TPaletteRect c = PaletteCellRect(i, cols);
    const RECT cell{ClientAreaRect.left + c.Left, ClientAreaRect.top + c.Top, ClientAreaRect.left + c.Right,
                    ClientAreaRect.top + c.Bottom};
    // Cells outside the clipping region are skipped before the set is asked for their colour.
    if (!RectVisible(dc, &cell)) continue;
    const TColor color = p->CellColor(i);
    TTBTItemInfo ci = info;
    const bool hot = IsHoverItem && enabled && i == FHotIndex;
    ci.HoverKind = hot ? HoverKindOf(true, true, FView && FView->MouseOverSelected()) : hkNone;
    // A cell looks pushed only while it is hot and the press was received by this viewer.
    ci.Pushed = hot && IsPushed && FMouseDown;
    ci.Selected = i == checked;
    if (ci.HoverKind != hkNone || ci.Pushed || ci.Selected) {
      if (theme) {
        theme->PaintButton(Canvas, cell, ci);
      } else {
        // DrawEdge takes a writable rectangle, so it gets a copy.
        RECT e = cell;
        DrawEdge(dc, &e, ci.Selected || ci.Pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
    }
    // Tested after the button is drawn; an empty cell gets no frame and no fill.
    if (color == clNone) continue;
    const TPaletteRect s = PaletteSwatchRect(i, cols);
    RECT swatch{ClientAreaRect.left + s.Left, ClientAreaRect.top + s.Top, ClientAreaRect.left + s.Right,
                ClientAreaRect.top + s.Bottom};
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(enabled ? static_cast<TColor>(clBtnShadow) : disabledFrame);
    Canvas->FrameRect(swatch);
    if (!enabled) continue;
    // Shrinking by one keeps the frame visible: the 12-pixel swatch leaves a 10-pixel square for
    // the colour.
    InflateRect(&swatch, -1, -1);
    Canvas->Brush()->SetColor(color);
    Canvas->FillRect(swatch);
  }
}
