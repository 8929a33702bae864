#pragma once
// Hints: the small window that shows a control's hint near the cursor, and
// the application's hint machinery. When the mouse rests on a control with
// ShowHint, the control is asked (CM_HINTSHOW) for the text and the area the
// hint belongs to (a toolbar answers with the item under the mouse); the
// hint stays while the mouse stays in that area.
#include <windows.h>

#include "gui/Controls.h"

class TApplication;
class THintWindow;
// Makes the window a hint asks for (a control may want its own kind).
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);

// What CM_HINTSHOW hands to a control, which may change any of it.
struct THintInfo {
  TControl* HintControl = nullptr;
  POINT HintPos{0, 0};  // screen: where the hint window's top-left goes
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  RECT CursorRect{0, 0, 0, 0};  // client: the area the hint belongs to
  POINT CursorPos{0, 0};  // client
  int ReshowTimeout = 0;
  int HideTimeout = 0;  // 0: the application's HintHidePause
  String HintStr;
  // The window kind to show the hint in (nullptr: the application's own)
  // and what that window is handed besides the text.
  THintWindowClass HintWindowClass = nullptr;
  void* HintData = nullptr;
};

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);
  // The size a hint text needs (screen rectangle at 0, 0).
  virtual RECT CalcHintRect(int MaxWidth, const String& Hint);
  // The same with the hint's data; an empty rectangle shows no hint.
  virtual RECT CalcHintRect(int MaxWidth, const String& Hint, void* AData) { return CalcHintRect(MaxWidth, Hint); }
  // Shows the hint at a screen rectangle without taking the focus.
  virtual void ActivateHint(RECT Rect, const String& Hint);
  void ReleaseHint();
  bool HintShown();
  // Whether a message on its way through the application closes the shown
  // hint: keys, mouse buttons and the wheel, the non-client mouse, commands.
  virtual bool IsHintMsg(const MSG& Msg);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
};

// The part of a hint before '|' (the short hint that hint windows show).
String GetShortHint(const String& hint);

// Closes the shown hint when its window takes the message as closing it
// (the application's message loops ask for each message).
void CancelHintOnMessage(const MSG& msg);

// The hint window the application shows (nullptr while hints are off).
THintWindow* ApplicationHintWindow();
// Joins the application's hint seams (OnHintMouseMessage, OnCancelHint).
void InstallHintManager(TApplication* App);
void RemoveHintManager(TApplication* App);
