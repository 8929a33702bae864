// The tools over a document's edit stream: edits, unreadable base ranges,
// lock refusals and a new document filled by an importer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Crc32Over.h"
#include "../data/TestStreams.h"
#include "rtl/Classes.h"
#include "tools/XmCheckNumbers.h"
#include "tools/XmHexExporter.h"
#include "tools/XmHexImporter.h"
#include "tools/XmToolDataStream.h"

using namespace XmHexExporter;

namespace {

std::string Lower(const String& s) {
  std::string r;
  for (wchar_t c : s) r += static_cast<char>(c >= L'A' && c <= L'Z' ? c + 32 : c);
  return r;
}

// A document: an edit stream over a test base (owned by the edit stream),
// with the lock refusals the base reports recorded.
struct TDocument {
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  struct TReport {
    bool ForWrite;
    TLockOptions Options;
  };
  std::vector<TReport> reports;

  explicit TDocument(const std::string& content)
      : base(new TTestBase(std::vector<uint8_t>(content.begin(), content.end()))) {
    base->OnLockError = [this](TObject*, const String&, bool forWrite, TLockOptions options) {
      reports.push_back({forWrite, options});
    };
    {
      TStreamLock lock(base, false, 0);
      edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
    }
  }
  void Write(int64_t at, const std::string& s) {
    edit->SetPosition(at);
    edit->WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
  }
  void Insert(int64_t at, const std::string& s) {
    edit->SetPosition(at);
    edit->InsertBuffer(s.data(), static_cast<int32_t>(s.size()));
  }
  void Delete(int64_t at, int64_t count) {
    edit->SetPosition(at);
    edit->Delete(count);
  }
  std::string Text() {
    TStreamLock lock(edit.get(), false, 0);
    std::string s(static_cast<size_t>(edit->GetSize()), '\0');
    edit->SetPosition(0);
    if (!s.empty()) edit->ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
    return s;
  }
  // A modified document keeps its base open for writing; a run must leave
  // the locks as it found them.
  void Mark() { baseLocks = base->LockCount(); }
  bool Unlocked() const { return edit->LockCount() == 0 && base->LockCount() == baseLocks; }
  int baseLocks = 0;
};

TEST(EditStreamToolSource, UnreadableSectionsFollowTheEditsAndKeepThePosition) {
  TDocument doc("0123456789abcdefghij");
  doc.Insert(0, "XY");  // base offsets move two to the right
  doc.Delete(12, 2);    // drops base "ab"
  // Document: "XY0123456789cdefghij"; base holes [2,5) and [10,14) are now
  // at [4,7) and [12,14) ("cd"; "ab" is gone).
  doc.base->Holes = {{2, 3}, {10, 4}};
  doc.Mark();
  TLockableToolSource source(doc.edit.get());
  doc.edit->SetPosition(9);
  const struct {
    int64_t start, count;
    std::vector<TSection> expected;
  } cases[] = {
      {0, 20, {{4, 3}, {12, 2}}},
      {5, 8, {{5, 2}, {12, 1}}},
      {7, 5, {}},
      {13, 100, {{13, 1}}},  // clipped to the document
      {0, 2, {}},            // inserted bytes are always readable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(source.UnreadableSections(c.start, c.count), c.expected) << c.start << "+" << c.count;
    EXPECT_EQ(doc.edit->GetPosition(), 9);
  }
  EXPECT_TRUE(doc.Unlocked());
}

TEST(EditStreamToolSource, ChecksumsOfTheEditedTextWithoutTheUnreadableBytes) {
  // Small: the readable bytes after the edits are "123456789", whose check
  // values are published.
  TDocument small("0X345!!678");
  small.Write(0, "12");
  small.Write(10, "9");  // appends
  small.base->Holes = {{5, 2}};
  small.Mark();
  TLockableToolSource source(small.edit.get());
  TCRC32Generator crc;
  TSHA256Generator sha;
  TMD5Generator md5;
  TCheckNumberGenerators list;
  list.Add(&crc);
  list.Add(&sha);
  list.Add(&md5);
  list.CalculateChecksums(&source, 0);
  EXPECT_EQ(crc.GetResultHex(), L"CBF43926");
  EXPECT_EQ(Lower(sha.GetResultHex()), "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225");
  EXPECT_EQ(Lower(md5.GetResultHex()), "25f9e794323b453885f5181f1b624d0b");
  EXPECT_TRUE(small.Unlocked());
  EXPECT_TRUE(small.reports.empty());

  // Large: edits and holes across the runner's 128 KiB blocks, against a
  // model of which byte is what.
  std::string content(400000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  struct TCell {
    char Byte;
    int64_t BaseOffset;  // -1: typed in
  };
  std::vector<TCell> model;
  for (size_t i = 0; i < content.size(); ++i) model.push_back({content[i], static_cast<int64_t>(i)});
  TDocument doc(content);
  auto write = [&](int64_t at, const std::string& s) {
    doc.Write(at, s);
    for (size_t i = 0; i < s.size(); ++i) model[static_cast<size_t>(at) + i] = {s[i], -1};
  };
  auto insert = [&](int64_t at, const std::string& s) {
    doc.Insert(at, s);
    for (size_t i = 0; i < s.size(); ++i) model.insert(model.begin() + at + static_cast<int64_t>(i), {s[i], -1});
  };
  auto erase = [&](int64_t at, int64_t n) {
    doc.Delete(at, n);
    model.erase(model.begin() + at, model.begin() + at + n);
  };
  write(100, "overwritten");
  insert(131060, std::string(50, 'i'));  // across the first block boundary
  erase(200000, 7000);
  insert(0, "head");
  write(262140, "boundary");
  const std::vector<TSection> holes = {{0, 3}, {5000, 100}, {131000, 200}, {250000, 30000}, {399990, 10}};
  doc.base->Holes = holes;
  doc.Mark();
  std::string readable;
  for (const TCell& c : model) {
    bool hole = false;
    for (const TSection& h : holes) hole |= c.BaseOffset >= h.Start && c.BaseOffset < h.Start + h.Length;
    if (!hole) readable += c.Byte;
  }
  ASSERT_LT(readable.size(), model.size());
  TLockableToolSource docSource(doc.edit.get());
  TMemoryStream expected;
  expected.WriteBuffer(readable.data(), static_cast<int64_t>(readable.size()));
  TStreamToolSource plain(&expected);
  EXPECT_EQ(CRC32Over(&docSource), CRC32Over(&plain));
  EXPECT_TRUE(doc.Unlocked());
}

// The same adapters serve any section or lockable stream, not only an edit
// stream: a bare base with a hole gives the check value of its readable bytes.
TEST(EditStreamToolSource, BareSectionAndLockableStreams) {
  for (bool lockable : {false, true}) {
    TTestBase base(std::vector<uint8_t>{'1', '2', '3', '4', '5', '!', '!', '6', '7', '8', '9'});
    base.Holes = {{5, 2}};
    std::unique_ptr<TSectionToolSource> source =
        lockable ? std::make_unique<TLockableToolSource>(&base) : std::make_unique<TSectionToolSource>(&base);
    EXPECT_EQ(source->UnreadableSections(0, 11), (std::vector<TSection>{{5, 2}})) << lockable;
    EXPECT_EQ(CRC32Over(source.get()), L"CBF43926") << lockable;
    EXPECT_EQ(base.LockCount(), 0) << lockable;
  }
}

// The C source of an edited range, and the refusal of a range with a byte
// the base cannot read.
TEST(EditStreamToolSource, ExportOfAnEditedRange) {
  TDocument doc("ABCDEF");
  doc.Write(1, "x");
  doc.Insert(3, "12");  // "AxC12DEF"
  doc.base->Holes = {{4, 1}};  // "E", now at 6
  doc.Mark();
  TLockableExportView view(doc.edit.get());
  TXmCExporter c;
  c.HexEdit = &view;
  c.FileName = L"doc";
  c.TimeStamp = [](const String&) { return String(L"STAMP"); };
  c.StartOffset = 2;
  c.EndOffset = 5;
  TMemoryStream out;
  c.ExportToStream(&out, ecUTF8, false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.GetSize())),
            "/* doc (STAMP)\r\n"
            "   StartOffset(h): 00000002, EndOffset(h): 00000005, Length(h): 00000004 */\r\n"
            "\r\n"
            "unsigned char rawData[4] = {\r\n"
            "\t0x43, 0x31, 0x32, 0x44\r\n"
            "};\r\n");
  EXPECT_TRUE(doc.Unlocked());

  TXm16BitIntelHexExporter hex;
  hex.HexEdit = &view;
  hex.StartOffset = 2;
  hex.EndOffset = 6;
  TMemoryStream hexOut;
  try {
    hex.ExportToStream(&hexOut, ecAnsi, false);
    FAIL() << "exported a range with an unreadable byte";
  } catch (const EHexExporterError& e) {
    EXPECT_EQ(e.Message, L"Exporting is not possible, as a part of the selected data is undefined");
  }
  EXPECT_TRUE(doc.Unlocked());
  EXPECT_EQ(doc.edit->GetSize(), 8);
}

std::unique_ptr<TMemoryStream> TextStream(const std::string& text) {
  auto s = std::make_unique<TMemoryStream>();
  s->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  s->SetPosition(0);
  return s;
}

TEST(EditStreamToolSource, ImportFillsANewEditStream) {
  TEditStream edit(nullptr, eaRead | eaWrite | eaResize);
  TLockableToolSource source(&edit);
  int updates = 0, depth = 0;
  source.OnBeginUpdate = [&] { ++updates, ++depth; };
  source.OnEndUpdate = [&] { --depth; };
  TXmIntelHexImporter importer;
  importer.HexEdit = &source;
  // Three bytes at 0, two at 8: the gap reads as zeros.
  auto file = TextStream(":03000000010203F7\r\n:02000800AABB91\r\n:00000001FF\r\n");
  importer.Import(file.get());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(edit.LockCount(), 0);
  EXPECT_TRUE(edit.Modified());
  std::string bytes(static_cast<size_t>(edit.GetSize()), '\0');
  edit.SetPosition(0);
  edit.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\0\0\0\0\0\xAA\xBB", 10));

  // A record beyond what the document may hold is refused by name.
  TEditStream small(nullptr, eaRead | eaWrite | eaResize);
  TLockableToolSource limited(&small, 9);
  importer.HexEdit = &limited;
  auto again = TextStream(":03000000010203F7\r\n:02000800AABB91\r\n:00000001FF\r\n");
  EXPECT_THROW(importer.Import(again.get()), EHexImporter);
  EXPECT_EQ(small.LockCount(), 0);
  EXPECT_LE(small.GetSize(), 9);
}

// A lock the document refuses is reported once, through the document
// window's dialog, and the tool then ends silently without a change.
TEST(EditStreamToolSource, ARefusedLockEndsSilently) {
  const struct {
    const char* name;
    std::string content;
    bool forWrite;
    std::function<void(TDocument&)> run;
  } cases[] = {
      {"checksum", "ABCDEF", false,
       [](TDocument& d) {
         TLockableToolSource s(d.edit.get());
         CRC32Over(&s);
       }},
      {"export", "ABCDEF", false,
       [](TDocument& d) {
         TLockableExportView view(d.edit.get());
         TXmCExporter c;
         c.HexEdit = &view;
         c.EndOffset = 3;
         TMemoryStream out;
         c.ExportToStream(&out, ecUTF8, false);
       }},
      {"import", "", true,  // the importer fills empty documents only
       [](TDocument& d) {
         TLockableToolSource s(d.edit.get());
         TXmIntelHexImporter importer;
         importer.HexEdit = &s;
         auto file = TextStream(":03000000010203F7\r\n:00000001FF\r\n");
         importer.Import(file.get());
       }},
  };
  for (const auto& c : cases) {
    TDocument doc(c.content);
    doc.base->RefuseRead = true;
    doc.base->RefuseWrite = true;
    doc.Mark();
    try {
      c.run(doc);
      ADD_FAILURE() << c.name << ": ran on a refused lock";
    } catch (const EAbort&) {
    }
    ASSERT_EQ(doc.reports.size(), 1u) << c.name;
    EXPECT_EQ(doc.reports[0].ForWrite, c.forWrite) << c.name;
    EXPECT_TRUE(doc.reports[0].Options & loReportInDialog) << c.name;
    EXPECT_TRUE(doc.Unlocked()) << c.name;
    EXPECT_EQ(doc.edit->GetSize(), static_cast<int64_t>(c.content.size())) << c.name;
    EXPECT_EQ(doc.base->BytesWritten, 0) << c.name;
  }
}

}  // namespace
