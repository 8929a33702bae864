#pragma once
// What the exporters read of a hex edit control: its data (as a tool source)
// and the layout, offset base, character map, colours and font of its view.
// The control adapts itself to this; TPlainExportView is a self-contained
// view over a stream with the control's text rules.
#include <array>

#include "tools/XmToolSource.h"

enum class TExportOffsetBase { Hex, Dec, Oct };
enum class TExportColumns { HexAndText, Text, Hex };

class TExportHexView : public TToolDataSource {
 public:
  virtual int BytesPerRow() = 0;
  virtual int ByteGroupSize() = 0;
  virtual TExportColumns VisibleColumns() = 0;
  virtual TExportOffsetBase OffsetBase() = 0;
  virtual int OffsetDigits() = 0;
  // Offset text in a base with at least minDigits digits, "-" for negatives.
  virtual String FormatOffset(int64_t offset, TExportOffsetBase base, int minDigits) = 0;
  // Hex groups of ByteGroupSize, phase taken from offset. flags 1 keeps the
  // trailing separator, 2 gives blanks of the same width.
  virtual String BytesToHexText(const uint8_t* data, int64_t offset, int count, int flags) = 0;
  // Characters of the bytes through the display character map.
  virtual String BytesToText(const uint8_t* data, int count) = 0;
  virtual uint32_t BackgroundColor() = 0;  // 0x00BBGGRR
  virtual uint32_t FontColor() = 0;
  virtual uint32_t OffsetColor() = 0;
  virtual String FontName() = 0;
  virtual int FontSize() = 0;  // points
};

class TPlainExportView : public TExportHexView {
 public:
  explicit TPlainExportView(TStream* stream) : source_(stream) {
    for (int i = 0; i < 256; ++i) CharMap[i] = i >= 0x20 && i < 0x7F ? static_cast<wchar_t>(i) : L'.';
  }
  TStream* Stream() override { return source_.Stream(); }
  bool LockAll(bool forWrite) override { return source_.LockAll(forWrite); }
  void Unlock() override { source_.Unlock(); }
  std::vector<TSection> UnreadableSections(int64_t start, int64_t count) override {
    return source_.UnreadableSections(start, count);
  }
  int64_t MaxSize() override { return source_.MaxSize(); }

  int BytesPerRow() override { return RowBytes; }
  int ByteGroupSize() override { return GroupSize; }
  TExportColumns VisibleColumns() override { return Columns; }
  TExportOffsetBase OffsetBase() override { return Base; }
  int OffsetDigits() override { return Digits; }
  String FormatOffset(int64_t offset, TExportOffsetBase base, int minDigits) override;
  String BytesToHexText(const uint8_t* data, int64_t offset, int count, int flags) override;
  String BytesToText(const uint8_t* data, int count) override;
  uint32_t BackgroundColor() override { return Background; }
  uint32_t FontColor() override { return Foreground; }
  uint32_t OffsetColor() override { return OffsetForeground; }
  String FontName() override { return Font; }
  int FontSize() override { return PointSize; }

  int RowBytes = 16;
  int GroupSize = 1;
  TExportColumns Columns = TExportColumns::HexAndText;
  TExportOffsetBase Base = TExportOffsetBase::Hex;
  int Digits = 8;
  bool LowerCaseHex = false;
  std::array<wchar_t, 256> CharMap;
  uint32_t Background = 0xFFFFFF, Foreground = 0x000000, OffsetForeground = 0x800000;
  String Font = L"Courier New";
  int PointSize = 10;

 private:
  TStreamToolSource source_;
};
