/*
 * Prints a byte range of the attached hex edit control as lines of text. Print picks the range,
 * PrintRange opens the print job and ends or aborts it, and PrintPages draws within it. CalcLayout
 * has to run inside that job before any drawing, because it measures the font on the printer's
 * canvas; it leaves its result in layout_, from which PrintPages takes its coordinates. Colours
 * and font are copies taken when the control is attached, while columns, grouping and offset
 * format are read from the control at print time.
 */
#include "hexedit/XmHexEditPrint.h"

#include <algorithm>
#include <vector>

#include "foundation/XmSystem.h"
#include "gui/Forms.h"
#include "gui/Printers.h"
#include "hexedit/XmHexEdit.h"

TXmHexEditPrint::TXmHexEditPrint(TComponent* owner) : TComponent(owner) {}

// Detaching withdraws the free notification, so the control keeps no pointer to a destroyed
// component.
TXmHexEditPrint::~TXmHexEditPrint() { SetHexEdit(nullptr); }

void TXmHexEditPrint::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The control is going away by itself, so only the pointer is cleared; later Print calls then
  // return at once.
  if (operation == opRemove && component == hexEdit_) hexEdit_ = nullptr;
}

void TXmHexEditPrint::SetHexEdit(TXmHexEdit* value) {
  // This must come before the pointer is overwritten, as the old control could not be reached
  // afterwards.
  if (hexEdit_) hexEdit_->RemoveFreeNotification(this);
  hexEdit_ = value;
  // Detaching leaves the colours and font of the last control in place.
  if (!value) return;
  value->FreeNotification(this);
  BackgroundColor = value->Color();
  DataColor = value->Font()->Color();
  font_.Assign(*value->Font());
  OffsetColor = value->OffsetForeColor;
}

void TXmHexEditPrint::Print(bool selection) {
  if (!hexEdit_) return;
  // Both ranges are inclusive. A selection of length 0 at 16 becomes 16..15, and empty data
  // becomes 0..-1; PrintRange turns both away.
  if (selection)
    PrintRange(hexEdit_->SelStart(), hexEdit_->SelStart() + hexEdit_->SelLength() - 1);
  else
    PrintRange(0, hexEdit_->DataSize() - 1);
}

POINT TXmHexEditPrint::MillimetersToPixels(int x, int y) {
  TPrinter* printer = Printer();
  // An inch is 25.4 mm, so the factor is dpi * 10 / 254 in whole numbers. At 600 dpi, 25 mm is 25
  // * 6000 / 254 = 590.55, which MulDiv rounds to 591.
  return {MulDiv(x, printer->DeviceCaps(LOGPIXELSX) * 10, 254), MulDiv(y, printer->DeviceCaps(LOGPIXELSY) * 10, 254)};
}

TPrintRect TXmHexEditPrint::GetPrintableRect() {
  TPrinter* printer = Printer();
  TPrintPage page;
  page.Width = printer->PageWidth();
  page.Height = printer->PageHeight();
  page.UnprintableLeft = printer->DeviceCaps(PHYSICALOFFSETX);
  page.UnprintableTop = printer->DeviceCaps(PHYSICALOFFSETY);
  // What the sheet has beyond the printable width and the left strip is the right strip: 4960 -
  // 4800 - 80 leaves 80. The bottom follows the same way.
  page.UnprintableRight = printer->DeviceCaps(PHYSICALWIDTH) - page.Width - page.UnprintableLeft;
  page.UnprintableBottom = printer->DeviceCaps(PHYSICALHEIGHT) - page.Height - page.UnprintableTop;
  POINT topLeft = MillimetersToPixels(MarginLeft, MarginTop);
  // These are distances from the right and bottom edges, not the coordinates of a corner.
  POINT bottomRight = MillimetersToPixels(MarginRight, MarginBottom);
  page.MarginLeft = topLeft.x;
  page.MarginTop = topLeft.y;
  page.MarginRight = bottomRight.x;
  page.MarginBottom = bottomRight.y;
  return PrintableRect(page);
}

void TXmHexEditPrint::CalcLayout(int64_t first, int64_t last) {
  if (!hexEdit_) return;
  TCanvas* canvas = Printer()->Canvas();
  // Modified bytes may be drawn in their style: the widths allow for it.
  canvas->Font()->Assign(font_);
  canvas->Font()->SetStyle(font_.Style() | hexEdit_->ModifiedAttributes.Style());
  TEXTMETRICW tm{};
  HDC dc = canvas->Handle();
  // GetTextMetricsW measures the font selected into the device context, so the printing font goes
  // in for the call and the former object is put back.
  HGDIOBJ old = SelectObject(dc, canvas->Font()->Handle());
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  TPrintMetrics m;
  m.CharWidth = tm.tmAveCharWidth;
  m.LineHeight = tm.tmHeight + tm.tmExternalLeading + hexEdit_->ExtraLineSpacing();
  m.Printable = GetPrintableRect();
  m.OffsetDigits = hexEdit_->Layout().OffsetDigits;
  m.GroupSize = hexEdit_->ByteGroupSize();
  m.Columns = hexEdit_->VisibleColumns();
  int fit = PrintBytesFit(m);
  int perLine;
  // Fitted rows ignore the control's own row length. Otherwise that length is kept if it fits; if
  // not, a handler may change it, and without a handler the line shrinks to what fits. With 32
  // bytes per row and room for 16, the handler starts from 32 and its answer is used even if it is
  // wider than 16; without one, 16 are printed.
  if (hexEdit_->FitRows()) {
    perLine = FittedBytesPerLine(fit, first, last);
  } else if (hexEdit_->BytesPerRow() <= fit) {
    perLine = hexEdit_->BytesPerRow();
  } else if (OnPageTooSmall) {
    perLine = hexEdit_->BytesPerRow();
    OnPageTooSmall(this, perLine, fit);
  } else {
    perLine = fit;
  }
  layout_ = CalcPrintLayout(m, fit, perLine);
}

void TXmHexEditPrint::PrintRange(int64_t first, int64_t last) {
  // Checked before BeginDoc, so a rejected range starts no print job. last is inclusive and must
  // lie below the data size.
  if (!hexEdit_ || first < 0 || last < first || last >= hexEdit_->DataSize()) return;
  TPrinter* printer = Printer();
  printer->Title = Application->Title();
  printer->BeginDoc();
  try {
    PrintPages(first, last);
  } catch (const EAbort&) {
    // Cancelled (the page-too-small question): nothing of it is printed.
    if (printer->Printing()) printer->Abort();
    return;
  } catch (...) {
    // Any other failure aborts the job and goes on to be shown: a printout
    // that silently never comes leaves the user waiting at the printer.
    if (printer->Printing()) printer->Abort();
    throw;
  }
  // PrintPages aborts the job itself when the read lock is refused and then returns normally, so
  // the job may already be closed here.
  if (printer->Printing()) printer->EndDoc();
}

void TXmHexEditPrint::PrintPages(int64_t first, int64_t last) {
  TPrinter* printer = Printer();
  CalcLayout(first, last);
  const TPrintLayout& l = layout_;
  const int g = hexEdit_->ByteGroupSize();
  const bool hexShown = hexEdit_->VisibleColumns() != vcText;
  const bool textShown = hexEdit_->VisibleColumns() != vcHex;
  TEditStream* stream = hexEdit_->DataStream();
  // The lock object lives until the function returns, so it spans the reads of all pages.
  TStreamLock lock(stream, false, loReportInDialog);
  if (!lock.Granted()) {
    // The refusal was shown; nothing is printed.
    printer->Abort();
    return;
  }
  stream->SetPosition(first);
  std::vector<uint8_t> buffer(l.BytesPerLine);
  TCanvas* canvas = printer->Canvas();
  const String header = String(L"Offset(") + OffsetBaseLetter(hexEdit_->OffsetBase()) + L")";
  String groupHeader;
  // A group takes 2 * g + 1 characters in the hex column: two go to its offset and the rest are
  // blanks, so for g = 2 three blanks follow. An incomplete last group gets no heading.
  for (int i = 0; i < l.BytesPerLine / g; ++i)
    groupHeader += hexEdit_->FormatOffset(int64_t(i) * g, 2) + String(2 * g - 1, L' ');
  const int64_t lastLine = PrintLastLine(l, last);
  for (int64_t line = PrintFirstLine(l, first); line <= lastLine;) {
    // The last page takes only the lines that are left: 100 lines at 60 per page give 60, then 40.
    const int rows = static_cast<int>(std::min<int64_t>(l.LinesPerPage, lastLine - line + 1));
    // Font and colours are set afresh for each page, because CalcLayout left the modified-byte
    // style on the canvas font and the data rows below switch to DataColor.
    canvas->Font()->Assign(font_);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(BackgroundColor);
    canvas->Font()->SetColor(OffsetColor);
    SIZE ink = GetTextInkSize(header, canvas->Handle(), canvas->Font()->Handle());
    // Centres the heading over the offset column by its measured width.
    canvas->TextOut(l.OffsetX + (l.OffsetDigits * l.CharWidth - ink.cx) / 2, l.HeaderY, header);
    if (hexShown) canvas->TextOut(l.HexX, l.HeaderY, groupHeader);
    // The label is the aligned offset of the line, even when the range starts in the middle of it;
    // the bytes are indented instead.
    for (int i = 0; i < rows; ++i)
      canvas->TextOut(l.OffsetX, l.FirstRowY + i * l.LineHeight,
                      hexEdit_->FormatOffset((line + i) * l.BytesPerLine, l.OffsetDigits));
    canvas->Font()->SetColor(DataColor);
    for (int i = 0; i < rows; ++i) {
      TPrintRow row = PrintRowAt(l, g, line + i, first, last);
      std::fill(buffer.begin(), buffer.end(), 0);
      // Each row seeks for itself, since a row covers only the bytes of the range and the first
      // one may start inside its line.
      stream->SetPosition(row.Start);
      stream->ReadBuffer(buffer.data(), row.Count);
      const int y = l.FirstRowY + i * l.LineHeight;
      if (hexShown)
        canvas->TextOut(l.HexX + row.HexPos * l.CharWidth, y,
                        hexEdit_->BytesToGroupedHexText(buffer.data(), row.Start, row.Count, 0));
      if (textShown)
        canvas->TextOut(l.TextX + row.TextPos * l.CharWidth, y,
                        hexEdit_->BytesToText(buffer.data(), row.Start, row.Count, TXmHexTextFormats::cmDisplay));
    }
    line += rows;
    // A new page is begun only when lines remain, so no blank page follows the last one.
    if (line <= lastLine) printer->NewPage();
  }
}
