/*
 * Declares how the inspector turns raw bytes into the text of a row and typed text back into
 * bytes, for integers, floats, characters, dates, a single binary byte and GUIDs. Integers, floats
 * and dates keep the shared conversion in a middle class and leave width, caption and
 * type-specific steps to small derived classes, many of them generated by macros. On reading,
 * bytes pass through ChangeByteOrder where the type supports the chosen order and then through
 * BytesToStr; StrToBytes goes the other way. TypeSize bounds the bytes an item may take, and
 * SupportedNavigation says which array steps a row offers.
 */
#pragma once
// The built-in data-type converters of the inspector's rows.
#include <memory>
#include <vector>

#include "inspector/DataInspector.h"

// ---------------------------------------------------------------------------
// Integers: all bits of TypeSize little-endian bytes.
class TIntegerConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  // One-byte integers inherit this too; a single byte reads the same in either order.
  TByteOrders SupportedByteOrders() const override { return boBoth; }
  // Works in place. A reversal is its own inverse, so the same operation suits both reading and
  // writing back.
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  // Declaring this overload would hide other BytesToStr forms of the base class, so the
  // using-declaration above keeps them callable.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;

 protected:
  // The item's bits, zero-extended; raises for too few bytes.
  uint64_t RawBits(const TBytes& bytes) const;
  // Tells the families apart where the bits alone can't: the byte FF is -1 in a signed row and 255
  // in an unsigned one.
  virtual bool IsSigned() const = 0;
  // Parses the trimmed text (with "$" in front in hexadecimal display) and
  // checks the type's range; the item's bits on success.
  virtual bool ParseBits(const String& text, uint64_t& bits) const = 0;
};

// Three bytes FF FF FF give -1 here, not 16777215. The go-to code casts to this class to recognise
// a distance from the caret, so a signed type must derive from it to be treated that way.
class TSIntegerConverter : public TIntegerConverter {
 public:
  // Sign-extended.
  virtual int64_t BytesToValue(const TBytes& bytes, int32_t& byteCount) const;

 protected:
  bool IsSigned() const override { return true; }
  bool ParseBits(const String& text, uint64_t& bits) const override;
};

// The same bytes FF FF FF give 16777215 here, and the go-to code takes the value as an offset from
// the start of the document.
class TUIntegerConverter : public TIntegerConverter {
 public:
  // Near the end of the document fewer than TypeSize bytes may arrive; callers must be ready for
  // the exception this raises.
  virtual uint64_t BytesToValue(const TBytes& bytes, int32_t& byteCount) const;

 protected:
  bool IsSigned() const override { return false; }
  bool ParseBits(const String& text, uint64_t& bits) const override;
};

// Name adds only a caption and a width to Base. Size counts bytes and can't exceed 8, because the
// bits travel in a uint64_t.
#define KOV_INTEGER_CONVERTER(Name, Base, Caption, Size)   \
  class Name : public Base {                               \
   public:                                                 \
    Name() { TypeName = Caption; }                         \
    int32_t TypeSize() const override { return Size; }     \
    KOV_CONVERTER_CLASS(Name)                              \
  };
// The 24-bit types have no C++ counterpart: Int24 runs from -8388608 to 8388607 and UInt24 from 0
// to 16777215.
KOV_INTEGER_CONVERTER(TInt8Converter, TSIntegerConverter, L"Int8", 1)
KOV_INTEGER_CONVERTER(TUInt8Converter, TUIntegerConverter, L"UInt8", 1)
KOV_INTEGER_CONVERTER(TInt16Converter, TSIntegerConverter, L"Int16", 2)
KOV_INTEGER_CONVERTER(TUInt16Converter, TUIntegerConverter, L"UInt16", 2)
KOV_INTEGER_CONVERTER(TInt24Converter, TSIntegerConverter, L"Int24", 3)
KOV_INTEGER_CONVERTER(TUInt24Converter, TUIntegerConverter, L"UInt24", 3)
KOV_INTEGER_CONVERTER(TInt32Converter, TSIntegerConverter, L"Int32", 4)
KOV_INTEGER_CONVERTER(TUInt32Converter, TUIntegerConverter, L"UInt32", 4)
KOV_INTEGER_CONVERTER(TInt64Converter, TSIntegerConverter, L"Int64", 8)
KOV_INTEGER_CONVERTER(TUInt64Converter, TUIntegerConverter, L"UInt64", 8)
#undef KOV_INTEGER_CONVERTER

// ---------------------------------------------------------------------------
// IEEE 754 binary32 and binary64.
class TFloatConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  // The order applies to the whole item: 1.0 as float32 is 00 00 80 3F in little endian and 3F 80
  // 00 00 in big endian.
  TByteOrders SupportedByteOrders() const override { return boBoth; }
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  // Shared by both float types, so it has to work for a TypeSize of 4 as well as 8.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
};

// Whole numbers are exact only up to 16777216; 16777217 has no float32 form and has to be rounded.
class TSingleConverter : public TFloatConverter {
 public:
  TSingleConverter() { TypeName = L"Single (float32)"; }
  int32_t TypeSize() const override { return 4; }
  KOV_CONVERTER_CLASS(TSingleConverter)
};

class TDoubleConverter : public TFloatConverter {
 public:
  TDoubleConverter() { TypeName = L"Double (float64)"; }
  int32_t TypeSize() const override { return 8; }
  KOV_CONVERTER_CLASS(TDoubleConverter)
};

// ---------------------------------------------------------------------------
// Characters.
class TAnsiCharConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TAnsiCharConverter() { TypeName = L"AnsiChar / char8_t"; }
  // The document's character set; not owned.
  const TSingleByteEncoding* Encoding = nullptr;
  // Encoding is the only data member a converter declares here, and the base class can't know of
  // it. A further member would need handling in this method too.
  void Assign(const TDataTypeConverter& source) override;
  int32_t TypeSize() const override { return 1; }
  // Encoding starts as null and the inspector is given null when there is no document, so a
  // character set can't be taken for granted.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
  KOV_CONVERTER_CLASS(TAnsiCharConverter)
};

// One item is a single 16-bit unit. A character beyond U+FFFF, such as U+1F600 stored as D83D
// DE00, takes two items.
class TWideCharConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TWideCharConverter() { TypeName = L"WideChar / char16_t"; }
  int32_t TypeSize() const override { return 2; }
  TByteOrders SupportedByteOrders() const override { return boBoth; }
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
  KOV_CONVERTER_CLASS(TWideCharConverter)
};

class TUTF8CodePointConverter : public TVariableWidthDataTypeConverter {
 public:
  using TVariableWidthDataTypeConverter::BytesToStr;
  TUTF8CodePointConverter();
  // The longest UTF-8 sequence, not the length of each item: of the bytes 41 42 43 44, only 41
  // belongs to the first code point, and byteCount reports that.
  int32_t TypeSize() const override { return 4; }
  // First and last are left out: finding them would take the sequence boundaries of the whole
  // stream, while the step methods get just the bytes around the caret.
  TItemNavigations SupportedNavigation() const override {
    return NavigationSet(inPrevious) | NavigationSet(inNext);
  }
  // An invalid sequence still occupies one byte (byteCount 1) and carries
  // the decoder's reason.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  // The result has one to four bytes, and in overwrite mode the write-back replaces that many.
  // Typing é (C3 A9) over an A therefore also replaces the byte after it.
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
  // position is an index into data, while caretOffset and newOffset are stream offsets. The start
  // has to be found by looking back over continuation bytes (80 to BF): in C3 A9 41 with the caret
  // on 41, the previous item starts two bytes back.
  bool GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                             int64_t& newOffset) const override;
  // The step depends on the sequence at the caret: with F0 9F 98 80 at offset 10, the next item
  // starts at 14.
  bool GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;
  KOV_CONVERTER_CLASS(TUTF8CodePointConverter)
};

// ---------------------------------------------------------------------------
// Dates and times, shown and read in the regional forms.
class TDateTimeConverterBase : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TByteOrders SupportedByteOrders() const override { return boBoth; }
  // Follows ReversedGroups, so a type with another layout overrides that list and not this method.
  // The group sizes have to add up to TypeSize.
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  // TryToText gets a bare pointer without a length, so at least TypeSize bytes must be present
  // before it is called.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;

 protected:
  // The groups of bytes that big endian reverses one by one (one group covering
  // the whole item unless a type says otherwise).
  virtual std::vector<int> ReversedGroups() const { return {TypeSize()}; }
  // The text of exactly TypeSize bytes; false when they form no value.
  virtual bool TryToText(const uint8_t* bytes, String& text) const = 0;
  // The TypeSize bytes of a text; false when it forms no value.
  virtual bool TryFromText(const String& text, uint8_t* bytes) const = 0;
};

// Suits types that big endian reverses as a whole. The constructor and both text hooks are only
// declared, so each new use also needs their definitions.
#define KOV_DATE_CONVERTER(Name, Size)                                     \
  class Name : public TDateTimeConverterBase {                             \
   public:                                                                 \
    Name();                                                                \
    int32_t TypeSize() const override { return Size; }                     \
                                                                           \
   protected:                                                              \
    bool TryToText(const uint8_t* bytes, String& text) const override;     \
    bool TryFromText(const String& text, uint8_t* bytes) const override;   \
    KOV_CONVERTER_CLASS(Name)                                              \
  };
// The DOS types are packed bit fields: 12:30:10 is 12 << 11 | 30 << 5 | 5, or 63C5, stored as C5
// 63. Seconds are halved, so odd ones can't be kept.
KOV_DATE_CONVERTER(TOLETIMEConverter, 8)
KOV_DATE_CONVERTER(TDOSDateConverter, 2)
KOV_DATE_CONVERTER(TDOSTimeConverter, 2)
KOV_DATE_CONVERTER(TTime32_tConverter, 4)
KOV_DATE_CONVERTER(TTime64_tConverter, 8)
#undef KOV_DATE_CONVERTER

// Big endian reverses each 4-byte half in place; the low half stays first.
class TFILETIMEConverter : public TDateTimeConverterBase {
 public:
  TFILETIMEConverter();
  int32_t TypeSize() const override { return 8; }

 protected:
  // Bytes 01 02 03 04 05 06 07 08 become 04 03 02 01 08 07 06 05, so the halves don't trade
  // places.
  std::vector<int> ReversedGroups() const override { return {4, 4}; }
  bool TryToText(const uint8_t* bytes, String& text) const override;
  bool TryFromText(const String& text, uint8_t* bytes) const override;
  KOV_CONVERTER_CLASS(TFILETIMEConverter)
};

// The time word, then the date word; big endian reverses each word.
class TDOSTimeDateConverter : public TDateTimeConverterBase {
 public:
  TDOSTimeDateConverter();
  int32_t TypeSize() const override { return 4; }

 protected:
  // Bytes 01 02 03 04 become 02 01 04 03. A single group of four would also swap the words, and
  // the date would be read as the time.
  std::vector<int> ReversedGroups() const override { return {2, 2}; }
  bool TryToText(const uint8_t* bytes, String& text) const override;
  bool TryFromText(const String& text, uint8_t* bytes) const override;
  KOV_CONVERTER_CLASS(TDOSTimeDateConverter)
};

// ---------------------------------------------------------------------------
class TBinaryConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TBinaryConverter();
  int32_t TypeSize() const override { return 1; }
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
  KOV_CONVERTER_CLASS(TBinaryConverter)
};

// Data1 to Data3 little endian, Data4 as stored; big endian reverses Data1,
// Data2 and Data3 each in place.
class TGUIDConverter : public TFixedWidthDataTypeConverter {
 public:
  using TFixedWidthDataTypeConverter::BytesToStr;
  TGUIDConverter();
  int32_t TypeSize() const override { return 16; }
  TByteOrders SupportedByteOrders() const override { return boBoth; }
  // Little endian stores 00112233-4455-6677-8899-AABBCCDDEEFF as 33 22 11 00 55 44 77 66 88 99 and
  // so on; in big endian the bytes follow the order of the text.
  void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const override;
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
  KOV_CONVERTER_CLASS(TGUIDConverter)
};

// ---------------------------------------------------------------------------
// The built-in rows in the order the options dialog offers them.
using TDataTypeConverterFactory = std::unique_ptr<TDataTypeConverter> (*)();
// Each entry is a plain function whose unique_ptr result belongs to the caller. The list itself is
// only lent, by const reference.
const std::vector<TDataTypeConverterFactory>& BuiltInDataTypeConverters();
