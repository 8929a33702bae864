/*
 * Builds what the results list shows for one hit, reading the document afresh on each call.
 * SearchResultRow does the work: it checks the index, locks the data, reads the excerpt and splits
 * both texts around the hit; the cell functions pick from its row. SelectSearchResult goes the
 * other way, from a row to a selection in the view.
 */
#include "app/SearchResultsList.h"

#include <algorithm>

#include "app/SearchStrings.h"
#include "hexedit/XmHexEdit.h"

namespace {

// ExcerptWindow never spans more.
constexpr int32_t kExcerptBytes = 32;

bool ValidHit(TDocument* doc, int index) {
  return doc && doc->SearchResults && index >= 0 && index < doc->SearchResults->Count();
}

}  // namespace

const String& TSearchResultRow::Cell(int column) const {
  // Static because Cell returns a reference, which must outlive the call for an unknown column
  // too.
  static const String none;
  switch (column) {
    case srcOffset: return Offset;
    case srcHex: return Hex;
    case srcText: return Text;
    default: return none;
  }
}

TSearchResultRow SearchResultRow(TDocument* doc, const TXmHexEdit& view, int index) {
  TSearchResultRow row;
  if (!ValidHit(doc, index)) return row;
  const TXmHexEdit* edit = &view;
  const TSearchResult hit = doc->SearchResults->Items(index);
  // Filled before the lock and the range check, so a row whose excerpt can't be shown still has
  // its offset.
  row.Offset = edit->FormatUnsignedOffset(hit.Offset, edit->OffsetBase(), 0);
  TEditStream* stream = doc->Data();
  // A paint must not ask the user anything: a refused lock shows no excerpt.
  TStreamLock lock(stream, false, loInternal);
  if (!lock.Granted()) return row;
  const TExcerptWindow w = ExcerptWindow(hit.Offset, stream->GetSize());
  if (!w.Valid()) return row;
  uint8_t bytes[kExcerptBytes];
  stream->SetPosition(w.Start);
  // May deliver fewer bytes than asked for; the texts below are made from read, and the splits cut
  // the hit at their end.
  const int32_t read = stream->Read(bytes, std::min<int32_t>(w.Count, kExcerptBytes));
  if (read <= 0) return row;
  doc->SearchResults->SetPosInExcerpt(index, w.HitPos);
  row.Hex = edit->BytesToGroupedHexText(bytes, w.Start, read, 0);
  row.Text = edit->BytesToText(bytes, w.Start, read, TXmHexTextFormats::cmDisplay);
  row.HexRuns = SplitHexExcerpt(row.Hex, w.Start, edit->ByteGroupSize(), w.HitPos, hit.Length);
  row.TextRuns = SplitTextExcerpt(row.Text, w.HitPos, hit.Length);
  return row;
}

String SearchResultCellText(TDocument* doc, const TXmHexEdit& view, int index, int column) {
  // Builds the whole row, data read included, for one cell; the text is copied out before the
  // temporary row goes.
  return SearchResultRow(doc, view, index).Cell(column);
}

TExcerptSplit SearchResultCellRuns(TDocument* doc, const TXmHexEdit& view, int index, int column) {
  TSearchResultRow row = SearchResultRow(doc, view, index);
  // Runs answers with the text column's runs for any column but srcHex, so the offset column has
  // to be handled here, as one plain run.
  if (row.Cell(column).empty() || (column != srcHex && column != srcText)) return {row.Cell(column), L"", L""};
  return row.Runs(column);
}

String SearchResultsSheetCaption(int count) { return Format(LoadStr(SSearchResultsSheet), {count}); }

void SelectSearchResult(TDocument* doc, TSelectableView& view, int index) {
  if (!ValidHit(doc, index)) return;
  const TSearchResult hit = doc->SearchResults->Items(index);
  // The data may have shrunk since the search, so an offset past its end selects nothing.
  if (hit.Offset > doc->Data()->GetSize()) return;
  view.Select({hit.Offset, hit.Length});
  view.ScrollToCaretCentered();
}
