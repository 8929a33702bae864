/*
 * Resolves the tree's seventeen colours and applies changes to them and to the scroll-bar
 * settings. The stored values stay as they were set; GetColor works out the style's substitute at
 * each reading, so a style change needs no update of the array. SetColor and the scroll-bar
 * setters store first and touch the window only when the tree is not loading and has a handle.
 */
#include "tree/LazyTreesColors.h"

#include "gui/StyleServices.h"
#include "tree/LazyTreesWindow.h"

namespace {
// Entry n belongs to the enumerator of TLTColors::Index with value n, so both lists have to be
// changed together.
constexpr std::array<TColor, TLTColors::Count> DefaultColors{
    clBtnShadow, clHighlight, clHighlight, clHighlight, clBtnFace,  clBtnShadow, clBtnFace,   clBtnFace,      clWindowText,
    clHighlight, clBtnFace,   clHighlight, clHighlight, clHighlight, clBtnShadow, clHighlightText, clBtnFace};

// The element's colour, or `fallback` when the style has none.
TColor ElementColor(const TThemedElementDetails& details, TElementColor kind, TColor fallback) {
  TColor c;
  return StyleServices()->GetElementColor(details, kind, c) ? c : fallback;
}
}  // namespace

TLTColors::TLTColors(TBaseLazyTree* owner) : owner_(owner), colors_(DefaultColors) {}

void TLTColors::Assign(const TLTColors& source) {
  // Copying the array past SetColor gives one repaint for all the colours instead of one for each
  // that differs.
  colors_ = source.colors_;
  if (owner_->core_->UpdateCount() == 0) owner_->Invalidate();
}

TColor TLTColors::GetColor(Index index) const {
  const TColor stored = colors_[index];
  if (!IsCustomStyleActive()) return stored;
  TCustomStyleServices* style = StyleServices();
  // The style's highlight stands in for the system's where the colour was left at it.
  auto highlightFor = [&](TColor systemDefault) {
    // A colour counts as untouched while it equals its system default, and a colour set by hand
    // survives the style. The unfocused selection is compared with clBtnFace but also becomes the
    // style's clHighlight.
    return stored == systemDefault ? style->GetSystemColor(clHighlight) : stored;
  };
  switch (index) {
    case DisabledIndex: return ElementColor(GetElementDetails(ttItemDisabled), ecTextColor, stored);
    case DropMarkIndex:
    case DropTargetIndex:
    case FocusedSelectionIndex:
    case SelectionRectangleBlendIndex:
    case SelectionRectangleBorderIndex: return highlightFor(clHighlight);
    case GridLineIndex:
    case DropTargetBorderIndex: return style->GetSystemColor(clBtnFace);
    case TreeLineIndex: return ElementColor(GetElementDetails(ttBranch), ecBorderColor, stored);
    case UnfocusedSelectionIndex:
    case UnfocusedSelectionBorderIndex: return highlightFor(clBtnFace);
    case BorderIndex: return (owner_->StyleElements & seBorder) ? style->GetSystemColor(clBtnFace) : stored;
    case HotIndex:
    case SelectionTextIndex: {
      // The style's item text when it is the plain window text, else the node font's colour.
      TColor c;
      const bool found = StyleServices()->GetElementColor(
          GetElementDetails(index == HotIndex ? ttItemHot : ttItemSelected), ecTextColor, c);
      return found && c == clWindowText ? c : NodeFontColor();
    }
    case FocusedSelectionBorderIndex: return ElementColor(GetElementDetails(ttItemSelected), ecFillColor, stored);
    case HeaderHotIndex: return ElementColor(GetElementDetails(thHeaderItemNormal), ecTextColor, stored);
    case UnfocusedIndex: return stored;
  }
  return stored;
}

void TLTColors::SetColor(Index index, TColor value) {
  // Compares with the stored value, not with what GetColor returns, so under a custom style a
  // write can change the array although the drawn colour stays the same.
  if (colors_[index] == value) return;
  colors_[index] = value;
  if (owner_->IsLoading() || !owner_->TWinControl::HandleAllocated()) return;
  switch (index) {
    case TreeLineIndex:
      owner_->EnsureButtonAndLineImages();
      owner_->Invalidate();
      break;
    case BorderIndex:
      // RDW_FRAME is needed because the border lies outside the client area, which a plain
      // Invalidate does not reach. The child windows are left out.
      RedrawWindow(owner_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_NOCHILDREN);
      break;
    default: owner_->Invalidate();
  }
}

TColor TLTColors::BackGroundColor() const {
  return IsCustomStyleActive() && (owner_->StyleElements & seClient) ? StyleServices()->GetStyleColor(scTreeView)
                                                                      : owner_->Color();
}

TColor TLTColors::HeaderFontColor() const {
  return IsCustomStyleActive() && (owner_->StyleElements & seFont)
             ? ElementColor(GetElementDetails(thHeaderItemNormal), ecTextColor, owner_->HeaderFont()->Color())
             : owner_->HeaderFont()->Color();
}

TColor TLTColors::NodeFontColor() const {
  return IsCustomStyleActive() && (owner_->StyleElements & seFont)
             ? ElementColor(GetElementDetails(ttItemNormal), ecTextColor, owner_->Font()->Color())
             : owner_->Font()->Color();
}

// ---------------------------------------------------------------------------

void TScrollBarOptions::Assign(const TScrollBarOptions& source) {
  // Goes through the setters, so a difference in alwaysVisible_ or scrollBars_ re-creates an
  // existing window, while the increments are plain copies.
  SetAlwaysVisible(source.alwaysVisible_);
  HorizontalIncrement = source.HorizontalIncrement;
  SetScrollBars(source.scrollBars_);
  SetScrollBarStyle(source.scrollBarStyle_);
  VerticalIncrement = source.VerticalIncrement;
}

void TScrollBarOptions::SetAlwaysVisible(bool value) {
  if (alwaysVisible_ == value) return;
  alwaysVisible_ = value;
  RecreateOwner();
}

void TScrollBarOptions::SetScrollBars(TLTScrollBars value) {
  if (scrollBars_ == value) return;
  scrollBars_ = value;
  RecreateOwner();
}

void TScrollBarOptions::RecreateOwner() {
  // Without a handle there is nothing to replace; the stored settings are simply there when a
  // window is made.
  if (owner_->IsLoading() || !owner_->TWinControl::HandleAllocated()) return;
  owner_->RecreateWnd();
}
