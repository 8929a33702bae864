/*
 * Writes a byte range of the document as an array declaration in the source code of several
 * languages. The shared export routine builds the comment, declaration and footer, computes the
 * exact size of the output, allocates the stream once and then fills it block by block. The
 * language classes supply the pieces: how a byte is written, the declaration with its indent, and
 * the footer. The size computation and the writing loop must place separators and line ends by the
 * same rules, or the allocated size no longer matches the text.
 */
#include <algorithm>

#include "foundation/XmProgress.h"
#include "tools/ToolsStrings.h"
#include "tools/XmHexExporter.h"
#include "tools/XmToolFiles.h"

// The enumerators only: the namespace's TXmEncoding would clash with the
// data layer's in the next files of a unity batch.
using enum XmHexExporter::TXmEncoding;

namespace {
String Hex2(uint8_t v) { return String{kHexDigits[v >> 4], kHexDigits[v & 15]}; }
// A tab counts as four columns wherever it stands, which is exact for tabs at the start of a line.
int DisplayWidth(const String& s) {
  int w = 0;
  for (wchar_t c : s) w += c == L'\t' ? 4 : 1;
  return w;
}
}  // namespace

// The text is split into lines; the first gets the prefix first, the others later, and last closes
// the final line. With a single line, first and last both apply to it.
String TXmSourceCodeExporter::BlockComment(const String& text, const String& first, const String& later,
                                           const String& last) {
  TStringList lines;
  lines.SetText(text);
  String r;
  for (int i = 0; i < lines.Count(); ++i) {
    r += (i == 0 ? first : later) + lines[i];
    if (i == lines.Count() - 1) r += last;
    r += L"\r\n";
  }
  return r;
}

int TXmSourceCodeExporter::ItemsPerLine() {
  String indent;
  // Called only for the indent it sets; the count of 1 and the returned text do not matter.
  Declaration(1, indent);
  const int w = MaxCol - DisplayWidth(indent) - static_cast<int>(LinePrefix().size() + LineSuffix().size() +
                                                                 LineContinuation().size());
  const String item = FormatByte(255);
  const int inner = static_cast<int>((item + Separator(false)).size());
  const int last = static_cast<int>((item + Separator(true)).size());
  // The last item of a line has its own separator, so its width is taken off first. With w = 76,
  // inner = 6 and last = 5 this gives 71 / 6 + 1 = 12 items, which take 11 * 6 + 5 = 71 columns; a
  // 13th would need 77. The minimum of 1 covers very narrow lines and keeps the result usable as a
  // divisor.
  return std::max(1, (w - last) / inner + 1);
}

void TXmSourceCodeExporter::ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) {
  const int64_t size = EndOffset - StartOffset + 1;
  if (size > INT32_MAX) throw EHexExporterError(LoadStr(SSourceCodeTooLarge));
  if (!stream || !HexEdit || !HexEdit->Stream()) return;
  stream->SetSize(0);
  stream->SetPosition(0);
  // The lock and the check for unreadable data come first; the progress run
  // over the output positions opens once the size is known.
  TRun run(this, 0, 0);
  // Closes only the progress display; run itself lives until the function returns.
  run.CloseProgress();
  BeginExport();

  const wchar_t baseChar = HexEdit->OffsetBase() == TExportOffsetBase::Hex   ? L'h'
                           : HexEdit->OffsetBase() == TExportOffsetBase::Dec ? L'd'
                                                                               : L'o';
  const String c = String(L"(") + baseChar + L"): ";
  auto offsetText = [&](int64_t v) { return HexEdit->FormatOffset(v, HexEdit->OffsetBase(), HexEdit->OffsetDigits()); };
  const String stamp = TimeStamp ? TimeStamp(FileName) : FileOrCurrentTimeText(FileName);
  String header = FileName.empty() ? stamp : FileName + L" (" + stamp + L")";
  header += L"\r\n" + LoadStr(SStartOffsetWord) + c + offsetText(StartOffset) + L", " + LoadStr(SEndOffsetWord) + c +
            offsetText(EndOffset) + L", " + LoadStr(SLengthWord) + c + offsetText(size);
  const String comment = FormatComment(header) + L"\r\n";
  String indent;
  const int32_t count = static_cast<int32_t>(std::max<int64_t>(size, 0));
  // Declaration also fills indent, so it has to run before lineStart is put together.
  const String declaration = Declaration(count, indent) + LineContinuation() + L"\r\n";
  const String footer = Footer() + L"\r\n";
  const int perLine = ItemsPerLine();

  // The exact output size, so the target is allocated once.
  const String lineStart = indent + LinePrefix();
  const String lineEnd = LineSuffix() + LineContinuation() + L"\r\n";
  const String item = FormatByte(0);  // every item has the same width
  // Sizes are counted in bytes of the target encoding, not in characters.
  auto bytesOf = [&](const String& s) { return static_cast<int64_t>(EncodeText(s, encoding).size()); };
  const int64_t fullLines = count / perLine, rest = count % perLine;
  // The final line of the array has no separator after its last item, hence the flag. No items
  // means no line at all, not an empty one.
  auto lineBytes = [&](int64_t items, bool last) {
    if (items == 0) return int64_t(0);
    const int64_t perItem = bytesOf(item), inner = bytesOf(Separator(false));
    return bytesOf(lineStart) + items * perItem + (items - 1) * inner + (last ? 0 : bytesOf(Separator(true))) +
           bytesOf(lineEnd);
  };
  const int64_t bom = writeBOM ? static_cast<int64_t>(GetBOM(encoding).size()) : 0;
  int64_t total = bom + bytesOf(comment) + bytesOf(declaration) + bytesOf(footer);
  // When the items fill their lines exactly, the last full line is the final one. With 12 per
  // line, 24 items are one ordinary and one final line, while 25 are two ordinary lines and a
  // final one with a single item. No items add nothing.
  if (rest == 0 && fullLines > 0)
    total += (fullLines - 1) * lineBytes(perLine, false) + lineBytes(perLine, true);
  else
    total += fullLines * lineBytes(perLine, false) + lineBytes(rest, true);
  if (total > INT32_MAX) throw EHexExporterError(LoadStr(SSourceCodeTooLarge));
  stream->SetSize(total);
  stream->SetPosition(0);

  if (bom) {
    const auto b = GetBOM(encoding);
    stream->WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  }
  WriteString(stream, comment, encoding);
  WriteString(stream, declaration, encoding);
  InitProgress(LoadStr(SExporting), String(), stream->GetPosition(), total, true);
  // Closes the progress on every way out of the function: the normal end, a cancel or an
  // exception.
  struct TProgressCloser {
    ~TProgressCloser() { CloseProgress(); }
  } closer;

  // 128 KiB rounded up to whole lines, so each block starts at column 0; 12 items per line give
  // 10923 * 12 = 131076 bytes. The inner maximum keeps the buffer from being empty when there are
  // no bytes.
  const int64_t block = std::min<int64_t>((131072 + perLine - 1) / perLine * perLine, std::max<int64_t>(count, 1));
  std::vector<uint8_t> buffer(static_cast<size_t>(block));
  String text;
  int64_t index = 0;
  while (index < count) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, count - index));
    ReadDocument(StartOffset + index, buffer.data(), n);
    text.clear();
    for (int32_t i = 0; i < n; ++i, ++index) {
      const int64_t column = index % perLine;
      if (column == 0) text += lineStart;
      text += FormatByte(buffer[static_cast<size_t>(i)]);
      // This test must come before the column test: the last item may also end a full line, and it
      // must not get a separator there.
      if (index == count - 1)
        text += lineEnd;
      else if (column == perLine - 1)
        text += Separator(true) + lineEnd;
      else
        text += Separator(false);
    }
    WriteString(stream, text, encoding);
    // The progress follows the position in the output, not the bytes read. A cancel sets
    // cancelled_ and leaves without the footer and EndExport.
    if (UpdateProgress(LoadStr(SExporting), String(), stream->GetPosition(), true) == prCancelled) {
      cancelled_ = true;
      return;
    }
  }
  WriteString(stream, footer, encoding);
  EndExport();
}

String TXmPascalExporter::FormatByte(uint8_t v) { return L"$" + Hex2(v); }
String TXmPascalExporter::Declaration(int32_t count, String& indent) {
  indent = L"  ";
  // Pascal states the bounds, not the length, so 16 bytes give array[0..15].
  return Format(L"RawData: array[0..%d] of Byte = (", {count - 1});
}
String TXmPascalExporter::GetFilter() { return LoadStr(SPascalFilter); }

String TXmCExporter::FormatByte(uint8_t v) { return L"0x" + Hex2(v); }
String TXmCExporter::Declaration(int32_t count, String& indent) {
  indent = L"\t";
  return Format(L"unsigned char rawData[%d] = {", {count});
}
String TXmCExporter::GetFilter() { return LoadStr(SCFilter); }

String TXmCSharpExporter::Declaration(int32_t, String& indent) {
  indent = L"\t";
  return L"byte[] rawData = {";
}
String TXmCSharpExporter::GetFilter() { return LoadStr(SCSharpFilter); }

// Bytes are signed in Java, so values from 0x80 up need the cast.
String TXmJavaExporter::FormatByte(uint8_t v) { return L"(byte)0x" + Hex2(v); }
String TXmJavaExporter::Declaration(int32_t, String& indent) {
  indent = L"\t";
  return L"byte rawData[] = {";
}
String TXmJavaExporter::GetFilter() { return LoadStr(SJavaFilter); }

String TXmVBNETExporter::FormatByte(uint8_t v) { return L"&H" + Hex2(v); }
String TXmVBNETExporter::Declaration(int32_t, String& indent) {
  indent = L"\t";
  return L"Dim rawData As Byte() = {";
}
String TXmVBNETExporter::GetFilter() { return LoadStr(SVBNETFilter); }

String TXmPureBasicExporter::FormatByte(uint8_t v) { return L"$" + Hex2(v); }
String TXmPureBasicExporter::Declaration(int32_t count, String& indent) {
  indent = L"  ";
  // The constant defined here sizes the array in the footer's structure, and the label DS_RawData
  // is what the footer's pointer refers to. These names must change together.
  return Format(L"#RawDataItemCount = %d\r\n\r\nDataSection\r\n  DS_RawData:", {count});
}
String TXmPureBasicExporter::Footer() {
  // The data stays in the data section; the structure only lays an indexable array over it through
  // the pointer.
  return L"EndDataSection\r\n\r\nStructure RawDataArray\r\n  Items.b[#RawDataItemCount]\r\nEndStructure\r\n\r\n"
         L"Define *rawData.RawDataArray = ?DS_RawData";
}
String TXmPureBasicExporter::GetFilter() { return LoadStr(SPureBasicFilter); }
