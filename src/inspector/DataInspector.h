#pragma once
// Data-type converters (bytes at the caret to text and back) and the data
// inspector model that holds one converter per row.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "inspector/DataInspectorShared.h"
#include "rtl/Classes.h"

using TBytes = std::vector<uint8_t>;

enum TByteOrder : int32_t { boLittleEndian = 0, boBigEndian = 1 };
// Bit 0 little endian, bit 1 big endian.
using TByteOrders = uint8_t;
constexpr TByteOrders ByteOrderSet(TByteOrder o) { return static_cast<TByteOrders>(1u << o); }
constexpr TByteOrders boBoth = ByteOrderSet(boLittleEndian) | ByteOrderSet(boBigEndian);
constexpr bool HasByteOrder(TByteOrders set, TByteOrder o) {
  return o >= 0 && o <= 1 && (set & ByteOrderSet(o)) != 0;
}

enum TIntegerDisplay : int32_t { idDecimal = 0, idHexUpperCase = 1, idHexLowerCase = 2 };

enum TItemNavigation { inFirst = 0, inPrevious = 1, inNext = 2, inLast = 3 };
// Bits 0 to 3.
using TItemNavigations = uint8_t;
constexpr TItemNavigations NavigationSet(TItemNavigation n) { return static_cast<TItemNavigations>(1u << n); }
constexpr TItemNavigations inAll =
    NavigationSet(inFirst) | NavigationSet(inPrevious) | NavigationSet(inNext) | NavigationSet(inLast);

// ---------------------------------------------------------------------------
// Errors.
KOV_DECLARE_EXCEPTION(EDataTypeConverterError, Exception);
KOV_DECLARE_EXCEPTION(EDTCInitFailed, EDataTypeConverterError);
KOV_DECLARE_EXCEPTION(EDTCInvalidCall, EDataTypeConverterError);

class EDTCInvalidConversion : public EDataTypeConverterError {
 public:
  using EDataTypeConverterError::EDataTypeConverterError;
  // A message with a reason the inspector shows beside the invalid row.
  EDTCInvalidConversion(std::wstring_view fmt, String reason, std::initializer_list<TVarRec> args)
      : EDataTypeConverterError(fmt, args), InvalidityReason(std::move(reason)) {}
  String InvalidityReason;
};

// An item index outside the bytes given.
KOV_DECLARE_EXCEPTION(EDTCArgumentOutOfRange, Exception);

// The standard messages for bytes and text that do not form a value.
[[noreturn]] void RaiseInvalidBytes(const TBytes& bytes, const String& typeName);
[[noreturn]] void RaiseInvalidText(const String& text, const String& typeName);
// Bytes as upper-case hex pairs joined by single blanks.
String HexPairs(const TBytes& bytes);
// "Little Endian", "Big Endian", or empty for another value.
String ByteOrderName(int32_t order);

// ---------------------------------------------------------------------------
// The document's single-byte character set as the AnsiChar row uses it. The
// main window hands over an adapter of the document's encoding object.
class TSingleByteEncoding {
 public:
  virtual ~TSingleByteEncoding() = default;
  // The UTF-16 units of the bytes.
  virtual String GetString(const TBytes& bytes) const = 0;
  // The bytes of the text; characters the set lacks give no byte.
  virtual TBytes GetBytes(std::wstring_view text) const = 0;
};

// ---------------------------------------------------------------------------
class TDataTypeConverter : public TObject {
 public:
  TDataTypeConverter() = default;
  TDataTypeConverter(const TDataTypeConverter&) = delete;
  TDataTypeConverter& operator=(const TDataTypeConverter&) = delete;

  int32_t ItemCount = 1;
  String TypeName;

  // A new object of the same class with the same settings.
  std::unique_ptr<TDataTypeConverter> Clone() const;
  // Copies TypeName and ItemCount; subclasses copy their own fields.
  virtual void Assign(const TDataTypeConverter& source);

  virtual TByteOrders SupportedByteOrders() const { return 0; }
  // Little endian leaves the bytes alone; big endian turns them into (and
  // back from) the little-endian order the conversions use. An order the
  // type does not support raises EDTCInvalidCall.
  virtual void ChangeByteOrder(TBytes& bytes, int32_t byteOrder) const;

  virtual int64_t GetItemOffset(int64_t baseOffset, int32_t itemIndex) const;
  virtual void GetItemIndexRange(int64_t byteCount, int32_t& first, int32_t& last) const;
  virtual bool IsItemIndexInRange(int64_t byteCount, int32_t itemIndex) const;
  virtual void BytesToStr(String& str, const TBytes& bytes, int32_t itemIndex, TIntegerDisplay display,
                          int32_t& byteCount) const;
  // The text of the value that starts at bytes[0] (little endian, at most
  // TypeSize bytes); byteCount is the number of bytes it occupies, 0 unless
  // a type says otherwise when the bytes form no value.
  virtual void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const = 0;
  virtual bool IsVariableWidth() const = 0;
  virtual TItemNavigations SupportedNavigation() const = 0;
  virtual int32_t TypeSize() const = 0;

  // Stream offset of the first, previous, next or last item on the grid that
  // passes through the caret. `data` is the byte window, `position` the
  // caret's index in it. False when there is no such item.
  virtual bool GetFirstItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                                  int64_t& newOffset) const = 0;
  virtual bool GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                                     int64_t& newOffset) const = 0;
  virtual bool GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                                 int64_t& newOffset) const = 0;
  virtual bool GetLastItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                                 int64_t& newOffset) const = 0;

  // The value's bytes in little-endian order.
  virtual void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const = 0;
  virtual int32_t StaticSize() const;

 protected:
  virtual TDataTypeConverter* NewInstance() const = 0;
  // Raises EDTCInvalidCall for an operation of fixed-width types only.
  void CheckFixedWidth(const wchar_t* operation) const;
  [[noreturn]] void InvalidBytes(const TBytes& bytes) const { RaiseInvalidBytes(bytes, TypeName); }
  [[noreturn]] void InvalidText(const String& text) const { RaiseInvalidText(text, TypeName); }
};

// Each concrete class gets its virtual constructor through this.
#define KOV_CONVERTER_CLASS(Name) \
 protected:                       \
  TDataTypeConverter* NewInstance() const override { return new Name(); }

class TFixedWidthDataTypeConverter : public TDataTypeConverter {
 public:
  using TDataTypeConverter::BytesToStr;
  bool IsVariableWidth() const override { return false; }
  TItemNavigations SupportedNavigation() const override { return inAll; }
  bool GetFirstItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                          int64_t& newOffset) const override;
  bool GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                             int64_t& newOffset) const override;
  bool GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;
  bool GetLastItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;

 protected:
  bool ItemInStream(int64_t offset, int64_t streamSize) const;
  // True (and the caret as the offset) for a type that claims no width.
  bool HasNoWidth(int64_t caretOffset, int64_t& newOffset) const;
};

class TVariableWidthDataTypeConverter : public TDataTypeConverter {
 public:
  using TDataTypeConverter::BytesToStr;
  bool IsVariableWidth() const override { return true; }
  TItemNavigations SupportedNavigation() const override { return NavigationSet(inNext); }
  bool GetFirstItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                          int64_t& newOffset) const override;
  bool GetPreviousItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                             int64_t& newOffset) const override;
  bool GetNextItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;
  bool GetLastItemOffset(const TBytes& data, int32_t position, int64_t caretOffset, int64_t streamSize,
                         int64_t& newOffset) const override;
};

// ---------------------------------------------------------------------------
// The cached conversion of one row.
class TConvertedData : public TObject {
 public:
  TConvertedData(bool needsUpdate, bool isValid, String invalidityReason, String dataAsStr, int32_t byteCount)
      : NeedsUpdate(needsUpdate),
        IsValid(isValid),
        InvalidityReason(std::move(invalidityReason)),
        DataAsStr(std::move(dataAsStr)),
        ByteCount(byteCount) {}
  bool NeedsUpdate;
  bool IsValid;
  String InvalidityReason;
  String DataAsStr;
  int32_t ByteCount;
};

// The rows of the inspector: one converter each, applied to the byte window
// around the caret, converted lazily when a row is read.
class TDataInspector : public TObject {
 public:
  TDataInspector();
  ~TDataInspector() override;

  TNotifyEvent OnChange;
  // Asked to store an edited value, found at Data()[Position()...]; false
  // refuses it. Unassigned means consent.
  std::function<bool(TObject* sender)> OnWriteData;

  // Appends a copy of the converter; the caller keeps its own object.
  void AddDataTypeConverter(const TDataTypeConverter& converter);
  void ClearDataTypeConverters();
  int GetDataTypeConverterCount() const { return converters_.Count(); }

  TByteOrder GetByteOrder() const { return byteOrder_; }
  void SetByteOrder(TByteOrder value);
  TIntegerDisplay GetIntegerDisplay() const { return integerDisplay_; }
  void SetIntegerDisplay(TIntegerDisplay value);
  // A copy of the window and the caret's index in it.
  void SetData(const TBytes& bytes, int32_t position);
  const TBytes& Data() const { return data_; }
  int32_t Position() const { return position_; }
  int32_t MaxTypeSize() const { return maxTypeSize_; }
  // Not owned; handed to every AnsiChar row.
  void SetAnsiCharEncoding(const TSingleByteEncoding* encoding);
  const TSingleByteEncoding* AnsiCharEncoding() const { return encoding_; }

  String GetDataAsStr(int index);
  // Parses the text with the row's converter (its error passes to the caller
  // before anything changes), puts the bytes into the window at the caret and
  // asks OnWriteData; a refusal restores the window.
  void SetDataAsStr(int index, const String& text);
  bool GetDataAsStrNeedsUpdate(int index) const;
  int32_t GetConvertedDataByteCount(int index);
  bool GetConvertedDataIsValid(int index);
  String GetConvertedDataInvalidityReason(int index);
  TDataTypeConverter* GetDataTypeConverters(int index) const;
  String GetTypeNames(int index) const;

 private:
  void ResetConvertedData();
  void UpdateConvertedData(int index);
  TConvertedData& Entry(int index) const;
  void Changed();

  TByteOrder byteOrder_ = boLittleEndian;
  TStringList converters_;
  std::vector<std::unique_ptr<TConvertedData>> converted_;
  int32_t maxTypeSize_ = 0;
  TBytes data_;
  int32_t position_ = 0;
  const TSingleByteEncoding* encoding_ = nullptr;
  TIntegerDisplay integerDisplay_ = idDecimal;
};
