#pragma once
// The main window's export and import commands over its active document:
// File > Export (to a file, with the save dialog and its "Export
// options..." button for the record formats), File > Import (into a new
// document), Edit > Copy as and Copy offset. The main window owns one
// TExportCommands and calls it from its actions; the tags are the actions'.
#include "foundation/XmFileDialogs.h"
#include "tools/XmExportCommands.h"
#include "tools/XmToolDataStream.h"

class TDocument;
class TXmHexEdit;

// A hex edit control as the exporters see it: its data, layout, offset
// base, characters, colours and font.
class THexEditExportView : public TExportHexView {
 public:
  explicit THexEditExportView(TXmHexEdit* edit);
  TStream* Stream() override { return source_.Stream(); }
  bool LockAll(bool forWrite) override { return source_.LockAll(forWrite); }
  void Unlock() override { source_.Unlock(); }
  std::vector<TSection> UnreadableSections(int64_t start, int64_t count) override {
    return source_.UnreadableSections(start, count);
  }
  int64_t MaxSize() override { return source_.MaxSize(); }
  int BytesPerRow() override;
  int ByteGroupSize() override;
  TExportColumns VisibleColumns() override;
  TExportOffsetBase OffsetBase() override;
  int OffsetDigits() override;
  String FormatOffset(int64_t offset, TExportOffsetBase base, int minDigits) override;
  String BytesToHexText(const uint8_t* data, int64_t offset, int count, int flags) override;
  String BytesToText(const uint8_t* data, int count) override;
  uint32_t BackgroundColor() override;
  uint32_t FontColor() override;
  uint32_t OffsetColor() override;
  String FontName() override;
  int FontSize() override;

 private:
  TXmHexEdit* edit_;
  TLockableToolSource source_;
};

// A document's control as the importers' target: writes go through its
// edit stream, and the control repaints once after the import.
class THexEditImportTarget : public TLockableToolSource {
 public:
  explicit THexEditImportTarget(TXmHexEdit* edit);
};

class TExportCommands : public TComponent {
 public:
  explicit TExportCommands(TComponent* owner);

  TXmSaveDialog* SaveDialogFileExport;
  TOpenDialog* OpenDialogFileImport;

  // File > Export of the group's format `tag`; false when the dialog was
  // cancelled or the export was (its file is then gone).
  bool ExportToFile(TExportGroup group, int tag);
  // File > Export as raw data, hexadecimal values or decoded text, of the
  // selection or the whole document; the "Export options..." button shows
  // the export page with their settings.
  bool ExportPlain(TPlainExport kind);
  // File > Import of format `tag` into a new document; false when the
  // dialog was cancelled.
  bool Import(int tag);
  // Edit > Copy as: the selection as source code (tags 1..6) or as a view
  // (1 editor view, 2 HTML, 3 rich text, 4 TeX) on the clipboard.
  void CopyAsSourceCode(int tag);
  void CopyAsView(int tag);
  // The caret's offset in the control's offset base.
  void CopyOffset();

 private:
  // The save dialog with the filter (and the options button when asked
  // for), then the export of the range by the exporter that make gives.
  bool ExportWith(const String& filter, bool optionsButton,
                  const std::function<std::unique_ptr<TXmCustomHexExporter>(const String& documentName,
                                                                            TDocument* doc)>& make);
};
