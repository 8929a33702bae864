// Kov.exe's Navigator toolbar with disk images: the sector box set by the
// user moves the caret and follows the caret; sector numbers past 2^32
// are shown and set whole; the count label and the items' enabled states,
// read as a screen reader reads them, follow the active document.
#include "AccessibleItems.h"
#include "KovDriver.h"
#include "ToolbarBoxes.h"

#include <oleacc.h>
#include <winioctl.h>

#include <vector>

namespace {

using namespace e2e;

// A click into the sector box starts editing it: its in-place control.
HWND EditSectorBox(HWND main) { return EditToolbarBox(main, L"Navigator", 0, 1); }

class KovNavigator : public KovAccessibleSession {
 protected:
  // The Navigator toolbar's items (none while it is hidden).
  std::vector<TAccItem> NavigatorItems(HWND main) { return AccessibleItems(ChildWindow(main, L"", L"Navigator")); }
};

}  // namespace

TEST_F(KovNavigator, TheCountLabelAndTheItemsFollowTheActiveDocument) {
  WriteAll(File(L"plain.bin"), std::string(100, 'x'));
  const String big = File(L"big.img"), small = File(L"small.img");
  WriteAll(big, std::string(1000000, '\x42'));
  WriteAll(small, std::string(4096, '\x43'));
  Start(L"plain.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  OpenDiskImage(main, big, L"512", true);
  OpenDiskImage(main, small, L"1024", true);

  // Tabs: the file, the 1,000,000-byte image (1,954 sectors of 512, the
  // last one short), the 4,096-byte one (4 of 1,024). The sector box is
  // enabled with an image in front; with the file the toolbar is hidden.
  using Items = std::vector<TAccItem>;
  const struct {
    TCommand activate;  // None: the document just opened
    Items shown;        // empty: the toolbar hidden
  } cases[] = {
      {TCommand::None, {{L"Sector position", false}, {L"", true}, {L"of 4", false}}},
      {TCommand::ActivateMDIChild1, {}},
      {TCommand::ActivateMDIChild3, {{L"Sector position", false}, {L"", true}, {L"of 4", false}}},
      {TCommand::ActivateMDIChild2, {{L"Sector position", false}, {L"", true}, {L"of 1,954", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.activate));
    if (c.activate != TCommand::None) Command(main, c.activate);
    EXPECT_TRUE(WaitUntil([&] {
      PostMessageW(main, WM_NULL, 0, 0);
      return NavigatorItems(main) == c.shown;
    })) << Dump(NavigatorItems(main));
  }
  SaveScreenshot(L"inspector-e2e-navigator");
  CloseAndExpectExitCode0(main);
}

TEST_F(KovNavigator, SectorNumbersPast2To32AreShownAndSetWhole) {
  // One-byte sectors of a 5,000,000,000-byte image.
  const String image = File(L"huge.img");
  SparseFile(image, 5000000000LL);
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  OpenDiskImage(main, image, L"1", true);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  ASSERT_TRUE(WaitUntil([&] { return ChildWindow(main, L"", L"Navigator") != nullptr; }));
  // The box follows the caret to the last sector.
  AltKey(main, VK_END);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 12A05F1FF"); }));
  if (const char* pause = getenv("KOV_NAVIGATOR_PAUSE_MS")) Sleep(atoi(pause));  // time for a screenshot
  HWND edit = EditSectorBox(main);
  ASSERT_NE(edit, nullptr) << "no sector box to edit";
  EXPECT_EQ(TextOf(edit), L"4999999999");
  // Sector 4,294,967,296 = 2^32: the caret goes to 100000000h.
  SetText(edit, L"4294967296");
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 100000000"); }));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovNavigator, ASectorNumberSetInTheBoxMovesTheCaretToThatSectorsStart) {
  const String image = File(L"disk.img");
  WriteAll(image, std::string(1000000, '\x42'));
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  OpenDiskImage(main, image, L"512", true);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  ASSERT_TRUE(WaitUntil([&] { return ChildWindow(main, L"", L"Navigator") != nullptr; }));
  // Into sector 3, one row past its start (3 x 512 + 16 = 610h): the box
  // shows the caret's sector.
  for (int i = 0; i < 3; ++i) AltKey(main, VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 600"); }));
  Key(main, VK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 610"); }));
  HWND edit = EditSectorBox(main);
  ASSERT_NE(edit, nullptr) << "no sector box to edit";
  EXPECT_EQ(TextOf(edit), L"3");
  // The last of the 1,954 sectors, then the first.
  SetText(edit, L"1953");
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): F4200"); }));
  edit = EditSectorBox(main);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(TextOf(edit), L"1953");
  SetText(edit, L"0");
  PostMessageW(edit, WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  CloseAndExpectExitCode0(main);
}
