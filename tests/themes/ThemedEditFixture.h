#pragma once
// A form with a themed toolbar holding one themed edit item (of the test's
// class) between two buttons, editing run the way the toolbar runs it
// (DoExecute with the view's capture held), and typing that reaches the
// in-place control key by key inside the nested loop: key down, character,
// key up, each sent straight to the control (no translation doubles them).
#include <functional>

#include "themes/LoopSteps.h"
#include "themes/TBTEditItems.h"
#include "themes/ThemedHost.h"

namespace themestest {

constexpr UINT kTypeKey = WM_APP + 41;

// Sends the keys of a character (or a virtual key with no character) to the
// edit control when its message arrives, and runs posted steps.
class TKeyScript : public TLoopSteps {
 public:
  using TLoopSteps::TLoopSteps;
  HWND Edit = nullptr;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == kTypeKey && Edit) {
      const bool isChar = m.LParam == 0;
      const wchar_t ch = static_cast<wchar_t>(m.WParam);
      const WORD vk = isChar ? static_cast<WORD>(VkKeyScanW(ch) & 0xFF) : static_cast<WORD>(m.WParam);
      SendMessageW(Edit, WM_KEYDOWN, vk, 1);
      if (isChar) SendMessageW(Edit, WM_CHAR, ch, 1);
      SendMessageW(Edit, WM_KEYUP, vk, 0xC0000001);
      return;
    }
    TLoopSteps::WndProc(m);
  }
};

// One form per test suite: showing and destroying a top-level window waits
// on the display, the toolbar and its items are made fresh for each test.
template <class TItem>
class TThemedEditTest : public TCanvasTest {
 protected:
  static TForm*& SharedForm() {
    static TForm* form = nullptr;
    return form;
  }
  static void SetUpTestSuite() {
    TForm* form = new TForm(Application);
    form->SetBounds(60, 60, 500, 200);
    form->Show();
    SetForegroundWindow(form->Handle());
    guitest::Settle();
    SharedForm() = form;
  }
  static void TearDownTestSuite() {
    delete SharedForm();
    SharedForm() = nullptr;
    guitest::Settle();
  }
  void SetUp() override {
    TCanvasTest::SetUp();
    Form = SharedForm();
    Bar = new TThemedToolbar(Form);
    Bar->SetParent(Form);
    Script = new TKeyScript(Form);
    Script->SetParent(Form);
    Script->SetBounds(10, 120, 50, 20);
    Before = AddThemed(Bar, Bar->Items, L"Before");
    Item = new TItem(Bar);
    Bar->Items->Add(Item);
    After = AddThemed(Bar, Bar->Items, L"After");
    guitest::Settle();
    Bar->Arrange();
    Bar->View->SetCaptureWnd(Bar->Handle());
  }
  void TearDown() override {
    ReleaseCapture();
    delete Bar;
    delete Script;
    guitest::Settle();
    TCanvasTest::TearDown();
  }
  TTBItemViewer* ViewerOf() { return Bar->View->Find(Item); }

  // Runs in-place editing through the viewer's execution; Script queues
  // what the user does once the control exists. Answers the execution's
  // result.
  bool Edit(const std::function<void(HWND edit)>& script) {
    Item->OnBeginEdit = [this, script](TTBEditItem*, TTBEditItemViewer*, TEdit* e) {
      EditSeen = e;
      Script->Edit = e->Handle();
      script(e->Handle());
    };
    auto* v = dynamic_cast<TTBEditItemViewer*>(ViewerOf());
    EXPECT_NE(v, nullptr);
    if (!v) return false;
    Bar->View->SetSelected(v);
    const bool result = v->DoExecute();
    EXPECT_EQ(v->EditControl(), nullptr);
    Script->Edit = nullptr;
    return result;
  }
  // Typed text (key down, character, key up per character).
  void Type(const wchar_t* text) {
    for (; *text; ++text) PostMessageW(Script->Handle(), kTypeKey, *text, 0);
  }
  // A key without a character (Backspace, arrows).
  void Key(WORD vk) { PostMessageW(Script->Handle(), kTypeKey, vk, 1); }
  // A step run inside the nested loop, after what was queued before it.
  void Later(std::function<void()> step) { Script->Later(std::move(step)); }
  static void Chars(HWND w, const wchar_t* text) {
    for (; *text; ++text) PostMessageW(w, WM_CHAR, *text, 1);
  }

  TForm* Form = nullptr;
  TThemedToolbar* Bar = nullptr;
  TKeyScript* Script = nullptr;
  TTBCustomItem* Before = nullptr;
  TItem* Item = nullptr;
  TTBCustomItem* After = nullptr;
  TEdit* EditSeen = nullptr;
};

}  // namespace themestest
