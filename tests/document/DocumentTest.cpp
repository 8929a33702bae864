// The document alone, with no window and no control: its edit layer and
// what it tells its views and its window, refreshing and switching its
// source, saving with a backup, its character set and a process's regions.
// Files are byte vectors the test streams share.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/Document.h"
#include "document/TestDocuments.h"

namespace {

using testdocs::DataOf;
using testdocs::TBytes;
using testdocs::TTestFiles;

TBytes Counting(size_t n, uint8_t first = 0) {
  TBytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
  return v;
}
TBytes With(TBytes v, size_t at, const TBytes& part) {
  std::copy(part.begin(), part.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
  return v;
}
TBytes Inserted(TBytes v, size_t at, const TBytes& part) {
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
  return v;
}
TBytes Erased(TBytes v, size_t at, size_t count) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + count));
  return v;
}

// Edits with their undo records, as the editing commands make them.
void Overwrite(TDocument& doc, int64_t at, const TBytes& bytes) {
  TStreamLock lock(doc.Data(), true, 0);
  doc.Undo()->PushRecord({ukOverwrite, 0, at, static_cast<int64_t>(bytes.size()), -1});
  doc.Data()->SetPosition(at);
  doc.Data()->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}
void Insert(TDocument& doc, int64_t at, const TBytes& bytes) {
  TStreamLock lock(doc.Data(), true, 0);
  doc.Undo()->PushRecord({ukDelete, 0, at, static_cast<int64_t>(bytes.size()), -1});
  doc.Data()->SetPosition(at);
  doc.Data()->InsertBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}
void Delete(TDocument& doc, int64_t at, int64_t count) {
  TStreamLock lock(doc.Data(), true, 0);
  doc.Undo()->PushRecord({ukInsert, 0, at, count, -1});
  doc.Data()->SetPosition(at);
  doc.Data()->Delete(count);
}
bool Step(TDocument& doc, bool redo) {
  TStreamLock lock(doc.Data(), true, 0);
  int64_t position = 0, count = 0;
  uint8_t flags = 0;
  return redo ? doc.Undo()->Redo(position, count, flags) : doc.Undo()->Undo(position, count, flags);
}

// A view as the hex edit control is one: it follows the document's layer
// (reading the old one while it is told of the new one: freed, the
// sanitizer would stop the test) and keeps what it was told.
class TRecordingView {
 public:
  explicit TRecordingView(TDocument& doc) : doc_(doc), shown_(doc.Data()) {
    token_ = doc.AddViewListener([this](TDocumentNotice notice) {
      Notices.push_back(notice);
      if (notice != TDocumentNotice::LayerReplaced) return;
      OldSizes.push_back(shown_->GetSize());
      shown_ = doc_.Data();
    });
  }
  ~TRecordingView() { doc_.RemoveViewListener(token_); }
  int Count(TDocumentNotice notice) const { return static_cast<int>(std::count(Notices.begin(), Notices.end(), notice)); }
  // The layer it shows now.
  TEditStream* Shown() const { return shown_; }
  std::vector<TDocumentNotice> Notices;
  std::vector<int64_t> OldSizes;

 private:
  TDocument& doc_;
  TEditStream* shown_;
  int token_ = 0;
};

// The backup a save makes first: it sees the file as it is then, or fails.
class TTestBackup : public TDocumentBackup {
 public:
  TTestBackup(TTestFiles& files, bool fails) : files_(files), fails_(fails) {}
  void Make(TDocument& doc) override {
    Copies.push_back(files_.Read(doc.FileName));
    if (fails_) Abort();
  }
  std::vector<TBytes> Copies;

 private:
  TTestFiles& files_;
  bool fails_;
};

// ----- The edit layer -----

TEST(LoneDocument, ANewDocumentHasEmptyDataOfItsOwnToEdit) {
  TDocument doc;
  ASSERT_NE(doc.Data(), nullptr);
  EXPECT_EQ(doc.Data()->GetSize(), 0);
  EXPECT_FALSE(doc.Modified());
  Insert(doc, 0, {4, 5, 6});
  EXPECT_EQ(doc.Data()->GetSize(), 3);
  EXPECT_TRUE(doc.Modified());
  // Nowhere to save it: the edits stay.
  EXPECT_THROW(doc.Save(), EStreamError);
  EXPECT_TRUE(doc.Modified());
  EXPECT_TRUE(Step(doc, false));
  EXPECT_EQ(doc.Data()->GetSize(), 0);
}

TEST(LoneDocument, EditsUndoAndRedoGoThroughItsOwnLayerAndASaveWritesThem) {
  TTestFiles files;
  TBytes content(64);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + 1);
  files.Write(L"a.bin", content);
  auto doc = files.Open(L"a.bin");
  TRecordingView view(*doc);
  ASSERT_EQ(DataOf(*doc), content);

  const TBytes overwritten = With(content, 5, {0xAA, 0xBB});
  const TBytes inserted = Inserted(overwritten, 10, {1, 2, 3});
  const TBytes deleted = Erased(inserted, 0, 4);
  Overwrite(*doc, 5, {0xAA, 0xBB});
  EXPECT_EQ(DataOf(*doc), overwritten);
  Insert(*doc, 10, {1, 2, 3});
  EXPECT_EQ(DataOf(*doc), inserted);
  Delete(*doc, 0, 4);
  EXPECT_EQ(DataOf(*doc), deleted);
  EXPECT_EQ(doc->Undo()->Count(), 3);
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(view.Count(TDocumentNotice::DataChanged), 3);

  // Back through every step, then forward through two of them.
  EXPECT_TRUE(Step(*doc, false));
  EXPECT_EQ(DataOf(*doc), inserted);
  EXPECT_TRUE(Step(*doc, false));
  EXPECT_EQ(DataOf(*doc), overwritten);
  EXPECT_TRUE(Step(*doc, false));
  EXPECT_EQ(DataOf(*doc), content);
  EXPECT_EQ(doc->Undo()->RedoCount(), 3);
  EXPECT_TRUE(Step(*doc, true));
  EXPECT_TRUE(Step(*doc, true));
  EXPECT_EQ(DataOf(*doc), inserted);

  doc->Save();
  EXPECT_EQ(files.Read(L"a.bin"), inserted);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(doc->Undo()->Count(), 0);
  EXPECT_EQ(doc->Undo()->RedoCount(), 0);
  // The views heard of the save: the data's state, then a repaint.
  ASSERT_GE(view.Notices.size(), 2u);
  EXPECT_EQ(view.Notices.back(), TDocumentNotice::Repaint);
  EXPECT_EQ(view.Notices[view.Notices.size() - 2], TDocumentNotice::DataChanged);
  EXPECT_EQ(view.Count(TDocumentNotice::LayerReplaced), 0);
}

TEST(LoneDocument, ItsModifiedStateIsReportedWhenItChangesAndEveryChangeOfItsDataAfterItsViews) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(100));
  auto doc = files.Open(L"a.bin");
  std::vector<String> told;
  const int token = doc->AddViewListener([&](TDocumentNotice notice) {
    if (notice == TDocumentNotice::DataChanged) told.push_back(L"view");
  });
  doc->OnModifiedChanged = [&](bool modified) {
    // Reported before the change itself, with the state already in force.
    EXPECT_EQ(modified, doc->Modified());
    told.push_back(modified ? L"modified" : L"saved");
  };
  doc->OnChange = [&] { told.push_back(L"change"); };
  Overwrite(*doc, 3, {0x01});
  Overwrite(*doc, 4, {0x02});
  // Two edits, one change of state.
  EXPECT_EQ(told, (std::vector<String>{L"view", L"modified", L"change", L"view", L"change"}));
  told.clear();
  doc->Save();
  EXPECT_EQ(std::count(told.begin(), told.end(), L"saved"), 1);
  EXPECT_GE(std::count(told.begin(), told.end(), L"change"), 1);
  told.clear();
  Overwrite(*doc, 5, {0x03});
  EXPECT_EQ(told, (std::vector<String>{L"view", L"modified", L"change"}));
  // A save its backup stopped keeps the state and the file: no event.
  told.clear();
  TTestBackup failing(files, true);
  EXPECT_THROW(doc->Save(&failing), EAbort);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(files.Read(L"a.bin"), With(Counting(100), 3, {1, 2}));
  doc->RemoveViewListener(token);
}

TEST(LoneDocument, ASaveMakesItsBackupOfTheFileAsItWasBeforeWritingIt) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(300));
  auto doc = files.Open(L"a.bin");
  Overwrite(*doc, 0, {0x41});
  TTestBackup backup(files, false);
  doc->Save(&backup);
  Overwrite(*doc, 299, {0x42});
  doc->Save(&backup);
  EXPECT_EQ(backup.Copies, (std::vector<TBytes>{Counting(300), With(Counting(300), 0, {0x41})}));
  EXPECT_EQ(files.Read(L"a.bin"), With(With(Counting(300), 0, {0x41}), 299, {0x42}));
}

TEST(LoneDocument, ChangesDuringAnUpdateAreReportedOnceAtItsEnd) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(50));
  auto doc = files.Open(L"a.bin");
  TRecordingView view(*doc);
  int changes = 0;
  doc->OnChange = [&] { ++changes; };
  for (bool report : {true, false}) {
    SCOPED_TRACE(report ? "reported" : "failed run");
    view.Notices.clear();
    changes = 0;
    doc->BeginUpdate();
    doc->BeginUpdate();
    for (int i = 0; i < 3; ++i) Overwrite(*doc, i, {0xEE});
    doc->EndUpdate();
    EXPECT_TRUE(view.Notices.empty());
    doc->EndUpdate(report);
    EXPECT_EQ(view.Count(TDocumentNotice::DataChanged), report ? 1 : 0);
    EXPECT_EQ(changes, report ? 1 : 0);
  }
  // Held no longer: each change is reported again.
  Overwrite(*doc, 10, {0xDD});
  EXPECT_EQ(changes, 1);
}

// ----- Its source: read again, switched, gone -----

TEST(LoneDocument, ARefreshGivesItANewLayerOverTheFileAndItsViewsLetGoOfTheOldOne) {
  TTestFiles files;
  const TBytes before = Counting(40), after = Counting(50, 200);
  files.Write(L"a.bin", before);
  auto doc = files.Open(L"a.bin");
  TRecordingView view(*doc);
  const TEditStream* oldData = doc->Data();
  const TUndoStack* oldUndo = doc->Undo();
  int changes = 0;
  doc->OnChange = [&] { ++changes; };
  bool granted = false;
  doc->OnRefreshed = [&](bool g) { granted = g; };
  // Changed outside the program while the document held nothing open.
  files.Write(L"a.bin", after);
  EXPECT_EQ(doc->Refresh({}), TByteRange{});
  EXPECT_TRUE(granted);
  // The new layer is made while the old one still exists, so they differ.
  EXPECT_NE(doc->Data(), oldData);
  EXPECT_NE(doc->Undo(), oldUndo);
  EXPECT_EQ(doc->Data()->Base(), doc->SourceStream);
  // The old layer has given its source back to the new one: it is empty, not freed.
  EXPECT_EQ(view.OldSizes, (std::vector<int64_t>{0}));
  EXPECT_EQ(view.Notices.back(), TDocumentNotice::RepaintNow);
  EXPECT_EQ(DataOf(*doc), after);
  EXPECT_GE(changes, 1);
  // Editing, undoing and saving work on the new layer only.
  Insert(*doc, 50, {9, 8});
  Overwrite(*doc, 0, {7});
  EXPECT_EQ(DataOf(*doc), With(Inserted(after, 50, {9, 8}), 0, {7}));
  EXPECT_TRUE(Step(*doc, false));
  EXPECT_EQ(DataOf(*doc), Inserted(after, 50, {9, 8}));
  doc->Save();
  EXPECT_EQ(files.Read(L"a.bin"), Inserted(after, 50, {9, 8}));
  // Unsaved edits hold the file open: it is not read again, the edits stay.
  Overwrite(*doc, 1, {6});
  const TEditStream* edited = doc->Data();
  doc->Refresh({});
  EXPECT_EQ(doc->Data(), edited);
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(view.OldSizes.size(), 1u);
}

// A change notice can come while another program still rewrites the file:
// the selection shrinks with the data read, and the next refresh puts it
// back unless the user moved it meanwhile.
TEST(LoneDocument, ARefreshKeepsTheSelectionWithinTheDataAndPutsBackOneItHadToShrink) {
  struct TCase {
    const char* What;
    size_t FirstSize;      // what the first refresh reads
    TByteRange Moved;      // the view's selection before the second ({-1}: as the first left it)
    size_t SecondSize;
    TByteRange First, Second;  // what the view shows after each
  };
  const TCase cases[] = {
      {"cut, then whole again", 50, {-1, 0}, 100, {50, 0}, {80, 10}},
      {"cut within the selection", 85, {-1, 0}, 100, {80, 5}, {80, 10}},
      {"whole again only in part", 50, {-1, 0}, 84, {50, 0}, {80, 4}},
      {"moved by the user meanwhile", 50, {20, 3}, 100, {50, 0}, {20, 3}},
      {"never cut", 100, {-1, 0}, 100, {80, 10}, {80, 10}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTestFiles files;
    files.Write(L"a.bin", Counting(100));
    auto doc = files.Open(L"a.bin");
    files.Write(L"a.bin", Counting(c.FirstSize));
    const TByteRange first = doc->Refresh({80, 10});
    EXPECT_EQ(first, c.First);
    files.Write(L"a.bin", Counting(c.SecondSize));
    EXPECT_EQ(doc->Refresh(c.Moved.Start < 0 ? first : c.Moved), c.Second);
  }
}

TEST(LoneDocument, SwitchingToAnotherFileReplacesTheLayerAndLetsTheOldSourceGo) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(16));
  const std::weak_ptr<TBytes> a = files.Shared(L"a.bin");
  files.Write(L"b.bin", Counting(24, 50));
  auto doc = files.Open(L"a.bin");
  TRecordingView view(*doc);
  int told = 0;
  doc->OnFileNameChanged = [&](TObject*) { ++told; };
  const TEditStream* oldData = doc->Data();
  doc->WriteRefusal = L"Access is denied.";
  doc->ReloadFromFile(L"b.bin");
  // The refusal was the old file's.
  EXPECT_EQ(doc->WriteRefusal, L"");
  EXPECT_NE(doc->Data(), oldData);
  EXPECT_EQ(view.OldSizes, (std::vector<int64_t>{16}));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(doc->FileName, L"b.bin");
  EXPECT_EQ(DataOf(*doc), Counting(24, 50));
  // The old file is no longer held: only the test keeps it.
  EXPECT_EQ(a.use_count(), 1);
  Overwrite(*doc, 3, {0x5A});
  EXPECT_TRUE(Step(*doc, false));
  EXPECT_TRUE(Step(*doc, true));
  doc->Save();
  EXPECT_EQ(files.Read(L"b.bin"), With(Counting(24, 50), 3, {0x5A}));
}

TEST(LoneDocument, AFileItCannotOpenLeavesItOnItsOwnSource) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(16));
  files.Write(L"held.bin", Counting(8));
  files.Refuse(L"held.bin");
  auto doc = files.Open(L"a.bin");
  String reported;
  doc->OnLockError = [&](const String& msg, bool, TLockOptions options) {
    reported = msg;
    // In a dialog: the user learns of it now, not in the message bar.
    EXPECT_TRUE(options & loReportInDialog);
  };
  TEditStream* data = doc->Data();
  doc->WriteRefusal = L"Access is denied.";
  EXPECT_THROW(doc->ReloadFromFile(L"held.bin"), EAbort);
  EXPECT_EQ(reported, L"The resource is busy.");
  EXPECT_THROW(doc->ReloadFromFile(L"missing.bin"), EFOpenError);
  EXPECT_EQ(doc->Data(), data);
  EXPECT_EQ(doc->FileName, L"a.bin");
  EXPECT_EQ(doc->WriteRefusal, L"Access is denied.");
  EXPECT_EQ(DataOf(*doc), Counting(16));
  // Without an opener nothing is switched.
  TDocument untitled;
  untitled.FileName = L"u";
  EXPECT_THROW(untitled.ReloadFromFile(L"a.bin"), EDocumentError);
}

TEST(LoneDocument, AtItsEndItsUnsavedEditsGoAndItsFileIsLetGoOf) {
  TTestFiles files;
  files.Write(L"a.bin", Counting(32));
  auto doc = files.Open(L"a.bin");
  Overwrite(*doc, 1, {0x11});
  int notices = 0;
  doc->AddViewListener([&](TDocumentNotice) { ++notices; });
  const std::weak_ptr<TBytes> file = files.Shared(L"a.bin");
  doc.reset();
  // Views hear of its end as those that keep it do (AddFreeListener).
  EXPECT_EQ(notices, 0);
  // The unsaved edit went with the document; the file was never written.
  EXPECT_EQ(files.Read(L"a.bin"), Counting(32));
  EXPECT_EQ(file.use_count(), 1);
}

TEST(DocumentEnd, EachListenerIsToldOnceWhileTheDataIsStillThereAndARemovedOneIsNot) {
  TTestFiles files;
  std::unique_ptr<TDocument> lone = files.Open(files.Write(L"a.bin", Counting(10, 7)));
  TDocument* doc = lone.get();
  std::vector<std::string> told;
  int second = 0;
  const int removed = doc->AddFreeListener([&](TDocument*) { told.push_back("removed"); });
  doc->AddFreeListener([&](TDocument* d) {
    EXPECT_EQ(d, doc);
    EXPECT_EQ(d->Data()->GetSize(), 10);
    told.push_back("first");
    // One not told yet, taken away while the document is being freed.
    d->RemoveFreeListener(second);
  });
  second = doc->AddFreeListener([&](TDocument*) { told.push_back("second"); });
  doc->AddFreeListener([&](TDocument*) { told.push_back("third"); });
  doc->RemoveFreeListener(removed);
  lone.reset();
  EXPECT_EQ(told, (std::vector<std::string>{"first", "third"}));
}

// ----- Its character set -----

TEST(LoneDocument, ItsCharacterSetIsTheEncodingItsViewsAndItsSearchesUse) {
  TDocument doc;
  EXPECT_EQ(doc.CharSet(), 0);
  TRecordingView view(doc);
  TCharMap ebcdic;
  TControlChars controls;
  GetBuiltInEbcdicCharMap(ebcdic, controls);
  doc.SetEncoding(3, ebcdic, L"EBCDIC");
  EXPECT_EQ(doc.CharSet(), 3);
  EXPECT_EQ(view.Notices, (std::vector<TDocumentNotice>{TDocumentNotice::EncodingChanged}));
  EXPECT_EQ(doc.Encoding().EncodingName(), L"EBCDIC");
  EXPECT_EQ(doc.Encoding().GetBytes(String(L"Hi")), (TBytes{0xC8, 0x89}));
  EXPECT_EQ(doc.Searcher->CharMap(), ebcdic);
  // A character the set lacks is refused, naming the set.
  try {
    doc.Encoding().GetBytes(String(L"\u20AC"));
    ADD_FAILURE() << "no error";
  } catch (const EEncodingError& e) {
    EXPECT_NE(e.Message.find(L"EBCDIC"), String::npos) << StringToUtf8(e.Message);
  }
}

// ----- A process's memory -----

// Three regions of a process from address 0, the middle one unreadable;
// Grow adds a fourth. `gone` is set when the stream lets go of it.
class TThreeRegions : public TMemoryAccess {
 public:
  explicit TThreeRegions(bool& grown, bool* gone = nullptr) : grown_(grown), gone_(gone) {}
  ~TThreeRegions() override {
    if (gone_) *gone_ = true;
  }
  TProcessBitness Bitness() override { return pb64; }
  int64_t HighestApplicationAddress() override { return grown_ ? 0x3FFF : 0x2FFF; }
  bool Query(int64_t address, TRegionInfo& info) override {
    const int64_t page = address / 0x1000;
    if (page > (grown_ ? 3 : 2)) return false;
    info = {page * 0x1000, 0x1000, true, page == 1 ? memprot::NoAccess : memprot::ReadWrite};
    return true;
  }
  uint32_t ReadMemory(int64_t, void* buffer, size_t count, size_t& done) override {
    std::memset(buffer, 0x33, count);
    done = count;
    return 0;
  }
  uint32_t WriteMemory(int64_t, const void*, size_t, size_t& done) override {
    done = 0;
    return 5;
  }
  void WatchExit(std::function<void()>) override {}

 private:
  bool& grown_;
  bool* gone_;
};

TEST(LoneDocument, AProcessDocumentOffersItsRegionsAndTakesThemAgainOnARefresh) {
  bool grown = false;
  TDocument doc;
  auto* stream = new TForeignMemoryStream(77, std::make_unique<TThreeRegions>(grown));
  doc.Kind = dkProcessMemory;
  doc.SourceStream = stream;
  doc.AttachSource(eaRead);
  int changes = 0;
  doc.OnMemoryRegionsChanged = [&] {
    ++changes;
    EXPECT_EQ(doc.MemoryRegions(), stream->MemoryRegions());
  };
  EXPECT_EQ(doc.MemoryRegions(), stream->MemoryRegions());
  const size_t before = doc.MemoryRegions().size();
  ASSERT_GE(before, 3u);
  grown = true;
  doc.Refresh({});
  EXPECT_EQ(changes, 1);
  EXPECT_GT(doc.MemoryRegions().size(), before);
  // Other kinds have none.
  TDocument file;
  EXPECT_TRUE(file.MemoryRegions().empty());
}

// ----- Saved as another file -----

// A view that cannot show the next `failures` layers it is told of (the hex
// edit control fails so when it cannot make what it lays over the data): it
// lets go of the layer and raises.
class TFailingView {
 public:
  TFailingView(TDocument& doc, int failures) : doc_(doc), shown_(doc.Data()), failures_(failures) {
    token_ = doc.AddViewListener([this](TDocumentNotice notice) {
      if (notice != TDocumentNotice::LayerReplaced) return;
      shown_ = nullptr;
      if (failures_ > 0) {
        --failures_;
        throw std::bad_alloc();
      }
      shown_ = doc_.Data();
    });
  }
  ~TFailingView() { doc_.RemoveViewListener(token_); }
  TEditStream* Shown() const { return shown_; }

 private:
  TDocument& doc_;
  TEditStream* shown_;
  int failures_;
  int token_ = 0;
};

TEST(LoneDocument, ASwitchAViewCannotShowLeavesTheDocumentAndItsViewsAsTheyWere) {
  struct TCase {
    const char* What;
    TDocumentKind Kind;
    int32_t SectorSize;
    const wchar_t* Title;
  } cases[] = {
      {"a file", dkFile, 0, L""},
      {"a disk image", dkDiskImage, 512, L""},
      {"a disk", dkDisk, 2048, L"Hard disk 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTestFiles files;
    files.Write(L"old.bin", Counting(16));
    files.Write(L"new.bin", Counting(24, 50));
    auto doc = files.Open(L"old.bin");
    doc->Kind = c.Kind;
    doc->SectorSize = c.SectorSize;
    doc->Title = c.Title;
    if (c.Kind == dkDisk) doc->FileName.clear();
    doc->WriteRefusal = L"kept";
    // An edit the user has not saved anywhere yet.
    Overwrite(*doc, 2, {0xEE});
    const String shownName = doc->DisplayName();
    TStream* const source = doc->SourceStream;
    TEditStream* const data = doc->Data();
    TUndoStack* const undo = doc->Undo();
    // One view takes the new layer, the one after it cannot.
    TRecordingView taking(*doc);
    TFailingView failing(*doc, 1);
    int told = 0;
    doc->OnFileNameChanged = [&](TObject*) { ++told; };
    std::weak_ptr<TBytes> newFile = files.Shared(L"new.bin");

    EXPECT_THROW(doc->ReloadFromFile(L"new.bin"), std::bad_alloc);
    // Nothing of it changed: what its window shows of it (caption, tab,
    // icon) is still true, and its edit is still there to be saved.
    EXPECT_EQ(told, 0);
    EXPECT_EQ(doc->Kind, c.Kind);
    EXPECT_EQ(doc->SectorSize, c.SectorSize);
    EXPECT_EQ(doc->DisplayName(), shownName);
    EXPECT_EQ(doc->Title, c.Title);
    EXPECT_EQ(doc->WriteRefusal, L"kept");
    EXPECT_EQ(doc->SourceStream, source);
    EXPECT_EQ(doc->Data(), data);
    EXPECT_EQ(doc->Undo(), undo);
    EXPECT_EQ(doc->Undo()->Count(), 1);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(DataOf(*doc), With(Counting(16), 2, {0xEE}));
    // The views show it again, and the new file is let go of.
    EXPECT_EQ(taking.Shown(), doc->Data());
    EXPECT_EQ(failing.Shown(), doc->Data());
    EXPECT_EQ(newFile.use_count(), 1);
    // The edit is saved where it belongs.
    doc->Save();
    EXPECT_EQ(files.Read(L"old.bin"), With(Counting(16), 2, {0xEE}));
    EXPECT_EQ(files.Read(L"new.bin"), Counting(24, 50));
    // The views can take it now: the switch goes through.
    doc->ReloadFromFile(L"new.bin");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(doc->FileName, L"new.bin");
    EXPECT_EQ(failing.Shown(), doc->Data());
    EXPECT_EQ(DataOf(*doc), Counting(24, 50));
  }
}

TEST(LoneDocument, SwitchedToTheFileItWasSavedAsADocumentOfAnyKindBecomesADocumentOfThatFile) {
  constexpr TEditAccess kFull = eaRead | eaWrite | eaResize;
  struct TCase {
    const char* What;
    TDocumentKind Kind;
    int32_t SectorSize;
    TEditAccess Access;
    const wchar_t* OldRefusal;  // why the old source was read-only
    const wchar_t* NewRefusal;  // what the system says of writing the new file
    TDocumentKind NewKind;
    int32_t NewSectorSize;
  } cases[] = {
      {"a file", dkFile, 0, kFull, L"", L"", dkFile, 0},
      {"a file opened read-only", dkFile, 0, eaRead, L"", L"", dkFile, 0},
      {"a file the system refused to let us write", dkFile, 0, eaRead, L"Access is denied.", L"", dkFile, 0},
      {"to a file the system refuses to let us write", dkFile, 0, kFull, L"", L"Access is denied.", dkFile, 0},
      {"a disk image", dkDiskImage, 512, kFull, L"", L"", dkDiskImage, 512},
      {"a disk", dkDisk, 2048, eaRead | eaWrite, L"", L"", dkDiskImage, 2048},
      {"a disk opened read-only", dkDisk, 512, eaRead, L"", L"", dkDiskImage, 512},
      {"a process's memory", dkProcessMemory, 0, eaRead | eaWrite, L"", L"", dkFile, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TTestFiles files;
    files.Write(L"old.bin", Counting(16));
    const std::weak_ptr<TBytes> oldFile = files.Shared(L"old.bin");
    files.Write(L"new.bin", Counting(24, 50));
    files.OnOpen = [&](TTestBase& stream) { stream.Refusal = c.NewRefusal; };
    bool grown = false, processGone = false;
    std::unique_ptr<TDocument> doc;
    if (c.Kind == dkProcessMemory) {
      doc = std::make_unique<TDocument>(files.Opener());
      doc->SourceStream = new TForeignMemoryStream(77, std::make_unique<TThreeRegions>(grown, &processGone));
      doc->AttachSource(c.Access);
      doc->Title = L"target.exe (77)";
    } else {
      doc = files.Open(L"old.bin", c.Access);
      if (c.Kind == dkDisk) {
        doc->FileName.clear();
        doc->Title = L"Hard disk 1";
      }
    }
    doc->Kind = c.Kind;
    doc->SectorSize = c.SectorSize;
    doc->WriteRefusal = c.OldRefusal;
    int told = 0;
    doc->OnFileNameChanged = [&](TObject*) {
      ++told;
      // The window, told, finds the document as it is now.
      EXPECT_EQ(doc->Kind, c.NewKind);
      EXPECT_EQ(doc->Data()->GetSize(), 24);
    };

    doc->ReloadFromFile(L"new.bin");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(doc->Kind, c.NewKind);
    EXPECT_EQ(doc->SectorSize, c.NewSectorSize);
    EXPECT_EQ(doc->FileName, L"new.bin");
    EXPECT_EQ(doc->DisplayName(), L"new.bin");
    EXPECT_EQ(doc->Title, L"");
    EXPECT_EQ(doc->WriteRefusal, c.NewRefusal);
    EXPECT_EQ(doc->ReadOnly(), *c.NewRefusal != 0);
    EXPECT_EQ(doc->Data()->Access(), *c.NewRefusal ? eaRead : kFull);
    EXPECT_EQ(DataOf(*doc), Counting(24, 50));
    EXPECT_FALSE(doc->Modified());
    // The old source is let go of, as it was.
    EXPECT_EQ(oldFile.use_count(), 1);
    EXPECT_EQ(files.Read(L"old.bin"), Counting(16));
    EXPECT_EQ(processGone, c.Kind == dkProcessMemory);
    if (doc->ReadOnly()) continue;
    // Its edits are saved into the new file, and nowhere else.
    Insert(*doc, 24, {0xEE});
    doc->Save();
    EXPECT_EQ(files.Read(L"new.bin"), Inserted(Counting(24, 50), 24, {0xEE}));
    EXPECT_EQ(files.Read(L"old.bin"), Counting(16));
  }
}

}  // namespace
