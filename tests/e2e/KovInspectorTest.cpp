// Kov.exe's data inspector panel as a user meets it: the rows follow the
// caret, edited values reach the document and the saved file, array steps
// move the caret, converter plug-ins beside the program add rows, and a
// faulty plug-in is reported without stopping the program.
#include "KovDriver.h"

namespace {

using namespace e2e;

void Keys(HWND main, WORD vk, int times) {
  for (int i = 0; i < times; ++i) Key(main, vk);
}

// The grid's rows ("name<Tab>value"), read through its window text.
std::vector<std::pair<String, String>> Rows(HWND grid) {
  std::vector<std::pair<String, String>> rows;
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(grid, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length)) return rows;
  std::vector<wchar_t> text(length + 1);
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(grid, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL, 5000,
                      &copied);
  String all(text.data());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(L"\r\n", start);
    if (end == String::npos) end = all.size();
    const String line = all.substr(start, end - start);
    const size_t tab = line.find(L'\t');
    if (tab != String::npos) rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    start = end + 2;
  }
  return rows;
}

String RowValue(HWND grid, const String& name) {
  String names;
  for (const auto& [n, v] : Rows(grid)) {
    if (n == name) return v;
    names += L" " + n;
  }
  return L"<no row " + name + L" among" + names + L">";
}

std::string DumpRows(HWND grid) {
  std::string out;
  for (const auto& [n, v] : Rows(grid)) out += "\n" + StringToUtf8(n) + " = " + StringToUtf8(v);
  return out;
}

int RowIndex(HWND grid, const String& name) {
  const auto rows = Rows(grid);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].first == name) return static_cast<int>(i);
  return -1;
}

class KovInspector : public KovSession {
 protected:
  // A test plug-in library put into the program's "Plugins" folder.
  void AddPlugin(const String& name) {
    if (GetFileAttributesW((folder_ + L"Plugins").c_str()) == INVALID_FILE_ATTRIBUTES) Folder(L"Plugins");
    const String target = File(L"Plugins\\" + name);
    String built = BuiltProgram();
    built.resize(built.find_last_of(L'\\') + 1);
    ASSERT_TRUE(CopyFileW((built + L"TestPlugins\\" + name).c_str(), target.c_str(), FALSE))
        << StringToUtf8(name);
  }
  using KovSession::File;
  String File(const String& name, const std::vector<uint8_t>& bytes) {
    const String file = KovSession::File(name);
    WriteBytes(file, bytes);
    return file;
  }
  // The test library's third type cannot be made: one error box when the
  // rows are built, answered.
  void ExpectBox(const String& part) {
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << StringToUtf8(part);
    EXPECT_NE(BoxText(box).find(part), String::npos) << StringToUtf8(BoxText(box));
    Answer(box, IDOK);
  }
  // The main window: the program's window with the MDI client (before it
  // shows, an error box at start may be owned by another window).
  HWND MainWindow() {
    HWND main = nullptr;
    WaitUntil([&] {
      main = FindWindowOfProgram(false);
      return main && FindWindowExW(main, nullptr, L"MDIClient", nullptr);
    });
    return main;
  }
  HWND WaitForGrid(HWND main) {
    HWND grid = nullptr;
    WaitUntil([&] { return (grid = ChildWindow(main, L"TXmPropertyGrid")) != nullptr; });
    return grid;
  }
  // Types `value` into the row's value cell and confirms it with Enter, as
  // a user does: a click on the first row's value, Down to the row. Sent,
  // not posted, so that each step is done before the next.
  void EnterValue(HWND grid, const String& row, const String& value) {
    const int index = RowIndex(grid, row);
    ASSERT_GE(index, 0) << StringToUtf8(row);
    RECT r{};
    GetClientRect(grid, &r);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, 5000, &result);
    SendMessageTimeoutW(grid, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 20, 4), SMTO_NORMAL, 5000, &result);
    HWND editor = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (editor = ChildWindow(grid, L"TXmInplaceEdit")) != nullptr; }));
    for (int i = 0; i < index; ++i) {
      SendMessageTimeoutW(editor, WM_KEYDOWN, VK_DOWN, 1, SMTO_NORMAL, 5000, &result);
      SendMessageTimeoutW(editor, WM_KEYUP, VK_DOWN, 0xC0000001, SMTO_NORMAL, 5000, &result);
    }
    wchar_t text[256] = {};
    SendMessageTimeoutW(editor, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &result);
    ASSERT_EQ(String(text), RowValue(grid, row)) << StringToUtf8(row);
    SendMessageTimeoutW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()), SMTO_NORMAL, 5000, &result);
    // Posted: a refused value shows a modal box.
    PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(editor, WM_KEYUP, VK_RETURN, 0xC0000001);
  }
};

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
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
