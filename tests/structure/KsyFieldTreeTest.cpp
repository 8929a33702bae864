// The structure view's rows: children made when opened, the five column
// texts, the innermost field under an offset, typed values to bytes, and
// the catalogue of descriptions with its choice for a document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "structure/KsyCatalog.h"
#include "structure/KsyFieldTree.h"
#include "structure/KsyTestSupport.h"

namespace {

// Counts the bytes read, over bytes that are a function of the offset.
class TCountingBytes : public TKsyByteSource {
 public:
  // Only the size is stored and the bytes are computed on demand, so a source of four million
  // bytes costs no memory.
  explicit TCountingBytes(int64_t size) : size_(size) {}
  int64_t Size() override { return size_; }
  void Read(int64_t position, uint8_t* buffer, size_t count) override {
    // Adds up what is asked for, so a range read twice counts twice. A limit on this total
    // therefore also catches needless rereading.
    BytesRead += static_cast<int64_t>(count);
    // The value depends on the absolute offset alone, so a range reads the same however it is
    // split into calls. The cast keeps the low eight bits: offset 4 gives 28, offset 37 gives 259
    // - 256 = 3.
    for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>((position + static_cast<int64_t>(i)) * 7);
  }
  int64_t BytesRead = 0;

 private:
  int64_t size_;
};

// The fields lie at fixed offsets that the tests below use as literals: magic 0, kind 2, width 3,
// delta 7, label 9, body 13, ratio 19, end 23. Adding or resizing a field moves those after it and
// breaks the expected offsets. delta names its own byte order against the big-endian default.
const char* kHeaderKsy = R"(
meta: {id: hdr, endian: be, encoding: ASCII}
seq:
  - {id: magic, contents: [0x89, 0x41]}
  - {id: kind, type: u1, enum: kinds}
  - {id: width, type: u4}
  - {id: delta, type: s2le}
  - {id: label, type: str, size: 4}
  - {id: body, type: body, size: 6}
  - {id: ratio, type: f4}
types:
  body:
    seq:
      - {id: a, type: u2}
      - {id: b, type: u4}
instances:
  twice:
    value: width * 2
enums:
  kinds: {1: small, 2: large}
)";

std::string HeaderBytes() {
  std::string b = "\x89\x41";
  b += '\x02';                   // kind: large
  // The length is given because the text holds zero bytes: built from the bare literal, the string
  // would end at the first of them, here before its first character.
  b += std::string("\x00\x00\x01\x40", 4);  // width 320
  b += "\xFE\xFF";               // delta -2
  b += std::string("ab\0\0", 4);  // label
  b.append("\x00\x07\x00\x00\x00\x09", 6);  // body a = 7, b = 9
  // 0x3FC00000 has sign 0, exponent 127 and the top mantissa bit set, which is 1 + 0.5.
  b += std::string("\x3F\xC0\x00\x00", 4);  // ratio 1.5
  return b;
}

// Keeps alive what the tree works on. Members are destroyed in reverse order: the tree first, then
// the interpreter it was built on, then the files whose loader returned the description. Keep this
// order when adding members.
struct TParsed {
  TKsyTestFiles files;
  std::unique_ptr<TKsyInterpreter> interp;
  std::unique_ptr<TKsyFieldTree> tree;
  TParsed(const char* ksy, std::shared_ptr<TKsyByteSource> source) {
    const TKsyDescription* d = files.Loader.LoadText("t", ksy);
    // A test that wants to look at the source afterwards keeps its own shared pointer to it and
    // passes a copy, as the one counting bytes does.
    interp = std::make_unique<TKsyInterpreter>(*d, std::move(source));
    tree = std::make_unique<TKsyFieldTree>(*interp);
  }
  TParsed(const char* ksy, const std::string& bytes) : TParsed(ksy, std::make_shared<TKsyMemorySource>(bytes)) {}
};

// The pointer leads into the caller's vector and is good only while that vector is neither changed
// nor destroyed. Null means no row has the key, which the damaged file test uses to show that a
// field is absent.
TKsyRow* Row(std::vector<TKsyRow>& rows, const std::string& key) {
  for (auto& r : rows)
    if (r.Key == key) return &r;
  return nullptr;
}

}  // namespace

TEST(KsyFieldTree, ColumnTextsOfEachKindOfField) {
  TParsed p(kHeaderKsy, HeaderBytes());
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  std::vector<std::string> keys;
  for (auto& r : rows) keys.push_back(r.Key);
  // The fields of seq come in file order, with the instance after them.
  EXPECT_EQ((std::vector<std::string>{"magic", "kind", "width", "delta", "label", "body", "ratio", "twice"}), keys);

  // The two value columns differ only for integers without a name, where the chosen base comes
  // first and the other follows in brackets. twice is computed as 320 * 2 = 640 and occupies no
  // bytes, so its offset and size are empty.
  struct {
    const char* Key;
    const wchar_t *Offset, *Size, *Type, *HexValue, *DecValue;
  } cases[] = {
      {"magic", L"0x0", L"2", L"contents", L"89 41", L"89 41"},
      {"kind", L"0x2", L"1", L"u1 enum kinds", L"large (2)", L"large (2)"},
      {"width", L"0x3", L"4", L"u4", L"0x140 (320)", L"320 (0x140)"},
      {"delta", L"0x7", L"2", L"s2le", L"-0x2 (-2)", L"-2 (-0x2)"},
      {"label", L"0x9", L"4", L"str", L"\"ab..\"", L"\"ab..\""},
      {"body", L"0xD", L"6", L"body", L"", L""},
      {"ratio", L"0x13", L"4", L"f4", L"1.5", L"1.5"},
      {"twice", L"", L"", L"value", L"0x280 (640)", L"640 (0x280)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TKsyRow* r = Row(rows, c.Key);
    ASSERT_NE(nullptr, r);
    TKsyRowTexts hex = p.tree->Texts(*r, true);
    EXPECT_EQ(Utf8ToString(c.Key), hex.Name);
    EXPECT_EQ(c.Offset, hex.Offset);
    EXPECT_EQ(c.Size, hex.Size);
    EXPECT_EQ(c.Type, hex.Type);
    EXPECT_EQ(c.HexValue, hex.Value);
    EXPECT_FALSE(hex.Failed);
    TKsyRowTexts dec = p.tree->Texts(*r, false);
    EXPECT_EQ(c.DecValue, dec.Value);
  }
  // Decimal offsets follow the same choice.
  EXPECT_EQ(L"19", p.tree->Texts(*Row(rows, "ratio"), false).Offset);

  TKsyRow* body = Row(rows, "body");
  ASSERT_TRUE(p.tree->HasChildren(*body));
  EXPECT_FALSE(p.tree->HasChildren(*Row(rows, "width")));
  std::vector<TKsyRow> inner = p.tree->Children(body);
  ASSERT_EQ(2u, inner.size());
  EXPECT_EQ("body.b", inner[1].Key);
  TKsyRowTexts b = p.tree->Texts(inner[1], true);
  // body has a size and so a stream of its own, in which b stands at 2. The row gives the place in
  // the whole file instead: 13 + 2 = 15.
  EXPECT_EQ(15, b.Start);
  EXPECT_EQ(4, b.Length);
  EXPECT_EQ(L"0x9 (9)", b.Value);
  EXPECT_TRUE(p.tree->FirstError().empty());
}

// A u8 above the signed range is shown as the number it is, named or not.
TEST(KsyFieldTree, AnEnumOverALargeU8ShowsItUnsigned) {
  const char* ksy = R"(
meta: {id: t, endian: le}
seq:
  - {id: named, type: u8, enum: big}
  - {id: unnamed, type: u8, enum: big}
enums:
  big: {0xfffffffffffffffe: top}
)";
  // Little endian, so the differing byte comes first: 2^64 - 2, which the enum names, and 2^64 -
  // 3, which it does not. Read as signed numbers they would show as -2 and -3.
  std::string bytes = std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + std::string("\xFD\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  TParsed p(ksy, bytes);
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  EXPECT_EQ(L"top (18446744073709551614)", p.tree->Texts(*Row(rows, "named"), true).Value);
  EXPECT_EQ(L"18446744073709551613", p.tree->Texts(*Row(rows, "unnamed"), false).Value);
}

TEST(KsyFieldTree, AStructWhoseTypeHasATextFormShowsIt) {
  const char* ksy = R"(
meta: {id: net}
seq:
  - {id: addr, type: ipv4}
  - {id: odd, type: broken}
  - {id: plain, type: u1}
types:
  ipv4:
    seq:
      - {id: b, type: u1, repeat: expr, repeat-expr: 4}
    to-string: b[0].to_s + '.' + b[1].to_s + '.' + b[2].to_s + '.' + b[3].to_s
  broken:
    seq:
      - {id: x, type: u1}
    to-string: x
)";
  // Four bytes for addr, then 5 for odd and 6 for plain. The explicit length keeps the zero byte
  // inside the address.
  TParsed p(ksy, std::string("\xC0\xA8\x00\x01\x05\x06", 6));
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  const TKsyRowTexts addr = p.tree->Texts(*Row(rows, "addr"), true);
  EXPECT_EQ(L"192.168.0.1", addr.Value);
  EXPECT_FALSE(addr.Failed);
  // The size counts the bytes in the file, not the characters of the text form.
  EXPECT_EQ(L"4", addr.Size);
  // A text form that is not text: the row says so, and the rows go on.
  const TKsyRowTexts odd = p.tree->Texts(*Row(rows, "odd"), true);
  // The to-string of broken yields the integer x itself, without to_s, so making the text fails
  // although the byte was read well.
  EXPECT_TRUE(odd.Failed);
  EXPECT_NE(String::npos, odd.Value.find(L"to-string cannot take integer")) << StringToUtf8(odd.Value);
  EXPECT_EQ(L"0x6 (6)", p.tree->Texts(*Row(rows, "plain"), true).Value);
}

TEST(KsyFieldTree, AnArrayTellsItsElementsType) {
  const char* ksy = R"(
meta: {id: arrays, endian: le}
seq:
  - {id: recs, type: rec, repeat: expr, repeat-expr: 2}
  - {id: words, type: u2, repeat: expr, repeat-expr: 2}
  - {id: blobs, size: 1, repeat: expr, repeat-expr: 2}
  - {id: names, type: strz, encoding: ASCII, repeat: expr, repeat-expr: 2}
types:
  rec:
    seq:
      - {id: a, type: u1}
)";
  TParsed p(ksy, std::string("\x01\x02\x03\x00\x04\x00\x05\x06a\0b\0", 12));
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  // blobs names no type in the description, so the column calls its elements bytes. The others
  // show the type as written: strz and not str, u2 without the byte order it takes from meta.
  const struct {
    const char* Key;
    const wchar_t* Type;
  } cases[] = {{"recs", L"rec[]"}, {"words", L"u2[]"}, {"blobs", L"bytes[]"}, {"names", L"strz[]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TKsyRow* r = Row(rows, c.Key);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.Type, p.tree->Texts(*r, true).Type);
  }
}

TEST(KsyFieldTree, ADamagedFileKeepsTheFieldsBeforeTheError) {
  std::string bytes = HeaderBytes();
  // label starts at 9 and wants 4 bytes, but only 2 are left.
  bytes.resize(11);  // ends inside the label
  TParsed p(kHeaderKsy, bytes);
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  ASSERT_NE(nullptr, Row(rows, "width"));
  EXPECT_EQ(L"0x140 (320)", p.tree->Texts(*Row(rows, "width"), true).Value);
  TKsyRow* label = Row(rows, "label");
  ASSERT_NE(nullptr, label);
  EXPECT_TRUE(p.tree->Texts(*label, true).Failed);
  // Reading stops at the failed field: label has a row that carries the failure, while body after
  // it has no row at all.
  EXPECT_EQ(nullptr, Row(rows, "body"));
  // The panel's message names the field and its offset.
  const String& error = p.tree->FirstError();
  EXPECT_NE(String::npos, error.find(L"label")) << StringToUtf8(error);
  EXPECT_NE(String::npos, error.find(L"9")) << StringToUtf8(error);
}

TEST(KsyFieldTree, AMillionRecordsShowTheFirstChunkAndGrowOnDemand) {
  const char* ksy = R"(
meta: {id: t, endian: le}
seq:
  - {id: count, type: u4}
  - {id: recs, type: rec, repeat: eos}
types:
  rec:
    seq:
      - {id: a, type: u2}
      - {id: b, type: u2}
)";
  // A u4 and a million records of 4 bytes. recs repeats to the end of the stream, so the number
  // that count happens to hold plays no part.
  auto source = std::make_shared<TCountingBytes>(4 + 1'000'000 * 4);
  TParsed p(ksy, source);
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  ASSERT_EQ(2u, rows.size());
  std::vector<TKsyRow> first = p.tree->Children(&rows[1]);
  // One row more than the chunk: the last is no element but the handle from which MoreElements
  // goes on.
  ASSERT_EQ(TKsyFieldTree::kChunk + 1, first.size());
  EXPECT_EQ(TKsyRow::More, first.back().Kind);
  EXPECT_EQ("recs[199]", first[199].Key);
  // 128 KiB out of about 4 MB. The first 200 records take only 800 bytes, so the limit leaves room
  // for reading in blocks but not for reading the array whole.
  EXPECT_LT(source->BytesRead, 64 * 1024 * 2);
  TKsyRowTexts recs = p.tree->Texts(rows[1], true);
  // The ellipsis says that 200 elements are known so far and more may follow.
  EXPECT_EQ(L"[200\x2026]", recs.Value);
  EXPECT_EQ(L"", recs.Size);  // not known before the last record is read
  EXPECT_EQ(4, recs.Start);

  std::vector<TKsyRow> next = p.tree->MoreElements(first.back());
  ASSERT_EQ(TKsyFieldTree::kChunk + 1, next.size());
  // Element is the index in the whole array, not within the chunk, so the keys go on from
  // recs[199].
  EXPECT_EQ(200u, next[0].Element);
  EXPECT_EQ("recs[200]", next[0].Key);
  // Element 200 starts at 4 + 200 * 4.
  EXPECT_EQ(804, p.tree->Texts(next[0], true).Start);

  // The caret in record 1000's b: the chain is recs, element 1000, b.
  const int64_t offset = 4 + 1000 * 4 + 2;
  // Element 1000 starts at 4004 and its b at 4006. It lies beyond the 400 elements listed so far,
  // so the search has to reach elements that have no row yet. The result holds indexes from the
  // root down: field 1, element 1000, field 1.
  EXPECT_EQ((std::vector<size_t>{1, 1000, 1}), p.tree->FindInnermost(offset));
  EXPECT_EQ((std::vector<size_t>{0}), p.tree->FindInnermost(3));
}

TEST(KsyFieldTree, FindInnermostInNestedStructsAndOutside) {
  // The four extra bytes make offset 23 a place inside the file that no field covers.
  TParsed p(kHeaderKsy, HeaderBytes() + "tail");
  EXPECT_EQ((std::vector<size_t>{5, 0}), p.tree->FindInnermost(13));  // body.a
  // b covers 15 to 18. The end of a field is exclusive, so 18 still belongs to it and 19 is
  // ratio's.
  EXPECT_EQ((std::vector<size_t>{5, 1}), p.tree->FindInnermost(18));  // body.b's last byte
  EXPECT_EQ((std::vector<size_t>{2}), p.tree->FindInnermost(6));      // width
  EXPECT_TRUE(p.tree->FindInnermost(23).empty());                     // past the last field
}

TEST(KsyFieldTree, TypedValuesBecomeTheFieldsBytes) {
  TParsed p(kHeaderKsy, HeaderBytes());
  std::vector<TKsyRow> rows = p.tree->Children(nullptr);
  // Row's result is dereferenced unchecked, so a key used in the cases must exist in the
  // description.
  auto field = [&](const char* key) { return p.tree->Resolve(*Row(rows, key)); };
  // Offset and Bytes are compared only where Ok is true. The limits come from the field's width:
  // 2^32 - 1 is the last value for width, and -32768 to 32767 is the range of delta. An enum takes
  // a name or a number, even an unnamed one such as 7. A shorter label is filled with zeros to its
  // 4 bytes. 1e39 is beyond what an f4 can hold. Fixed contents, a struct and a computed value are
  // refused whatever is typed.
  struct {
    const char* Key;
    const wchar_t* Text;
    bool Ok;
    int64_t Offset;
    std::string Bytes;
  } cases[] = {
      {"width", L"640", true, 3, std::string("\x00\x00\x02\x80", 4)},
      {"width", L" 0x10203 ", true, 3, std::string("\x00\x01\x02\x03", 4)},
      {"width", L"4294967295", true, 3, "\xFF\xFF\xFF\xFF"},
      {"width", L"4294967296", false, 0, ""},
      {"width", L"-1", false, 0, ""},
      {"width", L"12x", false, 0, ""},
      {"width", L"0x140 (320)", true, 3, std::string("\x00\x00\x01\x40", 4)},  // the cell's text as shown
      {"kind", L"large (2)", true, 2, "\x02"},
      {"delta", L"-2", true, 7, "\xFE\xFF"},
      {"delta", L"-32768", true, 7, std::string("\x00\x80", 2)},
      {"delta", L"32768", false, 0, ""},
      {"kind", L"small", true, 2, "\x01"},
      {"kind", L"7", true, 2, "\x07"},
      {"kind", L"huge", false, 0, ""},
      {"ratio", L"-2", true, 19, std::string("\xC0\x00\x00\x00", 4)},
      {"ratio", L"1e39", false, 0, ""},
      {"label", L"xyz", true, 9, std::string("xyz\0", 4)},
      {"label", L"\"wxyz\"", true, 9, "wxyz"},
      {"label", L"toolong", false, 0, ""},
      {"label", L"\x00e9", false, 0, ""},  // not in ASCII
      {"magic", L"1", false, 0, ""},
      {"body", L"1", false, 0, ""},
      {"twice", L"1", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + " " + StringToUtf8(c.Text));
    // Both are made anew for each case, so an offset or message left by the case before cannot
    // satisfy a check.
    TKsyEdit edit;
    String error;
    TKsyField* f = field(c.Key);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(c.Ok, KsyEncodeFieldValue(*f, c.Text, edit, error));
    if (c.Ok) {
      EXPECT_EQ(c.Offset, edit.Offset);
      EXPECT_EQ(KsyTestHex(c.Bytes), KsyTestHex(edit.Bytes));
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(KsyCatalog, ListsFoldersAndChoosesByMagicThenExtension) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kov-ksy-catalog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what a run that stopped early may have left, since a failed ASSERT returns before the
  // cleanup at the end. A stray description here would change the number of entries.
  fs::remove_all(root);
  fs::create_directories(root / "image");
  fs::create_directories(root / "common");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the catalogue reads the folder.
  auto write = [&](const fs::path& p, const char* text) { std::ofstream(p, std::ios::binary) << text; };
  write(root / "image" / "pic.ksy",
        "meta: {id: pic, file-extension: [pic, pc2], imports: [/common/part]}\n"
        "seq:\n  - {id: magic, contents: 'PIC'}\n  - {id: p, type: part}\n");
  // It names no extension, so only its magic can choose it.
  write(root / "image" / "pic2.ksy", "meta: {id: pic2}\nseq:\n  - {id: magic, contents: 'PIC2'}\n");
  write(root / "common" / "part.ksy", "meta: {id: part}\nseq:\n  - {id: x, type: u1}\n");
  // The unknown key makes it refused. Its extension is there to show that Match passes over it
  // even for a name ending in .brk.
  write(root / "broken.ksy", "meta: {id: broken, file-extension: brk}\nseq:\n  - {id: x, type: u1, frobnicate: 1}\n");
  write(root / "notes.txt", "not a description");

  TKsyCatalog catalog;
  catalog.AddFolder(root.wstring());
  // A folder that does not exist adds nothing and is no error.
  catalog.AddFolder(L"kov-no-such-folder-here");
  const auto& e = catalog.Entries();
  // The three good descriptions and the refused one, which stays listed with its error; notes.txt
  // is left out. The entries are sorted by path, so Match's results below are indexes into this
  // order, with image/pic2 at 3.
  ASSERT_EQ(4u, e.size());
  EXPECT_EQ("broken", e[0].Path);
  EXPECT_FALSE(e[0].Error.empty());
  EXPECT_NE(String::npos, e[0].Error.find(L"frobnicate")) << StringToUtf8(e[0].Error);
  EXPECT_EQ("common/part", e[1].Path);
  EXPECT_EQ("image/pic", e[2].Path);
  EXPECT_EQ((std::vector<std::string>{"pic", "pc2"}), e[2].Extensions);
  EXPECT_EQ("PIC", e[2].Magic);
  EXPECT_TRUE(e[2].Error.empty()) << StringToUtf8(e[2].Error);

  EXPECT_EQ(3, catalog.Match(L"a.bin", "PIC2...."));  // the longer magic
  EXPECT_EQ(2, catalog.Match(L"a.bin", "PIC1"));
  EXPECT_EQ(2, catalog.Match(L"C:\\x\\A.PC2", "????"));  // by extension, any case
  EXPECT_EQ(-1, catalog.Match(L"a.brk", "????"));       // a refused one is not offered
  // The whole name is pc2, with no dot, so it has no extension to match.
  EXPECT_EQ(-1, catalog.Match(L"pc2", "????"));
  // The data is shorter than the magic, and a part of a magic does not count as a match.
  EXPECT_EQ(-1, catalog.Match(L"a.bin", "PI"));

  // A description picked by hand joins the list once.
  const int picked = catalog.AddFile((root / "image" / "pic2.ksy").wstring());
  // The result is the index of the entry already there, and the count below shows that no second
  // one was made.
  EXPECT_EQ(3, picked);
  EXPECT_EQ(4u, catalog.Entries().size());

  // The loader reads it with its imports from its root.
  auto loader = KsyFolderLoader(e[2].Root);
  const TKsyDescription* d = loader->Load(e[2].Path);
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(std::string("PIC\x05", 4)));
  // The byte after PIC is read by the type from the imported /common/part, so a 5 here proves that
  // the import was found from the entry's root.
  EXPECT_EQ("5", KsyTestFlatten(interp)["p.x"]);
  fs::remove_all(root);
}

TEST(KsyCatalog, OfTheDescriptionsThatFitTheMostSpecificIsChosen) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kov-ksy-specific-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(root);
  fs::create_directories(root / "executable");
  auto write = [&](const fs::path& p, const char* text) { std::ofstream(p, std::ios::binary) << text; };
  // A DOS program's header; a PE, whose DOS stub points to its own header;
  // and a description built on the DOS one.
  write(root / "executable" / "dos.ksy",
        "meta: {id: dos, file-extension: [exe, ovl], endian: le}\n"
        "seq:\n  - {id: header, type: header}\n"
        "types:\n  header:\n    seq:\n"
        "      - {id: magic, size: 2, type: str, encoding: ASCII, valid: {any-of: ['\"MZ\"', '\"ZM\"']}}\n"
        "      - {id: pages, type: u2}\n");
  // The magic and 0x3a bytes put ofs_pe at 0x3c. The signature check lies in an instance placed by
  // that value, so testing whether this description fits means following the offset found in the
  // data.
  write(root / "executable" / "pe.ksy",
        "meta: {id: pe, file-extension: [exe, dll], endian: le}\n"
        "seq:\n  - {id: mz, type: stub}\n"
        "instances:\n  pe: {pos: mz.ofs_pe, type: pe_header}\n"
        "types:\n  stub:\n    seq:\n      - {id: magic, contents: MZ}\n      - {id: data, size: 0x3a}\n"
        "      - {id: ofs_pe, type: u4}\n"
        "  pe_header:\n    seq:\n      - {id: signature, contents: [0x50, 0x45, 0, 0]}\n"
        "      - {id: machine, type: u2}\n");
  // It has no checks of its own: what it verifies comes from the imported dos, so the two fit the
  // same files equally far.
  write(root / "executable" / "dos_plus.ksy",
        "meta: {id: dos_plus, file-extension: ovl, imports: [dos]}\nseq:\n  - {id: dos, type: dos}\n");
  TKsyCatalog catalog;
  catalog.AddFolder(root.wstring());
  const auto& e = catalog.Entries();
  ASSERT_EQ(3u, e.size());
  ASSERT_EQ("executable/dos", e[0].Path);
  ASSERT_EQ("executable/dos_plus", e[1].Path);
  ASSERT_EQ("executable/pe", e[2].Path);
  // The import is written as plain dos but listed by its path from the root, the same form as the
  // entries' Path.
  EXPECT_EQ(std::vector<std::string>{"executable/dos"}, e[1].Imports);

  // "MZ", 0x3a bytes, the PE header's offset 0x40, then "PE\0\0" and 0x8664.
  std::string dos = "MZ" + std::string(0x3e, '\0');
  std::string pe = dos;
  // The low byte of the little-endian u4 at 0x3c. In dos it stays 0, so there the signature would
  // be looked for at 0, where MZ stands.
  pe[0x3c] = 0x40;
  // dos is 2 + 0x3e = 0x40 bytes long, so this lands just where ofs_pe points. Cutting the file at
  // 0x42 leaves only two of the signature's four bytes.
  pe += std::string("PE\0\0\x64\x86", 6);
  const struct {
    const wchar_t* Name;
    std::string Bytes;
    int Entry;
  } cases[] = {
      {L"prog.exe", pe, 2},                 // the PE's checks read to 0x44, the DOS one's to 2
      {L"PROG.DLL", pe, 2},
      {L"old.exe", dos, 0},                 // the PE's own header is not there
      {L"cut.exe", pe.substr(0, 0x42), 0},  // nor whole
      {L"game.ovl", dos, 1},                // the same checks: the one that imports the other
      {L"game.bin", dos, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    // Both the name and the bytes have a say. game.bin has a good DOS header, but none of the
    // descriptions lists its extension, and the result is -1.
    EXPECT_EQ(c.Entry, catalog.Match(c.Name, c.Bytes));
  }
  fs::remove_all(root);
}
