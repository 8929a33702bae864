// The tools over a document opened from a real file: its edits count, a
// file held or removed by someone else stops the run silently after the
// document has reported it, and the file is never written.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/XmFileStreams.h"
#include "Crc32Over.h"
#include "tools/XmCheckNumbers.h"
#include "tools/XmHexExporter.h"
#include "tools/XmToolDataStream.h"

using namespace XmHexExporter;

namespace {

struct TTempFile {
  String name;
  explicit TTempFile(const std::string& content) {
    // The process id separates test programs running side by side, the counter the files within
    // one of them.
    static int counter = 0;
    wchar_t dir[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, dir);
    // GetTempPathW returns the length without the terminator, and the path ends in a backslash, so
    // the name is appended directly.
    name = String(dir, n) + L"kov_tools_" + IntToStr(GetCurrentProcessId()) + L"_" + IntToStr(++counter) + L".bin";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(h);
  }
  ~TTempFile() { DeleteFileW(name.c_str()); }
  std::string Read() const {
    // Sharing both reading and writing lets this work while a document has the file open. A file
    // held without sharing gives "<missing>", just as a deleted one does.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out(4096, '\0');
    DWORD got = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(h);
    out.resize(got);
    return out;
  }
};

// A document over the file: its edit stream owns the file stream.
struct TFileDocument {
  TLockableFileStream* file;
  std::unique_ptr<TEditStream> edit;
  std::vector<String> errors;
  std::vector<TLockOptions> options;
  explicit TFileDocument(const String& name) : file(new TLockableFileStream(name)) {
    // The handler keeps the report for the tests to check. It captures this, so the object must
    // stay where it was built; message and options are added together and share an index.
    file->OnLockError = [this](TObject*, const String& m, bool, TLockOptions o) {
      errors.push_back(m);
      options.push_back(o);
    };
    // The lock covers the making of the edit stream and ends with the constructor. Between runs
    // someone else can therefore take or delete the file.
    TStreamLock lock(file, false, 0);
    edit = std::make_unique<TEditStream>(file, eaRead | eaWrite | eaResize);
  }
};

TEST(FileDocumentToolSource, ChecksumAndExportSeeTheEditsAndLeaveTheFile) {
  TTempFile f("0X3456789");
  TFileDocument doc(f.name);
  doc.edit->SetPosition(0);
  // Replaces "0X" in the edit stream alone: the document now reads "123456789" while the file
  // still starts with "0X".
  doc.edit->WriteBuffer("12", 2);
  TLockableToolSource source(doc.edit.get());
  EXPECT_EQ(CRC32Over(&source), L"CBF43926");  // of "123456789"

  TLockableExportView view(doc.edit.get());
  TXmCExporter c;
  c.HexEdit = &view;
  c.FileName = L"doc";
  c.TimeStamp = [](const String&) { return String(L"STAMP"); };
  c.StartOffset = 0;
  // The end offset is inclusive: 0 to 2 exports the three bytes 31, 32 and 33, the first two of
  // them edited.
  c.EndOffset = 2;
  TMemoryStream out;
  c.ExportToStream(&out, ecUTF8, false);
  const std::string text(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.GetSize()));
  EXPECT_NE(text.find("\t0x31, 0x32, 0x33\r\n"), std::string::npos) << text;
  // Checksum and export each lock the document for their run and have to give the lock back.
  EXPECT_EQ(doc.edit->LockCount(), 0);
  EXPECT_TRUE(doc.errors.empty());
  EXPECT_EQ(f.Read(), "0X3456789");
}

TEST(FileDocumentToolSource, AFileHeldOrRemovedElsewhereEndsTheRunSilently) {
  const struct {
    const char* name;
    // Returns the handle the test must close later, or INVALID_HANDLE_VALUE when there is nothing
    // to close.
    std::function<HANDLE(const String&)> interfere;
  } cases[] = {
      {"held without sharing",
       [](const String& name) {
         return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       }},
      {"removed",
       [](const String& name) {
         DeleteFileW(name.c_str());
         return INVALID_HANDLE_VALUE;
       }},
  };
  for (const auto& c : cases) {
    TTempFile f("123456789");
    TFileDocument doc(f.name);
    HANDLE other = c.interfere(f.name);
    TLockableToolSource source(doc.edit.get());
    // EAbort is the exception that ends an operation without a message of its own. The user hears
    // of the failure only through the document's single report, checked next.
    EXPECT_THROW(CRC32Over(&source), EAbort) << c.name;
    ASSERT_EQ(doc.errors.size(), 1u) << c.name;
    EXPECT_TRUE(doc.options[0] & loReportInDialog) << c.name;
    // Only the start of the message is compared, so the text after the file name is left open.
    const String prefix = L"Cannot open file \"" + ExpandFileName(f.name) + L"\"";
    EXPECT_EQ(doc.errors[0].substr(0, prefix.size()), prefix) << c.name;
    // A lock that failed must not stay counted on either stream, or the later run on the same
    // document would start from a wrong count.
    EXPECT_EQ(doc.edit->LockCount(), 0) << c.name;
    EXPECT_EQ(doc.file->LockCount(), 0) << c.name;
    // Has to come before the Read below: while the file is held without sharing, Read returns
    // "<missing>" and the second run would be skipped.
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    // Once the file is free again, the same document runs.
    if (f.Read() != "<missing>") {
      EXPECT_EQ(CRC32Over(&source), L"CBF43926") << c.name;
    }
  }
}

}  // namespace
