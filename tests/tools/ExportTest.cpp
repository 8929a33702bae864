/*
 * Runs the exporters over byte strings held in memory and compares the text or bytes that come out
 * with exact expectations. Most tests build a view, set its row, group and offset settings, and
 * pass it with an exporter to the helper, which hands back everything written. Range ends are
 * inclusive, so an end one below the start is the empty range. Clock values are replaced by a
 * fixed text wherever whole headers are compared. Exports of large ranges are checked against an
 * independently computed result, and cancelled ones against the beginning of the full output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "ToolsTestSupport.h"
#include "tools/XmAnsiCodec.h"
#include "tools/XmHexExporter.h"
#include "tools/XmHexImporter.h"
#include "tools/XmToolFiles.h"

using namespace toolstest;
using namespace XmHexExporter;

namespace {

// Points the exporter at the view and range and returns the bytes of one export. The range and
// view stay set on the exporter afterwards, which some tests use for a second export by another
// route. The view must outlive the exporter's later use, as only its address is stored here.
std::string ToStream(TXmCustomHexExporter& e, TTestView& view, int64_t start, int64_t end,
                     TXmExportEncoding encoding = ecUTF8, bool bom = false) {
  e.HexEdit = &view;
  e.StartOffset = start;
  e.EndOffset = end;
  TMemoryStream out;
  e.ExportToStream(&out, encoding, bom);
  return StreamText(out);
}

// Stands in for the real time text, so expected headers do not depend on the clock or on any file.
String Stamp(const String&) { return L"STAMP"; }

// --- Source code ------------------------------------------------------------------

TEST(SourceCodeExport, CWorkedExample) {
  TTestView view(std::string("\x01\x02\x03", 3));
  TXmCExporter c;
  c.FileName = L"data.bin";
  c.TimeStamp = Stamp;
  EXPECT_EQ(ToStream(c, view, 0, 2),
            "/* data.bin (STAMP)\r\n"
            "   StartOffset(h): 00000000, EndOffset(h): 00000002, Length(h): 00000003 */\r\n"
            "\r\n"
            "unsigned char rawData[3] = {\r\n"
            "\t0x01, 0x02, 0x03\r\n"
            "};\r\n");
}

// The item width differs per language, so each one fits a different number of items into the
// default column limit. These counts decide the range lengths used in the line tests below.
TEST(SourceCodeExport, ItemsPerLineAtEightyColumns) {
  struct {
    std::unique_ptr<TXmSourceCodeExporter> e;
    int items;
  } cases[] = {{std::make_unique<TXmPascalExporter>(), 15}, {std::make_unique<TXmCExporter>(), 12},
               {std::make_unique<TXmCSharpExporter>(), 12}, {std::make_unique<TXmVBNETExporter>(), 12},
               {std::make_unique<TXmJavaExporter>(), 6},    {std::make_unique<TXmPureBasicExporter>(), 14}};
  for (auto& c : cases) {
    EXPECT_EQ(c.e->ItemsPerLine(), c.items) << Narrow(c.e->GetFormatName());
    // One column is narrower than any item. The count must still be 1, since a line of no items
    // would never get through the data.
    c.e->MaxCol = 1;  // never fewer than one
    EXPECT_EQ(c.e->ItemsPerLine(), 1);
  }
}

// Each range is picked from the items per line: 24 bytes are two full lines of 12, 14 bytes leave
// 2 on a second line, 16 bytes leave 2 after a line of 14, and 7 bytes leave 1 after a line of 6.
// That way both a full line and the last line are seen.
TEST(SourceCodeExport, LastLineRulesPerLanguage) {
  TTestView view(Pattern(24));
  TXmCExporter c;
  c.TimeStamp = Stamp;
  // Exactly two full lines: the first ends with a separator, the last item has none.
  const std::string two = ToStream(c, view, 0, 23);
  // Cuts off the header and the declaration. Three line ends remain: two data lines and the
  // closing brace.
  const std::string body = two.substr(two.find("{\r\n") + 3);
  ASSERT_EQ(std::count(body.begin(), body.end(), '\n'), 3);
  const std::string firstLine = body.substr(0, body.find("\r\n"));
  const std::string secondLine = body.substr(firstLine.size() + 2, body.find("\r\n", firstLine.size() + 2) - firstLine.size() - 2);
  EXPECT_EQ(firstLine.back(), ',');
  EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), 'x'), 12);
  // Both lines hold 12 items of equal width, so the one missing character is the separator that
  // must not follow the last item.
  EXPECT_EQ(secondLine.size(), firstLine.size() - 1);
  EXPECT_EQ(body.substr(body.size() - 4), "};\r\n");

  TTestView one(std::string("\xAB"));
  TXmPascalExporter pas;
  pas.TimeStamp = Stamp;
  const std::string p = ToStream(pas, one, 0, 0);
  EXPECT_NE(p.find("RawData: array[0..0] of Byte = (\r\n  $AB\r\n);\r\n"), std::string::npos) << p;
  EXPECT_EQ(p.substr(0, 9), "{ STAMP\r\n");  // untitled: only the time

  // A closing brace in the name would end a brace comment early, so the header has to change to
  // the other Pascal comment form.
  pas.FileName = L"C:\\data\\{v2}.bin";
  EXPECT_EQ(ToStream(pas, one, 0, 0).rfind("(* C:\\data\\{v2}.bin (STAMP)\r\n   StartOffset(h)", 0), 0u);

  TXmVBNETExporter vb;
  vb.TimeStamp = Stamp;
  const std::string v = ToStream(vb, view, 0, 13);
  EXPECT_NE(v.find("' STAMP\r\n' StartOffset(h)"), std::string::npos) << v;
  EXPECT_NE(v.find("Dim rawData As Byte() = { _\r\n\t&H"), std::string::npos);
  EXPECT_NE(v.find(", _\r\n\t&H"), std::string::npos);  // a full line: separator, continuation
  EXPECT_EQ(v.substr(v.size() - 7), " _\r\n}\r\n");

  TXmPureBasicExporter pb;
  pb.TimeStamp = Stamp;
  const std::string b = ToStream(pb, view, 0, 15);
  EXPECT_NE(b.find("#RawDataItemCount = 16\r\n\r\nDataSection\r\n  DS_RawData:\r\n  Data.b $"), std::string::npos) << b;
  // The search starts one character past the first data line's keyword, so it finds the second
  // data line. The character just before the match is then the last one of the first line.
  const size_t second = b.find("\r\n  Data.b $", b.find("Data.b $") + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(b[second - 1], ',');  // no separator at the end of a full line
  EXPECT_NE(b.find("EndDataSection\r\n\r\nStructure RawDataArray\r\n  Items.b[#RawDataItemCount]\r\nEndStructure\r\n\r\n"
                   "Define *rawData.RawDataArray = ?DS_RawData\r\n"),
            std::string::npos);

  TXmJavaExporter java;
  java.TimeStamp = Stamp;
  EXPECT_NE(ToStream(java, view, 0, 6).find("byte rawData[] = {\r\n\t(byte)0x"), std::string::npos);
}

// An existing file yields its own write time, while an empty or missing name yields the current
// time.
TEST(SourceCodeExport, TimeOfAnExistingFileOrNow) {
  const auto file = std::filesystem::temp_directory_path() / "kov_tools_stamp_test.bin";
  { std::ofstream(file) << "x"; }
  // Moves the file 800 days back, more than two years, so its time text cannot equal the current
  // one however coarse the format is.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::hours(24 * 800));
  const String old = FileOrCurrentTimeText(file.wstring());
  const String now = FileOrCurrentTimeText(L"");
  EXPECT_NE(old, now);
  // Compares only the first four characters, because the two texts are taken from the clock at
  // different moments.
  EXPECT_EQ(FileOrCurrentTimeText((file.parent_path() / "no such file.bin").wstring()).substr(0, 4), now.substr(0, 4));
  std::filesystem::remove(file);
}

// A size computed too large would show up as zero bytes or other data after the footer, and one
// too small as a cut footer.
TEST(SourceCodeExport, PresizedOutputIsExactInEveryEncoding) {
  TTestView view(Pattern(1000));
  view.Base = TExportOffsetBase::Dec;
  // The second name takes more bytes than characters in UTF-8: the a-umlaut needs 2 and the euro
  // sign 3, so 11 characters become 14 bytes. A size counted in characters would be wrong for it.
  for (const String& name : {String(L"plain.bin"), String(L"D\u00e4ten \u20ac.bin")}) {
    for (TXmExportEncoding enc : {ecUTF8, ecAnsi}) {
      // With 12 items per line these ends give 1, 12, 13, 14 and 1000 bytes: a lone item, exactly
      // one full line, one and two items on a second line, and 83 full lines plus 4 items.
      for (int64_t end : {0, 11, 12, 13, 999}) {
        TXmCSharpExporter c;
        c.TimeStamp = Stamp;
        c.FileName = name;
        const std::string s = ToStream(c, view, 0, end, enc, false);
        EXPECT_EQ(s.substr(s.size() - 4), "};\r\n") << end;  // nothing after the footer
        EXPECT_EQ(s.find('\0'), std::string::npos);
        EXPECT_NE(s.find("StartOffset(d): "), std::string::npos);
      }
    }
  }
  // The inclusive range 0..INT32_MAX holds 2147483648 bytes, one more than a signed 32-bit length
  // can express. The view needs no data, since the check comes first.
  TTestView big;
  TXmCExporter c;
  c.HexEdit = &big;
  c.StartOffset = 0;
  c.EndOffset = INT32_MAX;  // 2 GiB: refused before anything is read
  TMemoryStream out;
  try {
    c.ExportToStream(&out, ecUTF8, false);
    FAIL();
  } catch (const EHexExporterError& e) {
    EXPECT_EQ(e.Message, L"Source code files may not exceed a size of 2GB");
  }
}

// --- Hex view -----------------------------------------------------------------------

TTestView& SmallView() {
  // One static view serves all the tests of this group. Its 16 bytes form four rows: offsets 8 to
  // 11 hold the characters special to HTML, and 12 to 15 those special to RTF and TeX. The layout
  // fields are set again on each call, so changes made by one test do not reach the next.
  static TTestView view(std::string("ABCDEFGH<&>\"%\\{}"));
  view.RowBytes = 4;
  view.GroupSize = 1;
  view.Columns = TExportColumns::HexAndText;
  view.Base = TExportOffsetBase::Hex;
  view.Digits = 8;
  return view;
}

// The range 1..5 begins and ends inside a row. Offset 0 is left blank in the first row and offsets
// 6 and 7 in the second, so the remaining bytes stay under their column heads.
TEST(HexViewExport, TextRowsAlignAroundAPartialRange) {
  TTestView& view = SmallView();
  TXmSimpleTextExporter t;
  EXPECT_EQ(ToStream(t, view, 1, 5),
            "Offset(h) 00 01 02 03\r\n\r\n"
            "00000000     42 43 44   BCD\r\n"
            "00000004  45 46        EF\r\n");
  view.Columns = TExportColumns::Hex;
  EXPECT_EQ(ToStream(t, view, 1, 5),
            "Offset(h) 00 01 02 03\r\n\r\n"
            "00000000     42 43 44\r\n"
            "00000004  45 46\r\n");
  view.Columns = TExportColumns::Text;
  EXPECT_EQ(ToStream(t, view, 1, 5),
            "Offset(h)\r\n\r\n"
            "00000000   BCD\r\n"
            "00000004  EF\r\n");
  // In groups of two the header names just the first byte of each group, 00 and 02, and a blank
  // separates groups instead of bytes. Offset 3 is the second half of its group, so it is indented
  // past both.
  view.Columns = TExportColumns::HexAndText;
  view.GroupSize = 2;
  view.Base = TExportOffsetBase::Dec;
  view.Digits = 4;
  EXPECT_EQ(ToStream(t, view, 3, 8),
            "Offset(d)00   02\r\n\r\n"
            "0000         44     D\r\n"
            "0004  4546 4748  EFGH\r\n"
            "0008  3C         <\r\n");
  view.GroupSize = 1;
  view.Base = TExportOffsetBase::Hex;
  view.Digits = 8;
}

// Whether a mark is written depends on the last argument of the export, while the encoding decides
// which bytes it has.
TEST(HexViewExport, BOMsAndEncodingsOfFiles) {
  EXPECT_FALSE(HasBOM(ecUTF8) || HasBOM(ecUTF16LE) || HasBOM(ecUTF16BE) || HasBOM(ecASCII) || HasBOM(ecAnsi));
  EXPECT_TRUE(HasBOM(ecUTF8_BOM) && HasBOM(ecUTF16LE_BOM) && HasBOM(ecUTF16BE_BOM));
  TTestView& view = SmallView();
  TXmSimpleTextExporter t;
  EXPECT_EQ(t.FileEncoding, ecUTF8_BOM);
  // The explicit length is needed because the expected text contains a zero byte: the letter O in
  // big endian is 00 4F.
  EXPECT_EQ(ToStream(t, view, 0, 0, ecUTF16BE_BOM, true).substr(0, 4), std::string("\xFE\xFF\0O", 4));
  EXPECT_EQ(ToStream(t, view, 0, 0, ecUTF8_BOM, true).substr(0, 4), "\xEF\xBB\xBFO");
  // The restriction applies to the encoding chosen for files. The stream exports in this test
  // group still accept plain UTF-8.
  EXPECT_THROW(t.SetFileEncoding(ecUTF8), EHexExporterError);
  TXmRTFExporter r;
  EXPECT_EQ(r.FileEncoding, ecASCII);
  EXPECT_NO_THROW(r.SetFileEncoding(ecAnsi));
  EXPECT_EQ(ToStream(t, view, 3, 2), "");  // an empty range writes nothing
}

// Title and data go through the same escaping. The fragment comments belong to the clipboard form
// alone and must not turn up in a file.
TEST(HexViewExport, HTMLEscapesAndFileHasNoFragmentMarks) {
  TTestView& view = SmallView();
  TXmHTMLExporter h;
  h.SetTitle(L"a<b & \"c\">");
  const std::string s = ToStream(h, view, 8, 11);
  EXPECT_EQ(s.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\r\n"
                    "<html>\r\n<head>\r\n",
                    0),
            0u);
  EXPECT_NE(s.find("<title>a&lt;b &amp; &quot;c&quot;&gt;</title>"), std::string::npos);
  EXPECT_NE(s.find("charset=UTF-8\">"), std::string::npos);
  EXPECT_NE(s.find("  body { background-color:#FFFFFF }\r\n  .offsetheader { color:#000080; line-height:200% }"),
            std::string::npos);
  EXPECT_NE(s.find("<span class=\"textcol\">&lt;&amp;&gt;&quot;</span>\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("<span class=\"offsetheader\">Offset(h) 00 01 02 03</span>\r\n"
                   "<span class=\"offsetcol\">00000008</span>  <span class=\"hexcol\">3C 26 3E 22</span>"),
            std::string::npos);
  EXPECT_EQ(s.find("Fragment"), std::string::npos);
  EXPECT_EQ(s.substr(s.size() - 18), "</body>\r\n</html>\r\n");
  // The charset name has to follow the encoding of the output. The digits are written as hex
  // escapes because a plain digit right after \0 would be read as part of an octal escape.
  EXPECT_NE(ToStream(h, view, 0, 0, ecUTF16LE_BOM, true).find(std::string("U\0T\0F\0-\0\x31\0\x36\0", 12)),
            std::string::npos);
}

// The clipboard description's byte offsets, parsed back, point at the parts
// they name, also when the title takes more bytes than characters.
TEST(HexViewExport, HTMLClipboardOffsetsParseBack) {
  // The second title has 5 more UTF-8 bytes than characters: one each for three umlauts and two
  // for the euro sign. Offsets counted in characters would therefore miss their targets.
  TTestView& view = SmallView();
  for (const String& title : {String(L"plain"), String(L"Pr\u00fcfung \u20ac \u00e4\u00f6")}) {
    TXmHTMLExporter h;
    h.HexEdit = &view;
    h.StartOffset = 2;
    h.EndOffset = 13;
    h.SetTitle(title);
    h.SetExportFormats(efNative | efText);
    EXPECT_EQ(h.ExportFormats(), static_cast<TXmExportFormats>(efNative | efText));
    TMemoryStream text, native;
    // Text and native form are written in one call but in different encodings, UTF-16 and UTF-8.
    // The offsets describe the native stream.
    h.WriteView(&text, &native, ecUTF16LE, ecUTF8, false, false);
    const std::string s = StreamText(native);
    ASSERT_EQ(s.substr(0, 12), "Version:0.9\r");
    std::smatch m;
    // Reads one offset field. Ten digits are demanded because the fixed width keeps the
    // description's length the same whatever the numbers are, so it can be known before they are
    // filled in.
    auto number = [&](const char* key) {
      EXPECT_TRUE(std::regex_search(s, m, std::regex(std::string(key) + ":(\\d{10})\r\n"))) << key;
      return static_cast<size_t>(std::stoul(m[1]));
    };
    const size_t startHTML = number("StartHTML"), endHTML = number("EndHTML"), startFrag = number("StartFragment"),
                 endFrag = number("EndFragment");
    // The description is 13 bytes for the version line plus 22, 20, 26 and 24 for the four offset
    // lines, each with ten digits and a line end: 105 in all. The document follows directly.
    EXPECT_EQ(startHTML, 105u);
    EXPECT_EQ(s.substr(startHTML, 9), "<!DOCTYPE");
    EXPECT_EQ(s.substr(startFrag - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(s.substr(startFrag, 4), "<h1>");
    EXPECT_EQ(s.substr(endFrag, 18), "<!--EndFragment-->");
    EXPECT_EQ(endHTML, s.size());
    EXPECT_NE(s.find(StringToUtf8(title)), std::string::npos);
    // The text flavour is a whole document in its own encoding.
    EXPECT_EQ(StreamText(text).substr(0, 4), std::string("<\0!\0", 4));
  }
}

TEST(HexViewExport, RTFEscapesAndNamesARealCodePage) {
  TTestView& view = SmallView();
  TXmRTFExporter r;
  r.SetTitle(L"Gr\u00e4fin {x}\\");
  const std::string s = ToStream(r, view, 12, 15, ecAnsi);
  EXPECT_EQ(s.rfind("{\\rtf1\\ansi\\ansicpg" + std::to_string(AnsiCodec().CodePage()) + "\\uc1\\deff0\\deftab720{", 0), 0u);
  EXPECT_NE(s.find("{\\title Gr\\u228?fin \\{x\\}\\\\}}\r\n"), std::string::npos) << s;
  // Entry order matters, since the text refers to colours by index: 0 is the background, 1 the
  // data and 2 the offsets.
  EXPECT_NE(s.find("{\\colortbl\\red255\\green255\\blue255;\\red0\\green0\\blue0;\\red0\\green0\\blue128;}"),
            std::string::npos);
  EXPECT_NE(s.find("\\deflang1031\\pard\\plain\\f0\\fs20 \\cb0 \r\n"), std::string::npos);
  EXPECT_NE(s.find("\\cf2 \\sa100 Offset(h) 00 01 02 03\\par\\pard\r\n"), std::string::npos) << s;
  EXPECT_NE(s.find("\\cf1 %\\\\\\{\\}\r\n\\par "), std::string::npos) << s;
  EXPECT_EQ(s.back(), '}');
  // Even with the ANSI encoding the output stays 7-bit, because the escapes already carry the
  // other characters.
  for (char c : s) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// The title is escaped when it is set, so reading it back gives the TeX form and not the original
// text.
TEST(HexViewExport, TeXEscapesAndDeclaresTheRealInputEncoding) {
  TTestView& view = SmallView();
  TXmTeXExporter t;
  t.SetTitle(L"50% \u00b4x_y\u20ac");
  EXPECT_EQ(t.Title(), L"50\\%\\SPC \\textasciiacute{}x\\_y\\EURcr ");
  const std::string ansi = ToStream(t, view, 12, 15, ecAnsi);
  EXPECT_NE(ansi.find("\\usepackage[ansinew]{inputenc}\r\n"), std::string::npos);
  EXPECT_NE(ansi.find("\\DeclareInputText{172}{\\textlnot}"), std::string::npos);
  EXPECT_NE(ansi.find("\\textcolor[rgb]{0,0,0}{\\%\\BS \\{\\}}\\\\\r\n"), std::string::npos) << ansi;
  EXPECT_NE(ansi.find("\\textcolor[rgb]{0,0,0.5}{Offset(h)\\SPC 00\\SPC 01\\SPC 02\\SPC 03\\vspace*{0.5em}}\\\\\r\n"),
            std::string::npos)
      << ansi;
  EXPECT_EQ(ansi.substr(ansi.size() - 32), "\r\n\\end{ttfamily}\r\n\\end{document}");
  // The inputenc option must match the bytes really written, and the input declarations belong to
  // the ANSI form only.
  const std::string utf8 = ToStream(t, view, 12, 15, ecUTF8_BOM, false);
  EXPECT_NE(utf8.find("\\usepackage[utf8]{inputenc}"), std::string::npos);
  EXPECT_EQ(utf8.find("ansinew"), std::string::npos);
  EXPECT_EQ(utf8.find("DeclareInputText"), std::string::npos);
  // A TeX file in UTF-8 (BOM) starts with the byte-order mark, one in ANSI
  // with the text.
  const auto file = std::filesystem::temp_directory_path() / "kov_tools_tex_test.tex";
  // The file export takes no range, so it uses 12..15 as left by the last stream export.
  t.HexEdit = &view;
  struct Case {
    TXmExportEncoding Encoding;
    std::string Head;
  };
  for (const Case& c : {Case{ecUTF8_BOM, "\xEF\xBB\xBF% Generated by Kov\r\n"}, Case{ecAnsi, "% Generated by Kov\r\n"}}) {
    t.SetFileEncoding(c.Encoding);
    t.ExportToFile(file.wstring());
    std::ifstream in(file, std::ios::binary);
    std::string head(c.Head.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, c.Head);
  }
  std::filesystem::remove(file);
}

// These two formats have no native clipboard form. Asking for it as well, or for nothing, still
// leaves text as the one format, whereas RTF accepts native alone.
TEST(HexViewExport, TextAndTeXOfferOnlyUnicodeText) {
  TXmSimpleTextExporter t;
  TXmTeXExporter x;
  TXmRTFExporter r;
  for (TXmHexViewExporter* e : {static_cast<TXmHexViewExporter*>(&t), static_cast<TXmHexViewExporter*>(&x)}) {
    e->SetExportFormats(efNative | efText);
    EXPECT_EQ(e->ExportFormats(), static_cast<TXmExportFormats>(efText));
    e->SetExportFormats(0);
    EXPECT_EQ(e->ExportFormats(), static_cast<TXmExportFormats>(efText));
  }
  r.SetExportFormats(efNative);
  EXPECT_EQ(r.ExportFormats(), static_cast<TXmExportFormats>(efNative));
}

// Three ways an export can fail to complete: unreadable data and an oversized range throw, while a
// cancel returns normally, sets a flag and leaves partial output.
TEST(HexViewExport, UnreadableDataCancelAndOversizedRange) {
  TTestView view(Pattern(300000));
  TXmSimpleTextExporter t;
  view.Holes = {{100, 1}};
  EXPECT_THROW(ToStream(t, view, 0, 200), EHexExporterError);
  view.Holes.clear();
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  progress.CancelAt = 1;
  TXmHTMLExporter h;
  const std::string s = ToStream(h, view, 0, 299999);
  EXPECT_TRUE(h.Cancelled());
  // A cancelled export writes no footer, so the missing end tag shows that it really stopped
  // early.
  EXPECT_EQ(s.find("</html>"), std::string::npos);
  EXPECT_EQ(view.Locks, view.Unlocks);
  progress.CancelAt = 0;
  // The end is now 2^32 with the start still at 0, far beyond the data. The export must throw for
  // it.
  h.EndOffset = int64_t(1) << 32;
  TMemoryStream out;
  EXPECT_THROW(h.ExportToStream(&out, ecUTF8, false), EHexExporterError);
}

// --- Encodings ------------------------------------------------------------------------

TEST(ExportEncodings, WriteStringPerEncoding) {
  const String s = L"A\u00e4\u20ac";
  // The euro sign tells the encodings apart: E2 82 AC in UTF-8, AC 20 in little endian, 20 AC in
  // big endian, and a question mark in ASCII.
  EXPECT_EQ(EncodeText(s, ecUTF8), "A\xC3\xA4\xE2\x82\xAC");
  EXPECT_EQ(EncodeText(s, ecUTF16LE), std::string("A\0\xE4\0\xAC\x20", 6));
  // Encoding a string adds no byte-order mark, even for an encoding that has one.
  EXPECT_EQ(EncodeText(s, ecUTF16BE_BOM), std::string("\0A\0\xE4\x20\xAC", 6));
  EXPECT_EQ(EncodeText(s, ecASCII), "A??");
  TWindows1252Codec cp1252;
  // Replaces the global codec to make the result independent of the machine's code page. The old
  // one must be put back before the test ends, since the replacement is a local object.
  TAnsiCodec* old = SetAnsiCodec(&cp1252);
  EXPECT_EQ(EncodeText(s + L"\u0100", ecAnsi), "A\xE4\x80?");
  // Byte 81 has no character in Windows-1252 and decodes to the control character of the same
  // value, so no byte is lost.
  EXPECT_EQ(cp1252.Decode("\x80\x9F\xE4\x81"), L"\u20ac\u0178\u00e4\u0081");
  SetAnsiCodec(old);
  TMemoryStream m;
  EXPECT_EQ(WriteString(&m, L"", ecUTF8), 0);
  // The result counts bytes and not characters: three characters make 6 bytes in UTF-16.
  EXPECT_EQ(WriteString(&m, s, ecUTF16LE), 6);
  EXPECT_EQ(EncodingDisplayName(ecUTF16BE_BOM), L"UTF-16 Big Endian (BOM)");
}

}  // namespace

namespace {

// Every exporter of the table writes nothing without a control (one freed
// before the run), and every importer leaves the stream alone.
TEST(ExportImportTable, NoControlNoOutputAndFilters) {
  const wchar_t* filterExtensions[19] = {L"*.pas", L"*.c",   L"*.cs",  L"*.java", L"*.vb",  L"*.pb",  L"*.txt",
                                         L"*.htm", L"*.rtf", L"*.tex", L"*.s19",  L"*.s28", L"*.s37", L"*.hex",
                                         L"*.hex", L"*.hex", L"*.mot", L"*.hex",  L"*.eef"};
  // An entry creates either an exporter or an importer. The stream starts with four known bytes,
  // so both an addition and an overwrite would be noticed.
  for (int i = 0; i < 19; ++i) {
    EXPECT_NE(ExportImportClasses[i].GetFilter().find(filterExtensions[i]), String::npos) << i;
    TMemoryStream out;
    out.WriteBuffer("keep", 4);
    if (ExportImportClasses[i].CreateExporter) {
      std::unique_ptr<TXmCustomHexExporter> e(ExportImportClasses[i].CreateExporter());
      e->StartOffset = 0;
      e->EndOffset = 0;
      if (auto* v = dynamic_cast<TXmHexViewExporter*>(e.get())) v->SetExportFormats(efText);
      e->ExportToStream(&out, e->FileEncoding, false);
    } else {
      std::unique_ptr<TXmCustomHexImporter> imp(ExportImportClasses[i].CreateImporter());
      // After the write the position is at the end. Rewinding gives the importer something it
      // could read.
      out.SetPosition(0);
      imp->Import(&out);
    }
    EXPECT_EQ(StreamText(out), "keep") << i;
  }
}

}  // namespace

// --- Plain exports ------------------------------------------------------------------

namespace {

// The hexadecimal values of a range as an independent reference: rows of
// the view's grid, groups aligned to the offsets.
std::string HexValuesReference(const std::string& bytes, int64_t start, int64_t end, int row, int group,
                               bool offsets, int digits) {
  std::string out;
  char buf[32];
  for (int64_t at = start; at <= end;) {
    // A row ends at the next multiple of the row length or after the last byte, whichever comes
    // first. With rows of 8 and the range 3..12, the first row covers 3 to 7 and the second 8 to
    // 12.
    const int64_t lineEnd = std::min<int64_t>(end + 1, (at / row + 1) * row);
    if (offsets) {
      std::snprintf(buf, sizeof buf, "%0*llX: ", digits, static_cast<unsigned long long>(at));
      out += buf;
    }
    for (int64_t i = at; i < lineEnd; ++i) {
      // Groups are counted from offset 0 and not from the row's first byte. A start at 3 with
      // groups of 2 thus gives a lone byte, then pairs from 4 and 6.
      if (i > at && i % group == 0) out += ' ';
      // Without the unsigned cast a byte such as A0 could be widened as a negative number and
      // printed with leading Fs.
      std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[static_cast<size_t>(i)]));
      out += buf;
    }
    out += "\r\n";
    at = lineEnd;
  }
  return out;
}

}  // namespace

// The ranges include a single byte, the whole document, its tail, and three bytes around offset
// 131072.
TEST(PlainExport, RawDataIsTheRangeAsItIs) {
  const std::string bytes = Pattern(300001);
  TTestView view(bytes);
  TXmRawDataExporter raw;
  struct {
    int64_t start, end;
  } cases[] = {{10, 19}, {0, 0}, {0, 300000}, {131071, 131073}, {299990, 300000}};
  for (const auto& c : cases)
    EXPECT_EQ(ToStream(raw, view, c.start, c.end), bytes.substr(static_cast<size_t>(c.start),
                                                                static_cast<size_t>(c.end - c.start + 1)))
        << c.start << ".." << c.end;
  // An empty document exports an empty file.
  TTestView empty;
  EXPECT_EQ(ToStream(raw, empty, 0, -1), "");
  EXPECT_EQ(view.Locks, view.Unlocks);
}

TEST(PlainExport, HexValuesOfASmallSelection) {
  std::string bytes;
  // Each byte is A0 plus its offset, so a value in the output tells where it came from.
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(0xA0 + i);
  TTestView view(bytes);
  view.RowBytes = 8;
  view.GroupSize = 2;
  view.Digits = 4;
  view.LowerCaseHex = true;  // the export is upper case whatever the view shows
  TXmHexValuesExporter hex;
  EXPECT_EQ(ToStream(hex, view, 3, 12, ecASCII),
            "0003: A3 A4A5 A6A7\r\n"
            "0008: A8A9 AAAB AC\r\n");
  hex.Offsets = false;
  EXPECT_EQ(ToStream(hex, view, 3, 12, ecASCII), "A3 A4A5 A6A7\r\nA8A9 AAAB AC\r\n");
  view.Base = TExportOffsetBase::Dec;
  hex.Offsets = true;
  // Offset 16 in decimal with four digits is 0016; in hexadecimal it would read 0010. The values
  // themselves stay hexadecimal.
  EXPECT_EQ(ToStream(hex, view, 16, 16, ecASCII), "0016: B0\r\n");
}

// 200003 bytes leave a short last row for each row length but 1; rows of 16, for example, leave 3
// bytes. Rows of 24 divide no power of two, so blocks of such a size end in the middle of a row.
TEST(PlainExport, HexValuesOfAWholeDocumentAcrossBlocks) {
  const std::string bytes = Pattern(200003, 7);
  TTestView view(bytes);
  struct {
    int row, group;
    bool offsets;
  } cases[] = {{16, 1, true}, {16, 4, false}, {24, 8, true}, {1, 1, false}, {4096, 16, true}};
  for (const auto& c : cases) {
    view.RowBytes = c.row;
    view.GroupSize = c.group;
    TXmHexValuesExporter hex;
    hex.Offsets = c.offsets;
    EXPECT_EQ(ToStream(hex, view, 0, 200002, ecASCII),
              HexValuesReference(bytes, 0, 200002, c.row, c.group, c.offsets, view.Digits))
        << c.row << "/" << c.group;
  }
}

TEST(PlainExport, DecodedTextFollowsTheViewsCharacters) {
  // The view's map shows 20-7E and hides the rest as "."; E4 is shown as a
  // letter beyond ASCII, as a user's filter may show it.
  TTestView view(std::string("Hi\x00\x7F!\xE4z-ok", 10));
  // The export must look characters up in the view's map and not decode the bytes itself, or this
  // changed entry would have no effect.
  view.CharMap[0xE4] = L'\u00E4';
  view.RowBytes = 4;
  TXmDecodedTextExporter text;
  EXPECT_EQ(ToStream(text, view, 0, 9, ecUTF8), "Hi..!\xC3\xA4z-ok");
  EXPECT_EQ(ToStream(text, view, 0, 9, ecUTF8_BOM, true), "\xEF\xBB\xBFHi..!\xC3\xA4z-ok");
  // Line breaks end the view's rows: offsets 2-3, 4-7, 8-9.
  text.LineBreaks = true;
  // The last row gets a line break too, although it is shorter than the others.
  EXPECT_EQ(ToStream(text, view, 2, 9, ecUTF8), "..\r\n!\xC3\xA4z-\r\nok\r\n");
  EXPECT_EQ(ToStream(text, view, 2, 9, ecUTF16LE_BOM, true).substr(0, 6), std::string("\xFF\xFE.\0.\0", 6));
  // The default file encoding is UTF-8 with its mark.
  EXPECT_EQ(text.FileEncoding, ecUTF8_BOM);
  EXPECT_THROW(text.SetFileEncoding(ecAnsi), EHexExporterError);
}

// The expected text applies the view's default mapping byte by byte, so a character lost or
// doubled between blocks shows as a difference.
TEST(PlainExport, DecodedTextOfAWholeDocumentAcrossBlocks) {
  const std::string bytes = Pattern(300000, 3);
  TTestView view(bytes);
  std::string expected;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    expected += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
  }
  TXmDecodedTextExporter text;
  EXPECT_EQ(ToStream(text, view, 0, 299999, ecUTF8), expected);
}

// The plain exporters must agree on how they fail and stop, so the same steps run on each through
// the common base class.
TEST(PlainExport, UnreadableSectionsAndCancel) {
  TTestView view(Pattern(400000));
  std::vector<std::unique_ptr<TXmCustomHexExporter>> exporters;
  exporters.push_back(std::make_unique<TXmRawDataExporter>());
  exporters.push_back(std::make_unique<TXmHexValuesExporter>());
  exporters.push_back(std::make_unique<TXmDecodedTextExporter>());
  for (auto& e : exporters) {
    SCOPED_TRACE(Narrow(e->GetFormatName()));
    // A range across an unreadable section is refused as a whole.
    view.Holes = {{250000, 512}};
    EXPECT_THROW(ToStream(*e, view, 200000, 300000), EHexExporterError);
    // The range ends right before the unreadable section, so it must still be accepted.
    EXPECT_NO_THROW(ToStream(*e, view, 0, 249999));
    view.Holes.clear();
    const std::string whole = ToStream(*e, view, 0, 399999);
    EXPECT_FALSE(e->Cancelled());
    // Cancel stops after the block in hand; the progress runs over the range.
    TScriptedProgress progress;
    TProgressScope scope(&progress);
    progress.CancelAt = 1;
    const std::string s = ToStream(*e, view, 0, 399999);
    EXPECT_TRUE(e->Cancelled());
    EXPECT_EQ(progress.Min, 0);
    // Progress counts source bytes, so the maximum is the same for all formats however much text
    // they write.
    EXPECT_EQ(progress.Max, 400000);
    EXPECT_EQ(progress.Closes, progress.Opens);
    EXPECT_LT(s.size(), whole.size());
    // What was written before the cancel must be an exact beginning of the full export.
    EXPECT_EQ(whole.substr(0, s.size()), s);
    EXPECT_EQ(view.Locks, view.Unlocks);
  }
}
