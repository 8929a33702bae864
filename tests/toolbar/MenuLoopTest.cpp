// The menu loop with real input: a driver thread sends mouse and keys while
// the main thread runs the loop, as a user would use the menus.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;

namespace {

// Counts the visible popup windows of this thread.
int VisiblePopups() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) == L"TTBPopupWindow" && IsWindowVisible(w)) ++*reinterpret_cast<int*>(l);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// A form that keeps the system commands it gets instead of running them.
class TTestForm : public TForm {
 public:
  using TForm::TForm;
  std::vector<std::pair<WPARAM, LPARAM>> SysCommands;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_KEYMENU) {
      SysCommands.emplace_back(m.WParam, m.LParam);
      m.Result = 0;
      return;
    }
    TForm::WndProc(m);
  }
};

class MenuLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Settings.WorkArea = work;
    Settings.Screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Settings.Delay = 30;
    Settings.Cues = true;
    Form = new TTestForm(Application);
    Form->SetBounds(100, 100, 500, 350);
    Bar = new TTestToolbar(Form, tbvoHorizontal, true);
    Bar->SetParent(Form);
    Bar->SetBounds(0, 0, 500, 22);
    File = AddSubmenu(Form, Bar->Items, L"&File");
    Open = AddItem(Form, File, L"&Open...", ShortCut('O', ssCtrl));
    Open->SetHelpContext(77);
    Options = AddItem(Form, File, L"O&ptions");
    Recent = AddSubmenu(Form, File, L"&Recent");
    RecentA = AddItem(Form, Recent, L"a.bin");
    RecentB = AddItem(Form, Recent, L"b.bin");
    RecentB->SetOptions(tboDefault);
    AddSeparator(Form, File);
    Exit = AddItem(Form, File, L"E&xit");
    Edit = AddSubmenu(Form, Bar->Items, L"&Edit");
    Undo = AddItem(Form, Edit, L"&Undo");
    Cut = AddItem(Form, Edit, L"Cu&t");
    Copy = AddItem(Form, Edit, L"&Copy");
    for (TTBCustomItem* i : {Open, Options, RecentA, RecentB, Exit, Undo, Cut, Copy})
      i->OnClick = [this](TObject* s) {
        Clicked.push_back(static_cast<TTBCustomItem*>(s)->Caption());
        PopupsAtClick.push_back(VisiblePopups());
      };
    Button = new TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(300, 200, 100, 30);
    Button->SetCaption(L"Button");
    Button->OnClick = [this](TObject*) { ++ButtonClicks; };
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
  }
  POINT At(TTBCustomItem* item) { return Center(Bar->ItemRect(item)); }
  // Screen centre of an item's viewer in the open popup chain.
  static POINT InPopup(TTBView* root, TTBCustomItem* item) {
    for (TTBView* v = root; v; v = v->OpenViewerView())
      for (int i = 0; i < v->ViewerCount(); ++i)
        if (v->Viewers(i)->Item() == item) {
          RECT r = v->Viewers(i)->BoundsRect();
          MapWindowPoints(v->Window()->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
          return Center(r);
        }
    return {-1, -1};
  }
  TTBItemViewer* SelectedIn(int depth) {
    TTBView* v = Bar->View;
    for (int i = 0; v && i < depth; ++i) v = v->OpenViewerView();
    return v ? v->Selected() : nullptr;
  }
  bool SelectedItemIs(int depth, TTBCustomItem* item) {
    TTBItemViewer* s = SelectedIn(depth);
    return s && s->Item() == item;
  }
  void Expect(const std::vector<std::string>& problems) {
    for (auto& p : problems) ADD_FAILURE() << p;
  }

  TTBFixedSettings Settings;
  TTBSettingsScope Scope{&Settings};
  TTestForm* Form = nullptr;
  TTestToolbar* Bar = nullptr;
  TButton* Button = nullptr;
  TTBCustomItem *File, *Open, *Options, *Recent, *RecentA, *RecentB, *Exit, *Edit, *Undo, *Cut, *Copy;
  std::vector<String> Clicked;
  std::vector<int> PopupsAtClick;
  int ButtonClicks = 0;
};

}  // namespace

TEST_F(MenuLoop, ClickHoverAndKeysRunTheActionOnceAfterThePopupsClosed) {
  Expect(Drive([&](TDriver& d) {
    d.Click(At(File));
    d.WaitFor([&] { return VisiblePopups() == 1 && SelectedItemIs(0, File); }, "File open");
    d.MoveTo(d.OnMainPoint([&] { return InPopup(Bar->View, Recent); }));
    d.WaitFor([&] { return VisiblePopups() == 2; }, "Recent opened after the delay");
    d.Key(VK_DOWN);
    d.WaitFor([&] { return SelectedItemIs(2, RecentA); }, "a.bin selected");
    d.Key(VK_RETURN);
    d.WaitFor([&] { return !Clicked.empty(); }, "the click");
  }));
  EXPECT_EQ(Clicked, std::vector<String>{L"a.bin"});
  EXPECT_EQ(PopupsAtClick, std::vector<int>{0});
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(Bar->View->State() & vsModal);
}
