// Kov.exe's menus from the user's seat: the document's context menu holds
// its commands in their order and runs them.
#include "AccessibleItems.h"
#include "KovDriver.h"
#include "gui/ClipboardText.h"

#include <vector>

namespace {

using namespace e2e;

void KeyInput(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}

// A key pressed as the keyboard gives it, with `modifier` (0: none) held.
void Press(WORD vk, WORD modifier = 0) {
  if (modifier) KeyInput(modifier, true);
  KeyInput(vk, true);
  KeyInput(vk, false);
  if (modifier) KeyInput(modifier, false);
}

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A menu line as the test names it: "-" for a separator.
String LineName(const TAccMenuLine& line) { return line.Role == ROLE_SYSTEM_SEPARATOR ? String(L"-") : line.Name; }

std::string Dump(const std::vector<String>& names) {
  std::string s;
  for (const String& n : names) s += " [" + StringToUtf8(n) + "]";
  return s;
}

class KovMenus : public KovSession {
 protected:
  void SetUp() override {
    KovSession::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override {
    CoUninitialize();
    KovSession::TearDown();
  }
  // The lines of the popup menu the program shows now.
  std::vector<TAccMenuLine> PopupLines(HWND& popup) {
    popup = VisiblePopupMenu(pid_);
    std::vector<TAccMenuLine> lines;
    if (popup) WaitUntil([&] { return !(lines = AccessibleMenuLines(popup)).empty(); });
    return lines;
  }
  static const TAccMenuLine* LineNamed(const std::vector<TAccMenuLine>& lines, const String& name) {
    for (const TAccMenuLine& l : lines)
      if (l.Name == name) return &l;
    return nullptr;
  }
};

}  // namespace

TEST_F(KovMenus, TheDocumentMenuHoldsItsCommandsInOrderAndRunsThem) {
  WriteAll(File(L"m.bin"), std::string(64, 'm'));
  Start(L"m.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Key(main, VK_DOWN);
  for (int i = 0; i < 10; ++i) Key(main, VK_RIGHT);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 1A"); }));

  // Shift+F10 asks the hex view for its menu.
  Press(VK_F10, VK_SHIFT);
  HWND popup = nullptr;
  std::vector<TAccMenuLine> lines = PopupLines(popup);
  ASSERT_NE(popup, nullptr) << "no context menu";
  SaveScreenshot(L"menus-document-context");
  const std::vector<String> expected = {
      L"Undo\tCtrl+Z",  L"-",
      L"Cut\tCtrl+X",   L"Copy\tCtrl+C", L"Paste insert\tCtrl+V", L"Paste write\tCtrl+B", L"Delete\tDel", L"-",
      L"Fill selection...", L"-",
      L"Select block...\tCtrl+E", L"Select all\tCtrl+A", L"Copy offset\tAlt+Ins",
  };
  std::vector<String> shown;
  for (const TAccMenuLine& l : lines) shown.push_back(LineName(l));
  EXPECT_EQ(shown, expected) << Dump(shown);

  // Copy offset, clicked: the caret's offset on the clipboard.
  const TAccMenuLine* copyOffset = LineNamed(lines, L"Copy offset\tAlt+Ins");
  ASSERT_NE(copyOffset, nullptr);
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  LeftClickAt(CentreOf(copyOffset->Bounds));
  String clip;
  EXPECT_TRUE(WaitUntil([&] { return (clip = guitest::ReadClipboardText()) == L"1A"; })) << StringToUtf8(clip);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(popup); }));

  // With a selection, Fill selection from the menu key opens its dialog.
  Command(main, TCommand::EditSelectAll1);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Length(h): 40"); }));
  Press(VK_APPS);
  lines = PopupLines(popup);
  ASSERT_NE(popup, nullptr) << "no context menu from the menu key";
  const TAccMenuLine* fill = LineNamed(lines, L"Fill selection...");
  ASSERT_NE(fill, nullptr);
  EXPECT_TRUE(fill->Available);
  LeftClickAt(CentreOf(fill->Bounds));
  HWND dialog = WaitForForm(L"Fill selection");
  ASSERT_NE(dialog, nullptr) << "no Fill selection dialog";
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  CloseAndExpectExitCode0(main);
}
