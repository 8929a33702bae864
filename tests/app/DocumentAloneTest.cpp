// Saving and searching a document that no window shows (no main window, no
// document window), and a hex edit control that never makes a window
// showing the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>

#include "app/AppStrings.h"
#include "app/DocumentFiles.h"
#include "app/SearchController.h"
#include "app/SearchSession.h"
#include "data/DriveSeam.h"
#include "data/XmFileStreams.h"
#include "foundation/XmProgress.h"
#include "document/Document.h"
#include "document/DocumentOpen.h"
#include "hexedit/DocumentTestHost.h"
#include "hexedit/XmHexEdit.h"
#include "FailingStream.h"
#include "LoneDocument.h"
#include "rtl/ScopeExit.h"

namespace {

using doctest::Bytes;
using doctest::TBoxAnswer;
using doctest::TTempFolder;
using lonedoc::TLoneDocument;
using lonedoc::TSilentProgress;
using testdocs::TTestView;

std::vector<uint8_t> With(std::vector<uint8_t> bytes, int64_t at, const std::vector<uint8_t>& part) {
  std::copy(part.begin(), part.end(), bytes.begin() + at);
  return bytes;
}

class DocumentAlone : public ::testing::Test {
 protected:
  TTempFolder Folder;
  TSilentProgress Progress;
};

// ----- Saving -----

TEST_F(DocumentAlone, SaveWritesTheEditsIntoItsFileAndLeavesItUnmodified) {
  const String f = Folder.Write(L"a.bin", Bytes(300));
  TLoneDocument lone(f);
  lone.Write(10, {0xEE, 0xFF});
  ASSERT_TRUE(lone.Doc->Modified());
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), false, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(TTempFolder::Read(f), With(Bytes(300), 10, {0xEE, 0xFF}));
  EXPECT_FALSE(lone.Doc->Modified());
  EXPECT_EQ(lone.Doc->Undo()->Count(), 0);
  // No backup was asked for.
  EXPECT_EQ(Folder.Names(), (std::vector<String>{L"a.bin"}));
}

TEST_F(DocumentAlone, SaveWithBackupKeepsEachFormerStateBesideTheFile) {
  const String f = Folder.Write(L"a.bin", Bytes(300));
  TLoneDocument lone(f);
  lone.Write(0, {0x41});
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), true, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), Bytes(300));
  EXPECT_EQ(TTempFolder::Read(f), With(Bytes(300), 0, {0x41}));
  lone.Write(299, {0x42});
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), true, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), With(Bytes(300), 0, {0x41}));
  EXPECT_EQ(TTempFolder::Read(f), With(With(Bytes(300), 0, {0x41}), 299, {0x42}));
}

TEST_F(DocumentAlone, ASaveThatFailsKeepsTheEditsAndTheFile) {
  const String f = Folder.Write(L"a.bin", Bytes(300));
  // A folder where the backup would go: the copy fails, the user says No.
  ASSERT_TRUE(CreateDirectoryW((f + L".bak").c_str(), nullptr));
  TLoneDocument lone(f);
  lone.Write(5, {0x99});
  {
    TBoxAnswer answer(IDNO);
    EXPECT_THROW(SaveToOriginOrAskName(lone.Doc.get(), true, {lone.Doc.get()}, nullptr), EAbort);
    EXPECT_EQ(answer.Boxes, 1);
  }
  EXPECT_EQ(TTempFolder::Read(f), Bytes(300));
  EXPECT_TRUE(lone.Doc->Modified());
  EXPECT_EQ(lone.Data(), With(Bytes(300), 5, {0x99}));
  EXPECT_TRUE(RemoveDirectoryW((f + L".bak").c_str()));
  // The edits are still there to be saved.
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), false, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(TTempFolder::Read(f), With(Bytes(300), 5, {0x99}));
}

TEST_F(DocumentAlone, SaveAsANewFileSwitchesTheDocumentThereAndTellsItsWindow) {
  const String a = Folder.Write(L"a.bin", Bytes(64));
  TLoneDocument lone(a);
  lone.Write(1, {0x77});
  int told = 0;
  lone.Doc->OnFileNameChanged = [&](TObject*) { ++told; };
  const String b = Folder.File(L"b.bin");
  SaveDocumentAs(lone.Doc.get(), b, true, {lone.Doc.get()});
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(SameText(lone.Doc->FileName, b)) << lone.Doc->FileName;
  EXPECT_EQ(TTempFolder::Read(b), With(Bytes(64), 1, {0x77}));
  EXPECT_EQ(TTempFolder::Read(a), Bytes(64));
  EXPECT_FALSE(lone.Doc->Modified());
  // The document reads the new file now: an edit saved goes there.
  lone.Write(2, {0x66});
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), false, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(TTempFolder::Read(b), With(Bytes(64), 1, {0x77, 0x66}));
  EXPECT_EQ(TTempFolder::Read(a), Bytes(64));
}

TEST_F(DocumentAlone, SaveAsThatCannotSwitchTheDocumentToItsFileSaysEverythingWasSaved) {
  // The new file cannot be opened again once it is written: a device gone,
  // or no memory left for its stream.
  const struct {
    const char* What;
    std::function<void()> Fail;
    String Told;
  } cases[] = {
      {"a device gone", [] { throw EFOpenError(L"The device is not ready."); }, L"The device is not ready."},
      {"no memory left", [] { throw std::bad_alloc(); }, SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const String a = Folder.Write(L"a.bin", Bytes(64));
    const String b = Folder.File(L"b.bin");
    DeleteFileW(b.c_str());
    TLoneDocument lone(a, [&c](const String&) -> std::unique_ptr<TLockableStream> {
      c.Fail();
      return nullptr;
    });
    lone.Write(1, {0x77});
    try {
      SaveDocumentAs(lone.Doc.get(), b, true, {lone.Doc.get()});
      ADD_FAILURE() << "no word of the document left on its old file";
    } catch (const EDocumentNotSwitched& e) {
      EXPECT_NE(e.Message.find(L"Everything was saved in \"" + b + L"\""), String::npos) << StringToUtf8(e.Message);
      EXPECT_NE(e.Message.find(c.Told), String::npos) << StringToUtf8(e.Message);
    } catch (...) {
      ADD_FAILURE() << "not told that every byte was saved";
    }
    EXPECT_EQ(TTempFolder::Read(b), With(Bytes(64), 1, {0x77}));
    // The document is on its old file, its edit unsaved there.
    EXPECT_EQ(lone.Doc->FileName, a);
    EXPECT_TRUE(lone.Doc->Modified());
    EXPECT_EQ(TTempFolder::Read(a), Bytes(64));
  }
}

TEST_F(DocumentAlone, SaveAsOfADiskWritesItWholeAndTheDocumentIsADiskImageOfThatFileThen) {
  // A disk that stands in for a device: 768 sectors, each byte its
  // sector's number plus one, sector 300 bad (in the second block a save
  // copies).
  constexpr int kSize = 768 * 512;
  TSeamDevice disk;
  disk.Image = std::make_unique<TMemoryStream>();
  disk.Image->SetSize(kSize);
  disk.FailingSectors = {300};
  auto* bytes = static_cast<TMemoryStream*>(disk.Image.get())->Memory();
  for (int i = 0; i < kSize; ++i) bytes[i] = static_cast<uint8_t>(i / 512 + 1);
  std::vector<uint8_t> sectors(bytes, bytes + kSize);
  // What could not be read is zeros in the file, not the bytes read before.
  std::fill(sectors.begin() + 300 * 512, sectors.begin() + 301 * 512, uint8_t{0});
  TDocument doc(FileSourceOpener());
  auto* stream = new TLockableDriveStream(L"\\\\.\\PhysicalDrive3", SeamFactory(disk));
  ASSERT_EQ(stream->LockAll(false, 0), lrGranted);
  doc.Kind = dkDisk;
  doc.SectorSize = 512;
  doc.Title = L"Hard disk 4";
  doc.SourceStream = stream;
  doc.AttachSource(eaRead | eaWrite);
  stream->Unlock();
  testdocs::WriteAt(doc, 512, {0xAB});

  const String f = Folder.File(L"disk.img");
  {
    // Done, not failed: every byte was written, and the sector that could
    // not be read is named in a warning afterwards.
    TBoxAnswer answer(IDOK);
    SaveDocumentAs(&doc, f, true, {&doc});
    EXPECT_EQ(answer.Boxes, 1);
    EXPECT_NE(answer.Text.find(L"\"" + ExpandFileName(f) + L"\""), String::npos) << StringToUtf8(answer.Text);
    EXPECT_NE(answer.Text.find(L" 512 bytes "), String::npos) << StringToUtf8(answer.Text);
    EXPECT_NE(answer.Text.find(L"0x25800"), String::npos) << StringToUtf8(answer.Text);
  }
  EXPECT_EQ(TTempFolder::Read(f), With(sectors, 512, {0xAB}));
  EXPECT_EQ(doc.Kind, dkDiskImage);
  EXPECT_EQ(doc.SectorSize, 512);
  EXPECT_TRUE(SameText(doc.FileName, f)) << doc.FileName;
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.ReadOnly());
  // The disk was left as it was; the document is the file now: Save writes
  // there (after its backup), never to the disk.
  EXPECT_EQ(disk.DeviceWrites, 0);
  testdocs::WriteAt(doc, kSize, {0xCD});
  EXPECT_TRUE(SaveToOriginOrAskName(&doc, true, {&doc}, nullptr));
  std::vector<uint8_t> grown = With(sectors, 512, {0xAB});
  grown.push_back(0xCD);
  EXPECT_EQ(TTempFolder::Read(f), grown);
  EXPECT_EQ(TTempFolder::Read(f + L".bak"), With(sectors, 512, {0xAB}));
  EXPECT_EQ(disk.DeviceWrites, 0);
}

// A source that cannot read two runs of its bytes (a disk's bad sectors):
// what could not be read is zeros in the file, and a disk, a disk image or
// a file says how many bytes and where the first is; a process's memory,
// mostly unreadable by nature, says nothing.
TEST_F(DocumentAlone, BytesThatCouldNotBeReadAreCountedInAWarningAfterTheSave) {
  constexpr int64_t kSize = 200000;
  std::vector<uint8_t> bytes(kSize);
  for (int64_t i = 0; i < kSize; ++i) bytes[i] = static_cast<uint8_t>(i % 251 + 1);
  const std::vector<TSection> holes = {{1000, 3000}, {150000, 5}};
  std::vector<uint8_t> readable = bytes;
  for (const TSection& h : holes) std::fill_n(readable.begin() + h.Start, h.Length, uint8_t{0});
  const struct {
    const char* What;
    TDocumentKind Kind;
    TByteRange Selection;  // Length 0: Save as
    const wchar_t* Count;  // in the warning; null: no warning
    const wchar_t* First;
  } cases[] = {
      {"a disk image", dkDiskImage, {}, L"3,005 bytes (2.93 KiB)", L"0x3E8"},
      {"a disk", dkDisk, {}, L"3,005 bytes (2.93 KiB)", L"0x3E8"},
      {"a file", dkFile, {}, L"3,005 bytes (2.93 KiB)", L"0x3E8"},
      {"a process's memory", dkProcessMemory, {}, nullptr, nullptr},
      {"a selection from within a run", dkDiskImage, {2000, 160000}, L"2,005 bytes (1.96 KiB)", L"0x7D0"},
      {"a selection of readable bytes", dkDisk, {5000, 100000}, nullptr, nullptr},
      {"a selection from a process's memory", dkProcessMemory, {2000, 160000}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TDocument doc(FileSourceOpener());
    auto* stream = new TTestBase(bytes, false);
    stream->Holes = holes;
    ASSERT_EQ(stream->LockAll(false, 0), lrGranted);
    doc.Kind = c.Kind;
    doc.SectorSize = c.Kind == dkDisk || c.Kind == dkDiskImage ? 512 : 0;
    doc.Title = L"source";
    doc.SourceStream = stream;
    doc.AttachSource(eaRead);
    stream->Unlock();
    const String f = Folder.File(L"saved.bin");
    DeleteFileW(f.c_str());
    TBoxAnswer answer(IDOK);
    std::vector<uint8_t> expected = readable;
    if (c.Selection.Length > 0) {
      SaveSelectionToFile(&doc, c.Selection, f, {&doc});
      expected = std::vector<uint8_t>(readable.begin() + c.Selection.Start,
                                      readable.begin() + c.Selection.Start + c.Selection.Length);
    } else {
      SaveDocumentAs(&doc, f, false, {&doc});
    }
    EXPECT_EQ(TTempFolder::Read(f), expected);
    if (!c.Count) {
      EXPECT_EQ(answer.Boxes, 0) << StringToUtf8(answer.Text);
      continue;
    }
    EXPECT_EQ(answer.Boxes, 1);
    for (const String& part : {L"\"" + ExpandFileName(f) + L"\"", String(c.Count), String(L"offset ") + c.First + L"."})
      EXPECT_NE(answer.Text.find(part), String::npos) << StringToUtf8(part) << " not in: " << StringToUtf8(answer.Text);
  }
}

// A 64-bit process's whole address space: more than the file system under
// the tests holds in one file.
TEST_F(DocumentAlone, ASizeTheFileSystemRefusesNamesTheFileAndTheSizeAndLeavesNothing) {
  constexpr int64_t kAddressSpace = int64_t(1) << 47;
  {
    // A file system that takes it has nothing to refuse.
    const String probe = Folder.File(L"probe.bin");
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = kAddressSpace;
    const bool taken = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    DeleteFileW(probe.c_str());
    if (taken) GTEST_SKIP() << "this file system holds a file of 128 TiB";
  }
  std::unique_ptr<TDocument> doc = TDocument::OverStream(new TFailingStream(kAddressSpace, 0), eaRead);
  doc->Kind = dkProcessMemory;
  doc->Title = L"notepad.exe (244)";
  const String f = Folder.File(L"notepad.bin");
  try {
    SaveDocumentAs(doc.get(), f, false, {doc.get()});
    ADD_FAILURE() << "saved";
  } catch (const Exception& e) {
    for (const String& part : {L"\"" + ExpandFileName(f) + L"\"", String(L"140,737,488,355,328 bytes (128.00 TiB)"),
                               String(L"file system refused")})
      EXPECT_NE(e.Message.find(part), String::npos) << StringToUtf8(part) << " not in: " << StringToUtf8(e.Message);
  }
  // Nothing is left behind, and the document is as it was.
  EXPECT_TRUE(Folder.Names().empty());
  EXPECT_EQ(doc->Kind, dkProcessMemory);
  EXPECT_EQ(doc->DisplayName(), L"notepad.exe (244)");
}

TEST_F(DocumentAlone, SaveAsOverAnotherDocumentsFileIsRefusedAndNothingChanges) {
  const String a = Folder.Write(L"a.bin", Bytes(32));
  const String b = Folder.Write(L"b.bin", Bytes(32, 100));
  TLoneDocument da(a), db(b);
  da.Write(0, {0x11});
  EXPECT_THROW(SaveDocumentAs(da.Doc.get(), UpperCase(b), false, {da.Doc.get(), db.Doc.get()}), EDocumentFileError);
  EXPECT_EQ(TTempFolder::Read(b), Bytes(32, 100));
  EXPECT_EQ(da.Doc->FileName, a);
  EXPECT_TRUE(da.Doc->Modified());
}

// ----- The modified state and its events -----

TEST_F(DocumentAlone, ReportsItsModifiedStateWhenItChangesAndEveryChangeOfItsData) {
  const String f = Folder.Write(L"a.bin", Bytes(100));
  TLoneDocument lone(f);
  std::vector<bool> states;
  int changes = 0;
  lone.Doc->OnModifiedChanged = [&](bool modified) {
    // Reported before the change itself, with the state already in force.
    EXPECT_EQ(modified, lone.Doc->Modified());
    states.push_back(modified);
  };
  lone.Doc->OnChange = [&] { ++changes; };
  ASSERT_FALSE(lone.Doc->Modified());
  lone.Write(3, {0x01});
  lone.Write(4, {0x02});
  // Two edits, one change of state.
  EXPECT_EQ(states, (std::vector<bool>{true}));
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(SaveToOriginOrAskName(lone.Doc.get(), false, {lone.Doc.get()}, nullptr));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_GE(changes, 3);
  lone.Write(5, {0x03});
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
  // A failed save keeps the state: no event.
  ASSERT_TRUE(lone.Doc->Modified());
  const size_t before = states.size();
  ASSERT_TRUE(CreateDirectoryW((f + L".bak").c_str(), nullptr));
  {
    TBoxAnswer answer(IDNO);
    EXPECT_THROW(SaveToOriginOrAskName(lone.Doc.get(), true, {lone.Doc.get()}, nullptr), EAbort);
  }
  EXPECT_EQ(states.size(), before);
  EXPECT_TRUE(lone.Doc->Modified());
  EXPECT_TRUE(RemoveDirectoryW((f + L".bak").c_str()));
  lone.Doc->OnModifiedChanged = nullptr;
  lone.Doc->OnChange = nullptr;
}

// ----- The edit layer: the document's own -----

// The expected bytes, worked out on a plain vector.
std::vector<uint8_t> Inserted(std::vector<uint8_t> v, size_t at, const std::vector<uint8_t>& part) {
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
  return v;
}
std::vector<uint8_t> Erased(std::vector<uint8_t> v, size_t at, size_t count) {
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(at), v.begin() + static_cast<std::ptrdiff_t>(at + count));
  return v;
}

// A control without a parent (it makes no window) showing the document, as
// the document window's control does; it goes before the document.
class TShowingEdit {
 public:
  explicit TShowingEdit(TDocument& doc) : Edit(new TXmHexEdit(nullptr)) { Edit->ShowData(&doc); }
  ~TShowingEdit() { Edit->Free(); }
  TXmHexEdit* const Edit;
};

// The editor shows the document's layer and no other.
void ExpectShowsItsLayer(const TDocument& doc, const TXmHexEdit* edit) {
  EXPECT_EQ(edit->Document(), &doc);
  EXPECT_EQ(edit->DataStream(), doc.Data());
  EXPECT_EQ(edit->UndoStack(), doc.Undo());
  EXPECT_EQ(edit->DataSize(), doc.Data()->GetSize());
}

// Edits through the editor's commands, which record undo steps in the document's stack.
void Overwrite(TXmHexEdit* edit, int64_t at, const std::vector<uint8_t>& bytes) {
  edit->SetSelStart(at);
  ASSERT_TRUE(edit->WriteBytes(at, static_cast<int64_t>(bytes.size()), bytes.data(), static_cast<int32_t>(bytes.size())));
}
void Insert(TXmHexEdit* edit, int64_t at, const std::vector<uint8_t>& bytes) {
  edit->SetSelStart(at);
  ASSERT_TRUE(edit->WriteBytes(at, 0, bytes.data(), static_cast<int32_t>(bytes.size())));
}

TEST_F(DocumentAlone, EditsUndoAndRedoGoThroughItsOwnLayerAndASaveWritesThem) {
  std::vector<uint8_t> content(64);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>(i * 7 + 1);
  const String f = Folder.Write(L"a.bin", content);
  TLoneDocument lone(f);
  TDocument& doc = *lone.Doc;
  TShowingEdit shown(doc);
  TXmHexEdit* edit = shown.Edit;
  ExpectShowsItsLayer(doc, edit);
  ASSERT_EQ(lone.Data(), content);

  const std::vector<uint8_t> overwritten = With(content, 5, {0xAA, 0xBB});
  const std::vector<uint8_t> inserted = Inserted(overwritten, 10, {1, 2, 3});
  const std::vector<uint8_t> deleted = Erased(inserted, 0, 4);
  Overwrite(edit, 5, {0xAA, 0xBB});
  EXPECT_EQ(lone.Data(), overwritten);
  Insert(edit, 10, {1, 2, 3});
  EXPECT_EQ(lone.Data(), inserted);
  edit->DeleteBytes(0, 4, 0);
  EXPECT_EQ(lone.Data(), deleted);
  EXPECT_EQ(doc.Undo()->Count(), 3);
  EXPECT_TRUE(doc.Modified());

  // Back through every step, then forward through two of them.
  edit->Undo();
  EXPECT_EQ(lone.Data(), inserted);
  edit->Undo();
  EXPECT_EQ(lone.Data(), overwritten);
  edit->Undo();
  EXPECT_EQ(lone.Data(), content);
  EXPECT_EQ(doc.Undo()->RedoCount(), 3);
  edit->Redo();
  edit->Redo();
  EXPECT_EQ(lone.Data(), inserted);

  doc.Save();
  EXPECT_EQ(TTempFolder::Read(f), inserted);
  EXPECT_FALSE(doc.Modified());
  // The editor heard of the save: it no longer reports edits.
  EXPECT_FALSE(edit->Modified());
  EXPECT_EQ(doc.Undo()->Count(), 0);
  EXPECT_EQ(doc.Undo()->RedoCount(), 0);
  ExpectShowsItsLayer(doc, edit);
}

TEST_F(DocumentAlone, ARefreshGivesItANewLayerOverTheFileAndTheEditorShowsThatOne) {
  const std::vector<uint8_t> before = Bytes(40), after = Bytes(50, 200);
  const String f = Folder.Write(L"a.bin", before);
  TLoneDocument lone(f);
  TDocument& doc = *lone.Doc;
  TShowingEdit shown(doc);
  const TEditStream* oldData = doc.Data();
  const TUndoStack* oldUndo = doc.Undo();
  int changes = 0;
  doc.OnChange = [&] { ++changes; };
  // Changed outside the program while the document held nothing open.
  Folder.Write(L"a.bin", after);
  doc.Refresh(shown.Edit->Selection());
  // The new layer is made while the old one still exists, so they differ.
  EXPECT_NE(doc.Data(), oldData);
  EXPECT_NE(doc.Undo(), oldUndo);
  EXPECT_EQ(doc.Data()->Base(), doc.SourceStream);
  ExpectShowsItsLayer(doc, shown.Edit);
  EXPECT_EQ(lone.Data(), after);
  EXPECT_GE(changes, 1);
  // Editing, undoing and saving work on the new layer only (under the
  // guarded heap a read of the old one would stop the program).
  TXmHexEdit* edit = shown.Edit;
  Insert(edit, 50, {9, 8});
  Overwrite(edit, 0, {7});
  EXPECT_EQ(lone.Data(), With(Inserted(after, 50, {9, 8}), 0, {7}));
  edit->Undo();
  EXPECT_EQ(lone.Data(), Inserted(after, 50, {9, 8}));
  doc.Save();
  EXPECT_EQ(TTempFolder::Read(f), Inserted(after, 50, {9, 8}));
  doc.OnChange = nullptr;
}

TEST_F(DocumentAlone, SwitchingToAnotherFileReplacesTheLayerAndFreesTheOldSource) {
  const String a = Folder.Write(L"a.bin", Bytes(16));
  const String b = Folder.Write(L"b.bin", Bytes(24, 50));
  TLoneDocument lone(a);
  TDocument& doc = *lone.Doc;
  TShowingEdit shown(doc);
  const TEditStream* oldData = doc.Data();
  doc.ReloadFromFile(b);
  EXPECT_NE(doc.Data(), oldData);
  ExpectShowsItsLayer(doc, shown.Edit);
  EXPECT_EQ(lone.Data(), Bytes(24, 50));
  // The old file is no longer held: it can go.
  EXPECT_TRUE(DeleteFileW(a.c_str()));
  Overwrite(shown.Edit, 3, {0x5A});
  shown.Edit->Undo();
  shown.Edit->Redo();
  doc.Save();
  EXPECT_EQ(TTempFolder::Read(b), With(Bytes(24, 50), 3, {0x5A}));
}

TEST_F(DocumentAlone, AtItsEndTheEditorKeepsNothingOfItsLayer) {
  const String f = Folder.Write(L"a.bin", Bytes(32));
  TXmHexEdit* edit = new TXmHexEdit(nullptr);
  TScopeExit freeEdit([edit] { edit->Free(); });
  {
    TDocument doc;
    edit->ShowData(&doc);
    auto* stream = new TLockableFileStream(f);
    ASSERT_EQ(stream->Lock(0, -1, false, 0, nullptr), lrGranted);
    doc.SourceStream = stream;
    doc.AttachSource(eaRead | eaWrite | eaResize);
    stream->Unlock();
    Overwrite(edit, 1, {0x11});
    ASSERT_EQ(edit->DataStream(), doc.Data());
  }
  // Empty data of the editor's own, which it edits without reaching the
  // freed layer (the guarded heap would stop the program).
  ASSERT_NE(edit->DataStream(), nullptr);
  EXPECT_EQ(edit->DataSize(), 0);
  EXPECT_EQ(edit->UndoStack()->Count(), 0);
  Insert(edit, 0, {1, 2});
  EXPECT_EQ(edit->DataSize(), 2);
  edit->Undo();
  EXPECT_EQ(edit->DataSize(), 0);
  // The unsaved edit went with the document; the file was never written.
  EXPECT_EQ(TTempFolder::Read(f), Bytes(32));
  EXPECT_TRUE(DeleteFileW(f.c_str()));
}

TEST_F(DocumentAlone, ANewDocumentHasEmptyDataOfItsOwnToEdit) {
  TDocument doc;
  TShowingEdit shown(doc);
  TXmHexEdit* edit = shown.Edit;
  ASSERT_NE(doc.Data(), nullptr);
  ExpectShowsItsLayer(doc, edit);
  EXPECT_EQ(doc.Data()->GetSize(), 0);
  Insert(edit, 0, {4, 5, 6});
  EXPECT_EQ(doc.Data()->GetSize(), 3);
  EXPECT_TRUE(doc.Modified());
  edit->Undo();
  EXPECT_EQ(doc.Data()->GetSize(), 0);
}

// ----- Searching -----

// Every place the pattern starts, found by a plain scan.
std::vector<int64_t> Occurrences(const std::vector<uint8_t>& data, const std::vector<uint8_t>& pattern) {
  std::vector<int64_t> at;
  for (size_t i = 0; i + pattern.size() <= data.size(); ++i)
    if (std::equal(pattern.begin(), pattern.end(), data.begin() + i)) at.push_back(static_cast<int64_t>(i));
  return at;
}

TSearchSettings Looking(const std::vector<uint8_t>& pattern, TSearchDirection direction) {
  TSearchSettings s;
  s.Text = L"pattern";
  s.Pattern = pattern;
  s.Direction = direction;
  s.ProgressCaption = L"Searching";
  return s;
}

class DocumentSearch : public DocumentAlone {
 protected:
  DocumentSearch() {
    Content.assign(5000, 0x20);
    for (int64_t at : {7, 1234, 1236, 4998}) std::copy(Pattern.begin(), Pattern.end(), Content.begin() + at);
  }
  std::vector<uint8_t> Pattern{0xAB, 0xCD};
  std::vector<uint8_t> Content;
};

TEST_F(DocumentSearch, RunsForwardAndBackFromTheSelectionThroughEveryHit) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  const std::vector<int64_t> hits = Occurrences(Content, Pattern);
  ASSERT_EQ(hits.size(), 4u);
  const TTestView& view = lone.View;
  TSearchController search;
  search.Prepare(lone.Doc.get(), Looking(Pattern, TSearchDirection::Forward));
  EXPECT_EQ(lone.Doc->LastSearchText, L"pattern");
  for (int64_t expected : hits) {
    EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, false).Status, ssFound);
    EXPECT_EQ(view.Selection().Start, expected);
    EXPECT_EQ(view.Selection().Length, 2);
    EXPECT_EQ(lone.Doc->LastSearchHitOffset, expected);
    search.Continue();
  }
  EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, false).Status, ssNotFound);
  EXPECT_EQ(view.Selection().Start, hits.back());

  // Backward from the end's hit.
  search.Prepare(lone.Doc.get(), Looking(Pattern, TSearchDirection::Backward));
  for (auto it = hits.rbegin() + 1; it != hits.rend(); ++it) {
    EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, false).Status, ssFound);
    EXPECT_EQ(view.Selection().Start, *it);
    search.Continue();
  }
  EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, false).Status, ssNotFound);
}

TEST_F(DocumentSearch, SearchAllListsEveryHitInTheDocumentsResults) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  int notices = 0;
  lone.Doc->SearchResults->OnChange = [&](TObject*) { ++notices; };
  TSearchController search;
  search.Prepare(lone.Doc.get(), Looking(Pattern, TSearchDirection::All));
  EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, true).Status, ssFound);
  std::vector<int64_t> listed;
  for (int i = 0; i < lone.Doc->SearchResults->Count(); ++i) {
    EXPECT_EQ(lone.Doc->SearchResults->Items(i).Length, 2);
    listed.push_back(lone.Doc->SearchResults->Items(i).Offset);
  }
  EXPECT_EQ(listed, Occurrences(Content, Pattern));
  // One notice for the whole run.
  EXPECT_EQ(notices, 1);
  lone.Doc->SearchResults->OnChange = nullptr;
}

TEST_F(DocumentSearch, FindsWhatTheEditsPutThereNotWhatTheFileHolds) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  lone.Write(7, {0x00});   // the first hit is gone
  lone.Write(3000, Pattern);  // and a new one typed
  std::vector<uint8_t> edited = With(With(Content, 7, {0x00}), 3000, Pattern);
  TSearchController search;
  search.Prepare(lone.Doc.get(), Looking(Pattern, TSearchDirection::All));
  EXPECT_EQ(search.Search(lone.Doc.get(), &lone.View, true).Status, ssFound);
  std::vector<int64_t> listed;
  for (int i = 0; i < lone.Doc->SearchResults->Count(); ++i) listed.push_back(lone.Doc->SearchResults->Items(i).Offset);
  EXPECT_EQ(listed, Occurrences(edited, Pattern));
}

}  // namespace

// ----- The search session: "Find" and "Find again" both ways -----

namespace {

class SearchSessionAlone : public DocumentSearch {
 protected:
  static std::pair<int64_t, int64_t> Selection(TLoneDocument& lone) {
    return {lone.View.Selection().Start, lone.View.Selection().Length};
  }
  TSearchSession Session;
};

using Sel = std::pair<int64_t, int64_t>;

TEST_F(SearchSessionAlone, FindAgainBeforeAnySearchDoesNothingAndSaysSo) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  lone.View.Select({100, 0});
  TBoxAnswer box(IDOK);
  EXPECT_FALSE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_FALSE(Session.FindAgain(lone.Doc.get(), &lone.View, TSearchSession::Reversed));
  EXPECT_FALSE(Session.Started());
  EXPECT_FALSE(Session.Settings().has_value());
  EXPECT_EQ(Selection(lone), (Sel{100, 0}));
  EXPECT_EQ(box.Boxes, 0);
  EXPECT_EQ(Progress.Inits, 0);
}

TEST_F(SearchSessionAlone, FindAgainGoesOnFromTheHitAndReversedGoesBackForOneRunOnly) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  const std::vector<int64_t> hits = Occurrences(Content, Pattern);  // 7, 1234, 1236, 4998
  Session.Find(lone.Doc.get(), &lone.View, Looking(Pattern, TSearchDirection::Forward), false);
  EXPECT_TRUE(Session.Started());
  EXPECT_EQ(Selection(lone), (Sel{hits[0], 2}));
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_EQ(Selection(lone), (Sel{hits[1], 2}));
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_EQ(Selection(lone), (Sel{hits[2], 2}));
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View, TSearchSession::Reversed));
  EXPECT_EQ(Selection(lone), (Sel{hits[1], 2}));
  EXPECT_FALSE(lone.Doc->Searcher->Backward());
  // Forward again from the hit the reversed run selected.
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_EQ(Selection(lone), (Sel{hits[2], 2}));
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_EQ(Selection(lone), (Sel{hits[3], 2}));
  TBoxAnswer box(IDOK);
  EXPECT_TRUE(Session.FindAgain(lone.Doc.get(), &lone.View));
  EXPECT_EQ(box.Boxes, 1);
  EXPECT_EQ(box.Text, L"Can't find \"pattern\".");
  EXPECT_EQ(Selection(lone), (Sel{hits[3], 2}));
  EXPECT_EQ(lone.Doc->Data()->LockCount(), 0);
}

// A document never searched takes the session's settings first, also when
// the first run there is reversed: reversing its unprepared searcher used
// to leave it with no pattern at all.
TEST_F(SearchSessionAlone, FindAgainInASecondDocumentTakesTheSettingsThereInBothDirections) {
  TLoneDocument first(Folder.Write(L"first.bin", Content));
  std::vector<uint8_t> other(3000, 0x20);
  for (int64_t at : {100, 2000}) std::copy(Pattern.begin(), Pattern.end(), other.begin() + at);
  TLoneDocument second(Folder.Write(L"second.bin", other));
  Session.Find(first.Doc.get(), &first.View, Looking(Pattern, TSearchDirection::Forward), false);
  ASSERT_EQ(Selection(first), (Sel{7, 2}));
  second.View.Select({3000, 0});
  Session.DocumentActivated();
  TBoxAnswer box(IDOK);
  EXPECT_TRUE(Session.FindAgain(second.Doc.get(), &second.View, TSearchSession::Reversed));
  EXPECT_EQ(Selection(second), (Sel{2000, 2}));
  EXPECT_EQ(second.Doc->LastSearchText, L"pattern");
  EXPECT_TRUE(Session.FindAgain(second.Doc.get(), &second.View, TSearchSession::Reversed));
  EXPECT_EQ(Selection(second), (Sel{100, 2}));
  EXPECT_TRUE(Session.FindAgain(second.Doc.get(), &second.View));
  EXPECT_EQ(Selection(second), (Sel{2000, 2}));
  EXPECT_EQ(box.Boxes, 0) << StringToUtf8(box.Text);
  EXPECT_FALSE(second.Doc->Searcher->Backward());
  // The first document goes on where it was.
  Session.DocumentActivated();
  EXPECT_TRUE(Session.FindAgain(first.Doc.get(), &first.View));
  EXPECT_EQ(Selection(first), (Sel{1234, 2}));
}

// A text in the document's encoding is made again in each document's
// character set: "Hi" is C8 89 in EBCDIC, 48 69 in Windows ANSI.
TEST_F(SearchSessionAlone, ATextInTheEditorsEncodingIsLookedForInEachDocumentsCharacterSet) {
  std::vector<uint8_t> ansi(400, 0x20), ebcdic(400, 0x40);
  std::copy_n(std::vector<uint8_t>{0x48, 0x69}.begin(), 2, ansi.begin() + 50);
  std::copy_n(std::vector<uint8_t>{0xC8, 0x89}.begin(), 2, ebcdic.begin() + 300);
  // The ANSI bytes in the EBCDIC document too, where they are other characters.
  std::copy_n(std::vector<uint8_t>{0x48, 0x69}.begin(), 2, ebcdic.begin() + 100);
  TLoneDocument first(Folder.Write(L"ansi.bin", ansi));
  TLoneDocument second(Folder.Write(L"ebcdic.bin", ebcdic));
  TCharMap map;
  GetEbcdicCharMap(map);
  second.Doc->SetEncoding(3, map, L"EBCDIC");
  TSearchSettings text = Looking({0x48, 0x69}, TSearchDirection::Forward);
  text.Text = L"Hi";
  text.UseCharMap = true;
  text.InDocumentEncoding = true;
  Session.Find(first.Doc.get(), &first.View, text, false);
  EXPECT_EQ(Selection(first), (Sel{50, 2}));
  TBoxAnswer box(IDOK);
  EXPECT_TRUE(Session.FindAgain(second.Doc.get(), &second.View));
  EXPECT_EQ(Selection(second), (Sel{300, 2}));
  EXPECT_EQ(box.Boxes, 0) << StringToUtf8(box.Text);
}

TEST_F(SearchSessionAlone, AReplacesSettingsAreWhatFindAgainLooksForNext) {
  TLoneDocument lone(Folder.Write(L"data.bin", Content));
  Session.Find(lone.Doc.get(), &lone.View, Looking({0x20, 0x20, 0x20}, TSearchDirection::Forward), false);
  ASSERT_EQ(Selection(lone), (Sel{0, 3}));
  // Another document, so that the new settings are applied, not continued.
  TLoneDocument other(Folder.Write(L"other.bin", Content));
  TSearchSettings replaced = Looking(Pattern, TSearchDirection::Backward);
  replaced.Text = L"replaced";
  Session.Adopt(replaced);
  other.View.Select({4000, 0});
  EXPECT_TRUE(Session.FindAgain(other.Doc.get(), &other.View));
  EXPECT_EQ(Selection(other), (Sel{1236, 2}));
  EXPECT_EQ(other.Doc->LastSearchText, L"replaced");
  EXPECT_TRUE(other.Doc->Searcher->Backward());
}

}  // namespace
