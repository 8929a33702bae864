// Document windows as the user handles them in Kov.exe: the buttons a
// maximised document shows in the menu bar, clicked with the real mouse; a
// quick run of Ctrl+F4 on the real keyboard; and a file the compare dialog
// opens, which comes to the front.
#include "AccessibleItems.h"
#include "KovDriver.h"

#include <vector>

namespace {

using namespace e2e;

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class KovDocumentWindows : public KovAccessibleSession {
 protected:
  HWND Client(HWND main) { return FindWindowExW(main, nullptr, L"MDIClient", nullptr); }
  HWND ActiveDocument(HWND main) {
    HWND client = Client(main);
    return client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  }
  int DocumentCount(HWND main) {
    int n = 0;
    if (HWND client = Client(main))
      for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) n += IsWindowVisible(w) ? 1 : 0;
    return n;
  }
  // The maximised document's minimise, restore and close buttons at the
  // menu bar's right end, once shown.
  bool WindowButtons(HWND bar, RECT& minimise, RECT& restore, RECT& close) {
    std::vector<RECT> buttons;
    const bool shown = WaitUntil([&] {
      buttons.clear();
      for (const TAccMenuLine& line : AccessibleMenuLines(bar))
        if (line.Role != ROLE_SYSTEM_SEPARATOR && line.Bounds.right > line.Bounds.left) buttons.push_back(line.Bounds);
      if (buttons.size() < 3) return false;
      RECT barRect{};
      GetWindowRect(bar, &barRect);
      return buttons.back().right <= barRect.right && buttons.back().right > (barRect.left + barRect.right) / 2;
    });
    if (!shown) return false;
    close = buttons[buttons.size() - 1];
    restore = buttons[buttons.size() - 2];
    minimise = buttons[buttons.size() - 3];
    return true;
  }
  // A press and a release at the button's centre, once the menu bar is
  // under the pointer there, the button held `hold` milliseconds between
  // them (as a slow hand holds it).
  void ClickButton(HWND bar, const RECT& button, DWORD hold) {
    const POINT at = CentreOf(button);
    ASSERT_TRUE(MouseAtAndFollowed(at, [&] { return WindowFromPoint(at) == bar; })) << InputState(bar);
    LeftButton(true);
    if (hold) Sleep(hold);
    LeftButton(false);
  }
};

// Started on a file, the document opens maximised; restore, minimise (held
// 0.3 s) and close, each clicked in the menu bar with the real mouse, do
// what they show.
TEST_F(KovDocumentWindows, TheButtonsOfAMaximisedDocumentRestoreMinimiseAndCloseIt) {
  const String file = File(L"buttons.bin");
  WriteBytes(file, Kilobyte());
  Start(L"buttons.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  HWND doc = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (doc = ActiveDocument(main)) && IsZoomed(doc); })) << "opens maximised";
  HWND bar = ChildWindow(main, L"", L"Menu");
  ASSERT_NE(bar, nullptr) << "no menu bar";
  Front(main);
  RECT minimise{}, restore{}, close{};

  ASSERT_TRUE(WindowButtons(bar, minimise, restore, close)) << "no window buttons in the menu bar";
  SaveScreenshot(L"maximised-buttons-shown");
  ASSERT_NO_FATAL_FAILURE(ClickButton(bar, restore, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsZoomed(doc); })) << "restore left the document maximised";
  // The frame's title no longer names the document it showed maximised.
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(main).find(L"buttons.bin") == String::npos; })) << StringToUtf8(TitleOf(main));
  ASSERT_TRUE(WaitUntilIdle(main));
  SaveScreenshot(L"maximised-buttons-after-restore");

  PostMessageW(doc, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(doc) != FALSE; }));
  // The style says maximised before the program has done with the change;
  // a held button stops tracking when the active window changes under it.
  ASSERT_TRUE(WaitUntilIdle(main));
  Front(main);
  ASSERT_TRUE(WindowButtons(bar, minimise, restore, close));
  ASSERT_NO_FATAL_FAILURE(ClickButton(bar, minimise, 300));
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(doc) != FALSE; })) << "minimise left the document as it was";
  ASSERT_TRUE(WaitUntilIdle(main));
  SaveScreenshot(L"maximised-buttons-after-minimise");

  PostMessageW(doc, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(doc) != FALSE; }));
  ASSERT_TRUE(WaitUntilIdle(main));
  Front(main);
  ASSERT_TRUE(WindowButtons(bar, minimise, restore, close));
  ASSERT_NO_FATAL_FAILURE(ClickButton(bar, close, 0));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(doc); })) << "close left the document open";
  ASSERT_TRUE(WaitUntilIdle(main));
  SaveScreenshot(L"maximised-buttons-after-close");
  EXPECT_EQ(DocumentCount(main), 0);
  CloseAndExpectExitCode0(main);
}

// Thirty Ctrl+F4 typed quickly close thirty file documents: a key that
// comes while a document closes closes the next one.
TEST_F(KovDocumentWindows, ThirtyQuickCtrlF4CloseThirtyDocuments) {
  constexpr int kDocuments = 30;
  String names;
  for (int i = 0; i < kDocuments; ++i) {
    const String name = Format(L"doc%d.bin", {i});
    WriteBytes(File(name), Kilobyte());
    names += name + L" ";
  }
  Start(names);
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return DocumentCount(main) == kDocuments; })) << DocumentCount(main) << " documents";
  ASSERT_TRUE(WaitUntilIdle(main));
  Front(main);
  for (int i = 0; i < kDocuments; ++i) Press(VK_F4, VK_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return DocumentCount(main) == 0; }))
      << DocumentCount(main) << " of " << kDocuments << " documents left open";
  EXPECT_EQ(FindWindowOfProgram(true), nullptr) << "a message box came";
  CloseAndExpectExitCode0(main);
}

// A file named in the compare dialog opens in front of the document that
// was active, though the dialog, not the main window, was in front: the
// dialog stays open over an error in its other name, and the file opened
// is the active document.
TEST_F(KovDocumentWindows, AFileTheCompareDialogOpensComesToTheFront) {
  WriteBytes(File(L"first.bin"), Kilobyte());
  const String second = File(L"second.bin");
  WriteBytes(second, Kilobyte());
  Start(L"first.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  HWND first = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (first = ActiveDocument(main)) != nullptr; }));
  Front(main);
  Command(main, TCommand::CompareFiles1);
  HWND dialog = WaitForForm(L"Compare");
  ASSERT_NE(dialog, nullptr);
  const std::vector<HWND> names = EditsFromTheTop(dialog);
  ASSERT_EQ(names.size(), 2u);
  SetText(names[0], second);
  SetText(names[1], L"no such document");
  Click(ChildWindow(dialog, L"Button", L"OK"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "no error about the second name";
  EXPECT_NE(BoxText(box).find(L"no such document"), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  ASSERT_TRUE(IsWindowVisible(dialog));
  Click(ChildWindow(dialog, L"Button", L"Cancel"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  ASSERT_TRUE(WaitUntil([&] { return DocumentCount(main) == 2; }));
  HWND active = ActiveDocument(main);
  EXPECT_NE(active, first);
  EXPECT_NE(TitleOf(active).find(L"second.bin"), String::npos) << "in front: " << StringToUtf8(TitleOf(active));
  CloseAndExpectExitCode0(main);
}

}  // namespace
