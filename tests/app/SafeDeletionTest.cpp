// The secure wipe through its dialog on real files: the file dialog with its
// "&Delete..." button, the two questions, documents of the files, the recent
// files, and every way the user can say no.
#include "tools/ToolsDialogsFixture.h"

#include <algorithm>

#include "app/SafeDeletion.h"
#include "tools/ToolsDialogsStrings.h"

using namespace toolsdialogstest;

namespace {

class SafeDeletion : public ::testing::Test {
 protected:
  void TearDown() override { delete GetFormSafeDeletion(); }
  // Runs the wipe of the files while the script answers its questions;
  // the error it ends with, if any.
  String WipeWith(TScript& script, const std::vector<String>& files) {
    TFormSafeDeletion* f = GetFormSafeDeletion();
    f->Files = files;
    String error;
    try {
      f->Wipe();
    } catch (const Exception& e) {
      error = e.Message;
    }
    EXPECT_TRUE(script.Finished()) << "a question was not asked";
    EXPECT_FALSE(script.TimedOut());
    return error;
  }
  TTempFolder dir_;
  TTestHost host_;
  TExceptionCatcher catcher_;
};

TEST_F(SafeDeletion, CancellingTheFileDialogShowsNothingElse) {
  TFormSafeDeletion* f = GetFormSafeDeletion();
  bool deleteButton = false;
  bool formShown = false;
  TScript script;
  script.Then([&] {
    HWND dlg = FindThreadDialog();
    if (!dlg) return false;
    deleteButton = FindChild(dlg, L"Button", L"&Delete...") != nullptr;
    formShown = f->Visible();
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(deleteButton) << "the file dialog's OK button is not \"&Delete...\"";
  EXPECT_FALSE(formShown);
  EXPECT_FALSE(f->Visible());
}

TEST_F(SafeDeletion, AChosenFileIsWipedAndLeavesTheRecentFiles) {
  const String victim = dir_ / L"victim.bin";
  const String other = dir_ / L"other.bin";
  WriteAll(victim, std::string(3000, 'v'));
  WriteAll(other, "stays");
  host_.Recent = {other, victim};
  TFormSafeDeletion* f = GetFormSafeDeletion();
  bool checkBoxLocked = false;
  String question;
  TScript script;
  script.Then(ChooseInFileDialog(victim))
      .Then([&] { return f->Visible() && f->IsModal(); })
      .Do([&] {
        checkBoxLocked = f->CheckBoxDirectWriteIrrevocably->Checked() && !f->CheckBoxDirectWriteIrrevocably->Enabled() &&
                         f->CheckBoxDirectWriteIrrevocably->Visible();
        f->ButtonDoDSanitizingClick();
        ClickButton(f->ButtonOK);
      })
      .Then(AnswerBox(question, IDOK));
  EXPECT_EQ(f->ShowModal(), mrOk);
  // The wipe runs from a message posted as the dialog closed.
  for (const uint64_t end = GetTickCount64() + 20000; Exists(victim) && GetTickCount64() < end;)
    Application->ProcessMessages();
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(checkBoxLocked);
  EXPECT_EQ(f->Passes().size(), 3u);
  EXPECT_EQ(question, L"The following files will be deleted irrevocably!\r\n\"" + victim + L"\"");
  EXPECT_FALSE(Exists(victim));
  EXPECT_EQ(ReadAll(other), "stays");
  EXPECT_EQ(host_.Recent, std::vector<String>{other});
  EXPECT_TRUE(catcher_.Messages.empty());
  EXPECT_FALSE(f->Busy());
}

// Each way of saying no, or of a document that will not go, leaves every
// file with its bytes.
TEST_F(SafeDeletion, NoAtAnyQuestionOrARefusedCloseWipesNothing) {
  struct TCase {
    const char* What;
    bool OpenAsDocument;
    int FirstAnswer;
    int SecondAnswer;  // 0: no second question
    bool RefuseClose;
    bool DocumentStays;
  };
  const TCase cases[] = {
      {"cancel at the warning", false, IDCANCEL, 0, false, false},
      {"open document, cancel at the warning", true, IDCANCEL, 0, false, true},
      {"open document, cancel", true, IDOK, IDCANCEL, false, true},
      {"open document refuses to close", true, IDOK, IDOK, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const String a = dir_ / L"a.bin", b = dir_ / L"b.bin";
    WriteAll(a, "first file");
    WriteAll(b, "second file");
    TDocument* doc = c.OpenAsDocument ? host_.AddFileDocument(b) : nullptr;
    host_.RefuseClose = c.RefuseClose;
    String first, second;
    TScript script;
    script.Then(AnswerBox(first, c.FirstAnswer));
    if (c.SecondAnswer) script.Then(AnswerBox(second, c.SecondAnswer));
    const String error = WipeWith(script, {a, b});
    EXPECT_EQ(ReadAll(a), "first file");
    EXPECT_EQ(ReadAll(b), "second file");
    if (c.SecondAnswer) {
      EXPECT_EQ(second, L"Some files that should be deleted are still opened in Kov. Should they be closed and the "
                        L"deletion begin?");
    }
    // A document that stays is named in the error that ends the run.
    if (c.RefuseClose)
      EXPECT_NE(error.find(b), String::npos) << StringToUtf8(error);
    else
      EXPECT_EQ(error, L"");
    if (doc) {
      EXPECT_EQ(std::count(host_.Docs.begin(), host_.Docs.end(), doc), c.DocumentStays ? 1 : 0);
      host_.RefuseClose = false;
      host_.Close(doc);
    }
    EXPECT_FALSE(GetFormSafeDeletion()->Busy());
  }
}

TEST_F(SafeDeletion, AnOpenDocumentIsClosedWhenTheUserAgrees) {
  const String a = dir_ / L"open.bin";
  WriteAll(a, std::string(500, 'o'));
  TDocument* doc = host_.AddFileDocument(a);
  String first, second;
  TScript script;
  script.Then(AnswerBox(first, IDOK)).Then(AnswerBox(second, IDOK));
  EXPECT_EQ(WipeWith(script, {a}), L"");
  EXPECT_EQ(std::count(host_.Docs.begin(), host_.Docs.end(), doc), 0);
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(catcher_.Messages.empty());
}

}  // namespace
