#pragma once
// The rules of the main window's export and import commands: which class an
// action's tag picks, the file name the save dialog proposes, the exported
// range, how each group's exporter is prepared, and the export to a file
// that never overwrites a document's file and leaves nothing when cancelled.
#include <cstdint>
#include <functional>
#include <memory>

#include "tools/XmHexExporter.h"

enum class TExportGroup { SourceCode, View, Records, Import };

// Index into ExportImportClasses of an action's tag: source code 1..6 give
// 0..5, views 1..4 give 6..9, records 1..6 give 10..15, imports 1..3 give
// 16..18. ERangeError for a tag outside its group.
int ExportClassIndex(TExportGroup group, int tag);

// The save dialog's proposal: the document's name (its file name, else its
// caption) with the name part cleaned by cleanName (characters a file name
// may not hold) and the extension of the filter's first pattern.
String ProposeExportFileName(const String& documentName, const String& filter,
                             const std::function<String(const String&)>& cleanName);

// The exported range, inclusive: the selection, or the whole document when
// nothing is selected.
void ExportRange(int64_t selStart, int64_t selLength, int64_t size, int64_t& startOffset, int64_t& endOffset);

// Source code gets the document name for its comment, a view the window's
// caption as its title, a record format its record length (the setter
// refuses one outside the format's limits).
void PrepareExporter(TXmCustomHexExporter* exporter, TExportGroup group, const String& documentName,
                     const String& caption, int32_t sRecordBytesPerLine, int32_t intelHexBytesPerLine);

// The plain exports of File > Export as: raw data, hexadecimal values
// (with each row's offset or without) and decoded text (with a line break
// after each row of the view or without).
enum class TPlainExport { RawData = 1, HexValues = 2, DecodedText = 3 };
std::unique_ptr<TXmCustomHexExporter> NewPlainExporter(TPlainExport kind, bool hexValuesWithOffsets,
                                                       bool decodedTextLineBreaks);

// Exports to a new file. A file that is open as a document (its own
// document's file included) is refused before anything is created. The
// export is written to a temporary file beside it, which replaces the
// file once complete; a cancelled export deletes it and returns false, an
// error deletes it and passes on, and an existing file stays unchanged.
bool RunFileExport(TXmCustomHexExporter& exporter, const String& fileName,
                   const std::function<bool(const String& fileName)>& isDocumentFile);
