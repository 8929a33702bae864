/*
 * Checks the inspector on its own, without a document or a window. SetData gives it a byte window
 * and a caret position, and a row converts the bytes from the caret on when its text is first
 * asked for, then keeps the result until the window, byte order or integer display changes.
 * SetDataAsStr goes the other way: it parses the text, puts the new bytes at the caret and asks
 * OnWriteData for consent. On a refusal or an exception the former window comes back. The fixture
 * counts change events and records the bytes the write handler saw.
 */
#include <gtest/gtest.h>

#include "InspectorTestUtil.h"
#include "inspector/DataInspectorConverters.h"

namespace {

// Counts its conversions.
class TCountingConverter : public TInt16Converter {
 public:
  // Static because the inspector converts with its own copy of the converter; a counter in the
  // test's object would stay at 0.
  static inline int Conversions = 0;
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override {
    ++Conversions;
    TInt16Converter::BytesToStr(str, bytes, display, byteCount);
  }
  KOV_CONVERTER_CLASS(TCountingConverter)
};

class DataInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    inspector_.OnChange = [this](TObject*) { ++changes_; };
    inspector_.OnWriteData = [this](TObject*) {
      // The bytes from the caret to the end of the window are what a handler has to write: during
      // the call the window already holds the new value and ends right behind it.
      written_ = TBytes(inspector_.Data().begin() + inspector_.Position(), inspector_.Data().end());
      return consent_;
    };
  }
  // Adds the built-in row of that name; returns its index.
  int Add(const String& name) {
    for (auto make : BuiltInDataTypeConverters()) {
      auto c = make();
      if (c->TypeName == name) {
        inspector_.AddDataTypeConverter(*c);
        return inspector_.GetDataTypeConverterCount() - 1;
      }
    }
    // An unknown name fails the test but does not end it; the caller goes on with row -1.
    ADD_FAILURE() << Narrow(name);
    return -1;
  }

  TDataInspector inspector_;
  int changes_ = 0;
  bool consent_ = true;
  TBytes written_;
};

TEST_F(DataInspector, ConvertsLazilyAndOncePerWindow) {
  TCountingConverter counting;
  TCountingConverter::Conversions = 0;
  inspector_.AddDataTypeConverter(counting);
  inspector_.SetData(Hex("AA 01 80 BB"), 1);
  // Setting the window converts nothing yet; the work waits until the text is asked for.
  EXPECT_EQ(TCountingConverter::Conversions, 0);
  EXPECT_TRUE(inspector_.GetDataAsStrNeedsUpdate(0));
  // From position 1 the bytes are 01 80, thus 0x8001, which is -32767 as a signed 16-bit number.
  // The AA before the caret and the BB behind the value play no part.
  EXPECT_EQ(inspector_.GetDataAsStr(0), L"-32767");
  EXPECT_EQ(inspector_.GetDataAsStr(0), L"-32767");
  EXPECT_EQ(inspector_.GetConvertedDataByteCount(0), 2);
  EXPECT_TRUE(inspector_.GetConvertedDataIsValid(0));
  EXPECT_EQ(TCountingConverter::Conversions, 1);
  EXPECT_FALSE(inspector_.GetDataAsStrNeedsUpdate(0));

  inspector_.SetByteOrder(boBigEndian);
  // The same two bytes in the other order are 0x0180 = 384, shown as 180 in hexadecimal.
  EXPECT_EQ(inspector_.GetDataAsStr(0), L"384");
  inspector_.SetIntegerDisplay(idHexLowerCase);
  EXPECT_EQ(inspector_.GetDataAsStr(0), L"180");
  // One conversion for the window, one after the new byte order and one after the new display:
  // both settings discard the kept text.
  EXPECT_EQ(TCountingConverter::Conversions, 3);
}

TEST_F(DataInspector, ChangeEvents) {
  Add(L"Int32");
  EXPECT_EQ(changes_, 1);
  inspector_.SetByteOrder(boLittleEndian);      // unchanged
  inspector_.SetIntegerDisplay(idDecimal);      // unchanged
  EXPECT_EQ(changes_, 1);
  inspector_.SetByteOrder(boBigEndian);
  inspector_.SetIntegerDisplay(idHexUpperCase);
  EXPECT_EQ(changes_, 3);
  inspector_.SetData(Hex("01 02 03 04"), 0);
  inspector_.SetData(Hex("01 02 03 04"), 0);    // the same window again still notifies
  EXPECT_EQ(changes_, 5);
  TLatin1Encoding latin1;
  // Rows therefore keep their text after a change of encoding; the caller has to set the window
  // again to have them converted anew.
  inspector_.SetAnsiCharEncoding(&latin1);      // no reset, no event
  EXPECT_EQ(changes_, 5);
  inspector_.ClearDataTypeConverters();
  EXPECT_EQ(changes_, 6);
  EXPECT_EQ(inspector_.GetDataTypeConverterCount(), 0);
}

TEST_F(DataInspector, MaxTypeSizeAndOwnCopies) {
  EXPECT_EQ(inspector_.MaxTypeSize(), 0);
  Add(L"Int16");
  Add(L"GUID");
  Add(L"UTF-8 code point");
  // The largest of the three types counts, here the 16 bytes of the GUID.
  EXPECT_EQ(inspector_.MaxTypeSize(), 16);
  TInt8Converter mine;
  mine.TypeName = L"Int8 renamed";
  inspector_.AddDataTypeConverter(mine);
  EXPECT_NE(inspector_.GetDataTypeConverters(3), &mine);
  EXPECT_EQ(inspector_.GetTypeNames(3), L"Int8 renamed");
  // A second row of the same name is kept: rows go by index.
  inspector_.AddDataTypeConverter(mine);
  EXPECT_EQ(inspector_.GetDataTypeConverterCount(), 5);
  inspector_.ClearDataTypeConverters();
  EXPECT_EQ(inspector_.MaxTypeSize(), 0);
}

TEST_F(DataInspector, EmptyWindowMakesEveryRowInvalid) {
  for (auto make : BuiltInDataTypeConverters()) inspector_.AddDataTypeConverter(*make());
  TLatin1Encoding latin1;
  inspector_.SetAnsiCharEncoding(&latin1);
  inspector_.SetData(TBytes(), 0);
  for (int i = 0; i < inspector_.GetDataTypeConverterCount(); ++i) {
    // An empty window leaves a row invalid without text, reason or byte count, which differs from
    // malformed bytes, where a reason is given.
    EXPECT_EQ(inspector_.GetDataAsStr(i), L"") << i;
    EXPECT_FALSE(inspector_.GetConvertedDataIsValid(i)) << i;
    EXPECT_EQ(inspector_.GetConvertedDataInvalidityReason(i), L"") << i;
    EXPECT_EQ(inspector_.GetConvertedDataByteCount(i), 0) << i;
  }
  // A caret beyond the window is no different.
  inspector_.SetData(Hex("01 02"), 5);
  EXPECT_FALSE(inspector_.GetConvertedDataIsValid(1));
}

TEST_F(DataInspector, WindowEndAndRowsWithoutByteOrder) {
  int i32 = Add(L"Int32");
  int ansi = Add(L"AnsiChar / char8_t");
  int utf8 = Add(L"UTF-8 code point");
  TLatin1Encoding latin1;
  inspector_.SetAnsiCharEncoding(&latin1);
  inspector_.SetByteOrder(boBigEndian);
  // Int32 needs four bytes from the caret on; the 00 before the caret does not help to fill it up.
  inspector_.SetData(Hex("00 41 C0 80"), 1);  // three bytes from the caret
  EXPECT_FALSE(inspector_.GetConvertedDataIsValid(i32));
  EXPECT_EQ(inspector_.GetDataAsStr(ansi), L"A");  // big endian does not touch it
  inspector_.SetData(Hex("00 41 C0 80"), 2);
  EXPECT_FALSE(inspector_.GetConvertedDataIsValid(utf8));
  EXPECT_EQ(inspector_.GetConvertedDataInvalidityReason(utf8), L"Overlong encoding (U+0000)");
  // Only the lead byte C0 counts as consumed, although 80 was looked at as well.
  EXPECT_EQ(inspector_.GetConvertedDataByteCount(utf8), 1);
  EXPECT_EQ(inspector_.GetDataAsStr(ansi), L"\u00C0");
}

TEST_F(DataInspector, AnsiCharRowsFollowTheEncoding) {
  TLatin1Encoding latin1;
  TTableEncoding ebcdic({{0xC1, L"A"}});
  inspector_.SetAnsiCharEncoding(&ebcdic);
  int ansi = Add(L"AnsiChar / char8_t");  // takes the inspector's set
  inspector_.SetData(Hex("C1"), 0);
  EXPECT_EQ(inspector_.GetDataAsStr(ansi), L"A");
  inspector_.SetAnsiCharEncoding(&latin1);
  // Needed although the bytes are the same: it discards the text converted with the former
  // encoding.
  inspector_.SetData(Hex("C1"), 0);
  EXPECT_EQ(inspector_.GetDataAsStr(ansi), L"\u00C1");
}

TEST_F(DataInspector, EditWritesAtTheCaretAndCutsTheWindow) {
  int i64 = Add(L"Int64");
  TBytes window(40, 0xEE);
  inspector_.SetData(window, 8);  // 32 bytes from the caret on
  inspector_.SetByteOrder(boBigEndian);
  // Taken after the byte order was set, so that the event of that change is not counted.
  int before = changes_;
  inspector_.SetDataAsStr(i64, L"258");
  EXPECT_EQ(ToHex(written_), "00 00 00 00 00 00 01 02");
  // 8 bytes before the caret plus the 8 of the value. The other 24 bytes behind it are dropped, so
  // the window must be read again before larger types can be shown.
  ASSERT_EQ(inspector_.Data().size(), 16u);
  EXPECT_EQ(ToHex(TBytes(inspector_.Data().begin(), inspector_.Data().begin() + 8)), ToHex(TBytes(8, 0xEE)));
  EXPECT_EQ(changes_, before + 1);
  EXPECT_EQ(inspector_.GetDataAsStr(i64), L"258");
}

TEST_F(DataInspector, RefusedEditRestoresTheWindow) {
  int i16 = Add(L"Int16");
  int u8 = Add(L"UInt8");
  inspector_.SetData(Hex("10 20 30 40"), 1);
  // Bytes 20 30 give 0x3020 = 12320. Both rows are converted before the edit, so the check
  // afterwards covers kept texts as well.
  EXPECT_EQ(inspector_.GetDataAsStr(i16), L"12320");
  EXPECT_EQ(inspector_.GetDataAsStr(u8), L"32");
  consent_ = false;
  int before = changes_;
  inspector_.SetDataAsStr(i16, L"-1");
  EXPECT_EQ(ToHex(written_), "FF FF");  // the handler saw the new value
  EXPECT_EQ(ToHex(inspector_.Data()), "10 20 30 40");
  // A refused edit leaves no visible change, so listeners are not told of one.
  EXPECT_EQ(changes_, before);
  EXPECT_EQ(inspector_.GetDataAsStr(i16), L"12320");
  EXPECT_EQ(inspector_.GetDataAsStr(u8), L"32");
}

TEST_F(DataInspector, FailedWriteRestoresTheWindowAndReports) {
  int i16 = Add(L"Int16");
  inspector_.SetData(Hex("10 20 30 40"), 1);
  inspector_.OnWriteData = [](TObject*) -> bool { throw EWriteError(L"disk full"); };
  // The handler's exception reaches the caller, but only after the window has been put back.
  EXPECT_THROW(inspector_.SetDataAsStr(i16, L"-1"), EWriteError);
  EXPECT_EQ(ToHex(inspector_.Data()), "10 20 30 40");
  EXPECT_EQ(inspector_.GetDataAsStr(i16), L"12320");
}

TEST_F(DataInspector, BadTextChangesNothing) {
  int i8 = Add(L"Int8");
  inspector_.SetData(Hex("05 06"), 0);
  bool asked = false;
  // An assignment, not a comparison: it records the call and consents at the same time.
  inspector_.OnWriteData = [&](TObject*) { return asked = true; };
  int before = changes_;
  // The text is parsed before anything else happens, so the write handler is not asked and the
  // window stays as it is.
  EXPECT_EQ(MessageOf<EDTCInvalidConversion>([&] { inspector_.SetDataAsStr(i8, L"300"); }),
            "\"300\" is not a valid \"Int8\"-value");
  EXPECT_FALSE(asked);
  EXPECT_EQ(changes_, before);
  EXPECT_EQ(ToHex(inspector_.Data()), "05 06");
  EXPECT_EQ(inspector_.GetDataAsStr(i8), L"5");
}

TEST_F(DataInspector, UnassignedWriteEventConsents) {
  int i8 = Add(L"Int8");
  inspector_.OnWriteData = nullptr;
  inspector_.SetData(Hex("05 06"), 1);
  inspector_.SetDataAsStr(i8, L"-2");
  EXPECT_EQ(ToHex(inspector_.Data()), "05 FE");
  EXPECT_EQ(inspector_.GetDataAsStr(i8), L"-2");
}

TEST_F(DataInspector, EditWithTheCaretOutsideTheWindow) {
  int i16 = Add(L"Int16");
  inspector_.SetData(Hex("05"), 3);  // past the window's end: the gap is zero-filled
  inspector_.SetDataAsStr(i16, L"258");
  // The caret at 3 lies two bytes behind the single byte, so indices 1 and 2 are filled with zeros
  // and the value follows at 3 and 4.
  EXPECT_EQ(ToHex(inspector_.Data()), "05 00 00 02 01");
  EXPECT_EQ(ToHex(written_), "02 01");
  inspector_.SetData(Hex("05 06"), -1);  // before it: refused, nothing changes
  int before = changes_;
  // A negative position leaves no place for the value, so the edit throws before the window or the
  // listeners are touched.
  EXPECT_THROW(inspector_.SetDataAsStr(i16, L"1"), ERangeError);
  EXPECT_EQ(ToHex(inspector_.Data()), "05 06");
  EXPECT_EQ(changes_, before);
}

}  // namespace
