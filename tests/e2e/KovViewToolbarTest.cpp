// Kov.exe's View toolbar driven with the mouse and keys from outside: the
// bytes-per-row box takes typed widths (refusing those the hex edit cannot
// show), the offset-base list switches the base, and the boxes follow the
// active document.
#include "KovDriver.h"
#include "ToolbarBoxes.h"

#include <vector>

namespace {

using namespace e2e;

// A click into the bytes-per-row box starts editing it: its in-place control.
HWND EditBytesPerRow(HWND main) { return EditToolbarBox(main, L"View", 0, 3); }

void Enter(HWND edit) { PostMessageW(edit, WM_CHAR, VK_RETURN, 1); }

class KovViewToolbar : public KovSession {
 protected:
  HWND OpenSixteenKilobytes() {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
      const std::vector<uint8_t> k = Kilobyte();
      bytes.insert(bytes.end(), k.begin(), k.end());
    }
    WriteBytes(File(L"v.bin"), bytes);
    Start(L"v.bin");
    HWND main = Main();
    if (!main) return nullptr;
    Front(main);
    EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
    return main;
  }
};

}  // namespace

TEST_F(KovViewToolbar, TypedBytesPerRowSetTheRowWidthAndBadOnesAreRefused) {
  HWND main = OpenSixteenKilobytes();
  ASSERT_NE(main, nullptr);
  HWND edit = EditBytesPerRow(main);
  ASSERT_NE(edit, nullptr) << "no bytes-per-row box to edit";
  EXPECT_EQ(TextOf(edit), L"16");

  // Each refusal names the range and leaves the width as it was.
  for (const wchar_t* bad : {L"0", L"4097", L"abc", L""}) {
    SCOPED_TRACE(testing::Message() << "typed \"" << String(bad) << "\"");
    if (!edit) edit = EditBytesPerRow(main);
    ASSERT_NE(edit, nullptr);
    SetText(edit, bad);
    Enter(edit);
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no error shown";
    EXPECT_NE(BoxText(box).find(L"Enter a value between 1 and 4096."), String::npos) << BoxText(box);
    Answer(box, IDOK);
    // The refused edit ends; the next click opens a new one (found while
    // the old one was still going, the old one took the next text).
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(edit) || !IsWindowVisible(edit); }));
    edit = nullptr;
  }
  edit = EditBytesPerRow(main);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(TextOf(edit), L"16");

  // The largest width is taken: Down moves the caret by 4096 bytes.
  SetText(edit, L"4096");
  Enter(edit);
  Key(main, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 1000"); }));
  // A width typed with blanks around it, then one from the list's range.
  edit = EditBytesPerRow(main);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(TextOf(edit), L"4096");
  SetText(edit, L" 32 ");
  Enter(edit);
  Key(main, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 1020"); }));

  // F4 opens the list under the box (a screenshot shows it) and closes it
  // again; Enter then keeps the width.
  edit = EditBytesPerRow(main);
  ASSERT_NE(edit, nullptr);
  PostMessageW(edit, WM_KEYDOWN, VK_F4, 1);
  EXPECT_TRUE(WaitUntil([&] { return DroppedListOf(main) != nullptr; }));
  SaveScreenshot(L"view-boxes-combo");
  if (const char* pause = getenv("KOV_VIEW_PAUSE_MS")) Sleep(atoi(pause));  // time for a screenshot
  PostMessageW(edit, WM_KEYDOWN, VK_F4, 1);
  EXPECT_TRUE(WaitUntil([&] { return DroppedListOf(main) == nullptr; }));
  Enter(edit);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(edit); }));
  Key(main, VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 1040"); }))
      << StringToUtf8(StatusTexts(main).empty() ? String() : StatusTexts(main)[0]);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovViewToolbar, TheOffsetBaseListSwitchesTheBaseAndTheBoxesFollowTheDocument) {
  HWND main = OpenSixteenKilobytes();
  ASSERT_NE(main, nullptr);
  Key(main, VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 10"); }));

  // A click anywhere on the list box opens its list; the entry after "hex"
  // is "dec".
  HWND list = OpenDropDownBox(main, L"View", 2, 3);
  ASSERT_NE(list, nullptr) << "the list did not open";
  PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(d): 16"); }));

  // Without a document the boxes are disabled.
  Command(main, TCommand::FileClose1);
  EXPECT_EQ(WaitForBoxes(main, L"View", 0).Lefts.size(), 0u);
  CloseAndExpectExitCode0(main);
}
