// The data inspector's "go to:" links in Kov.exe, clicked with the real
// mouse: an unsigned integer at the caret is an offset in the file, a signed
// one a distance from the caret; a target outside the file is reported and
// the caret stays.
#include "KovInspector.h"

namespace {

using namespace e2e;

// 4 KiB whose bytes at 0 hold the offset A30h (as UInt32), at A30h the
// distance -16 (as Int16: to A20h), and at A20h eight FF bytes (as UInt64 an
// offset far past the end; as Int8 the distance -1).
std::vector<uint8_t> Pointers() {
  std::vector<uint8_t> v(4096, 0x11);
  const uint8_t offset[] = {0x30, 0x0A, 0x00, 0x00};
  std::copy(std::begin(offset), std::end(offset), v.begin());
  v[0xA30] = 0xF0;
  v[0xA31] = 0xFF;
  std::fill(v.begin() + 0xA20, v.begin() + 0xA28, 0xFF);
  return v;
}

TEST_F(KovInspector, GoToLinksMoveTheCaretOrReportATargetOutsideTheFile) {
  File(L"pointers.bin", Pointers());
  Start(L"pointers.bin");
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  HWND grid = WaitForGrid(main);
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"UInt32") == L"2608"; }))
      << StringToUtf8(RowValue(grid, L"UInt32"));
  // The links are found on the screen: only once the first document is in its
  // place (its maximise is posted) do they stay where they were found. On two
  // loaded cores the first click once went where a link had been.
  ASSERT_EQ(WaitForInputIdle(process_, kTimeout), 0u);
  Front(main);

  struct Case {
    const wchar_t* row;    // whose link is clicked
    const wchar_t* value;  // the row's value before the click
    const wchar_t* caret;  // the status bar's offset after it
    const wchar_t* box;    // or the message shown instead, the caret staying
  } cases[] = {
      {L"UInt32", L"2608", L"Offset(h): A30", nullptr},
      {L"Int16", L"-16", L"Offset(h): A20", nullptr},
      {L"UInt64", L"18446744073709551615", L"Offset(h): A20",
       L"The file doesn't contain the offset 18446744073709551615."},
      {L"Int8", L"-1", L"Offset(h): A1F", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.row));
    ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, c.row) == c.value; })) << DumpRows(grid);
    POINT link{};
    ASSERT_TRUE(WaitUntil([&] { return FindInspectorLink(grid, RowIndex(grid, c.row), link); }));
    ASSERT_TRUE(LeftClickAt(link, grid));
    if (c.box) {
      HWND box = WaitForBox();
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(BoxText(box), c.box);
      SaveScreenshot(L"inspector-e2e-goto-outside");
      Answer(box, IDOK);
    }
    EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, c.caret); }))
        << StringToUtf8(StatusTexts(main).empty() ? String() : StatusTexts(main)[0]);
  }
  SaveScreenshot(L"inspector-e2e-goto");
  CloseAndExpectExitCode0(main);
}

}  // namespace
