/*
 * Turns a byte range of the editor's document into text records, either Motorola S-records or
 * Intel HEX. The shared export routine checks the range, reads the document in chunks and cuts
 * them into records; the format says where a record must end at the latest and appends the
 * finished text. S-records take their type, address width and limits from a row of a static table.
 * The Intel formats remember the last upper address, so the text for a record depends on the
 * records before it.
 */
#include <algorithm>
#include <cmath>

#include "tools/ToolsStrings.h"
#include "tools/XmHexExporter.h"
#include "tools/XmRecordChecksums.h"

// The enumerators only: the namespace's TXmEncoding would clash with the
// data layer's in the next files of a unity batch.
using enum XmHexExporter::TXmEncoding;

namespace {

// A size in binary units with up to two decimals ("64 KiB", "1.5 MiB").
String ByteSizeText(int64_t size) {
  if (size < 1024) return Format(L"%d bytes", {size});
  static const wchar_t* units[] = {L"KiB", L"MiB", L"GiB", L"TiB", L"PiB", L"EiB"};
  double v = static_cast<double>(size);
  int u = -1;
  // From 1024 on the loop runs at least once, so u is a valid index afterwards; the test u < 5
  // stops it at the last unit.
  while (v >= 1024 && u < 5) {
    v /= 1024;
    ++u;
  }
  // Trailing zeros go first, then a bare point: "1.50" becomes "1.5" and "64.00" becomes "64". The
  // point also stops the loop, so "100.00" keeps the zeros of its whole part.
  String n = Format(L"%.2f", {v});
  while (!n.empty() && n.back() == L'0') n.pop_back();
  if (!n.empty() && n.back() == L'.') n.pop_back();
  return n + L" " + units[u];
}

// Appends digits for the bytes, two per byte.
inline wchar_t* PutHex(wchar_t* p, uint8_t v) {
  p[0] = kHexDigits[v >> 4];
  p[1] = kHexDigits[v & 15];
  return p + 2;
}

}  // namespace

// A rejected value throws before the assignment, so the old block size stays in force.
void TXmHexDataExporter::SetBlockSize(int32_t value) {
  if (value < MinBlockSize()) throw EHexExporterError(LoadStr(SBlockSizeBelowMin), {value, MinBlockSize()});
  if (value > MaxBlockSize()) throw EHexExporterError(LoadStr(SBlockSizeAboveMax), {value, MaxBlockSize()});
  blockSize_ = value;
}

void TXmHexDataExporter::ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) {
  // EndOffset is the last byte of the range, not one past it: 0 to 15 gives 16. An EndOffset of
  // StartOffset - 1 is an empty range and gives no data records.
  const int64_t size = EndOffset - StartOffset + 1;
  // The records carry absolute offsets, so the end of the range must lie
  // inside the format's address space too, not only its size.
  if (size > MaxFileSize() || EndOffset >= MaxFileSize() || StartOffset < 0)
    throw EHexExporterError(LoadStr(SMaxFileSizeExceeded), {ByteSizeText(MaxFileSize()), GetFormatName()});
  if (!stream || !HexEdit || !HexEdit->Stream()) return;
  // Built before the stream is emptied, so that an exception from here leaves the old content of
  // the target in place.
  TRun run(this, StartOffset, EndOffset + 1);
  stream->SetSize(0);
  stream->SetPosition(0);
  BeginExport();
  if (writeBOM) {
    const auto bom = GetBOM(encoding);
    if (!bom.empty()) stream->WriteBuffer(bom.data(), static_cast<int64_t>(bom.size()));
  }
  const String header = HeaderRecord();
  if (!header.empty()) WriteString(stream, header + L"\r\n", encoding);

  // 128 KiB rounded up to whole blocks, or the whole range if that is smaller. A block size of 100
  // gives 1311 * 100 = 131100 bytes.
  const int64_t chunk = std::min<int64_t>((131072 + blockSize_ - 1) / blockSize_ * blockSize_, size);
  std::vector<uint8_t> buffer(static_cast<size_t>(std::max<int64_t>(chunk, 0)));
  int64_t pos = StartOffset;
  const int64_t end = EndOffset + 1;
  String text;
  while (pos < end) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(chunk, end - pos));
    ReadDocument(pos, buffer.data(), n);
    text.clear();
    int64_t a = pos;
    const int64_t blockEnd = pos + n;
    while (a < blockEnd) {
      // Records end at multiples of the block size, not at multiples counted from the start. With
      // a block size of 16 and a start of 0x13, the first record holds 13 bytes and the next
      // begins at 0x20.
      const int64_t recordEnd = std::min({(a / blockSize_ + 1) * blockSize_, blockEnd, RecordLimit(a)});
      AppendDataRecord(text, buffer.data() + (a - pos), a, static_cast<int32_t>(recordEnd - a));
      text += L"\r\n";
      a = recordEnd;
    }
    WriteString(stream, text, encoding);
    pos = blockEnd;
    // Leaving here keeps the records written so far, but skips EndExport and the end record.
    if (!run.Update(pos)) return;
  }
  EndExport();
  run.CloseProgress();
  const String endRecord = EndRecord();
  if (!endRecord.empty()) WriteString(stream, endRecord + L"\r\n", encoding);
}

// An S-record: type, count of address, data and checksum bytes, address,
// data, checksum.
void TXmSRecordsExporter::AppendDataRecord(String& out, const uint8_t* data, int64_t address, int32_t count) {
  uint8_t header[5];
  const int addressBytes = row_.AddressBytes;
  // The count includes the address and the checksum but not itself: 16 data bytes with a 2-byte
  // address give 16 + 2 + 1 = 0x13. The sum has to fit in one byte.
  header[0] = static_cast<uint8_t>(count + addressBytes + 1);
  for (int i = 0; i < addressBytes; ++i)
    header[1 + i] = static_cast<uint8_t>(address >> (8 * (addressBytes - 1 - i)));
  const size_t old = out.size();
  // Two characters for "S" and the type, then two digits each for count, address, data and
  // checksum bytes. 16 data bytes with a 2-byte address make 2 + 2 * 20 = 42 characters.
  out.resize(old + 2 + 2 * static_cast<size_t>(addressBytes + count + 2));
  wchar_t* p = out.data() + old;
  *p++ = L'S';
  *p++ = row_.Type;
  for (int i = 0; i <= addressBytes; ++i) p = PutHex(p, header[i]);
  for (int32_t i = 0; i < count; ++i) p = PutHex(p, data[i]);
  PutHex(p, SRecordChecksum(header, static_cast<size_t>(addressBytes) + 1, data, static_cast<size_t>(count)));
}

String TXmSRecordsExporter::DataRecord(const uint8_t* data, int64_t address, int32_t count) {
  String s;
  AppendDataRecord(s, data, address, count);
  return s;
}

const TSRecordFormatRow& SRecordFormatRow(TSRecordFormat Format) {
  // The enumerator's value is the index, so the rows must keep the order of TSRecordFormat. Each
  // size limit is what the address bytes can reach, such as 65536 for two. The fixed end records
  // follow the usual checksum rule: 03 + 00 + 00 is 03, and FF - 03 is FC.
  static const TSRecordFormatRow kRows[] = {
      {L'1', 2, L"S9030000FC", 65536, SS19Filter, SS19Name},
      {L'2', 3, L"S804000000FB", 16777216, SS28Filter, SS28Name},
      {L'3', 4, L"S70500000000FA", 4294967296LL, SS37Filter, SS37Name},
  };
  return kRows[static_cast<size_t>(Format)];
}

String TXmSRecordsExporter::GetFilter() { return LoadStr(row_.FilterText); }
String TXmSRecordsExporter::GetFormatName() { return LoadStr(row_.NameText); }

// The offset field of a record has 16 bits, so a record must stop before its offset would wrap. At
// offset 0xFFF8 the limit is 8 bytes further on.
int64_t TXmIntelHexExporter::RecordLimit(int64_t address) { return address + (0x10000 - RecordOffset(address)); }

void TXmIntelHexExporter::AppendIntelRecord(String& out, const uint8_t* data, uint32_t offset, int32_t count,
                                            uint8_t type) {
  const uint8_t header[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(offset >> 8),
                             static_cast<uint8_t>(offset), type};
  const size_t old = out.size();
  // The 11 characters are the colon, eight header digits and two checksum digits.
  out.resize(old + 11 + 2 * static_cast<size_t>(count));
  wchar_t* p = out.data() + old;
  *p++ = L':';
  for (uint8_t b : header) p = PutHex(p, b);
  for (int32_t i = 0; i < count; ++i) p = PutHex(p, data[i]);
  PutHex(p, IntelChecksum(header, 4, data, static_cast<size_t>(count)));
}

// A data record, preceded by an extended address record when the upper part
// of the address changes (the 20- and 32-bit formats).
void TXmIntelHexExporter::AppendDataRecord(String& out, const uint8_t* data, int64_t address, int32_t count) {
  const int32_t upper = UpperAddress(address);
  // The extended record has offset 0 and carries the upper part high byte first. It must precede
  // the data record, since it applies to the records after it.
  if (upper != LastUpperAddress) {
    const uint8_t value[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
    AppendIntelRecord(out, value, 0, 2, UpperAddressType());
    out += L"\r\n";
    LastUpperAddress = upper;
  }
  AppendIntelRecord(out, data, RecordOffset(address), count, 0);
}

// This updates LastUpperAddress too: the result may hold two lines, and a repeated call for the
// same address then gives only the data record.
String TXmIntelHexExporter::DataRecord(const uint8_t* data, int64_t address, int32_t count) {
  String s;
  AppendDataRecord(s, data, address, count);
  return s;
}

String TXm16BitIntelHexExporter::GetFilter() { return LoadStr(SIntelHex16Filter); }
String TXm20BitIntelHexExporter::GetFilter() { return LoadStr(SIntelHex20Filter); }
String TXm32BitIntelHexExporter::GetFilter() { return LoadStr(SIntelHex32Filter); }
String TXm16BitIntelHexExporter::GetFormatName() { return LoadStr(SIntelHex16Name); }
String TXm20BitIntelHexExporter::GetFormatName() { return LoadStr(SIntelHex20Name); }
String TXm32BitIntelHexExporter::GetFormatName() { return LoadStr(SIntelHex32Name); }
