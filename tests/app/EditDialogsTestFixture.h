#pragma once
// A hex edit on a form, and a script that drives a modal dialog from inside
// its message loop: one step per timer tick, each run once the one before
// it is done; a step returning false is tried again at the next tick. A
// script that does not finish in time cancels the dialog, so no test hangs.
#include <windows.h>

#include <deque>
#include <functional>

#include "foundation/XmProgress.h"
#include "gui/ExtCtrls.h"
#include "gui/ScreenCopy.h"
#include "gui/ScriptedSteps.h"
#include "hexedit/HexEditTestFixture.h"

namespace editdialogstest {

using namespace guitest;

// The text of a message box of this thread (empty when none is shown).
inline String MessageBoxText() {
  HWND box = FindThreadDialog();
  if (!box) return L"";
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

// Waits for a message box, keeps its text and closes it.
inline std::function<bool()> AnswerMessageBox(String& text) {
  return [&text] {
    HWND box = FindThreadDialog();
    if (!box) return false;
    text = MessageBoxText();
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return true;
  };
}

inline void ClickButton(TButton* b) { PostMessageW(b->Handle(), BM_CLICK, 0, 0); }

// The focus into the control, then its text replaced, as if typed.
inline void TypeText(TWinControl* c, const String& text) {
  c->SetFocus();
  SetWindowTextW(c->Handle(), text.c_str());
}

// A key through the message loop (dialog keys apply: Enter, Esc).
inline void PressKey(TWinControl* c, WORD vk) {
  PostMessageW(c->Handle(), WM_KEYDOWN, vk, 1);
  PostMessageW(c->Handle(), WM_KEYUP, vk, 0xC0000001);
}

// Records the progress of a run and cancels at the given update (0: never).
class TRecordingProgress : public TProgressHandler {
 public:
  explicit TRecordingProgress(int cancelAt = 0) : cancelAt_(cancelAt) { previous_ = SetProgressHandler(this); }
  ~TRecordingProgress() override { SetProgressHandler(previous_); }
  void InitProgressUI(const String& caption, const String&, int64_t min, int64_t max, bool) override {
    Caption = caption;
    Max = max;
    ++Runs;
  }
  int UpdateProgressUI(const String& caption, const String& text, int64_t position, int64_t, int64_t,
                       bool allowCancel) override {
    return UpdateProgressUI(caption, text, position, allowCancel);
  }
  int UpdateProgressUI(const String&, const String&, int64_t position, bool) override {
    Positions.push_back(position);
    return cancelAt_ > 0 && static_cast<int>(Positions.size()) == cancelAt_ ? prCancelled : prContinue;
  }
  void CloseProgressUI() override { ++Closed; }
  String Caption;
  int64_t Max = 0;
  int Runs = 0, Closed = 0;
  std::vector<int64_t> Positions;

 private:
  int cancelAt_;
  TProgressHandler* previous_;
};

using guitest::SaveScreenshot;

class EditDialogs : public hexedittest::HexEditControl {
 protected:
  void SetUp() override {
    HexEditControl::SetUp();
    Open(Sequence(256), eaRead | eaWrite | eaResize);
    edit_->SetFocus();
  }
  TExceptionCatcher catcher_;
};

}  // namespace editdialogstest
