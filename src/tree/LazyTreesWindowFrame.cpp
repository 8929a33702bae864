// The tree window's frame: border and bevels, the window's theme, focus,
// size and mode changes, the class library's notifications, copying
// settings between trees, scaling, loading and the form data of old forms.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <map>
#include <utility>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "gui/StyleServices.h"
#include "rtl/ScopeExit.h"
#include "tree/LazyTreesResources.h"
#include "tree/LazyTreesWindow.h"
#include "tree/TreeStrings.h"

namespace {
// A theming component's notice, which the tree does not take.
constexpr UINT CM_THEMINGNOTICE = CM_BASE + 80;
// The application's style changed: the window is made again.
constexpr UINT CM_STYLECHANGED = CM_BASE + 81;
// A theming component asks whether it may subclass the control.
constexpr UINT CM_THEMINGQUERY = CM_BASE + 2000;
// Timer ids as CancelMouseModes passes them to KillTreeTimer. A timer stops only when it is killed
// under the id it was started with, so these numbers must match the ones used where the timers are
// armed.
constexpr int EditTimer = 2, HeaderTimer = 3;
// The columns' form data carries the header stream's version ahead of them.
constexpr int32_t ColumnsVersion = 6;

// Visual styles the tree may paint with: an application style, or the
// system's themes.
bool StylesEnabled() { return StyleServices()->Enabled() && (IsCustomStyleActive() || IsThemeActive()); }
}  // namespace

// ---------------------------------------------------------------------------
// The window

void TBaseLazyTree::CreateWindowHandle(const TCreateParams& params) {
  // While tsWindowCreating is set, FrameSized stops after refreshing the header rectangle and
  // client size, so a WM_SIZE sent during creation does not start column fitting or scroll bar
  // updates on a half-made window.
  core_->DoStateChange({tsWindowCreating});
  // Clears the flag in a destructor, so it also goes when the inherited creation throws. A flag
  // left behind would switch off the full resize handling for good.
  struct TLeave {
    TLazyTreeCore& core;
    ~TLeave() { core.DoStateChange({}, {tsWindowCreating}); }
  } leave{*core_};
  TCustomControl::CreateWindowHandle(params);
}

// Works out from the options, the active style and the system which look applies, records it in
// tsUseThemes and tsUseExplorerTheme, and then passes it to the window. The states are set even
// without a window handle; just the SetWindowTheme call needs one.
void TBaseLazyTree::ApplyWindowTheme() {
  TLazyTreeCore& tree = *core_;
  const bool themes = StylesEnabled() && tree.PaintOptions().Contains(toThemeAware);
  const bool wasExplorer = tree.HasState(tsUseExplorerTheme);
  // An application style draws glyphs and rows itself: no explorer look under it.
  const bool explorer =
      themes && tree.PaintOptions().Contains(toUseExplorerTheme) && VistaOrLater && !IsCustomStyleActive();
  if (themes) tree.DoStateChange({tsUseThemes});
  else tree.DoStateChange({}, {tsUseThemes});
  if (explorer) tree.DoStateChange({tsUseExplorerTheme});
  else tree.DoStateChange({}, {tsUseExplorerTheme});
  // The call is skipped when the explorer look was off and stays off. When it is on, it is applied
  // again even if the state did not change, because a newly made window starts without the theme
  // while the state may still be set from the one before.
  if (!TWinControl::HandleAllocated() || (explorer == wasExplorer && !explorer)) return;
  // The theme change this causes is the tree's own (the message comes
  // while the call runs, or not at all).
  changingTheme_ = true;
  // A null name gives the window back its default theme. WM_THEMECHANGED arriving inside this call
  // finds changingTheme_ set and so arms no timer to recreate the window.
  SetWindowTheme(handle_, explorer ? L"explorer" : nullptr, nullptr);
  changingTheme_ = false;
}

// Returns the thickness of the system-drawn frame as negative numbers, ready for InflateRect,
// which then shrinks a window rectangle to what lies inside that frame. With WS_BORDER and a
// client edge 2 pixels wide the result is -1 - 2 = -3 in that direction. Without a handle there
// are no styles to read and the result is zero.
SIZE TBaseLazyTree::BorderDimensions() {
  SIZE r{0, 0};
  if (!TWinControl::HandleAllocated()) return r;
  const LONG style = GetWindowLongW(handle_, GWL_STYLE), exStyle = GetWindowLongW(handle_, GWL_EXSTYLE);
  if (style & WS_BORDER) r = {-1, -1};
  if (style & WS_THICKFRAME) {
    r.cx -= GetSystemMetrics(SM_CXDLGFRAME);
    r.cy -= GetSystemMetrics(SM_CYDLGFRAME);
  }
  if (exStyle & WS_EX_CLIENTEDGE) {
    r.cx -= GetSystemMetrics(SM_CXEDGE);
    r.cy -= GetSystemMetrics(SM_CYEDGE);
  }
  return r;
}

// Width the tree's own frame takes on the four sides: the border everywhere, plus the bevel on the
// sides named in bevelEdges_. With a border of 2, a bevel width of 1, both cuts on and just the
// left edge chosen, left is 2 + 2 * 1 = 4 and the other sides stay 2.
RECT TBaseLazyTree::FrameInsets() const {
  RECT r{borderWidth_, borderWidth_, borderWidth_, borderWidth_};
  if (bevelKind_ == bkNone) return r;
  // Counts the bevel's drawn cuts, 0 to 2. Inner and outer cut each take bevelWidth_ when they are
  // not bvNone.
  const int cuts = (bevelInner_ != bvNone ? 1 : 0) + (bevelOuter_ != bvNone ? 1 : 0);
  if (HasBevelEdge(bevelEdges_, beLeft)) r.left += cuts * bevelWidth_;
  if (HasBevelEdge(bevelEdges_, beTop)) r.top += cuts * bevelWidth_;
  if (HasBevelEdge(bevelEdges_, beRight)) r.right += cuts * bevelWidth_;
  if (HasBevelEdge(bevelEdges_, beBottom)) r.bottom += cuts * bevelWidth_;
  return r;
}

// Draws the bevel from the outside in, then the plain border as a ring inside it. The dc must be a
// window DC, since the rectangle starts at the window's own corner and not at the client area's.
void TBaseLazyTree::PaintNonClientBorder(HDC dc) {
  if (bevelKind_ == bkNone && borderWidth_ == 0) return;
  const SIZE border = BorderDimensions();
  RECT r{0, 0, width_, height_};
  // The dimensions are zero or negative, so this moves the rectangle inwards past the frame the
  // system draws.
  InflateRect(&r, border.cx, border.cy);
  if (bevelKind_ != bkNone) {
    UINT edge = 0;
    if (bevelInner_ == bvLowered) edge |= BDR_SUNKENINNER;
    else if (bevelInner_ == bvRaised) edge |= BDR_RAISEDINNER;
    if (bevelOuter_ == bvLowered) edge |= BDR_SUNKENOUTER;
    else if (bevelOuter_ == bvRaised) edge |= BDR_RAISEDOUTER;
    UINT flags = 0;
    if (HasBevelEdge(bevelEdges_, beLeft)) flags |= BF_LEFT;
    if (HasBevelEdge(bevelEdges_, beTop)) flags |= BF_TOP;
    if (HasBevelEdge(bevelEdges_, beRight)) flags |= BF_RIGHT;
    if (HasBevelEdge(bevelEdges_, beBottom)) flags |= BF_BOTTOM;
    if (bevelKind_ == bkSoft) flags |= BF_SOFT;
    if (bevelKind_ == bkFlat) flags |= BF_FLAT;
    if (!ctl3D_) flags |= BF_MONO;
    DrawEdge(dc, &r, edge, flags);
    const RECT insets = FrameInsets();
    // FrameInsets counts border and bevel together. Taking borderWidth_ off again leaves the
    // bevel's share, so r ends at the outer rim of the border: an inset of 4 with a border of 2
    // moves the left side by 2.
    r.left += insets.left - borderWidth_;
    r.top += insets.top - borderWidth_;
    r.right -= insets.right - borderWidth_;
    r.bottom -= insets.bottom - borderWidth_;
  }
  // The clip region set below is meant for the fill alone. The caller goes on drawing the themed
  // edge with the same DC, so the old clipping must come back when this scope ends.
  const TSavedDC saved(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // Cutting the inside out of the clip region turns the fill into a ring borderWidth_ thick. With
  // a border of 0 the cut covers the whole rectangle and the fill paints nothing.
  ExcludeClipRect(dc, r.left + borderWidth_, r.top + borderWidth_, r.right - borderWidth_, r.bottom - borderWidth_);
  FillSolidRect(dc, r, ColorToRGB(Colors.BorderColor));
}

// Lets the system paint first, then draws bevel and border, and last the themed edge. The order
// matters because later steps paint over what the default handling left in the frame.
void TBaseLazyTree::PaintNonClientArea(TMessage& m) {
  const bool themedEdge = core_->HasState(tsUseThemes) && !IsCustomStyleActive() &&
                          (GetWindowLongW(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  if (themedEdge) {
    // The system paints all but the edge, which the theme draws below.
    RECT w;
    GetWindowRect(handle_, &w);
    // The window rectangle stays in screen coordinates here, because that is how WM_NCPAINT
    // delivers its update region, and the two are combined below.
    InflateRect(&w, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    const TOwnedRegion inner = RectRegion(w);
    const HRGN update = reinterpret_cast<HRGN>(m.WParam);
    // A WPARAM of 1 stands for the whole window and is not a region handle, so it must not reach
    // CombineRgn. For 0 and 1 the inner region is used as it is.
    if (update && reinterpret_cast<UINT_PTR>(update) != 1) CombineRgn(inner, inner, update, RGN_AND);
    // A changed copy carries the smaller region to the default handler. The region still belongs
    // to inner, which outlives the call.
    TMessage limited{m.Msg, reinterpret_cast<WPARAM>(inner.Handle()), m.LParam, 0};
    DefaultHandler(limited);
  } else {
    DefaultHandler(m);
  }
  const TWindowDC dc(handle_, TDCArea::Window);
  if (!dc) return;
  PaintNonClientBorder(dc);
  if (themedEdge) {
    if (HTHEME theme = OpenThemeData(handle_, L"EDIT")) {
      RECT r{0, 0, width_, height_};
      {
        const TSavedDC saved(dc);
        // Keeps the theme background out of everything inside the client edge. Without it, drawing
        // the full window rectangle would cover the border, the header and the client area.
        ExcludeClipRect(dc, GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE),
                        width_ - GetSystemMetrics(SM_CXEDGE), height_ - GetSystemMetrics(SM_CYEDGE));
        DrawThemeBackground(theme, dc, EP_EDITTEXT, TControl::Enabled() ? ETS_NORMAL : ETS_DISABLED, &r, nullptr);
      }
      CloseThemeData(theme);
    }
  }
}

// ---------------------------------------------------------------------------
// Border properties

void TBaseLazyTree::FrameChanged() { Perform(CM_BORDERCHANGED); }

// A new border style needs a new window. The width and bevel setters below get by with
// CM_BORDERCHANGED, which as a rule just recalculates the frame of the existing one.
void TBaseLazyTree::SetBorderStyle(TBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  RecreateWnd();
}

// The handler of CM_CTL3DCHANGED recreates the window when the border style is bsSingle and does
// nothing otherwise.
void TBaseLazyTree::SetCtl3D(bool value) {
  if (value == ctl3D_) return;
  ctl3D_ = value;
  Perform(CM_CTL3DCHANGED);
}

// Clamped before the comparison, so setting -3 on a border of 0 counts as no change and causes no
// frame update.
void TBaseLazyTree::SetBorderWidth(int value) {
  value = std::max(value, 0);
  if (value == borderWidth_) return;
  borderWidth_ = value;
  FrameChanged();
}

void TBaseLazyTree::SetBevelKind(TBevelKind value) {
  if (value == bevelKind_) return;
  bevelKind_ = value;
  FrameChanged();
}

void TBaseLazyTree::SetBevelInner(TBevelCut value) {
  if (value == bevelInner_) return;
  bevelInner_ = value;
  FrameChanged();
}

void TBaseLazyTree::SetBevelOuter(TBevelCut value) {
  if (value == bevelOuter_) return;
  bevelOuter_ = value;
  FrameChanged();
}

void TBaseLazyTree::SetBevelEdges(TBevelEdges value) {
  if (value == bevelEdges_) return;
  bevelEdges_ = value;
  FrameChanged();
}

// The bevel width is kept at 1 or more. To have no bevel, set the kind to bkNone or both cuts to
// bvNone.
void TBaseLazyTree::SetBevelWidth(int value) {
  value = std::max(value, 1);
  if (value == bevelWidth_) return;
  bevelWidth_ = value;
  FrameChanged();
}

void TBaseLazyTree::ReorderColumnsForBiDiMode(bool rightToLeft) {
  TLazyTreeColumns& columns = Header().Columns();
  const int count = columns.Count();
  // Position by position from the left: each move shifts only what lies right of it.
  for (int position = 0; position < count; ++position)
    columns[rightToLeft ? count - 1 - position : position].SetPosition(static_cast<TColumnPosition>(position));
}

// ---------------------------------------------------------------------------
// Properties whose change repaints

void TBaseLazyTree::RepaintIfShown() {
  // Changes made while loading need no repaint of their own, as Loaded invalidates the window at
  // its end.
  if (TWinControl::HandleAllocated() && !IsLoading()) Invalidate();
}

// The header lies in the non-client area, so its rectangle is computed before the redraw with
// RDW_FRAME is requested.
void TBaseLazyTree::UpdateStyleElements() {
  if (!TWinControl::HandleAllocated() || IsLoading()) return;
  ComputeHeaderRect();
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE);
  UpdateStyledScrollBars();
}

// Null is allowed and means no picture: the bitmap stays as an object but shrinks to 0 by 0.
void TBaseLazyTree::SetBackground(TBitmap* value) {
  if (value) Background.Assign(value);
  else Background.SetSize(0, 0);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Focus, scaling, loading

bool TBaseLazyTree::CanFocus() {
  // A tree on a disabled or hidden form cannot take the focus even if the tree itself could.
  // Without a parent form the inherited answer stands.
  if (!TCustomControl::CanFocus()) return false;
  TCustomForm* form = ParentForm();
  return !form || (form->Enabled() && form->Visible());
}

// Scales by m / d. The inherited part runs in every case, the tree's own measures only with
// toAutoChangeScale. MulDiv rounds to the nearest whole number, so a node height of 18 at 120 / 96
// is 22.5 and becomes 23.
void TBaseLazyTree::ChangeScale(int m, int d) {
  TCustomControl::ChangeScale(m, d);
  // A divisor of 0 is caught here, because MulDiv would answer it with -1 and that would become
  // the node height and the indent.
  if (m == d || d == 0 || !core_->AutoOptions().Contains(toAutoChangeScale)) return;
  core_->SetDefaultNodeHeight(MulDiv(static_cast<int>(core_->DefaultNodeHeight()), m, d));
  core_->SetIndent(MulDiv(core_->Indent(), m, d));
  Header().ApplyScale(m, d);
}

// Settles what could not be finished while properties were still arriving. The inherited and core
// parts come first, then the main column, the column order, the header's postponed work and the
// auto-size column, and the scroll bars last, once the column widths stand.
void TBaseLazyTree::Loaded() {
  TCustomControl::Loaded();
  // Drag and drop: a window made while loading registers now.
  UpdateDropTargetRegistration();
  core_->Loaded();
  Header().ClampMainColumn();
  // The positions read from the stream make the order; a tree that orders
  // its columns by reading direction takes its own now.
  TLazyTreeColumns& columns = Header().Columns();
  // The position array has to match the loaded columns before ResetColumnOrder may rearrange them.
  columns.RebuildPositionArray();
  if (core_->AutoOptions().Contains(toAutoBidiColumnOrdering))
    columns.ResetColumnOrder(TreeUseRightToLeftAlignment());
  // The header finishes what it put off while loading.
  if (Header().States.Contains(hsNeedScaling))
    Header().ApplyFixedAreaConstraints();
  else
    HeaderFrameChanged();
  // Forced: the column's width may have been read equal to its fit, and
  // the tree still has to hear of it once.
  if (Header().Options().Contains(hoAutoResize)) Header().Columns().FitAutoSizeColumn(ColumnInvalid, true);
  // A tree without a handle skips this step, having no scroll bars to set and nothing to paint.
  if (TWinControl::HandleAllocated()) {
    UpdateScrollBars(true);
    Invalidate();
  }
}

// ---------------------------------------------------------------------------
// Copying the settings of another tree

void TBaseLazyTree::Assign(TObject* source) {
  // The cast gives null both for a null source and for an object that is no tree. Both end in the
  // exception below, as does a read-only target, before any setting has been changed.
  auto* tree = dynamic_cast<TBaseLazyTree*>(source);
  if (!tree || core_->MiscOptions().Contains(toReadOnly))
    throw EConvertError(Format(LoadStr(SAssignError), {String(source ? L"TObject" : L"nil"), StyleClassName()}));
  // Comes after the read-only check, so assigning a read-only tree to itself still throws.
  if (tree == this) return;
  TLazyTreeCore& from = tree->Core();
  // The class library's properties the controls here have.
  SetAlign(tree->Align());
  SetAnchors(tree->Anchors());
  AutoScrollDelay = tree->AutoScrollDelay;
  AutoScrollInterval = tree->AutoScrollInterval;
  SetBackground(&tree->Background);
  SetBevelEdges(tree->BevelEdges());
  SetBevelInner(tree->BevelInner());
  SetBevelKind(tree->BevelKind());
  SetBevelOuter(tree->BevelOuter());
  SetBevelWidth(tree->BevelWidth());
  SetBiDiMode(tree->BiDiMode());
  SetBorderStyle(tree->BorderStyle());
  SetBorderWidth(tree->BorderWidth());
  core_->SetChangeDelay(from.ChangeDelay());
  SetCheckImageKind(tree->CheckImageKind());
  SetColor(tree->Color());
  Colors.Assign(tree->Colors);
  SetCtl3D(tree->Ctl3D());
  core_->SetDefaultNodeHeight(from.DefaultNodeHeight());
  DefaultPasteMode = tree->DefaultPasteMode;
  DragImageKind = tree->DragImageKind;
  DragKind = tree->DragKind;
  DragMode = tree->DragMode;
  SetEnabled(tree->TControl::Enabled());
  Font()->Assign(*tree->Font());
  Header().Assign(tree->Header());
  HintAnimation = tree->HintAnimation;
  HintMode = tree->HintMode;
  HotCursor = tree->HotCursor;
  SetImages(tree->Images());
  core_->SetIndent(from.Indent());
  core_->SetMargin(from.Margin());
  core_->SetNodeAlignment(from.NodeAlignment());
  // The data size is passed on only if it differs, so equal sizes leave the nodes' data layout
  // untouched.
  if (core_->NodeDataSize() != from.NodeDataSize()) core_->SetNodeDataSize(from.NodeDataSize());
  core_->TreeOptions().Assign(from.TreeOptions());
  // The three parent flags follow the reading direction, colour and font they belong to. Copied
  // earlier, a flag could be changed again by the setter of its value.
  SetParentBiDiMode(tree->ParentBiDiMode());
  SetParentColor(tree->ParentColor());
  SetParentFont(tree->ParentFont());
  SetPopupMenu(tree->PopupMenu());
  // Placed after the node height, the data size and the options, so that the root nodes come under
  // the copied settings.
  SetRootNodeCount(tree->RootNodeCount());
  ScrollBarOptions.Assign(tree->ScrollBarOptions);
  ShowHint = tree->ShowHint;
  SetStateImages(tree->StateImages());
  StyleElements = tree->StyleElements;
  SetTabOrder(tree->TabOrder());
  SetTabStop(tree->TabStop());
  SetVisible(tree->Visible());
  SelectionCurveRadius = static_cast<int>(tree->SelectionCurveRadius);
  SelectionBlendFactor = tree->SelectionBlendFactor;
  SetEmptyListMessage(tree->EmptyListMessage());
}

// ---------------------------------------------------------------------------
// Form data beside the published properties

namespace {
// One old option name and where it went. The value is held as an int because the five option sets
// have different enum types; set tells ReadLegacyOptions which type to cast it back to.
struct TLegacyOption {
  const wchar_t* name;
  int set;  // 0 animation, 1 auto, 2 selection, 3 paint, 4 misc
  int value;
};
// The compiler cannot check that a row's set number fits its enum value. A wrong number would
// silently switch on an unrelated option in another set.
const TLegacyOption LegacyOptions[] = {
    {L"voAnimatedToggle", 0, static_cast<int>(toAnimatedToggle)},
    {L"voAutoDropExpand", 1, static_cast<int>(toAutoDropExpand)},
    {L"voAutoExpand", 1, static_cast<int>(toAutoExpand)},
    {L"voAutoScroll", 1, static_cast<int>(toAutoScroll)},
    {L"voAutoSort", 1, static_cast<int>(toAutoSort)},
    {L"voAutoSpanColumns", 1, static_cast<int>(toAutoSpanColumns)},
    {L"voAutoTristateTracking", 1, static_cast<int>(toAutoTristateTracking)},
    {L"voDisableDrawSelection", 2, static_cast<int>(toDisableDrawSelection)},
    {L"voExtendedFocus", 2, static_cast<int>(toExtendedFocus)},
    {L"voFullRowSelect", 2, static_cast<int>(toFullRowSelect)},
    {L"voLevelSelectConstraint", 2, static_cast<int>(toLevelSelectConstraint)},
    {L"voMiddleClickSelect", 2, static_cast<int>(toMiddleClickSelect)},
    {L"voMultiSelect", 2, static_cast<int>(toMultiSelect)},
    {L"voRightClickSelect", 2, static_cast<int>(toRightClickSelect)},
    {L"voSiblingSelectConstraint", 2, static_cast<int>(toSiblingSelectConstraint)},
    {L"voHideFocusRect", 3, static_cast<int>(toHideFocusRect)},
    {L"voHideSelection", 3, static_cast<int>(toHideSelection)},
    {L"voHotTrack", 3, static_cast<int>(toHotTrack)},
    {L"voPopupMode", 3, static_cast<int>(toPopupMode)},
    {L"voShowBackground", 3, static_cast<int>(toShowBackground)},
    {L"voShowButtons", 3, static_cast<int>(toShowButtons)},
    {L"voShowDropmark", 3, static_cast<int>(toShowDropmark)},
    {L"voShowHorzGridLines", 3, static_cast<int>(toShowHorzGridLines)},
    {L"voShowRoot", 3, static_cast<int>(toShowRoot)},
    {L"voShowTreeLines", 3, static_cast<int>(toShowTreeLines)},
    {L"voShowVertGridLines", 3, static_cast<int>(toShowVertGridLines)},
    {L"voAcceptOLEDrop", 4, static_cast<int>(toAcceptOLEDrop)},
    {L"voCheckSupport", 4, static_cast<int>(toCheckSupport)},
    {L"voEditable", 4, static_cast<int>(toEditable)},
    {L"voGridExtensions", 4, static_cast<int>(toGridExtensions)},
    {L"voInitOnSave", 4, static_cast<int>(toInitOnSave)},
    {L"voToggleOnDblClick", 4, static_cast<int>(toToggleOnDblClick)},
};
}  // namespace

// Turns one flat list of old names into the five option sets. The sets start empty and replace the
// current ones, so an option not named is switched off. For voAutoSort and voHotTrack the auto set
// becomes {toAutoSort}, the paint set {toHotTrack}, and the other three end up empty.
void TBaseLazyTree::ReadLegacyOptions(const std::vector<String>& names) {
  TLTAnimationOptions animation;
  TLTAutoOptions autoOptions;
  TLTSelectionOptions selection;
  TLTPaintOptions paint;
  TLTMiscOptions misc;
  for (const String& name : names) {
    auto it = std::find_if(std::begin(LegacyOptions), std::end(LegacyOptions),
                           [&](const TLegacyOption& o) { return name == o.name; });
    // Names without a row in the table are passed over, so an unknown option does not stop the
    // form from loading.
    if (it == std::end(LegacyOptions)) continue;
    switch (it->set) {
      case 0: animation.Include(static_cast<TLTAnimationOption>(it->value)); break;
      case 1: autoOptions.Include(static_cast<TLTAutoOption>(it->value)); break;
      case 2: selection.Include(static_cast<TLTSelectionOption>(it->value)); break;
      case 3: paint.Include(static_cast<TLTPaintOption>(it->value)); break;
      default: misc.Include(static_cast<TLTMiscOption>(it->value)); break;
    }
  }
  TCustomLazyTreeOptions& options = core_->TreeOptions();
  options.SetAnimationOptions(animation);
  options.SetAutoOptions(autoOptions);
  options.SetSelectionOptions(selection);
  options.SetPaintOptions(paint);
  options.SetMiscOptions(misc);
}

// Adds form data that needs its own reader. Columns is written when there is at least one column,
// as the version number followed by the columns' stream. Options has a reader and no writer, so
// old forms can be read without the old property being saved again.
void TBaseLazyTree::DefineProperties(TLTFiler& filer) {
  filer.DefineBinaryProperty(
      L"Columns",
      [this](TStream* s) {
        int32_t version = 0;
        // The version must be taken off the stream first, both to leave the position at the
        // columns' data and to tell LoadFromStream which layout follows.
        s->ReadBuffer(&version, sizeof version);
        Header().Columns().LoadFromStream(s, version);
      },
      [this](TStream* s) {
        s->WriteBuffer(&ColumnsVersion, sizeof ColumnsVersion);
        Header().Columns().SaveToStream(s);
      },
      Header().Columns().Count() > 0);
  filer.DefineSetProperty(L"Options", [this](const std::vector<String>& names) { ReadLegacyOptions(names); });
}

// Extends the base tree's form data with the default node text and the old string options. The
// text is stored only when it differs from the resource string, so an unchanged default is not
// fixed into the form.
void TCustomLazyStringTree::DefineProperties(TLTFiler& filer) {
  TBaseLazyTree::DefineProperties(filer);
  const String node = LoadStr(SDefaultNodeText);
  filer.DefineStringProperty(
      L"WideDefaultText", [this](const String& text) { Tree().SetDefaultText(text); },
      [this] { return Tree().DefaultText(); }, Tree().DefaultText() != node);
  // Starts from an empty set like ReadLegacyOptions: the two known names are mapped, others are
  // ignored, and a missing name means the option is off.
  filer.DefineSetProperty(L"StringOptions", [this](const std::vector<String>& names) {
    TLTStringOptions options;
    for (const String& name : names) {
      if (name == L"soSaveCaptions") options.Include(toSaveCaptions);
      else if (name == L"soShowStaticText") options.Include(toShowStaticText);
    }
    Tree().TreeOptions().SetStringOptions(options);
  });
}

// ---------------------------------------------------------------------------
// Mode changes and the focus

void TBaseLazyTree::CancelMouseModes(bool focusLost) {
  // Shared by WM_KILLFOCUS (focusLost true) and WM_CANCELMODE (false). Both stop the timers, the
  // search, the armed edit click and the header's hover; they differ in the theme timer and in the
  // states cleared at the end.
  TLazyTreeCore& tree = *core_;
  // The edit a click armed, a drag's expansion, header polling, automatic
  // scrolling, the incremental search.
  for (int timer : {ExpandTimer, EditTimer, HeaderTimer, AutoScrollTimer}) KillTreeTimer(timer);
  // On a loss of focus the theme timer runs on, so a recreation that is waiting after a theme
  // change still takes place.
  if (!focusLost) KillTreeTimer(ThemeChangeTimer);
  tree.EndIncrementalSearch();
  editClickArmed_ = false;
  // The index is reset before the header is invalidated, so the repaint no longer shows a hovered
  // column. With no hovered column the repaint is saved.
  if (Header().Columns().HoverIndex != ColumnNone) {
    Header().Columns().HoverIndex = ColumnNone;
    InvalidateHeader(ColumnNone, false);
  }
  if (focusLost) {
    // Losing the focus also ends node height tracking, scrolling and the pressed-button states.
    // The rubber band's states are left alone here and are cleared in the other branch.
    tree.DoStateChange({}, {tsEditPending, tsNodeHeightTracking, tsNodeHeightTrackPending, tsIncrementalSearching,
                            tsLeftButtonDown, tsMiddleButtonDown, tsOLEDragPending, tsRightButtonDown, tsScrolling,
                            tsScrollPending, tsVCLDragPending});
  } else {
    tree.DoStateChange({}, {tsClearPending, tsDrawSelPending, tsDrawSelecting, tsEditPending,
                            tsIncrementalSearching, tsOLEDragPending, tsVCLDragPending});
  }
}

// Brings the layout in line with a new window size. The header rectangle and client size are
// refreshed on every call; the columns, scroll bars and editor follow only for a finished window
// with some client height.
void TBaseLazyTree::FrameSized() {
  TLazyTreeCore& tree = *core_;
  ComputeHeaderRect();
  UpdateClientSize();
  if (!TWinControl::HandleAllocated() || tree.TreeStates().Intersects({tsSizing, tsWindowCreating}) ||
      clientHeight_ < 1)
    return;
  // Showing or hiding a scroll bar changes the client size and can send WM_SIZE again from within
  // this method. The nested call sees tsSizing, refreshes the sizes and returns instead of
  // recursing.
  tree.DoStateChange({tsSizing});
  struct TLeave {
    TLazyTreeCore& core;
    ~TLeave() { core.DoStateChange({}, {tsSizing}); }
  } leave{tree};
  // The auto-size column, the fixed-area limits (on every size change,
  // under hoAutoResize too), then the springs.
  HeaderWindowSized();
  // Left out while the header is scaling, so that the limits are not applied to half-scaled sizes.
  if (!Header().States.Contains(hsScaling)) Header().ApplyFixedAreaConstraints();
  Header().DistributeSpringWidth();
  // Follows the column steps because the horizontal range depends on the widths they have just
  // set.
  UpdateScrollBars(true);
  if (tree.HasState(tsEditing) && !Header().UseColumns()) RepositionEditor();
}

// Returns true when the message is dealt with and false to let the caller go on with it. Cases
// that need the inherited or default handling therefore call it themselves, and its place before
// or after the tree's own work is deliberate.
bool TBaseLazyTree::HandleFrameMessage(TMessage& m) {
  TLazyTreeCore& tree = *core_;
  switch (m.Msg) {
    case WM_SETFOCUS:
      TCustomControl::WndProc(m);
      // The inherited handling comes first, so the selection is checked with the focus change
      // already processed.
      tree.EnsureNodeSelected();
      if (tree.SelectedCount() > 0 || !tree.PaintOptions().Contains(toGhostedIfUnfocused)) Invalidate();
      return true;
    case WM_KILLFOCUS: {
      TCustomControl::WndProc(m);
      CancelHint();
      EndWheelPanning();
      CancelMouseModes(true);
      // Everything is repainted if nodes are selected or toGhostedIfUnfocused is off. Otherwise
      // repainting the focused node is enough.
      if (tree.SelectedCount() > 0 || !tree.PaintOptions().Contains(toGhostedIfUnfocused))
        Invalidate();
      else if (tree.FocusedNode())
        InvalidateNode(tree.FocusedNode());
      return true;
    }
    case WM_CANCELMODE:
      // The header's own modes end in HandleHeaderMouse (HeaderCancel).
      EndRubberBand();
      // Runs after the rubber band has ended, because it clears tsDrawSelPending and
      // tsDrawSelecting, the states that mark a band in progress.
      CancelMouseModes(false);
      TCustomControl::WndProc(m);
      return true;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      FrameSized();
      return true;
    case WM_THEMECHANGED:
      DefaultHandler(m);
      if (StylesEnabled() && tree.PaintOptions().Contains(toThemeAware)) tree.DoStateChange({tsUseThemes});
      else tree.DoStateChange({}, {tsUseThemes});
      // The window is recreated by the timer half a second later, not inside this message. A
      // change that ApplyWindowTheme caused itself arms nothing.
      if (!changingTheme_) SetTreeTimer(ThemeChangeTimer, 500);
      changingTheme_ = false;
      return true;
    case WM_TIMER:
      // Other timers are left to the caller by returning false.
      if (m.WParam != static_cast<WPARAM>(ThemeChangeTimer)) return false;
      // Windows timers repeat until killed, so this one is stopped before the window it belongs to
      // is replaced.
      KillTreeTimer(ThemeChangeTimer);
      RecreateWnd();
      m.Result = 0;
      return true;
    case WM_ENABLE:
      DefaultHandler(m);
      // The frame is included because PaintNonClientArea draws the themed edge differently for a
      // disabled tree.
      RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
      return true;
    case WM_NCDESTROY:
      // Validation and timers are stopped while the handle still exists; the inherited handling,
      // which finishes the window off, comes last.
      tree.StopValidation();
      KillTreeTimer(TLazyTreeCore::ChangeTimer);
      KillTreeTimer(TLazyTreeCore::StructureChangeTimer);
      if (tree.HasState(tsInAnimation)) tree.DoStateChange({tsCancelHintAnimation});
      // The line brush is made again for the next window.
      dottedBrush_.Reset();
      // Cleared together with the brush, so that an unchanged key cannot stand for a brush that is
      // gone.
      lineKey_.clear();
      TCustomControl::WndProc(m);
      return true;
    // The update rectangle has to be fetched before the inherited handling, since BeginPaint
    // validates the region and it would then read as empty.
    case WM_PAINT: {
      // Only what the system asks for repaints (with a given DC: all of it).
      if (m.WParam) GetClientRect(handle_, &updateRect_);
      else if (!GetUpdateRect(handle_, &updateRect_, TRUE)) SetRectEmpty(&updateRect_);
      // A class-library drag's picture is not painted over.
      if (tree.HasState(tsVCLDragging)) {
        ImageList_DragShowNolock(FALSE);
        // Shows the picture again when the block is left, also by an exception, so the hide above
        // keeps its matching show.
        TScopeExit show{[] { ImageList_DragShowNolock(TRUE); }};
        TCustomControl::WndProc(m);
      } else {
        TCustomControl::WndProc(m);
      }
      return true;
    }
    case WM_PRINT:
      // With PRF_CHECKVISIBLE the sender wants nothing from a hidden window. The header is painted
      // here because it lies outside the client area that WM_PRINTCLIENT covers.
      if (!(m.LParam & PRF_CHECKVISIBLE) || IsWindowVisible(handle_)) {
        if (Header().Options().Contains(hoVisible) && headerRect_.bottom > headerRect_.top)
          PaintHeader(reinterpret_cast<HDC>(m.WParam), headerRect_.left, headerRect_.top);
      }
      DefaultHandler(m);
      return true;
    case WM_PRINTCLIENT:
      if (!(m.LParam & PRF_CHECKVISIBLE) || IsWindowVisible(handle_)) {
        // The whole client area, without the columns' own colours.
        RECT client;
        GetClientRect(handle_, &client);
        TCanvas canvas;
        canvas.SetHandle(reinterpret_cast<HDC>(m.WParam));
        PaintTree(&canvas, client, {0, 0}, {poBackground, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
        // The DC belongs to the sender of the message. It is detached before the canvas is
        // destroyed, so the canvas does not hold on to it.
        canvas.SetHandle(nullptr);
      }
      m.Result = 0;
      return true;
    case CM_COLORCHANGED:
      // Not passed on: the tree paints all of itself in its colours.
      if (!IsLoading()) {
        // Button and line images are brought up to date first, so the repaint uses ones that fit
        // the new colours.
        EnsureButtonAndLineImages();
        Invalidate();
      }
      return true;
    case CM_SYSCOLORCHANGE:
      ReloadSharedImageStrips();
      TCustomControl::WndProc(m);
      return true;
    case CM_CTL3DCHANGED:
      if (borderStyle_ == TBorderStyle::bsSingle) RecreateWnd();
      return true;
    case CM_BORDERCHANGED:
      if (TWinControl::HandleAllocated()) {
        if (IsCustomStyleActive() && (StyleElements & seBorder)) {
          RecreateWnd();
        } else {
          // The header rectangle is made ready before SWP_FRAMECHANGED has the system recalculate
          // the frame. The client size is read afterwards, when the new frame is in force.
          ComputeHeaderRect();
          SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                       SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
          UpdateClientSize();
          Invalidate();
        }
      }
      return true;
    case CM_BIDIMODECHANGED:
      TCustomControl::WndProc(m);
      // Columns are reordered after the inherited handling has dealt with the change of direction.
      // The scroll bar and header are refreshed even when the order stays as it is.
      if (tree.AutoOptions().Contains(toAutoBidiColumnOrdering))
        ReorderColumnsForBiDiMode(UseRightToLeftReading());
      UpdateHorizontalScrollBar(false);
      InvalidateHeader(ColumnNone, false);
      return true;
    case CM_THEMINGNOTICE:
      return true;
    case CM_STYLECHANGED:
      RecreateWnd();
      return true;
    case CM_THEMINGQUERY:
      m.Result = 1;
      return true;
  }
  return false;
}
