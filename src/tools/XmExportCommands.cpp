/*
 * Supports the export commands from the chosen menu entry to the finished file: it turns a group
 * and tag into a class index, proposes a file name, works out the byte range, and creates or
 * configures exporters. RunFileExport then writes to a temporary file and swaps it in only on
 * success. The functions share no state, and an exporter must be configured before it is run.
 */
#include "tools/XmExportCommands.h"

#include "foundation/XmSystem.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/XmToolFiles.h"

// Tags count from 1 within their group, while the result indexes one list of 19 classes: tag 3 of
// the third group gives 10 + 3 - 1 = 12. The table is indexed by the enumerator's value, so its
// rows must follow the order of TExportGroup.
int ExportClassIndex(TExportGroup group, int tag) {
  struct TRange {
    int First, Count;
  };
  static const TRange ranges[] = {{0, 6}, {6, 4}, {10, 6}, {16, 3}};
  const TRange r = ranges[static_cast<int>(group)];
  if (tag < 1 || tag > r.Count) throw ERangeError(Format(LoadStr(SExportTagOutOfRange), {tag}));
  return r.First + tag - 1;
}

String ProposeExportFileName(const String& documentName, const String& filter,
                             const std::function<String(const String&)>& cleanName) {
  const String folder = ExtractFolderPart(documentName);
  String name = documentName.substr(folder.size());
  if (cleanName) name = cleanName(name);
  // The extension of the name part only: a dot in a caption's folder-less
  // name counts, one in a folder does not.
  const size_t dot = name.rfind(L'.');
  // Only the last extension goes: "a.b.bin" keeps "a.b" before the filter's extension is added.
  if (dot != String::npos) name.resize(dot);
  return folder + name + GetFilterExtension(filter);
}

// endOffset is inclusive: start 16 and length 4 give 16..19. Without a selection the whole
// document is taken, and a size of 0 yields 0..-1, an empty range.
void ExportRange(int64_t selStart, int64_t selLength, int64_t size, int64_t& startOffset, int64_t& endOffset) {
  if (selLength <= 0) {
    startOffset = 0;
    endOffset = size - 1;
  } else {
    startOffset = selStart;
    endOffset = selStart + selLength - 1;
  }
}

// An exporter whose type does not suit the group is left unchanged, and so is a null pointer,
// since dynamic_cast then yields null.
void PrepareExporter(TXmCustomHexExporter* exporter, TExportGroup group, const String& documentName,
                     const String& caption, int32_t sRecordBytesPerLine, int32_t intelHexBytesPerLine) {
  switch (group) {
    case TExportGroup::SourceCode:
      if (auto* e = dynamic_cast<TXmSourceCodeExporter*>(exporter)) e->FileName = documentName;
      break;
    case TExportGroup::View:
      if (auto* e = dynamic_cast<TXmHexViewExporter*>(exporter)) e->SetTitle(caption);
      break;
    case TExportGroup::Records:
      if (auto* e = dynamic_cast<TXmIntelHexExporter*>(exporter))
        e->SetBlockSize(intelHexBytesPerLine);
      else if (auto* s = dynamic_cast<TXmSRecordsExporter*>(exporter))
        s->SetBlockSize(sRecordBytesPerLine);
      break;
    case TExportGroup::Import:
      break;
  }
}

std::unique_ptr<TXmCustomHexExporter> NewPlainExporter(TPlainExport kind, bool hexValuesWithOffsets,
                                                       bool decodedTextLineBreaks) {
  switch (kind) {
    case TPlainExport::RawData: return std::make_unique<TXmRawDataExporter>();
    case TPlainExport::HexValues: {
      auto e = std::make_unique<TXmHexValuesExporter>();
      e->Offsets = hexValuesWithOffsets;
      return e;
    }
    case TPlainExport::DecodedText: {
      auto e = std::make_unique<TXmDecodedTextExporter>();
      e->LineBreaks = decodedTextLineBreaks;
      return e;
    }
  }
  // Reached only when kind holds a value outside the cases above.
  throw ERangeError(Format(LoadStr(SExportTagOutOfRange), {static_cast<int>(kind)}));
}

bool RunFileExport(TXmCustomHexExporter& exporter, const String& fileName,
                   const std::function<bool(const String& fileName)>& isDocumentFile) {
  if (isDocumentFile && isDocumentFile(fileName))
    throw EHexExporterError(Format(LoadStr(SFileIsOpen), {fileName}));
  // The export goes to a new file beside the target, which takes the
  // target's place only when complete: a file the user chose to replace
  // stays as it was after a cancel or an error.
  String temporary;
  // Counts up until a name is unused, beginning with "dump.hex.~0.tmp" for "dump.hex".
  for (int n = 0; temporary.empty() || ToolFileExists(temporary); ++n)
    temporary = fileName + L".~" + IntToStr(n) + L".tmp";
  exporter.ExportToFile(temporary);
  // A cut-off export must not pass for a complete one.
  if (exporter.Cancelled()) {
    DeleteToolFile(temporary);
    return false;
  }
  try {
    ReplaceToolFile(temporary, fileName);
  } catch (...) {
    // If the swap fails, the temporary file is removed and the caller still receives the original
    // exception.
    DeleteToolFile(temporary);
    throw;
  }
  return true;
}
