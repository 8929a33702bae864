#pragma once
// A tab control with Ctrl+Tab switching and a paint event.
#include "gui/ComCtrls.h"

class TXmTabControl : public TTabControl {
 public:
  explicit TXmTabControl(TComponent* owner);
  ~TXmTabControl() override;
  int FindNextTab(int curTab, bool goForward, bool checkTabVisible);
  void SelectNextTab(bool goForward, bool checkTabVisible);
  TCanvas* Canvas() { return FCanvas.get(); }
  TNotifyEvent OnPaint;
  void Change() override;

 protected:
  virtual void DoPaint();
  void PaintWindow(HDC dc) override;
  void WndProc(TMessage& m) override;

 private:
  std::unique_ptr<TControlCanvas> FCanvas;
};
