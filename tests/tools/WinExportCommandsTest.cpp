// The export and import commands on a stand-in main window: the save
// dialog's proposal and options button, files written and read back, a
// document's own file refused however it is named, no file after a
// cancel, and the clipboard commands.
#include "ToolsDialogsFixture.h"

#include "tools/ExportCommands.h"
#include "tools/ToolsHost.h"
#include "tools/XmHexImporter.h"

using namespace toolsdialogstest;

namespace {

String WindowText(HWND w) {
  // The zeroed buffer gives an empty string if the call fails. Longer text is cut at 1023
  // characters.
  wchar_t buf[1024] = {};
  GetWindowTextW(w, buf, 1024);
  return buf;
}

class ExportCommands : public ::testing::Test {
 protected:
  // Declared first and so destroyed last, after the host whose documents may have files in this
  // folder.
  TTempFolder dir_;
  TTestHost host_;
  TExceptionCatcher catcher_;
  TExportCommands commands_{nullptr};
};

}  // namespace

TEST_F(ExportCommands, RecordExportProposesTheNameOffersOptionsAndWritesTheRecords) {
  // In the expected data record the count 04 and the bytes 01 to 04 add up to 0E, and 100h - 0Eh
  // gives the checksum F2.
  WriteAll(dir_ / L"x.bin", "\x01\x02\x03\x04");
  host_.Activate(host_.AddFileDocument(dir_ / L"x.bin"));
  String proposed;
  bool optionsButton = false;
  // The steps are queued before the command starts, because the command does not return until its
  // dialog is closed. A step that returns false is not done yet and is tried again.
  TScript script;
  script.Then([&] {
    HWND dlg = FindThreadDialog();
    if (!dlg) return false;
    HWND options = FindChild(dlg, L"Button", L"Export options...");
    HWND edit = FindChild(dlg, L"Edit");
    if (!options || !edit) return false;
    optionsButton = true;
    proposed = WindowText(edit);
    SaveScreenshot(dlg, L"ExportSaveDialog");
    // SendMessageW returns after the click has been handled, so the options have been shown before
    // the next step chooses a file.
    SendMessageW(options, BM_CLICK, 0, 0);
    return true;
  });
  script.Then(ChooseInFileDialog(dir_ / L"x.hex"));
  ASSERT_TRUE(commands_.ExportToFile(TExportGroup::Records, 6));
  EXPECT_TRUE(optionsButton);
  EXPECT_EQ(proposed, L"x.hex");
  EXPECT_EQ(host_.ExportOptionsShown, 1);
  // 32-bit Intel HEX starts with an address record, even below 64 KiB.
  EXPECT_EQ(ReadAll(dir_ / L"x.hex"), ":020000040000FA\r\n:0400000001020304F2\r\n:00000001FF\r\n");
}

TEST_F(ExportCommands, SourceCodeExportHasNoOptionsButtonAndAnUntitledDocumentProposesItsCaption) {
  TDocument* doc = host_.AddDocument(L"Untitled1", "AB");
  host_.Activate(doc);
  String proposed;
  // Starts as true, so the check below fails if the step never reached the dialog.
  bool options = true;
  TScript script;
  script.Then([&] {
    HWND dlg = FindThreadDialog();
    HWND edit = dlg ? FindChild(dlg, L"Edit") : nullptr;
    if (!edit) return false;
    options = FindChild(dlg, L"Button", L"Export options...") != nullptr;
    proposed = WindowText(edit);
    return true;
  });
  script.Then(ChooseInFileDialog(dir_ / L"u.c"));
  ASSERT_TRUE(commands_.ExportToFile(TExportGroup::SourceCode, 2));
  EXPECT_FALSE(options);
  EXPECT_EQ(proposed, L"Untitled1.c");
  EXPECT_NE(ReadAll(dir_ / L"u.c").find("0x41, 0x42"), std::string::npos);
}

TEST_F(ExportCommands, TheDocumentsOwnFileIsRefusedUnderAnyName) {
  // This text has no leading address record, which the same export writes in the first test. An
  // export over the file would therefore show in the comparison.
  const std::string hex = ":0400000001020304F2\r\n:00000001FF\r\n";
  WriteAll(dir_ / L"firmware-image.hex", hex);
  TDocument* doc = host_.AddFileDocument(dir_ / L"firmware-image.hex");
  host_.Activate(doc);
  // Through the save dialog: the document's own name, proposed as it is.
  TScript script;
  script.Then(ChooseInFileDialog(dir_ / L"firmware-image.hex"));
  // Returns true whether or not a box was there, so the script does not wait for a question that
  // may not come. The save dialog itself is told apart by its edit field.
  script.Then([] {
    // The dialog's own overwrite question, if it asks.
    if (HWND box = FindThreadDialog(); box && !FindChild(box, L"Edit")) PostMessageW(box, WM_COMMAND, IDYES, 0);
    return true;
  });
  EXPECT_THROW(commands_.ExportToFile(TExportGroup::Records, 6), EHexExporterError);
  EXPECT_EQ(ReadAll(dir_ / L"firmware-image.hex"), hex);
  // The refusal comes as an exception, and the document must not stay locked after it.
  EXPECT_EQ(host_.Edit(doc)->DataStream()->LockCount(), 0);
  // Other spellings of the same file (the shell dialog would add its own
  // extension to an 8.3 name, so they go straight to the export).
  wchar_t shortName[MAX_PATH] = {};
  GetShortPathNameW((dir_ / L"firmware-image.hex").c_str(), shortName, MAX_PATH);
  // A hard link is the same file under an unrelated name, so comparing paths as text would not
  // find it.
  ASSERT_TRUE(CreateHardLinkW((dir_ / L"link.hex").c_str(), (dir_ / L"firmware-image.hex").c_str(), nullptr));
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  // The relative names in the loop resolve against the test's folder. The old directory is set
  // again afterwards, since Windows does not remove a folder that is a process's current
  // directory.
  SetCurrentDirectoryW(dir_.Path.c_str());
  for (const String& target : {String(shortName), String(L"link.hex"), String(L".\\FIRMWARE-IMAGE.HEX")}) {
    std::unique_ptr<TXmCustomHexExporter> exporter(ExportImportClasses[ExportClassIndex(TExportGroup::Records, 6)].CreateExporter());
    THexEditExportView view(host_.Edit(doc));
    exporter->HexEdit = &view;
    exporter->EndOffset = 3;
    // The callback tells the export whether the target belongs to an open document; each spelling
    // has to be recognised.
    EXPECT_THROW(RunFileExport(*exporter, target, [](const String& f) { return IsFileOpen(f); }), EHexExporterError)
        << StringToUtf8(target);
  }
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(ReadAll(dir_ / L"firmware-image.hex"), hex);
  EXPECT_EQ(host_.Edit(doc)->DataStream()->LockCount(), 0);
}

TEST_F(ExportCommands, ACancelledExportLeavesNoFile) {
  // Large enough for the run to report progress, which is where the scripted cancel takes effect.
  host_.Activate(host_.AddDocument(L"big", Pattern(400000)));
  TScriptedProgress progress;
  progress.CancelAt = 1;
  TProgressScope scope(&progress);
  TScript script;
  script.Then(ChooseInFileDialog(dir_ / L"big.s19"));
  // A cancel is a false result, not an exception, and the partly written file is removed.
  EXPECT_FALSE(commands_.ExportToFile(TExportGroup::Records, 3));
  EXPECT_FALSE(Exists(dir_ / L"big.s19"));
}

TEST_F(ExportCommands, AnImportOpensANewDocumentWithTheRecordsBytes) {
  // The record's address is 0010h, so its four bytes belong at offset 16. Its checksum is 100h -
  // (04 + 10 + 0A) = E2, in hexadecimal.
  WriteAll(dir_ / L"in.hex", ":0400100001020304E2\r\n:00000001FF\r\n");
  TDocument* before = host_.AddDocument(L"empty", "");
  host_.Activate(before);
  TScript script;
  script.Then(ChooseInFileDialog(dir_ / L"in.hex"));
  ASSERT_TRUE(commands_.Import(2));
  ASSERT_EQ(host_.Docs.size(), 2u);
  TDocument* doc = host_.Docs[1];
  EXPECT_EQ(host_.Active, doc);
  // The gap before the first record is filled with zeros: 16 of them, then 1, 2, 3, 4, which makes
  // 20 bytes.
  std::vector<uint8_t> expected(16, 0);
  for (uint8_t b : {1, 2, 3, 4}) expected.push_back(b);
  EXPECT_EQ(host_.Data(doc), expected);
  // The active document was empty, yet the import leaves it alone and opens a second one.
  EXPECT_TRUE(host_.Data(before).empty());
}

TEST_F(ExportCommands, CopyCommandsPutTheSelectionAndTheOffsetOnTheClipboard) {
  TDocument* doc = host_.AddDocument(L"doc", "ABCDEFGH");
  host_.Activate(doc);
  TXmHexEdit* edit = host_.Edit(doc);
  edit->SetSelStart(2);
  // Start 2 and length 3 select "CDE", the bytes 43, 44 and 45 that both copies have to contain.
  edit->SetSelLength(3);
  commands_.CopyAsSourceCode(2);
  EXPECT_NE(ClipboardUnicodeText().find(L"0x43, 0x44, 0x45"), String::npos) << StringToUtf8(ClipboardUnicodeText());
  commands_.CopyAsView(1);
  EXPECT_NE(ClipboardUnicodeText().find(L"43 44 45"), String::npos) << StringToUtf8(ClipboardUnicodeText());
  edit->SetSelStart(0x1A);  // past the end: clamped to 8
  edit->SetSelStart(7);
  commands_.CopyOffset();
  EXPECT_EQ(ClipboardUnicodeText(), L"7");
}
