/*
 * Fits the bar's height to its font by running ApplyAutoSize after construction, handle creation,
 * font changes and SetAutoSize, and finds panels by asking the native control for their
 * rectangles.
 */
#include "foundation/XmStatusBar.h"

TXmStatusBar::TXmStatusBar(TComponent* owner) : TStatusBar(owner) { ApplyAutoSize(); }

void TXmStatusBar::SetAutoSize(bool v) {
  FAutoSize = v;
  ApplyAutoSize();
}

void TXmStatusBar::ApplyAutoSize() {
  if (!FAutoSize) {
    ControlStyle &= ~csFixedHeight;
    return;
  }
  ControlStyle |= csFixedHeight;
  int borders[3] = {0, 0, 0};
  // Before the handle exists the borders count as zero; CreateHandleDone repeats the calculation
  // with the real ones.
  if (HandleAllocated()) SendMessageW(Handle(), SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  SetHeight(FontTextHeight(Font()) + borders[1] + 4);
}

void TXmStatusBar::CreateHandleDone() {
  TStatusBar::CreateHandleDone();
  ApplyAutoSize();
}

void TXmStatusBar::WndProc(TMessage& m) {
  TStatusBar::WndProc(m);
  if (m.Msg == CM_FONTCHANGED) ApplyAutoSize();
}

int TXmStatusBar::PanelAtPos(POINT p) {
  for (int i = 0; i < std::max(PanelCount(), 1); ++i) {
    RECT r{};
    if (!SendMessageW(Handle(), SB_GETRECT, i, reinterpret_cast<LPARAM>(&r)) || IsRectEmpty(&r)) break;
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}
