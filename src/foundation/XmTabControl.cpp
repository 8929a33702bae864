#include "foundation/XmTabControl.h"

#include "gui/Forms.h"

TXmTabControl::TXmTabControl(TComponent* owner)
    : TTabControl(owner), FCanvas(std::make_unique<TControlCanvas>(this)) {
  ControlState |= csCustomPaint;
}

TXmTabControl::~TXmTabControl() { Destroying(); }

int TXmTabControl::FindNextTab(int curTab, bool goForward, bool checkTabVisible) {
  int count = Tabs().Count();
  if (count == 0) return -1;
  int i = curTab;
  do {
    if (goForward)
      i = i + 1 >= count ? 0 : i + 1;
    else
      i = i <= 0 ? count - 1 : i - 1;
  } while (checkTabVisible && !CanShowTab(i) && i != curTab);
  return i == curTab ? -1 : i;
}

void TXmTabControl::SelectNextTab(bool goForward, bool checkTabVisible) {
  int next = FindNextTab(TabIndex(), goForward, checkTabVisible);
  if (next >= 0 && CanChange()) {
    SetTabIndex(next);
    Change();
  }
}

void TXmTabControl::Change() {
  TCustomForm* form = ParentForm();
  TWinControl* active = form ? form->ActiveControl() : nullptr;
  if (active && active != this && ContainsControl(active) && active->Focused() && !Focused()) {
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
  }
  TTabControl::Change();
}

void TXmTabControl::DoPaint() {
  if (OnPaint) OnPaint(this);
}

void TXmTabControl::PaintWindow(HDC dc) {
  TTabControl::PaintWindow(dc);
  TCanvasPaintScope scope(FCanvas.get(), dc);
  FCanvas->UpdateTextFlags();
  FCanvas->Font()->Assign(*Font());
  DoPaint();
}

void TXmTabControl::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    HWND focus = GetFocus();
    if (Focused() || (focus && IsChild(Handle(), focus))) {
      SelectNextTab(GetKeyState(VK_SHIFT) >= 0, true);
      m.Result = 1;
      return;
    }
  }
  TTabControl::WndProc(m);
}
