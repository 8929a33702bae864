#include "app/SearchResultsList.h"

#include <vector>

#include "app/SearchStrings.h"
#include "hexedit/HexView.h"

namespace {

bool ValidHit(TFormHexView* doc, int index) {
  return doc && doc->SearchResults && index >= 0 && index < doc->SearchResults->Count();
}

}  // namespace

String SearchResultCellText(TFormHexView* doc, int index, int column) {
  if (!ValidHit(doc, index)) return L"";
  TXmHexEdit* edit = doc->HexEdit;
  const TSearchResult hit = doc->SearchResults->Items(index);
  if (column == srcOffset) return edit->FormatUnsignedOffset(hit.Offset, edit->OffsetBase(), 0);
  if (column != srcHex && column != srcText) return L"";
  TEditStream* stream = edit->DataStream();
  // A paint must not ask the user anything: a refused lock shows no excerpt.
  TStreamLock lock(stream, false, loInternal);
  if (!lock.Granted()) return L"";
  const TExcerptWindow w = ExcerptWindow(hit.Offset, stream->GetSize());
  if (!w.Valid()) return L"";
  std::vector<uint8_t> bytes(w.Count);
  stream->SetPosition(w.Start);
  const int32_t read = stream->Read(bytes.data(), w.Count);
  if (read <= 0) return L"";
  doc->SearchResults->SetPosInExcerpt(index, w.HitPos);
  if (column == srcHex) return edit->BytesToGroupedHexText(bytes.data(), w.Start, read, 0);
  return edit->BytesToText(bytes.data(), w.Start, read, TXmHexTextFormats::cmDisplay);
}

TExcerptSplit SearchResultCellRuns(TFormHexView* doc, int index, int column) {
  const String text = SearchResultCellText(doc, index, column);
  if (text.empty() || (column != srcHex && column != srcText)) return {text, L"", L""};
  const TSearchResult hit = doc->SearchResults->Items(index);
  const int pos = doc->SearchResults->PosInExcerpt(index);
  if (column == srcText) return SplitTextExcerpt(text, pos, hit.Length);
  return SplitHexExcerpt(text, hit.Offset - pos, doc->HexEdit->ByteGroupSize(), pos, hit.Length);
}

String SearchResultsSheetCaption(int count) { return Format(LoadStr(SSearchResultsSheet), {count}); }

void SelectSearchResult(TFormHexView* doc, int index) {
  if (!ValidHit(doc, index)) return;
  const TSearchResult hit = doc->SearchResults->Items(index);
  if (hit.Offset > doc->HexEdit->DataSize()) return;
  doc->HexEdit->SetSelStart(hit.Offset);
  doc->HexEdit->SetSelLength(hit.Length);
  doc->HexEdit->ScrollToCaretCentered();
}
