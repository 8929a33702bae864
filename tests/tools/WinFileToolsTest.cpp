// Split and concatenate on real files through their dialogs: every byte in
// one part after "No", outputs refused however their names are spelt
// (relative, hard link, 8.3), files held by documents, and cancels; the
// wipe on real files.
#include "ToolsDialogsFixture.h"

#include "tools/Concat.h"
#include "tools/SplitFile.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/WinXmToolFileSystem.h"
#include "gui/GdiGuards.h"
#include "toolbar/TBCaptionGlyphs.h"

using namespace toolsdialogstest;

namespace {

// Waits for one of the program's message dialogs (a form with a "Message"
// label), keeps its text and closes it with the result.
std::function<bool()> AnswerMessageDlg(String& text, TModalResult result) {
  // The text is captured by reference, so the caller's string has to outlive the script. Returning
  // false keeps the step waiting.
  return [&text, result] {
    TCustomForm* f = Screen->ActiveForm();
    auto* label = f ? dynamic_cast<TLabel*>(f->FindComponent(L"Message")) : nullptr;
    // A modal result ends only a form that is running modally, so a form that is not there yet is
    // waited for.
    if (!label || !f->IsModal()) return false;
    // Read before the result is set, as the form may close and be freed after that.
    text = label->Caption();
    f->SetModalResult(result);
    return true;
  };
}

// Gives an empty string on failure, and the long name again where the file has no 8.3 name; a
// caller has to check for both.
String ShortName(const String& name) {
  wchar_t buf[MAX_PATH] = {};
  GetShortPathNameW(name.c_str(), buf, MAX_PATH);
  return buf;
}

class FileToolDialogs : public ::testing::Test {
 protected:
  void SetUp() override { GetCurrentDirectoryW(MAX_PATH, savedDir_); }
  // TearDown runs before the members are destroyed, so the temporary folder is no longer the
  // current directory when dir_ goes.
  void TearDown() override { SetCurrentDirectoryW(savedDir_); }
  // Fills the split dialog for `file` in parts of `bytes` bytes.
  void FillSplit(TFormSplitFile* f, const String& file, const String& base, int64_t bytes, bool prompt = false) {
    f->ComboBoxSplitFileName->SetText(file);
    f->EditPartialFileName->SetText(base);
    // Item 0 is the custom size. It is applied before the number is set because the other presets
    // put in their own number and disable the box.
    f->ComboBoxMaxFileSize->SetItemIndex(0);
    f->ApplyPreset();
    f->EditMaxFileSize->SetIntValue(bytes);
    // Unit 0 counts in bytes, so the number set above is the part size itself.
    f->ComboBoxFileSizeUnit->SetItemIndex(0);
    f->RadioGroupNaming->SetItemIndex(prompt ? 1 : 0);
  }
  TTempFolder dir_;
  TTestHost host_;
  TExceptionCatcher catcher_;
  wchar_t savedDir_[MAX_PATH] = {};
};

}  // namespace

TEST_F(FileToolDialogs, SplitAnswersNoWithAnotherNameAndKeepsEveryByte) {
  // 2500 bytes in parts of 1000 make three files of 1000, 1000 and 500 bytes.
  const std::string source = Pattern(2500, 5);
  WriteAll(dir_ / L"src.bin", source);
  // Only the second part's name is taken, so the question comes in the middle of the split, after
  // part1.bin.
  WriteAll(dir_ / L"part2.bin", "keep me");
  String question;
  TScript script;
  TFormSplitFile* f = nullptr;
  // Runs once the dialog is up: ExecuteSplitFile below shows it and returns only when it closes,
  // so every action is queued beforehand.
  script.Do([&] {
    f = FormSplitFileInstance();
    FillSplit(f, dir_ / L"src.bin", dir_ / L"part.bin", 1000);
    SaveScreenshot(f->Handle(), L"SplitFile");
    ClickButton(f->ButtonOK);
  });
  script.Then(AnswerMessageDlg(question, mrNo));
  // Answering "No" leads to a file dialog for another name, which this step fills in.
  script.Then(ChooseInFileDialog(dir_ / L"other.bin"));
  EXPECT_TRUE(ExecuteSplitFile(host_));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(question, L"Overwrite the file \"" + (dir_ / L"part2.bin") + L"\"?");
  EXPECT_EQ(ReadAll(dir_ / L"part2.bin"), "keep me");
  // The other name replaces part2.bin alone: the third part goes back to the numbered names, and
  // the three joined give the source again.
  EXPECT_EQ(ReadAll(dir_ / L"part1.bin") + ReadAll(dir_ / L"other.bin") + ReadAll(dir_ / L"part3.bin"),
            source);
  EXPECT_EQ(FormSplitFileInstance(), nullptr);  // freed when closed
}

TEST_F(FileToolDialogs, CancellingTheOtherNameEndsTheSplitWithTheDialogOpen) {
  WriteAll(dir_ / L"src.bin", Pattern(2500));
  WriteAll(dir_ / L"part2.bin", "keep me");
  String question;
  bool stillOpen = false;
  TScript script;
  script.Do([&] {
    FillSplit(FormSplitFileInstance(), dir_ / L"src.bin", dir_ / L"part.bin", 1000);
    ClickButton(FormSplitFileInstance()->ButtonOK);
  });
  script.Then(AnswerMessageDlg(question, mrNo));
  // Cancels the file dialog that follows the "No". The message is posted, so the step returns
  // without waiting for the dialog to close.
  script.Then([] {
    HWND dlg = FindThreadDialog();
    if (!dlg) return false;
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  // Waits until the file dialog is gone before looking at the form. The form then has to be closed
  // here, or ExecuteSplitFile would never return.
  script.Then([&] {
    if (FindThreadDialog()) return false;
    stillOpen = FormSplitFileInstance()->Visible();
    FormSplitFileInstance()->SetModalResult(mrCancel);
    return true;
  });
  EXPECT_FALSE(ExecuteSplitFile(host_));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(ReadAll(dir_ / L"part2.bin"), "keep me");
  // The cancel ends the whole split, not just the second part, so the third is never started.
  EXPECT_FALSE(Exists(dir_ / L"part3.bin"));
}

TEST_F(FileToolDialogs, APartThatWouldBeTheSourceOrADocumentsFileIsRefusedUntouched) {
  // 700 bytes fit into one part of 1000, so each case writes a single file and its name is easy to
  // foresee.
  const std::string source = Pattern(700, 2);
  WriteAll(dir_ / L"s1.bin", source);
  WriteAll(dir_ / L"doc1.bin", "document");
  // The base LINK.BIN gives LINK1.BIN, which Windows finds as link1.bin because it ignores case,
  // and that is the source's data under a second name.
  ASSERT_TRUE(CreateHardLinkW((dir_ / L"link1.bin").c_str(), (dir_ / L"s1.bin").c_str(), nullptr));
  host_.AddFileDocument(dir_ / L"doc1.bin");
  // Lets the bare base name "s.bin" in the first case resolve to s1.bin in the test's folder.
  SetCurrentDirectoryW(dir_.Path.c_str());
  struct TCase {
    String file, base;
  };
  // One part each: its name is the base name with "1".
  const TCase cases[] = {
      {dir_ / L"s1.bin", L"s.bin"},            // the source, relative
      {dir_ / L"s1.bin", dir_ / L"LINK.BIN"},  // the source through a hard link
      {dir_ / L"s1.bin", dir_ / L"doc.bin"},   // an open document's file
  };
  for (const TCase& c : cases) {
    // The catcher lives for the whole test, so the messages of the previous case have to go before
    // this one is counted.
    catcher_.Messages.clear();
    TScript script;
    script.Do([&] {
      FillSplit(FormSplitFileInstance(), c.file, c.base, 1000);
      ClickButton(FormSplitFileInstance()->ButtonOK);
    });
    // The refusal leaves the dialog open, so a second step has to close it.
    script.Do([&] { FormSplitFileInstance()->SetModalResult(mrCancel); });
    EXPECT_FALSE(ExecuteSplitFile(host_));
    ASSERT_EQ(catcher_.Messages.size(), 1u) << StringToUtf8(c.base);
    EXPECT_EQ(ReadAll(dir_ / L"s1.bin"), source);
    EXPECT_EQ(ReadAll(dir_ / L"doc1.bin"), "document");
  }
}

TEST_F(FileToolDialogs, ASourceOpenAsADocumentIsSplitAndPresetsShowTheirSize) {
  const std::string source = Pattern(3000, 4);
  WriteAll(dir_ / L"src.bin", source);
  host_.Activate(host_.AddFileDocument(dir_ / L"src.bin"));
  // One look at the dialog's size fields. The brace lists below fill it by position, so their
  // order has to match the members.
  struct TShown {
    String File, Number;
    int Unit;
    bool Enabled;
  } custom{}, floppy{}, zip{};
  TScript script;
  script.Do([&] {
    TFormSplitFile* f = FormSplitFileInstance();
    // Taken before anything is touched, so it shows what the dialog proposes by itself: the active
    // document's file and a custom size of 0.
    custom = {f->ComboBoxSplitFileName->GetText(), f->EditMaxFileSize->GetText(), f->ComboBoxFileSizeUnit->ItemIndex(),
              f->EditMaxFileSize->Enabled()};
    f->ComboBoxMaxFileSize->SetItemIndex(2);
    f->ApplyPreset();
    floppy = {L"", f->EditMaxFileSize->GetText(), f->ComboBoxFileSizeUnit->ItemIndex(), f->EditMaxFileSize->Enabled()};
    f->ComboBoxMaxFileSize->SetItemIndex(3);
    f->ApplyPreset();
    zip = {L"", f->EditMaxFileSize->GetText(), f->ComboBoxFileSizeUnit->ItemIndex(), f->EditMaxFileSize->Enabled()};
    // Goes back to the custom size after the presets, so the 3000 bytes are split into three parts
    // of 1000 and not by the last preset.
    FillSplit(f, dir_ / L"src.bin", dir_ / L"p.bin", 1000);
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteSplitFile(host_));
  EXPECT_EQ(custom.File, dir_ / L"src.bin");  // the active document's file
  EXPECT_EQ(custom.Number, L"0");
  EXPECT_EQ(custom.Unit, 1);
  EXPECT_TRUE(custom.Enabled);
  // A preset fixes number and unit together and disables the number box, while the custom size
  // leaves it open for input.
  EXPECT_EQ(floppy.Number, L"1440");
  EXPECT_EQ(floppy.Unit, 1);
  EXPECT_FALSE(floppy.Enabled);
  EXPECT_EQ(zip.Number, L"100");
  EXPECT_EQ(zip.Unit, 2);
  EXPECT_EQ(ReadAll(dir_ / L"p1.bin") + ReadAll(dir_ / L"p2.bin") + ReadAll(dir_ / L"p3.bin"), source);
}

TEST_F(FileToolDialogs, SplitValidationMessagesKeepTheDialogOpen) {
  WriteAll(dir_ / L"src.bin", "abc");
  struct TCase {
    String file, base;
    int64_t size;
    String message;
  };
  // Each case spoils one entry and keeps the others valid, so the message can come from that entry
  // alone: a missing source, a missing folder, a character not allowed in a name, a size of zero.
  const TCase cases[] = {
      {dir_ / L"none.bin", dir_ / L"p.bin", 10,
       L"The file that is to be split \"" + (dir_ / L"none.bin") + L"\" does not exist"},
      {dir_ / L"src.bin", dir_ / L"nofolder\\p.bin", 10, LoadStr(SSplitPathInvalid)},
      {dir_ / L"src.bin", dir_ / L"p?.bin", 10, LoadStr(SSplitPrefixInvalid)},
      {dir_ / L"src.bin", dir_ / L"p.bin", 0, LoadStr(SSplitSizeZero)},
  };
  for (const TCase& c : cases) {
    catcher_.Messages.clear();
    TScript script;
    script.Do([&] {
      FillSplit(FormSplitFileInstance(), c.file, c.base, c.size);
      ClickButton(FormSplitFileInstance()->ButtonOK);
    });
    // As the failed check keeps the dialog open, it is closed here with a cancel and the command
    // returns false.
    script.Do([&] { FormSplitFileInstance()->SetModalResult(mrCancel); });
    EXPECT_FALSE(ExecuteSplitFile(host_));
    ASSERT_EQ(catcher_.Messages.size(), 1u);
    EXPECT_EQ(catcher_.Messages[0], c.message);
  }
}

TEST_F(FileToolDialogs, ConcatenatesAfterConfirmingTheOverwriteAndEditsItsList) {
  // Three different sizes and patterns, so a lost, repeated or swapped piece shows in the joined
  // result. The last is exactly 128 KiB, the first no multiple of 64 KiB.
  const std::string a = Pattern(200000, 1), b = Pattern(10, 2), c = Pattern(131072, 3);
  WriteAll(dir_ / L"a", a);
  WriteAll(dir_ / L"b", b);
  WriteAll(dir_ / L"c", c);
  WriteAll(dir_ / L"out", "old");
  String question;
  std::vector<String> afterEdits;
  TScript script;
  script.Do([&] {
    TFormConcat* f = FormConcatInstance();
    // The list takes x although no such file exists. It is removed again before OK is clicked.
    f->AddFiles({dir_ / L"b", dir_ / L"a", dir_ / L"x", dir_ / L"c"});
    // The list is b, a, x, c with a selected. The first move gives a, b, x, c and the selection
    // goes along to the top, so the second move changes nothing.
    f->ListBoxFiles->SetItemIndex(1);
    f->MoveSelected(-1);  // a before b
    f->MoveSelected(-1);  // nothing at the top
    // Index 2 is x. Deleting it leaves a, b, c, and the selection stays at index 2, which is now
    // c.
    f->ListBoxFiles->SetItemIndex(2);
    f->DeleteSelected();  // x goes; c is selected now
    afterEdits = f->Files();
    // The selected index is added as a last string, so one comparison covers both the order and
    // the selection.
    afterEdits.push_back(IntToStr(static_cast<int64_t>(f->ListBoxFiles->ItemIndex())));
    f->EditOutputFilename->SetText(dir_ / L"out");
    SaveScreenshot(f->Handle(), L"Concat");
    ClickButton(f->ButtonOK);
  });
  script.Then(AnswerBox(question, IDYES));
  EXPECT_TRUE(ExecuteConcat(host_));
  EXPECT_EQ(afterEdits, (std::vector<String>{dir_ / L"a", dir_ / L"b", dir_ / L"c", L"2"}));
  EXPECT_EQ(question, L"The output file \"" + (dir_ / L"out") + L"\" already exists.\r\nOverwrite the file?");
  // The bytes follow the edited list and not the order of adding, and nothing of "old" is left.
  EXPECT_EQ(ReadAll(dir_ / L"out"), a + b + c);
}

// The move buttons show arrows of the system's symbol font: their captions
// are drawn in that font (asked for with the default character set, Wine
// gave a text font, whose "5" and "6" showed).
TEST_F(FileToolDialogs, TheMoveButtonsShowTheSymbolFontsArrows) {
  if (!SystemHasCaptionGlyphFont()) GTEST_SKIP() << "the system has no symbol font here";
  std::vector<std::pair<String, int>> fonts;
  TScript script;
  script.Do([&] {
    TFormConcat* f = FormConcatInstance();
    for (TButton* b : {f->ButtonMoveUp, f->ButtonMoveDown}) {
      const TMemoryDC dc;
      // Selecting the font makes Windows choose a real one. The face and character set read below
      // are those actually used, which can differ from the ones asked for.
      const TSelectedObject font(dc, b->Font()->Handle());
      wchar_t face[LF_FACESIZE] = {};
      GetTextFaceW(dc, LF_FACESIZE, face);
      fonts.emplace_back(face, GetTextCharset(dc));
    }
    EXPECT_EQ(f->ButtonMoveUp->Caption(), L"5");
    EXPECT_EQ(f->ButtonMoveDown->Caption(), L"6");
    // The test needs only the open dialog, so it cancels and the command returns false.
    ClickButton(f->ButtonCancel);
  });
  EXPECT_FALSE(ExecuteConcat(host_));
  // The captions "5" and "6" are arrows only in this font with the symbol character set, so both
  // buttons are held to the pair.
  const std::pair<String, int> marlett{L"Marlett", SYMBOL_CHARSET};
  EXPECT_EQ(fonts, (std::vector<std::pair<String, int>>{marlett, marlett}));
}

TEST_F(FileToolDialogs, AnOutputThatIsAnInputOrADocumentsFileIsRefusedUntouched) {
  WriteAll(dir_ / L"input-with-a-long-name.bin", "input");
  WriteAll(dir_ / L"other.bin", "other");
  WriteAll(dir_ / L"doc.bin", "document");
  ASSERT_TRUE(CreateHardLinkW((dir_ / L"hard.bin").c_str(), (dir_ / L"input-with-a-long-name.bin").c_str(), nullptr));
  host_.AddFileDocument(dir_ / L"doc.bin");
  SetCurrentDirectoryW(dir_.Path.c_str());
  const String shortName = ShortName(dir_ / L"input-with-a-long-name.bin");
  // The first input by a relative name, the same input through a hard link, and an open document's
  // file by a relative path.
  std::vector<String> outputs = {L"input-with-a-long-name.bin", dir_ / L"hard.bin", L".\\doc.bin"};
  // Where the system gives no separate 8.3 name the test fails openly, so that this case is not
  // skipped unnoticed.
  if (!shortName.empty() && !SameText(shortName, dir_ / L"input-with-a-long-name.bin")) outputs.push_back(shortName);
  else ADD_FAILURE() << "no 8.3 name here";
  for (const String& output : outputs) {
    catcher_.Messages.clear();
    String question;
    TScript script;
    script.Do([&] {
      TFormConcat* f = FormConcatInstance();
      f->AddFiles({dir_ / L"input-with-a-long-name.bin", dir_ / L"other.bin"});
      f->EditOutputFilename->SetText(output);
      ClickButton(f->ButtonOK);
    });
    // The overwrite question comes before the refusal: even after "Yes" an input or a document's
    // file must not be written.
    script.Then(AnswerBox(question, IDYES));  // the output exists
    script.Do([&] { FormConcatInstance()->SetModalResult(mrCancel); });
    EXPECT_FALSE(ExecuteConcat(host_));
    // Exactly one message for each spelling, and both files are then compared to show that they
    // were refused before being opened for overwriting.
    ASSERT_EQ(catcher_.Messages.size(), 1u) << StringToUtf8(output);
    EXPECT_EQ(ReadAll(dir_ / L"input-with-a-long-name.bin"), "input");
    EXPECT_EQ(ReadAll(dir_ / L"doc.bin"), "document");
  }
}

TEST_F(FileToolDialogs, ACancelledConcatenationKeepsTheDialogOpen) {
  WriteAll(dir_ / L"a", Pattern(400000));
  TScriptedProgress progress;
  progress.CancelAt = 1;
  // The scope puts the scripted progress in place for the whole command, so it has to outlive
  // ExecuteConcat.
  TProgressScope scope(&progress);
  bool open = false;
  TScript script;
  script.Do([&] {
    FormConcatInstance()->AddFiles({dir_ / L"a"});
    FormConcatInstance()->EditOutputFilename->SetText(dir_ / L"out");
    ClickButton(FormConcatInstance()->ButtonOK);
  });
  // The cancelled run comes back to the open dialog. Its state is noted before the step closes it.
  script.Do([&] {
    open = FormConcatInstance()->Visible();
    FormConcatInstance()->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(ExecuteConcat(host_));
  EXPECT_TRUE(open);
  EXPECT_TRUE(catcher_.Messages.empty());  // a cancel is silent
  // A cancelled concatenation does not delete its output, unlike a cancelled export; here the file
  // already has its full length.
  EXPECT_EQ(ReadAll(dir_ / L"out").size(), 400000u);
}

TEST_F(FileToolDialogs, WipedFilesAreOverwrittenAndGoneAndALockedOneStays) {
  WriteAll(dir_ / L"one.bin", "0123456789");
  WriteAll(dir_ / L"two.bin", std::string(20, 'x'));
  WriteAll(dir_ / L"held.bin", "held");
  // A second name of one.bin shows what the passes wrote before the file
  // was truncated.
  ASSERT_TRUE(CreateHardLinkW((dir_ / L"view.bin").c_str(), (dir_ / L"one.bin").c_str(), nullptr));
  TWinToolFileSystem fs;
  std::string seen;
  int passes = 0;
  // Stands in for the real overwriting. The range is inclusive, so a file of 10 bytes comes as 0
  // to 9, and the progress adds up over the passes: 10, 20, 30.
  const TWipeFill fill = [&](TStream* stream, int64_t first, int64_t last,
                             const std::function<void(int64_t)>& onProgress) {
    for (int pass = 0; pass < 3; ++pass) {
      stream->SetPosition(first);
      // Each pass writes its own letter, A, B and then C, so the content left behind tells which
      // pass was the last.
      const std::string bytes(static_cast<size_t>(last - first + 1), static_cast<char>('A' + pass));
      stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      onProgress((pass + 1) * (last - first + 1));
    }
    // Looks at the first file only, while its stream is still open. Reading through the second
    // name shows the bytes before the wipe goes on to truncate the file.
    if (seen.empty()) {
      seen = ReadAll(dir_ / L"view.bin");
    }
    // Goes up once for each call, so it counts the files filled and not the three rounds inside: 2
    // at the end.
    ++passes;
  };
  std::vector<String> wiped;
  WipeFiles(fs, {dir_ / L"one.bin", dir_ / L"two.bin"}, 3, fill, [&](const String& f) { wiped.push_back(f); });
  EXPECT_EQ(seen, "CCCCCCCCCC");
  EXPECT_EQ(passes, 2);
  // The callback names each wiped file once, in the order given.
  EXPECT_EQ(wiped, (std::vector<String>{dir_ / L"one.bin", dir_ / L"two.bin"}));
  EXPECT_FALSE(Exists(dir_ / L"one.bin"));
  EXPECT_FALSE(Exists(dir_ / L"two.bin"));
  EXPECT_EQ(ReadAll(dir_ / L"view.bin"), "");  // the data went with the truncation
  // Only the link and the held file are left: no renamed copy stays behind.
  int files = 0;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((dir_ / L"*").c_str(), &fd);
  do {
    // The pattern also finds the folder's own "." and ".." entries, which are left out as
    // directories.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  // These are view.bin, now empty, and held.bin. A file renamed during the wipe and not deleted
  // would make it three.
  EXPECT_EQ(files, 2);

  // A file another program holds open without sharing its writes cannot be
  // wiped: the error passes on and the file keeps its bytes.
  HANDLE held = CreateFileW((dir_ / L"held.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The handle above shares reading only, so opening the file for writing fails before any pass
  // could change it.
  EXPECT_THROW(WipeFiles(fs, {dir_ / L"held.bin"}, 3, fill, nullptr), EFOpenError);
  CloseHandle(held);
  EXPECT_EQ(ReadAll(dir_ / L"held.bin"), "held");
}
