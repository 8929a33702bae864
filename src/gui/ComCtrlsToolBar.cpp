/*
 * Keeps a Windows tool bar in step with a list of TToolButton objects, which are components and
 * not windows. SetToolBar enters a button in the bar's list, and RebuildButtons fills the window
 * from that list once the handle exists. Later changes of image or enabled state, including those
 * of a linked action, go through UpdateButtons. A click comes back as a command id, which WndProc
 * turns into a list index and then a call of Click. Bar and buttons do not own each other through
 * this link, so each destructor cuts it.
 */
#include "gui/ComCtrlsToolBar.h"

#include <commctrl.h>

#include <algorithm>

namespace {
// Command ids of the buttons: the index above this base.
constexpr int kFirstCommand = 100;
}  // namespace

// ---------------------------------------------------------------------------
TToolButton::~TToolButton() {
  // Must come first: the action's change handler captures this button and would otherwise be
  // called after the button is gone.
  SetAction(nullptr);
  if (bar_) bar_->RemoveButton(this);
}

void TToolButton::SetToolBar(TToolBar* bar) {
  // Without this, setting the same bar again would move the button to the end.
  if (bar == bar_) return;
  if (bar_) bar_->RemoveButton(this);
  bar_ = bar;
  if (bar_) bar_->AddButton(this);
}

void TToolButton::SetAction(TAction* action) {
  if (action_) {
    // Token 0 means that no handler is registered.
    if (changeToken_) action_->RemoveChangeHandler(changeToken_);
    action_->RemoveFreeNotification(this);
  }
  changeToken_ = 0;
  action_ = action;
  if (action_) {
    action_->FreeNotification(this);
    // bar_ is read when the handler runs and not captured now, so the handler follows the button
    // to another bar.
    changeToken_ = action_->AddChangeHandler([this](TObject*) {
      if (bar_) bar_->UpdateButtons();
    });
  }
  if (bar_) bar_->UpdateButtons();
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == action_) {
    // When ~TComponent sends this, the TAction part is already destroyed, so the handler cannot be
    // removed through it; the pointer and token are just dropped.
    action_ = nullptr;
    changeToken_ = 0;
    if (bar_ && !bar_->IsDestroying()) bar_->UpdateButtons();
  }
}

void TToolButton::SetImageIndex(int index) {
  ImageIndex = index;
  if (bar_) bar_->UpdateButtons();
}

bool TToolButton::Enabled() const { return !action_ || action_->Enabled(); }

int TToolButton::CurrentImageIndex() const {
  // The button's own index wins from 0 up. With -1 and an action whose index is 4 the result is 4;
  // without an action it stays -1, meaning no image.
  return ImageIndex < 0 && action_ ? action_->ImageIndex : ImageIndex;
}

String TToolButton::CurrentHint() const {
  if (!Hint.empty() || !action_) return Hint;
  return action_->Hint.empty() ? action_->Caption() : action_->Hint;
}

void TToolButton::Click() {
  // Click is public, so code can call it for a button the window would show as disabled.
  if (!Enabled()) return;
  // A click event replaces the action's Execute and does not run in addition to it. The action
  // still decides whether the button is enabled.
  if (OnClick)
    OnClick(this);
  else if (action_)
    action_->Execute();
}

// ---------------------------------------------------------------------------
TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 22;
  // What shows between and behind the buttons.
  color_ = clBtnFace;
}

TToolBar::~TToolBar() {
  // Buttons may outlive the bar; with a stale bar_ their destructors would call RemoveButton on a
  // freed object.
  for (TToolButton* b : buttons_) b->bar_ = nullptr;
}

void TToolBar::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = TOOLBARCLASSNAMEW;
  p.WinClassName = L"TKovToolBar";
  // CCS_NORESIZE and CCS_NOPARENTALIGN stop the common control from choosing its own size and
  // place, which are left to SetBounds.
  p.Style |= TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
  if (Transparent) p.Style |= TBSTYLE_TRANSPARENT;
}

void TToolBar::CreateHandleDone() {
  // The control has to know the structure size before any button is added.
  SendMessageW(handle_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  RebuildButtons();
}

void TToolBar::SetImages(TImageList* images) {
  if (images_ && images_ != images) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images) images->FreeNotification(this);
  if (handle_) RebuildButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove || !component || component != images_) return;
  // The list's images are gone already: the window lets go of them too.
  images_ = nullptr;
  if (handle_ && !IsDestroying()) RebuildButtons();
}

void TToolBar::AddButton(TToolButton* b) {
  buttons_.push_back(b);
  if (handle_) RebuildButtons();
}

// Leaves b->bar_ as it is: the callers either set it next or are destroying the button.
void TToolBar::RemoveButton(TToolButton* b) {
  buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), b), buttons_.end());
  // Ids follow positions, so removing button 1 of 3 turns the old id 102 into 101. A rebuild gives
  // the window the new numbering.
  if (handle_ && !IsDestroying()) RebuildButtons();
}

void TToolBar::RebuildButtons() {
  while (SendMessageW(handle_, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(handle_, TB_DELETEBUTTON, 0, 0);
  SendMessageW(handle_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
  if (images_) SendMessageW(handle_, TB_SETBITMAPSIZE, 0, MAKELPARAM(images_->Width(), images_->Height()));
  std::vector<TBBUTTON> tb(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    tb[i].iBitmap = buttons_[i]->CurrentImageIndex() >= 0 ? buttons_[i]->CurrentImageIndex() : I_IMAGENONE;
    tb[i].idCommand = kFirstCommand + static_cast<int>(i);
    tb[i].fsState = buttons_[i]->Enabled() ? TBSTATE_ENABLED : 0;
    tb[i].fsStyle = BTNS_BUTTON;
    // -1 means no text; the zero from value-initialization would name the first string.
    tb[i].iString = -1;
  }
  if (!tb.empty()) SendMessageW(handle_, TB_ADDBUTTONSW, tb.size(), reinterpret_cast<LPARAM>(tb.data()));
  // Comes last because it measures the buttons just added.
  ApplyAutoSize();
}

// Relies on the window holding the same buttons in the same order as buttons_, as RebuildButtons
// leaves them. It changes them in place and does not resize the bar.
void TToolBar::UpdateButtons() {
  if (!handle_) return;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE | TBIF_STATE;
    int image = buttons_[i]->CurrentImageIndex();
    info.iImage = image >= 0 ? image : I_IMAGENONE;
    info.fsState = buttons_[i]->Enabled() ? TBSTATE_ENABLED : 0;
    SendMessageW(handle_, TB_SETBUTTONINFOW, kFirstCommand + i, reinterpret_cast<LPARAM>(&info));
  }
}

RECT TToolBar::ButtonRect(int index) {
  RECT r{};
  if (handle_) SendMessageW(handle_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return r;
}

void TToolBar::ApplyAutoSize() {
  if (!AutoSize || buttons_.empty()) return;
  RECT last = ButtonRect(static_cast<int>(buttons_.size()) - 1);
  // The last button's right and bottom edges give the size: an end at (69, 22) makes the bar 69
  // wide and 22 high.
  SetBounds(left_, top_, last.right, last.bottom);
}

void TToolBar::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      if (!Transparent) {
        RECT r;
        GetClientRect(handle_, &r);
        brush_.SetColor(color_);
        FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush_.Handle());
        // A nonzero result tells Windows that the background is already erased.
        m.Result = 1;
        return;
      }
      break;
    case CN_COMMAND: {
      int index = LOWORD(m.WParam) - kFirstCommand;
      // Id 103 gives index 3; ids that belong to no button are ignored.
      if (index >= 0 && index < ButtonCount()) {
        TToolButton* b = buttons_[index];
        HandleExceptionsIn([b] { b->Click(); });
      }
      m.Result = 0;
      return;
    }
    case CN_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
      if (hdr->code == TBN_GETINFOTIPW) {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(m.LParam);
        int index = tip->iItem - kFirstCommand;
        if (index >= 0 && index < ButtonCount() && tip->pszText && tip->cchTextMax > 0) {
          String hint = buttons_[index]->CurrentHint();
          // Cuts the hint to cchTextMax - 1 characters and always ends it with a null.
          lstrcpynW(tip->pszText, hint.c_str(), tip->cchTextMax);
        }
        m.Result = 0;
        return;
      }
      break;
    }
  }
  TWinControl::WndProc(m);
}
