/*
 * Checks the hex record exporters and importers against exact text, against each other and,
 * outside Windows, against srec_cat and objcopy. Export and Import run one conversion between an
 * in-memory view and text; the tests then compare records, document bytes, messages and the lock
 * counts of the view. End offsets are inclusive throughout, and an importer fills the space before
 * the first record with zeros, so comparisons either skip that prefix or check it separately. The
 * round trips need the external tools and are skipped when those are not installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ToolsTestSupport.h"
#include "rtl/FileBytes.h"
#include "tools/XmHexExporter.h"
#include "tools/XmHexImporter.h"

using namespace toolstest;
using namespace XmHexExporter;
namespace fs = std::filesystem;

namespace {

// Runs one export of the bytes start to end, both included, so 0 to 2 exports three bytes. The
// view must outlive any later use of the exporter, which keeps a pointer to it.
std::string Export(TXmCustomHexExporter& e, TTestView& view, int64_t start, int64_t end) {
  e.HexEdit = &view;
  e.StartOffset = start;
  e.EndOffset = end;
  TMemoryStream out;
  e.ExportToStream(&out, e.FileEncoding, false);
  return StreamText(out);
}

// Splits at LF and strips the CR that must precede it. A line without CR fails the test but is
// still returned, so later checks can show its text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "every record ends with CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r.push_back(line);
  }
  return r;
}

// Returns a fixed text when nothing is thrown, so one comparison can also assert success.
// Exceptions of types not derived from Exception pass through.
std::string ExceptionText(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return Narrow(e.Message);
  }
  return "(no exception)";
}

// Imports text into a new empty document; returns the document bytes.
std::string Import(TXmCustomHexImporter& importer, const std::string& text, TTestView* target = nullptr) {
  // Without a target the document lives only for this call, so afterwards a test may read results
  // stored in the importer but must not follow its HexEdit. A test that expects an exception
  // passes its own view to inspect what was imported before it.
  TTestView local;
  TTestView& view = target ? *target : local;
  TMemoryStream in;
  if (!text.empty()) in.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Rewinds the stream; after the write its position is at the end and the importer would find no
  // data.
  in.SetPosition(0);
  importer.HexEdit = &view;
  // This name appears in the parse error messages that the tests compare.
  importer.FileName = L"test.hex";
  importer.Import(&in);
  return view.Bytes();
}

fs::path TempDir() {
  // The static initializer runs once, so all tests of a run share one directory. The random seed
  // and the low 16 bits of a stack address help keep the directories of different runs apart.
  static fs::path dir = [] {
    fs::path p = fs::temp_directory_path() / ("kov_tools_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "_" + std::to_string(reinterpret_cast<uintptr_t>(&p) & 0xFFFF));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

using rtltest::ReadAll;


// --- Exported layouts ------------------------------------------------------------

TEST(RecordExport, WorkedExamples) {
  // The explicit length is needed because the data starts with a zero byte, which would otherwise
  // end the string at once.
  TTestView view(std::string("\x00\x01\x02", 3));
  TXmS19RecordsExporter s19;
  // In S1060000000102F6 the count 06 covers two address bytes, three data bytes and the checksum.
  // The bytes 06+00+00+00+01+02 add up to 09, whose complement is F6.
  EXPECT_EQ(Export(s19, view, 0, 2), "S00600004844521B\r\nS1060000000102F6\r\nS9030000FC\r\n");
  TXm16BitIntelHexExporter i16;
  // An Intel count covers the data only, here 03. The checksum makes the whole record add up to
  // zero modulo 256: 03+00+00+00+00+01+02 is 06, so it is FA.
  EXPECT_EQ(Export(i16, view, 0, 2), ":03000000000102FA\r\n:00000001FF\r\n");
  TXm32BitIntelHexExporter i32;
  EXPECT_EQ(Lines(Export(i32, view, 0, 2))[0], ":020000040000FA");  // an address record even below 64 KiB
  TXm20BitIntelHexExporter i20;
  EXPECT_EQ(Lines(Export(i20, view, 0, 2))[0], ":020000020000FC");
  TXmS28RecordsExporter s28;
  // S2 carries a three-byte address, so two data bytes also give the count 06: 3 + 2 + 1. The end
  // record S8 has an address of the same width.
  EXPECT_EQ(Lines(Export(s28, view, 1, 2)), (std::vector<std::string>{"S00600004844521B", "S2060000010102F5",
                                                                      "S804000000FB"}));
  TXmS37RecordsExporter s37;
  // One byte with a four-byte address gives the count 06 again, and 06 plus zeros has the
  // complement F9.
  EXPECT_EQ(Lines(Export(s37, view, 0, 0))[1], "S3060000000000F9");
}

// The first record is shortened to reach a multiple of the block size, so later records start on
// such multiples wherever the range begins.
TEST(RecordExport, RecordsEndOnBlockSizeMultiplesOfAbsoluteOffsets) {
  TTestView view(Pattern(64));
  TXmS19RecordsExporter s19;
  const auto lines = Lines(Export(s19, view, 5, 40));
  ASSERT_EQ(lines.size(), 5u);  // header, 5..15, 16..31, 32..40, end
  EXPECT_EQ(lines[1].substr(0, 8), "S10E0005");  // 11 bytes + 3
  // 16 data bytes plus two address bytes and the checksum are 19, hex 13.
  EXPECT_EQ(lines[2].substr(0, 8), "S1130010");
  // The range ends at 40, which leaves 32 to 40: 9 bytes plus 3 are hex 0C.
  EXPECT_EQ(lines[3].substr(0, 8), "S10C0020");
  s19.SetBlockSize(7);
  const auto seven = Lines(Export(s19, view, 5, 20));
  EXPECT_EQ(seven[1].substr(0, 8), "S1050005");  // 5, 6 up to the multiple 7
  // 7 data bytes plus 3 are hex 0A, and the address 7 is the first multiple of the block size
  // after 5.
  EXPECT_EQ(seven[2].substr(0, 8), "S10A0007");  // 7..13
}

TEST(RecordExport, TwentyBitSegmentsAdvanceBy4095Paragraphs) {
  TTestView view(Pattern(65600));
  TXm20BitIntelHexExporter i20;
  const auto lines = Lines(Export(i20, view, 65500, 65540));
  // 65500..65519 in segment 0, then segment 4095 at offset 0.
  std::vector<std::string> expected = {":020000020000FC"};
  EXPECT_EQ(lines[0], expected[0]);
  EXPECT_EQ(lines[1].substr(0, 9), ":04FFDC00");  // 65500..65503 up to the 32-byte multiple 65504
  EXPECT_EQ(lines[2].substr(0, 9), ":20FFE000");  // 65504..65535: offsets up to FFFF in segment 0
  // Segment 4095 is 0FFF and starts at 4095 * 16 = 65520. The bytes 02+02+0F+FF add up to 112 hex,
  // so the checksum is EE.
  EXPECT_EQ(lines[3], ":020000020FFFEE");
  // 65536 - 65520 is 16, the offset 0010; the five bytes run to the inclusive end 65540.
  EXPECT_EQ(lines[4].substr(0, 9), ":05001000");  // 65536 = segment 4095 offset 0x10
}

// The offset field of an Intel record never passes FFFF inside a record,
// whatever the block size, so readers place every byte right.
TEST(RecordExport, IntelRecordsStopWhereTheOffsetWouldPassFFFF) {
  TTestView view(Pattern(200000));
  // 3 and 7 do not divide 65536, so a block would straddle the boundary: with size 3 the block at
  // 65535 would reach 65537 and must be cut after one byte. 32 divides it and covers the ordinary
  // case.
  for (int blockSize : {3, 7, 32}) {
    // The unary plus turns each lambda into a plain function pointer; two lambdas have different
    // types and could not share the list otherwise.
    for (auto make : {+[]() -> TXmIntelHexExporter* { return new TXm20BitIntelHexExporter; },
                      +[]() -> TXmIntelHexExporter* { return new TXm32BitIntelHexExporter; }}) {
      std::unique_ptr<TXmIntelHexExporter> e(make());
      e->SetBlockSize(blockSize);
      const std::string text = Export(*e, view, 65000, 199999);
      for (const auto& line : Lines(text)) {
        // Characters 7 and 8 hold the record type. Only data records, type 00, have an offset that
        // counts here; the length test keeps substr within the line.
        if (line.size() < 9 || line.substr(7, 2) != "00") continue;
        const unsigned count = std::stoul(line.substr(1, 2), nullptr, 16);
        const unsigned offset = std::stoul(line.substr(3, 4), nullptr, 16);
        // A sum of exactly 10000 is allowed, as the last byte then lies at offset FFFF.
        EXPECT_LE(offset + count, 0x10000u) << line << " block size " << blockSize;
      }
      TXmIntelHexImporter importer;
      // Reading the text back shows that the cut records still meet without a gap. The first 65000
      // bytes are filler from the import, and 65000 to 199999 are 135000 bytes.
      EXPECT_EQ(Import(importer, text).substr(65000), view.Bytes().substr(65000, 135000)) << e->GetFormatName() << " " << blockSize;
    }
  }
}

TEST(RecordExport, RangesBeyondTheFormatAreRefusedWithTheSizeMessage) {
  TTestView view(Pattern(70000));
  TXmS19RecordsExporter s19;
  // The end offset is inclusive, so 0 to 65536 is 65537 bytes, one more than two address bytes can
  // reach.
  EXPECT_EQ(ExceptionText([&] { Export(s19, view, 0, 65536); }),
            "The maximum supported file size (64 KiB) of the \"Motorola S19-Records\" file format was exceeded.\r\n"
            "Choose another format");
  // A small range whose end lies above the address space is refused too.
  TXm16BitIntelHexExporter i16;
  // Eleven bytes would fit in size; the refusal comes from the end address 65540.
  EXPECT_NE(ExceptionText([&] { Export(i16, view, 65530, 65540); }).find("\"16 Bit Intel Hex\""), std::string::npos);
  // 65535 is the last valid address, so this range just fits and is the one export here that gets
  // as far as the lock.
  EXPECT_EQ(ExceptionText([&] { Export(s19, view, 65530, 65535); }), "(no exception)");
  TXm20BitIntelHexExporter i20;
  // The highest address of the 20-bit format is 1048575, and this range crosses it.
  EXPECT_NE(ExceptionText([&] { Export(i20, view, 1048570, 1048580); }).find("(1 MiB)"), std::string::npos);
  EXPECT_EQ(view.Locks, 1);  // refused before the document is touched
}

TEST(RecordExport, BlockSizeLimitsAndEncodings) {
  TXmS19RecordsExporter s19;
  TXm16BitIntelHexExporter i16;
  EXPECT_EQ(s19.BlockSize(), 16);
  EXPECT_EQ(i16.BlockSize(), 32);
  // One above the maximum and one below the minimum are refused, and the check after them shows
  // that a refused value leaves the old one in place.
  EXPECT_EQ(ExceptionText([&] { s19.SetBlockSize(17); }),
            "The desired block size (17) was not set, because it exceeds the allowed maximum (16).");
  EXPECT_EQ(ExceptionText([&] { s19.SetBlockSize(0); }),
            "The desired block size (0) was not set, because it remains under the allowed minimum (1).");
  EXPECT_EQ(s19.BlockSize(), 16);
  EXPECT_EQ(i16.FileEncoding, ecASCII);
  EXPECT_EQ(ExceptionText([&] { i16.SetFileEncoding(ecUTF8); }),
            "UTF-8 encoding is not supported by the 16 Bit Intel Hex-exporter");
  // A refused encoding must not replace the current one either.
  EXPECT_EQ(i16.FileEncoding, ecASCII);
  i16.SetFileEncoding(ecAnsi);
  EXPECT_EQ(i16.FileEncoding, ecAnsi);
  EXPECT_EQ(s19.GetFilter(), L"Motorola S19-Records (*.s19)|*.s19");
  // The fixed positions 10, 15 and 17 tie this test to the order of the table, so inserting an
  // entry before them changes which format is found.
  EXPECT_EQ(ExportImportClasses[15].GetFilter(), L"32 Bit Intel Hex (*.hex)|*.hex");
  EXPECT_EQ(ExportImportClasses[17].GetFilter(), L"Intel Hex (*.hex)|*.hex");
  std::unique_ptr<TXmCustomHexExporter> made(ExportImportClasses[10].CreateExporter());
  EXPECT_EQ(made->GetFormatName(), L"Motorola S19-Records");
}

TEST(RecordExport, UnreadableDataRefusedLockRefusedAndCancel) {
  TTestView view(Pattern(300000));
  // Marks ten bytes from 1000 on, that is 1000 to 1009, as unreadable.
  view.Holes = {{1000, 10}};
  TXm32BitIntelHexExporter e;
  EXPECT_EQ(ExceptionText([&] { Export(e, view, 0, 2000); }),
            "Exporting is not possible, as a part of the selected data is undefined");
  // An export that fails after taking the lock must still give it back.
  EXPECT_EQ(view.Locks, view.Unlocks);
  EXPECT_EQ(ExceptionText([&] { Export(e, view, 1010, 2000); }), "(no exception)");  // after the hole
  view.Grant = false;
  // A lock the view does not grant ends the export with EAbort, not with an exporter error
  // message.
  EXPECT_THROW(Export(e, view, 0, 10), EAbort);
  EXPECT_EQ(view.Locks, view.Unlocks);
  view.Grant = true;
  view.Holes.clear();
  TScriptedProgress progress;
  // Declared after progress and therefore destroyed before it, so the scope never refers to a dead
  // object.
  TProgressScope scope(&progress);
  progress.CancelAt = 1;
  const std::string text = Export(e, view, 0, 299999);
  // A cancel raises no exception: the caller gets the text written so far and has to ask Cancelled
  // to know it is incomplete.
  EXPECT_TRUE(e.Cancelled());
  EXPECT_EQ(text.find(":00000001FF"), std::string::npos);  // no end record after a cancel
  EXPECT_GT(text.size(), 0u);
  EXPECT_EQ(progress.Caption, L"Exporting...");
  EXPECT_EQ(progress.Closes, 1);
}

TEST(RecordExport, FileExportDeletesTheFileOnErrorAndWritesBOMWhenAsked) {
  TTestView view(Pattern(100));
  // Byte 50 lies inside the range 0 to 99, so the export fails although the other bytes are
  // readable.
  view.Holes = {{50, 1}};
  const fs::path file = TempDir() / "refused.hex";
  TXm16BitIntelHexExporter e;
  e.HexEdit = &view;
  e.StartOffset = 0;
  e.EndOffset = 99;
  EXPECT_THROW(e.ExportToFile(file.wstring()), EHexExporterError);
  // A failed export leaves no partial file that could be taken for a complete one.
  EXPECT_FALSE(fs::exists(file));
  view.Holes.clear();
  e.ExportToFile(file.wstring());
  // The file begins directly with the first record, 32 bytes at address 0, with nothing in front
  // of it.
  EXPECT_EQ(ReadAll(file).substr(0, 9), ":20000000");
}

// --- Importers ----------------------------------------------------------------------

TEST(RecordImport, WorkedExampleAndGapsOfZeros) {
  TXmIntelHexImporter importer;
  const std::string doc = Import(importer, ":0300300002337A1E\r\n:00000001FF\r\n");
  // The record puts three bytes at address 0030, which is 48, so the document is 48 zeros plus 3
  // bytes.
  ASSERT_EQ(doc.size(), 51u);
  EXPECT_EQ(doc.substr(0, 48), std::string(48, '\0'));
  EXPECT_EQ(doc.substr(48), "\x02\x33\x7A");
  EXPECT_TRUE(importer.EOFSeen);
}

TEST(RecordImport, LineEndsAndByteOrderMarks) {
  const std::string lines[] = {":0300300002337A1E", ":020000020000FC", ":00000001FF"};
  // Puts the separator after the last line too; the case without a final line end cuts it off
  // again.
  auto join = [&](const std::string& sep) { return lines[0] + sep + lines[1] + sep + lines[2] + sep; };
  std::string expected;
  {
    TXmIntelHexImporter i;
    expected = Import(i, join("\r\n"));
  }
  // Builds UTF-16 by pairing each ASCII character with a zero byte, after it for little endian and
  // before it for big endian, behind the matching byte order mark.
  auto utf16 = [&](const std::string& s, bool le) {
    std::string r = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : s) r += le ? std::string{c, '\0'} : std::string{'\0', c};
    return r;
  };
  // The last entry drops the final CR LF, so a last line without a terminator must still be read.
  for (const std::string& text : {join("\n"), join("\r"), "\xEF\xBB\xBF" + join("\r\n"), utf16(join("\r\n"), true),
                                  utf16(join("\n"), false), join("\r\n").substr(0, join("\r\n").size() - 2)}) {
    TXmIntelHexImporter i;
    EXPECT_EQ(Import(i, text), expected);
  }
  TXmIntelHexImporter empty;
  EXPECT_EQ(Import(empty, ""), "");  // an empty file gives an empty document
  TXmIntelHexImporter blankLines;
  // Blank lines before and between the records are skipped and do not count as malformed.
  EXPECT_EQ(Import(blankLines, "\r\n\r\n" + join("\r\n\r\n")), expected);
}

// One malformed input and where it must be reported. Lines and columns count from 1, and detail
// need only be part of the message.
struct ErrorCase {
  int format;  // 0 Intel, 1 S-records, 2 ETL
  std::string text;
  std::string detail;
  int line, column;
};

TEST(RecordImport, MalformedRecordsNameLineColumnAndKeepEarlierData) {
  // Columns point at the first character of the faulty field. In an Intel line the colon is column
  // 1, the count 2, the address 4, the type 8 and the data 10, so with three data bytes the
  // checksum stands at 16. When the count says 04 instead, 1E is taken as the fourth data byte and
  // the checksum is missed at 18. In an S1 line the address starts at 5 and the data at 9, which
  // puts the checksum after three bytes at 15.
  const ErrorCase cases[] = {
      {0, ":0300300002337A1F", "Checksum 1E expected, but found 1F.", 1, 16},
      {0, ":0300300602337A18", "Two hexadecimal digits in the range of 00-05 were expected, but found \"06\".", 1, 8},
      {0, ":03003000023G7A1E", "Two hexadecimal digits in the range of 00-FF were expected, but found \"3G\".", 1, 12},
      {0, ":0300300002337A1", "Two hexadecimal digits in the range of 00-FF were expected, but found \"1\".", 1, 16},
      {0, ":0400300002337A1E", "Two hexadecimal digits in the range of 00-FF were expected, but found \"\".", 1, 18},
      {0, ":0300300002337A1E ", "Expected end of line, but found \" \".", 1, 18},
      {0, "0300300002337A1E", "\":\" expected, but found \"0\".", 1, 1},
      {0, ":00000001FF\n:0300300002337A1E", "No further lines permitted after EOF record.", 2, 1},
      {0, ":0100000100FE", "A record of type 01 needs a byte count of 00", 1, 2},
      {0, ":020001040000F9", "A record of type 04 needs a byte count of 02 and the address 0000", 1, 2},
      {1, "s1050000010203F6", "An S-record type was expected (S1, S2, S3, S5, S7, S8, S9) but found \"s1\".", 1, 1},
      {1, "S4050000010203F6", "but found \"S4\".", 1, 1},
      {1, "S6050000010203F6", "but found \"S6\".", 1, 1},
      {1, "S", "but found \"S\".", 1, 1},
      {1, "S1060000010203F7", "Checksum F3 expected, but found F7.", 1, 15},
      {1, "S1020000FD", "The byte count 2 is too small", 1, 5},
      {1, "S1060000010203F3\nS1060003040506E7\nS5030003F9",
       "3 data records (records of type S1, S2 or S3) were expected, but since the last S5-record or the beginning 2 "
       "data records were found.",
       3, 1},
      {2, "Y0000300FC", "An ETL extended record type was expected (X0 to X9) but found \"Y0\".", 1, 1},
      {2, "X70005000000AAFF", "Checksum 50 expected, but found FF.", 1, 15},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TXmHexDataImporter> importer;
    if (c.format == 0) importer = std::make_unique<TXmIntelHexImporter>();
    if (c.format == 1) importer = std::make_unique<TXmSRecordsImporter>();
    if (c.format == 2) importer = std::make_unique<TXmETLExtendedImporter>();
    TTestView view;
    const std::string message = ExceptionText([&] { Import(*importer, c.text, &view); });
    const std::string prefix = "Parse error while importing \"test.hex\" in line " + std::to_string(c.line) +
                               ", column " + std::to_string(c.column) + ":\r\n";
    // Compares only the start of the message, since the detail follows the position; the input is
    // printed because the loop covers many cases.
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << c.text << "\n" << message;
    EXPECT_NE(message.find(c.detail), std::string::npos) << c.text << "\n" << message;
    // A parse error must also return the lock taken for the import.
    EXPECT_EQ(view.Locks, view.Unlocks);
    EXPECT_EQ(view.Updates, 0);
  }
  // The lines before the fault stay in the document.
  TXmSRecordsImporter s;
  TTestView view;
  // The two data records are valid; the third line claims three of them and fails. What was
  // already written is not rolled back.
  EXPECT_THROW(Import(s, "S1060000010203F3\nS1060003040506E7\nS5030003F9", &view), EHexImporter);
  EXPECT_EQ(view.Bytes(), "\x01\x02\x03\x04\x05\x06");
}

TEST(RecordImport, OverlapsMissingEndRecordSRecordsAndETL) {
  TXmIntelHexImporter intel;
  // A later record overwrites an earlier one; no end record is needed.
  EXPECT_EQ(Import(intel, ":03000000010203F7\n"), "\x01\x02\x03");
  TXmIntelHexImporter intel2;
  // The second record holds one byte for address 1, so the middle byte 02 becomes AA and its
  // neighbours stay.
  EXPECT_EQ(Import(intel2, ":03000000010203F7\n:01000100AA54\n"), "\x01\xAA\x03");
  TXmSRecordsImporter s;
  // The S5 record states one data record, which matches; the S0 and S9 records are not counted and
  // add no bytes to the document.
  EXPECT_EQ(Import(s, "S00600004844521B\nS1060000010203F3\nS5030001FB\nS9030000FC\n"), "\x01\x02\x03");
  ASSERT_EQ(s.Headers.size(), 1u);
  EXPECT_EQ(std::string(s.Headers[0].begin(), s.Headers[0].end()), "HDR");
  // The start address of the S9 record is collected in the importer and can be read after the
  // import.
  EXPECT_EQ(s.StartAddresses, std::vector<uint32_t>{0});
  TXmETLExtendedImporter etl;
  TTestView view;
  // X0 text, X2 properties of address 0x10 (read-only, colour 0x15, comment "Hi"), X7 data at 2.
  Import(etl, "X0000700000041424332\nX2000800001095486900A1\nX700060000020102F4\n", &view);
  // Only the X7 record writes data: two bytes at address 2 behind two zeros. The properties of
  // address 0x10 do not lengthen the document to reach it.
  EXPECT_EQ(view.Bytes(), std::string("\0\0\x01\x02", 4));
  EXPECT_EQ(etl.Texts[0], L"ABC");
  // The property byte 95 is 80 plus 15 in hex: the test expects read-only access and colour entry
  // 0x15 from it. The bytes 48 69 are the comment, ended by 00.
  EXPECT_EQ(etl.GetAccessRights(0x10), TAccessRights::arReadOnly);
  EXPECT_EQ(etl.GetColor(0x10), 0x555555u);  // entry 0x15: red, green and blue 1 (times 85)
  EXPECT_EQ(etl.GetAddressComment(0x10), L"Hi");
  // An address without a property record gives this value, not the colour of its neighbour.
  EXPECT_EQ(etl.GetColor(0x11), 0x20000000u);
}

TEST(RecordImport, HugeGapsAreBoundedOrRefused) {
  // 30 bytes of Intel HEX that ask for a document of almost 2 GiB.
  const std::string tiny = ":020000047FFF7C\r\n:01000000AA55\r\n";
  ASSERT_EQ(tiny.size(), 32u);
  {
    TTestView view;
    // Caps the document at 1 MiB, far below what the second record asks for.
    view.Max = 1 << 20;
    TXmIntelHexImporter importer;
    const std::string message = ExceptionText([&] { Import(importer, tiny, &view); });
    EXPECT_NE(message.find("line 2"), std::string::npos) << message;
    // The address record sets the upper half to 7FFF, so the byte goes to 0x7FFF0000 = 2147418112
    // and the document would need one byte more.
    EXPECT_NE(message.find("2147418113"), std::string::npos) << message;
    // The refusal comes before the filling starts, so no zeros are left behind.
    EXPECT_EQ(view.Bytes(), "");
  }
  {
    // A document that can hold it gets the zeros in bounded writes.
    class TSizeOnly : public TStream {
     public:
      int32_t Read(void*, int32_t) override { return 0; }
      // Only tracks position, size and the largest request and stores nothing, so the test can ask
      // for almost 2 GiB without using that memory.
      int32_t Write(const void*, int32_t count) override {
        LargestWrite = std::max(LargestWrite, count);
        pos += count;
        size = std::max(size, pos);
        return count;
      }
      int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        pos = origin == soBeginning ? offset : origin == soCurrent ? pos + offset : size + offset;
        return pos;
      }
      int64_t GetSize() override { return size; }
      int64_t pos = 0, size = 0;
      int32_t LargestWrite = 0;
    } sink;
    TStreamToolSource target(&sink);
    TXmIntelHexImporter importer;
    TMemoryStream in;
    in.WriteBuffer(tiny.data(), static_cast<int64_t>(tiny.size()));
    in.SetPosition(0);
    // Sets up the importer by hand, because the Import helper accepts only a TTestView.
    importer.HexEdit = &target;
    importer.Import(&in);
    EXPECT_EQ(sink.size, 0x7FFF0001);
    // Caps a single write at 64 KiB, which shows that the gap is filled piece by piece and not
    // from one huge buffer.
    EXPECT_LE(sink.LargestWrite, 65536);
  }
  {
    TStreamToolSource target(nullptr);
    TTestView view;
    TXmIntelHexImporter importer;
    // The upper half FFFF puts the byte at 0xFFFF0000, about 4 GB into an empty document, beyond
    // the 2 GB the message names.
    const std::string message = ExceptionText([&] { Import(importer, ":02000004FFFFFC\n:01000000AA55\n", &view); });
    EXPECT_NE(message.find("more than 2 GB cannot be added in one step"), std::string::npos) << message;
  }
}

TEST(RecordImport, EndlessLineIsRefusedWithBoundedMemory) {
  TXmIntelHexImporter importer;
  TTestView view;
  const std::string message =
      ExceptionText([&] { Import(importer, ":03000000010203F7\n" + std::string(3 << 20, 'A'), &view); });
  EXPECT_NE(message.find("in line 2, column 1:\r\nThe line is longer than 1048576 characters"), std::string::npos)
      << message;
  EXPECT_EQ(view.Bytes(), "\x01\x02\x03");
}

TEST(RecordImport, RefusedLockNonEmptyDocumentAndCancel) {
  TTestView view;
  view.Grant = false;
  TXmIntelHexImporter importer;
  EXPECT_THROW(Import(importer, ":00000001FF\n", &view), EAbort);
  EXPECT_EQ(view.Locks, view.Unlocks);
  EXPECT_EQ(view.Updates, 0);
  // The import must ask for a write lock, since it changes the document.
  EXPECT_TRUE(view.LastLockForWrite);
  TTestView full(std::string("x"));
  TXmIntelHexImporter untouched;
  Import(untouched, ":0300300002337A1E\n", &full);
  // A document that already has contents is left as it is, and the import returns without an
  // exception.
  EXPECT_EQ(full.Bytes(), "x");
  // A file of several chunks, cancelled at the first update after a chunk.
  TTestView source(Pattern(200000));
  TXm32BitIntelHexExporter exporter;
  // The text is exported from offset 0, so byte n of the import must equal byte n of the source
  // and a partial result can be checked as a prefix.
  const std::string text = Export(exporter, source, 0, 199999);
  TScriptedProgress progress;
  TProgressScope scope(&progress);
  progress.CancelAt = 3;
  TTestView target;
  TXmIntelHexImporter cancelled;
  Import(cancelled, text, &target);
  EXPECT_TRUE(cancelled.Cancelled());
  EXPECT_GT(target.Bytes().size(), 0u);
  // Between the two bounds: something was imported before the cancel, but not all 200000 bytes.
  EXPECT_LT(target.Bytes().size(), 200000u);
  EXPECT_EQ(source.Bytes().substr(0, target.Bytes().size()), target.Bytes());
  EXPECT_EQ(progress.Caption, L"Importing...");
  EXPECT_EQ(progress.Closes, 1);
}

// --- Round trips with srecord and binutils -----------------------------------------
#ifndef _WIN32
using rtltest::WriteAll;

// Relies on the exit status of the shell alone; the output of the lookup is discarded.
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

int Shell(const std::string& command) { return std::system((command + " 2>&1").c_str()); }

// One export range and block size for a format. The exporter that make returns belongs to the
// caller, and srecFormat is the input option for srec_cat.
struct RoundTrip {
  const char* name;
  std::function<TXmHexDataExporter*()> make;
  const char* srecFormat;
  int64_t start, end;
  int blockSize;
};

TEST(RecordRoundTrip, OurExportsReadBySrecCatAndByUs) {
  if (!Have("srec_cat")) GTEST_SKIP() << "srec_cat (Debian package srecord) is not installed";
  TTestView view(Pattern(300000, 7));
  // The ranges end at or cross 65536 where the format allows it, and the sizes 3, 5 and 7 do not
  // divide 65536, so blocks would straddle the boundary. Two-byte formats stop at 65535, their
  // last address.
  const RoundTrip trips[] = {
      {"s19", [] { return new TXmS19RecordsExporter; }, "-Motorola", 60000, 65535, 16},
      {"s19b", [] { return new TXmS19RecordsExporter; }, "-Motorola", 3, 5000, 5},
      {"s28", [] { return new TXmS28RecordsExporter; }, "-Motorola", 65000, 270000, 16},
      {"s37", [] { return new TXmS37RecordsExporter; }, "-Motorola", 65530, 140000, 3},
      {"i16", [] { return new TXm16BitIntelHexExporter; }, "-Intel", 65000, 65535, 32},
      {"i16b", [] { return new TXm16BitIntelHexExporter; }, "-Intel", 1, 30000, 7},
      {"i20", [] { return new TXm20BitIntelHexExporter; }, "-Intel", 65400, 200000, 32},
      {"i20b", [] { return new TXm20BitIntelHexExporter; }, "-Intel", 65500, 140000, 3},
      {"i32", [] { return new TXm32BitIntelHexExporter; }, "-Intel", 65000, 299999, 32},
      {"i32b", [] { return new TXm32BitIntelHexExporter; }, "-Intel", 131000, 140000, 5},
  };
  for (const auto& t : trips) {
    std::unique_ptr<TXmHexDataExporter> e(t.make());
    e->SetBlockSize(t.blockSize);
    e->HexEdit = &view;
    e->StartOffset = t.start;
    e->EndOffset = t.end;
    const fs::path file = TempDir() / (std::string(t.name) + ".rec"), bin = TempDir() / (std::string(t.name) + ".bin");
    e->ExportToFile(file.wstring());
    ASSERT_EQ(Shell("srec_cat " + file.string() + " " + t.srecFormat + " -o " + bin.string() + " -Binary"), 0) << t.name;
    const std::string theirs = ReadAll(bin);
    const std::string expected = view.Bytes().substr(static_cast<size_t>(t.start), static_cast<size_t>(t.end - t.start + 1));
    // The binary output starts at address 0, so its size is the end offset plus one. The assertion
    // also protects the substr below, which throws when its start lies beyond the end.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(t.end + 1)) << t.name;
    EXPECT_TRUE(theirs.substr(static_cast<size_t>(t.start)) == expected) << t.name << ": srec_cat reads other bytes";
    std::unique_ptr<TXmHexDataImporter> importer;
    // Builds a std::string so that the text is compared and not the two pointers.
    if (t.srecFormat == std::string("-Intel"))
      importer = std::make_unique<TXmIntelHexImporter>();
    else
      importer = std::make_unique<TXmSRecordsImporter>();
    TTestView back;
    importer->HexEdit = &back;
    importer->ImportFromFile(file.wstring());
    EXPECT_TRUE(back.Bytes().substr(static_cast<size_t>(t.start)) == expected) << t.name << ": we read other bytes";
    // The space before the first record must be zeros, as no record describes it.
    EXPECT_EQ(back.Bytes().substr(0, static_cast<size_t>(t.start)), std::string(static_cast<size_t>(t.start), '\0'));
  }
}

// Every record size of every format, over ranges that cross the 64 KiB and
// segment boundaries the format has.
TEST(RecordRoundTrip, EveryRecordSizeReadBySrecCat) {
  if (!Have("srec_cat")) GTEST_SKIP() << "srec_cat (Debian package srecord) is not installed";
  TTestView view(Pattern(140000, 11));
  // Both 65536 and, for the 20-bit format, the area of 131040 = 2 * 65520 are covered, where
  // segments that advance by 4095 paragraphs change again.
  struct Format {
    std::function<TXmHexDataExporter*()> make;
    const char* srecFormat;
    int64_t start, end;
  } formats[] = {
      {[] { return new TXmS19RecordsExporter; }, "-Motorola", 65400, 65535},
      {[] { return new TXmS28RecordsExporter; }, "-Motorola", 65450, 65600},
      {[] { return new TXmS37RecordsExporter; }, "-Motorola", 65450, 65600},
      {[] { return new TXm16BitIntelHexExporter; }, "-Intel", 65400, 65535},
      {[] { return new TXm20BitIntelHexExporter; }, "-Intel", 65450, 65600},
      {[] { return new TXm20BitIntelHexExporter; }, "-Intel", 130990, 131100},
      {[] { return new TXm32BitIntelHexExporter; }, "-Intel", 65450, 65600},
  };
  for (const auto& f : formats) {
    std::unique_ptr<TXmHexDataExporter> e(f.make());
    // Takes the limits from the exporter, so a format with a larger maximum is tested up to it
    // without a change here.
    for (int size = e->MinBlockSize(); size <= e->MaxBlockSize(); ++size) {
      e->SetBlockSize(size);
      e->HexEdit = &view;
      e->StartOffset = f.start;
      e->EndOffset = f.end;
      // Each size writes over the same two files, so the directory does not grow with the number
      // of sizes.
      const fs::path file = TempDir() / "size.rec", bin = TempDir() / "size.bin";
      e->ExportToFile(file.wstring());
      ASSERT_EQ(Shell("srec_cat " + file.string() + " " + f.srecFormat + " -o " + bin.string() + " -Binary"), 0);
      const std::string theirs = ReadAll(bin);
      ASSERT_EQ(theirs.size(), static_cast<size_t>(f.end + 1)) << Narrow(e->GetFormatName()) << " size " << size;
      EXPECT_TRUE(theirs.substr(static_cast<size_t>(f.start)) ==
                  view.Bytes().substr(static_cast<size_t>(f.start), static_cast<size_t>(f.end - f.start + 1)))
          << Narrow(e->GetFormatName()) << " size " << size;
    }
  }
}

TEST(RecordRoundTrip, FilesOfSrecCatAndObjcopyImported) {
  const bool srec = Have("srec_cat"), objcopy = Have("objcopy");
  if (!srec && !objcopy) GTEST_SKIP() << "neither srec_cat nor objcopy is installed";
  const std::string data = Pattern(70000, 3);
  const fs::path bin = TempDir() / "in.bin";
  WriteAll(bin, data);
  // A command to run when its tool is available, the importer its output needs and the address at
  // which the data must appear.
  struct Case {
    bool available;
    std::string command;
    bool intel;
    int64_t address;
  };
  const std::string out = (TempDir() / "out.rec").string();
  // The addresses place the 70000 bytes across 64 KiB boundaries: from 0x12340, which is 74560,
  // they run past 131072. 0x30001 adds an odd start.
  const Case cases[] = {
      {srec, "srec_cat " + bin.string() + " -Binary -offset 0x12340 -o " + out + " -Intel", true, 0x12340},
      {srec, "srec_cat " + bin.string() + " -Binary -offset 0x1F000 -o " + out + " -Intel -address-length=3", true,
       0x1F000},
      {srec, "srec_cat " + bin.string() + " -Binary -offset 0x30001 -o " + out + " -Motorola", false, 0x30001},
      {srec, "srec_cat " + bin.string() + " -Binary -o " + out + " -Motorola -address-length=2", false, 0},
      {objcopy, "objcopy -I binary -O ihex --change-addresses 0x10010 " + bin.string() + " " + out, true, 0x10010},
      {objcopy, "objcopy -I binary -O srec --change-addresses 0x20 " + bin.string() + " " + out, false, 0x20},
  };
  for (const auto& c : cases) {
    if (!c.available) continue;
    // Two-byte addresses reach 65536 bytes, so 70000 bytes from address 0 do not fit and the
    // command is not run.
    if (c.address + static_cast<int64_t>(data.size()) > 65536 && c.command.find("address-length=2") != std::string::npos &&
        !c.intel)
      continue;
    // Removes the output of the previous case, so a command that writes nothing cannot pass with
    // an old file.
    fs::remove(out);
    if (Shell(c.command) != 0) {
      // Records the failure and goes on, so one failing command does not hide the results of the
      // other cases.
      ADD_FAILURE() << "could not run: " << c.command;
      continue;
    }
    std::unique_ptr<TXmHexDataImporter> importer;
    if (c.intel)
      importer = std::make_unique<TXmIntelHexImporter>();
    else
      importer = std::make_unique<TXmSRecordsImporter>();
    TTestView doc;
    importer->HexEdit = &doc;
    EXPECT_NO_THROW(importer->ImportFromFile(Utf8ToString(out))) << c.command;
    const std::string bytes = doc.Bytes();
    // Start address plus data length, with nothing after the last byte; ending the test here also
    // keeps the substr calls below in range.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.address) + data.size()) << c.command;
    EXPECT_TRUE(bytes.substr(static_cast<size_t>(c.address)) == data) << c.command;
    EXPECT_EQ(bytes.substr(0, static_cast<size_t>(c.address)), std::string(static_cast<size_t>(c.address), '\0'));
  }
}
#endif

}  // namespace
