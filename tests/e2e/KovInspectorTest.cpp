// Kov.exe's data inspector panel as a user meets it: the rows follow the
// caret, edited values reach the document and the saved file, array steps
// move the caret, converter plug-ins beside the program add rows, and a
// faulty plug-in is reported without stopping the program.
#include "KovInspector.h"

namespace {

using namespace e2e;

void Keys(HWND main, WORD vk, int times) {
  for (int i = 0; i < times; ++i) Key(main, vk);
}

TEST_F(KovInspector, RowsFollowTheCaretAndAnEditedValueIsSavedToDisk) {
  AddPlugin(L"plugin_b_three.dll");
  const String data = File(L"data.bin", Counting(64));
  // Growing the file is allowed without the question.
  WriteAll(IniFile(), "[\\]\r\nAllowStreamResizeAutoAnswer=1\r\n");
  Start(L"data.bin");
  ExpectBox(L"The initialization of the data type converter  failed.");
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  HWND grid = WaitForGrid(main);
  ASSERT_NE(grid, nullptr);
  // Caret at 0: 00 01 02 03.
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"50462976"; }))
      << StringToUtf8(RowValue(grid, L"Int32"));
  EXPECT_EQ(RowValue(grid, L"UInt8"), L"0");
  EXPECT_EQ(RowValue(grid, L"Plug32"), L"50462976");
  EXPECT_EQ(RowValue(grid, L"PlugVar"), L"Invalid");

  // Four steps right: 04 05 06 07, in both byte orders and in hexadecimal.
  ASSERT_NE(FocusOf(main), nullptr);
  Keys(main, VK_RIGHT, 4);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"117835012"; }))
      << StringToUtf8(RowValue(grid, L"Int32"));
  EXPECT_EQ(RowValue(grid, L"Int16"), L"1284");
  EXPECT_EQ(RowValue(grid, L"Plug32"), L"117835012");
  HWND bigEndian = ChildWindow(main, L"TRadioButton", L"Big endian");
  ASSERT_NE(bigEndian, nullptr);
  PostMessageW(bigEndian, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"67438087"; }))
      << StringToUtf8(RowValue(grid, L"Int32"));
  EXPECT_EQ(RowValue(grid, L"Plug32"), L"67438087");
  HWND hex = ChildWindow(main, L"TCheckBox", L"Show integers in hexadecimal base");
  ASSERT_NE(hex, nullptr);
  PostMessageW(hex, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"4050607"; }))
      << StringToUtf8(RowValue(grid, L"Int32"));
  PostMessageW(hex, BM_CLICK, 0, 0);
  PostMessageW(ChildWindow(main, L"TRadioButton", L"Little endian"), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"117835012"; }));

  // A value no type can hold is refused with the converter's message and
  // changes nothing.
  EnterValue(grid, L"UInt8", L"300");
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), L"\"300\" is not a valid \"UInt8\"-value.");
  Answer(box, IDOK);
  EXPECT_EQ(RowValue(grid, L"UInt8"), L"4");

  // The Int32 row's next array item is four bytes on.
  EnterValue(grid, L"Int32", L"117835012");  // the row becomes the active one
  Command(main, TCommand::DataInspectorNextArrayItem1);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"185207048"; }))  // 08 09 0A 0B
      << StringToUtf8(RowValue(grid, L"Int32"));
  // Alt+Right in the hex edit: the next one.
  PostMessageW(FocusOf(main), WM_SYSKEYDOWN, VK_RIGHT, 0x20000001);
  PostMessageW(FocusOf(main), WM_SYSKEYUP, VK_RIGHT, 0xE0000001);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"252579084"; }))  // 0C 0D 0E 0F
      << StringToUtf8(RowValue(grid, L"Int32"));

  // Overwrite two bytes before the end: two are replaced, two appended;
  // saved, the file on disk has grown by two.
  Keys(main, VK_RIGHT, 50);
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"UInt16") == L"16190"; }))  // 3E 3F
      << StringToUtf8(RowValue(grid, L"UInt16"));
  EnterValue(grid, L"Int32", L"-2");
  ASSERT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"-2"; }))
      << StringToUtf8(RowValue(grid, L"Int32")) << DumpRows(grid);
  Command(main, TCommand::FileSave1);
  std::vector<uint8_t> expected = Counting(62);
  for (uint8_t b : {0xFE, 0xFF, 0xFF, 0xFF}) expected.push_back(b);
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(data) == expected; }));

  // The plug-in row edits too.
  EnterValue(grid, L"Plug32", L"258");
  EXPECT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"258"; }))
      << StringToUtf8(RowValue(grid, L"Int32"));
  Command(main, TCommand::FileSave1);
  expected = Counting(62);
  for (uint8_t b : {0x02, 0x01, 0x00, 0x00}) expected.push_back(b);
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(data) == expected; }));
  CloseAndExpectExitCode0(main);
}

// The first document of a start is maximised only with the option on: then
// the client loses its sunken edge, which only the maximised look drops.
// Either way, once the program is first idle, the inspector shows the bytes
// at the caret.
TEST_F(KovInspector, TheFirstDocumentIsMaximisedOnlyWithTheOptionAndTheInspectorShowsTheCaretsBytes) {
  File(L"data.bin", Counting(64));
  for (const bool maximised : {true, false}) {
    SCOPED_TRACE(maximised ? "maximised" : "not maximised");
    WriteAll(IniFile(), std::string("[\\]\r\nFirstHexViewMaximized=") + (maximised ? "1" : "0") + "\r\n");
    Start(L"data.bin");
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); })) << "no document";
    // Idle for the first time: everything the open posted is done.
    ASSERT_EQ(WaitForInputIdle(process_, kTimeout), 0u);
    HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
    HWND doc = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(IsZoomed(doc) != FALSE, maximised);
    EXPECT_EQ((GetWindowLongPtrW(client, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0, maximised);
    if (maximised) {
      // It covers the whole client.
      RECT area{}, shown{};
      GetClientRect(client, &area);
      GetClientRect(doc, &shown);
      EXPECT_EQ(shown.right - shown.left, area.right - area.left);
      EXPECT_EQ(shown.bottom - shown.top, area.bottom - area.top);
    }
    HWND grid = WaitForGrid(main);
    ASSERT_NE(grid, nullptr);
    // Caret at 0: 00 01 02 03.
    EXPECT_TRUE(WaitUntil([&] { return RowValue(grid, L"Int32") == L"50462976"; })) << DumpRows(grid);
    EXPECT_EQ(RowValue(grid, L"UInt16"), L"256");
    CloseAndExpectExitCode0(main);
  }
}

TEST_F(KovInspector, AFaultyPluginIsReportedAndTheNextOneStillLoads) {
  AddPlugin(L"plugin_a_noexport.dll");
  AddPlugin(L"plugin_b_three.dll");
  File(L"data.bin", Counting(16));
  Start(L"data.bin");
  ExpectBox(L"GetDataTypeConverters");
  ExpectBox(L"The initialization of the data type converter  failed.");
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  HWND grid = WaitForGrid(main);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return RowValue(grid, L"Plug32") == L"50462976"; }))
      << StringToUtf8(RowValue(grid, L"Plug32"));
  EXPECT_EQ(FindWindowOfProgram(true), nullptr);

  // The grid's context menu opens over it and closes with Escape.
  RECT r{};
  GetWindowRect(grid, &r);
  PostMessageW(grid, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid), MAKELPARAM(r.left + 40, r.top + 40));
  HWND menu = VisiblePopupMenu(pid_);
  ASSERT_NE(menu, nullptr);
  PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(menu); }));
  CloseAndExpectExitCode0(main);
}

}  // namespace
