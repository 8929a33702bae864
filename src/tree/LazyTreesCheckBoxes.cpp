// Check boxes on screen: the image strip of the tree's kind (or themed
// button parts), the check slot in front of a row's images, and the press
// of the mouse or of Space that shows a box pressed and changes its state
// only at the release.
#include "tree/LazyTreesWindow.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>

#include "tree/LazyTreesResources.h"

namespace {
TImageList* ListOfKind(TCheckImageKind kind) {
  switch (kind) {
    case ckLightCheck: return CheckImagesLight;
    case ckDarkCheck: return CheckImagesDark;
    case ckLightTick: return TickImagesLight;
    case ckDarkTick: return TickImagesDark;
    case ckFlat: return CheckImagesFlat;
    case ckXP: return CheckImagesXP;
    case ckSystemFlat: return CheckImagesSystemFlat;
    case ckSystemDefault: return CheckImagesSystem;
    case ckCustom: return nullptr;
  }
  // Null sends CheckImages to the custom list. The same happens when the shared list of a kind is
  // itself null.
  return nullptr;
}

COLORREF ImageListColor(TColor c) {
  // These two are special values for the image list calls and not real colours, so they are mapped
  // before the conversion to RGB.
  if (c == clNone) return CLR_NONE;
  if (c == clDefault) return CLR_DEFAULT;
  return ColorToRGB(c);
}
}  // namespace

void TBaseLazyTree::SetCheckImageKind(TCheckImageKind value) {
  if (checkImageKind_ == value) return;
  checkImageKind_ = value;
  if (TWinControl::HandleAllocated() && core_->UpdateCount() == 0 && !IsLoading()) Invalidate();
}

void TBaseLazyTree::SetCustomCheckImages(TImageList* value) {
  if (customCheckImages_ == value) return;
  TImageList* old = customCheckImages_;
  // The old list must let go of the link before the new one gets it, or changes in the old list
  // would go on repainting this tree.
  if (old && customCheckLink_) old->UnRegisterChanges(customCheckLink_.get());
  customCheckImages_ = value;
  ReleaseReference(old);
  if (value) {
    value->FreeNotification(this);
    // The link is made once and then serves each later list. Its handler checks for destruction
    // because a list can still change while the control is being torn down.
    if (!customCheckLink_) {
      customCheckLink_ = std::make_unique<TChangeLink>();
      customCheckLink_->OnChange = [this](TObject*) {
        if (!IsDestroying()) Invalidate();
      };
    }
    value->RegisterChanges(customCheckLink_.get());
  }
  if (!IsDestroying() && !IsLoading()) Invalidate();
}

TImageList* TBaseLazyTree::CheckImages() const {
  TImageList* list = ListOfKind(checkImageKind_);
  return list ? list : customCheckImages_;
}

TTreeSize TBaseLazyTree::CheckImageSize() {
  TImageList* list = CheckImages();
  // An empty size also stands for check support being switched off, not just for a missing list.
  if (!list || !core_->MiscOptions().Contains(toCheckSupport)) return {};
  return {list->Width(), list->Height()};
}

// Draws by the index that CheckImageIndexFor gives. With themes on and the system default kind the
// index is turned into a button part and state; otherwise, or if no theme data opens, it picks a
// picture from the strip.
void TBaseLazyTree::DrawCheckImage(HDC dc, int index, int x, int y, bool selected, bool ghosted) {
  if (index < 0) return;
  if (core_->HasState(tsUseThemes) && checkImageKind_ == ckSystemDefault) {
    int part = BP_PUSHBUTTON, state = 0;
    // The groups of the strip follow the order of the theme states, so taking off the group's
    // offset is enough. Index 17, mixed normal, becomes check box state 9, and index 23, a pressed
    // button, becomes push button state 3.
    if (index >= 1 && index <= 8) {
      part = BP_RADIOBUTTON;
      state = index;  // unchecked normal .. checked disabled
    } else if (index >= 9 && index <= 20) {
      part = BP_CHECKBOX;
      state = index - 8;  // unchecked normal .. mixed disabled
    } else if (index >= 21 && index <= 24) {
      state = index - 20;  // normal, hot, pressed, disabled
    }
    if (HTHEME theme = OpenThemeData(handle_, L"BUTTON")) {
      // The 16 by 16 size stays in force if the theme cannot tell the size of the part.
      SIZE size{16, 16};
      GetThemePartSize(theme, dc, part, state, nullptr, TS_TRUE, &size);
      RECT r{x, y, x + size.cx, y + size.cy};
      DrawThemeBackground(theme, dc, part, state, &r, nullptr);
      CloseThemeData(theme);
      if (part == BP_PUSHBUTTON && state > 0 && SharedUtilityImages)
        ImageList_Draw(SharedUtilityImages->Handle(), 4, dc, x, y, ILD_TRANSPARENT);
      return;
    }
  }
  TImageList* list = CheckImages();
  if (!list) return;
  const bool focusedLook = Focused() || core_->PaintOptions().Contains(toPopupMode);
  const COLORREF foreground =
      selected && !ghosted
          ? ColorToRGB(focusedLook ? Colors.FocusedSelectionColor : Colors.UnfocusedSelectionColor)
          : CLR_DEFAULT;
  ImageList_DrawEx(list->Handle(), index, dc, x, y, 0, 0, ImageListColor(clNone), foreground, ILD_TRANSPARENT);
}

// Returns the width used, so that the caller can move on: 18 for a box 16 wide, and 0 for a node
// without one. The type and state passed to CheckImageIndex are placeholders, as it reads both
// from the node.
int TBaseLazyTree::PaintCheckSlot(HDC dc, PLazyNode node, TColumnIndex column, bool selected, int x, int vAlign) {
  if (!HasCheckImage(node, column)) return 0;
  const TTreeSize size = CheckImageSize();
  const int index = core_->CheckImageIndex(node, ctNone, csUncheckedNormal, true);
  DrawCheckImage(dc, index, x, vAlign - size.cy / 2, selected, false);
  return size.cx + 2;
}

// Clicks: the box shows pressed until the release, which applies the state
// only over the same node; a release elsewhere restores the old look. Space
// does the same through the keyboard (LazyTreesKeyboard.cpp).
bool TBaseLazyTree::HandleCheckMessage(TMessage& m) {
  TLazyTreeCore& tree = *core_;
  // Ends a press. The node still has its pressed state when CheckClicked runs, so ApplyCheckState
  // sees a change even where the pending state equals the one before the press. That is how a
  // plain button, which goes back to csUncheckedNormal, still reports each click.
  auto release = [&](PLazyNode node, bool apply) {
    if (!node) return;
    tree.SetCheckNode(nullptr);
    if (apply) tree.CheckClicked(node, tree.PendingCheckState);
    else node->CheckState = TLazyTreeCore::UnpressedCheckState(node->CheckState);
    // A vetoed click must not leave the pressed look either.
    node->CheckState = TLazyTreeCore::UnpressedCheckState(node->CheckState);
    InvalidateNode(node);
  };
  // Permission is asked here, before anything changes, because CheckClicked at the release does
  // not ask for this node again. A refusal leaves no pending state, and the caller tests for that.
  auto press = [&](PLazyNode node, TLazyTreeState pending) {
    TCheckState next = tree.NextCheckState(node->CheckType, node->CheckState);
    if (!tree.CheckingAllowed(node, next)) return;
    tree.DoStateChange({pending});
    tree.SetCheckNode(node);
    tree.PendingCheckState = next;
    node->CheckState = TLazyTreeCore::PressedCheckState(node->CheckState);
    InvalidateNode(node);
  };
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    // Windows sends the second of two quick clicks as a double click, so it must count as a press
    // too, or fast clicking would skip every other change.
    case WM_LBUTTONDBLCLK: {
      if (!tree.MiscOptions().Contains(toCheckSupport)) return false;
      THitInfo hit;
      GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), true, hit);
      if (!hit.HitNode || !hit.HitPositions.Contains(hiOnItemCheckbox)) return false;
      if (CanFocus() && GetFocus() != handle_) SetFocus();
      // One press at a time, by mouse or keyboard. A click on a disabled box does nothing but is
      // still consumed.
      if (!tree.HasState(tsKeyCheckPending) && !tree.HasState(tsMouseCheckPending) &&
          !hit.HitNode->States.Contains(vsDisabled)) {
        press(hit.HitNode, tsMouseCheckPending);
        // The capture brings the release here even when the mouse has left the window. It is taken
        // only if the press was allowed.
        if (tree.HasState(tsMouseCheckPending)) SetCapture(handle_);
      }
      m.Result = 0;
      return true;
    }
    case WM_LBUTTONUP: {
      if (!tree.HasState(tsMouseCheckPending)) return false;
      // This must come before ReleaseCapture, which sends WM_CAPTURECHANGED at once. With the
      // state still set, that branch would end the press without applying it.
      tree.DoStateChange({}, {tsMouseCheckPending});
      if (GetCapture() == handle_) ReleaseCapture();
      THitInfo hit;
      GetHitTestInfoAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam), true, hit);
      PLazyNode node = tree.CheckNode();
      release(node, hit.HitNode == node && hit.HitPositions.Contains(hiOnItem));
      m.Result = 0;
      return true;
    }
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // LParam of WM_CAPTURECHANGED is the window that gains the capture; if it is this one,
      // nothing was lost and the press goes on.
      if (tree.HasState(tsMouseCheckPending) && (m.Msg == WM_CANCELMODE || reinterpret_cast<HWND>(m.LParam) != handle_)) {
        tree.DoStateChange({}, {tsMouseCheckPending});
        release(tree.CheckNode(), false);
      }
      // The message is reported as not handled, since others may have to react to the lost capture
      // as well.
      return false;
  }
  return false;
}
