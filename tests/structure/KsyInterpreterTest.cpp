// The .ksy interpreter: the language features the gallery uses, each parsed
// from bytes whose values are worked out by hand in the comments; laziness;
// errors of descriptions and of data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "KsyTestSupport.h"
#include "structure/KsyEncodings.h"
#include "structure/KsyFieldTree.h"

namespace {

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(KsyInterpreter, IntegersAndFloatsInBothByteOrders) {
  const auto r = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: a, type: u1}
  - {id: b, type: u2}
  - {id: c, type: u4be}
  - {id: d, type: s2}
  - {id: e, type: s8be}
  - {id: f, type: u8}
  - {id: g, type: f4}
  - {id: h, type: f8be}
  - {id: i, type: s4le}
)",
                              B({0x81, 0x34, 0x12, 0x12, 0x34, 0x56, 0x78, 0xfe, 0xff,        //
                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfd,              //
                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,              //
                                 0x00, 0x00, 0x80, 0x3f,                                      //
                                 0x40, 0x09, 0x21, 0xfb, 0x54, 0x44, 0x2d, 0x18,              //
                                 0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ("", r.RootError);
  const struct {
    const char* Path;
    const char* Value;
    int64_t Start, End;
  } cases[] = {
      {"a", "129", 0, 1},
      {"b", "4660", 1, 3},       // 0x1234
      {"c", "305419896", 3, 7},  // 0x12345678
      {"d", "-2", 7, 9},
      {"e", "-3", 9, 17},
      {"f", "18446744073709551615", 17, 25},
      {"g", "1", 25, 29},
      {"h", "3.1415926535897931", 29, 37},
      {"i", "-2147483648", 37, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(r.Has(c.Path));
    EXPECT_EQ(c.Value, r[c.Path]);
    EXPECT_EQ(c.Start, r.Fields.at(c.Path).Start);
    EXPECT_EQ(c.End, r.Fields.at(c.Path).End);
  }
}

TEST(KsyInterpreter, BitFieldsBigAndLittleEndian) {
  // 0xa5 0x3c 0x7f = 10100101 00111100 01111111
  const std::string bytes = B({0xa5, 0x3c, 0x7f});
  const auto be = KsyTestParse(R"(
meta: {id: t}
seq:
  - {id: a, type: b3}
  - {id: b, type: b1}
  - {id: c, type: b12}
  - {id: d, type: u1}
)",
                               bytes);
  EXPECT_EQ("5", be["a"]);      // 101
  EXPECT_EQ("false", be["b"]);  // 0: b1 is a boolean
  EXPECT_EQ("1340", be["c"]);   // 0101 00111100 = 0x53c
  EXPECT_EQ("127", be["d"]);    // a byte read aligns to the next byte
  const auto le = KsyTestParse(R"(
meta: {id: t, bit-endian: le}
seq:
  - {id: a, type: b3}
  - {id: b, type: b5}
  - {id: c, type: b12}
)",
                               bytes);
  EXPECT_EQ("5", le["a"]);     // low 3 bits of 0xa5
  EXPECT_EQ("20", le["b"]);    // 0xa5 >> 3
  EXPECT_EQ("3900", le["c"]);  // 0x3c | (0x7f & 0xf) << 8 = 0xf3c
  const auto wide = KsyTestParse("meta: {id: t}\nseq:\n  - {id: a, type: b64}\n",
                                 B({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ("72623859790382856", wide["a"]);  // 0x0102030405060708
}

TEST(KsyInterpreter, StringsTerminatorsAndEncodings) {
  const auto r = KsyTestParse(R"(
meta: {id: t, encoding: UTF-8}
seq:
  - {id: a, type: str, size: 3}
  - {id: b, type: strz}
  - {id: c, type: str, terminator: 0x2c, include: true}
  - {id: d, type: str, terminator: 0x3b, consume: false}
  - {id: e, type: str, size: 1}
  - {id: f, type: str, encoding: UTF-16LE, size: 4}
  - {id: g, type: str, size: 4, pad-right: 0x20}
  - {id: h, type: strz, eos-error: false}
)",
                              "abc" + B({'h', 'i', 0}) + "x,y;" + B({0x4b, 0, 0xf6, 0}) + "ab  xy");
  EXPECT_EQ("", r.RootError);
  const struct {
    const char* Path;
    const char* Value;
    int64_t Start, End;
  } cases[] = {
      {"a", "abc", 0, 3},       {"b", "hi", 3, 6},         {"c", "x,", 6, 8},
      {"d", "y", 8, 9},         {"e", ";", 9, 10},         {"f", "K\xc3\xb6", 10, 14},
      {"g", "ab", 14, 18},      {"h", "xy", 18, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(c.Value, r[c.Path]);
    EXPECT_EQ(c.Start, r.Fields.at(c.Path).Start);
    EXPECT_EQ(c.End, r.Fields.at(c.Path).End);
  }
  // Without eos-error: false, a missing terminator is an error of that field.
  const auto missing = KsyTestParse("meta: {id: t}\nseq:\n  - {id: s, type: strz, encoding: ASCII}\n", "abc");
  EXPECT_NE("", missing.RootError);
}

TEST(KsyInterpreter, ContentsAndTheFieldsBeforeAnError) {
  const std::string ksy = R"(
meta: {id: t, endian: be}
seq:
  - {id: magic, contents: [0x89, PNG]}
  - {id: x, type: u1}
  - {id: y, type: u4}
)";
  const auto good = KsyTestParse(ksy, B({0x89, 'P', 'N', 'G', 7, 0, 0, 1, 0}));
  EXPECT_EQ("", good.RootError);
  EXPECT_EQ("7", good["x"]);
  EXPECT_EQ("256", good["y"]);

  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", ksy);
  {
    TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({0x89, 'P', 'N', 'H', 7})));
    try {
      interp.Root()->ParseSeq(true);
      FAIL() << "wrong contents accepted";
    } catch (const EKsyParseError& e) {
      EXPECT_EQ("t.magic", e.Path);  // from the root, named by its id
      EXPECT_EQ(0, e.Offset);
    }
  }
  {
    // y wants 4 bytes at offset 5 and finds 2: x stays with its value.
    TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({0x89, 'P', 'N', 'G', 7, 1, 2})));
    try {
      interp.Root()->ParseSeq(true);
      FAIL() << "short data accepted";
    } catch (const EKsyParseError& e) {
      EXPECT_EQ("t.y", e.Path);
      EXPECT_EQ(5, e.Offset);
      EXPECT_NE(std::wstring::npos, e.Message.find(L"y"));
    }
    ASSERT_GE(interp.Root()->SeqFields().size(), 2u);
    EXPECT_EQ(7, interp.Root()->SeqFields()[1]->Value.IntVal);
    EXPECT_TRUE(interp.Root()->Failed);
    const auto flat = KsyTestFlatten(interp);
    EXPECT_EQ("7", flat["x"]);
  }
}

TEST(KsyInterpreter, AFailedFieldIsNotReadAgain) {
  // Each use of a member after the failure (here an instance of every
  // element) read the failed field again and added it once more.
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", R"(
meta: {id: t}
seq:
  - {id: a, type: u1}
  - {id: b, type: u4}
instances:
  again: {value: b}
)");
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({1, 2})));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_THROW(interp.Root()->ParseSeq(true), EKsyParseError);
    EXPECT_THROW(interp.Root()->Instance(0), EKsyParseError);
    ASSERT_EQ(2u, interp.Root()->SeqFields().size());
    EXPECT_TRUE(interp.Root()->SeqFields()[1]->Failed);
    EXPECT_EQ(1, interp.Root()->SeqFields()[0]->Value.IntVal);
  }
  const auto flat = KsyTestFlatten(interp);
  EXPECT_EQ("1", flat["a"]);
  EXPECT_TRUE(flat.Fields.at("b").Failed);
}

TEST(KsyInterpreter, RepeatsWithIndexAndUnderscore) {
  const auto r = KsyTestParse(R"(
meta: {id: t}
seq:
  - {id: n, type: u1}
  - {id: e, type: u1, repeat: expr, repeat-expr: n}
  - {id: u, type: u1, repeat: until, repeat-until: _ == 0}
  - {id: recs, type: rec(_index), repeat: eos}
types:
  rec:
    params:
      - {id: i, type: s4}
    seq:
      - {id: v, type: u1}
    instances:
      mixed: {value: i * 2 + v}
)",
                              B({2, 5, 6, 9, 0, 10, 20, 30}));
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("5", r["e[0]"]);
  EXPECT_EQ("6", r["e[1]"]);
  EXPECT_FALSE(r.Has("e[2]"));
  EXPECT_EQ("9", r["u[0]"]);
  EXPECT_EQ("0", r["u[1]"]);
  EXPECT_FALSE(r.Has("u[2]"));
  EXPECT_EQ("10", r["recs[0].v"]);
  EXPECT_EQ("30", r["recs[2].v"]);
  EXPECT_EQ("34", r["recs[2].mixed"]);  // 2 * 2 + 30
  EXPECT_EQ("22", r["recs[1].mixed"]);  // 1 * 2 + 20
  EXPECT_FALSE(r.Has("recs[3]"));
  EXPECT_EQ(7, r.Fields.at("recs[2]").Start);
  EXPECT_EQ(8, r.Fields.at("recs[2]").End);
}

TEST(KsyInterpreter, IfSwitchOnAndEnums) {
  const std::string ksy = R"(
meta: {id: t, endian: be}
seq:
  - {id: kind, type: u1, enum: kinds}
  - {id: opt, type: u1, if: kind == kinds::big}
  - id: body
    type:
      switch-on: kind
      cases:
        'kinds::small': small
        'kinds::big': big
        _: other
enums:
  kinds:
    1: small
    2: big
types:
  small: {seq: [{id: x, type: u1}]}
  big: {seq: [{id: x, type: u2}]}
  other: {seq: [{id: x, type: u4}]}
)";
  const struct {
    std::string Bytes;
    const char* Kind;
    bool HasOpt;
    const char* X;
  } cases[] = {
      {B({2, 7, 1, 2}), "big", true, "258"},
      {B({1, 5}), "small", false, "5"},
      {B({9, 0, 0, 0, 10}), "9", false, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    const auto r = KsyTestParse(ksy, c.Bytes);
    EXPECT_EQ("", r.RootError);
    EXPECT_EQ(c.Kind, r["kind"]);
    EXPECT_EQ(c.HasOpt, r.Has("opt"));
    EXPECT_EQ(c.X, r["body.x"]);
    EXPECT_EQ(static_cast<int64_t>(c.Bytes.size()), r.Fields.at("body").End);
  }  // Without a default, a value no case names reads nothing: the field has
  // no value and the next field starts where it would have.
  const auto none = KsyTestParse(R"(
meta: {id: t}
seq:
  - {id: kind, type: u1}
  - id: body
    type:
      switch-on: kind
      cases:
        1: u2le
  - {id: next, type: u1}
)",
                                 B({9, 0x2a}));
  EXPECT_EQ("", none.RootError);
  EXPECT_FALSE(none.Has("body"));
  EXPECT_EQ("42", none["next"]);
  EXPECT_EQ(1, none.Fields.at("next").Start);
}

TEST(KsyInterpreter, InstancesSubstreamsParentAndRoot) {
  const auto r = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: ofs, type: u1}
  - {id: len, type: u1}
  - {id: blob, size: len, type: inner}
instances:
  at: {pos: ofs, type: u2}
  sum: {value: ofs + len}
  raw: {pos: 0, size: 2}
  in_blob: {io: blob._io, pos: 1, type: u1}
types:
  inner:
    seq:
      - {id: a, type: u1}
      - {id: rest, size-eos: true}
    instances:
      up: {value: _parent.ofs + _root.len}
)",
                              B({6, 3, 0xaa, 0xbb, 0xcc, 0xee, 0x34, 0x12}));
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("4660", r["at"]);  // 0x1234 at offset 6
  EXPECT_EQ(6, r.Fields.at("at").Start);
  EXPECT_EQ(8, r.Fields.at("at").End);
  EXPECT_EQ("9", r["sum"]);
  EXPECT_EQ("0603", r["raw"]);
  EXPECT_EQ("170", r["blob.a"]);
  EXPECT_EQ("bbcc", r["blob.rest"]);  // size-eos ends with the substream, not the file
  EXPECT_EQ("9", r["blob.up"]);
  EXPECT_EQ("187", r["in_blob"]);
  EXPECT_EQ(1, r.Fields.at("in_blob").Start);     // in blob's stream
  EXPECT_EQ(3, r.Fields.at("in_blob").Absolute);  // in the document
  EXPECT_EQ(2, r.Fields.at("blob").Start);
  EXPECT_EQ(5, r.Fields.at("blob").End);
}

TEST(KsyInterpreter, TypeWithInstancesOnly) {
  // A type without seq: walking it whole once read an element of its empty
  // field list.
  const auto r = KsyTestParse(R"(
meta: {id: t}
seq:
  - {id: h, type: header}
types:
  header:
    instances:
      first: {pos: 0, type: u1}
      last: {pos: 2, type: u1}
)",
                              B({4, 5, 6}));
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("4", r["h.first"]);
  EXPECT_EQ("6", r["h.last"]);
}

TEST(KsyInterpreter, Expressions) {
  const std::string head = R"(
meta: {id: t, endian: le}
seq:
  - {id: a, type: u1}
  - {id: b, type: s1}
  - {id: s, type: str, size: 5, encoding: ASCII}
  - {id: d, size: 3}
  - {id: arr, type: u1, repeat: expr, repeat-expr: 3}
  - {id: k, type: u1, enum: kinds}
enums:
  kinds:
    1: small
    2: big
instances:
  v:
    value: ")";
  // a = 7, b = -3, s = "Hello", d = 01 02 03, arr = [4, 9, 2], k = big
  const std::string bytes = B({7, 0xfd}) + "Hello" + B({1, 2, 3, 4, 9, 2, 2});
  const struct {
    const char* Expr;
    const char* Value;
  } cases[] = {
      {"a + b * 2", "1"},
      {"a / 2", "3"},
      {"b % 5", "2"},  // the modulo is never negative for a positive divisor
      {"(a << 2) | 1", "29"},
      {"(a & 3) ^ 1", "2"},
      {"a >> 1", "3"},
      {"-a", "-7"},
      {"~a", "-8"},
      {"a > 5 and b < 0", "true"},
      {"a < 5 or b > 0", "false"},
      {"not (a == 7)", "false"},
      {"a == 7 ? 10 : 20", "10"},
      {"a != 7 ? 10 : 20", "20"},
      {"3.5 * 2", "7"},
      {"a * 1.5", "10.5"},
      {"s.length", "5"},
      {"s.reverse", "olleH"},
      {"s.substring(1, 3)", "el"},
      {"s + '!'", "Hello!"},
      {"s == 'Hello'", "true"},
      {"s < 'Help'", "true"},
      {"'42'.to_i", "42"},
      {"'ff'.to_i(16)", "255"},
      {"a.to_s", "7"},
      {"b.to_s", "-3"},
      {"d.size", "3"},
      {"d.length", "3"},
      {"d.first", "1"},
      {"d.last", "3"},
      {"d.max", "3"},
      {"d.min", "1"},
      {"d == [1, 2, 3]", "true"},
      {"d == [1, 2, 4]", "false"},
      {"d[1]", "2"},
      {"d.to_s('ASCII').length", "3"},
      {"arr.first", "4"},
      {"arr.last", "2"},
      {"arr.min", "2"},
      {"arr.max", "9"},
      {"arr.size", "3"},
      {"arr[1]", "9"},
      {"_io.size", "14"},
      {"k == kinds::big", "true"},
      {"k.to_i + 1", "3"},
      {"kinds::small.to_i", "1"},
      {"_root.a", "7"},
      {"a._sizeof", "1"},  // a number's field size, not its value's
      {"s._sizeof", "5"},
      {"_root.d._sizeof", "3"},
      {"0x10 + 0b11 + 0o10", "27"},
      {"1_000", "1000"},
      {"+a", "7"},
      {"-+a", "-7"},
      {"+1.5 * 2", "3"},
      {"24000. / 1000", "24"},
      {"7.to_s", "7"},  // a method of an integer, not a float "7."
      {"[1, 2,].length", "2"},
      {"[1, 2,] == [1, 2]", "true"},
      {"sizeof<u4>", "4"},
      {"bitsizeof<b12>", "12"},
      {"sizeof<b12>", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expr);
    const auto r = KsyTestParse(head + c.Expr + "\"\n", bytes);
    EXPECT_EQ("", r.RootError);
    EXPECT_EQ(c.Value, r["v"]);
  }
}

TEST(KsyInterpreter, EndianChosenByAField) {
  const std::string ksy = R"(
meta: {id: t}
seq:
  - {id: order, size: 2}
  - {id: body, type: body}
types:
  body:
    meta:
      endian:
        switch-on: _root.order
        cases:
          '[0x49, 0x49]': le
          '[0x4d, 0x4d]': be
    seq:
      - {id: v, type: u2}
)";
  EXPECT_EQ("513", KsyTestParse(ksy, "II" + B({1, 2}))["body.v"]);
  EXPECT_EQ("258", KsyTestParse(ksy, "MM" + B({1, 2}))["body.v"]);
  EXPECT_NE("", KsyTestParse(ksy, "XX" + B({1, 2})).RootError);
}

TEST(KsyInterpreter, Processes) {
  const std::string text = "hello hello hello";
  std::string packed(compressBound(text.size()), '\0');
  uLongf packedSize = packed.size();
  ASSERT_EQ(Z_OK, compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                           reinterpret_cast<const Bytef*>(text.data()), text.size()));
  packed.resize(packedSize);
  const auto r = KsyTestParse(R"(
meta: {id: t}
seq:
  - {id: x, size: 2, process: xor(0xff)}
  - {id: y, size: 3, process: 'xor([1, 2])'}
  - {id: l, size: 1, process: rol(1)}
  - {id: rr, size: 1, process: ror(3)}
  - {id: z, size-eos: true, process: zlib, type: text}
types:
  text:
    seq:
      - {id: t, type: str, size-eos: true, encoding: ASCII}
)",
                              B({0x0f, 0xf0, 0x10, 0x20, 0x30, 0x81, 0x0b}) + packed);
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("f00f", r["x"]);
  EXPECT_EQ("112231", r["y"]);  // the key repeats: 10^01 20^02 30^01
  EXPECT_EQ("03", r["l"]);      // 10000001 rotated left by one
  EXPECT_EQ("61", r["rr"]);     // 00001011 rotated right by three = 01100001
  EXPECT_EQ(text, r["z.t"]);
  EXPECT_EQ(7, r.Fields.at("z").Start);
  EXPECT_EQ(static_cast<int64_t>(7 + packed.size()), r.Fields.at("z").End);
  EXPECT_EQ(-1, r.Fields.at("z.t").Absolute);  // unpacked bytes are not the document's

  EXPECT_NE("", KsyTestParse("meta: {id: t}\nseq:\n  - {id: z, size-eos: true, process: zlib}\n", "not zlib")
                    .RootError);
}

TEST(KsyInterpreter, ImportsRelativeAndAbsolute) {
  TKsyTestFiles files;
  files.Files["formats/common/word"] = R"(
meta: {id: word, endian: be}
seq:
  - {id: v, type: u2}
)";
  files.Files["formats/image/pair"] = R"(
meta: {id: pair, endian: le}
seq:
  - {id: w, type: u2}
)";
  files.Files["formats/image/main"] = R"(
meta:
  id: main
  imports:
    - pair
    - /formats/common/word
seq:
  - {id: p, type: pair}
  - {id: q, type: word}
)";
  const TKsyDescription* d = files.Loader.Load("formats/image/main");
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({1, 2, 1, 2})));
  const auto r = KsyTestFlatten(interp);
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("513", r["p.w"]);  // each imported type keeps its own byte order
  EXPECT_EQ("258", r["q.v"]);

  TKsyTestFiles broken;
  broken.Files["a"] = "meta:\n  id: a\n  imports: [nowhere]\nseq: []\n";
  EXPECT_THROW(broken.Loader.Load("a"), EKsyDescriptionError);
}

TEST(KsyInterpreter, UnsupportedDescriptionsNameFileLineAndKey) {
  const struct {
    const char* Text;
    int Line, Column;
    const wchar_t* Mentions;
  } cases[] = {
      {"meta: {id: t}\nseq:\n  - id: a\n    type: u1\n    frobnicate: 1\n", 5, 5, L"frobnicate"},
      {"meta: {id: t}\nseq:\n  - id: a\n    type: u9\n", 4, 11, L"u9"},
      {"meta: {id: t}\nseq:\n  - id: a\n    type: u1\n    if: a +\n", 5, 12, L""},  // the end of the text
      {"meta: {id: t}\nseq:\n  - id: a\n    type: nosuchtype\n", 4, 11, L"nosuchtype"},
      {"meta: {id: t}\nseq: [\n", 0, 0, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TKsyTestFiles files;
    try {
      files.Loader.LoadText("dir/test", c.Text);
      ADD_FAILURE() << "accepted";
    } catch (const EKsyDescriptionError& e) {
      if (c.Line) {
        EXPECT_EQ(c.Line, e.Line);
        EXPECT_EQ(c.Column, e.Column);
      } else {
        EXPECT_GT(e.Line, 0);
      }
      EXPECT_NE(std::wstring::npos, e.Message.find(c.Mentions)) << StringToUtf8(e.Message);
    }
  }
}

// Counts what the interpreter reads, to show that it reads what is asked.
class TCountingSource : public TKsyByteSource {
 public:
  explicit TCountingSource(int64_t size) : size_(size) {}
  int64_t Size() override { return size_; }
  void Read(int64_t position, uint8_t* buffer, size_t count) override {
    ASSERT_LE(position + static_cast<int64_t>(count), size_);
    for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>((position + i) * 7);
    BytesRead += static_cast<int64_t>(count);
  }
  int64_t BytesRead = 0;

 private:
  int64_t size_;
};

TEST(KsyInterpreter, ALongArrayShowsItsFirstRowsWithoutReadingTheRest) {
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", R"(
meta: {id: t, endian: le}
seq:
  - {id: count, type: u4}
  - {id: recs, type: rec, repeat: eos}
types:
  rec:
    seq:
      - {id: a, type: u2}
      - {id: b, type: u2}
)");
  const int64_t records = 1'000'000;
  auto source = std::make_shared<TCountingSource>(4 + records * 4);
  TKsyInterpreter interp(*d, source);
  interp.Root()->ParseSeq(false);
  const auto& seq = interp.Root()->SeqFields();
  ASSERT_EQ(2u, seq.size());
  ASSERT_TRUE(seq[1]->IsArray());
  TKsyArray& arr = *seq[1]->Value.ArrayRef;
  arr.ParseUpTo(20);
  ASSERT_GE(arr.Items.size(), 20u);
  EXPECT_FALSE(arr.Done);
  EXPECT_LT(source->BytesRead, 4096);
  // Record 19 starts at 4 + 19 * 4 = 80; its bytes are (80 * 7, 81 * 7) mod 256.
  TKsyField* rec = arr.At(19);
  ASSERT_TRUE(rec && rec->IsStruct());
  rec->Value.StructRef->ParseSeq(true);
  const int64_t expected = ((80 * 7) & 255) | (((81 * 7) & 255) << 8);
  EXPECT_EQ(expected, rec->Value.StructRef->SeqFields()[0]->Value.IntVal);
  EXPECT_EQ(80, rec->Start);

  // Read whole (a smaller file: the full parse is not what is shown here),
  // the array ends with the file and so does the struct.
  const int64_t few = 10'000;
  TKsyInterpreter whole(*d, std::make_shared<TCountingSource>(4 + few * 4));
  whole.Root()->ParseSeq(false);
  EXPECT_EQ(static_cast<size_t>(few), whole.Root()->SeqFields()[1]->Value.ArrayRef->Size());
  EXPECT_EQ(4 + few * 4, whole.Root()->End());
}

TEST(KsyInterpreter, LimitsStopRunawayDescriptions) {
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", R"(
meta: {id: t}
seq:
  - {id: self, type: t}
)");
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(std::string(10, 'x')), TKsyLimits{1000, 1 << 20, 20});
  EXPECT_THROW(interp.Root()->ParseSeq(true), EKsyParseError);

  const TKsyDescription* many = files.Loader.LoadText("many", R"(
meta: {id: many}
seq:
  - {id: zeros, size: 0, repeat: expr, repeat-expr: 1000000000}
)");
  TKsyInterpreter interp2(*many, std::make_shared<TKsyMemorySource>(""), TKsyLimits{1000, 1 << 20, 20});
  EXPECT_THROW(interp2.Root()->ParseSeq(true), EKsyParseError);
}

TEST(KsyInterpreter, ArrayElementsReadEarlierElementsWhenAFieldFollowsTheArray) {
  // Each item passes its running sum on to the next: 1, 1 + 2, 3 + 3.
  const std::string ksy = R"(
meta: {id: t}
seq:
  - id: items
    type: 'item(_index == 0 ? 0 : items[_index - 1].sum)'
    repeat: expr
    repeat-expr: 3
  - {id: after, type: u1}
types:
  item:
    params:
      - {id: before, type: s4}
    seq:
      - {id: b, type: u1}
    instances:
      sum: {value: before + b}
)";
  const auto r = KsyTestParse(ksy, B({1, 2, 3, 9}));
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("1", r["items[0].sum"]);
  EXPECT_EQ("3", r["items[1].sum"]);
  EXPECT_EQ("6", r["items[2].sum"]);
  EXPECT_EQ("9", r["after"]);
  EXPECT_EQ(3, r.Fields.at("after").Start);
}

TEST(KsyInterpreter, SizesTheDescriptionFixesAreKnownBeforeTheFieldIsRead) {
  // a's size comes from the u2 after it: 4 - 2 bytes.
  const auto later = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: a, size: 4 - b._sizeof}
  - {id: b, type: u2}
)",
                                  B({1, 2, 3, 4}));
  EXPECT_EQ("", later.RootError);
  EXPECT_EQ("0102", later["a"]);
  EXPECT_EQ(2, later.Fields.at("a").End);
  EXPECT_EQ("1027", later["b"]);  // 0x0403

  // fixed: "AB" 16 bits, u2 16, three b4 12, a 2 * 3 byte string 48, inner 8.
  const auto types = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: a, type: u1}
types:
  fixed:
    seq:
      - {id: m, contents: AB}
      - {id: n, type: u2}
      - {id: nibbles, type: b4, repeat: expr, repeat-expr: 3}
      - {id: s, type: str, size: 2 * 3, encoding: ASCII}
      - {id: inner, type: inner}
  inner:
    seq:
      - {id: x, type: s1}
  text:
    seq:
      - {id: s, type: strz, encoding: ASCII}
  looped:
    seq:
      - {id: again, type: looped}
instances:
  bytes_of_fixed: {value: sizeof<fixed>}
  bits_of_fixed: {value: bitsizeof<fixed>}
  bytes_of_inner: {value: sizeof<inner>}
  bytes_of_text: {value: sizeof<text>}
  bytes_of_looped: {value: sizeof<looped>}
)",
                                  B({7}));
  EXPECT_EQ("13", types["bytes_of_fixed"]);  // 100 bits
  EXPECT_EQ("100", types["bits_of_fixed"]);
  EXPECT_EQ("1", types["bytes_of_inner"]);
  for (const char* dynamic : {"bytes_of_text", "bytes_of_looped"}) {
    SCOPED_TRACE(dynamic);
    ASSERT_TRUE(types.Has(dynamic));
    EXPECT_TRUE(types.Fields.at(dynamic).Failed);
  }
}

TEST(KsyInterpreter, ATypeWrittenAsABlockScalar) {
  // YAML keeps the block's line end: "item(1)\n" names item with 1.
  const auto r = KsyTestParse(R"(
meta: {id: t}
seq:
  - id: a
    type: |
      item(1)
types:
  item:
    params:
      - id: k
    seq:
      - {id: x, type: u1}
    instances:
      y: {value: x + k}
)",
                              B({5}));
  EXPECT_EQ("", r.RootError);
  EXPECT_EQ("6", r["a.y"]);
}

TEST(KsyInterpreter, AValidExpressionNamesTheFieldItValidates) {
  const std::string ksy = R"(
meta: {id: t}
seq:
  - id: a
    type: u1
    valid:
      expr: a == _ and a < 200
  - id: more
    type: b1
    valid: 'a == 9 ? false : more'
instances:
  c:
    pos: 0
    type: u1
    valid:
      expr: c < 200
)";
  const auto good = KsyTestParse(ksy, B({7, 0x80}));
  EXPECT_EQ("", good.RootError);
  EXPECT_EQ("7", good["a"]);
  EXPECT_EQ("true", good["more"]);
  EXPECT_EQ("7", good["c"]);
  EXPECT_FALSE(good.Fields.at("c").Failed);
  const auto bad = KsyTestParse(ksy, B({250, 0x80}));
  EXPECT_NE(std::string::npos, bad.RootError.find("a at offset 0: the value is not valid")) << bad.RootError;
  EXPECT_TRUE(bad.Fields.at("c").Failed);
}

TEST(KsyInterpreter, MalformedUtf8GivesOneReplacementPerMaximalBadSequence) {
  const std::string r = "\xef\xbf\xbd";  // U+FFFD
  const struct {
    std::string Bytes, Text;
  } cases[] = {
      {"\xe2\x82\x41", r + "A"},             // cut short, then a character
      {"\xf0\x9f\x98", r},                   // cut short by the end
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"\xe2\x82\xac", "\xe2\x82\xac"},
      {"A\x80" "B", "A" + r + "B"},          // a lone continuation byte
      {"\xc0\x80", r + r},                   // overlong: C0 begins nothing
      {"\xe0\x80\x80", r + r + r},           // overlong: E0 wants A0 to BF next
      {"\xed\xa0\x80", r + r + r},           // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},   // past U+10FFFF
      {"\xff\xfe", r + r},
      {"\xe2\x82\xe2\x82\xac", r + "\xe2\x82\xac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KsyTestHex(c.Bytes));
    EXPECT_EQ(KsyTestHex(c.Text), KsyTestHex(KsyDecode(c.Bytes, "UTF-8")));
  }
}

TEST(KsyInterpreter, ANegativePositionIsNamed) {
  TKsyTestFiles files;
  TKsyInterpreter interp(*files.Loader.LoadText("test", "meta: {id: t}\nseq:\n  - {id: a, type: u1}\n"
                                                        "instances:\n  b: {pos: a - 16, type: u8le}\n"),
                         std::make_shared<TKsyMemorySource>(B({4, 1, 2, 3, 4, 5, 6, 7, 8})));
  try {
    interp.Root()->Instance(0);
    ADD_FAILURE() << "read at a negative position";
  } catch (const EKsyParseError& e) {
    EXPECT_EQ(L"the position is negative (-12)", e.Detail);
  }
}

TEST(KsyInterpreter, AnAbsentSizeReadsNothing) {
  // len is not there (its `if` is false): body reads no bytes and the
  // fields after it follow.
  const std::string ksy = R"(
meta: {id: t}
seq:
  - {id: has_len, type: u1}
  - {id: len, type: u1, if: has_len != 0}
  - {id: body, size: len}
  - {id: after, type: u1}
)";
  const auto absent = KsyTestParse(ksy, B({0, 0x41}));
  EXPECT_EQ("", absent.RootError);
  EXPECT_FALSE(absent.Has("len"));
  EXPECT_EQ("", absent["body"]);
  EXPECT_EQ(1, absent.Fields.at("body").Start);
  EXPECT_EQ(1, absent.Fields.at("body").End);
  EXPECT_EQ("65", absent["after"]);
  const auto present = KsyTestParse(ksy, B({1, 2, 0xaa, 0xbb, 0x41}));
  EXPECT_EQ("aabb", present["body"]);
  EXPECT_EQ("65", present["after"]);
}

TEST(KsyInterpreter, UnsignedSixtyFourBitValuesStayUnsignedThroughArithmetic) {
  // acc = 0xF000000000000006 = 17293822569102704646, above the signed range;
  // e = 0xFFFFFFFFFFFFFFFE = 18446744073709551614, an enum's value none names.
  const std::string head = R"(
meta: {id: t, endian: le}
seq:
  - {id: acc, type: u8}
  - {id: e, type: u8, enum: small}
enums:
  small:
    1: one
instances:
  v:
    value: ")";
  const std::string bytes = B({0x06, 0, 0, 0, 0, 0, 0, 0xf0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
  const struct {
    const char* Expr;
    const char* Value;
  } cases[] = {
      {"(0x8000_0000_0000_0000 + 3).as<u8>", "9223372036854775811"},
      {"acc / 2", "8646911284551352323"},
      {"acc + 1", "17293822569102704647"},
      {"acc - 1", "17293822569102704645"},
      {"acc * 1", "17293822569102704646"},
      {"acc - acc - 1", "-1"},  // exact, not wrapped to 2^64 - 1
      {"acc % 10", "6"},
      {"acc & 0xff", "6"},
      {"acc >> 60", "15"},
      {"1 << 63", "9223372036854775808"},
      {"-(0x8000_0000_0000_0000)", "-9223372036854775808"},
      {"0x8000_0000_0000_0000 > 0x7fff_ffff_ffff_ffff", "true"},
      {"acc.to_s", "17293822569102704646"},
      {"0xffff_ffff_ffff_ffff + 2", "1"},  // past the greatest u8 it wraps
      {"e.to_i", "18446744073709551614"},
      {"e.to_i > 0", "true"},
      {"e.to_i - acc", "1152921504606846968"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expr);
    const auto r = KsyTestParse(head + c.Expr + "\"\n", bytes);
    EXPECT_EQ("", r.RootError);
    EXPECT_EQ(c.Value, r["v"]);
  }

  // A variable-length integer summed in a u8 accumulator: groups of 7 bits,
  // 3 in the first and 1 in the tenth, 2^63 + 3 in all.
  const auto vlq = KsyTestParse(R"(
meta: {id: vlq, bit-endian: be}
seq:
  - id: groups
    type: 'group(_index != 0 ? groups[_index - 1].interm : 0, _index != 0 ? groups[_index - 1].multiplier * 128 : 1)'
    repeat: until
    repeat-until: not _.has_next
types:
  group:
    params:
      - {id: prev, type: u8}
      - {id: multiplier, type: u8}
    seq:
      - {id: has_next, type: b1}
      - {id: value, type: b7}
    instances:
      interm: {value: (prev + value * multiplier).as<u8>}
instances:
  value: {value: groups.last.interm}
)",
                                B({0x83, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}));
  EXPECT_EQ("", vlq.RootError);
  EXPECT_EQ("9223372036854775811", vlq["value"]);
}

TEST(KsyInterpreter, AStreamsPositionAfterTheParseIsWhereTheParseLeftIt) {
  // len 3, body (its own stream of 3 bytes; inner reads one), pair (2 bytes
  // in the root's stream), pad (as long as the position then, less 4), and
  // one byte after the fields: 0x99 at 8.
  const auto r = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: len, type: u1}
  - {id: body, size: len, type: inner}
  - {id: pair, type: two}
  - {id: pad, size: _io.pos - 4}
instances:
  here: {value: _io.pos}
  after: {pos: here, type: u1}
types:
  inner:
    seq:
      - {id: a, type: u1}
    instances:
      here: {value: _io.pos}
  two:
    seq:
      - {id: x, type: u1}
      - {id: y, type: u1}
    instances:
      here: {value: _io.pos}
)",
                              B({3, 0xaa, 0xbb, 0xcc, 0x11, 0x22, 0, 0, 0x99}));
  EXPECT_EQ("", r.RootError);
  const struct {
    const char* Path;
    const char* Value;
  } cases[] = {
      {"pad", "0000"},     // read at 6: the position of the read under way
      {"here", "8"},       // the root's fields end at 8
      {"after", "153"},    // so the byte read there is 0x99
      {"body.here", "1"},  // body's own stream, after its one byte
      {"pair.here", "8"},  // pair shares the root's stream
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(c.Value, r[c.Path]);
  }
  EXPECT_EQ(8, r.Fields.at("after").Start);
}

TEST(KsyInterpreter, AFailureMarksEveryStructOnThePathToIt) {
  // box's 3 bytes hold one u2 of its `repeat: eos` items and a byte of the
  // next; tail, at 2, wants 4 bytes and finds 2.
  const std::string ksy = R"(
meta: {id: t, endian: le}
seq:
  - {id: head, type: u1}
  - {id: box, size: 3, type: box}
instances:
  tail: {pos: 2, type: pair}
types:
  box:
    seq:
      - {id: items, type: u2, repeat: eos}
  pair:
    seq:
      - {id: a, type: u2}
      - {id: b, type: u2}
)";
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", ksy);
  {
    TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({7, 1, 2, 3})));
    TKsyFieldTree tree(interp);
    std::vector<TKsyRow> top = tree.Children(nullptr);
    ASSERT_EQ(3u, top.size());  // head, box, tail
    std::vector<TKsyRow> inBox = tree.Children(&top[1]);
    ASSERT_EQ(1u, inBox.size());
    std::vector<TKsyRow> items = tree.Children(&inBox[0]);  // reads the array: its second element fails
    ASSERT_EQ(2u, items.size());
    TKsyStruct* box = top[1].Field->Value.StructRef.get();
    EXPECT_TRUE(box->Failed);
    EXPECT_NE(String::npos, box->Error.find(L"box.items[1]")) << StringToUtf8(box->Error);
    EXPECT_TRUE(interp.Root()->Failed);
    EXPECT_EQ(box->Error, interp.Root()->Error);
    EXPECT_TRUE(tree.Texts(top[1], false).Failed);
    // The good parts stay: head and the first item.
    EXPECT_FALSE(tree.Texts(top[0], false).Failed);
    EXPECT_EQ(L"7 (0x7)", tree.Texts(top[0], false).Value);
    EXPECT_EQ(L"513 (0x201)", tree.Texts(items[0], false).Value);
  }
  {
    // The instance's struct fails when its row is shown: that is the
    // instance's failure, read on demand, not the parse's; the root is not
    // marked.
    TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({7, 1, 2, 3})));
    TKsyFieldTree tree(interp);
    std::vector<TKsyRow> top = tree.Children(nullptr);
    ASSERT_EQ(3u, top.size());
    EXPECT_TRUE(tree.Texts(top[2], false).Failed);
    ASSERT_TRUE(top[2].Field && top[2].Field->IsStruct());
    const TKsyStruct& tail = *top[2].Field->Value.StructRef;
    EXPECT_TRUE(tail.Failed);
    EXPECT_NE(String::npos, tail.Error.find(L"tail.b")) << StringToUtf8(tail.Error);
    EXPECT_FALSE(interp.Root()->Failed);
    EXPECT_FALSE(top[1].Field->Value.StructRef->Failed);  // box is not on its path
  }
  // The walk of the whole file: both failures, and the root failed by box's.
  const auto r = KsyTestParse(ksy, B({7, 1, 2, 3}));
  EXPECT_NE("", r.RootError);
  EXPECT_EQ("7", r["head"]);
  EXPECT_EQ("513", r["box.items[0]"]);
  EXPECT_EQ("770", r["tail.a"]);  // 0x0302
}

TEST(KsyInterpreter, AFailedArraysGoodElementsAreReadAfterwards) {
  // Three items of a u1 and a u2: the third finds only its u1 (12) and is
  // not one of the array's elements, as the reference has no such element;
  // `after` is never reached.
  const auto r = KsyTestParse(R"(
meta: {id: t, endian: le}
seq:
  - {id: count, type: u1}
  - {id: items, type: item, repeat: expr, repeat-expr: count}
  - {id: after, type: u1}
instances:
  first_v: {value: '_root.items[0].v'}
  second_w: {value: '_root.items[1].w'}
  third_v: {value: 'items[2].v'}
  how_many: {value: items.size}
  later: {value: after}
types:
  item:
    seq:
      - {id: v, type: u1}
      - {id: w, type: u2}
)",
                              B({3, 10, 1, 0, 11, 2, 0, 12}));
  EXPECT_NE("", r.RootError);
  const struct {
    const char* Path;
    const char* Value;
  } cases[] = {
      {"first_v", "10"},
      {"second_w", "2"},
      {"how_many", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(r.Has(c.Path));
    EXPECT_FALSE(r.Fields.at(c.Path).Failed);
    EXPECT_EQ(c.Value, r[c.Path]);
  }
  ASSERT_TRUE(r.Has("third_v"));
  EXPECT_TRUE(r.Fields.at("third_v").Failed);
  // What comes after the failed array is still not read.
  ASSERT_TRUE(r.Has("later"));
  EXPECT_TRUE(r.Fields.at("later").Failed);
  EXPECT_FALSE(r.Has("after"));
}

TEST(KsyInterpreter, AFailingInstanceIsItsOwnFailureNotTheStructsHoldingIt) {
  // Symbols in an instance array of hdr, each naming a section by number:
  // 1 is sections[0], 0 and 3 name none. tail, at 4, wants 6 bytes and
  // finds 3. Every seq field reads well, so no struct is failed: the
  // instances that fail and those that read them are.
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", R"(
meta: {id: t, endian: le}
seq:
  - {id: hdr, type: header}
  - {id: sections, type: u1, repeat: expr, repeat-expr: 2}
types:
  header:
    seq:
      - {id: count, type: u1}
      - {id: ofs, type: u1}
    instances:
      symbols: {pos: ofs, type: symbol, repeat: expr, repeat-expr: count}
      tail: {pos: ofs, type: wide}
  symbol:
    seq:
      - {id: number, type: u1}
    instances:
      section: {value: '_root.sections[number - 1]'}
      uses: {value: section + 1}
  wide:
    seq:
      - {id: a, type: u2}
      - {id: b, type: u4}
)");
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({3, 4, 10, 20, 1, 0, 3})));
  const auto r = KsyTestFlatten(interp);
  EXPECT_EQ("", r.RootError);
  EXPECT_FALSE(interp.Root()->Failed);
  const struct {
    const char* Path;
    const char* Value;  // null: failed
  } cases[] = {
      {"hdr.count", "3"},
      {"hdr.symbols[0].section", "10"},
      {"hdr.symbols[0].uses", "11"},
      {"hdr.symbols[1].number", "0"},
      {"hdr.symbols[1].section", nullptr},  // negative index
      {"hdr.symbols[1].uses", nullptr},     // reads it
      {"hdr.symbols[2].section", nullptr},  // index out of range
      {"hdr.tail.a", "1"},
      {"hdr.tail", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(r.Has(c.Path));
    EXPECT_EQ(c.Value == nullptr, r.Fields.at(c.Path).Failed);
    if (c.Value) {
      EXPECT_EQ(c.Value, r[c.Path]);
    }
  }
  for (const char* holder : {"hdr", "hdr.symbols", "hdr.symbols[1]", "hdr.symbols[2]"}) {
    SCOPED_TRACE(holder);
    EXPECT_FALSE(r.Fields.at(holder).Failed);
  }
  // The panel's rows: hdr and the symbols' structs are not marked.
  TKsyField* hdr = interp.Root()->SeqFields()[0].get();
  EXPECT_FALSE(hdr->Value.StructRef->Failed);
  TKsyArray& symbols = *hdr->Value.StructRef->Instance(0)->Value.ArrayRef;
  for (const auto& symbol : symbols.Items) EXPECT_FALSE(symbol->Value.StructRef->Failed);
  TKsyFieldTree tree(interp);
  std::vector<TKsyRow> top = tree.Children(nullptr);
  ASSERT_EQ(2u, top.size());
  EXPECT_FALSE(tree.Texts(top[0], false).Failed);
  std::vector<TKsyRow> inHdr = tree.Children(&top[0]);
  ASSERT_EQ(4u, inHdr.size());  // count, ofs, symbols, tail
  EXPECT_FALSE(tree.Texts(inHdr[2], false).Failed);
  EXPECT_TRUE(tree.Texts(inHdr[3], false).Failed);
}

TEST(KsyInterpreter, AFailingArrayMarksItsHolderAlikeWhereverItStands) {
  // box reads three u2 items from 5 bytes: the third finds one byte. As
  // box's last seq field, with a field after it, or as an instance, the
  // array's field carries the error; the structs above it are failed when
  // it is a seq field (the parse itself failed), not when it is an instance.
  const std::string head = R"(
meta: {id: t, endian: le}
seq:
  - {id: box, type: box}
types:
  box:
)";
  const struct {
    const char* Name;
    const char* Box;
    bool SeqFailed;
  } cases[] = {
      {"last", "    seq:\n      - {id: items, type: u2, repeat: expr, repeat-expr: 3}\n", true},
      {"followed", "    seq:\n      - {id: items, type: u2, repeat: expr, repeat-expr: 3}\n"
                   "      - {id: after, type: u1}\n", true},
      {"instance", "    seq:\n      - {id: first, type: u1}\n"
                   "    instances:\n      items: {pos: 0, type: u2, repeat: expr, repeat-expr: 3}\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TKsyTestFiles files;
    TKsyInterpreter interp(*files.Loader.LoadText("test", head + c.Box),
                           std::make_shared<TKsyMemorySource>(B({1, 0, 2, 0, 3})));
    const auto r = KsyTestFlatten(interp);
    ASSERT_TRUE(r.Has("box.items"));
    const TKsyTestField& items = r.Fields.at("box.items");
    EXPECT_TRUE(items.Failed);
    EXPECT_EQ(-1, items.End);
    const TKsyField& field = *interp.Root()->SeqFields()[0]->Value.StructRef->MemberField("items");
    EXPECT_NE(String::npos, field.Error.find(L"box.items[2] at offset 4")) << StringToUtf8(field.Error);
    EXPECT_EQ("2", r["box.items[1]"]);
    EXPECT_EQ(c.SeqFailed, interp.Root()->SeqFields()[0]->Value.StructRef->Failed);
    EXPECT_EQ(c.SeqFailed, !r.RootError.empty()) << r.RootError;
  }
}

TEST(KsyInterpreter, AFailedArraysAggregatesReadItsGoodElementsAlone) {
  // items reads 1 and 0x41, then finds no third byte; after is not reached.
  const struct {
    const char* Repeat;
  } repeats[] = {{"repeat: expr, repeat-expr: 4"}, {"repeat: until, repeat-until: _ == 255"}};
  const struct {
    const char* Expr;
    const char* Value;  // null: fails
  } cases[] = {
      {"items.size", "2"}, {"items.first", "1"}, {"items.last", "65"}, {"items.min", "1"},
      {"items.max", "65"}, {"items[1]", "65"},   {"items[2]", nullptr},
  };
  for (const auto& rep : repeats) {
    SCOPED_TRACE(rep.Repeat);
    std::string ksy = std::string("meta: {id: t}\nseq:\n  - {id: items, type: u1, ") + rep.Repeat +
                      "}\n  - {id: after, type: u1}\ninstances:\n";
    for (size_t i = 0; i < std::size(cases); ++i)
      ksy += "  v" + std::to_string(i) + ": {value: '" + cases[i].Expr + "'}\n";
    const auto r = KsyTestParse(ksy, B({1, 0x41}));
    EXPECT_NE("", r.RootError);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].Expr);
      const std::string v = "v" + std::to_string(i);
      ASSERT_TRUE(r.Has(v));
      EXPECT_EQ(cases[i].Value == nullptr, r.Fields.at(v).Failed);
      EXPECT_EQ(cases[i].Value ? cases[i].Value : "", r[v]);
    }
  }
}

TEST(KsyInterpreter, AStreamsPositionAfterAFailedParseIsWhereTheFailingReadStopped) {
  // Items of a u1 and a u2: on 4 bytes the second item's u1 reads the
  // fourth byte and its u2 finds nothing, so the parse stops at 4; on 6
  // bytes it ends there.
  const std::string item = R"(
types:
  item:
    seq:
      - {id: a, type: u1}
      - {id: b, type: u2le}
    instances:
      p: {value: _io.pos}
)";
  const std::string last = "meta: {id: t}\nseq:\n  - {id: items, type: item, repeat: eos}\n" + item;
  const std::string followed = "meta: {id: t}\nseq:\n  - {id: items, type: item, repeat: expr, repeat-expr: 2}\n"
                               "  - {id: after, type: u1}\ninstances:\n  q: {value: _io.pos}\n" + item;
  const struct {
    const char* Name;
    std::string Ksy;
    std::string Bytes;
    const char* Pos;
  } cases[] = {
      {"last, cut", last, B({1, 2, 3, 4}), "4"},
      {"last, whole", last, B({1, 2, 3, 4, 5, 6}), "6"},
      {"followed, cut", followed, B({1, 2, 3, 4}), "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto r = KsyTestParse(c.Ksy, c.Bytes);
    EXPECT_EQ(c.Bytes.size() != 6, !r.RootError.empty());
    EXPECT_EQ(c.Pos, r["items[0].p"]);
    EXPECT_EQ(c.Pos, r["items[1].p"]);
    if (r.Has("q")) {
      EXPECT_EQ(c.Pos, r["q"]);
    }
  }
}

TEST(KsyInterpreter, ASwitchOnSixtyFourBitsComparesAsExpressionsDo) {
  // 0xFFFF_FFFF_FFFF_FFFF is not -1 (acc == -1 is false), 2^63 is not the
  // least s8; each takes its own case.
  const std::string ksy = R"(
meta: {id: t, endian: le}
seq:
  - {id: acc, type: u8}
  - id: body
    type:
      switch-on: acc
      cases:
        -1: minus_one
        -0x8000_0000_0000_0000: least
        0xffff_ffff_ffff_ffff: all_ones
        0x8000_0000_0000_0000: top_bit
instances:
  minus: {value: acc == -1}
types:
  minus_one: {seq: [{id: x, type: u1}]}
  least: {seq: [{id: y, type: u1}]}
  all_ones: {seq: [{id: z, type: u1}]}
  top_bit: {seq: [{id: w, type: u1}]}
)";
  const struct {
    std::string Bytes;
    const char* Field;
  } cases[] = {
      {B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 7}), "body.z"},
      {B({0, 0, 0, 0, 0, 0, 0, 0x80, 7}), "body.w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    const auto r = KsyTestParse(ksy, c.Bytes);
    EXPECT_EQ("", r.RootError);
    EXPECT_EQ("7", r[c.Field]);
    EXPECT_EQ("false", r["minus"]);
  }
}

TEST(KsyWalk, DataLeadingRoundInACircleOrDownWithoutEndStopsWithANote) {
  // A directory at 0 whose entries "." and ".." are itself, and one child at
  // 4 whose ".." is the first: each is walked once.
  const auto circle = KsyTestParse(R"(
meta: {id: fs}
seq:
  - {id: top, size: 4, type: dir}
types:
  dir:
    seq:
      - {id: here, type: u1}
      - {id: up, type: u1}
      - {id: child, type: u1}
      - {id: pad, type: u1}
    instances:
      dot: {io: _root._io, pos: here, size: 4, type: dir}
      dotdot: {io: _root._io, pos: up, size: 4, type: dir}
      sub: {io: _root._io, pos: child, size: 4, type: dir, if: child != 0}
)",
                                   B({0, 0, 4, 0, 4, 0, 0, 0}));
  EXPECT_EQ("4", circle["top.sub.here"]);
  const struct {
    const char* Path;
    const char* Note;
  } notes[] = {
      {"top.dot", "the walk stops here: the same struct over the same bytes as top"},
      {"top.dotdot", "the walk stops here: the same struct over the same bytes as top"},
      {"top.sub.dot", "the walk stops here: the same struct over the same bytes as top.sub"},
      {"top.sub.dotdot", "the walk stops here: the same struct over the same bytes as top"},
  };
  for (const auto& n : notes) {
    SCOPED_TRACE(n.Path);
    ASSERT_TRUE(circle.Has(n.Path));
    EXPECT_EQ(n.Note, circle.Fields.at(n.Path).Note);
  }
  EXPECT_FALSE(circle.Has("top.dot.here"));
  EXPECT_EQ("", circle.Fields.at("top.sub").Note);
  EXPECT_EQ(14u, circle.Fields.size());  // top, its 4 fields and 3 instances, sub's 4 fields and 2

  // Each level is a new one (its parameter grows), over the same byte.
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("deep", R"(
meta: {id: deep}
seq:
  - {id: x, type: u1}
instances:
  deeper: {pos: 0, type: node(1)}
types:
  node:
    params:
      - id: level
    seq:
      - {id: x, type: u1}
    instances:
      deeper: {pos: 0, type: node(level + 1)}
)");
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(B({1})));
  size_t fields = 0;
  std::string last, note;
  TKsyWalkOptions options;
  options.MaxDepth = 5;
  KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
    ++fields;
    last = item.Path;
    note = item.Note;
  }, options);
  EXPECT_EQ("deeper.deeper.deeper.deeper.deeper.deeper", last);
  EXPECT_EQ("the walk stops here: nested deeper than 5", note);
  EXPECT_EQ(12u, fields);  // x and deeper at each of six levels
}

TEST(KsyWalk, ManyPathsToTheSameStructsEndAfterABoundWithANote) {
  // The node at n holds n and points twice at the node at n - 1: no circle,
  // but 2^n paths down to the first node (2^40 from the last of 40 bytes).
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("dag", R"(
meta: {id: dag}
instances:
  top: {pos: _io.size - 1, type: node}
types:
  node:
    seq:
      - {id: here, type: u1}
    instances:
      left: {pos: here - 1, type: node, if: here > 0}
      right: {pos: here - 1, type: node, if: here > 0}
)");
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += static_cast<char>(i);
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(bytes));
  int64_t fields = 0, notes = 0;
  std::string last, note;
  TKsyWalkOptions options;
  options.MaxFields = 1000;
  KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
    ++fields;
    last = item.Path;
    note = item.Note;
    notes += !item.Note.empty();
  }, options);
  EXPECT_EQ(1000, fields);
  EXPECT_EQ(1, notes);
  EXPECT_EQ("the walk ends here: 1000 fields visited", note) << last;

  // A walk within the bound has no such note: of 4 bytes, top and the 29
  // fields of the node at 3 (each node: here, and left and right with theirs).
  TKsyInterpreter small(*d, std::make_shared<TKsyMemorySource>(bytes.substr(0, 4)));
  fields = notes = 0;
  KsyWalkStruct(*small.Root(), [&](const TKsyWalkItem& item) {
    ++fields;
    notes += !item.Note.empty();
  }, options);
  EXPECT_EQ(30, fields);
  EXPECT_EQ(0, notes);
}

TEST(KsyWalk, APointerDagEndsAtTheSameBoundInTheSameMemoryWhateverTheFilesSize) {
  // Node k (at 4k, holding k) points four times at node k / 2: about 4^14
  // paths down a file of 64 KiB, 4^18 down one of 1 MiB. The walk ends after
  // the same number of fields in both, and holds about as much memory at
  // its end (the larger file's bytes aside).
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("dag", R"(
meta: {id: dag, endian: le}
instances:
  top: {pos: _io.size - 4, type: node}
types:
  node:
    seq:
      - {id: here, type: u4}
    instances:
      a: {pos: here / 2 * 4, type: node, if: here > 0}
      b: {pos: here / 2 * 4, type: node, if: here > 0}
      c: {pos: here / 2 * 4, type: node, if: here > 0}
      d: {pos: here / 2 * 4, type: node, if: here > 0}
)");
  const int64_t bound = TKsyWalkOptions{}.MaxFields;
  int64_t grown[2] = {};
  const uint32_t sizes[2] = {64 << 10, 1 << 20};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(sizes[i]);
    std::string bytes;
    for (uint32_t k = 0; k < sizes[i] / 4; ++k) bytes += B({int(k & 255), int(k >> 8 & 255), int(k >> 16), 0});
    TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(std::move(bytes)));
    const int64_t before = KsyTestHeapInUse();
    int64_t fields = 0, notes = 0;
    std::string note;
    KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
      ++fields;
      if (!item.Note.empty()) ++notes, note = item.Note;
    });
    grown[i] = KsyTestHeapInUse() - before;
    ASSERT_EQ(bound, fields);
    EXPECT_EQ(1, notes);
    EXPECT_EQ("the walk ends here: " + std::to_string(bound) + " fields visited", note);
  }
  if (KsyTestHeapInUse() >= 0) {
    EXPECT_LT(grown[1], grown[0] + grown[0] / 4) << grown[0] << " bytes, then " << grown[1];
  }

  // Nor does a long array: of a million elements, the walk reads those it
  // can visit.
  TKsyInterpreter bytes(*files.Loader.LoadText("bytes", "meta: {id: bytes}\nseq:\n  - {id: b, type: u1, repeat: eos}\n"),
                        std::make_shared<TKsyMemorySource>(std::string(1 << 20, 'x')));
  int64_t fields = 0;
  KsyWalkStruct(*bytes.Root(), [&](const TKsyWalkItem&) { ++fields; });
  EXPECT_EQ(bound, fields);
  EXPECT_LE(bytes.Root()->SeqFields()[0]->Value.ArrayRef->Items.size(), static_cast<size_t>(bound));
}

}  // namespace
