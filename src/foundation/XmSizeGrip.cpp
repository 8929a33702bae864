/*
 * Turns the system's SCROLLBAR window into a square grip. Once it has a parent, SetBounds ignores
 * the requested position and works out the bottom-right corner itself.
 */
#include "foundation/XmSizeGrip.h"

TXmSizeGrip::TXmSizeGrip(TComponent* owner) : TWinControl(owner) {
  ControlStyle = 0;
  cursor_ = crSizeNWSE;
  align_ = alCustom;
  anchors_ = akRight | akBottom;
}

void TXmSizeGrip::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = L"SCROLLBAR";
  p.WinClassName = L"TXmSizeGrip";
  p.Style |= SBS_SIZEGRIP;
}

void TXmSizeGrip::SetBounds(int left, int top, int, int) {
  int size = GetSystemMetrics(SM_CXHSCROLL);
  if (Parent()) {
    RECT r = Parent()->ClientRect();
    // In a client area of 400 by 300, a size of 17 puts the grip at 383, 283.
    left = r.right - size;
    top = r.bottom - size;
  }
  TWinControl::SetBounds(left, top, size, size);
}

void TXmSizeGrip::WndProc(TMessage& m) {
  TWinControl::WndProc(m);
  // Keeps to the corner as the parent changes size.
  if (m.Msg == CM_VISIBLECHANGED) SetBounds(0, 0, 0, 0);
}
