/*
 * Renders a range of the hex view as plain text, HTML, RTF or TeX. WriteView drives the export:
 * byte order mark, document header, column heading, rows in blocks and footer, then the header
 * once more with the body's size known. The formats shape the result through EscapeChar, the Wrap
 * methods, DocumentHeader and DocumentFooter; plain text is escaped first and only then wrapped in
 * markup. One pass can feed two streams, a text and a native one, which share the rows but have
 * their own header, footer and encoding.
 */
#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

#include "foundation/XmProgress.h"
#include "tools/ToolsStrings.h"
#include "tools/XmAnsiCodec.h"
#include "tools/XmHexExporter.h"
#include "tools/XmToolFiles.h"

// The enumerators only: the namespace's TXmEncoding would clash with the
// data layer's in the next files of a unity batch.
using enum XmHexExporter::TXmEncoding;

namespace {

// Colours hold red in the lowest byte, so shifting by 0, 8 and 16 gives HTML's order of red,
// green, blue: 0x00FF8000 becomes #0080FF.
String HtmlColor(uint32_t c) {
  String s = L"#";
  for (int shift : {0, 8, 16}) {
    const auto v = static_cast<uint8_t>(c >> shift);
    s += kHexDigits[v >> 4];
    s += kHexDigits[v & 15];
  }
  return s;
}

// A colour as three fractions for TeX, always with a full stop.
String TeXColor(uint32_t c) {
  String s;
  for (int shift : {0, 8, 16}) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%1.2g", static_cast<double>((c >> shift) & 0xFF) / 255.0);
    // The decimal sign follows the C locale; a comma would be taken for the separator between two
    // fractions. With stops, 0x000080FF gives 1,0.5,0.
    for (char* p = buf; *p; ++p)
      if (*p == ',') *p = '.';
    if (!s.empty()) s += L',';
    s += Utf8ToString(buf);
  }
  return s;
}

// One output of a WriteView pass. The byte counts are filled in as the parts are written, so that
// the body's size can be found by subtraction.
struct TFlavour {
  TStream* Stream;
  TXmExportEncoding Encoding;
  bool BOM;
  bool IsText;
  int64_t BomBytes = 0, HeaderBytes = 0, FooterBytes = 0;
};

}  // namespace

// --- The rendering engine -------------------------------------------------------
void TXmHexViewExporter::SetExportFormats(TXmExportFormats value) {
  // These two clipboard formats carry text only, so a non-empty request is reduced to efText and
  // an empty one leaves the setting as it was.
  const uint32_t format = GetClipboardFormat();
  if (format == 1 || format == 13) {  // CF_TEXT, CF_UNICODETEXT
    if (value) exportFormats_ = efText;
  } else {
    exportFormats_ = value;
  }
}

// title_ holds the escaped form, so the document headers must insert it as it is; escaping it
// there would escape the escapes.
void TXmHexViewExporter::SetTitle(const String& value) { title_ = EscapeText(value); }

String TXmHexViewExporter::EscapeText(const String& s) {
  String r;
  r.reserve(s.size());
  for (wchar_t c : s) r += EscapeChar(c);
  return r;
}

uint32_t TXmHexViewExporter::GetClipboardFormat() {
#ifdef _WIN32
  if (!clipboardFormatName_.empty()) return RegisterClipboardFormatW(clipboardFormatName_.c_str());
#endif
  return standardClipboardFormat_;
}

void TXmHexViewExporter::ExportToStream(TStream* stream, TXmExportEncoding encoding, bool writeBOM) {
  // Only the text flavour is wanted, which is why the native stream may be null. The previous
  // choice is put back on both ways out, also when WriteView throws.
  const TXmExportFormats saved = exportFormats_;
  exportFormats_ = efText;
  try {
    WriteView(stream, nullptr, encoding, NativeEncoding, writeBOM, HasBOM(NativeEncoding));
  } catch (...) {
    exportFormats_ = saved;
    throw;
  }
  exportFormats_ = saved;
}

String TXmHexViewExporter::HeaderLine() {
  const int digits = HexEdit->OffsetDigits();
  const TExportOffsetBase base = HexEdit->OffsetBase();
  const String label = String(L"Offset(") +
                       (base == TExportOffsetBase::Hex ? L'h' : base == TExportOffsetBase::Dec ? L'd' : L'o') + L")";
  String line(static_cast<size_t>(digits + 2), L' ');
  // Centres the label over the offset digits, but never left of column 0. "Offset(h)" has 9
  // characters: with 16 digits it starts at (16 - 9) / 2 = 3, with 8 digits at 0.
  const size_t at = static_cast<size_t>(std::max(1, (digits - static_cast<int>(label.size())) / 2 + 1) - 1);
  if (line.size() < at + label.size()) line.resize(at + label.size(), L' ');
  line.replace(at, label.size(), label);
  const TExportColumns columns = HexEdit->VisibleColumns();
  if (columns != TExportColumns::Text) {
    const int g = std::max(1, HexEdit->ByteGroupSize());
    const int groups = HexEdit->BytesPerRow() / g;
    for (int i = 0; i < groups; ++i) {
      line += HexEdit->FormatOffset(static_cast<int64_t>(i) * g, base, 2);
      // A group is 2 * g digits wide plus one space, and its offset fills two of those places. For
      // g = 4 that leaves 3 * 2 + 1 = 7 spaces.
      if (i < groups - 1) line += String(static_cast<size_t>((g - 1) * 2 + 1), L' ');
    }
  } else {
    while (!line.empty() && line.back() == L' ') line.pop_back();
  }
  return line;
}

String TXmHexViewExporter::Row(int64_t rowStart, const uint8_t* rowData) {
  const int b = HexEdit->BytesPerRow();
  const int64_t first = std::max(rowStart, StartOffset);
  const int64_t last = std::min(rowStart + b - 1, EndOffset);
  // The row splits into pre bytes before the range, count inside it and post after it, together b.
  // With 16 bytes per row and a range of 0x13 to 0x1C, row 0x10 gives 3, 10 and 3.
  const int pre = static_cast<int>(first - rowStart);
  const int count = static_cast<int>(last - first + 1);
  const int post = static_cast<int>(rowStart + b - 1 - last);
  const TExportColumns columns = HexEdit->VisibleColumns();
  // The gap is escaped like data because TeX would run two plain spaces into one.
  const String gap = EscapeText(L"  ");
  String row = WrapOffset(EscapeText(HexEdit->FormatOffset(rowStart, HexEdit->OffsetBase(), HexEdit->OffsetDigits())));
  if (columns != TExportColumns::Text) {
    // Blanks stand for the bytes outside the range; with the text column
    // beside it, the blanks after the range keep that column aligned.
    const bool blankTail = columns == TExportColumns::HexAndText && post > 0;
    String hex;
    if (pre) hex = HexEdit->BytesToHexText(rowData, rowStart, pre, 1 | 2);
    hex += HexEdit->BytesToHexText(rowData + pre, first, count, blankTail ? 1 : 0);
    if (blankTail) hex += HexEdit->BytesToHexText(rowData, last + 1, post, 2);
    row += gap + WrapHex(EscapeText(hex));
  }
  if (columns != TExportColumns::Hex) {
    // Spaces for the skipped bytes put the first character at its own place in the text column.
    // Nothing follows this column, so the end needs no padding.
    const String text = String(static_cast<size_t>(pre), L' ') + HexEdit->BytesToText(rowData + pre, count);
    row += gap + WrapText(EscapeText(text));
  }
  return row + LineBreak();
}

void TXmHexViewExporter::WriteView(TStream* textStream, TStream* nativeStream, TXmExportEncoding textEncoding,
                                   TXmExportEncoding nativeEncoding, bool textBOM, bool nativeBOM) {
  const int64_t size = EndOffset - StartOffset + 1;
  std::vector<TFlavour> flavours;
  if (exportFormats_ & efText) flavours.push_back({textStream, textEncoding, textBOM, true});
  if (exportFormats_ & efNative) flavours.push_back({nativeStream, nativeEncoding, nativeBOM, false});
  // These checks come before the streams are touched: with an empty range, no format, no document
  // or a chosen format without a stream, old content stays.
  if (size < 1 || flavours.empty() || !HexEdit || !HexEdit->Stream()) return;
  for (const auto& f : flavours)
    if (!f.Stream) return;
  if (size > INT32_MAX) throw EHexExporterError(LoadStr(SExportRangeTooLarge));
  TRun run(this, StartOffset, EndOffset + 1);
  BeginExport();
  for (auto& f : flavours) {
    f.Stream->SetSize(0);
    f.Stream->SetPosition(0);
    if (f.BOM) {
      const auto bom = GetBOM(f.Encoding);
      if (!bom.empty()) f.Stream->WriteBuffer(bom.data(), static_cast<int64_t>(bom.size()));
      f.BomBytes = static_cast<int64_t>(bom.size());
    }
    // The body's size is still unknown, so 0 is passed. HeaderBytes records the length of this
    // version, which the final one has to match.
    f.HeaderBytes = WriteString(f.Stream, DocumentHeader(f.IsText, textEncoding, nativeEncoding, 0), f.Encoding);
  }
  const String header = WrapOffsetHeader(EscapeText(HeaderLine()));
  for (auto& f : flavours) WriteString(f.Stream, header, f.Encoding);

  const int b = std::max(1, HexEdit->BytesPerRow());
  // Rounds up to whole rows so that no row is split between blocks: 16 bytes per row give 8192
  // rows, 10 give 13108 rows or 131080 bytes.
  const int64_t rowsPerBlock = (131072 + b - 1) / b;
  std::vector<uint8_t> buffer(static_cast<size_t>(rowsPerBlock * b));
  const int64_t lastRow = EndOffset / b;
  String text;
  for (int64_t row = StartOffset / b; row <= lastRow; row += rowsPerBlock) {
    const int64_t rowEnd = std::min(lastRow + 1, row + rowsPerBlock);
    // The buffer stands for whole rows, but only bytes of the range are read. With 16 bytes per
    // row and a start of 0x13, the first read goes to buffer position 3, where Row expects it
    // after skipping pre bytes.
    const int64_t from = std::max(row * b, StartOffset), to = std::min(rowEnd * b - 1, EndOffset);
    ReadDocument(from, buffer.data() + (from - row * b), static_cast<int32_t>(to - from + 1));
    text.clear();
    for (int64_t r = row; r < rowEnd; ++r) text += Row(r * b, buffer.data() + (r - row) * b);
    // Rows are formatted once and only encoded separately, so their markup has to suit both
    // flavours.
    for (auto& f : flavours) WriteString(f.Stream, text, f.Encoding);
    // When Update returns false the method leaves at once: the streams keep the rows so far,
    // without the footer and the final header.
    if (!run.Update(to + 1)) return;
  }
  run.CloseProgress();
  for (auto& f : flavours) f.FooterBytes = WriteString(f.Stream, DocumentFooter(f.IsText), f.Encoding);
  // The header again, now that the body's size is known; it keeps its length.
  for (auto& f : flavours) {
    const int64_t end = f.Stream->GetPosition();
    // The size covers the column heading too, and it is right only because the streams were
    // emptied at the start.
    const int64_t body = f.Stream->GetSize() - f.BomBytes - f.HeaderBytes - f.FooterBytes;
    f.Stream->SetPosition(f.BomBytes);
    WriteString(f.Stream, DocumentHeader(f.IsText, textEncoding, nativeEncoding, body), f.Encoding);
    f.Stream->SetPosition(end);
  }
  EndExport();
}

// --- Plain text -------------------------------------------------------------------
String TXmSimpleTextExporter::GetFilter() { return LoadStr(STextFilter); }
String TXmSimpleTextExporter::GetFormatName() { return LoadStr(STextName); }

// --- HTML ---------------------------------------------------------------------------
TXmHTMLExporter::TXmHTMLExporter() {
  FileEncoding = ecUTF8;
  NativeEncoding = ecUTF8;
  clipboardFormatName_ = L"HTML Format";
  standardClipboardFormat_ = 0;
}

String TXmHTMLExporter::EscapeChar(wchar_t c) {
  switch (c) {
    case L'"': return L"&quot;";
    case L'&': return L"&amp;";
    case L'<': return L"&lt;";
    case L'>': return L"&gt;";
    default: return String(1, c);
  }
}

// The part up to the body tag. It is separate from PartB because the clipboard version puts its
// start marker between them, which leaves the style sheet outside the fragment.
String TXmHTMLExporter::PartA(TXmExportEncoding encoding) {
  const bool utf8 = encoding == ecUTF8 || encoding == ecUTF8_BOM;
  const String bg = HtmlColor(HexEdit->BackgroundColor()), offset = HtmlColor(HexEdit->OffsetColor()),
               font = HtmlColor(HexEdit->FontColor());
  return L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
         L"<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
         String(utf8 ? L"UTF-8" : L"UTF-16") +
         L"\">\r\n<meta name=\"Generator\" content=\"Kov\">\r\n<title>" + title_ +
         L"</title>\r\n<style type=\"text/css\">\r\n  body { background-color:" + bg +
         L" }\r\n  .offsetheader { color:" + offset + L"; line-height:200% }\r\n  .offsetcol { color:" + offset +
         L" }\r\n  .hexcol { color:" + font + L" }\r\n  .textcol { color:" + font +
         L" }\r\n  .generatorinfo { font:8pt Verdana, Arial, Helvetica, sans-serif; color:#999999 }\r\n"
         L"  .generatorlink { font-weight:bold; text-decoration:underline; color:#999999 }\r\n</style>\r\n"
         L"</head>\r\n<body>\r\n";
}

String TXmHTMLExporter::PartB() { return L"<h1>" + title_ + L"</h1>\r\n<pre>\r\n"; }

String TXmHTMLExporter::DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                                       int64_t bodySize) {
  if (isText) return PartA(textEncoding) + PartB();
  // The clipboard description counts bytes of the encoded data.
  const String a = PartA(nativeEncoding), b = PartB();
  const String startFragment = L"<!--StartFragment-->";
  const String footer = DocumentFooter(false);
  const String beforeEnd = footer.substr(0, footer.find(L"<!--EndFragment-->"));
  auto bytes = [&](const String& s) { return static_cast<int64_t>(EncodeText(s, nativeEncoding).size()); };
  // The length of the description below: 13 bytes for the version line, then 22, 20, 26 and 24 for
  // the four fields. Any change to its wording changes this number.
  const int64_t startHTML = 105;
  // The fragment starts behind its 20-byte marker. If a takes 700 bytes and b 30, startFrag is 105
  // + 700 + 20 = 825 and the body begins at 855.
  const int64_t startFrag = startHTML + bytes(a) + bytes(startFragment);
  const int64_t headerBytes = startFrag + bytes(b);
  // On the first pass bodySize is 0 and the end offsets come out too small; padding to ten digits
  // lets the second pass overwrite them in place.
  const int64_t endFrag = headerBytes + bodySize + bytes(beforeEnd);
  const int64_t endHTML = headerBytes + bodySize + bytes(footer);
  return Format(L"Version:0.9\r\nStartHTML:%.10d\r\nEndHTML:%.10d\r\nStartFragment:%.10d\r\nEndFragment:%.10d\r\n",
                {startHTML, endHTML, startFrag, endFrag}) +
         a + startFragment + b;
}

String TXmHTMLExporter::DocumentFooter(bool isText) {
  String s = L"</pre>\r\n<p class=\"generatorinfo\">" + EscapeText(LoadStr(SGeneratedBy)) +
             L"<a class=\"generatorlink\"" + (*KovWebPage ? L" href=\"" + String(KovWebPage) + L"\"" : String()) +
             L">Kov</a></p>\r\n";
  // DocumentHeader searches the footer for this marker, so the spelling must agree in both places.
  if (!isText) s += L"<!--EndFragment-->";
  return s + L"</body>\r\n</html>\r\n";
}

String TXmHTMLExporter::GetFilter() { return LoadStr(SHTMLFilter); }

// --- RTF ----------------------------------------------------------------------------
TXmRTFExporter::TXmRTFExporter() {
  FileEncoding = ecASCII;
  NativeEncoding = ecASCII;
  clipboardFormatName_ = L"Rich Text Format";
  standardClipboardFormat_ = 0;
}

void TXmRTFExporter::WriteView(TStream* textStream, TStream* nativeStream, TXmExportEncoding textEncoding,
                               TXmExportEncoding nativeEncoding, bool textBOM, bool nativeBOM) {
  // Must happen before the base class runs: the header prints the table and the Wrap methods look
  // up positions in it. Background gets index 0, font 1 and offset 2.
  if (HexEdit) ColorTable = {HexEdit->BackgroundColor(), HexEdit->FontColor(), HexEdit->OffsetColor()};
  TXmHexViewExporter::WriteView(textStream, nativeStream, textEncoding, nativeEncoding, textBOM, nativeBOM);
}

int TXmRTFExporter::ColorIndex(uint32_t color) const {
  // Equal colours share the first index that matches. A colour missing from the table falls back
  // to 0, the background.
  const auto it = std::find(ColorTable.begin(), ColorTable.end(), color);
  return it == ColorTable.end() ? 0 : static_cast<int>(it - ColorTable.begin());
}

String TXmRTFExporter::EscapeChar(wchar_t c) {
  switch (c) {
    case L'\\': return L"\\\\";
    case L'{': return L"\\{";
    case L'}': return L"\\}";
    default:
      if (c >= 128) return Format(L"\\u%d?", {static_cast<int>(static_cast<int16_t>(c))});
      return String(1, c);
  }
}

String TXmRTFExporter::WrapHex(const String& s) {
  // The space ends the control word and is not shown. No group is opened, so the colour lasts
  // until the next \cf.
  return Format(L"\\cf%d ", {ColorIndex(HexEdit->FontColor())}) + s;
}
String TXmRTFExporter::WrapOffset(const String& s) {
  return Format(L"\\cf%d ", {ColorIndex(HexEdit->OffsetColor())}) + s;
}
String TXmRTFExporter::WrapOffsetHeader(const String& s) {
  // \sa counts twentieths of a point, so this leaves about half the font size below the heading:
  // size 10 gives 5 * 20 = 100, and so does 11, as the division drops the remainder. \pard keeps
  // the spacing from the rows.
  return Format(L"\\cf%d \\sa%d ", {ColorIndex(HexEdit->OffsetColor()), HexEdit->FontSize() / 2 * 20}) + s +
         L"\\par\\pard\r\n";
}

String TXmRTFExporter::DocumentHeader(bool, TXmExportEncoding, TXmExportEncoding, int64_t) {
  // The text is 7-bit with \u escapes; the code page named is the system's,
  // the one an RTF reader would use for any 8-bit character.
  String s = Format(L"{\\rtf1\\ansi\\ansicpg%d\\uc1\\deff0\\deftab720", {static_cast<int64_t>(AnsiCodec().CodePage())});
  s += L"{\\fonttbl{\\f0\\fmodern " + EscapeText(HexEdit->FontName()) + L";}}\r\n{\\colortbl";
  // The entries keep ColorTable's order with no empty one in front, so the numbers from ColorIndex
  // fit.
  for (uint32_t c : ColorTable) s += Format(L"\\red%d\\green%d\\blue%d;", {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF});
  s += L"}\r\n{\\info{\\author Kov}\r\n{\\doccomm " + String(KovWebPage) + L"}\r\n{\\title " + title_ + L"}}\r\n";
  // \fs counts half points, so size 10 becomes \fs20.
  s += Format(L"\\deflang1031\\pard\\plain\\f0\\fs%d ", {HexEdit->FontSize() * 2});
  s += Format(L"\\cb%d ", {ColorIndex(HexEdit->BackgroundColor())}) + L"\r\n";
  return s;
}

String TXmRTFExporter::GetFilter() { return LoadStr(SRTFFilter); }
String TXmRTFExporter::GetFormatName() { return LoadStr(SRTFName); }

// --- TeX ----------------------------------------------------------------------------
String TXmTeXExporter::EscapeChar(wchar_t c) {
  // The commands used here are defined in DocumentHeader or come from packages it loads, so change
  // both together. The space after a command ends its name and is swallowed by TeX. Hyphens and
  // angle brackets are replaced because pairs of them could merge into a dash or a guillemet.
  switch (c) {
    case L' ': return L"\\SPC ";
    case L'"': return L"\\QOT ";
    case L'#': return L"\\#";
    case L'$': return L"\\$";
    case L'%': return L"\\%";
    case L'&': return L"\\&";
    case L'-': return L"\\HYP ";
    case L'<': return L"\\LOW ";
    case L'>': return L"\\GRE ";
    case L'@': return L"$@$";
    case L'\\': return L"\\BS ";
    case L'^': return L"\\CIR ";
    case L'_': return L"\\_";
    case L'{': return L"\\{";
    case L'}': return L"\\}";
    case L'~': return L"\\TLD ";
    case 0x00A4: return L"\\CURR ";
    case 0x00AD: return L"\\mbox{\\char 173}";
    case 0x00B4: return L"\\textasciiacute{}";
    case 0x017D: return L"\\v{Z}";
    case 0x017E: return L"\\v{z}";
    case 0x2013: return L"\\texttwelveudash ";
    case 0x2014: return L"\\textthreequartersemdash ";
    case 0x20AC: return L"\\EURcr ";
    default: return String(1, c);
  }
}

String TXmTeXExporter::WrapHex(const String& s) {
  return L"\\textcolor[rgb]{" + TeXColor(HexEdit->FontColor()) + L"}{" + s + L"}";
}
String TXmTeXExporter::WrapOffset(const String& s) {
  return L"\\textcolor[rgb]{" + TeXColor(HexEdit->OffsetColor()) + L"}{" + s + L"}";
}
String TXmTeXExporter::WrapOffsetHeader(const String& s) {
  return L"\\textcolor[rgb]{" + TeXColor(HexEdit->OffsetColor()) + L"}{" + s + L"\\vspace*{0.5em}}" + LineBreak();
}

String TXmTeXExporter::DocumentHeader(bool isText, TXmExportEncoding textEncoding, TXmExportEncoding nativeEncoding,
                                      int64_t) {
  // The input encoding declared is the one the text is written in (the real
  // code page, not a fixed one): otherwise TeX misreads every 8-bit letter.
  const TXmExportEncoding e = isText ? textEncoding : nativeEncoding;
  String input = L"utf8";
  if (e == ecAnsi || e == ecASCII) {
    // Code page 1252 takes the default branch, since ansinew is another inputenc name for it.
    switch (AnsiCodec().CodePage()) {
      case 1250: input = L"cp1250"; break;
      case 1251: input = L"cp1251"; break;
      case 1257: input = L"cp1257"; break;
      case 437: input = L"cp437"; break;
      case 850: input = L"cp850"; break;
      case 852: input = L"cp852"; break;
      default: input = L"ansinew"; break;
    }
  }
  String s = L"% Generated by Kov" + (*KovWebPage ? L" " + String(KovWebPage) : String()) + L"\r\n\r\n";
  s += Format(L"\\documentclass[a4paper, %dpt]{article}\r\n", {HexEdit->FontSize()});
  s += Format(L"\\usepackage[a4paper, margin=%dcm]{geometry}\r\n", {Margin});
  s += L"\\usepackage[T1]{fontenc}\r\n\\usepackage{color}\r\n\\usepackage{alltt}\r\n\\usepackage{times}\r\n"
       L"\\usepackage{textcomp}\r\n\\usepackage{marvosym}\r\n\\usepackage[" +
       input + L"]{inputenc}\r\n";
  // \SPC is 0.6em wide, the width of a character in Courier, which the times package sets as
  // typewriter font. Another font may need another width to keep the columns aligned.
  s += L"% Special Characters\r\n\\newcommand\\SPC{\\hspace*{0.6em}}\r\n\\newcommand\\BS{\\mbox{\\char 92}}\r\n"
       L"\\newcommand\\TLD{\\mbox{\\char 126}}\r\n\\newcommand\\CIR{\\mbox{\\char 94}}\r\n"
       L"\\newcommand\\HYP{\\mbox{\\char 45}}\r\n\\newcommand\\QOT{\\mbox{\\char 34}}\r\n"
       L"\\newcommand\\CURR{\\textcurrency}\r\n\\newcommand\\LOW{\\mbox{\\char 60}}\r\n"
       L"\\newcommand\\GRE{\\mbox{\\char 62}}\r\n";
  // Byte 172 is the not sign only in the 8-bit code pages; in UTF-8 it is
  // part of other characters.
  if (input != L"utf8") s += L"\\DeclareInputText{172}{\\textlnot}\r\n";
  s += L"\r\n";
  s += L"\\title{" + title_ + L"}\r\n\\begin{document}\r\n\\begin{ttfamily}\r\n\\noindent\r\n";
  return s;
}

String TXmTeXExporter::GetFilter() { return LoadStr(STeXFilter); }
