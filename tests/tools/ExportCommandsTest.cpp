// The export and import commands' rules: tags to classes, proposed file
// names, the exported range, how exporters are prepared, and the file
// export that refuses documents' files and leaves nothing when cancelled.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ToolsTestSupport.h"
#include "rtl/FileBytes.h"
#include "tools/XmExportCommands.h"
#include "tools/XmHexImporter.h"

using namespace toolstest;

namespace {

// Plain concatenation is enough because TempDir ends with a path separator.
std::string TempFile(const char* name) { return testing::TempDir() + name; }

// Asks by opening for reading, so a file that exists but cannot be opened counts as missing too.
bool FileExists(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

using rtltest::ReadAll;
using rtltest::WriteAll;

}  // namespace

TEST(ExportCommands, TagsPickTheirGroupsClasses) {
  struct TCase {
    TExportGroup group;
    int tag, index;
  };
  // The first and last tag of each group. Tags count from 1 within their group, and the index is
  // the group's first index plus tag minus 1: Records start at 10, so tag 6 gives 10 + 6 - 1 = 15.
  for (const TCase c : {TCase{TExportGroup::SourceCode, 1, 0}, TCase{TExportGroup::SourceCode, 6, 5},
                        TCase{TExportGroup::View, 1, 6}, TCase{TExportGroup::View, 4, 9},
                        TCase{TExportGroup::Records, 1, 10}, TCase{TExportGroup::Records, 6, 15},
                        TCase{TExportGroup::Import, 1, 16}, TCase{TExportGroup::Import, 3, 18}})
    EXPECT_EQ(ExportClassIndex(c.group, c.tag), c.index);
  // A tag outside its group has to throw and not run on into the next group: View ends at tag 4,
  // and tag 5 would otherwise give 10, the first of the Records. The index in these cases is not
  // looked at.
  for (const TCase c : {TCase{TExportGroup::SourceCode, 0, 0}, TCase{TExportGroup::SourceCode, 7, 0},
                        TCase{TExportGroup::View, 5, 0}, TCase{TExportGroup::Records, 7, 0},
                        TCase{TExportGroup::Import, 4, 0}, TCase{TExportGroup::Import, -1, 0}})
    EXPECT_THROW(ExportClassIndex(c.group, c.tag), ERangeError) << c.tag;
  // The table behind the indexes: 15 is the 32-bit Intel HEX exporter, 17 its importer.
  std::unique_ptr<TXmCustomHexExporter> e(ExportImportClasses[ExportClassIndex(TExportGroup::Records, 6)].CreateExporter());
  EXPECT_NE(dynamic_cast<TXm32BitIntelHexExporter*>(e.get()), nullptr);
  std::unique_ptr<TXmCustomHexImporter> i(ExportImportClasses[ExportClassIndex(TExportGroup::Import, 2)].CreateImporter());
  EXPECT_NE(dynamic_cast<TXmIntelHexImporter*>(i.get()), nullptr);
}

TEST(ExportCommands, TheProposedNameTakesTheFormatsExtension) {
  // The filters are kept in locals because TCase holds them by reference; they have to outlive the
  // table of cases.
  const String intel32 = ExportImportClasses[15].GetFilter();
  const String c = ExportImportClasses[1].GetFilter();
  const String html = ExportImportClasses[7].GetFilter();
  // Stands in for the caller's cleaning of names: each character that Windows forbids in a file
  // name becomes an underscore. The set includes the colon and the backslash, so run over a full
  // path it would spoil it; the expected C:\data\x.hex shows that such a path keeps both.
  auto clean = [](const String& name) {
    String r = name;
    for (wchar_t& ch : r)
      if (String(L"\\/:*?\"<>|").find(ch) != String::npos) ch = L'_';
    return r;
  };
  struct TCase {
    const wchar_t* document;
    const String& filter;
    const wchar_t* proposed;
  };
  // Only what follows the last dot of the name itself is replaced: a.b.bin becomes a.b.c. A dot in
  // a folder, as in v1.2, does not count, so firmware gains .html, and a name without an extension
  // gains one as well.
  const TCase cases[] = {
      {L"C:\\data\\x.bin", intel32, L"C:\\data\\x.hex"},
      {L"Untitled1", c, L"Untitled1.c"},
      {L"C:\\v1.2\\firmware", html, L"C:\\v1.2\\firmware.html"},
      {L"C:\\data\\a.b.bin", c, L"C:\\data\\a.b.c"},
      {L"Process: notepad.exe", c, L"Process_ notepad.c"},
  };
  for (const TCase& t : cases)
    EXPECT_EQ(ProposeExportFileName(t.document, t.filter, clean), t.proposed) << StringToUtf8(t.document);
}

TEST(ExportCommands, NoSelectionExportsTheWholeDocument) {
  int64_t s, e;
  // A selection length of 0 means the whole document, and the start of 100 is then ignored. The
  // end is inclusive: 5000 bytes end at 4999, and 20 bytes from 100 end at 100 + 20 - 1 = 119.
  ExportRange(100, 0, 5000, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 4999);
  ExportRange(100, 20, 5000, s, e);
  EXPECT_EQ(s, 100);
  EXPECT_EQ(e, 119);
  ExportRange(0, 0, 0, s, e);  // empty document: an empty range
  // With an inclusive end, an empty range can only be told by an end one before the start, so the
  // length is checked here and not the two offsets.
  EXPECT_EQ(e - s + 1, 0);
}

TEST(ExportCommands, EachGroupsExporterIsPrepared) {
  TXmCExporter source;
  // The two strings are a path and a caption: source code exporters take the first as their file
  // name, view exporters the second as their title.
  PrepareExporter(&source, TExportGroup::SourceCode, L"C:\\x.bin", L"x.bin", 16, 32);
  EXPECT_EQ(source.FileName, L"C:\\x.bin");
  TXmHTMLExporter html;
  PrepareExporter(&html, TExportGroup::View, L"C:\\x.bin", L"x.bin (caption)", 16, 32);
  EXPECT_EQ(html.Title(), L"x.bin (caption)");
  TXm32BitIntelHexExporter intel;
  TXmS28RecordsExporter srec;
  PrepareExporter(&intel, TExportGroup::Records, L"", L"", 8, 24);
  PrepareExporter(&srec, TExportGroup::Records, L"", L"", 8, 24);
  // Both calls pass 8 and 24. The S-record exporter takes the first number and the Intel one the
  // second, so different values show up a swap.
  EXPECT_EQ(intel.BlockSize(), 24);
  EXPECT_EQ(srec.BlockSize(), 8);
  // A block size the exporter cannot take is refused while it is being prepared, before there is a
  // file to write.
  EXPECT_THROW(PrepareExporter(&intel, TExportGroup::Records, L"", L"", 8, 33), EHexExporterError);
}

TEST(ExportCommands, ADocumentsFileIsRefusedBeforeItIsTouched) {
  const std::string name = TempFile("kov_export_refused.hex");
  WriteAll(name, "the document's own bytes");
  TTestView view(Pattern(100));
  TXm32BitIntelHexExporter e;
  e.HexEdit = &view;
  e.EndOffset = 99;
  // The callback tells whether a name is the file of an open document; here it says so of every
  // name. The zero lock count below shows that the refusal comes even before the view is locked.
  EXPECT_THROW(RunFileExport(e, Utf8ToString(name), [](const String&) { return true; }), EHexExporterError);
  EXPECT_EQ(ReadAll(name), "the document's own bytes");
  EXPECT_EQ(view.Locks, 0);
  std::remove(name.c_str());
}

TEST(ExportCommands, ACancelledExportLeavesNoFile) {
  const std::string name = TempFile("kov_export_cancelled.hex");
  TTestView view(Pattern(300000));
  TXm32BitIntelHexExporter e;
  e.HexEdit = &view;
  e.EndOffset = 299999;
  TScriptedProgress progress;
  progress.CancelAt = 1;
  TProgressScope scope(&progress);
  EXPECT_FALSE(RunFileExport(e, Utf8ToString(name), [](const String&) { return false; }));
  EXPECT_FALSE(FileExists(name));
  // The same progress is still in place for the second run, so its cancel point and its count are
  // both reset. The same exporter must then run to the end, with nothing left over from the
  // cancelled run.
  progress.CancelAt = 0;
  progress.Updates = 0;
  EXPECT_TRUE(RunFileExport(e, Utf8ToString(name), nullptr));
  EXPECT_TRUE(FileExists(name));
  EXPECT_EQ(ReadAll(name).substr(0, 1), ":");
  std::remove(name.c_str());
}

TEST(ExportCommands, PlainExportsLeaveNoFileAfterCancelOrUnreadableData) {
  for (TPlainExport kind : {TPlainExport::RawData, TPlainExport::HexValues, TPlainExport::DecodedText}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string name = TempFile("kov_plain_export.out");
    // A file left by an earlier run has to go first: an existing target survives a cancelled
    // export, and the checks for no file would then fail.
    std::remove(name.c_str());
    TTestView view(Pattern(600000));
    std::unique_ptr<TXmCustomHexExporter> e = NewPlainExporter(kind, true, true);
    e->HexEdit = &view;
    e->EndOffset = 599999;
    {
      // The inner block ends the progress scope, so the exports after it are not cancelled as
      // well.
      TScriptedProgress progress;
      progress.CancelAt = 2;  // after a block was written
      TProgressScope scope(&progress);
      EXPECT_FALSE(RunFileExport(*e, Utf8ToString(name), nullptr));
      EXPECT_TRUE(e->Cancelled());
      EXPECT_FALSE(FileExists(name));
    }
    // A hole past the first blocks: refused before anything is written, and
    // the created file is gone.
    view.Holes = {{500000, 10}};
    EXPECT_THROW(RunFileExport(*e, Utf8ToString(name), nullptr), EHexExporterError);
    EXPECT_FALSE(FileExists(name));
    // The export that threw must have released each lock it took, as must the cancelled one before
    // it.
    EXPECT_EQ(view.Locks, view.Unlocks);
    // Beside the hole the range exports.
    e->EndOffset = 499999;
    // The end offset is inclusive, so 499999 is the last byte before the hole; reading a single
    // byte more would be refused.
    EXPECT_TRUE(RunFileExport(*e, Utf8ToString(name), nullptr));
    EXPECT_TRUE(FileExists(name));
    std::remove(name.c_str());
  }
}

TEST(ExportCommands, PlainExportersTakeTheirSettings) {
  // The second argument sets the offsets of the hex values, the third the line breaks of the text.
  // Both calls pass false and true, so mixing them up would fail one of the checks.
  auto hex = NewPlainExporter(TPlainExport::HexValues, false, true);
  ASSERT_NE(dynamic_cast<TXmHexValuesExporter*>(hex.get()), nullptr);
  EXPECT_FALSE(dynamic_cast<TXmHexValuesExporter*>(hex.get())->Offsets);
  auto text = NewPlainExporter(TPlainExport::DecodedText, false, true);
  ASSERT_NE(dynamic_cast<TXmDecodedTextExporter*>(text.get()), nullptr);
  EXPECT_TRUE(dynamic_cast<TXmDecodedTextExporter*>(text.get())->LineBreaks);
  EXPECT_NE(dynamic_cast<TXmRawDataExporter*>(NewPlainExporter(TPlainExport::RawData, true, false).get()), nullptr);
  EXPECT_THROW(NewPlainExporter(static_cast<TPlainExport>(4), true, false), ERangeError);
  // The proposed names: raw data as .bin, the text formats as .txt.
  EXPECT_EQ(ProposeExportFileName(L"C:\\d\\image.iso", NewPlainExporter(TPlainExport::RawData, true, false)->GetFilter(),
                                  nullptr),
            L"C:\\d\\image.bin");
  // The cleaning function may be null, as here.
  EXPECT_EQ(ProposeExportFileName(L"Untitled 1", NewPlainExporter(TPlainExport::HexValues, true, false)->GetFilter(),
                                  nullptr),
            L"Untitled 1.txt");
}

TEST(ExportCommands, AReplacedFileStaysAsItWasAfterCancelOrError) {
  const std::string name = TempFile("kov_export_replaced.txt");
  // Counts the files beside the target whose names begin with its name and ".~". Searching
  // backwards from position 0 can match only at the start of a name. Should exports name their
  // temporary files otherwise, the count would stay 0 and the checks below would prove nothing.
  auto leftovers = [&] {
    int n = 0;
    const std::filesystem::path target(name);
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
      if (e.path().filename().string().rfind(target.filename().string() + ".~", 0) == 0) ++n;
    return n;
  };
  TTestView view(Pattern(600000));
  TXmHexValuesExporter hex;
  TXm32BitIntelHexExporter intel;
  // The casts give both pointers one type, which a braced list in a range loop needs.
  for (TXmCustomHexExporter* e : {static_cast<TXmCustomHexExporter*>(&hex), static_cast<TXmCustomHexExporter*>(&intel)}) {
    SCOPED_TRACE(Narrow(e->GetFormatName()));
    // Written anew for each exporter, as the complete export at the end of the previous pass has
    // replaced it.
    WriteAll(name, "the user's old file");
    e->HexEdit = &view;
    e->StartOffset = 0;
    e->EndOffset = 599999;
    {
      TScriptedProgress progress;
      progress.CancelAt = 2;
      TProgressScope scope(&progress);
      EXPECT_FALSE(RunFileExport(*e, Utf8ToString(name), nullptr));
    }
    EXPECT_EQ(ReadAll(name), "the user's old file");
    view.Holes = {{300000, 1}};
    EXPECT_THROW(RunFileExport(*e, Utf8ToString(name), nullptr), EHexExporterError);
    EXPECT_EQ(ReadAll(name), "the user's old file");
    // The view is shared by both exporters, so the hole must go before the complete export and the
    // next pass.
    view.Holes.clear();
    EXPECT_EQ(leftovers(), 0);
    // Complete: the export takes the file's place.
    EXPECT_TRUE(RunFileExport(*e, Utf8ToString(name), nullptr));
    EXPECT_NE(ReadAll(name), "the user's old file");
    // Both formats write two hex digits for a byte, so a complete file is well above this bound.
    EXPECT_GT(ReadAll(name).size(), 600000u);
    EXPECT_EQ(leftovers(), 0);
  }
  std::remove(name.c_str());
}
