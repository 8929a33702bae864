#pragma once
// A tab control with a paint event; a tab switch keeps the focus out of
// controls it hides.
#include "gui/ComCtrls.h"

class TXmTabControl : public TTabControl {
 public:
  explicit TXmTabControl(TComponent* owner);
  ~TXmTabControl() override;
  TCanvas* Canvas() { return FCanvas.get(); }
  TNotifyEvent OnPaint;
  void Change() override;

 protected:
  virtual void DoPaint();
  void PaintWindow(HDC dc) override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};
