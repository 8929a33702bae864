// The document window: opening, status, source events, closing.
#include "hexedit/HexEditStrings.h"
#include "hexedit/DocumentTestHost.h"

#include "data/XmCharFilter.h"
#include "data/XmEncodings.h"
#include "gui/UnixShell.h"

namespace {

using namespace doctest;

class HexView : public DocumentWindows {};

// Holds a file open so that nobody else may open it.
struct TExclusiveOpen {
  HANDLE Handle;
  explicit TExclusiveOpen(const String& f)
      : Handle(CreateFileW(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(Handle, INVALID_HANDLE_VALUE);
  }
  ~TExclusiveOpen() { Close(); }
  void Close() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
  }
};

void TypeHex(TFormHexView* view, const wchar_t* digits) {
  view->HexEdit->SetFocus();
  SendChars(view->HexEdit->Handle(), digits);
}

TEST_F(HexView, AFileHeldByAnotherProgramShowsTheErrorAndOpensNoWindow) {
  String f = Folder.Write(L"locked.bin", Bytes(10));
  TExclusiveOpen other(f);
  EXPECT_THROW(Main->OpenFile(f, false), EAbort);
  ASSERT_EQ(Main->Errors.size(), 1u);
  EXPECT_NE(Main->Errors[0].find(L"locked.bin"), String::npos) << Main->Errors[0];
  EXPECT_TRUE(Main->DocumentWindows().empty());
  EXPECT_EQ(Main->Frame->MDIChildCount(), 0);
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 0);
}

// Each window of a new document window is made once: one made, shown and
// made again (a style chosen after it exists) costs the start its
// window-server round trips twice.
TEST_F(HexView, OpeningADocumentMakesEachOfItsWindowsOnce) {
  String f = Folder.Write(L"once.bin", Bytes(1024));
  static int destroyed;
  destroyed = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HCBT_DESTROYWND) ++destroyed;
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  TFormHexView* view = Main->OpenFile(f);
  UnhookWindowsHookEx(hook);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->HexEdit->HandleAllocated());
  EXPECT_EQ(destroyed, 0);
}

TEST_F(HexView, NewDocumentsCountUntitledFromOne) {
  TFormHexView* a = Open(L"");
  TFormHexView* b = Open(L"");
  EXPECT_EQ(a->Caption(), L"Untitled1");
  EXPECT_EQ(b->Caption(), L"Untitled2");
  EXPECT_EQ(b->GetTabCaption(), L"Untitled2");
  EXPECT_EQ(Main->Shared.UntitledCount, 2);
  EXPECT_EQ(a->Document->SourceStream, nullptr);
  EXPECT_EQ(a->HexEdit->DataSize(), 0);
  EXPECT_FALSE(a->HexEdit->ReadOnly());
  EXPECT_EQ(Main->Active, b);
  EXPECT_EQ(Main->DocumentWindows(), (std::vector<TFormHexView*>{a, b}));
}

TEST_F(HexView, AFileDocumentTakesTheViewSettingsAndNamesItsTabByTheFile) {
  Main->Settings.BytesPerRow = 8;
  Main->Settings.ByteGroupSize = 2;
  Main->Settings.OffsetBase = obOct;
  Main->Settings.LowerCaseHexLetters = true;
  Main->Settings.OffsetForeColor = 0x112233;
  Main->Settings.Font = {L"Courier New", 12, 0, 0, 1};
  Main->Settings.ModifiedForeColor = 0x00FF00;
  String f = Folder.Write(L"data.bin", Bytes(100));
  TFormHexView* view = Open(f, true);
  EXPECT_EQ(view->Document->FileName, f);
  EXPECT_EQ(view->Caption(), f);
  EXPECT_EQ(view->GetTabCaption(), L"data.bin");
  EXPECT_EQ(Main->Tabs->Tabs()[view->TabIndex()], L"data.bin");
  EXPECT_EQ(view->Document->Kind, dkFile);
  EXPECT_EQ(view->HexEdit->BytesPerRow(), 8);
  EXPECT_EQ(view->HexEdit->ByteGroupSize(), 2);
  EXPECT_EQ(view->HexEdit->OffsetBase(), obOct);
  EXPECT_TRUE(view->HexEdit->LowerCaseHexLetters());
  EXPECT_EQ(view->HexEdit->OffsetForeColor, 0x112233);
  EXPECT_EQ(view->HexEdit->Font()->Size(), 12);
  EXPECT_EQ(view->HexEdit->Font()->Style(), static_cast<TFontStyles>(fsBold));
  EXPECT_EQ(view->HexEdit->ModifiedAttributes.ForeColor(), 0x00FF00);
  EXPECT_TRUE(view->HexEdit->ReadOnly());
  EXPECT_EQ(DocumentData(view), Bytes(100));
  EXPECT_FALSE(Main->DriveToolbar);
  EXPECT_EQ(view->RefreshToolButton->CurrentHint(), L"Refresh|Reads the data again");
  EXPECT_EQ(view->CloseToolButton->CurrentImageIndex(), 1);
  EXPECT_EQ(view->RefreshToolButton->CurrentImageIndex(), 0);
}

// The user's filter of a character set: new documents take it, a change of
// set takes the new set's, and ApplyCharFilter brings an open document up
// to date; copying follows only a chosen filter.
TEST_F(HexView, DocumentsShowTheUsersCharacterFilterOfTheirSet) {
  TControlChars ansiControls, oemControls;
  TCharMap map;
  GetCharSetTables(0, map, ansiControls);
  GetCharSetTables(1, map, oemControls);
  TControlChars mine{};
  mine[0x41] = true;
  struct TReset {
    ~TReset() {
      for (int i = 0; i < CharFilterSets; ++i) ClearUserCharFilter(i);
    }
  } reset;
  const uint8_t a = 0x41, one = 0x01;
  auto shown = [](TFormHexView* d, uint8_t b) { return d->HexEdit->BytesToChars(&b, 1, TXmHexTextFormats::cmDisplay); };

  TFormHexView* before = Open(L"");
  EXPECT_EQ(shown(before, a), L"A");
  EXPECT_FALSE(before->HexEdit->CopyFollowsFilter);
  SetUserCharFilter(0, mine);
  TFormHexView* after = Open(L"");
  EXPECT_EQ(shown(after, a), L".");
  EXPECT_NE(shown(after, one), L".");
  EXPECT_TRUE(after->HexEdit->CopyFollowsFilter);
  // The open one takes it when told.
  EXPECT_EQ(shown(before, a), L"A");
  before->ApplyCharFilter();
  EXPECT_EQ(shown(before, a), L".");
  // OEM has no choice: its control characters, and copying keeps everything.
  after->SetEncoding(1);
  EXPECT_EQ(after->HexEdit->Formats().ControlFlags()[0x41], 0);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(after->HexEdit->Formats().ControlFlags()[static_cast<size_t>(b)] != 0, oemControls[static_cast<size_t>(b)]) << b;
  EXPECT_FALSE(after->HexEdit->CopyFollowsFilter);
  after->SetEncoding(0);
  EXPECT_EQ(shown(after, a), L".");
}

TEST_F(HexView, TheStatusBarShowsCaretSelectionStateAndMode) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(100)));
  EXPECT_EQ(Main->Status[spOffset], L"Offset(h): 0");
  EXPECT_EQ(Main->Status[spInsertMode], L"Overwrite");
  EXPECT_EQ(Main->Status[spReadOnly], L"");
  view->HexEdit->SetSelStart(26);
  EXPECT_EQ(Main->Status[spOffset], L"Offset(h): 1A");
  view->HexEdit->SetOffsetBase(obDec);
  EXPECT_EQ(Main->Status[spOffset], L"Offset(d): 26");
  view->HexEdit->SetSelLength(10);
  EXPECT_EQ(Main->Status[spBlock], L"Block(d): 26-35");
  EXPECT_EQ(Main->Status[spLength], L"Length(d): 10");
  view->HexEdit->SetSelLength(0);
  EXPECT_EQ(Main->Status[spBlock], L"");
  EXPECT_EQ(Main->Status[spLength], L"");
  TypeHex(view, L"41");
  EXPECT_EQ(Main->Status[spReadOnly], L"* Modified *");
  view->HexEdit->SetInsertMode(true);
  EXPECT_EQ(Main->Status[spInsertMode], L"Insert");
  view->HexEdit->SetReadOnly(true);
  EXPECT_EQ(Main->Status[spReadOnly], L"Readonly");
  // A key that would change a read-only document flashes the panel.
  TypeHex(view, L"4");
  EXPECT_EQ(Main->ReadOnlyFlashes, 1);
}

TEST_F(HexView, OnlyTheActiveDocumentSpeaksInTheStatusBarAndTheDriveToolbar) {
  // A background window is visible too, and its caret can move without the
  // user (a compare step, a refresh of a file another program shortened).
  const String image = Folder.Write(L"disk.img", std::vector<uint8_t>(1000000));
  TFormHexView* back = Main->OpenDiskImage(image, false, 512);
  Settle();
  TFormHexView* front = Open(Folder.Write(L"a.bin", Bytes(100)));
  ASSERT_EQ(Main->ActiveDocumentWindow(), front);
  ASSERT_TRUE(IsWindowVisible(back->Handle()));
  front->HexEdit->SetSelStart(5);
  EXPECT_EQ(Main->Status[spOffset], L"Offset(h): 5");
  Main->SectorNumber = -1;
  Main->SectorCount = -1;
  back->HexEdit->SetSelStart(1024);
  back->HexEdit->SetSelLength(16);
  SendChars(back->HexEdit->Handle(), L"41");  // typed over: modified, bytes changed
  back->HexEdit->SetInsertMode(true);
  EXPECT_EQ(Main->Status[spOffset], L"Offset(h): 5");
  EXPECT_EQ(Main->Status[spBlock], L"");
  EXPECT_EQ(Main->Status[spInsertMode], L"Overwrite");
  EXPECT_EQ(Main->Status[spReadOnly], L"");
  EXPECT_EQ(Main->SectorNumber, -1);
  EXPECT_EQ(Main->SectorCount, -1);
  // Brought to the front, it shows all of its state.
  back->BringToFront();
  Settle();
  ASSERT_EQ(Main->ActiveDocumentWindow(), back);
  EXPECT_EQ(Main->Status[spInsertMode], L"Insert");
  EXPECT_EQ(Main->Status[spReadOnly], L"* Modified *");
  EXPECT_EQ(Main->SectorNumber, back->HexEdit->SelStart() / 512);
  EXPECT_EQ(Main->SectorCount, 1954);
}

TEST_F(HexView, TheInspectorHearsOfCaretMovesAndOfLengthChangesBelowItsLargestType) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(100)));
  int before = Main->InspectorUpdates;
  view->HexEdit->SetSelStart(5);
  EXPECT_EQ(Main->InspectorUpdates, before + 1);
  view->HexEdit->SetSelLength(4);
  EXPECT_EQ(Main->InspectorUpdates, before + 2);
  view->HexEdit->SetSelLength(40);
  EXPECT_EQ(Main->InspectorUpdates, before + 3);
  // Both lengths at or above the inspector's 16 bytes: nothing new to show.
  view->HexEdit->SetSelLength(50);
  EXPECT_EQ(Main->InspectorUpdates, before + 3);
}

TEST_F(HexView, ADiskImageCountsItsSectorsAndShowsTheCaretsSector) {
  String f = Folder.Write(L"disk.img", std::vector<uint8_t>(1000000));
  TFormHexView* view = Main->OpenDiskImage(f, false, 512);
  Settle();
  EXPECT_EQ(view->Document->Kind, dkDiskImage);
  EXPECT_EQ(view->Document->SectorSize, 512);
  EXPECT_EQ(view->HexEdit->SectorSize(), 512);
  EXPECT_TRUE(view->HexEdit->SectorSeparatorsVisible());
  EXPECT_EQ(Main->SectorCount, 1954);
  EXPECT_TRUE(Main->DriveToolbar);
  view->HexEdit->SetSelStart(1024);
  EXPECT_EQ(Main->SectorNumber, 2);
  EXPECT_EQ(view->GetTabCaption(), L"disk.img");
}

TEST_F(HexView, ADiskImageWithoutASectorSizeIsRefused) {
  String f = Folder.Write(L"disk.img", Bytes(512));
  for (int size : {0, -512}) EXPECT_THROW(Main->OpenDiskImage(f, false, size), ERangeError);
  EXPECT_EQ(Main->Frame->MDIChildCount(), 0);
  EXPECT_TRUE(Main->DocumentWindows().empty());
}

TEST_F(HexView, ClosingAModifiedDocumentAsks) {
  struct Case {
    const wchar_t* Name;
    int Answer;
    // What the main window's save does.
    std::function<void(TFormHexView*)> Save;
    bool Closes;
    std::vector<uint8_t> OnDisk;
  };
  auto saved = Bytes(16);
  saved[0] = 0x41;
  const Case cases[] = {
      {L"cancel", IDCANCEL, nullptr, false, Bytes(16)},
      {L"no", IDNO, nullptr, true, Bytes(16)},
      {L"yes, saved", IDYES, [](TFormHexView* d) { d->HexEdit->SaveChanges(); }, true, saved},
      // The save dialog was cancelled: the edits must not go.
      {L"yes, dialog cancelled", IDYES, [](TFormHexView*) {}, false, Bytes(16)},
  };
  for (const Case& c : cases) {
    String f = Folder.Write(L"close.bin", Bytes(16));
    TFormHexView* view = Open(f);
    TypeHex(view, L"41");
    ASSERT_TRUE(view->HexEdit->Modified());
    Main->OnSave = c.Save;
    Main->Saves.clear();
    TBoxAnswer answer(c.Answer);
    EXPECT_EQ(CloseAndWait(view), c.Closes) << c.Name;
    answer.Timer.SetEnabled(false);
    EXPECT_EQ(answer.Boxes, 1) << c.Name;
    EXPECT_EQ(answer.Text, Format(LoadStr(SSaveChangesQuestion), {f})) << c.Name;
    // Yes asks the main window once to save this very window.
    EXPECT_EQ(Main->Saves, c.Answer == IDYES ? std::vector<TFormHexView*>{view} : std::vector<TFormHexView*>{})
        << c.Name;
    if (!c.Closes) {
      EXPECT_TRUE(view->HexEdit->Modified()) << c.Name;
      const std::vector<TFormHexView*> open = Main->DocumentWindows();
      EXPECT_NE(std::find(open.begin(), open.end(), view), open.end()) << c.Name;
      view->Free();
      Settle();
    }
    EXPECT_EQ(TTempFolder::Read(f), c.OnDisk) << c.Name;
  }
}

// A window nobody wired cannot be saved: Yes keeps it open with its edits
// and the file as it was, and it is no failed save (closing every window
// would ask about it again and again); No still closes it.
TEST_F(HexView, ClosingAModifiedDocumentWithNobodyToSaveItKeepsIt) {
  Main->WireEvents = false;
  String f = Folder.Write(L"a.bin", Bytes(16));
  TFormHexView* view = Open(f);
  ASSERT_FALSE(view->OnSaveAsked);
  TypeHex(view, L"41");
  {
    TBoxAnswer answer(IDYES);
    EXPECT_FALSE(CloseAndWait(view));
    answer.Timer.SetEnabled(false);
    EXPECT_EQ(answer.Boxes, 1);
  }
  EXPECT_TRUE(view->Document->Modified());
  EXPECT_FALSE(view->Document->CloseSaveFailed);
  EXPECT_EQ(Main->DocumentWindows(), std::vector<TFormHexView*>{view});
  EXPECT_EQ(TTempFolder::Read(f), Bytes(16));
  TBoxAnswer answer(IDNO);
  EXPECT_TRUE(CloseAndWait(view));
  EXPECT_TRUE(Main->DocumentWindows().empty());
  EXPECT_EQ(TTempFolder::Read(f), Bytes(16));
}

TEST_F(HexView, AFailingSaveKeepsTheDocumentOpenAndTheErrorGoesOn) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  TypeHex(view, L"41");
  Main->OnSave = [](TFormHexView*) { throw Exception(L"disk full"); };
  TBoxAnswer answer(IDYES);
  EXPECT_THROW(view->Close(), Exception);
  answer.Timer.SetEnabled(false);
  Settle();
  EXPECT_TRUE(view->HexEdit->Modified());
  EXPECT_EQ(Main->DocumentWindows().size(), 1u);
}

TEST_F(HexView, AnUnmodifiedDocumentClosesWithoutAQuestion) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  TBoxAnswer answer(IDCANCEL);
  EXPECT_TRUE(CloseAndWait(view));
  EXPECT_EQ(answer.Boxes, 0);
  EXPECT_TRUE(Main->DocumentWindows().empty());
  EXPECT_EQ(Main->SearchRefills > 0, true);
}

TEST_F(HexView, AFileChangedOutsideIsReadAgainAtOnceWhileTheProgramIsActive) {
  String f = Folder.Write(L"watched.bin", Bytes(16));
  TFormHexView* view = Open(f);
  Folder.Write(L"watched.bin", Bytes(20, 100));
  ASSERT_TRUE(WaitFor([&] { return DocumentData(view) == Bytes(20, 100); }, 5000));
  EXPECT_FALSE(view->Document->RefreshPending);
}

TEST_F(HexView, WhileTheProgramIsInactiveTheChangeWaitsForTheRefresh) {
  String f = Folder.Write(L"watched.bin", Bytes(16));
  TFormHexView* view = Open(f);
  Application->SetActive(false);
  Folder.Write(L"watched.bin", Bytes(20, 100));
  bool marked = WaitFor([&] { return view->Document->RefreshPending; }, 5000);
  Application->SetActive(true);
  ASSERT_TRUE(marked);
  EXPECT_EQ(DocumentData(view), Bytes(16));
  view->RefreshData();
  EXPECT_FALSE(view->Document->RefreshPending);
  EXPECT_EQ(DocumentData(view), Bytes(20, 100));
}

TEST_F(HexView, ARefreshKeepsTheEditsOfAModifiedDocument) {
  String f = Folder.Write(L"a.bin", Bytes(16));
  TFormHexView* view = Open(f);
  TypeHex(view, L"4142");
  view->RefreshData();
  EXPECT_TRUE(view->HexEdit->Modified());
  EXPECT_EQ(DocumentData(view)[0], 0x41);
  EXPECT_EQ(DocumentData(view)[1], 0x42);
}

TEST_F(HexView, ARefusedRefreshShowsTheMessageBarAndASuccessfulOneHidesIt) {
  String f = Folder.Write(L"a.bin", Bytes(16));
  TFormHexView* view = Open(f);
  EXPECT_FALSE(view->MessageBarPanel->Visible());
  TExclusiveOpen other(f);
  view->RefreshData();
  ASSERT_TRUE(WaitFor([&] { return view->MessageBarPanel->Visible(); }));
  EXPECT_NE(view->MessageBarMessageLabel->Caption().find(L"a.bin"), String::npos);
  EXPECT_TRUE(Main->Errors.empty());
  // The bar sits below the data, as wide as the window.
  EXPECT_EQ(view->MessageBarPanel->Top() + view->MessageBarPanel->Height(), view->PanelBackground->ClientHeight());
  EXPECT_EQ(view->HexEdit->Top() + view->HexEdit->Height(), view->MessageBarPanel->Top());
  // A message of one line keeps the room up to the buttons: a label as wide
  // as its text measured cut the last character off when drawn.
  view->ShowMessageBar(L"short.");
  TLabel* label = view->MessageBarMessageLabel;
  EXPECT_EQ(label->Left() + label->Width(), view->MessageBarToolBarPanel->Left() + 1);
  other.Close();
  // The bar's refresh button runs the main window's refresh.
  view->RefreshToolButton->Click();
  EXPECT_FALSE(view->MessageBarPanel->Visible());
  view->ShowMessageBar(L"again");
  view->CloseToolButton->Click();
  EXPECT_FALSE(view->MessageBarPanel->Visible());
}

// Another program writing the file keeps everyone out meanwhile: the
// refresh its change notice brought cannot read the file and stays due,
// and the window reads the file once it can (letting go of it brings no
// notice of its own).
TEST_F(HexView, ARefreshThatCouldNotReadTheFileIsTriedAgainOnceItCan) {
  String f = Folder.Write(L"a.bin", Bytes(16));
  TFormHexView* view = Open(f);
  Application->SetActive(true);
  TExclusiveOpen other(f);
  DWORD put = 0;
  SetFilePointer(other.Handle, 0, nullptr, FILE_END);
  WriteFile(other.Handle, "more", 4, &put, nullptr);
  view->RefreshData();
  EXPECT_TRUE(view->Document->RefreshPending);
  ASSERT_TRUE(WaitFor([&] { return view->MessageBarPanel->Visible(); }));
  // Not read while it is held.
  EXPECT_FALSE(WaitFor([&] { return !view->Document->RefreshPending; }, 1500));
  other.Close();
  EXPECT_TRUE(WaitFor([&] { return !view->Document->RefreshPending; }, 5000));
  std::vector<uint8_t> now = Bytes(16);
  now.insert(now.end(), {'m', 'o', 'r', 'e'});
  EXPECT_EQ(DocumentData(view), now);
  EXPECT_FALSE(view->MessageBarPanel->Visible());
}

// A read of the data that failed while another program held the file is
// told later, through the message queue; a refresh that read the file once
// it was let go came first. The late report shows no bar: it is no longer
// true, and nothing would take the bar away again.
TEST_F(HexView, AReadErrorToldAfterARefreshReadTheFileShowsNoBar) {
  // Large enough that its end is not among the bytes the window keeps.
  constexpr int64_t kSize = 1 << 20;
  String f = Folder.Write(L"a.bin", Bytes(kSize));
  TFormHexView* view = Open(f);
  Application->SetActive(true);
  {
    TExclusiveOpen other(f);
    TStreamLock lock(view->Document->Data(), kSize - 16, 16, false, loInternal);
    EXPECT_FALSE(lock.Granted());
  }
  view->RefreshData();
  EXPECT_FALSE(view->Document->RefreshPending);
  // Everything queued by now, the report among it, is handled.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_FALSE(view->MessageBarPanel->Visible());
  // A failure after the last read is told as before.
  TExclusiveOpen again(f);
  view->RefreshData();
  EXPECT_TRUE(WaitFor([&] { return view->MessageBarPanel->Visible(); }));
}

// A file the system will not let this program write (made immutable: no
// user may) opens read-only, file or disk image, and the message bar says
// why; a key that tries to change it says so again after the bar was
// closed.
TEST_F(HexView, AFileTheSystemWillNotLetUsWriteOpensReadOnlyAndSaysWhy) {
  String f = Folder.Write(L"fixed.bin", Bytes(16));
  guitest::TImmutableFile immutable(f, Folder.File(L"shell-done"));
  if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  String reason = SysErrorMessage(ERROR_ACCESS_DENIED);
  if (reason.back() != L'.') reason += L'.';
  const String expected = Format(LoadStr(SOpenedReadOnlyRefused), {reason});
  for (bool image : {false, true}) {
    SCOPED_TRACE(image ? "disk image" : "file");
    TFormHexView* view = image ? Main->OpenDiskImage(f, false, 512) : Open(f);
    Settle();
    EXPECT_TRUE(view->HexEdit->ReadOnly());
    EXPECT_EQ(Main->Status[spReadOnly], L"Readonly");
    EXPECT_TRUE(view->MessageBarPanel->Visible());
    EXPECT_EQ(view->MessageBarMessageLabel->Caption(), expected);
    view->CloseToolButton->Click();
    const int flashes = Main->ReadOnlyFlashes;
    TypeHex(view, L"41");
    EXPECT_GT(Main->ReadOnlyFlashes, flashes);
    EXPECT_TRUE(view->MessageBarPanel->Visible());
    EXPECT_EQ(DocumentData(view), Bytes(16));
    EXPECT_TRUE(CloseAndWait(view));
  }
  // Asked for read-only, it says nothing.
  TFormHexView* view = Open(f, true);
  EXPECT_FALSE(view->MessageBarPanel->Visible());
}

TEST_F(HexView, ReloadingSwitchesToTheNewFileAndLeavesTheOldOneAlone) {
  String a = Folder.Write(L"a.bin", Bytes(16));
  String b = Folder.Write(L"b.bin", Bytes(8, 50));
  TFormHexView* view = Open(a);
  TypeHex(view, L"41");
  view->Document->ReloadFromFile(b);
  EXPECT_EQ(view->Document->FileName, b);
  EXPECT_EQ(view->Caption(), b);
  EXPECT_EQ(Main->Tabs->Tabs()[view->TabIndex()], L"b.bin");
  EXPECT_EQ(DocumentData(view), Bytes(8, 50));
  EXPECT_FALSE(view->HexEdit->Modified());
  EXPECT_EQ(TTempFolder::Read(a), Bytes(16));
  // A file that cannot be opened leaves the document on its file.
  TExclusiveOpen other(a);
  EXPECT_THROW(view->Document->ReloadFromFile(a), EAbort);
  EXPECT_EQ(view->Document->FileName, b);
  EXPECT_EQ(DocumentData(view), Bytes(8, 50));
  EXPECT_EQ(Main->Errors.size(), 1u);
}

// Switched to the file it was saved as, the window shows a document of that
// file whatever it showed before: the file's icon on its tab, the file's
// name, writable, and a disk's sectors still (a disk image now).
TEST_F(HexView, SwitchedToTheFileItWasSavedAsTheWindowShowsADocumentOfThatFile) {
  const String saved = Folder.Write(L"saved.bin", Bytes(1024, 9));
  const String disk = Folder.Write(L"disk.bin", Bytes(2048));
  // The tab's image as drawn: each kind's image is a colour of its own here.
  auto tabColour = [&](TFormHexView* view) {
    TBitmap b(16, 16, pf32bit);
    ImageList_Draw(Main->TabImages.Handle(), view->TabIndex(), b.Canvas()->Handle(), 0, 0, ILD_NORMAL);
    return PixelOf(&b, 8, 8);
  };
  const struct {
    const char* What;
    std::function<std::unique_ptr<TDocument>()> Open;
    TColor Icon;
    int SectorSize;
  } cases[] = {
      {"a process's memory", [] { return OpenProcessAsDocument(GetCurrentProcessId(), false, L"self"); }, clGreen, 0},
      {"a disk opened read-only",
       [&] {
         // A file standing in for the disk: Wine reads no disk.
         std::unique_ptr<TDocument> doc = OpenFileAsDocument(disk, true, LockErrorToErrorBox(*Main));
         doc->Kind = dkDisk;
         doc->SectorSize = 512;
         doc->FileName.clear();
         doc->Title = L"Hard disk 9";
         return doc;
       },
       clRed, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TFormHexView* view = Main->Show(c.Open());
    Settle();
    ASSERT_EQ(tabColour(view), ColorToRGB(c.Icon));
    view->Document->ReloadFromFile(saved);
    Settle();
    EXPECT_EQ(tabColour(view), ColorToRGB(clBlue));
    EXPECT_EQ(view->Caption(), saved);
    EXPECT_EQ(Main->Tabs->Tabs()[view->TabIndex()], L"saved.bin");
    EXPECT_FALSE(view->HexEdit->ReadOnly());
    EXPECT_TRUE(view->HexEdit->AllowStreamResize());
    EXPECT_EQ(Main->Status[spReadOnly], L"");
    EXPECT_EQ(view->HexEdit->SectorSize() == 512, c.SectorSize == 512);
    EXPECT_EQ(Main->DriveToolbar, c.SectorSize > 0);
    EXPECT_EQ(DocumentData(view), Bytes(1024, 9));
    EXPECT_TRUE(Main->Errors.empty());
    EXPECT_TRUE(CloseAndWait(view));
  }
}

// Switched to a file the system will not let us write, the document is
// read-only and the message bar says why; switched on to one it may write,
// it is writable and the bar has gone.
TEST_F(HexView, SwitchedToAFileItMayNotWriteItSaysWhyAndToOneItMayItIsWritable) {
  const String fixed = Folder.Write(L"fixed.bin", Bytes(16));
  guitest::TImmutableFile immutable(fixed, Folder.File(L"shell-done"));
  if (!immutable.Made()) GTEST_SKIP() << "no immutable file can be made here (chattr +i under Wine)";
  String reason = SysErrorMessage(ERROR_ACCESS_DENIED);
  if (reason.back() != L'.') reason += L'.';
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(8)));
  view->Document->ReloadFromFile(fixed);
  Settle();
  EXPECT_TRUE(view->HexEdit->ReadOnly());
  EXPECT_EQ(Main->Status[spReadOnly], L"Readonly");
  EXPECT_TRUE(view->MessageBarPanel->Visible());
  EXPECT_EQ(view->MessageBarMessageLabel->Caption(), Format(LoadStr(SOpenedReadOnlyRefused), {reason}));
  view->Document->ReloadFromFile(Folder.Write(L"b.bin", Bytes(8, 1)));
  Settle();
  EXPECT_FALSE(view->HexEdit->ReadOnly());
  EXPECT_EQ(Main->Status[spReadOnly], L"");
  EXPECT_FALSE(view->MessageBarPanel->Visible());
  TypeHex(view, L"41");
  EXPECT_TRUE(view->HexEdit->Modified());
}

TEST_F(HexView, ADocumentOpenedWhileAnotherWindowIsInFrontStaysBehind) {
  TFormHexView* first = Open(Folder.Write(L"a.bin", Bytes(16)));
  TForm dialog(Application);
  dialog.SetBounds(100, 100, 200, 100);
  dialog.Show();
  SetActiveWindow(dialog.Handle());
  Settle();
  TFormHexView* second = Open(Folder.Write(L"b.bin", Bytes(16)));
  EXPECT_EQ(Main->Frame->ActiveMDIChild(), first);
  EXPECT_TRUE(IsWindowVisible(second->Handle()));
  EXPECT_EQ(Main->Tabs->Tabs().Count(), 2);
}

TEST_F(HexView, TheContextMenuIsTheMainWindows) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  SendMessageW(view->HexEdit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->HexEdit->Handle()),
               MAKELPARAM(50, 50));
  EXPECT_EQ(Main->Popups, 1);
}

// A right click asks for the menu where it was; the context key (no point)
// at the middle of the control.
TEST_F(HexView, TheContextMenuIsAskedForAtTheClickOrTheControlsMiddle) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  HWND edit = view->HexEdit->Handle();
  const POINT middle = view->HexEdit->ClientToScreen({view->HexEdit->Width() / 2, view->HexEdit->Height() / 2});
  struct Case {
    LPARAM At;
    POINT Expected;
  };
  const Case cases[] = {{MAKELPARAM(50, 70), {50, 70}}, {static_cast<LPARAM>(-1), middle}};
  for (const Case& c : cases) {
    Main->MenuPoints.clear();
    SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), c.At);
    ASSERT_EQ(Main->MenuPoints.size(), 1u) << c.At;
    EXPECT_EQ(Main->MenuPoints[0].x, c.Expected.x) << c.At;
    EXPECT_EQ(Main->MenuPoints[0].y, c.Expected.y) << c.At;
  }
}

TEST_F(HexView, AContextMenuNobodyWiredShowsNothing) {
  Main->WireEvents = false;
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  HWND edit = view->HexEdit->Handle();
  EXPECT_EQ(SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(50, 50)), 0);
  EXPECT_EQ(Main->Popups, 0);
  EXPECT_TRUE(IsWindow(view->Handle()));
}

}  // namespace

namespace {

TEST_F(HexView, TheMessageBarLetsGoOfARefreshActionFreedBeforeIt) {
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  ASSERT_EQ(view->RefreshToolButton->Action(), Main->Refresh);
  Main->Refresh->Free();
  Main->Refresh = nullptr;
  EXPECT_EQ(view->RefreshToolButton->Action(), nullptr);
  EXPECT_EQ(view->RefreshToolButton->CurrentImageIndex(), -1);
  EXPECT_TRUE(CloseAndWait(view));
}

}  // namespace

namespace {

// Access violations raised in the thread while it lives, handled or not
// (a window procedure's fault is swallowed by the system and goes unseen).
class TFaultCounter {
 public:
  TFaultCounter() : handler_(AddVectoredExceptionHandler(1, &Count)) { faults_ = 0; }
  ~TFaultCounter() { RemoveVectoredExceptionHandler(handler_); }
  TFaultCounter(const TFaultCounter&) = delete;
  TFaultCounter& operator=(const TFaultCounter&) = delete;
  int Faults() const { return faults_; }

 private:
  static LONG CALLBACK Count(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) ++faults_;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  static inline int faults_ = 0;
  void* handler_;
};

TEST_F(HexView, MakingADocumentWindowSizesItWithoutFaulting) {
  TFormHexView* view = nullptr;
  {
    TFaultCounter counter;
    view = Open(Folder.Write(L"sized.bin", Bytes(16)));
    EXPECT_EQ(counter.Faults(), 0);
  }
  ASSERT_NE(view, nullptr);
  // The bar still lays itself out once shown.
  view->ShowMessageBar(L"Shown");
  EXPECT_GT(view->MessageBarPanel->Height(), 0);
  EXPECT_TRUE(CloseAndWait(view));
}

}  // namespace

namespace {

// A main window whose refresh command cannot be linked: a document window's
// constructor fails after its control and its message bar's first parts.
class TUnlinkableRefreshMainWindow : public TTestMainWindow {
 public:
  void LinkRefreshButton(TToolButton&) override { throw Exception(L"No refresh command"); }
};

// A main window without document icons: a window made in full fails as it
// takes on its document's look, before it is shown.
class TIconlessMainWindow : public TTestMainWindow {
 public:
  HICON NewDocumentIcon(int) override { throw Exception(L"No icons"); }
};

template <class Main>
void ExpectAFailedWindowToLeaveNoDocumentListed() {
  auto main = std::make_unique<Main>();
  main->Show();
  TTempFolder folder;
  EXPECT_THROW(main->OpenFile(folder.Write(L"a.bin", Bytes(16)), false), Exception);
  EXPECT_EQ(main->OpenDocuments.Count(), 0);
  EXPECT_TRUE(main->DocumentWindows().empty());
  EXPECT_EQ(main->Frame->MDIChildCount(), 0);
  // A document left listed would be freed here, into its freed control.
  main.reset();
  Settle();
}

TEST(HexViewConstruction, AWindowWhoseConstructionFailsLeavesNoDocumentListed) {
  ExpectAFailedWindowToLeaveNoDocumentListed<TUnlinkableRefreshMainWindow>();
}

TEST(HexViewConstruction, AWindowThatFailsOnceMadeGivesItsDocumentBack) {
  ExpectAFailedWindowToLeaveNoDocumentListed<TIconlessMainWindow>();
}

}  // namespace
