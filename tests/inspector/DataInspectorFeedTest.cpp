// The byte window, the write-back, "go to" and the row texts of the data
// inspector panel, over a lockable test stream with holes and refusals.
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "data/TestStreams.h"
#include "inspector/DataInspectorConverters.h"
#include "inspector/DataInspectorFeed.h"

namespace {

// A document over a test stream; edits change the stream's bytes directly.
class TTestDocument : public TInspectedDocument {
 public:
  explicit TTestDocument(std::vector<uint8_t> bytes) : Stream(std::move(bytes)) {}
  // Held by value and handed out as a bare pointer through DataStream(), so the document has to
  // live as long as anything that still uses the stream.
  TTestBase Stream;
  int64_t Caret = 0, Selection = 0;
  bool Insert = false, Refuse = false, HasFocus = false, Lower = false;
  // Updates only grows, while OpenUpdates goes down again in EndUpdate. OpenUpdates at 0 after a
  // write therefore shows that the begin and end calls were balanced, and Updates tells how many
  // pairs were started.
  int Updates = 0, OpenUpdates = 0;
  // One entry per write call, as "position oldCount hexbytes", for example "98 2 44 33 22 11". The
  // entry is made before Refuse is looked at, so an empty list means that WriteBytes was not even
  // called.
  std::vector<std::string> Writes;
  int64_t HighlightStart = -1, HighlightLength = -1;

  TLockableStream* DataStream() override { return &Stream; }
  int64_t SelStart() override { return Caret; }
  int64_t SelLength() override { return Selection; }
  bool InsertMode() override { return Insert; }
  // Borrowed, null by default. The test that sets it owns the encoding and decides when it dies.
  const TSingleByteEncoding* Enc = nullptr;
  const TSingleByteEncoding* Encoding() override { return Enc; }
  void BeginUpdate() override {
    ++Updates;
    ++OpenUpdates;
  }
  void EndUpdate() override { --OpenUpdates; }
  // Moving the caret drops the selection, so a caller that wants both must set the start first and
  // the length afterwards.
  void SetSelStart(int64_t offset) override {
    Caret = offset;
    Selection = 0;
  }
  void SetSelLength(int64_t count) override { Selection = count; }
  // Replaces oldCount bytes at position by the new ones, so the stream grows by bytes.size() -
  // oldCount: 4 bytes over 2 at offset 98 turn 100 bytes into 102. A refusal leaves the bytes
  // untouched and returns false.
  bool WriteBytes(int64_t position, int64_t oldCount, const TBytes& bytes) override {
    Writes.push_back(std::to_string(position) + " " + std::to_string(oldCount) + " " + ToHex(bytes));
    if (Refuse) return false;
    auto& b = Stream.Bytes();
    // The caller has to keep position + oldCount within the stream; the iterators are formed
    // without a check.
    b.erase(b.begin() + position, b.begin() + position + oldCount);
    b.insert(b.begin() + position, bytes.begin(), bytes.end());
    return true;
  }
  // Only recorded: the stream keeps its bytes, so offsets computed after a delete are those from
  // before it.
  void DeleteBytes(int64_t position, int64_t count) override {
    Writes.push_back("delete " + std::to_string(position) + " " + std::to_string(count));
  }
  void ScrollToCaret() override {}
  bool Focused() override { return HasFocus; }
  void SetHighlight(int64_t start, int64_t length) override {
    HighlightStart = start;
    HighlightLength = length;
  }
  bool LowerCaseHexLetters() override { return Lower; }
};

// Byte i has the value i (modulo 256), so the bytes of a window tell which offsets they were read
// from: 2E to 35 are the offsets 46 to 53.
std::vector<uint8_t> Sequence(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

// The inspector stores its own copy of a converter, so the object made in the loop need not
// outlive the call.
void AddBuiltIns(TDataInspector& inspector) {
  for (TDataTypeConverterFactory make : BuiltInDataTypeConverters()) inspector.AddDataTypeConverter(*make());
}

// Gives the first row whose name matches exactly, or -1 when there is none. Looking rows up by
// name keeps these tests independent of the order of the built-in list.
int RowOf(TDataInspector& inspector, const char* name) {
  for (int i = 0; i < inspector.GetDataTypeConverterCount(); ++i)
    if (Narrow(inspector.GetTypeNames(i)) == name) return i;
  return -1;
}

// The window reaches up to the type size to both sides of the caret: with 4 and caret 50 it covers
// 46 to 53. A selection shorter than the type size replaces that range, a longer or equal one is
// ignored. Holes then cut it back to the readable run around the caret: {47, 2} blocks 47 and 48,
// so the window starts at 49 (hex 31). With holes on both sides the nearest ones count, 48 and 52,
// which leaves 49 to 51.
TEST(DataInspectorFeed, ByteWindowAroundTheCaret) {
  struct Case {
    const char* what;
    int64_t caret, selection;
    std::vector<TSection> holes;
    std::string window;  // first..last byte, as hex
    // Index of the caret inside the window, not an offset in the stream: a window starting at 46
    // with the caret at 50 gives 4.
    int32_t position;
  };
  // 100 bytes 00..63; MaxTypeSize 4 keeps the windows short.
  const Case cases[] = {
      {"caret at 0", 0, 0, {}, "00 01 02 03", 0},
      {"caret in the middle", 50, 0, {}, "2E 2F 30 31 32 33 34 35", 4},
      {"caret at the end", 100, 0, {}, "60 61 62 63", 4},
      {"3 selected", 50, 3, {}, "32 33 34", 0},
      {"a selection of the type size or more", 50, 4, {}, "2E 2F 30 31 32 33 34 35", 4},
      {"a hole just before", 50, 0, {{47, 2}}, "31 32 33 34 35", 1},
      {"a hole just after", 50, 0, {{51, 10}}, "2E 2F 30 31 32", 4},
      {"a hole over the caret", 50, 0, {{49, 3}}, "", 0},
      {"holes on both sides", 50, 0, {{45, 2}, {48, 1}, {52, 1}, {54, 1}}, "31 32 33", 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    TTestBase stream(Sequence(100));
    stream.Holes = t.holes;
    TBytes bytes;
    // Starts at a value no case expects, so a case with position 0 cannot pass on a variable that
    // was never set.
    int32_t position = -1;
    // A hole over the caret is not a failure: the call still returns true, with an empty window
    // and position 0.
    ASSERT_TRUE(ReadInspectorWindow(stream, t.caret, t.selection, 4, bytes, position));
    EXPECT_EQ(ToHex(bytes), t.window);
    EXPECT_EQ(position, t.position);
    // The read lock has to be given back in the cases with an empty or shortened window too.
    EXPECT_EQ(stream.LockCount(), 0);
  }
}

TEST(DataInspectorFeed, RowsOfTheWindow) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  // The sizes below rest on this: a selection under 32 bytes narrows the window, one of 32 does
  // not.
  ASSERT_EQ(inspector.MaxTypeSize(), 32);
  TTestDocument doc(Sequence(100));
  const int int8 = RowOf(inspector, "Int8"), int16 = RowOf(inspector, "Int16"), int32 = RowOf(inspector, "Int32");
  const int guid = RowOf(inspector, "GUID");

  // Three selected bytes: only types of up to three bytes convert.
  doc.Caret = 10;
  doc.Selection = 3;
  UpdateDataInspector(inspector, &doc, true);
  // The window is 0A 0B 0C. Int16 takes the first two in little endian order, 0x0B0A = 2826, while
  // Int32 lacks a fourth byte.
  EXPECT_EQ(inspector.Data().size(), 3u);
  EXPECT_EQ(Narrow(InspectorRowText(inspector, int8).Value), "10");
  EXPECT_EQ(Narrow(InspectorRowText(inspector, int16).Value), "2826");
  EXPECT_TRUE(InspectorRowText(inspector, int32).Invalid);
  // 32 selected: the whole window.
  doc.Selection = 32;
  UpdateDataInspector(inspector, &doc, false);
  // The selection is no longer shorter than the largest type, so the window spreads around the
  // caret again: 10 bytes before it, cut off by the start of the stream, plus 32 after it.
  EXPECT_EQ(inspector.Data().size(), 42u);
  EXPECT_EQ(inspector.Position(), 10);
  EXPECT_FALSE(InspectorRowText(inspector, guid).Invalid);

  // At the end every fixed-width row is invalid, shown grayed as "Invalid".
  doc.Caret = 100;
  doc.Selection = 0;
  UpdateDataInspector(inspector, &doc, false);
  for (int row = 0; row < inspector.GetDataTypeConverterCount(); ++row) {
    // Variable-width rows are left out, as the check is about types that need a fixed number of
    // bytes and find none after the caret.
    if (inspector.GetDataTypeConverters(row)->IsVariableWidth()) continue;
    const TInspectorRowText text = InspectorRowText(inspector, row);
    EXPECT_TRUE(text.Invalid) << Narrow(text.Name);
    EXPECT_EQ(Narrow(text.Value), "Invalid") << Narrow(text.Name);
  }
  // Integer rows are links, others not; a row beyond the list is invalid.
  EXPECT_EQ(Narrow(InspectorRowText(inspector, int32).Annotation), "go to:");
  EXPECT_TRUE(InspectorRowText(inspector, int32).AnnotationIsLink);
  EXPECT_TRUE(InspectorRowText(inspector, guid).Annotation.empty());
  EXPECT_TRUE(InspectorRowText(inspector, 99).Invalid);

  // No document: an empty window.
  UpdateDataInspector(inspector, nullptr, true);
  EXPECT_TRUE(inspector.Data().empty());
}

TEST(DataInspectorFeed, ANewEncodingIsTakenAlsoWhenTheReadIsRefused) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  TTestDocument doc(Sequence(100));
  // On the heap so that it can be destroyed in mid-test, while the inspector still holds its
  // address.
  auto before = std::make_unique<TLatin1Encoding>();
  doc.Enc = before.get();
  UpdateDataInspector(inspector, &doc, true);
  ASSERT_EQ(inspector.AnsiCharEncoding(), before.get());
  // The document's character set changes (its old encoding goes) while its
  // stream refuses reading.
  TLatin1Encoding after;
  doc.Enc = &after;
  // From here until the next update the inspector points to a destroyed encoding. The update must
  // replace that pointer even though it cannot read any bytes, or a later conversion would use
  // freed memory.
  before.reset();
  doc.Stream.RefuseRead = true;
  UpdateDataInspector(inspector, &doc, true);
  EXPECT_EQ(inspector.AnsiCharEncoding(), &after);
  EXPECT_EQ(doc.Stream.LockCount(), 0);
}

TEST(DataInspectorFeed, RefusedReadLocksAreGivenBackEveryTime) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  TTestDocument doc(Sequence(100));
  doc.Caret = 20;
  UpdateDataInspector(inspector, &doc, false);
  const TBytes before = inspector.Data();
  doc.Stream.RefuseRead = true;
  // Repeated because a lock lost per refused attempt adds up: a single leak on this path would
  // leave the count far from 0.
  for (int i = 0; i < 100; ++i) {
    doc.Caret = i;
    UpdateDataInspector(inspector, &doc, false);
  }
  EXPECT_EQ(doc.Stream.LockCount(), 0);
  // The inspector kept its old window.
  EXPECT_EQ(inspector.Data(), before);
  // Released: reading and writing work again.
  doc.Stream.RefuseRead = false;
  doc.Stream.ResetFailedLocks();
  doc.Caret = 0;
  UpdateDataInspector(inspector, &doc, false);
  EXPECT_EQ(inspector.Position(), 0);
  // The result of the handler is the consent: false makes the inspector put its former window
  // back.
  inspector.OnWriteData = [&](TObject*) { return WriteDataInspectorValue(inspector, &doc); };
  inspector.SetDataAsStr(RowOf(inspector, "UInt8"), L"200");
  EXPECT_EQ(doc.Stream.Bytes()[0], 200);
  EXPECT_EQ(doc.Stream.LockCount(), 0);
}

// In insert mode the old count is the selection length. In overwrite mode the selection does not
// matter, and the count is the smaller of the value's size and the bytes left: min(4, 100 - 98) =
// 2.
TEST(DataInspectorFeed, OldCount) {
  struct Case {
    bool insert;
    int64_t selection, newCount, size, caret, old;
  };
  const Case cases[] = {
      {true, 0, 4, 100, 10, 0},    // insert at the caret
      {true, 3, 4, 100, 10, 3},    // replaces the selection
      {false, 3, 4, 100, 10, 4},   // overwrite: as many as the value has
      {false, 0, 4, 100, 98, 2},   // two before the end: replace 2, append 2
      {false, 0, 4, 100, 100, 0},  // at the end: append
  };
  for (const Case& t : cases)
    EXPECT_EQ(InspectorOldCount(t.insert, t.selection, t.newCount, t.size, t.caret), t.old)
        << t.insert << " " << t.selection << " " << t.caret;
}

TEST(DataInspectorFeed, WritingAValue) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  TTestDocument doc(Sequence(100));
  // Editing a row with SetDataAsStr calls this handler, which carries the new bytes from the
  // inspector's window into the document.
  inspector.OnWriteData = [&](TObject*) { return WriteDataInspectorValue(inspector, &doc); };
  const int int32 = RowOf(inspector, "Int32");

  // Overwrite two bytes before the end: two replaced, two appended.
  doc.Caret = 98;
  UpdateDataInspector(inspector, &doc, false);
  inspector.SetDataAsStr(int32, L"287454020");  // 0x11223344
  ASSERT_EQ(doc.Writes.size(), 1u);
  EXPECT_EQ(doc.Writes[0], "98 2 44 33 22 11");
  EXPECT_EQ(doc.Stream.Bytes().size(), 102u);
  EXPECT_EQ(doc.OpenUpdates, 0);

  // Insert mode replaces the selection.
  doc.Writes.clear();
  doc.Insert = true;
  doc.Caret = 10;
  doc.Selection = 3;
  UpdateDataInspector(inspector, &doc, false);
  inspector.SetDataAsStr(RowOf(inspector, "Int8"), L"-1");
  // One byte takes the place of the three selected ones, so the stream shrinks from 102 to 100
  // bytes, and what stood at 13 and later moves down by two.
  EXPECT_EQ(doc.Writes, (std::vector<std::string>{"10 3 FF"}));
  EXPECT_EQ(doc.Selection, 0);

  // An unwritable byte in the range, or a refused lock: nothing is written,
  // and the row shows the document's bytes again.
  doc.Writes.clear();
  doc.Insert = false;
  doc.Caret = 20;
  doc.Selection = 0;
  // The window is read before the hole and the refusal are set up, so that the obstacle is met by
  // the write and not by this read.
  UpdateDataInspector(inspector, &doc, false);
  // Offset 22 lies inside the four bytes 20 to 23 that an Int32 would overwrite; one such byte is
  // enough to refuse the whole value.
  doc.Stream.Holes = {{22, 1}};
  inspector.SetDataAsStr(int32, L"0");
  doc.Stream.Holes.clear();
  doc.Stream.RefuseWrite = true;
  inspector.SetDataAsStr(int32, L"0");
  EXPECT_TRUE(doc.Writes.empty());
  // 16 17 18 19: the insert above took two bytes out before the caret.
  EXPECT_EQ(Narrow(inspector.GetDataAsStr(int32)), "421009174");
  EXPECT_EQ(doc.Stream.LockCount(), 0);
  // One for the overwrite and one for the insert. The two refused edits must not have opened an
  // update at all.
  EXPECT_EQ(doc.Updates, 2);
}

// Signed rows jump relative to the caret, unsigned ones to an absolute offset. The byte FE at
// caret 10 therefore leads to 10 - 2 = 8 as Int8 and to 254 as UInt8. A target outside the file
// gives a message that shows the offset in the current integer display.
TEST(DataInspectorFeed, GoToTargets) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  const int int8 = RowOf(inspector, "Int8"), uint8 = RowOf(inspector, "UInt8"), int64 = RowOf(inspector, "Int64");
  struct Case {
    const char* what;
    int row;
    TBytes data;
    int64_t caret, size;
    TIntegerDisplay display;
    TInspectorGoto::TKind kind;
    int64_t offset;
    std::string message;
  };
  // The largest Int64 plus caret 10 is 9223372036854775817, which no longer fits a signed 64-bit
  // number. The message must show that sum and not a wrapped negative one.
  const TBytes fe{0xFE}, max64{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const Case cases[] = {
      {"signed -2 at 10", int8, fe, 10, 300, idDecimal, TInspectorGoto::gkJump, 8, ""},
      {"unsigned 254", uint8, fe, 10, 300, idDecimal, TInspectorGoto::gkJump, 254, ""},
      {"unsigned 254 beyond the end", uint8, fe, 10, 100, idDecimal, TInspectorGoto::gkMessage, 0,
       "The file doesn't contain the offset 254."},
      {"the same in hexadecimal display", uint8, fe, 10, 100, idHexUpperCase, TInspectorGoto::gkMessage, 0,
       "The file doesn't contain the offset FE."},
      {"signed before the start", int8, fe, 1, 100, idDecimal, TInspectorGoto::gkMessage, 0,
       "The file doesn't contain the relative offset -1."},
      {"the same in hexadecimal display", int8, fe, 1, 100, idHexLowerCase, TInspectorGoto::gkMessage, 0,
       "The file doesn't contain the relative offset ffffffffffffffff."},
      {"a sum beyond 2^63", int64, max64, 10, 100, idDecimal, TInspectorGoto::gkMessage, 0,
       "The file doesn't contain the relative offset 9223372036854775817."},
      {"too few bytes: nothing", int64, fe, 10, 100, idDecimal, TInspectorGoto::gkNone, 0, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    inspector.SetIntegerDisplay(t.display);
    inspector.SetData(t.data, 0);
    const TInspectorGoto g = InspectorGotoTarget(inspector, t.row, t.caret, t.size, t.display == idHexLowerCase);
    EXPECT_EQ(g.Kind, t.kind);
    // The offset has a meaning for a jump only, so it is not compared for the other kinds.
    if (t.kind == TInspectorGoto::gkJump) {
      EXPECT_EQ(g.Offset, t.offset);
    }
    EXPECT_EQ(Narrow(g.Message), t.message);
  }
  // Big endian puts the bytes in order first.
  inspector.SetIntegerDisplay(idDecimal);
  inspector.SetByteOrder(boBigEndian);
  // Read as big endian this is 5. In little endian order it would be 0x0500 = 1280, beyond the
  // size of 100, and would give a message instead of a jump.
  inspector.SetData({0x00, 0x05}, 0);
  const TInspectorGoto g = InspectorGotoTarget(inspector, RowOf(inspector, "UInt16"), 0, 100, false);
  EXPECT_EQ(g.Kind, TInspectorGoto::gkJump);
  EXPECT_EQ(g.Offset, 5);
}

TEST(DataInspectorFeed, ArraySteps) {
  TDataInspector inspector;
  AddBuiltIns(inspector);
  // The caret stands in the middle, with 32 bytes on either side, so a refused step below comes
  // from the row's type and not from a lack of bytes.
  inspector.SetData(Sequence(64), 32);
  const int utf8 = RowOf(inspector, "UTF-8 code point"), x86 = RowOf(inspector, "Disassembly (x86-32)"),
            int32 = RowOf(inspector, "Int32");
  struct Case {
    int row;
    TItemNavigation step;
    bool can;
  };
  // A variable-width row cannot reach the first or last item, since that needs a fixed item size.
  // UTF-8 can still step back by one code point, whereas the disassembly row only goes forwards.
  for (Case t : {Case{utf8, inFirst, false}, Case{utf8, inPrevious, true}, Case{utf8, inNext, true},
                 Case{utf8, inLast, false}, Case{x86, inFirst, false}, Case{x86, inPrevious, false},
                 Case{x86, inNext, true}, Case{x86, inLast, false}, Case{int32, inFirst, true},
                 Case{-1, inNext, false}})
    EXPECT_EQ(CanStepArray(inspector, t.row, t.step), t.can) << t.row << " " << t.step;
  int64_t to = 0;
  EXPECT_TRUE(InspectorArrayStep(inspector, int32, inNext, 32, 100, to));
  EXPECT_EQ(to, 36);
  EXPECT_TRUE(InspectorArrayStep(inspector, int32, inLast, 32, 100, to));
  // The last whole item counted from the caret, not from the start of the file: (100 - 32) / 4 =
  // 17 items, so the last one begins at 32 + 16 * 4 = 96.
  EXPECT_EQ(to, 96);
}

}  // namespace
