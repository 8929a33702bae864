// Kov.exe's tools on a 5 MB file, checked against the host system's own
// tools: its checksums against Python's zlib, sha256sum and md5sum, an Intel
// HEX export read back by srec_cat, a split and a concatenation compared by
// cmp. Wine starts a Unix program given by its Unix path, so the test runs
// them itself on the very files Kov.exe used.
#include "KovToolsSession.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

using namespace e2e;

constexpr size_t kSize = 5000000;
constexpr size_t kChangedAt = 3000000;  // 2DC6C0h
// Long runs (the whole file hashed, exported, imported, split, wiped) get
// more time than a window needs to show up, for a loaded machine.
constexpr DWORD kLong = 120000;

// What a host program printed and its exit status.
struct TRun {
  bool Ended = false;
  int Status = -1;
  std::string Output;
};

class KovWorkbench : public KovToolsSession {
 protected:
  // The file is made once for all tests; each works on its own copy.
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    shared_ = Format(L"%sKovWorkbench%d\\", {String(temp), int(GetCurrentProcessId())});
    CreateDirectoryW(shared_.c_str(), nullptr);
    source_ = new std::vector<uint8_t>(Bytes(kSize, 2026));
    WriteBytes(shared_ + L"w.bin", *source_);
  }
  static void TearDownTestSuite() {
    DeleteFileW((shared_ + L"w.bin").c_str());
    RemoveDirectoryW(shared_.c_str());
    delete source_;
    source_ = nullptr;
  }
  static const std::vector<uint8_t>& Source() { return *source_; }

  // Kov.exe started on this test's copy of the file, its document shown.
  HWND StartOnCopy() {
    const String copy = File(L"w.bin");
    EXPECT_TRUE(CopyFileW((shared_ + L"w.bin").c_str(), copy.c_str(), FALSE));
    Start(L"w.bin");
    HWND main = Main();
    if (main && !WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); })) return nullptr;
    return main;
  }

  // Runs `script` with the host's shell in the test's folder. Wine gives no
  // handle of a Unix process, so the script itself tells its end: its exit
  // status lands in a file renamed into place last. No double quotes in
  // `script` (it travels inside them on a Windows command line).
  TRun RunOnHost(const std::string& script, DWORD timeout = kLong) {
    TRun run;
    EXPECT_EQ(script.find('"'), std::string::npos);
    const std::string n = "run" + std::to_string(++runs_);
    const std::string line = "/bin/sh -c \"(" + script + ") >" + n + ".out 2>&1; echo $? >" + n + ".tmp; mv " + n +
                             ".tmp " + n + ".rc\"";
    String command = Utf8ToString(line);
    const String out = File(Utf8ToString(n + ".out")), rc = File(Utf8ToString(n + ".rc"));
    File(Utf8ToString(n + ".tmp"));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi)) {
      ADD_FAILURE() << "the host's shell does not start: " << GetLastError();
      return run;
    }
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    run.Ended = WaitUntil([&] { return Exists(rc); }, timeout);
    run.Output = ReadAll(out);
    if (run.Ended) run.Status = std::stoi("0" + ReadAll(rc));
    return run;
  }

  // A file its writer has closed (Wine keeps Windows sharing rules among its
  // processes), `size` bytes long. Opened as a reader that lets readers in:
  // that fails while a writer has the file open, and never keeps the program
  // from reading it (Save as opens the file it has just written as the
  // document's own; an open shared with nobody, caught at that moment, made
  // the program report the document not switched).
  static bool Finished(const String& name, int64_t size) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER got{};
    GetFileSizeEx(h, &got);
    CloseHandle(h);
    return size < 0 || got.QuadPart == size;
  }
  static std::string Tail(const String& name, size_t count) {
    const std::string all = ReadAll(name);
    return all.size() < count ? all : all.substr(all.size() - count);
  }

  HWND MdiClient(HWND main) { return FindWindowExW(main, nullptr, L"MDIClient", nullptr); }
  String ActiveTitle(HWND main) {
    return TitleOf(reinterpret_cast<HWND>(SendMessageW(MdiClient(main), WM_MDIGETACTIVE, 0, 0)));
  }
  int DocumentCount(HWND main) {
    int count = 0;
    for (HWND w = GetWindow(MdiClient(main), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) ++count;
    return count;
  }

  static inline String shared_;
  static inline std::vector<uint8_t>* source_ = nullptr;
  int runs_ = 0;
};

String Upper(const std::string& s) {
  String u;
  for (char c : s) u += static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

TEST_F(KovWorkbench, ChecksumsEqualThoseOfTheHostToolsAndAnExpectedDigestMatches) {
  HWND main = StartOnCopy();
  ASSERT_NE(main, nullptr);
  const TRun refs = RunOnHost(
      "python3 -c 'import sys, zlib; print(zlib.crc32(sys.stdin.buffer.read()))' <w.bin && sha256sum w.bin && md5sum w.bin");
  ASSERT_TRUE(refs.Ended && refs.Status == 0) << refs.Output;
  std::istringstream in(refs.Output);
  uint32_t crc = 0;
  std::string sha256, md5, name;
  in >> crc >> sha256 >> name >> md5;
  ASSERT_EQ(sha256.size(), 64u) << refs.Output;
  ASSERT_EQ(md5.size(), 32u) << refs.Output;

  // The published SHA-256 as a user pastes it: lower case, in groups.
  std::string typed;
  for (size_t i = 0; i < sha256.size(); i += 8) typed += (i ? " " : "") + sha256.substr(i, 8);
  std::vector<TRow> rows;
  ASSERT_NO_FATAL_FAILURE(GenerateChecksums(main, {L"CRC-32", L"SHA-256", L"MD-5"}, Utf8ToString(typed), rows, kLong));
  struct {
    const wchar_t* Name;
    String Value;
    bool Match;
  } const want[] = {
      {L"CRC-32", IntToHex(crc, 8), false},
      {L"SHA-256", Upper(sha256), true},
      {L"MD-5", Upper(md5), false},
  };
  for (const auto& w : want) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TRow& r) { return r.Texts[1] == w.Name; });
    ASSERT_NE(row, rows.end()) << StringToUtf8(w.Name);
    EXPECT_EQ(row->Texts[2], w.Value) << StringToUtf8(w.Name);
    EXPECT_EQ(row->Image == 0, w.Match) << StringToUtf8(w.Name) << " image " << row->Image;
  }
  SaveScreenshot(L"workbench-checksums");
  CloseAndExpectExitCode0(main);
}

TEST_F(KovWorkbench, CompareFindsTheOneChangedByteInBothAndF6FindsNoFurther) {
  std::vector<uint8_t> changed = Source();
  changed[kChangedAt] ^= 0x5A;
  WriteBytes(File(L"c.bin"), changed);
  HWND main = StartOnCopy();
  ASSERT_NE(main, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenAnother(main, folder_ + L"c.bin"));
  ASSERT_NO_FATAL_FAILURE(CompareOpenDocuments(main));
  // Each document has the changed byte selected: the status shows the
  // active one's, so each is made active in turn.
  auto onTheChange = [&] { return StatusShows(main, L"Offset(h): 2DC6C0") && StatusShows(main, L"Length(h): 1"); };
  ASSERT_TRUE(WaitUntil(onTheChange, kLong)) << StringToUtf8(StatusTexts(main)[0]);
  const String first = ActiveTitle(main);
  PostMessageW(MdiClient(main), WM_MDINEXT, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ActiveTitle(main) != first; })) << StringToUtf8(first);
  EXPECT_TRUE(WaitUntil(onTheChange)) << StringToUtf8(ActiveTitle(main)) << ": " << StringToUtf8(StatusTexts(main)[0]);
  SaveScreenshot(L"workbench-compare");

  Key(main, VK_F6);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), L"No further differences found.");
  Answer(box, IDOK);
  // Finding nothing, the carets went to the end of what was compared.
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 4C4B40"); })) << StringToUtf8(StatusTexts(main)[0]);
  EXPECT_EQ(FileBytes(folder_ + L"c.bin"), changed);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovWorkbench, IntelHexExportReadsBackEqualInSrecCatAndImportsAgain) {
  HWND main = StartOnCopy();
  ASSERT_NE(main, nullptr);
  const String hex = File(L"x.hex"), imported = File(L"imported.bin");
  File(L"back.bin");
  Command(main, TCommand::FileExportAs32BitIntelHex);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, hex);
  ASSERT_TRUE(WaitUntil([&] { return Finished(hex, -1) && Tail(hex, 13) == ":00000001FF\r\n" && IsWindowEnabled(main); }, kLong));

  const TRun back = RunOnHost("srec_cat x.hex -intel -o back.bin -binary && cmp back.bin w.bin");
  ASSERT_TRUE(back.Ended);
  EXPECT_EQ(back.Status, 0) << back.Output;

  // The export imported again: a new document holding the file's bytes.
  Command(main, TCommand::FileImportAsIntelHex);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, hex);
  // The run has ended when all of the new document can be selected (in
  // the focused control: a click into it first).
  ASSERT_TRUE(WaitUntil([&] { return DocumentCount(main) == 2; }, kLong));
  // The import holds the program (its progress disables the main window)
  // until it has read the whole file.
  ASSERT_TRUE(WaitUntil([&] { return WaitUntilIdle(main); }, kLong));
  ASSERT_TRUE(WaitUntil(
      [&] {
        ClickIntoEdit(main);
        Command(main, TCommand::EditSelectAll1);
        return WaitUntil([&] { return StatusShows(main, L"Length(h): 4C4B40"); }, 500);
      },
      kLong))
      << StringToUtf8(StatusTexts(main)[0] + L"|" + StatusTexts(main)[1] + L"|" + StatusTexts(main)[2] + L"|" + ActiveTitle(main));
  EXPECT_EQ(ActiveTitle(main).find(L"w.bin"), String::npos);
  Command(main, TCommand::FileSaveAs1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, imported);
  // The file can reach its size before the save run has ended (under load,
  // a close then came inside the run and the program stayed).
  ASSERT_TRUE(WaitUntil(
      [&] { return Finished(imported, kSize) && IsWindowEnabled(main) && !StatusShows(main, L"* Modified *"); },
      kLong))
      << StringToUtf8(StatusTexts(main)[0] + L"|" + StatusTexts(main)[2] + L"|" + ActiveTitle(main)) << "; "
      << InputState(main);
  EXPECT_TRUE(FileBytes(imported) == Source());
  CloseAndExpectExitCode0(main);
}

TEST_F(KovWorkbench, ThreePartsJoinToTheSourceInCmpAndAreWipedAfterwards) {
  HWND main = StartOnCopy();
  ASSERT_NE(main, nullptr);
  const String parts[] = {File(L"part1.bin"), File(L"part2.bin"), File(L"part3.bin")};
  const String joined = File(L"joined.bin");

  // 1700 KiB parts: two full ones and the rest.
  ASSERT_NO_FATAL_FAILURE(Split(main, folder_ + L"part.bin", L"1700", kLong));
  const int64_t sizes[] = {1740800, 1740800, kSize - 2 * 1740800};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Finished(parts[i], sizes[i])) << i;

  ASSERT_NO_FATAL_FAILURE(Concatenate(main, {parts[0], parts[1], parts[2]}, joined, kLong));
  ASSERT_TRUE(WaitUntil([&] { return Finished(joined, kSize); }, kLong));
  const TRun same = RunOnHost("cmp joined.bin w.bin");
  ASSERT_TRUE(same.Ended);
  EXPECT_EQ(same.Status, 0) << same.Output;

  // The three parts chosen at once in the wipe's file dialog.
  Command(main, TCommand::FileOpShredder1);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, L"\"" + parts[0] + L"\" \"" + parts[1] + L"\" \"" + parts[2] + L"\"");
  HWND form = WaitForForm(L"Wipe securely (Shredder)");
  ASSERT_NE(form, nullptr);
  Click(ChildWindow(form, L"Button", L"OK"));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowOfProgram(true)) != nullptr && box != dialog; }));
  const String warning = BoxText(box);
  for (const String& part : parts) EXPECT_NE(warning.find(L"\"" + part + L"\""), String::npos) << StringToUtf8(warning);
  Answer(box, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !Exists(parts[0]) && !Exists(parts[1]) && !Exists(parts[2]); }, kLong));
  // What was not chosen stays.
  EXPECT_TRUE(Finished(joined, kSize));
  EXPECT_TRUE(FileBytes(folder_ + L"w.bin") == Source());
  CloseAndExpectExitCode0(main);
}

}  // namespace
