#include "app/SearchResultsSheet.h"

#include "app/Search.h"
#include "app/SearchResultsList.h"
#include "app/SearchStrings.h"
#include "hexedit/HexView.h"
#include "tree/LazyTreesWindow.h"

namespace {

// As the list draws its other cells: one line, centred in the row, and an
// "&" in the data is a character, not a mnemonic.
constexpr UINT kRunFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

bool IsExcerptColumn(TColumnIndex column) { return column == srcHex || column == srcText; }

// Runs the body with the canvas font's style bold or as it was.
template <class F>
void WithRunStyle(TCanvas* canvas, bool bold, F body) {
  TFont* font = canvas->Font();
  const TFontStyles style = font->Style();
  if (bold) font->SetStyle(style | fsBold);
  body();
  if (bold) font->SetStyle(style);
}

// Draws before, hit (bold) and after one after another from the cell's left
// edge, each clipped to the cell.
void DrawRuns(TCanvas* canvas, const TExcerptSplit& runs, const TTreeRect& cell) {
  int64_t left = cell.Left;
  const String* parts[] = {&runs.Before, &runs.Hit, &runs.After};
  for (int i = 0; i < 3 && left < cell.Right; ++i) {
    if (parts[i]->empty()) continue;
    WithRunStyle(canvas, i == 1, [&] {
      RECT r{static_cast<LONG>(left), static_cast<LONG>(cell.Top), static_cast<LONG>(cell.Right),
             static_cast<LONG>(cell.Bottom)};
      canvas->TextRect(r, *parts[i], kRunFormat);
      left += canvas->TextWidth(*parts[i]);
    });
  }
}

}  // namespace

TSearchResultsSheet::TSearchResultsSheet(TComponent* owner, TPageControl* pages) : TTabSheet(owner) {
  SetName(L"TabSheetSearchResults");
  SetPageControl(pages);

  ListViewSearchResults = new TLazyStringTree(owner);
  TLazyStringTree* list = ListViewSearchResults;
  list->SetName(L"ListViewSearchResults");
  list->SetParent(this);
  list->SetAlign(alClient);
  TLTHeader& h = list->Header();
  const struct {
    int Caption, Width;
  } columns[] = {{SResultsOffsetColumn, 100}, {SResultsHexColumn, 550}, {SResultsTextColumn, 250}};
  for (const auto& c : columns) {
    TLazyTreeColumn& column = h.Columns().Add();
    column.SetText(LoadStr(c.Caption));
    column.SetWidth(c.Width);
  }
  h.SetHeight(24);
  h.SetOptions({hoColumnResize, hoDblClickResize, hoDrag, hoVisible});
  auto& options = list->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
  // A flat list: no root lines, no buttons.
  options.SetPaintOptions(options.PaintOptions() - toShowRoot - toShowTreeLines - toShowButtons);

  TLazyStringTreeCore& tree = list->Tree();
  tree.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType, String& text) {
    text = SearchResultCellText(document_, static_cast<int>(node->Index), column);
  };
  // The text handed in may be shortened with an ellipsis: the runs come
  // from the full cell text and are clipped to the cell instead.
  tree.OnDrawText = [this](TLazyTreeCore*, TCanvas* canvas, PLazyNode node, TColumnIndex column, const String&,
                           const TTreeRect& cell, bool& defaultDraw) {
    if (!IsExcerptColumn(column)) return;
    defaultDraw = false;
    DrawRuns(canvas, SearchResultCellRuns(document_, static_cast<int>(node->Index), column), cell);
  };
  tree.OnMeasureTextWidth = [this](TLazyTreeCore*, TCanvas* canvas, PLazyNode node, TColumnIndex column,
                                   const String&, int& extent) {
    if (IsExcerptColumn(column))
      extent = RunsWidth(canvas, SearchResultCellRuns(document_, static_cast<int>(node->Index), column));
  };
  list->OnNodeDblClick = [this](TBaseLazyTree*, const THitInfo& hit) {
    if (hit.HitNode) SelectHit(static_cast<int>(hit.HitNode->Index));
  };
  Refill(nullptr);
}

void TSearchResultsSheet::Refill(TFormHexView* doc) {
  document_ = doc;
  if (doc) UseFontOf(doc->HexEdit);
  ListViewSearchResults->Clear();
  const int count = doc && doc->SearchResults ? doc->SearchResults->Count() : 0;
  ListViewSearchResults->SetRootNodeCount(static_cast<uint32_t>(count));
  SetCaption(SearchResultsSheetCaption(count));
}

void TSearchResultsSheet::DocumentClosed(TFormHexView* doc) {
  if (doc == document_) Refill(nullptr);
}

void TSearchResultsSheet::SelectHit(int row) {
  if (!document_ || row < 0 || row >= document_->SearchResults->Count()) return;
  SelectSearchResult(document_, row);
  // The chosen hit counts as the last one found: "Find again" goes on to
  // the next hit instead of finding this one again.
  if (document_->HexEdit->SelStart() != document_->SearchResults->Items(row).Offset) return;
  document_->LastSearchHitOffset = document_->HexEdit->SelStart();
  if (TFormSearch* find = FormSearchInstance()) find->AttachDocument(document_);
}

void TSearchResultsSheet::UseFontOf(TXmHexEdit* edit) {
  // The excerpts in the data's own font: fixed pitch lines the rows'
  // groups up, and its bold face shows the hit where a dialog font has none.
  TFont* want = edit->Font();
  TFont* font = ListViewSearchResults->Font();
  if (font->Name() == want->Name() && font->Height() == want->Height()) return;
  font->SetName(want->Name());
  font->SetHeight(want->Height());
}

int TSearchResultsSheet::RunsWidth(TCanvas* canvas, const TExcerptSplit& runs) {
  int width = 0;
  const String* parts[] = {&runs.Before, &runs.Hit, &runs.After};
  for (int i = 0; i < 3; ++i)
    WithRunStyle(canvas, i == 1, [&] { width += canvas->TextWidth(*parts[i]); });
  return width;
}
