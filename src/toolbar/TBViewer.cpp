/*
 * Works out how a toolbar or menu item is measured, described and operated. CalcSize gathers
 * style, options, images and texts into a plain input and leaves the arithmetic to
 * ClassicCalcSize, which measures through a helper bound to the canvas. A mouse press opens the
 * child popup or, on a toolbar button, captures the mouse; the release reads that capture to
 * decide whether to run the item. The size, hint and role queries accept a null view, but presses
 * on an enabled item and all releases need one. Accessibility selections are queued and run later
 * through the accessibility object.
 */
#include "toolbar/TBViewer.h"

#include <oleacc.h>
#include <optional>

#include "gui/Forms.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBAccObjects.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBDeferred.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBView.h"
#include "toolbar/TBViewerSize.h"

namespace {

// Text metrics of a canvas for the portable measuring rules.
class TCanvasText : public TTBTextMeasurer {
 public:
  // The canvas font has to be in the DC before anything is measured, since every method here reads
  // the metrics from the DC. The canvas is borrowed and must outlive this object.
  explicit TCanvasText(TCanvas* canvas) : canvas_(canvas) { canvas_->SelectObjects(); }
  ~TCanvasText() override { SetRotated(false); }
  int TextHeight() override { return GetTextHeight(canvas_->Handle()); }
  int ExternalLeading() override {
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas_->Handle(), &tm);
    return tm.tmExternalLeading;
  }
  int TextWidth(const String& text) override { return GetTextExtentX(canvas_->Handle(), text); }
  void SetRotated(bool rotated) override {
    HDC dc = canvas_->Handle();
    // Asking twice for the same state does nothing, so only one rotated font exists at a time.
    if (rotated && !rotated_) {
      rotated_ = CreateRotatedFont(dc);
      selected_.emplace(dc, rotated_);
    } else if (!rotated && rotated_) {
      // The font must leave the DC before it is deleted, so the selection is dropped first. The
      // members are declared in the order that gives the same sequence on destruction.
      selected_.reset();
      rotated_.Reset();
    }
  }

 private:
  TCanvas* canvas_;
  TOwnedFont rotated_;
  std::optional<TSelectedObject> selected_;
};

bool IsRootToolbarView(TTBView* v) { return v && !v->ParentView() && !v->IsPopup(); }

}  // namespace

TTBItemViewer::TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel)
    : FGroupLevel(AGroupLevel), FItem(AItem), FView(AView) {
  TBDeferredUserCreated();
}

TTBItemViewer::~TTBItemViewer() {
  // The queue holds a bare pointer to this viewer, so a waiting selection has to be removed before
  // the viewer goes.
  TBCancelDeferred(this);
  // Clients may hold references to the accessibility object beyond the viewer's life, so it is
  // told of the end instead of being deleted here.
  if (FAccObjectInstance) static_cast<TTBItemViewerAccObject*>(FAccObjectInstance)->ClientIsDestroying();
  FAccObjectInstance = nullptr;
  TBDeferredUserDestroyed();
}

IAccessible* TTBItemViewer::GetAccObject() {
  if (!FAccObjectInstance) {
    // The new object starts with the caller's reference.
    FAccObjectInstance = new TTBItemViewerAccObject(this);
    return static_cast<TTBItemViewerAccObject*>(FAccObjectInstance);
  }
  auto* a = static_cast<TTBItemViewerAccObject*>(FAccObjectInstance);
  a->AddRef();
  return a;
}

int TTBItemViewer::Index() const { return FView ? FView->IndexOf(this) : -1; }

// ---------------------------------------------------------------------------
// Size, caption, images.

String TTBItemViewer::GetCaptionText() {
  const String& c = FItem->Caption();
  size_t tab = c.find(L'\t');
  return tab == String::npos ? c : c.substr(0, tab);
}

bool TTBItemViewer::IsToolbarSize() {
  return (FView && FView->IsToolbar()) || (FItem->EffectiveOptions() & tboToolbarSize);
}

bool TTBItemViewer::IsToolbarStyle() {
  return (FView && FView->IsToolbar()) || (FItem->EffectiveOptions() & tboToolbarStyle);
}

bool TTBItemViewer::CaptionShown() {
  const TTBItemOptions opts = FItem->EffectiveOptions();
  if (!GetCaptionText().empty()) {
    // At toolbar size an image displaces the caption unless the item asks for both. With an image
    // index of 3 and nbdmDefault, the caption is hidden on a toolbar but shown on a plain menu
    // line.
    if (IsToolbarSize() && FItem->ImageIndex() >= 0)
      return FItem->DisplayMode() == nbdmTextOnly || FItem->DisplayMode() == nbdmImageAndText ||
             (opts & tboImageAboveCaption);
    return true;
  }
  // An empty caption still counts as shown when the image sits above it.
  return (opts & tboImageAboveCaption) != 0;
}

bool TTBItemViewer::ImageShown() {
  const TTBItemDisplayMode m = FItem->DisplayMode();
  // Only the index is tested, not whether an image list exists; Paint checks the list itself.
  // nbdmTextOnly never shows the image.
  return FItem->ImageIndex() >= 0 &&
         (m == nbdmDefault || m == nbdmImageAndText || (IsToolbarStyle() && m == nbdmTextOnlyInMenus));
}

TImageList* TTBItemViewer::GetImageList() {
  if (FItem->Images()) return FItem->Images();
  // The nearest view wins, and within a view CurParentItem is asked before ParentItem. The result
  // is null when nobody supplies a list.
  for (TTBView* v = FView; v; v = v->ParentView()) {
    if (v->CurParentItem() && v->CurParentItem()->SubMenuImages()) return v->CurParentItem()->SubMenuImages();
    if (v->ParentItem() && v->ParentItem()->SubMenuImages()) return v->ParentItem()->SubMenuImages();
  }
  return nullptr;
}

bool TTBItemViewer::IsRotated() {
  return FView && FView->Orientation() == tbvoVertical &&
         !(FItem->EffectiveOptions() & (tboNoRotation | tboImageAboveCaption));
}

void TTBItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  TTBViewerSizeInput in;
  in.ToolbarStyle = IsToolbarStyle();
  in.CaptionShown = CaptionShown();
  in.Rotated = IsRotated();
  in.ImageShown = ImageShown();
  TImageList* images = GetImageList();
  in.HasImageList = images != nullptr;
  if (images) {
    in.ImageWidth = images->Width();
    in.ImageHeight = images->Height();
  }
  const TTBItemOptions opts = FItem->EffectiveOptions();
  in.ImageAboveCaption = (opts & tboImageAboveCaption) != 0;
  in.Submenu = (FItem->ItemStyle() & tbisSubmenu) != 0;
  in.Combo = (FItem->ItemStyle() & tbisCombo) != 0;
  in.DropdownArrow = (opts & tboDropdownArrow) != 0;
  in.VerticalView = FView && FView->Orientation() == tbvoVertical;
  in.Caption = GetCaptionText();
  // Toolbar buttons leave this text empty, matching the painting, which draws shortcuts on menu
  // lines only.
  if (!in.ToolbarStyle) in.ShortCutText = FItem->GetShortCutText();
  TCanvasText text(Canvas);
  ClassicCalcSize(in, text, AWidth, AHeight);
}

bool TTBItemViewer::UsesSameWidth() {
  const TTBItemOptions opts = FItem->EffectiveOptions();
  return (opts & tboImageAboveCaption) && (opts & tboSameWidth) && IsToolbarSize();
}

bool TTBItemViewer::IsPtInButtonPart(int X, int Y) {
  // Only X decides; it counts from the item's left edge, because it is compared with the item's
  // width.
  return PtInButtonPart(X, RectWidth(FBoundsRect), (FItem->ItemStyle() & tbisSubmenu) != 0,
                        (FItem->ItemStyle() & tbisCombo) != 0, IsToolbarStyle(), SystemSettings().MenuCheckWidth());
}

String TTBItemViewer::GetHintText() {
  TTBHintInput in;
  in.Hint = FItem->Hint();
  in.Caption = GetCaptionText();
  in.NoAutoHint = (FItem->EffectiveOptions() & tboNoAutoHint) != 0;
  in.Submenu = (FItem->ItemStyle() & tbisSubmenu) != 0;
  in.Combo = (FItem->ItemStyle() & tbisCombo) != 0;
  in.CaptionShown = CaptionShown();
  // The lambda keeps a bare pointer to the action, so it may be called only while the action
  // lives.
  if (auto* a = dynamic_cast<TAction*>(FItem->Action())) in.ActionHint = [a](String& s) { return a->DoHint(s); };
  in.ShortCutsInHints = Application && Application->HintShortCuts;
  in.ShortCutText = FItem->GetShortCutText();
  return ViewerHintText(in);
}

int TTBItemViewer::GetAccRole() {
  if (dynamic_cast<TTBControlItem*>(FItem)) return ROLE_SYSTEM_CLIENT;
  // Tested before the menu case, so a separator inside a popup is still reported as a separator.
  if (FItem->ItemStyle() & tbisSeparator) return ROLE_SYSTEM_SEPARATOR;
  if (FView && (FView->IsPopup() || (FView->Style() & vsMenuBar))) return ROLE_SYSTEM_MENUITEM;
  if (FItem->ItemStyle() & tbisSubmenu) return ROLE_SYSTEM_BUTTONMENU;
  return ROLE_SYSTEM_PUSHBUTTON;
}

bool TTBItemViewer::GetAccValue(String&) { return false; }

void TTBItemViewer::GetCursor(const TPoint&, HCURSOR&) {}

TPoint TTBItemViewer::ScreenToClient(const TPoint& P) {
  POINT p = P;
  if (FView && FView->Window() && FView->Window()->HandleAllocated()) ::ScreenToClient(FView->Window()->Handle(), &p);
  // From window to item coordinates: window point (50, 20) with bounds starting at (40, 5) gives
  // (10, 15). Without a window handle the screen point is used as it came.
  return MakePoint(p.x - FBoundsRect.left, p.y - FBoundsRect.top);
}

// ---------------------------------------------------------------------------
// Selection and execution.

void TTBItemViewer::Entering() {
  if (FItem->OnSelect) FItem->OnSelect(FItem, this, true);
}

void TTBItemViewer::Leaving() {
  if (FItem->OnSelect) FItem->OnSelect(FItem, this, false);
}

bool TTBItemViewer::DoExecute() {
  if (FView) FView->EndModalWithClick(this);
  return true;
}

void TTBItemViewer::Execute(bool AGivePriority) {
  // DoExecute runs whatever AGivePriority says; it stands first so that the flag cannot skip it.
  if (DoExecute() && AGivePriority && FView) FView->GivePriority(this);
}

void TTBItemViewer::PostAccSelect(bool AExecute) { TBQueueDeferred(this, AExecute ? 1 : 0); }

void TTBItemViewer::HandleAccSelect(bool AExecute) {
  // This reference keeps the accessibility object alive during the call. Afterwards only the local
  // pointer is used, so the viewer itself may be gone by then.
  IAccessible* a = GetAccObject();
  static_cast<TTBItemViewerAccObject*>(a)->HandleAccSelect(AExecute);
  a->Release();
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void TTBItemViewer::KeyDown(WORD&, TShiftState) {}
void TTBItemViewer::MouseMove(int, int) {}
void TTBItemViewer::MouseHover(int, int) {}
void TTBItemViewer::MouseWheel(int, int, int, bool&) {}

void TTBItemViewer::LosingCapture() {
  if (FView) FView->Invalidate(this);
}

void TTBItemViewer::MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) {
  if (!FItem->Enabled()) {
    if (IsRootToolbarView(FView)) FView->EndModal();
    return;
  }
  if (!IsPtInButtonPart(X, Y)) {
    // Read before OpenChildPopup, which can change the open viewer. A press on a root toolbar item
    // that was already open sets MouseDownOnMenu, and MouseUp then ends the loop, so a second
    // click closes the menu.
    TTBItemViewer* wasOpen = FView->OpenViewer();
    if (!FView->OpenChildPopup(false)) return;
    if (wasOpen == this && IsRootToolbarView(FView)) MouseDownOnMenu = true;
    if ((Shift & ssDouble) && !(FItem->ItemStyle() & tbisCombo)) {
      // A double click runs the submenu's default item.
      TTBView* child = FView->OpenViewerView();
      for (int i = 0; child && i < child->ViewerCount(); ++i) {
        TTBItemViewer* v = child->Viewers(i);
        TTBCustomItem* it = v->Item();
        if ((v->Show() || v->Clipped()) && (it->EffectiveOptions() & tboDefault) &&
            (it->ItemStyle() & tbisSelectable) && it->Enabled() && it->Visible()) {
          v->Execute(true);
          // Only the first matching item runs, and the child view is not touched again after
          // Execute.
          break;
        }
      }
    }
  } else if (IsToolbarStyle()) {
    FView->CloseChildPopups();
    // The capture marks that the press began on a button. MouseUp requires it for toolbar style
    // items, and painting uses it to choose the sunken part of a combo.
    FView->SetCapture();
    FView->Invalidate(this);
  }
}

void TTBItemViewer::MouseUp(int X, int Y, bool MouseWasDownOnMenu) {
  // Has to be read before CancelCapture clears it.
  const bool hadCapture = FView->Capture();
  FView->CancelCapture();
  if (FView->MouseOverSelected() && FItem->Enabled() && !(FItem->ItemStyle() & tbisClicksTransparent)) {
    if ((FItem->ItemStyle() & tbisSubmenu) && !IsPtInButtonPart(X, Y)) {
      if (MouseWasDownOnMenu && IsRootToolbarView(FView)) FView->EndModal();
    } else if (!IsToolbarStyle() || hadCapture) {
      Execute(true);
    }
  } else if (IsRootToolbarView(FView)) {
    FView->EndModal();
  }
}

// ---------------------------------------------------------------------------
// Separators.

void TTBSeparatorItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  Canvas->SelectObjects();
  SeparatorCalcSize(IsToolbarStyle(), GetTextHeight(Canvas->Handle()), AWidth, AHeight);
}
