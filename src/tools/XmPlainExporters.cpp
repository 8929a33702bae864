/*
 * Writes the bytes of a range without view markup: raw, as hex digits or as decoded text.
 * ExportToStream empties the stream, adds the byte order mark if asked and hands the range block
 * by block to the subclass's WriteBlock. BlockBytes derives the block size from RowBytes, and
 * because blocks end on row boundaries counted from address 0, WriteBlock can break lines without
 * remembering anything from the block before.
 */
#include <algorithm>
#include <vector>

#include "tools/ToolsStrings.h"
#include "tools/XmHexExporter.h"

using namespace XmHexExporter;

namespace {
constexpr int32_t BlockTarget = 131072;
constexpr wchar_t HexDigits[] = L"0123456789ABCDEF";
}  // namespace

int32_t TXmPlainExporter::BlockBytes() {
  // Rounds the target down to whole rows, but never below one row: rows of 10 bytes give 131070,
  // rows of 200000 bytes give 200000.
  const int32_t row = std::max(1, RowBytes());
  return std::max(1, BlockTarget / row) * row;
}

void TXmPlainExporter::ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) {
  if (!stream || !HexEdit || !HexEdit->Stream()) return;
  TRun run(this, StartOffset, EndOffset + 1);
  stream->SetSize(0);
  stream->SetPosition(0);
  if (writeBOM) {
    const auto bom = GetBOM(encoding);
    if (!bom.empty()) stream->WriteBuffer(bom.data(), static_cast<int64_t>(bom.size()));
  }
  const int64_t block = BlockBytes();
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  // Blocks end on multiples of the block size, so every block but the
  // range's first and last holds whole rows of the view.
  for (int64_t at = StartOffset; at <= EndOffset;) {
    // The end is the next multiple of block above at, so count never exceeds the buffer. A range
    // from 256 with blocks of 131072 reads 130816 bytes first and whole blocks after that.
    const int64_t end = std::min(EndOffset + 1, (at / block + 1) * block);
    const auto count = static_cast<int32_t>(end - at);
    ReadDocument(at, buffer.data(), count);
    WriteBlock(stream, encoding, buffer.data(), at, count);
    at = end;
    if (!run.Update(at)) return;
  }
}

// --- Raw data ---------------------------------------------------------------------
String TXmRawDataExporter::GetFilter() { return LoadStr(SRawDataFilter); }
String TXmRawDataExporter::GetFormatName() { return LoadStr(SRawDataName); }

void TXmRawDataExporter::WriteBlock(TStream* stream, TXmExportEncoding, const uint8_t* data, int64_t,
                                    int32_t count) {
  stream->WriteBuffer(data, count);
}

// --- Hexadecimal values --------------------------------------------------------------
String TXmHexValuesExporter::GetFilter() { return LoadStr(STextFilter); }
String TXmHexValuesExporter::GetFormatName() { return LoadStr(SHexValuesName); }
int32_t TXmHexValuesExporter::RowBytes() { return std::max(1, HexEdit ? HexEdit->BytesPerRow() : 16); }

void TXmHexValuesExporter::WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data,
                                      int64_t offset, int32_t count) {
  const int64_t row = RowBytes();
  const int64_t group = std::max(1, HexEdit->ByteGroupSize());
  const TExportOffsetBase base = HexEdit->OffsetBase();
  const int digits = HexEdit->OffsetDigits();
  String text;
  text.reserve(static_cast<size_t>(count) * 3 + static_cast<size_t>(count / row + 1) * (digits + 4));
  for (int64_t i = 0; i < count;) {
    const int64_t at = offset + i;
    // Lines break at addresses divisible by row, not at a distance from the start. With 16 bytes
    // per row, a range from 0x13 begins with a line of 13 bytes.
    const int64_t lineEnd = std::min<int64_t>(count, i + (row - at % row));
    if (Offsets) text += UpperCase(HexEdit->FormatOffset(at, base, digits)) + L": ";
    for (int64_t j = i; j < lineEnd; ++j) {
      // Groups are counted by address too; the test against i keeps a space from opening the line.
      if (j > i && (offset + j) % group == 0) text += L' ';
      text += HexDigits[data[j] >> 4];
      text += HexDigits[data[j] & 15];
    }
    text += L"\r\n";
    i = lineEnd;
  }
  WriteString(stream, text, encoding);
}

// --- Decoded text ----------------------------------------------------------------------
String TXmDecodedTextExporter::GetFilter() { return LoadStr(STextFilter); }
String TXmDecodedTextExporter::GetFormatName() { return LoadStr(SDecodedTextName); }
int32_t TXmDecodedTextExporter::RowBytes() {
  // Without line breaks any split will do, and a row of 1 gives blocks of the full target size.
  return LineBreaks ? std::max(1, HexEdit ? HexEdit->BytesPerRow() : 16) : 1;
}

void TXmDecodedTextExporter::WriteBlock(TStream* stream, TXmExportEncoding encoding, const uint8_t* data,
                                        int64_t offset, int32_t count) {
  const String chars = HexEdit->BytesToText(data, count);
  if (!LineBreaks) {
    WriteString(stream, chars, encoding);
    return;
  }
  const int64_t row = RowBytes();
  String text;
  text.reserve(chars.size() + static_cast<size_t>(count / row + 2) * 2);
  for (int64_t i = 0; i < count;) {
    const int64_t lineEnd = std::min<int64_t>(count, i + (row - (offset + i) % row));
    // Byte positions serve as character positions here, so BytesToText has to return one character
    // per byte.
    text.append(chars, static_cast<size_t>(i), static_cast<size_t>(lineEnd - i));
    text += L"\r\n";
    i = lineEnd;
  }
  WriteString(stream, text, encoding);
}
