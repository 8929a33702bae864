/*
 * Lets an assigned handler replace the stock painting and, either way, leaves a solid canvas brush
 * selected in the device context.
 */
#pragma once
// A panel with a paint event.
#include "gui/ExtCtrls.h"

class TXmPanel : public TPanel {
 public:
  explicit TXmPanel(TComponent* owner) : TPanel(owner) { ControlStyle |= csNeedsBorderPaint; }
  TNotifyEvent OnPaint;

 protected:
  void Paint() override {
    if (OnPaint)
      OnPaint(this);
    else
      TPanel::Paint();
    Canvas()->Brush()->SetStyle(bsSolid);
    SelectObject(Canvas()->Handle(), Canvas()->Brush()->Handle());
  }
};
