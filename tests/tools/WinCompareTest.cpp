// The compare dialog on real files and a real MDI frame: opening, tiling,
// the first difference, the messages of searches that find nothing, the
// refusals, and documents that close.
#include "ToolsDialogsFixture.h"

#include "tools/Compare.h"
#include "tools/ToolsDialogsStrings.h"

using namespace toolsdialogstest;

namespace {

// The dialog is deleted in TearDown, before the members go, so it never outlives the host it
// reads. The host is declared after the folder and is therefore destroyed first, while the files
// its documents came from still have their folder.
class CompareDialog : public ::testing::Test {
 protected:
  void SetUp() override { f_ = GetFormCompare(host_); }
  void TearDown() override { delete f_; }
  // Types both sources, confirms, and answers the message box the
  // comparison shows (if any) once the dialog has closed.
  TModalResult Run(const String& first, const String& second, String* message = nullptr) {
    // Queued before ShowModal, which blocks until the script's click closes the dialog.
    TScript script;
    script.Do([&] {
      f_->ComboBoxFirstSource->SetText(first);
      f_->ComboBoxSecondSource->SetText(second);
      ClickButton(f_->ButtonOK);
    });
    const TModalResult r = f_->ShowModal();
    String text;
    // A test that expects a box must pass a message: without one nothing here would answer it. The
    // box gets a script of its own because it appears only after ShowModal has returned, and the
    // wait for it is limited to 15 seconds.
    if (message) {
      TScript answer;
      answer.Then(AnswerBox(text));
      WaitFor([&] { return answer.Finished(); }, 15000);
      *message = text;
    } else {
      Settle();
    }
    return r;
  }
  TTempFolder dir_;
  TTestHost host_;
  TExceptionCatcher catcher_;
  TFormCompare* f_ = nullptr;
};

// The fixed seed makes each call return the same bytes, so two files written from it are equal.
std::string Bytes5MB() { return Pattern(5 * 1000 * 1000, 7); }

}  // namespace

TEST_F(CompareDialog, IdenticalFilesAreReportedWithBothCaretsAtTheEnd) {
  WriteAll(dir_ / L"a.bin", Bytes5MB());
  WriteAll(dir_ / L"b.bin", Bytes5MB());
  String message;
  EXPECT_EQ(Run(dir_ / L"a.bin", dir_ / L"b.bin", &message), mrOk);
  EXPECT_EQ(message, L"The chosen files are identical.");
  ASSERT_EQ(host_.Docs.size(), 2u);
  for (TDocument* d : host_.Docs) {
    // With no difference to select, both carets end behind the last byte, at the size of the
    // files.
    EXPECT_EQ(host_.Edit(d)->SelStart(), 5000000);
    EXPECT_EQ(host_.Edit(d)->SelLength(), 0);
  }
  ASSERT_EQ(host_.Tiled.size(), 1u);
  EXPECT_FALSE(host_.Tiled[0].Horizontally);
  TScript answer;
  // GotoDifference shows its box before it returns, so the answer has to be waiting beforehand.
  // This search starts at the end and reports no further differences instead of identical files.
  answer.Then(AnswerBox(message));
  EXPECT_FALSE(f_->GotoDifference(false));
  EXPECT_EQ(message, LoadStr(SCompareNoFurther));
}

TEST_F(CompareDialog, ADifferenceIsSelectedInBothAndTheNextSearchFindsNoMore) {
  std::string changed = Bytes5MB();
  // Flipping one bit makes sure that the byte changes, whatever the pattern holds there, and that
  // the difference is one byte long.
  changed[3000000] ^= 0x10;
  WriteAll(dir_ / L"a.bin", Bytes5MB());
  WriteAll(dir_ / L"copy.bin", changed);
  // Arrangement 1 tiles the windows one above the other; the default, 0, puts them side by side.
  host_.Arrangement = 1;
  EXPECT_EQ(Run(dir_ / L"a.bin", dir_ / L"copy.bin"), mrOk);
  for (TDocument* d : host_.Docs) {
    EXPECT_EQ(host_.Edit(d)->SelStart(), 3000000);
    EXPECT_EQ(host_.Edit(d)->SelLength(), 1);
  }
  ASSERT_EQ(host_.Tiled.size(), 1u);
  EXPECT_TRUE(host_.Tiled[0].Horizontally);
  Settle();
  SaveScreenshot(host_.Frame->Handle(), L"CompareTiled");
  // The documents lie one above the other, the first on top.
  RECT a, b;
  GetWindowRect(host_.WindowOf(host_.Docs[0])->Handle(), &a);
  GetWindowRect(host_.WindowOf(host_.Docs[1])->Handle(), &b);
  EXPECT_EQ(a.bottom, b.top);
  String message;
  TScript answer;
  answer.Then(AnswerBox(message));
  // The search goes on behind the selected difference, or it would find the same byte again.
  // Failing, it moves the carets to the end, which is where the backward search below starts.
  EXPECT_FALSE(f_->GotoDifference(false));
  EXPECT_EQ(message, L"No further differences found.");
  EXPECT_EQ(host_.Edit(host_.Docs[0])->SelStart(), 5000000);
  // Backward from the end finds it again.
  EXPECT_TRUE(f_->GotoDifference(true));
  EXPECT_EQ(host_.Edit(host_.Docs[1])->SelStart(), 3000000);
}

TEST_F(CompareDialog, APrefixReportsTheSizesAndThenThatMoreDataFollows) {
  WriteAll(dir_ / L"long.bin", Pattern(1000));
  // The first 600 bytes are equal, so there is no differing byte to select and only the lengths
  // tell the files apart.
  WriteAll(dir_ / L"short.bin", Pattern(1000).substr(0, 600));
  String message;
  Run(dir_ / L"long.bin", dir_ / L"short.bin", &message);
  EXPECT_EQ(message, LoadStr(SCompareSizesDiffer));
  TScript answer;
  answer.Then(AnswerBox(message));
  EXPECT_FALSE(f_->GotoDifference(false));
  EXPECT_EQ(message, LoadStr(SCompareNoFurtherMoreData));
}

// The dialog outlives the hosts it serves: each get hands it the host it
// reads, whichever host was made last or has gone since.
TEST_F(CompareDialog, AKeptDialogReadsTheHostOfEachGet) {
  host_.AddDocument(L"mine", "1");
  // Shows the dialog, copies the names offered as first source and cancels. The list is read while
  // the dialog is up, so it shows which host the dialog is using.
  auto listed = [this] {
    std::vector<String> items;
    TScript script;
    script.Do([&] {
      for (int i = 0; i < f_->ComboBoxFirstSource->Items().Count(); ++i)
        items.push_back(f_->ComboBoxFirstSource->Items()[i]);
      f_->SetModalResult(mrCancel);
    });
    f_->ShowModal();
    return items;
  };
  {
    TTestHost other;
    other.AddDocument(L"theirs", "2");
    // The same dialog comes back for either host; only the host it reads is exchanged.
    EXPECT_EQ(GetFormCompare(host_), f_);
    EXPECT_EQ(listed(), std::vector<String>{L"mine"});
    EXPECT_EQ(GetFormCompare(other), f_);
    EXPECT_EQ(listed(), std::vector<String>{L"theirs"});
  }
  // The inner host has been destroyed by now, so the dialog must be given a living one before it
  // is shown again.
  EXPECT_EQ(GetFormCompare(host_), f_);
  EXPECT_EQ(listed(), std::vector<String>{L"mine"});
}

TEST_F(CompareDialog, TheSameFileTwiceIsRefusedBeforeAnythingIsTiled) {
  WriteAll(dir_ / L"same.bin", "0123456789");
  TDocument* doc = host_.AddFileDocument(dir_ / L"same.bin");
  wchar_t saved[MAX_PATH];
  // The relative name below is looked up in the current directory, so this is moved to the
  // temporary folder for the time of the dialog.
  GetCurrentDirectoryW(MAX_PATH, saved);
  SetCurrentDirectoryW(dir_.Path.c_str());
  TScript script;
  script.Do([&] {
    // A relative name and the full name in other letter case: one file.
    f_->ComboBoxFirstSource->SetText(L"same.bin");
    f_->ComboBoxSecondSource->SetText(UpperCase(dir_ / L"same.bin"));
    ClickButton(f_->ButtonOK);
  });
  // The refusal leaves the dialog open after the click on OK, so a second step has to close it.
  script.Do([&] { f_->SetModalResult(mrCancel); });
  EXPECT_EQ(f_->ShowModal(), mrCancel);
  // Restored before the assertions, as a failing ASSERT leaves the test at once. Windows also
  // cannot remove a folder that is a process's current directory.
  SetCurrentDirectoryW(saved);
  ASSERT_EQ(catcher_.Messages.size(), 1u);
  EXPECT_EQ(catcher_.Messages[0], L"Source- and target-filename are identical, choose different file names");
  EXPECT_TRUE(host_.Tiled.empty());
  // Still only the document opened above: the refused comparison has opened no second one for the
  // same file.
  EXPECT_EQ(host_.Docs, std::vector<TDocument*>{doc});
}

TEST_F(CompareDialog, BareNamesPickDocumentsByCaptionAndEmptyOrUnknownNamesAreRefused) {
  TDocument* untitled = host_.AddDocument(L"Untitled1", "abcdef");
  TDocument* other = host_.AddDocument(L"Untitled2", "abcxef");
  // Captions are matched without regard to letter case, and blanks around the name are dropped.
  EXPECT_EQ(f_->ResolveSource(L"untitled1").Document, untitled);
  EXPECT_EQ(f_->ResolveSource(L"untitled1").View, static_cast<TSelectableView*>(host_.Edit(untitled)));
  EXPECT_EQ(f_->ResolveSource(L" Untitled2 ").Document, other);
  try {
    f_->ResolveSource(L"nothing.bin");
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, L"There is no file named \"nothing.bin\"");
  }
  try {
    // Blanks alone count as an empty name, which has an error type of its own, apart from that of
    // a name that leads to no file.
    f_->ResolveSource(L"  ");
    FAIL();
  } catch (const ECompareError& e) {
    EXPECT_EQ(e.Message, LoadStr(SCompareNameEmpty));
  }
  EXPECT_THROW(f_->ResolveSource(dir_ / L"missing.bin"), EFOpenError);
  EXPECT_EQ(Run(L"Untitled1", L"Untitled2"), mrOk);
  // The texts abcdef and abcxef first differ at offset 3, d against x, and agree again after that
  // one byte.
  EXPECT_EQ(host_.Edit(untitled)->SelStart(), 3);
  EXPECT_EQ(host_.Edit(other)->SelLength(), 1);
}

TEST_F(CompareDialog, AClosedDocumentIsForgotten) {
  TDocument* a = host_.AddDocument(L"A", "abcdef");
  TDocument* b = host_.AddDocument(L"B", "abcxef");
  // No message is passed, because a difference is found and no box appears.
  Run(L"A", L"B");
  EXPECT_TRUE(f_->CanFindDifference());
  host_.Close(b);  // the document is freed: the dialog hears of it
  EXPECT_FALSE(f_->CanFindDifference());
  EXPECT_EQ(f_->SecondDocument(), nullptr);
  EXPECT_EQ(f_->FirstDocument(), a);
  // With one document gone the search just returns false. It must not show a box here, as no
  // script is waiting to answer one.
  EXPECT_FALSE(f_->GotoDifference(false));
  host_.Close(a);
  EXPECT_EQ(f_->FirstDocument(), nullptr);
}

TEST_F(CompareDialog, ADocumentWhoseDataIsReplacedIsComparedAsItIsNow) {
  // The edit control frees its stream when it takes a new one (a refresh or
  // a reload); the comparison reads the new one.
  TDocument* a = host_.AddDocument(L"A", "abcdefghij");
  TDocument* b = host_.AddDocument(L"B", "abcdefghij");
  String message;
  Run(L"A", L"B", &message);
  EXPECT_EQ(message, L"The chosen files are identical.");
  struct Case {
    const char* What;
    std::string NewBytes;  // the first document's data from now on
    bool Found;
    int64_t At;  // the difference, or where both carets end
  };
  // The second document stays abcdefghij throughout. The X replaces f at offset 5 in the first
  // case and b at offset 1 in the second, where the two extra bytes at the end must not matter.
  const Case cases[] = {
      {"a byte changed", "abcdeXghij", true, 5},
      {"grown, with an earlier change", "aXcdefghijkl", true, 1},
      {"emptied", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto* m = new TMemoryStream();
    if (!c.NewBytes.empty()) m->WriteBuffer(c.NewBytes.data(), static_cast<int64_t>(c.NewBytes.size()));
    // The document takes new data, as a reload gives it.
    a->SourceStream = m;
    // Setting SourceStream alone is not enough: this call hands the new stream to the edit
    // control.
    a->AttachSource(eaRead | eaWrite | eaResize);
    // The search starts from the carets. The first case leaves them at 5, beyond the difference at
    // 1 that the second case has to find.
    host_.Edit(a)->SetSelStart(0);
    host_.Edit(b)->SetSelStart(0);
    // An emptied document leaves nothing to search, so the command must be off and the case ends
    // here.
    ASSERT_EQ(f_->CanFindDifference(), !c.NewBytes.empty());
    if (!c.Found) continue;
    EXPECT_TRUE(f_->GotoDifference(false));
    EXPECT_EQ(host_.Edit(a)->SelStart(), c.At);
    EXPECT_EQ(host_.Edit(b)->SelStart(), c.At);
  }
}

TEST_F(CompareDialog, TilingGivesTheOddPixelToTheSecondWindow) {
  TCustomForm* a = host_.WindowOf(host_.AddDocument(L"A", "a"));
  TCustomForm* b = host_.WindowOf(host_.AddDocument(L"B", "b"));
  RECT client;
  host_.Frame->SetClientSize(800, 601);
  // The sizes are measured, not assumed, as the frame decides how much room its MDI client area
  // gets. A height of 601 would give 300 to the first window and 301 to the second.
  GetClientRect(host_.Frame->ClientHandle(), &client);
  for (bool horizontally : {true, false}) {
    // The second pass starts from the windows as the first pass left them, so both position and
    // size must be set anew.
    TileTwoMDIChildren(host_.Frame, a, b, horizontally);
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(a->Top(), 0);
    if (horizontally) {
      EXPECT_EQ(a->Height(), client.bottom / 2);
      EXPECT_EQ(b->Top(), client.bottom / 2);
      EXPECT_EQ(b->Height(), client.bottom - client.bottom / 2);
      EXPECT_EQ(b->Width(), client.right);
    } else {
      EXPECT_EQ(a->Width(), client.right / 2);
      EXPECT_EQ(b->Left(), client.right / 2);
      EXPECT_EQ(b->Width(), client.right - client.right / 2);
    }
    // The first ends on top.
    EXPECT_EQ(GetWindow(host_.Frame->ClientHandle(), GW_CHILD), a->Handle());
  }
}

TEST_F(CompareDialog, TheArrangementAndScopeAreKeptByTheMainWindow) {
  // Changed after SetUp has already fetched the dialog, so the values can reach the controls only
  // if they are read when it is shown.
  host_.Arrangement = 1;
  host_.Scope = 1;
  TScript script;
  script.Do([&] {
    EXPECT_EQ(f_->GroupBoxWindowArrangement->ItemIndex(), 1);
    EXPECT_EQ(f_->RadioGroupScope->ItemIndex(), 1);
    SaveScreenshot(f_->Handle(), L"CompareDialog");
    f_->GroupBoxWindowArrangement->SetItemIndex(0);
    f_->RadioGroupScope->SetItemIndex(0);
    ClickButton(f_->ButtonCancel);
  });
  EXPECT_EQ(f_->ShowModal(), mrCancel);
  // Both choices go back to the host although the dialog was cancelled.
  EXPECT_EQ(host_.Arrangement, 0);
  EXPECT_EQ(host_.Scope, 0);
}
