/*
 * Adds a focus move on tab change and a paint event drawn over the standard painting.
 */
#include "foundation/XmTabControl.h"

#include "gui/Forms.h"

TXmTabControl::TXmTabControl(TComponent* owner)
    : TTabControl(owner), FCanvas(std::make_unique<TControlCanvas>(this)) {
  ControlState |= csCustomPaint;
}

TXmTabControl::~TXmTabControl() { Destroying(); }

void TXmTabControl::Change() {
  TCustomForm* form = ParentForm();
  TWinControl* active = form ? form->ActiveControl() : nullptr;
  // Acts only when the focus is on a control inside this one; otherwise just the inherited change
  // runs.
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
  // Copied at each paint, so OnPaint starts with the control's current font.
  FCanvas->Font()->Assign(*Font());
  DoPaint();
}
