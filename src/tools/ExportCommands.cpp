/*
 * Carries out the export, import and copy commands on the host's active document. A file export
 * goes through ExportWith: save dialog, then a newly made exporter, then a view of the document
 * and the byte range, then the write. The copy commands skip the dialog and put the selected bytes
 * on the clipboard instead. The two classes at the top adapt a hex edit control to what exporters
 * and importers ask for. Both file dialogs live as long as the command object, and their filter is
 * set again before each use.
 */
#include "tools/ExportCommands.h"

#include <memory>

#include "foundation/XmSystem.h"
#include "hexedit/XmHexEdit.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/WinXmClipboard.h"
#include "tools/XmHexImporter.h"

// ---------------------------------------------------------------------------
THexEditExportView::THexEditExportView(TXmHexEdit* edit) : edit_(edit), source_(edit->DataStream()) {}

int THexEditExportView::BytesPerRow() { return edit_->BytesPerRow(); }
int THexEditExportView::ByteGroupSize() { return edit_->ByteGroupSize(); }

// Any setting other than text alone or hex alone is exported as both columns.
TExportColumns THexEditExportView::VisibleColumns() {
  switch (edit_->VisibleColumns()) {
    case vcText: return TExportColumns::Text;
    case vcHex: return TExportColumns::Hex;
    default: return TExportColumns::HexAndText;
  }
}

TExportOffsetBase THexEditExportView::OffsetBase() {
  switch (edit_->OffsetBase()) {
    case obDec: return TExportOffsetBase::Dec;
    case obOct: return TExportOffsetBase::Oct;
    default: return TExportOffsetBase::Hex;
  }
}

int THexEditExportView::OffsetDigits() { return edit_->Layout().OffsetDigits; }

// Maps the base back the other way from OffsetBase, with hexadecimal again as the fallback, so the
// control formats exported offsets itself.
String THexEditExportView::FormatOffset(int64_t offset, TExportOffsetBase base, int minDigits) {
  const TOffsetBase b = base == TExportOffsetBase::Dec ? obDec : base == TExportOffsetBase::Oct ? obOct : obHex;
  return edit_->Formats().FormatOffset(offset, b, minDigits);
}

// Only the low eight bits of flags reach the control's formatter.
String THexEditExportView::BytesToHexText(const uint8_t* data, int64_t offset, int count, int flags) {
  return edit_->Formats().BytesToGroupedHexText(data, offset, count, static_cast<uint8_t>(flags));
}

String THexEditExportView::BytesToText(const uint8_t* data, int count) {
  return edit_->BytesToChars(data, count, TXmHexTextFormats::cmDisplay);
}

// ColorToRGB turns system colours such as clWindow into plain RGB values, which still mean the
// same outside this desktop's colour scheme. The two colour getters below do likewise.
uint32_t THexEditExportView::BackgroundColor() { return static_cast<uint32_t>(ColorToRGB(edit_->Color())); }
uint32_t THexEditExportView::FontColor() { return static_cast<uint32_t>(ColorToRGB(edit_->Font()->Color())); }
uint32_t THexEditExportView::OffsetColor() { return static_cast<uint32_t>(ColorToRGB(edit_->OffsetForeColor)); }
String THexEditExportView::FontName() { return edit_->Font()->Name(); }
int THexEditExportView::FontSize() { return edit_->Font()->Size(); }

// The handlers keep the bare edit pointer, so the control must outlive this target.
THexEditImportTarget::THexEditImportTarget(TXmHexEdit* edit) : TLockableToolSource(edit->DataStream()) {
  OnBeginUpdate = [edit] { edit->BeginUpdate(); };
  OnEndUpdate = [edit] { edit->EndUpdate(); };
}

// ---------------------------------------------------------------------------
namespace {

// CreateExporter hands back a raw pointer that the caller owns; wrapping it at once frees it on
// every early return.
std::unique_ptr<TXmCustomHexExporter> NewExporter(TExportGroup group, int tag) {
  return std::unique_ptr<TXmCustomHexExporter>(ExportImportClasses[ExportClassIndex(group, tag)].CreateExporter());
}

}  // namespace

// Both dialogs are owned by this component, which frees them, so there is no destructor to write.
// It also keeps the captured this valid in the options handler.
TExportCommands::TExportCommands(TComponent* owner, TToolsHost& host) : TComponent(owner), host_(host) {
  SaveDialogFileExport = new TXmSaveDialog(this);
  SaveDialogFileExport->Title = LoadStr(SExportDialogTitle);
  SaveDialogFileExport->Options |= ofOverwritePrompt | ofPathMustExist | ofHideReadOnly;
  SaveDialogFileExport->OptionsButtonLabel = LoadStr(SExportOptionsButton);
  SaveDialogFileExport->OnOptionsButtonClick = [this](TObject*) { host_.ShowExportOptions(); };
  OpenDialogFileImport = new TOpenDialog(this);
  OpenDialogFileImport->Title = LoadStr(SImportDialogTitle);
  OpenDialogFileImport->Options |= ofPathMustExist | ofFileMustExist;
}

// Only the record formats get the options button. The lambda keeps group and tag by value and
// reads the line lengths from the host when it runs, not when it is made.
bool TExportCommands::ExportToFile(TExportGroup group, int tag) {
  const TExportImportClass& cls = ExportImportClasses[ExportClassIndex(group, tag)];
  return ExportWith(cls.GetFilter(), group == TExportGroup::Records,
                    [this, group, tag](const String& documentName, TDocument* doc) {
                      std::unique_ptr<TXmCustomHexExporter> exporter = NewExporter(group, tag);
                      PrepareExporter(exporter.get(), group, documentName, host_.DocumentCaption(doc),
                                      host_.SRecordBytesPerLine(), host_.IntelHexBytesPerLine());
                      return exporter;
                    });
}

// The first exporter exists just to supply the filter text, so its fixed flags have no effect on
// the export. The one that does the work is made in the lambda with the host's settings.
bool TExportCommands::ExportPlain(TPlainExport kind) {
  // Raw data has no settings to offer.
  return ExportWith(NewPlainExporter(kind, true, false)->GetFilter(), kind != TPlainExport::RawData,
                    [this, kind](const String&, TDocument*) {
                      return NewPlainExporter(kind, host_.HexValuesWithOffsets(), host_.DecodedTextLineBreaks());
                    });
}

bool TExportCommands::ExportWith(
    const String& filter, bool optionsButton,
    const std::function<std::unique_ptr<TXmCustomHexExporter>(const String& documentName, TDocument* doc)>&
        make) {
  TDocument* doc = host_.ActiveDocument();
  if (!doc) return false;
  const String documentName = DocumentName(host_, doc);
  SaveDialogFileExport->OptionsButtonVisible = optionsButton;
  SaveDialogFileExport->Filter = filter;
  // The proposal is built from the dialog's filter, so the filter has to be assigned before this.
  SaveDialogFileExport->FileName = ProposeExportFileName(
      documentName, SaveDialogFileExport->Filter, [](const String& name) { return MakeValidFileName(name, false); });
  if (!SaveDialogFileExport->Execute()) return false;

  // Made after the dialog: a value changed through its options button
  // applies to this export.
  std::unique_ptr<TXmCustomHexExporter> exporter = make(documentName, doc);
  // Without a view the export ends here, before RunFileExport has been reached.
  std::unique_ptr<TExportHexView> view = host_.ExportViewOf(doc);
  if (!view) return false;
  exporter->HexEdit = view.get();
  const TByteRange selection = host_.SelectionSnapshotOf(doc).Range;
  // Fills the exporter's StartOffset and EndOffset from the selection and the size of the data.
  ExportRange(selection.Start, selection.Length, doc->Data()->GetSize(), exporter->StartOffset,
              exporter->EndOffset);
  // The callback lets the export ask whether a file name is already open in the host.
  return RunFileExport(*exporter, SaveDialogFileExport->FileName,
                       [this](const String& f) { return IsFileOpen(host_, f); });
}

bool TExportCommands::Import(int tag) {
  const TExportImportClass& cls = ExportImportClasses[ExportClassIndex(TExportGroup::Import, tag)];
  // Dialog filters are description and pattern pairs joined by bars, so the entry for all files
  // can simply be appended.
  OpenDialogFileImport->Filter = cls.GetFilter() + L"|" + LoadStr(SAllFilesFilter);
  if (!OpenDialogFileImport->Execute()) return false;
  std::unique_ptr<TXmCustomHexImporter> importer(cls.CreateImporter());
  // The new document is asked for only after a file was chosen, so cancelling the dialog leaves no
  // empty document behind.
  TDocument* doc = host_.NewUntitledDocument();
  if (!doc) return false;
  std::unique_ptr<TLockableToolSource> target = host_.ImportTargetOf(doc);
  if (!target) return false;
  importer->HexEdit = target.get();
  importer->ImportFromFile(OpenDialogFileImport->FileName);
  return true;
}

void TExportCommands::CopyAsSourceCode(int tag) {
  TDocument* doc = host_.ActiveDocument();
  // Without a document the range stays a default one, and the length test below then returns
  // before doc is used.
  const TByteRange selection = doc ? host_.SelectionSnapshotOf(doc).Range : TByteRange{};
  if (selection.Length <= 0) return;
  std::unique_ptr<TXmCustomHexExporter> exporter = NewExporter(TExportGroup::SourceCode, tag);
  // The two zeros stand where ExportToFile passes the line lengths of the record formats, which
  // source code does not need.
  PrepareExporter(exporter.get(), TExportGroup::SourceCode, DocumentName(host_, doc), host_.DocumentCaption(doc), 0,
                  0);
  std::unique_ptr<TExportHexView> view = host_.ExportViewOf(doc);
  if (!view) return;
  exporter->HexEdit = view.get();
  exporter->StartOffset = selection.Start;
  // EndOffset is the last byte itself, not the one after it: a selection at 16 of length 4 gives
  // 16 to 19. An empty selection would put the end before the start, hence the return above.
  exporter->EndOffset = selection.Start + selection.Length - 1;
  exporter->CopyToClipboard();
}

void TExportCommands::CopyAsView(int tag) {
  TDocument* doc = host_.ActiveDocument();
  const TByteRange selection = doc ? host_.SelectionSnapshotOf(doc).Range : TByteRange{};
  if (selection.Length <= 0) return;
  std::unique_ptr<TXmCustomHexExporter> exporter = NewExporter(TExportGroup::View, tag);
  // The cast is unchecked: every class registered for the View group must derive from
  // TXmHexViewExporter.
  auto* view = static_cast<TXmHexViewExporter*>(exporter.get());
  view->SetTitle(host_.DocumentCaption(doc));
  // HTML and rich text go on the clipboard in their own format and as text.
  view->SetExportFormats(tag == 2 || tag == 3 ? efNative | efText : efText);
  std::unique_ptr<TExportHexView> source = host_.ExportViewOf(doc);
  if (!source) return;
  exporter->HexEdit = source.get();
  exporter->StartOffset = selection.Start;
  exporter->EndOffset = selection.Start + selection.Length - 1;
  exporter->CopyToClipboard();
}

// With no active document the clipboard keeps what it had.
void TExportCommands::CopyOffset() {
  if (TDocument* doc = host_.ActiveDocument()) PutClipboardText(host_.SelectionSnapshotOf(doc).CaretOffsetText);
}
