// Saving documents to files: identity of names, new files written whole or
// not at all, backups while the document holds its file.
#include "app/DocumentFiles.h"

#include "app/AppStrings.h"
#include "app/PrintCommand.h"
#include "data/XmFileCopy.h"
#include "data/XmFileIdentity.h"
#include "data/XmFileStreams.h"
#include "document/DocumentOpen.h"
#include "foundation/XmProgress.h"
#include "hexedit/DocumentTestHost.h"
#include "FailingStream.h"

namespace {

using namespace doctest;

// Cancels at the chosen update (0: never) and counts the runs.
class TCancellingProgress : public TProgressHandler {
 public:
  // Construction makes this object the global progress handler and keeps the one it replaces,
  // which the destructor puts back. Instances therefore have to end in the reverse order of their
  // creation, as block scopes give them, or a dead handler would stay installed.
  explicit TCancellingProgress(int cancelAt = 0) : cancelAt_(cancelAt) { previous_ = SetProgressHandler(this); }
  ~TCancellingProgress() override { SetProgressHandler(previous_); }
  void InitProgressUI(const String& caption, const String&, int64_t min, int64_t max, bool) override {
    ++Inits;
    Caption = caption;
    Min = min;
    Max = max;
  }
  int UpdateProgressUI(const String&, const String&, int64_t position, int64_t, int64_t, bool) override {
    return Update(position);
  }
  // Both update forms end in Update(), so cancelAt counts them together, whichever form the
  // copying code calls.
  int UpdateProgressUI(const String&, const String&, int64_t position, bool) override { return Update(position); }
  void CloseProgressUI() override { ++Closes; }
  int Inits = 0, Closes = 0, Updates = 0;
  String Caption;
  int64_t Min = 0, Max = 0, Last = 0;

 private:
  // The position is stored before the answer is chosen, so Last also shows where a cancelled run
  // stopped. Updates is raised first and then compared, so the first update is number 1 and a
  // cancelAt of 0 matches none. With cancelAt 2 the answers are continue, cancel, continue: just
  // one update is refused, and work that goes on after the cancel runs to its end.
  int Update(int64_t position) {
    Last = position;
    return ++Updates == cancelAt_ ? prCancelled : prContinue;
  }
  int cancelAt_;
  TProgressHandler* previous_;
};

// A failed query leaves the zeroed data as it is, so a missing file yields time zero. Two missing
// files would thus pass SameTime, which is why the callers also compare the file's contents.
FILETIME LastWrite(const String& f) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(f.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

// The edit gets the focus before the characters are sent to its window. Two digits make one byte:
// "41" puts 0x41 at the caret and leaves the document modified.
void TypeHex(TFormHexView* view, const wchar_t* digits) {
  view->HexEdit->SetFocus();
  SendChars(view->HexEdit->Handle(), digits);
}

// Works on its own copy, so the caller's vector stays the original. The vector must not be empty,
// since byte 0 is written unchecked.
std::vector<uint8_t> Edited(std::vector<uint8_t> bytes, uint8_t first) {
  bytes[0] = first;
  return bytes;
}

class DocumentFiles : public DocumentWindows {};

TEST_F(DocumentFiles, OneFileIsOneFileUnderEveryName) {
  String f = Folder.Write(L"Data.bin", Bytes(8));
  String other = Folder.Write(L"other.bin", Bytes(8));
  EXPECT_TRUE(IsSameFile(f, f));
  EXPECT_TRUE(IsSameFile(f, UpperCase(f)));
  // Nothing here creates a folder "sub": Windows folds "sub\.." away in the path text before it
  // looks at the disk. Folder.Path is joined without a separator, so it has to end in one.
  EXPECT_TRUE(IsSameFile(f, Folder.Path + L"sub\\..\\.\\data.bin"));
  wchar_t shortName[MAX_PATH] = {};
  // The call returns 0 when it cannot give a short name, and the check is then skipped rather than
  // failed.
  if (GetShortPathNameW(f.c_str(), shortName, MAX_PATH)) {
    EXPECT_TRUE(IsSameFile(f, shortName)) << shortName;
  }
  EXPECT_FALSE(IsSameFile(f, other));
  EXPECT_FALSE(IsSameFile(f, Folder.Path));
  // Names of missing files compare as full names.
  EXPECT_TRUE(IsSameFile(Folder.File(L"gone.bin"), Folder.Path + L"x\\..\\GONE.BIN"));
  EXPECT_FALSE(IsSameFile(Folder.File(L"gone.bin"), f));
  // This has to stop the test when no identity is found: two empty optionals compare equal, so the
  // next line would pass without having compared anything.
  ASSERT_TRUE(GetFileIdentity(f).has_value());
  EXPECT_EQ(GetFileIdentity(f), GetFileIdentity(UpperCase(f)));
  EXPECT_FALSE(GetFileIdentity(Folder.File(L"gone.bin")).has_value());
}

TEST_F(DocumentFiles, DocumentsAreFoundByTheirFileWhateverItsName) {
  String a = Folder.Write(L"a.bin", Bytes(8));
  String b = Folder.Write(L"b.bin", Bytes(8));
  TFormHexView* untitled = Open(L"");
  TFormHexView* da = Open(a);
  TFormHexView* db = Open(b);
  // From here b is looked up while its document holds the file, and a while its document has
  // merely read it. The lookup has to work in both states.
  TypeHex(db, L"41");  // held open for writing
  const auto docs = Main->ShownDocuments();
  EXPECT_EQ(FindDocumentByFileName(docs, UpperCase(a)), da->Document);
  EXPECT_EQ(FindDocumentByFileName(docs, Folder.Path + L"x\\..\\b.BIN"), db->Document);
  EXPECT_EQ(FindDocumentByFileName(docs, Folder.File(L"c.bin")), nullptr);
  EXPECT_EQ(FindDocumentByFileName(docs, L""), nullptr);
  (void)untitled;
  // The same target can be classed differently depending on who saves: a.bin is OwnFile for the
  // document that was opened from it, but OtherDocument for the untitled one below.
  EXPECT_EQ(ClassifySaveAsTarget(da->Document, UpperCase(a), docs), TSaveAsTarget::OwnFile);
  EXPECT_EQ(ClassifySaveAsTarget(da->Document, b, docs), TSaveAsTarget::OtherDocument);
  EXPECT_EQ(ClassifySaveAsTarget(da->Document, Folder.File(L"c.bin"), docs), TSaveAsTarget::NewFile);
  EXPECT_EQ(ClassifySaveAsTarget(untitled->Document, a, docs), TSaveAsTarget::OtherDocument);
}

TEST_F(DocumentFiles, SaveAsUnderTheOwnNameInCapitalsIsASaveWithItsBackup) {
  String f = Folder.Write(L"own.bin", Bytes(16));
  TFormHexView* view = Open(f);
  TypeHex(view, L"41");
  // The capitals name the document's own file, so this has to run as a save in place with a
  // backup, not as a write to a new file. The document also keeps the spelling it was opened with,
  // as the FileName check shows.
  SaveDocumentAs(view->Document, UpperCase(f), true, Main->ShownDocuments());
  EXPECT_EQ(TTempFolder::Read(f), Edited(Bytes(16), 0x41));
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Bytes(16));
  EXPECT_EQ(view->Document->FileName, f);
  EXPECT_FALSE(view->HexEdit->Modified());
  // The full listing also proves that no temporary file is left beside the two expected ones.
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"own.bin", L"own.bin.bak"}));
}

TEST_F(DocumentFiles, SaveAsOverAnotherOpenDocumentsFileIsRefusedAndChangesNothing) {
  String a = Folder.Write(L"a.bin", Bytes(16));
  // The bytes start at 100 here and at 0 in a.bin, so a write that slipped through to b.bin would
  // show in its contents.
  String b = Folder.Write(L"b.bin", Bytes(16, 100));
  TFormHexView* da = Open(a);
  Open(b);
  TypeHex(da, L"41");
  // The refusal has to come before any effect: the checks below want both files, the modified
  // state, the document's name and the folder listing just as they were, with no backup made.
  EXPECT_THROW(SaveDocumentAs(da->Document, UpperCase(b), true, Main->ShownDocuments()), EDocumentFileError);
  EXPECT_EQ(TTempFolder::Read(a), Bytes(16));
  EXPECT_EQ(TTempFolder::Read(b), Bytes(16, 100));
  EXPECT_TRUE(da->HexEdit->Modified());
  EXPECT_EQ(da->Document->FileName, a);
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"a.bin", L"b.bin"}));
}

TEST_F(DocumentFiles, SaveAsToANewNameWritesItThereAndKeepsTheOldFile) {
  String a = Folder.Write(L"a.bin", Bytes(300000));
  TFormHexView* view = Open(a);
  TypeHex(view, L"41");
  TCancellingProgress progress;
  String target = Folder.File(L"new.bin");
  SaveDocumentAs(view->Document, target, true, Main->ShownDocuments());
  EXPECT_EQ(TTempFolder::Read(target), Edited(Bytes(300000), 0x41));
  // The edit goes to the new file alone. The old one keeps its first byte, and since it is not
  // overwritten it gets no backup either.
  EXPECT_EQ(TTempFolder::Read(a), Bytes(300000));
  EXPECT_EQ(view->Document->FileName, target);
  EXPECT_EQ(Main->Tabs->Tabs()[view->TabIndex()], L"new.bin");
  EXPECT_FALSE(view->HexEdit->Modified());
  EXPECT_EQ(progress.Inits, 1);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(progress.Max, 300000);
  // The last report has to reach the full length, so the display ends at its maximum and not one
  // block short.
  EXPECT_EQ(progress.Last, 300000);
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"a.bin", L"new.bin"}));
}

TEST_F(DocumentFiles, AFileWrittenOverKeepsItsAttributes) {
  String target = Folder.Write(L"hidden.bin", Bytes(3, 200));
  // The attributes are set on the target before the save. A write that put a fresh file in the old
  // one's place without carrying them over would lose the hidden bit.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  SaveDocumentAs(view->Document, target, true, Main->ShownDocuments());
  EXPECT_EQ(TTempFolder::Read(target), Bytes(16));
  EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(DocumentFiles, ACancelledSaveAsLeavesNoFileAndAnOldTargetAsItWas) {
  String a = Folder.Write(L"a.bin", Bytes(300000));
  String old = Folder.Write(L"old.bin", Bytes(5, 200));
  TFormHexView* view = Open(a);
  TypeHex(view, L"41");
  // The same modified document is used for both targets, so the first cancelled save must leave it
  // fit for a second attempt. One target does not exist yet, the other has five bytes to keep.
  for (const String& target : {Folder.File(L"new.bin"), old}) {
    // A new handler for each round starts the count at zero again, so each save is cancelled at
    // its own first update.
    TCancellingProgress progress(1);
    EXPECT_THROW(SaveDocumentAs(view->Document, target, true, Main->ShownDocuments()), EAbort);
    // The progress display has to be closed even though the save leaves by an exception.
    EXPECT_EQ(progress.Closes, progress.Inits);
  }
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"a.bin", L"old.bin"}));
  EXPECT_EQ(TTempFolder::Read(old), Bytes(5, 200));
  EXPECT_EQ(view->Document->FileName, a);
  EXPECT_TRUE(view->HexEdit->Modified());
}

TEST_F(DocumentFiles, AWriteThatFailsLeavesNoFileBehind) {
  String old = Folder.Write(L"old.bin", Bytes(5, 200));
  for (const String& target : {Folder.File(L"new.bin"), old}) {
    TEditStream failing(new TFailingStream(1000000, 400000), eaRead);
    // The error comes from the source while it is read, not from the target, and has to reach the
    // caller as EReadError after the partly written file is gone.
    EXPECT_THROW(WriteStreamToNewFile(&failing, 0, 1000000, target, L"Saving...", 0), EReadError);
  }
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"old.bin"}));
  EXPECT_EQ(TTempFolder::Read(old), Bytes(5, 200));
}

TEST_F(DocumentFiles, ATargetThatCannotBeWrittenIsRefusedFirst) {
  String target = Folder.Write(L"used.bin", Bytes(5, 200));
  // Another program has it open and lets nobody write.
  HANDLE other = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. Without this handle nothing
  // would block the target, and the refusal below would not be tested.
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TFormHexView* view = Open(Folder.Write(L"a.bin", Bytes(16)));
  TCancellingProgress progress;
  EXPECT_THROW(SaveDocumentAs(view->Document, target, true, Main->ShownDocuments()), EFCreateError);
  CloseHandle(other);
  // No progress display was opened: the target is tried before any copying starts, so the user
  // does not wait through a long write that cannot be completed.
  EXPECT_EQ(progress.Inits, 0);
  EXPECT_EQ(TTempFolder::Read(target), Bytes(5, 200));
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"a.bin", L"used.bin"}));
}

TEST_F(DocumentFiles, TheBackupOfAFileTheDocumentHoldsGoesThroughItsHandle) {
  String f = Folder.Write(L"data.bin", Bytes(300000));
  // Taken before the document opens the file, so it is the time the backup has to carry.
  FILETIME original = LastWrite(f);
  TFormHexView* view = Open(f);
  // Typing makes the document hold its file for writing. The typed byte is still only in the
  // document, so the backup must show the file's bytes without it.
  TypeHex(view, L"41");
  {
    TCancellingProgress progress;
    MakeBackupFile(view->Document, true);
    EXPECT_EQ(progress.Caption, LoadStr(SCreatingBackup));
    EXPECT_EQ(progress.Max, 300000);
    EXPECT_EQ(progress.Closes, 1);
  }
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Bytes(300000));
  EXPECT_TRUE(SameTime(LastWrite(f + L".bak"), original));
}

TEST_F(DocumentFiles, SaveSelectionWritesTheSelectedBytesButNeverAnOpenDocumentsFile) {
  String a = Folder.Write(L"a.bin", Bytes(64));
  TFormHexView* view = Open(a);
  view->HexEdit->SetSelStart(4);
  view->HexEdit->SetSelLength(8);
  TCancellingProgress progress;
  String part = Folder.File(L"part.bin");
  SaveSelectionToFile(view->Document, view->HexEdit->Selection(), part, Main->ShownDocuments());
  // Bytes(n, s) counts up from s, so offsets 4 to 11 of Bytes(64) equal Bytes(8, 4).
  EXPECT_EQ(TTempFolder::Read(part), Bytes(8, 4));
  // Progress runs in document positions, not from zero: start 4 and length 8 give the range 4 to
  // 12.
  EXPECT_EQ(progress.Min, 4);
  EXPECT_EQ(progress.Max, 12);
  EXPECT_EQ(progress.Caption, LoadStr(SSavingSelection));
  EXPECT_EQ(view->Document->FileName, a);
  // The document's own file is refused here, unlike in SaveDocumentAs, where it means a plain
  // save. Writing eight bytes over it would destroy the other 56.
  EXPECT_THROW(SaveSelectionToFile(view->Document, view->HexEdit->Selection(), UpperCase(a), Main->ShownDocuments()), EDocumentFileError);
  EXPECT_EQ(TTempFolder::Read(a), Bytes(64));
}

TEST_F(DocumentFiles, TheBackupHoldsTheStateBeforeEachSave) {
  String f = Folder.Write(L"data.bin", Bytes(16));
  FILETIME original = LastWrite(f);
  TFormHexView* view = Open(f);
  TypeHex(view, L"41");
  // The document now holds its file open for writing.
  EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr));
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Bytes(16));
  EXPECT_TRUE(SameTime(LastWrite(f + L".bak"), original));
  EXPECT_EQ(TTempFolder::Read(f), Edited(Bytes(16), 0x41));
  // Typing moved the caret past byte 0, so it is put back to make the next digits replace the same
  // byte.
  view->HexEdit->SetSelStart(0);
  TypeHex(view, L"42");
  // No name callback is needed, because the document already has a file. The backup now has to be
  // replaced: the file goes from 0x41 to 0x42 in its first byte, and the backup from the original
  // to the 0x41 state.
  EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr));
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Edited(Bytes(16), 0x41));
  EXPECT_EQ(TTempFolder::Read(f), Edited(Bytes(16), 0x42));
  // Without backups none is made.
  view->HexEdit->SetSelStart(0);
  TypeHex(view, L"43");
  EXPECT_TRUE(SaveToOriginOrAskName(view->Document, false, Main->ShownDocuments(), nullptr));
  // The file now starts with 0x43, but the backup still has 0x41 and not 0x42: with backups off,
  // an older backup is neither renewed nor deleted.
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Edited(Bytes(16), 0x41));
}

TEST_F(DocumentFiles, TheBackupOfAFileTheDocumentDoesNotHoldKeepsItsTimesAndAttributes) {
  String f = Folder.Write(L"data.bin", Bytes(5000));
  SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  FILETIME original = LastWrite(f);
  TFormHexView* view = Open(f);
  // Nothing was typed, so the document does not hold its file for writing, and the backup is made
  // without that handle. Time and hidden attribute have to come along this way too.
  MakeBackupFile(view->Document, true);
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Bytes(5000));
  EXPECT_TRUE(SameTime(LastWrite(f + L".bak"), original));
  EXPECT_TRUE(GetFileAttributesW((f + L".bak").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // An untitled document has no file to keep.
  TFormHexView* untitled = Open(L"");
  MakeBackupFile(untitled->Document, true);
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"data.bin", L"data.bin.bak"}));
}

TEST_F(DocumentFiles, ACancelledBackupAndNoChangesNothingAndYesSavesWithoutBackup) {
  String f = Folder.Write(L"data.bin", Bytes(300000));
  TFormHexView* view = Open(f);
  TypeHex(view, L"41");
  // The copy has one block: a cancel at its report, or one the window took
  // in while it showed that last block (at the update after it).
  for (int cancelAt : {1, 2}) {
    SCOPED_TRACE(cancelAt);
    {
      TCancellingProgress progress(cancelAt);
      // Cancelling the backup does not end the save by itself: it leads to the question whether to
      // save without one. The answer No then turns the save into EAbort.
      TBoxAnswer answer(IDNO);
      EXPECT_THROW(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr), EAbort);
      EXPECT_EQ(answer.Text, LoadStr(SSaveWithoutBackupQuestion));
    }
    // Each round has to end with the file, the modified state and the folder as they began, since
    // the next round and the Yes case start from them.
    EXPECT_EQ(TTempFolder::Read(f), Bytes(300000));
    EXPECT_TRUE(view->HexEdit->Modified());
    EXPECT_EQ(Folder.Names(), (std::vector<String>{L"data.bin"}));
  }
  {
    // Only the first update is refused, so the backup is cancelled while the save that follows the
    // Yes can finish. The listing below shows that no partial backup remains.
    TCancellingProgress progress(1);
    TBoxAnswer answer(IDYES);
    EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr));
  }
  EXPECT_EQ(TTempFolder::Read(f), Edited(Bytes(300000), 0x41));
  EXPECT_FALSE(view->HexEdit->Modified());
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"data.bin"}));
}

// Another program wrote into the file after the document read it, before
// the change was heard of (the notice is still on its way: no message was
// handled since), and the user typed into the document meanwhile: a save in
// place would put the typed byte at an offset that no longer holds what
// was shown, and cut what was appended. It asks first, naming the file; No
// leaves the file as the other program left it, Yes saves. An unchanged
// file is saved without a word (the tests above).
TEST_F(DocumentFiles, SavingInPlaceOverAFileChangedSinceItWasReadAsksFirst) {
  String f = Folder.Write(L"data.bin", Bytes(16));
  TFormHexView* view = Open(f);
  std::vector<uint8_t> changed = Bytes(16);
  changed[5] = 0xEE;
  // The file grows from 16 to 20 bytes: byte 5 becomes 0xEE and four 0x77 follow. This gives the
  // save both a changed byte to keep and a tail to cut.
  changed.insert(changed.end(), 4, 0x77);
  Folder.Write(L"data.bin", changed);
  TypeHex(view, L"41");
  for (int answer : {IDNO, IDYES}) {
    TBoxAnswer box(answer);
    // No has to come first: it leaves the conflict in place for the second round, whereas Yes
    // saves and so settles it.
    if (answer == IDNO) {
      EXPECT_THROW(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr), EAbort);
      EXPECT_EQ(TTempFolder::Read(f), changed);
      EXPECT_TRUE(view->HexEdit->Modified());
      EXPECT_EQ(Folder.Names(), (std::vector<String>{L"data.bin"})) << "no backup either";
    } else {
      EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr));
      EXPECT_FALSE(view->HexEdit->Modified());
    }
    EXPECT_NE(box.Text.find(L"\"" + f + L"\""), String::npos) << box.Text;
    EXPECT_NE(box.Text.find(L"changed by another program"), String::npos) << box.Text;
  }
  // The document's length, with the typed byte; the rest as the file holds it.
  std::vector<uint8_t> saved(changed.begin(), changed.begin() + 16);
  // Just the typed byte goes into the file. Byte 5 therefore stays 0xEE as the other program wrote
  // it, though the document had read the old value, and the four appended bytes are cut.
  saved[0] = 0x41;
  EXPECT_EQ(TTempFolder::Read(f), saved);
  // Saved, it is the file as read: the next save asks nothing.
  TypeHex(view, L"42");
  // The box would answer No, so an unexpected question would also abort the save instead of
  // passing unnoticed.
  TBoxAnswer none(IDNO);
  EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr));
  EXPECT_EQ(none.Boxes, 0) << none.Text;
}

TEST_F(DocumentFiles, AnUntitledDocumentIsSavedOnlyUnderANameGiven) {
  TFormHexView* view = Open(L"");
  // An empty document has no byte to overwrite, so the digits have to be inserted. The answer on
  // resizing is set beforehand, so that typing does not wait for one.
  view->HexEdit->SetInsertMode(true);
  Main->Shared.Answers.AllowStreamResize = mrOk;
  TypeHex(view, L"4142");
  // An empty name from the callback means that none was given. The save then returns false instead
  // of throwing, and the document stays modified.
  EXPECT_FALSE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), [](TDocument*) { return String(); }));
  EXPECT_TRUE(view->HexEdit->Modified());
  String target = Folder.File(L"named.bin");
  EXPECT_TRUE(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), [&](TDocument*) { return target; }));
  EXPECT_EQ(TTempFolder::Read(target), (std::vector<uint8_t>{0x41, 0x42}));
  EXPECT_EQ(view->Document->FileName, target);
  EXPECT_FALSE(view->HexEdit->Modified());
}

TEST_F(DocumentFiles, AFileHeldForWritingIsCopiedThroughItsOwnHandle) {
  String f = Folder.Write(L"held.bin", Bytes(200000));
  FILETIME original = LastWrite(f);
  TLockableFileStream held(f);
  // The lock has to be granted before the copy, or the copy would not be made from a file held for
  // writing.
  ASSERT_EQ(held.LockAll(true, 0), lrGranted);
  String copy = Folder.File(L"copy.bin");
  // The copy reads through the handle that holds the lock, so the lock stays in place until the
  // copy is done. The copy also has to take over the source's write time, checked below.
  CopyOpenFile(held.GetFileHandle(), copy);
  held.Unlock();
  EXPECT_EQ(TTempFolder::Read(copy), Bytes(200000));
  EXPECT_TRUE(SameTime(LastWrite(copy), original));
  // The file's security goes along where the system keeps it; elsewhere
  // (Wine's file systems) that is no failure.
  EXPECT_NO_THROW(CopyFileSecurity(f, copy));
}

// A file of `size` zero bytes holding `data` at the given ranges, written
// where they lie, and a stand-in that reports those ranges as allocated (the
// file system under Wine cannot tell).
class TSparseFile {
 public:
  // Writes each range at its offset, then sets the file's length, so the gaps and the tail read as
  // zeros. The length has to reach past the last range, or that range would be cut.
  TSparseFile(const TTempFolder& folder, const wchar_t* name, int64_t size, std::vector<TFileRange> data)
      : Name(folder.Write(name, {})), Data(std::move(data)) {
    HANDLE h = CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    for (const TFileRange& r : Data) {
      LARGE_INTEGER at;
      at.QuadPart = r.Offset;
      SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
      // The pattern starts from the low byte of the range's offset, so ranges at different offsets
      // can get different bytes and misplaced data shows up.
      std::vector<uint8_t> bytes = Bytes(static_cast<size_t>(r.Length), static_cast<uint8_t>(r.Offset));
      DWORD put = 0;
      WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    }
    LARGE_INTEGER end;
    end.QuadPart = size;
    SetFilePointerEx(h, end, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    // The query ignores its handle and reports these ranges for whichever file is asked about
    // while it is installed. It captures this object's address, so the object must not be moved,
    // and the destructor has to take the query out again.
    previous_ = SetAllocatedRangesQuery([this](HANDLE, int64_t) { return std::optional(Data); });
  }
  ~TSparseFile() { SetAllocatedRangesQuery(previous_); }
  // Returns the bytes reserved on disk, not the file's length, which is how holes can be seen.
  // Full sharing lets it open a file others are using. A failed query gives 0, which would pass an
  // upper limit.
  static int64_t Allocated(const String& f) {
    HANDLE h = CreateFileW(f.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    FILE_STANDARD_INFO info{};
    GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info);
    CloseHandle(h);
    return info.AllocationSize.QuadPart;
  }
  String Name;
  std::vector<TFileRange> Data;

 private:
  TAllocatedRangesQuery previous_;
};

TEST_F(DocumentFiles, ASparseFilesBackupHasItsBytesAndItsHoles) {
  const int64_t block = kFileCopyBlockSize;
  // The first range starts off a block border. The second crosses one: 9 of its 20 bytes lie
  // before 4 * block and 11 after it. Holes lie before, between and after them.
  TSparseFile f(Folder, L"sparse.bin", 8 * block, {{block + 5, 3000}, {4 * block - 9, 20}});
  const std::vector<uint8_t> original = TTempFolder::Read(f.Name);
  TFormHexView* view = Open(f.Name);
  TypeHex(view, L"41");
  {
    TCancellingProgress progress;
    MakeBackupFile(view->Document, true);
    EXPECT_EQ(progress.Max, 8 * block);
    // The data ends at 4 * block + 11, so reaching 8 * block shows that the closing hole is
    // counted as progress too.
    EXPECT_EQ(progress.Last, 8 * block);
  }
  EXPECT_TRUE(TTempFolder::Read(f.Name + L".bak") == original);
  // The data is only 3020 bytes but touches blocks 1, 3 and 4. A copy that wrote those blocks
  // whole would exceed this limit of two, as would one that wrote all eight.
  EXPECT_LE(TSparseFile::Allocated(f.Name + L".bak"), 2 * block);
  view->HexEdit->SaveChanges();
  EXPECT_TRUE(TTempFolder::Read(f.Name) == Edited(original, 0x41));
  // The save in place changes the document's file alone: the backup made before it keeps the old
  // first byte.
  EXPECT_TRUE(TTempFolder::Read(f.Name + L".bak") == original);
}

TEST_F(DocumentFiles, ACancelledSparseBackupLeavesNoHalfBackup) {
  const int64_t block = kFileCopyBlockSize;
  TSparseFile f(Folder, L"sparse.bin", 8 * block, {{0, block + 1}, {5 * block, block}});
  const std::vector<uint8_t> original = TTempFolder::Read(f.Name);
  TFormHexView* view = Open(f.Name);
  TypeHex(view, L"41");
  {
    // The first range is one byte longer than a block, so it takes two steps: update 1 reports
    // block, and update 2 reports block + 1 and is refused.
    TCancellingProgress progress(2);
    TBoxAnswer answer(IDNO);
    EXPECT_THROW(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr), EAbort);
    EXPECT_EQ(answer.Text, LoadStr(SSaveWithoutBackupQuestion));
    // Stopped inside the copy, with a hole and data still to come.
    EXPECT_EQ(progress.Last, block + 1);
  }
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"sparse.bin"}));
  EXPECT_TRUE(TTempFolder::Read(f.Name) == original);
  EXPECT_TRUE(view->HexEdit->Modified());
}

TEST_F(DocumentFiles, ABackupThatCannotBeWrittenIsReportedAndNothingIsLost) {
  String f = Folder.Write(L"data.bin", Bytes(5000));
  // A folder where the backup would go.
  ASSERT_TRUE(CreateDirectoryW((f + L".bak").c_str(), nullptr));
  TFormHexView* view = Open(f);
  TypeHex(view, L"41");
  {
    TBoxAnswer answer(IDNO);
    EXPECT_THROW(SaveToOriginOrAskName(view->Document, true, Main->ShownDocuments(), nullptr), EAbort);
    // The question has to name the backup by its full path, so the user can see which file could
    // not be written.
    EXPECT_NE(answer.Text.find(ExpandFileName(f + L".bak")), String::npos) << answer.Text;
  }
  EXPECT_EQ(TTempFolder::Read(f), Bytes(5000));
  // Clearing up after the failed backup must not remove what was already there under that name.
  EXPECT_TRUE(GetFileAttributesW((f + L".bak").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(view->HexEdit->Modified());
  RemoveDirectoryW((f + L".bak").c_str());
}

TEST_F(DocumentFiles, ThePrintableRegionQuestionNarrowsOrCancels) {
  int requested = 256;
  {
    TBoxAnswer answer(IDOK);
    // The second argument is changed in place: OK lowers it from 256 to the printable 40, and the
    // message gives 40 first and 256 second.
    AskPrintableRegion(nullptr, requested, 40);
    EXPECT_EQ(answer.Text, Format(LoadStr(SPrintableRegionQuestion), {40, 256}));
  }
  EXPECT_EQ(requested, 40);
  requested = 256;
  TBoxAnswer answer(IDCANCEL);
  EXPECT_THROW(AskPrintableRegion(nullptr, requested, 40), EAbort);
  // Cancel leaves by EAbort before the value is touched, so the caller still has its 256.
  EXPECT_EQ(requested, 256);
}

}  // namespace
