// Analyse > Datastructure in Kov.exe as a user meets it: a PNG opened, its
// description chosen by its magic, rows opened and focused with the
// keyboard (the hex view selects the field's bytes), a value edited in
// place and saved, and a damaged file's error shown with the fields read
// before it.
#include <cstring>
#include <filesystem>

#include "KovToolsSession.h"

namespace {

using namespace e2e;

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void PutBe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  const size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, Crc32(png.data() + at, png.size() - at));
}

// A PNG of 320 x 200: the signature, IHDR (width at 16), an IDAT of 40
// bytes at 33 and IEND.
std::vector<uint8_t> Png() {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, 320);
  PutBe32(ihdr, 200);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", Bytes(40, 7));
  Chunk(png, "IEND", {});
  return png;
}

void PutLe(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A ZIP of two stored entries, "a.txt" and "b.txt", with its central
// directory and its end record.
std::vector<uint8_t> Zip() {
  std::vector<uint8_t> zip, central;
  const char* names[] = {"a.txt", "b.txt"};
  const char* texts[] = {"first entry\n", "second one\n"};
  for (int i = 0; i < 2; ++i) {
    const auto n = static_cast<uint32_t>(std::strlen(texts[i]));
    const uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(texts[i]), n);
    const auto at = static_cast<uint32_t>(zip.size());
    PutLe(zip, 0x04034b50, 4);
    PutLe(zip, 10, 2), PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 0x21, 2);
    PutLe(zip, crc, 4), PutLe(zip, n, 4), PutLe(zip, n, 4), PutLe(zip, 5, 2), PutLe(zip, 0, 2);
    zip.insert(zip.end(), names[i], names[i] + 5);
    zip.insert(zip.end(), texts[i], texts[i] + n);
    PutLe(central, 0x02014b50, 4);
    PutLe(central, 20, 2), PutLe(central, 10, 2), PutLe(central, 0, 2), PutLe(central, 0, 2);
    PutLe(central, 0, 2), PutLe(central, 0x21, 2);
    PutLe(central, crc, 4), PutLe(central, n, 4), PutLe(central, n, 4);
    PutLe(central, 5, 2), PutLe(central, 0, 2), PutLe(central, 0, 2), PutLe(central, 0, 2), PutLe(central, 0, 2);
    PutLe(central, 0, 4), PutLe(central, at, 4);
    central.insert(central.end(), names[i], names[i] + 5);
  }
  const auto centralAt = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), central.begin(), central.end());
  PutLe(zip, 0x06054b50, 4);
  PutLe(zip, 0, 2), PutLe(zip, 0, 2), PutLe(zip, 2, 2), PutLe(zip, 2, 2);
  PutLe(zip, static_cast<uint32_t>(central.size()), 4), PutLe(zip, centralAt, 4), PutLe(zip, 0, 2);
  return zip;
}

class KovStructure : public KovToolsSession {
 protected:
  void SetUp() override {
    KovToolsSession::SetUp();
    // The descriptions beside the copy, as beside the built program.
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(fs::path(BuiltProgram()).parent_path() / L"Formats", fs::path(Folder(L"Formats").c_str()),
             fs::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path((folder_ + L"Formats").c_str()), ec);
    KovToolsSession::TearDown();
  }
  // The structure panel's tree once the command showed it.
  HWND ShowStructure(HWND main) {
    Command(main, TCommand::AnalyseDataStructure1);
    HWND tree = nullptr;
    WaitUntil([&] { return (tree = ChildWindow(main, L"KovControl", L"Fields")) != nullptr; });
    return tree;
  }
  // The panel shown with a description chosen by the file's magic: an
  // entry of the list, not "(no description)".
  HWND ShowChosenStructure(HWND main) {
    HWND tree = ShowStructure(main);
    HWND box = tree ? ChildWindow(GetParent(tree), L"ComboBox") : nullptr;
    if (!box || !WaitUntil([&] { return SendMessageW(box, CB_GETCURSEL, 0, 0) > 0; })) return nullptr;
    return tree;
  }
  static String TextOf(HWND w) {
    // WM_GETTEXT: an edit's text lives in the control, not in the window's caption.
    wchar_t text[1024] = {};
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &unused);
    return text;
  }
  void Key(HWND w, WORD vk, int times = 1) {
    for (int i = 0; i < times; ++i) {
      PostMessageW(w, WM_KEYDOWN, vk, 1);
      PostMessageW(w, WM_KEYUP, vk, 0xC0000001);
    }
  }
  // The tree takes the keys: a click below its rows.
  void FocusTree(HWND main, HWND tree) {
    RECT r{};
    GetClientRect(tree, &r);
    PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 4));
    PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 4));
    WaitUntilIdle(main);
  }
  ::testing::AssertionResult Selects(HWND main, const wchar_t* block, const wchar_t* length) {
    ::testing::AssertionResult a = StatusBecomes(main, block);
    if (!a) return a;
    return StatusBecomes(main, length);
  }
};

TEST_F(KovStructure, APngsWidthIsSelectedEditedAndSaved) {
  const String file = File(L"picture.png");
  std::vector<uint8_t> png = Png();
  WriteBytes(file, png);
  File(L"picture.png.bak");
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  HWND tree = ShowChosenStructure(main);
  ASSERT_NE(tree, nullptr);

  FocusTree(main, tree);
  Key(tree, VK_HOME);
  EXPECT_TRUE(Selects(main, L"Block(h): 0-7", L"Length(h): 8"));
  // chunks (the sixth row) opened: its first element is the IDAT at 0x21.
  Key(tree, VK_DOWN, 5);
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN);
  EXPECT_TRUE(Selects(main, L"Block(h): 21-54", L"Length(h): 34"));
  LookAt(L"structure-png.png", {main});
  // ihdr (the fourth row) opened: its width is bytes 0x10-0x13.
  Key(tree, VK_HOME);
  Key(tree, VK_DOWN, 3);
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN);
  ASSERT_TRUE(Selects(main, L"Block(h): 10-13", L"Length(h): 4"));

  // Enter edits the value in place.
  Key(tree, VK_RETURN);
  HWND editor = nullptr;
  // Typed only once it is shown: an Enter sent to the editor before then
  // was lost in one run of three (the value stayed unedited).
  ASSERT_TRUE(WaitUntil([&] { return (editor = ChildWindow(tree, L"Edit")) != nullptr && IsWindowVisible(editor); }));
  // As typed: the text replaced and the edit marked changed.
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"640"));
  SendMessageW(editor, EM_SETMODIFY, TRUE, 0);
  Key(editor, VK_RETURN);
  ASSERT_TRUE(StatusBecomes(main, L"* Modified *"));
  Command(main, TCommand::FileSave1);
  png[18] = 0x02;
  png[19] = 0x80;
  EXPECT_TRUE(WaitUntil([&] { return FileBytes(file) == png; }));
  EXPECT_TRUE(StatusBecomes(main, L"Block(h): 10-13"));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovStructure, ADamagedPngShowsTheErrorAndTheFieldsBeforeIt) {
  const String file = File(L"damaged.png");
  std::vector<uint8_t> png = Png();
  png.resize(33 + 8 + 10);  // the IDAT's data ends after 10 of its 40 bytes
  WriteBytes(file, png);
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  HWND tree = ShowStructure(main);
  ASSERT_NE(tree, nullptr);
  FocusTree(main, tree);
  Key(tree, VK_HOME);
  EXPECT_TRUE(Selects(main, L"Block(h): 0-7", L"Length(h): 8"));
  Key(tree, VK_DOWN, 3);
  EXPECT_TRUE(Selects(main, L"Block(h): 10-1C", L"Length(h): D"));
  // Opening chunks reads the damaged one: the panel names it, and the rows
  // read before it stay.
  Key(tree, VK_DOWN, 2);
  Key(tree, VK_RIGHT);
  HWND error = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (error = ChildWindow(GetParent(tree), L"Edit")) != nullptr; }));
  EXPECT_TRUE(WaitUntil([&] { return TextOf(error).find(L"chunks[0].body at offset 41") != String::npos; }))
      << StringToUtf8(TextOf(error));
  Key(tree, VK_UP, 2);
  EXPECT_TRUE(Selects(main, L"Block(h): 10-1C", L"Length(h): D"));
  LookAt(L"structure-damaged.png", {main});
  CloseAndExpectExitCode0(main);
}

// A description of the user's own whose type has a text form (`to-string`):
// chosen by its magic, its rows show the text as the struct's value.
TEST_F(KovStructure, AStructsTextFormIsShownAsItsValue) {
  // Beside the copy's own, removed with them.
  WriteAll(folder_ + L"Formats\\hosts.ksy",
           "meta:\n  id: hosts\n  title: Host addresses\n"
           "seq:\n  - {id: magic, contents: HOST}\n  - {id: home, type: ipv4}\n  - {id: gateway, type: ipv4}\n"
           "types:\n  ipv4:\n    seq:\n      - {id: b, type: u1, repeat: expr, repeat-expr: 4}\n"
           "    to-string: b[0].to_s + '.' + b[1].to_s + '.' + b[2].to_s + '.' + b[3].to_s\n");
  const String file = File(L"two.hosts");
  WriteBytes(file, {'H', 'O', 'S', 'T', 127, 0, 0, 1, 192, 168, 1, 254});
  HWND main = StartOn(file);
  ASSERT_NE(main, nullptr);
  HWND tree = ShowChosenStructure(main);
  ASSERT_NE(tree, nullptr);
  FocusTree(main, tree);
  // home, the second row: its four bytes; its value is its text.
  Key(tree, VK_HOME);
  Key(tree, VK_DOWN);
  EXPECT_TRUE(Selects(main, L"Block(h): 4-7", L"Length(h): 4"));
  Key(tree, VK_DOWN);
  EXPECT_TRUE(Selects(main, L"Block(h): 8-B", L"Length(h): 4"));
  LookAt(L"structure-to-string", {main});
  CloseAndExpectExitCode0(main);
}

// A ZIP chosen by its magic, and Kov.exe's own PE chosen for it, the DOS
// description chosen in the list and the PE one again: the rows as a user
// meets them (KOV_SCREENSHOTS keeps the screens to look at).
TEST_F(KovStructure, AZipAndKovExeShowTheirFields) {
  const String zip = File(L"two.zip");
  WriteBytes(zip, Zip());
  HWND main = StartOn(zip);
  ASSERT_NE(main, nullptr);
  HWND tree = ShowStructure(main);
  ASSERT_NE(tree, nullptr);
  HWND box = ChildWindow(GetParent(tree), L"ComboBox");
  ASSERT_NE(box, nullptr);
  auto chosen = [&] {
    wchar_t text[256] = {};
    const auto i = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (i >= 0) SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return String(text);
  };
  EXPECT_TRUE(WaitUntil([&] { return chosen().rfind(L"archive/zip", 0) == 0; })) << StringToUtf8(chosen());
  // sections opened, its first element (the first local file) and that.
  FocusTree(main, tree);
  Key(tree, VK_HOME);
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN);
  // The first section: "PK", its type, a 26-byte header, 5 name bytes and
  // 12 data bytes.
  EXPECT_TRUE(Selects(main, L"Block(h): 0-2E", L"Length(h): 2F"));
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN, 3);
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN, 2);
  WaitUntilIdle(main);
  LookAt(L"structure-zip", {main});
  CloseAndExpectExitCode0(main);

  // Kov.exe's copy: the PE description chosen by itself (the DOS one fits
  // its DOS stub too), and the DOS one still there to choose in the list.
  const String pe = File(L"kov-copy.exe");
  ASSERT_TRUE(CopyFileW(BuiltProgram().c_str(), pe.c_str(), FALSE));
  main = StartOn(pe);
  ASSERT_NE(main, nullptr);
  tree = ShowStructure(main);
  ASSERT_NE(tree, nullptr);
  box = ChildWindow(GetParent(tree), L"ComboBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return chosen().rfind(L"executable/microsoft_pe", 0) == 0; })) << StringToUtf8(chosen());
  LookAt(L"structure-pe-chosen", {main});
  const auto dos = SendMessageW(box, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(L"executable/dos_mz"));
  ASSERT_GT(dos, 0);
  SendMessageW(box, CB_SETCURSEL, dos, 0);
  SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  EXPECT_TRUE(WaitUntil([&] { return chosen().rfind(L"executable/dos_mz", 0) == 0; })) << StringToUtf8(chosen());
  // Its first row, header: the DOS header's 64 bytes.
  FocusTree(main, tree);
  Key(tree, VK_HOME);
  EXPECT_TRUE(Selects(main, L"Block(h): 0-3F", L"Length(h): 40"));
  // And the PE description chosen in the list again.
  const auto entry = SendMessageW(box, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(L"executable/microsoft_pe"));
  ASSERT_GT(entry, 0);
  SendMessageW(box, CB_SETCURSEL, entry, 0);
  SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  FocusTree(main, tree);
  // The first row, mz: the DOS header's 64 bytes.
  Key(tree, VK_HOME);
  EXPECT_TRUE(Selects(main, L"Block(h): 0-3F", L"Length(h): 40"));
  Key(tree, VK_RIGHT);
  Key(tree, VK_DOWN, 2);
  WaitUntilIdle(main);
  LookAt(L"structure-pe", {main});
  CloseAndExpectExitCode0(main);
}

}  // namespace
