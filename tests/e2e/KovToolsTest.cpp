// Kov.exe's tools used as a user uses them: checksums of a file shown below
// the documents, two files compared, a file split and joined again, an
// export, and files wiped (or kept when the user says no).
#include "KovToolsSession.h"

namespace {

using namespace e2e;

class KovTools : public KovToolsSession {
 protected:
  // Kov started on one.bin, two.bin opened beside it, and the two compared
  // as the compare dialog proposes.
  void CompareTwoFiles(const std::vector<uint8_t>& one, const std::vector<uint8_t>& two, HWND& main) {
    WriteBytes(File(L"one.bin"), one);
    WriteBytes(File(L"two.bin"), two);
    Start(L"one.bin");
    main = Main();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return TitleOf(main).find(L"one.bin") != String::npos; }));
    ASSERT_NO_FATAL_FAILURE(OpenAnother(main, folder_ + L"two.bin"));
    ASSERT_NO_FATAL_FAILURE(CompareOpenDocuments(main));
  }
  // The same with two.bin one byte apart from one.bin (`original`), at
  // 200000 (30D40h), where the comparison stands once it is shown.
  void CompareWithOneChange(const std::vector<uint8_t>& original, HWND& main) {
    std::vector<uint8_t> changed = original;
    changed[200000] ^= 0xFF;
    ASSERT_NO_FATAL_FAILURE(CompareTwoFiles(original, changed, main));
    ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 30D40"); }));
  }
};

TEST_F(KovTools, ChecksumsOfAFileShowTheKnownValuesAndTheMatch) {
  const String data = File(L"digits.bin");
  WriteAll(data, "123456789");
  Start(L"digits.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));

  // The expected MD-5, typed in lower case with blanks.
  std::vector<TRow> rows;
  ASSERT_NO_FATAL_FAILURE(
      GenerateChecksums(main, {L"CRC-32", L"MD-5"}, L"25 f9 e7 94 32 3b 45 38 85 f5 18 1f 1b 62 4d 0b", rows));
  EXPECT_EQ(rows[0].Texts[1], L"CRC-32");
  EXPECT_EQ(rows[0].Texts[2], L"CBF43926");
  EXPECT_EQ(rows[0].Image, 1);  // not the expected value
  EXPECT_EQ(rows[1].Texts[1], L"MD-5");
  EXPECT_EQ(rows[1].Texts[2], L"25F9E794323B453885F5181F1B624D0B");
  EXPECT_EQ(rows[1].Image, 0);  // the match
  SaveScreenshot(L"checksums");
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, CompareShowsTheDifferencesOfTwoFilesInTurn) {
  const std::vector<uint8_t> original = Bytes(300000, 7);
  std::vector<uint8_t> changed = original;
  changed[200000] ^= 0xFF;
  changed[250001] ^= 0x01;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(CompareTwoFiles(original, changed, main));
  // The first difference is selected in both; the status shows the active one.
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 30D40"); }));
  SaveScreenshot(L"compare");
  Command(main, TCommand::CompareNextDiff1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 3D091"); }));
  Command(main, TCommand::ComparePrevDiff1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 30D40"); }));
  Command(main, TCommand::CompareNextDiff1);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 3D091"); }));
  Command(main, TCommand::CompareNextDiff1);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"No further differences found."), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  // Comparing changes nothing.
  EXPECT_EQ(FileBytes(folder_ + L"two.bin"), changed);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, CompareReadsAFileChangedOnDiskAfterTheRefresh) {
  const std::vector<uint8_t> original = Bytes(300000, 7);
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(CompareWithOneChange(original, main));
  // Another program moves the difference further on; both documents are
  // read again (View > Refresh on each), which gives them new streams.
  std::vector<uint8_t> changed = original;
  changed[280000] ^= 0x01;
  WriteBytes(File(L"two.bin"), changed);
  for (TCommand window : {TCommand::ActivateMDIChild1, TCommand::ActivateMDIChild2}) {
    Command(main, window);
    Command(main, TCommand::ViewRefresh1);
  }
  Command(main, TCommand::CompareNextDiff1);
  const bool moved = WaitUntil([&] { return StatusShows(main, L"Offset(h): 445C0"); });
  if (!moved) SaveScreenshot(L"compare-refresh-failed");
  EXPECT_TRUE(moved) << StringToUtf8(StatusTexts(main).empty() ? String() : StatusTexts(main)[0]);
  Command(main, TCommand::CompareNextDiff1);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(BoxText(box).find(L"No further differences found."), String::npos) << StringToUtf8(BoxText(box));
  Answer(box, IDOK);
  CloseAndExpectExitCode0(main);
}

// The status bar is the front document's: a document behind it that is
// read again because another program shortened its file (its caret pulled
// back to the new end) leaves it alone, and shows its own when in front.
TEST_F(KovTools, ABackgroundDocumentReadAgainLeavesTheStatusBarToTheFrontOne) {
  WriteBytes(File(L"one.bin"), Bytes(0x1000, 3));
  WriteBytes(File(L"two.bin"), Bytes(0x1000, 4));
  Start(L"one.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Front(main);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  for (int row = 0; row < 16; ++row) Key(main, VK_DOWN);
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 100"));
  ASSERT_NO_FATAL_FAILURE(OpenAnother(main, File(L"two.bin")));
  ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  WriteBytes(File(L"one.bin"), Bytes(0x10, 3));
  // The change is noticed and read at once; nothing to wait for outside.
  WaitUntil([&] { return !StatusShows(main, L"Offset(h): 0"); }, 2000);
  EXPECT_TRUE(StatusShows(main, L"Offset(h): 0")) << StringToUtf8(StatusTexts(main)[0]);
  SaveScreenshot(L"status-front-document");
  Command(main, TCommand::ActivateMDIChild1);
  EXPECT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 10") || StatusShows(main, L"Offset(h): F"); }))
      << StringToUtf8(StatusTexts(main)[0]);
  CloseAndExpectExitCode0(main);
}

// A compared document closed: "Next difference" and "Previous difference"
// have nothing to compare, and the command states read nothing of the
// freed document (under the guarded heap such a read stops the program).
TEST_F(KovTools, ClosingAComparedDocumentLeavesTheDifferenceCommandsNothingToDo) {
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(CompareWithOneChange(Bytes(300000, 7), main));
  // The document in front goes (either one of the two will do).
  const HWND client = ChildWindow(main, L"MDIClient");
  ASSERT_NE(client, nullptr);
  auto shown = [client] {
    int n = 0;
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) n += IsWindowVisible(w) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(shown(), 2);
  Command(main, TCommand::FileClose1);
  ASSERT_TRUE(WaitUntil([&] { return shown() == 1; }));
  Command(main, TCommand::CompareNextDiff1);
  Command(main, TCommand::ComparePrevDiff1);
  // Commands are handled in turn: the dialog comes after both, and no
  // message box came before it.
  Command(main, TCommand::CompareFiles1);
  HWND dialog = WaitForForm(L"Compare");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindWindowOfProgram(true), nullptr);
  EXPECT_TRUE(StatusShows(main, L"Offset(h): 30D40"));
  Click(ChildWindow(dialog, L"Button", L"Cancel"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, ExportAs32BitIntelHexWritesTheRecords) {
  const String data = File(L"x.bin");
  WriteBytes(data, {0x01, 0x02, 0x03});
  const String out = File(L"out.hex");
  Start(L"x.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Command(main, TCommand::FileExportAs32BitIntelHex);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  // The name box shows the proposed name: the document's, with the format's extension.
  String proposed;
  EXPECT_TRUE(WaitUntil([&] {
    wchar_t text[MAX_PATH] = {};
    DWORD_PTR copied = 0;
    if (HWND edit = ChildWindow(dialog, L"Edit"))
      SendMessageTimeoutW(edit, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &copied);
    proposed = text;
    return proposed == L"x.hex";
  })) << StringToUtf8(proposed);
  ChooseFileName(dialog, out);
  ASSERT_TRUE(WaitUntil([&] { return ReadAll(out).find(":00000001FF") != std::string::npos; }));
  const std::string hex = ReadAll(out);
  EXPECT_NE(hex.find(":03000000010203F7\r\n"), std::string::npos) << hex;
  EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n") << hex;
  EXPECT_EQ(FileBytes(data), (std::vector<uint8_t>{1, 2, 3}));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, FilterCharactersShapesTheDecodedTextExportAndSurvivesARestart) {
  const String data = File(L"t.bin");
  WriteBytes(data, {0x41, 0xE4, 0x20, 0x7A, 0x01, 0x7E});
  HWND main = nullptr;
  auto start = [&] {
    Start(L"t.bin");
    main = Main();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(StatusBecomes(main, L"Offset(h): 0"));
  };
  // File > Export as > Decoded text into a new file, which is read back.
  auto exportText = [&](const wchar_t* name, std::string& text) {
    const String out = File(name);
    Command(main, TCommand::FileExportAsDecodedText1);
    HWND dialog = WaitForBox();
    ASSERT_NE(dialog, nullptr);
    ChooseFileName(dialog, out);
    // The BOM and six characters, one of them two bytes long or not.
    ASSERT_TRUE(WaitUntil([&] { return (text = ReadAll(out)).size() >= 9; })) << text;
    WaitUntilIdle(main);
    text = ReadAll(out);
  };
  std::string text;
  ASSERT_NO_FATAL_FAILURE(start());
  // Without a choice the text column hides the control characters only.
  ASSERT_NO_FATAL_FAILURE(exportText(L"before.txt", text));
  EXPECT_EQ(text, "\xEF\xBB\xBF" "A\xC3\xA4 z.~");

  Command(main, TCommand::ViewActionCharFilter);
  HWND form = WaitForForm(L"Filter characters");
  ASSERT_NE(form, nullptr);
  SaveScreenshot(L"filter-dialog");
  HWND preset = ChildWindow(form, L"Button", L"&Printable ASCII");
  ASSERT_NE(preset, nullptr);
  Click(preset);
  // The values' text follows the preset: 00-1F, then 7F-FF.
  HWND values = ChildWindow(form, L"Edit");
  ASSERT_NE(values, nullptr);
  EXPECT_TRUE(WaitUntil([&] {
    wchar_t shown[256] = {};
    SendMessageTimeoutW(values, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(shown), SMTO_NORMAL, kTimeout, nullptr);
    return String(shown) == L"00-1F, 7F-FF";
  }));
  SaveScreenshot(L"filter-dialog-printable");
  Click(ChildWindow(form, L"Button", L"OK"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(form); }));

  ASSERT_NO_FATAL_FAILURE(exportText(L"after.txt", text));
  EXPECT_EQ(text, "\xEF\xBB\xBF" "A. z.~");
  SaveScreenshot(L"hexview-filtered");
  CloseAndExpectExitCode0(main);

  // Started again, the filter is the one chosen.
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(exportText(L"again.txt", text));
  EXPECT_EQ(text, "\xEF\xBB\xBF" "A. z.~");
  EXPECT_EQ(FileBytes(data), (std::vector<uint8_t>{0x41, 0xE4, 0x20, 0x7A, 0x01, 0x7E}));
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, SplitThenConcatenateGivesBackEveryByte) {
  const std::vector<uint8_t> source = Bytes(5000, 3);
  WriteBytes(File(L"src.bin"), source);
  const String parts[] = {File(L"part1.bin"), File(L"part2.bin"), File(L"part3.bin")};
  const String joined = File(L"joined.bin");
  Start(L"src.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));

  // Parts of 2 KiB named after part.bin; the file to split is the active
  // document's.
  ASSERT_NO_FATAL_FAILURE(Split(main, folder_ + L"part.bin", L"2"));
  EXPECT_EQ(FileBytes(parts[0]), std::vector<uint8_t>(source.begin(), source.begin() + 2048));
  EXPECT_EQ(FileBytes(parts[1]), std::vector<uint8_t>(source.begin() + 2048, source.begin() + 4096));
  EXPECT_EQ(FileBytes(parts[2]), std::vector<uint8_t>(source.begin() + 4096, source.end()));

  ASSERT_NO_FATAL_FAILURE(Concatenate(main, {parts[0], parts[1], parts[2]}, joined));
  EXPECT_EQ(FileBytes(joined), source);
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, SecureDeletionRemovesTheFileAndCancelKeepsIt) {
  const String kept = File(L"kept.bin");
  const String victim = File(L"victim.bin");
  WriteBytes(kept, Bytes(5000, 1));
  WriteBytes(victim, Bytes(7000, 2));
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);

  // Wipe, then Cancel at the warning: the file stays as it was.
  auto chooseAndConfirm = [&](const String& file) -> HWND {
    Command(main, TCommand::FileOpShredder1);
    HWND dialog = WaitForBox();
    if (!dialog) return nullptr;
    wchar_t title[128] = {};
    GetWindowTextW(dialog, title, 128);
    EXPECT_EQ(String(title), L"Delete files (IRREVOCABLY)");
    EXPECT_NE(ChildWindow(dialog, L"Button", L"&Delete..."), nullptr);
    ChooseFileName(dialog, file);
    HWND form = WaitForForm(L"Wipe securely (Shredder)");
    if (!form) return nullptr;
    HWND ok = ChildWindow(form, L"Button", L"OK");
    if (!ok) return nullptr;
    Click(ok);
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindWindowOfProgram(true)) != nullptr && box != dialog; });
    return box;
  };
  HWND box = chooseAndConfirm(kept);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), L"The following files will be deleted irrevocably!\r\n\"" + kept + L"\"");
  Answer(box, IDCANCEL);
  EXPECT_EQ(FileBytes(kept), Bytes(5000, 1));

  box = chooseAndConfirm(victim);
  ASSERT_NE(box, nullptr);
  Answer(box, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !Exists(victim); }));
  // Nothing else in the folder changed: no renamed copy is left behind.
  EXPECT_EQ(FileBytes(kept), Bytes(5000, 1));
  int count = 0;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder_ + L"*.*").c_str(), &fd);
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  EXPECT_EQ(count, 2);  // Kov.exe and kept.bin
  CloseAndExpectExitCode0(main);
}

}  // namespace

TEST_F(KovTools, AnImportedIntelHexFileBecomesADocumentAndABrokenOneIsRefused) {
  const String good = File(L"in.hex"), bad = File(L"bad.hex"), out = File(L"out.bin");
  WriteAll(good, ":0300000001AB034E\r\n:00000001FF\r\n");
  WriteAll(bad, ":0300000001AB034F\r\n:00000001FF\r\n");
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::FileImportAsIntelHex);
  HWND dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, good);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(Main()) != nullptr && !FindWindowOfProgram(true); }));

  // The imported bytes are the document's: copied as C source and saved.
  Command(main, TCommand::EditSelectAll1);
  const std::string c = StringToUtf8(ClipboardTextAfter(
      [&] { Command(main, TCommand::EditCopyAsC1); }, [](const String& t) { return t.find(L"0x01") != String::npos; }));
  ASSERT_NE(c.find("0x01"), std::string::npos) << c;
  EXPECT_NE(c.find("0x01, 0xAB, 0x03"), std::string::npos) << c;
  Command(main, TCommand::FileSaveAs1);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, out);
  ASSERT_TRUE(WaitUntil([&] { return FileBytes(out) == std::vector<uint8_t>{0x01, 0xAB, 0x03}; }));

  // A record whose checksum is wrong is refused with a message; what is open
  // stays as it was.
  Command(main, TCommand::FileImportAsIntelHex);
  dialog = WaitForBox();
  ASSERT_NE(dialog, nullptr);
  ChooseFileName(dialog, bad);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    box = FindWindowOfProgram(true);
    return box && box != dialog && !BoxText(box).empty();
  }));
  EXPECT_FALSE(BoxText(box).empty());
  SaveScreenshot(L"import-refused");
  Answer(box, IDOK);
  EXPECT_EQ(FileBytes(out), (std::vector<uint8_t>{0x01, 0xAB, 0x03}));
  EXPECT_EQ(ReadAll(bad), ":0300000001AB034F\r\n:00000001FF\r\n");
  CloseAndExpectExitCode0(main);
}

TEST_F(KovTools, StatisticsCountTheBytesOfTheDocumentUnderTheMouse) {
  std::vector<uint8_t> bytes(10, 0x41);
  bytes.insert(bytes.end(), {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  WriteBytes(File(L"s.bin"), bytes);
  Start(L"s.bin");
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return StatusShows(main, L"Offset(h): 0"); }));
  Command(main, TCommand::AnalyseStatistics1);
  HWND client = FindWindowExW(main, nullptr, L"MDIClient", nullptr);
  HWND form = nullptr;
  // Its own style says shown (the MDI client of a hidden-frame test run may not be).
  ASSERT_TRUE(WaitUntil([&] {
    form = FindWindowExW(client, nullptr, nullptr, L"Statistics");
    return form && (GetWindowLongW(form, GWL_STYLE) & WS_VISIBLE);
  }));
  // It comes to lie on top of the maximised document, maximised too.
  EXPECT_TRUE(WaitUntil([&] { return GetWindow(client, GW_CHILD) == form && IsZoomed(form); }))
      << GetWindow(client, GW_CHILD) << " " << form << " " << IsZoomed(form);
  // The chart is the tallest control of the library's plain class on the
  // form's background panel (the panel above it holds the document list).
  HWND chart = nullptr;
  int chartHeight = 0;
  for (HWND panel = FindWindowExW(form, nullptr, nullptr, nullptr); panel;
       panel = FindWindowExW(form, panel, nullptr, nullptr))
    for (HWND c = FindWindowExW(panel, nullptr, L"TKovControl", nullptr); c;
         c = FindWindowExW(panel, c, L"TKovControl", nullptr)) {
      RECT cr;
      GetClientRect(c, &cr);
      if (cr.bottom > chartHeight) {
        chart = c;
        chartHeight = cr.bottom;
      }
    }
  ASSERT_NE(chart, nullptr);
  // The mouse over the middle of a byte value's bar, sent again until the
  // window's layout has settled after maximising.
  auto shows = [&](int v, const wchar_t* count) {
    return WaitUntil([&] {
      RECT r;
      GetClientRect(chart, &r);
      const int x = static_cast<int>((v * 2 + 1) * static_cast<int64_t>(r.right) / 512);
      PostMessageW(chart, WM_MOUSEMOVE, 0, MAKELPARAM(x, r.bottom / 2));
      Sleep(30);
      return StatusShows(main, count);
    });
  };
  EXPECT_TRUE(shows(0x41, L"Count: 10")) << StringToUtf8(StatusTexts(main)[0]) << StringToUtf8(StatusTexts(main)[2]);
  EXPECT_TRUE(StatusShows(main, L" 41h (A)")) << StringToUtf8(StatusTexts(main)[0]);
  EXPECT_TRUE(StatusShows(main, L"62.50% (Maximum)")) << StringToUtf8(StatusTexts(main)[1]);
  EXPECT_TRUE(shows(0xFF, L"Count: 4")) << StringToUtf8(StatusTexts(main)[2]);
  EXPECT_TRUE(shows(0x42, L"Count: 0")) << StringToUtf8(StatusTexts(main)[2]);
  SaveScreenshot(L"statistics");
  EXPECT_EQ(FileBytes(File(L"s.bin")), bytes);
  CloseAndExpectExitCode0(main);
}
