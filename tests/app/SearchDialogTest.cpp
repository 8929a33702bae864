// The find and replace dialogs over real document windows: patterns from
// every frame, continued searches, "Search all" into the result list,
// replacing with undo, prompting, and the ends of every run.
#include <algorithm>

#include "app/Replace.h"
#include "app/SearchCommands.h"
#include "app/SearchResultsList.h"
#include "app/SearchSession.h"
#include "app/SearchStrings.h"
#include "gui/GuiStrings.h"
#include "hexedit/DocumentTestHost.h"

namespace {

using namespace doctest;

// Puts `bytes` at the given offsets of a zero-filled buffer.
std::vector<uint8_t> Data(size_t size, std::initializer_list<std::pair<size_t, std::vector<uint8_t>>> at) {
  std::vector<uint8_t> v(size, 0);
  for (const auto& [offset, bytes] : at) std::copy(bytes.begin(), bytes.end(), v.begin() + offset);
  return v;
}

const std::vector<uint8_t> AABB = {0xAA, 0xBB};

// Answers the replace question (a message form captioned "Confirm") with
// the button of the given caption and keeps where it stood.
struct TPromptAnswers {
  TTimer Timer{nullptr};
  std::vector<String> Answers;  // in order; the last one repeats
  int Asked = 0;
  RECT Where{};
  explicit TPromptAnswers(std::vector<String> answers) : Answers(std::move(answers)) {
    Timer.SetInterval(20);
    Timer.OnTimer = [this](TObject*) {
      HWND box = nullptr;
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND w, LPARAM l) -> BOOL {
            wchar_t text[64] = {};
            GetWindowTextW(w, text, 64);
            if (!IsWindowVisible(w) || String(text) != LoadStr(SMsgDlgConfirm)) return TRUE;
            *reinterpret_cast<HWND*>(l) = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&box));
      if (!box) return;
      GetWindowRect(box, &Where);
      const String want = Answers[std::min<size_t>(Asked, Answers.size() - 1)];
      ++Asked;
      HWND button = nullptr;
      for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        GetWindowTextW(c, text, 64);
        if (String(text) == want) button = c;
      }
      ASSERT_NE(button, nullptr) << "no button " << want.size();
      PostMessageW(button, BM_CLICK, 0, 0);
    };
  }
};

class SearchDialog : public DocumentWindows {
 protected:
  void SetUp() override {
    DocumentWindows::SetUp();
    Find = GetFormSearch();
    Replace = GetFormReplace();
    // The main window's histories, as the dialogs share them with it.
    Find->SearchHistory = Replace->SearchHistory = &SearchHistory;
    Replace->ReplaceHistory = &ReplaceHistory;
    Main->SearchRefills = 0;
  }
  void TearDown() override {
    // The dialogs live on; the next test starts from their defaults.
    delete Find;
    delete Replace;
    Settle();
    DocumentWindows::TearDown();
  }
  TFormHexView* OpenData(const std::vector<uint8_t>& bytes) {
    File = Folder.Write(L"data.bin", bytes);
    TFormHexView* view = Open(File);
    Main->SearchRefills = 0;  // the activation's
    Session.DocumentActivated();
    return view;
  }
  // Chooses a data type tab, the direction and the pattern, as the user
  // would in the dialog; the texts are typed once it is shown.
  void Choose(TFormSearch* form, int tab, const String& pattern, TSearchDirection direction) {
    form->TabControlDatatype->SetTabIndex(tab);
    form->TabControlDatatype->OnChange(form->TabControlDatatype);
    form->RadioGroupSearchDirection->SetItemIndex(static_cast<int>(direction));
    PatternText = pattern;
  }
  // Runs the dialog's command: shows the dialog modally, types the texts and
  // clicks a button once it is up; the run follows after the dialog has
  // closed.
  TModalResult ShowAndClick(TFormSearch* form, TButton* button) {
    form->OnShow = [&](TObject*) {
      ShownWith = form->Documents();
      form->ComboBoxPattern->SetText(PatternText);
      if (form == Replace) Replace->ComboBoxReplace->SetText(ReplaceText);
      form->ComboBoxPatternChange();
      PostMessageW(button->Handle(), BM_CLICK, 0, 0);
    };
    if (form == Replace)
      ExecuteSearchReplace(Session, *Main);
    else
      ExecuteSearchFind(Session, *Main);
    form->OnShow = nullptr;
    Settle();
    return form->ModalResult();
  }
  // F3 and Shift+F3 as the main window runs them.
  void FindAgain() { ExecuteSearchFindAgain(Session, *Main, false); }
  void FindAgainReversed() { ExecuteSearchFindAgain(Session, *Main, true); }
  static std::pair<int64_t, int64_t> Selection(TFormHexView* view) {
    return {view->HexEdit->SelStart(), view->HexEdit->SelLength()};
  }
  static int LockCount(TFormHexView* view) { return view->HexEdit->DataStream()->LockCount(); }

  // The main window's session.
  TSearchSession Session;
  TFormSearch* Find = nullptr;
  TFormReplace* Replace = nullptr;
  TPatternHistory SearchHistory, ReplaceHistory;
  String PatternText, ReplaceText;
  String File;
  // The registry the dialog read while it was shown last.
  TDocumentRegistry* ShownWith = nullptr;
};

using Sel = std::pair<int64_t, int64_t>;

TEST_F(SearchDialog, FindAgainContinuesAfterTheHitOrFromTheMovedCaret) {
  TFormHexView* view = OpenData(Data(200, {{10, AABB}, {50, AABB}, {90, AABB}, {150, AABB}}));
  Choose(Find, 1, L"aa bb", TSearchDirection::Forward);
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrOk);
  EXPECT_EQ(Selection(view), (Sel{10, 2}));
  EXPECT_EQ(view->Document->LastSearchText, L"aa bb");
  FindAgain();
  EXPECT_EQ(Selection(view), (Sel{50, 2}));
  // The caret moved: the next run starts there, not after the hit.
  view->HexEdit->SetSelStart(120);
  FindAgain();
  EXPECT_EQ(Selection(view), (Sel{150, 2}));
  // Backwards from the hit, then forward again: the direction setting stays.
  FindAgainReversed();
  EXPECT_EQ(Selection(view), (Sel{90, 2}));
  EXPECT_EQ(Find->RadioGroupSearchDirection->ItemIndex(), 1);
  EXPECT_FALSE(view->Document->Searcher->Backward());
  {
    TBoxAnswer box(IDOK);
    FindAgain();
    FindAgain();
    EXPECT_EQ(box.Boxes, 1);
    EXPECT_EQ(box.Text, L"Can't find \"aa bb\".");
  }
  EXPECT_EQ(LockCount(view), 0);
}

TEST_F(SearchDialog, FindAgainAfterAReloadSearchesTheNewData) {
  TFormHexView* view = OpenData(Data(200, {{10, AABB}, {50, AABB}}));
  Choose(Find, 1, L"aa bb", TSearchDirection::Forward);
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrOk);
  EXPECT_EQ(Selection(view), (Sel{10, 2}));
  // The document takes another file: its hex edit frees the old stream.
  view->Document->ReloadFromFile(Folder.Write(L"other.bin", Data(200, {{30, AABB}, {120, AABB}})));
  FindAgain();
  EXPECT_EQ(Selection(view), (Sel{30, 2}));
  FindAgain();
  EXPECT_EQ(Selection(view), (Sel{120, 2}));
  EXPECT_EQ(LockCount(view), 0);
}

// Shift+F3 in a document never searched takes the dialog's pattern there;
// before, reversing prepared its searcher with no pattern, and it and every
// later F3 there reported "Can't find """.
TEST_F(SearchDialog, FindAgainReversedInADocumentNeverSearchedFindsThePatternThere) {
  TFormHexView* first = OpenData(Data(100, {{30, AABB}}));
  Choose(Find, 1, L"aa bb", TSearchDirection::Forward);
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrOk);
  ASSERT_EQ(Selection(first), (Sel{30, 2}));
  TFormHexView* second = Open(Folder.Write(L"second.bin", Data(100, {{10, AABB}, {60, AABB}})));
  Session.DocumentActivated();
  second->HexEdit->SetSelStart(100);
  TBoxAnswer box(IDOK);
  FindAgainReversed();
  EXPECT_EQ(Selection(second), (Sel{60, 2}));
  FindAgainReversed();
  EXPECT_EQ(Selection(second), (Sel{10, 2}));
  FindAgain();
  EXPECT_EQ(Selection(second), (Sel{60, 2}));
  EXPECT_EQ(box.Boxes, 0) << StringToUtf8(box.Text);
  // The stored direction is the dialog's; the first document is untouched.
  EXPECT_FALSE(second->Document->Searcher->Backward());
  EXPECT_EQ(Find->RadioGroupSearchDirection->ItemIndex(), 1);
  EXPECT_EQ(Selection(first), (Sel{30, 2}));
  EXPECT_EQ(LockCount(second), 0);
}

TEST_F(SearchDialog, TextIntegerAndFloatFramesFindTheirBytes) {
  // "Extended" is the 8-byte double of 64-bit Windows.
  std::vector<uint8_t> extended01 = {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F};
  TFormHexView* view = OpenData(Data(300, {{20, {'H', 'e', 'L', 'L', 'o'}},
                                          {60, {0xC8, 0x85, 0xD3, 0x93, 0x96}},
                                          {100, {0x7F, 0xFF}},
                                          {140, extended01},
                                          {180, {0x81, 0, 0, 0, 0, 0xC0}}}));
  struct Case {
    const char* name;
    int tab;
    const wchar_t* text;
    std::function<void()> options;
    Sel hit;
  } cases[] = {
      {"text ignoring case", 0, L"hello", nullptr, {20, 5}},
      {"extended 0.1", 3, L"0.1",
       [&] { static_cast<TFrameFloatOptions*>(Find->Frames[3])->RadioButtonExtended->SetChecked(true); },
       {140, 8}},
  };
  for (const auto& c : cases) {
    view->HexEdit->SetSelStart(0);
    Choose(Find, c.tab, c.text, TSearchDirection::All);
    if (c.options) c.options();
    ShowAndClick(Find, Find->ButtonOK);
    EXPECT_EQ(Selection(view), c.hit) << c.name;
  }
  // The document's character set: "hello" in EBCDIC, found through the
  // plain map of the set, not through the ANSI one.
  view->SetEncoding(3);
  view->HexEdit->SetSelStart(0);
  Choose(Find, 0, L"hello", TSearchDirection::All);
  ShowAndClick(Find, Find->ButtonOK);
  EXPECT_EQ(Selection(view), (Sel{60, 5}));
  // A character the set lacks is refused naming it; the dialog stays open.
  {
    TBoxAnswer box(IDOK);
    TTimer close(nullptr);
    close.SetInterval(50);
    close.OnTimer = [&](TObject*) {
      if (box.Boxes > 0 && Find->Visible()) PostMessageW(Find->ButtonCancel->Handle(), BM_CLICK, 0, 0);
    };
    Choose(Find, 0, L"h\x20AC", TSearchDirection::All);
    EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrCancel);
    EXPECT_EQ(box.Text, Format(LoadStr(SPatternNotInEncoding), {String(L"EBCDIC")}) + L".");
  }
}

TEST_F(SearchDialog, SearchAllFillsTheListOnceAndFindAgainLeavesItAlone) {
  TFormHexView* view = OpenData(Data(200, {{10, AABB}, {50, AABB}, {90, AABB}}));
  int shown = 0;
  Session.FindRuns.OnShowSearchResults = [&] { ++shown; };
  Choose(Find, 1, L"AABB", TSearchDirection::All);
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonFindOrReplaceAll), mrAll);
  ASSERT_EQ(view->Document->SearchResults->Count(), 3);
  EXPECT_EQ(view->Document->SearchResults->Items(2), (TSearchResult{90, 2}));
  EXPECT_EQ(Main->SearchRefills, 1);  // once, at the end
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Selection(view), (Sel{90, 2}));  // the last hit
  EXPECT_FALSE(view->Document->SearchResults->Updating());
  // F3 after "Search all" is a plain find: no hits are added, nothing refilled.
  view->HexEdit->SetSelStart(0);
  FindAgain();
  EXPECT_EQ(Selection(view), (Sel{10, 2}));
  EXPECT_EQ(view->Document->SearchResults->Count(), 3);
  EXPECT_EQ(Main->SearchRefills, 1);
  // A second "Search all" refills once more, at its end only.
  Main->SearchRefills = 0;
  view->Document->SearchResults->OnChange = [&](TObject* sender) {
    ++Main->SearchRefills;
    EXPECT_EQ(static_cast<TSearchResults*>(sender)->Count(), 3) << "refilled before the run ended";
  };
  ShowAndClick(Find, Find->ButtonFindOrReplaceAll);
  EXPECT_EQ(Main->SearchRefills, 1);
  EXPECT_EQ(view->Document->SearchResults->Count(), 3);
  EXPECT_EQ(LockCount(view), 0);
  view->Document->SearchResults->OnChange = nullptr;
}

TEST_F(SearchDialog, ReplaceAllIsOneUndoStepAndFindAgainAfterItChangesNothing) {
  TFormHexView* view = OpenData(Data(100, {{10, AABB}, {40, AABB}, {70, AABB}}));
  std::vector<uint8_t> expected = Data(100, {{10, AABB}, {40, AABB}, {70, AABB}});
  const std::vector<uint8_t> original = expected;
  for (size_t at : {70, 40, 10}) {
    expected.erase(expected.begin() + at, expected.begin() + at + 2);
    expected.insert(expected.begin() + at, {0x11, 0x22, 0x33});
  }
  Choose(Replace, 1, L"AA BB", TSearchDirection::All);
  ReplaceText = (L"11 22 33");
  {
    TBoxAnswer box(IDOK);  // the size question, then the count
    ShowAndClick(Replace, Replace->ButtonFindOrReplaceAll);
    EXPECT_EQ(box.Boxes, 2);
    EXPECT_EQ(box.Text, L"Replaced 3 occurrences of \"AA BB\".");
  }
  EXPECT_EQ(DocumentData(view), expected);
  EXPECT_EQ(view->HexEdit->SelStart(), 72 + 3);  // after the last replacement (70 + 2 shifts)
  EXPECT_EQ(LockCount(view), 0);
  EXPECT_EQ(Main->SearchRefills, 0);  // the result list is not touched
  EXPECT_FALSE(view->Document->SearchResults->Updating());
  // Shift+F3 and F3 after "Replace all" only find, the replaced pattern.
  view->HexEdit->SetSelStart(90);
  {
    TBoxAnswer box(IDOK);
    FindAgainReversed();
    FindAgain();
    EXPECT_EQ(box.Boxes, 2);
    EXPECT_EQ(box.Text, L"Can't find \"AA BB\".");
  }
  EXPECT_EQ(DocumentData(view), expected);
  view->HexEdit->Undo();
  EXPECT_EQ(DocumentData(view), original);
  // Cancelling the size question changes nothing and leaves everything released.
  {
    TBoxAnswer box(IDCANCEL);
    ShowAndClick(Replace, Replace->ButtonFindOrReplaceAll);
    EXPECT_EQ(box.Boxes, 1);
  }
  EXPECT_EQ(DocumentData(view), original);
  EXPECT_EQ(LockCount(view), 0);
  EXPECT_TRUE(view->HexEdit->OnConfirmStreamResize != nullptr);
}

TEST_F(SearchDialog, ReplaceOnceTwiceReplacesConsecutiveOccurrences) {
  TFormHexView* view = OpenData(Data(100, {{10, AABB}, {40, AABB}, {70, AABB}}));
  Choose(Replace, 1, L"AABB", TSearchDirection::Forward);
  ReplaceText = (L"CCDD");
  ShowAndClick(Replace, Replace->ButtonOK);
  ShowAndClick(Replace, Replace->ButtonOK);
  EXPECT_EQ(DocumentData(view), Data(100, {{10, {0xCC, 0xDD}}, {40, {0xCC, 0xDD}}, {70, AABB}}));
  EXPECT_EQ(view->HexEdit->SelStart(), 42);
  EXPECT_EQ(view->HexEdit->SelLength(), 0);
}

TEST_F(SearchDialog, PromptingAsksPerHitAndFindAgainAfterItAsksNothing) {
  TFormHexView* view = OpenData(Data(100, {{10, AABB}, {40, AABB}, {70, AABB}}));
  Choose(Replace, 1, L"AABB", TSearchDirection::All);
  ReplaceText = (L"CCDD");
  Replace->CheckBoxPromptOnReplace->SetChecked(true);
  {
    // "Replace all" with prompting: Yes, No, then All replaces the rest
    // from the start again (the declined one too).
    TPromptAnswers answers({LoadStr(SMsgDlgYes), LoadStr(SMsgDlgNo), LoadStr(SMsgDlgAll)});
    TBoxAnswer box(IDOK);
    ShowAndClick(Replace, Replace->ButtonFindOrReplaceAll);
    EXPECT_EQ(answers.Asked, 3);
  }
  EXPECT_EQ(DocumentData(view), Data(100, {{10, {0xCC, 0xDD}}, {40, {0xCC, 0xDD}}, {70, {0xCC, 0xDD}}}));
  // With "OK" only the first occurrence is asked for; Cancel changes nothing.
  view->HexEdit->Undo();
  view->HexEdit->Undo();
  const auto original = DocumentData(view);
  ASSERT_EQ(original, Data(100, {{10, AABB}, {40, AABB}, {70, AABB}}));
  {
    TPromptAnswers answers({LoadStr(SMsgDlgCancel)});
    ShowAndClick(Replace, Replace->ButtonOK);
    EXPECT_EQ(answers.Asked, 1);
  }
  EXPECT_EQ(DocumentData(view), original);
  // F3 now finds the replace's pattern without asking or replacing.
  {
    TPromptAnswers answers({LoadStr(SMsgDlgYes)});
    view->HexEdit->SetSelStart(30);
    FindAgain();
    Settle();
    EXPECT_EQ(answers.Asked, 0);
    EXPECT_EQ(DocumentData(view), original);
    EXPECT_EQ(Selection(view), (Sel{40, 2}));
  }
  EXPECT_EQ(LockCount(view), 0);
}

TEST_F(SearchDialog, ThePromptStandsBelowTheHit) {
  TFormHexView* view = OpenData(Data(4096, {{200, AABB}}));
  Choose(Replace, 1, L"AABB", TSearchDirection::All);
  ReplaceText = (L"CCDD");
  Replace->CheckBoxPromptOnReplace->SetChecked(true);
  POINT hitTop{}, belowHit{};
  TPromptAnswers answers({LoadStr(SMsgDlgNo)});
  // Where the hit stands once it is selected and scrolled to.
  view->HexEdit->SetSelStart(200);
  view->HexEdit->SetSelLength(2);
  view->HexEdit->ScrollToCaretCentered();
  SelectionScreenCorners(view->HexEdit, hitTop, belowHit);
  view->HexEdit->SetSelStart(0);
  ShowAndClick(Replace, Replace->ButtonOK);
  ASSERT_EQ(answers.Asked, 1);
  EXPECT_EQ(answers.Where.left, belowHit.x);
  EXPECT_EQ(answers.Where.top, belowHit.y);
  EXPECT_GT(belowHit.y, hitTop.y);
  Replace->CheckBoxPromptOnReplace->SetChecked(false);
}

TEST_F(SearchDialog, ARefusedLockEndsTheRunAndLeavesNoLockBehind) {
  TFormHexView* view = OpenData(Data(64, {{10, AABB}}));
  Choose(Find, 1, L"AABB", TSearchDirection::All);
  {
    HANDLE other = CreateFileW(File.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    TBoxAnswer box(IDOK);
    ShowAndClick(Find, Find->ButtonOK);
    Choose(Replace, 1, L"AABB", TSearchDirection::All);
    ReplaceText = (L"CCDD");
    ShowAndClick(Replace, Replace->ButtonFindOrReplaceAll);
    CloseHandle(other);
  }
  EXPECT_EQ(LockCount(view), 0);
  EXPECT_EQ(view->HexEdit->SelLength(), 0);
  // The document works on: an edit and a save reach the file.
  view->HexEdit->SetSelStart(0);
  view->HexEdit->SetSelLength(1);
  view->HexEdit->SetSelBytes({0x5A});
  view->HexEdit->SaveChanges();
  EXPECT_EQ(TTempFolder::Read(File)[0], 0x5A);
  EXPECT_EQ(TTempFolder::Read(File)[10], 0xAA);
  EXPECT_EQ(LockCount(view), 0);
  // Searching works again as well.
  view->HexEdit->SetSelStart(0);
  ShowAndClick(Find, Find->ButtonOK);
  EXPECT_EQ(Selection(view), (Sel{10, 2}));
}

TEST_F(SearchDialog, EmptyPatternDisablesTheButtonsAndBadPatternsKeepTheDialogOpen) {
  OpenData(Data(64, {}));
  Choose(Find, 2, L"", TSearchDirection::All);
  TTimer probe(nullptr);
  bool okEnabled = true, allEnabled = true;
  probe.SetInterval(10);
  probe.OnTimer = [&](TObject*) {
    if (!Find->Visible()) return;
    probe.SetEnabled(false);
    okEnabled = IsWindowEnabled(Find->ButtonOK->Handle());
    allEnabled = IsWindowEnabled(Find->ButtonFindOrReplaceAll->Handle());
    PostMessageW(Find->ButtonCancel->Handle(), BM_CLICK, 0, 0);
  };
  Find->ShowModal();
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(allEnabled);
  // 256 with 8 bits: the message, and the dialog stays for another try.
  static_cast<TFrameIntegerOptions*>(Find->Frames[2])->ComboBoxBitWidth->SetItemIndex(1);
  Choose(Find, 2, L"256", TSearchDirection::All);
  TBoxAnswer box(IDOK);
  TTimer close(nullptr);
  close.SetInterval(50);
  close.OnTimer = [&](TObject*) {
    if (box.Boxes > 0 && Find->Visible()) PostMessageW(Find->ButtonCancel->Handle(), BM_CLICK, 0, 0);
  };
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrCancel);
  EXPECT_EQ(box.Text, L"\"256\" is out of range representable with 8 bits.");
}

// The dialogs read the documents of the command that shows them, and only
// while it runs: with none in front, OK closes them and nothing is searched
// or kept; the same dialogs then search the document opened afterwards.
TEST_F(SearchDialog, WithNoDocumentInFrontTheDialogsCloseAndNothingIsSearched) {
  {
    TBoxAnswer box(IDOK);
    for (TFormSearch* form : {Find, static_cast<TFormSearch*>(Replace)}) {
      ShownWith = nullptr;
      Choose(form, 1, L"aa bb", TSearchDirection::Forward);
      ReplaceText = L"cc dd";
      EXPECT_EQ(ShowAndClick(form, form->ButtonOK), mrOk);
      EXPECT_EQ(ShownWith, Main.get());
      EXPECT_EQ(form->Documents(), nullptr);
    }
    FindAgain();
    FindAgainReversed();
    EXPECT_FALSE(Session.Settings().has_value());
    EXPECT_FALSE(Session.Started());
    EXPECT_TRUE(SearchHistory.Items().empty());
    EXPECT_TRUE(ReplaceHistory.Items().empty());
    EXPECT_EQ(box.Boxes, 0) << StringToUtf8(box.Text);
    EXPECT_FALSE(Find->Visible());
  }

  TFormHexView* view = OpenData(Data(64, {{20, AABB}}));
  Choose(Find, 1, L"aa bb", TSearchDirection::Forward);
  EXPECT_EQ(ShowAndClick(Find, Find->ButtonOK), mrOk);
  EXPECT_EQ(Selection(view), (Sel{20, 2}));
  Choose(Replace, 1, L"aa bb", TSearchDirection::All);
  ReplaceText = L"cc dd";
  {
    TBoxAnswer count(IDOK);
    EXPECT_EQ(ShowAndClick(Replace, Replace->ButtonFindOrReplaceAll), mrAll);
    EXPECT_EQ(count.Boxes, 1);
    EXPECT_EQ(count.Text.find(L"Replaced 1 "), 0u) << StringToUtf8(count.Text);
  }
  EXPECT_EQ(DocumentData(view), Data(64, {{20, {0xCC, 0xDD}}}));
  EXPECT_EQ(LockCount(view), 0);
}

TEST_F(SearchDialog, TabGoesFromOkToTheAllButtonAndThenToCancel) {
  for (TFormSearch* form : {Find, static_cast<TFormSearch*>(Replace)}) {
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    auto at = [&](TWinControl* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    EXPECT_EQ(at(form->ButtonFindOrReplaceAll), at(form->ButtonOK) + 1);
    EXPECT_EQ(at(form->ButtonCancel), at(form->ButtonFindOrReplaceAll) + 1);
  }
}

TEST_F(SearchDialog, ResultRowsShowExcerptsWithTheHitCutOutInBothColumns) {
  std::vector<uint8_t> data(60, 0x41);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x30 + i % 10);
  data[5] = 0xAA, data[6] = 0xBB;
  data[57] = 0xAA, data[58] = 0xBB;
  TFormHexView* view = OpenData(data);
  view->HexEdit->SetByteGroupSize(4);
  Choose(Find, 1, L"AABB", TSearchDirection::All);
  ShowAndClick(Find, Find->ButtonFindOrReplaceAll);
  ASSERT_EQ(view->Document->SearchResults->Count(), 2);
  EXPECT_EQ(SearchResultsSheetCaption(2), L"Search (2 hits)");
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, 0, srcOffset), L"5");
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, 1, srcOffset), L"39");
  // A hit at 5: the excerpt covers 0..31 and the hit is its sixth byte.
  auto runs = SearchResultCellRuns(view->Document, *view->HexEdit, 0, srcHex);
  EXPECT_EQ(runs.Before, L"30313233 34");
  EXPECT_EQ(runs.Hit, L"AABB");
  EXPECT_EQ(runs.Before.size() + runs.Hit.size() + runs.After.size(), 32u * 2 + 7);
  runs = SearchResultCellRuns(view->Document, *view->HexEdit, 0, srcText);
  EXPECT_EQ(runs.Before, L"01234");
  EXPECT_EQ(runs.Hit.size(), 2u);
  EXPECT_EQ(runs.After.size(), 25u);
  // Near the end: a shorter excerpt from 41, off a group boundary.
  runs = SearchResultCellRuns(view->Document, *view->HexEdit, 1, srcHex);
  EXPECT_EQ(view->Document->SearchResults->PosInExcerpt(1), 16);
  EXPECT_EQ(runs.Hit, L"AABB");  // one group: 56..59
  EXPECT_EQ(runs.After, L"39");
  EXPECT_EQ(runs.Before.substr(0, 9), L"313233 34");
  // Bytes deleted since: the row keeps its offset and loses its excerpt.
  Main->Shared.Answers.AllowStreamResize = mrOk;
  view->HexEdit->SetSelStart(40);
  view->HexEdit->SetSelLength(20);
  view->HexEdit->DeleteSelection();
  ASSERT_EQ(view->HexEdit->DataSize(), 40);
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, 1, srcOffset), L"39");
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, 1, srcHex), L"");
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, 2, srcOffset), L"");
  EXPECT_EQ(SearchResultCellText(view->Document, *view->HexEdit, -1, srcText), L"");
  SelectSearchResult(view->Document, *view->HexEdit, 0);
  EXPECT_EQ(Selection(view), (Sel{5, 2}));
}

TEST_F(SearchDialog, OnlyTheActiveDocumentRefillsTheList) {
  TFormHexView* background = OpenData(Data(64, {{10, AABB}}));
  Choose(Find, 1, L"AABB", TSearchDirection::All);
  ShowAndClick(Find, Find->ButtonFindOrReplaceAll);
  String second = Folder.Write(L"second.bin", Data(64, {{20, AABB}}));
  TFormHexView* active = Open(second);
  ASSERT_EQ(Main->Active, active);
  Main->SearchRefills = 0;
  background->Document->SearchResults->Add(30, 2);
  EXPECT_EQ(Main->SearchRefills, 0);
  ASSERT_TRUE(CloseAndWait(background));
  EXPECT_EQ(Main->SearchRefills, 0);
  active->Document->SearchResults->Add(20, 2);
  EXPECT_EQ(Main->SearchRefills, 1);
}

}  // namespace
