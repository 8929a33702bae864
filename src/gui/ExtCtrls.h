#pragma once
// Timer, panel, radio group, splitter, image, colour box, and utility windows.
#include <windows.h>

#include <functional>
#include <memory>

#include "gui/StdCtrls.h"

// A hidden window whose messages go to `proc` (exceptions go to the
// application). Invisible, never on the task bar; it can be shown.
HWND AllocateHWnd(std::function<void(TMessage&)> proc);
void DeallocateHWnd(HWND wnd);

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned v);
  // The window its WM_TIMER messages go to, made on first use.
  HWND Handle();
  TNotifyEvent OnTimer;

 private:
  void UpdateTimer();
  HWND wnd_ = nullptr;
  DWORD thread_;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* owner);
  TBevelCut BevelOuter = bvRaised;
  TBevelCut BevelInner = bvNone;
  int BevelWidth = 1;
  int BorderWidth = 0;
  TAlignment Alignment = taCenter;
  bool ShowCaption = true;
  void AlignControls(TControl* control, RECT& rect) override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void Paint() override;
  void WndProc(TMessage& m) override;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TCustomRadioGroup : public TCustomGroupBox {
 public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;
  TStringList& Items() { return items_; }
  // Re-creates the buttons after Items changed.
  void ItemsChanged();
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int Columns() const { return columns_; }
  void SetColumns(int v);
  TRadioButton* Buttons(int i) { return buttons_.at(i); }

 protected:
  void ArrangeButtons();
  void WndProc(TMessage& m) override;
  void Resize() override;

 private:
  TStringList items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
 public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// Sizes the control it sits beside when dragged.
class TSplitter : public TGraphicControl {
 public:
  explicit TSplitter(TComponent* owner);
  int MinSize = 30;
  TNotifyEvent OnMoved;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override;
  void MouseMove(TShiftState s, int x, int y) override;
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override;

 private:
  TControl* FindSizedControl();
  TControl* sized_ = nullptr;
  POINT downPos_{};
  int startSize_ = 0;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  TBitmap* Picture() { return &picture_; }
  bool Stretch = false;
  bool Center = false;
  // Repaints after Picture changed.
  void PictureChanged() { Invalidate(); }

 protected:
  void Paint() override;

 private:
  TBitmap picture_;
};

enum TColorBoxStyleFlag : uint32_t {
  cbStandardColors = 1, cbExtendedColors = 2, cbSystemColors = 4, cbIncludeNone = 8, cbIncludeDefault = 16,
  cbCustomColor = 32, cbPrettyNames = 64
};
using TColorBoxStyle = uint32_t;

// A drop-down list of colours with a swatch before each name.
class TCustomColorBox : public TCustomComboBox {
 public:
  explicit TCustomColorBox(TComponent* owner);
  TColorBoxStyle ColorStyle() const { return colorStyle_; }
  void SetColorStyle(TColorBoxStyle v);
  TColor Selected();
  void SetSelected(TColor c);
  TColor Colors(int index);
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v) { autoSize_ = v; }

 protected:
  void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override;
  void PopulateList();
  void CreateHandleDone() override;
  TColorBoxStyle colorStyle_ = cbStandardColors | cbExtendedColors | cbSystemColors;
  TColor selected_ = clBlack;
  bool autoSize_ = false;
};

class TColorBox : public TCustomColorBox {
 public:
  explicit TColorBox(TComponent* owner) : TCustomColorBox(owner) {}
};
