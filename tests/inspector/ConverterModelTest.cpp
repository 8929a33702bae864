/*
 * Checks the rules that converters share whatever their data type: item arithmetic, caret
 * navigation, refused calls, cloning and the list of built-in types. Fixed-width types compute
 * everything from their size, the caret and the document size, while variable-width types must
 * decode the data at the caret to know where the next item starts. Two small converters defined
 * here stand in for cases the built-in ones don't isolate: a length read from the data, and a
 * width of zero. Refused calls are checked by their message, and navigation by both its result and
 * the offset it leaves behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"

namespace {

// Unscoped, so that a failure message can print the value as a number: 0 is First and 3 is Last.
enum Op { First, Previous, Next, Last };

// The offset is compared for refused steps as well, since navigation stores the computed target
// even when no whole item fits there.
struct NavCase {
  Op op;
  int64_t caret, size;
  int64_t expectedOffset;
  bool expectedResult;
};

// Passes no data and position 0, which is enough for fixed-width types because they navigate by
// caret and size alone.
bool Navigate(const TDataTypeConverter& c, Op op, int64_t caret, int64_t size, int64_t& out) {
  const TBytes none;
  switch (op) {
    case First: return c.GetFirstItemOffset(none, 0, caret, size, out);
    case Previous: return c.GetPreviousItemOffset(none, 0, caret, size, out);
    case Next: return c.GetNextItemOffset(none, 0, caret, size, out);
    case Last: return c.GetLastItemOffset(none, 0, caret, size, out);
  }
  // Reached only for a value outside the enumeration; the offset is then left untouched.
  return false;
}

// Items need not start at multiples of the width: the caret sets the phase, and each step keeps
// it. With 4-byte items and caret 10, the grid is 2, 6, 10, so the first item is at 10 % 4 = 2.
TEST(ConverterModel, FixedWidthNavigationStaysOnTheCaretsGrid) {
  TInt32Converter c;  // 4 bytes
  // Last with caret 1 and size 10 has the grid 1, 5, 9. The item at 9 would end at 13, so 5 is the
  // answer. An item may end exactly at the document's end, as Next from 4 to 8 does with size 12.
  const NavCase cases[] = {
      {First, 10, 12, 2, true},
      {First, 10, 5, 2, false},      // 2 + 4 > 5
      {First, 3, 3, 3, false},       // no whole item at all
      {Previous, 2, 100, -2, false},
      {Previous, 6, 100, 2, true},
      {Next, 4, 12, 8, true},
      {Next, 8, 12, 12, false},      // the item at 8 is the last whole one
      {Next, 7, 12, 11, false},      // would end at 15
      {Last, 1, 10, 5, true},
      {Last, 9, 12, 5, true},        // the item at 9 would end at 13
      {Last, 0, 12, 8, true},
      {Last, 0, 3, -4, false},       // 3-byte document
      {Last, 0, 0, -4, false},       // empty document
  };
  for (const NavCase& t : cases) {
    // No row expects 12345, so an offset that is not written is noticed.
    int64_t out = 12345;
    bool r = Navigate(c, t.op, t.caret, t.size, out);
    EXPECT_EQ(out, t.expectedOffset) << "op " << t.op << " caret " << t.caret << " size " << t.size;
    EXPECT_EQ(r, t.expectedResult) << "op " << t.op << " caret " << t.caret << " size " << t.size;
  }
}

TEST(ConverterModel, ItemArithmetic) {
  TInt32Converter c;
  int32_t first = 99, last = 99;
  // Three bytes hold 3 / 4 = 0 whole items, and the empty range is given as 0 to -1, so a loop
  // from first to last runs zero times.
  c.GetItemIndexRange(3, first, last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, -1);
  EXPECT_FALSE(c.IsItemIndexInRange(3, 0));
  // Eight bytes hold two items, so index 1 is the last valid one.
  EXPECT_TRUE(c.IsItemIndexInRange(8, 1));
  EXPECT_FALSE(c.IsItemIndexInRange(8, 2));
  EXPECT_FALSE(c.IsItemIndexInRange(8, -1));
  EXPECT_EQ(c.GetItemOffset(100, 3), 112);
  // Negative indexes are allowed here and count back from the start offset: 100 - 3 * 4 = 88. This
  // call does not check against any data size.
  EXPECT_EQ(c.GetItemOffset(100, -3), 88);
  // The sum would pass the largest 64-bit value by 2, and must raise an error instead of wrapping
  // to a negative offset.
  EXPECT_THROW(c.GetItemOffset(std::numeric_limits<int64_t>::max() - 2, 1), ERangeError);
  // The static size covers all items of the converter, 3 * 4 bytes, not one value.
  c.ItemCount = 3;
  EXPECT_EQ(c.StaticSize(), 12);
}

// Seven bytes make 7 / 2 = 3 whole items. Item 2 starts at byte 4 and reads 03 00; item 3 would
// start at byte 6, where a single byte is left.
TEST(ConverterModel, BytesToStrOfAnItem) {
  TInt16Converter c;
  const TBytes bytes = Hex("01 00 02 00 03 00 04");  // three whole items and a stray byte
  String s;
  int32_t n = -1;
  c.BytesToStr(s, bytes, 2, idDecimal, n);
  EXPECT_EQ(s, L"3");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(MessageOf<EDTCArgumentOutOfRange>([&] { c.BytesToStr(s, bytes, 3, idDecimal, n); }),
            "Item 3 of type Int16 is not contained in the passed byte array (valid indices are in the range: 0-2).");
  // The count still held 2 from the call before, so a refused item has to reset it.
  EXPECT_EQ(n, 0);
  EXPECT_THROW(c.BytesToStr(s, bytes, -1, idDecimal, n), EDTCArgumentOutOfRange);
}

// A one-byte character supports neither order, so even a swap that would change nothing is
// refused.
TEST(ConverterModel, UnsupportedByteOrderIsRefused) {
  TAnsiCharConverter ansi;
  TBytes b = Hex("41");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { ansi.ChangeByteOrder(b, boBigEndian); }),
            "The datatype AnsiChar / char8_t does not support the byte order \"Big Endian\".");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { ansi.ChangeByteOrder(b, boLittleEndian); }),
            "The datatype AnsiChar / char8_t does not support the byte order \"Little Endian\".");
  TInt16Converter i16;
  // 5 names no known order, so the quoted name in the message is empty.
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { i16.ChangeByteOrder(b, 5); }),
            "The datatype Int16 does not support the byte order \"\".");
  // Refused calls must leave the bytes as they were.
  EXPECT_EQ(b, Hex("41"));
}

// The built-in table below gives this type a size of 4, yet its calls are refused with the same
// text as a width of zero: item offsets can't be computed when items differ in length.
TEST(ConverterModel, ItemOperationsOfVariableWidthTypesAreRefused) {
  TUTF8CodePointConverter c;
  int32_t first, last, n;
  String s;
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.StaticSize(); }),
            "Function 'StaticSize' is not supported if TypeSize <= 0.");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.GetItemOffset(0, 1); }),
            "Function 'GetItemOffset' is not supported if TypeSize <= 0.");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.GetItemIndexRange(8, first, last); }),
            "Function 'GetItemIndexRange' is not supported if TypeSize <= 0.");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.IsItemIndexInRange(8, 0); }),
            "Function 'IsItemIndexInRange' is not supported if TypeSize <= 0.");
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.BytesToStr(s, Hex("41"), 0, idDecimal, n); }),
            "Function 'BytesToStr(ItemIndex)' is not supported if TypeSize <= 0.");
}

// Both fields are changed from their defaults first, so a clone that was merely constructed anew
// would fail.
TEST(ConverterModel, CloneKeepsClassNameAndCount) {
  TDOSTimeDateConverter c;
  c.TypeName = L"Renamed";
  c.ItemCount = 5;
  std::unique_ptr<TDataTypeConverter> clone = c.Clone();
  // Stops the test here if the class is wrong or the clone is null, because the next lines use it.
  ASSERT_NE(dynamic_cast<TDOSTimeDateConverter*>(clone.get()), nullptr);
  EXPECT_EQ(clone->TypeName, L"Renamed");
  EXPECT_EQ(clone->ItemCount, 5);

  TLatin1Encoding latin1;
  TAnsiCharConverter ansi;
  ansi.Encoding = &latin1;
  auto ansiClone = ansi.Clone();
  // The clone points to the same encoding object, not a copy, so that object has to outlive the
  // clone too.
  EXPECT_EQ(static_cast<TAnsiCharConverter*>(ansiClone.get())->Encoding, &latin1);
}

// Rows are matched by position, so a converter added to or moved in the built-in list needs the
// same change here. Orders of 0 mean that no byte order can be chosen.
TEST(ConverterModel, BuiltInRowsInTheirOrder) {
  struct Row {
    const wchar_t* name;
    int32_t size;
    TByteOrders orders;
    bool variable;
  };
  const Row rows[] = {
      {L"Binary (8 bit)", 1, 0, false},       {L"Int8", 1, boBoth, false},
      {L"UInt8", 1, boBoth, false},           {L"Int16", 2, boBoth, false},
      {L"UInt16", 2, boBoth, false},          {L"Int24", 3, boBoth, false},
      {L"UInt24", 3, boBoth, false},          {L"Int32", 4, boBoth, false},
      {L"UInt32", 4, boBoth, false},          {L"Int64", 8, boBoth, false},
      {L"UInt64", 8, boBoth, false},          {L"AnsiChar / char8_t", 1, 0, false},
      {L"WideChar / char16_t", 2, boBoth, false}, {L"UTF-8 code point", 4, 0, true},
      {L"Single (float32)", 4, boBoth, false}, {L"Double (float64)", 8, boBoth, false},
      {L"OLETIME", 8, boBoth, false},         {L"FILETIME", 8, boBoth, false},
      {L"DOS date", 2, boBoth, false},        {L"DOS time", 2, boBoth, false},
      {L"DOS time & date", 4, boBoth, false}, {L"time_t (32 bit)", 4, boBoth, false},
      {L"time_t (64 bit)", 8, boBoth, false}, {L"GUID", 16, boBoth, false},
      {L"Disassembly (x86-16)", 32, 0, true},  {L"Disassembly (x86-32)", 32, 0, true},
      {L"Disassembly (x86-64)", 32, 0, true},
  };
  const auto& list = BuiltInDataTypeConverters();
  // Must hold before the loop, which uses the list's index for the rows as well.
  ASSERT_EQ(list.size(), std::size(rows));
  for (size_t i = 0; i < list.size(); ++i) {
    // The list holds functions that create converters, so each pass gets a fresh one with its
    // default item count.
    auto c = list[i]();
    EXPECT_EQ(c->TypeName, rows[i].name) << i;
    EXPECT_EQ(c->TypeSize(), rows[i].size) << i;
    EXPECT_EQ(c->SupportedByteOrders(), rows[i].orders) << i;
    EXPECT_EQ(c->IsVariableWidth(), rows[i].variable) << i;
    EXPECT_EQ(c->ItemCount, 1) << i;
    // UTF-8 can also step back (a lead byte is recognisable); an instruction
    // only forward.
    const TItemNavigations variable = rows[i].size == 4 ? NavigationSet(inPrevious) | NavigationSet(inNext)
                                                        : NavigationSet(inNext);
    // Size 4 tells UTF-8 from the disassemblers only among variable-width rows. Fixed-width rows
    // of the same size take the other branch and support all four steps.
    EXPECT_EQ(c->SupportedNavigation(), rows[i].variable ? variable : inAll) << i;
  }
}

// A variable-width type whose first byte is the length of its value (1 to 4);
// 0 forms no value.
class TLengthPrefixedConverter : public TVariableWidthDataTypeConverter {
 public:
  using TVariableWidthDataTypeConverter::BytesToStr;
  TLengthPrefixedConverter() { TypeName = L"Prefixed"; }
  int32_t TypeSize() const override { return 4; }
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay, int32_t& byteCount) const override {
    byteCount = 0;
    // Relies on InvalidBytes not returning: an empty array would otherwise be read below. The
    // count is already 0 by then, as callers expect after a failure.
    if (bytes.empty() || bytes[0] == 0 || bytes[0] > 4) InvalidBytes(bytes);
    str = L"value";
    byteCount = bytes[0];  // may claim more bytes than were given
  }
  // Only decoding and navigation are exercised with this type, so it accepts no text.
  void StrToBytes(TBytes&, const String& str, TIntegerDisplay) const override { InvalidText(str); }
  KOV_CONVERTER_CLASS(TLengthPrefixedConverter)
};

// The next offset is the caret plus the decoded length: the byte 02 at position 1 moves the caret
// from 100 to 102. The leading 09 is no valid length, so a step that decoded from the window's
// start instead of the position would fail.
TEST(ConverterModel, VariableWidthStepsByTheDecodedLength) {
  TLengthPrefixedConverter c;
  struct Case {
    const char* data;
    int32_t position;
    int64_t caret, size;
    int64_t expectedOffset;
    bool expected;
  };
  // When nothing can be decoded or the length runs past the window, the offset stays at the caret.
  // When the step is only stopped by the document's end, it holds the target, as 103 does in the
  // third row.
  const Case cases[] = {
      {"09 02 AA 01", 1, 100, 200, 102, true},
      {"09 02 AA 01", 3, 102, 200, 103, true},
      {"09 02 AA 01", 3, 102, 103, 103, false},  // the next item would start at the end
      {"09 03 AA", 1, 100, 200, 100, false},     // claims more bytes than the window holds
      {"09 00 AA", 1, 100, 200, 100, false},     // no value
      {"09", 1, 100, 200, 100, false},           // caret at the window's end
      {"09", 5, 100, 200, 100, false},           // caret beyond it
  };
  for (const Case& t : cases) {
    int64_t out = -7;
    bool r = c.GetNextItemOffset(Hex(t.data), t.position, t.caret, t.size, out);
    EXPECT_EQ(out, t.expectedOffset) << t.data << " @" << t.position;
    EXPECT_EQ(r, t.expected) << t.data << " @" << t.position;
  }
  // A refused first step still has to store the caret, hence the fresh start value.
  int64_t out = -7;
  EXPECT_FALSE(c.GetFirstItemOffset(Hex("01"), 0, 50, 100, out));
  EXPECT_EQ(out, 50);
  EXPECT_FALSE(c.GetPreviousItemOffset(Hex("01"), 0, 50, 100, out));
  EXPECT_FALSE(c.GetLastItemOffset(Hex("01"), 0, 50, 100, out));
  EXPECT_EQ(c.SupportedNavigation(), NavigationSet(inNext));
}

TEST(ConverterModel, StandardMessages) {
  TInt32Converter c;
  String s;
  int32_t n = -1;
  // Three bytes are too few for the type. The message prints them normalised, in upper case with
  // two digits each, so the lone 3 appears as 03.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c.BytesToStr(s, Hex("0a ff 3"), idDecimal, n); }),
            "The bytes \"0A FF 03\" cannot be converted into a valid value of type \"Int32\"");
  EXPECT_EQ(n, 0);
  TBytes b;
  // The text is quoted with its surrounding blanks, as it was typed.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { c.StrToBytes(b, L" x1y ", idDecimal); }),
            "\" x1y \" is not a valid \"Int32\"-value");
}

// A fixed-width type that claims no bytes, as a faulty plug-in might.
class TNoWidthConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TNoWidthConverter() { TypeName = L"Nothing"; }
  int32_t TypeSize() const override { return 0; }
  void BytesToStr(String& str, const TBytes&, TIntegerDisplay, int32_t& byteCount) const override {
    byteCount = 0;
    str = L"x";
  }
  // Stores nothing, in keeping with a width of zero.
  void StrToBytes(TBytes& bytes, const String&, TIntegerDisplay) const override { bytes.clear(); }
  KOV_CONVERTER_CLASS(TNoWidthConverter)
};

// Item counts and grid offsets divide by the width, so zero has to be caught before the
// arithmetic. Item calls raise an error, while navigation returns false and leaves the offset at
// the caret.
TEST(ConverterModel, TypeOfNoWidthIsRefusedNotDividedBy) {
  TNoWidthConverter c;
  int32_t first, last, n;
  String s;
  EXPECT_EQ(MessageOf<EDTCInvalidCall>([&] { c.GetItemIndexRange(8, first, last); }),
            "Function 'GetItemIndexRange' is not supported if TypeSize <= 0.");
  EXPECT_THROW(c.BytesToStr(s, Hex("01"), 0, idDecimal, n), EDTCInvalidCall);
  EXPECT_THROW(c.StaticSize(), EDTCInvalidCall);
  for (Op op : {First, Previous, Next, Last}) {
    int64_t out = -1;
    EXPECT_FALSE(Navigate(c, op, 5, 10, out));
    EXPECT_EQ(out, 5);
  }
  // The inspector can still show such a type, because the converter's plain BytesToStr needs no
  // width; just the overload taking an item index is refused.
  TDataInspector inspector;
  inspector.AddDataTypeConverter(c);
  inspector.SetData(Hex("01 02"), 0);
  EXPECT_EQ(inspector.GetDataAsStr(0), L"x");
}

}  // namespace
