#include "app/SearchResultsSheet.h"

#include <optional>

#include "app/SearchSession.h"
#include "app/SearchResultsList.h"
#include "app/SearchStrings.h"
#include "gui/GdiGuards.h"
#include "hexedit/XmHexEdit.h"
#include "tree/LazyTreesWindow.h"

namespace {

// As the list draws its other cells: one line, centred in the row, and an
// "&" in the data is a character, not a mnemonic.
constexpr UINT kRunFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

bool IsExcerptColumn(TColumnIndex column) { return column == srcHex || column == srcText; }

RECT CellRect(int64_t left, const TTreeRect& cell) {
  return {static_cast<LONG>(left), static_cast<LONG>(cell.Top), static_cast<LONG>(cell.Right),
          static_cast<LONG>(cell.Bottom)};
}

const String& RunText(const TExcerptSplit& runs, int i) { return i == 0 ? runs.Before : i == 1 ? runs.Hit : runs.After; }

bool IsBoldFaceOf(const TFont& bold, const TFont& font) {
  return bold.Name() == font.Name() && bold.Height() == font.Height() && bold.Style() == (font.Style() | fsBold) &&
         bold.Charset() == font.Charset() && bold.Pitch() == font.Pitch() && bold.Quality() == font.Quality() &&
         bold.Orientation() == font.Orientation() && bold.PixelsPerInch == font.PixelsPerInch;
}

// Selects a font into a device context for the life of the scope.
using TSelectedFont = TSelectedObject;

}  // namespace

// One paint of the list: the rows it reads are kept until it ends, and the
// document's data stays locked meanwhile (one lock instead of one per row).
class TSearchResultsSheet::TPaintScope {
 public:
  explicit TPaintScope(TSearchResultsSheet& sheet) : sheet_(sheet) {
    if (sheet_.painting_++ > 0) return;
    sheet_.paintedRows_.clear();
    if (sheet_.document_) lock_.emplace(sheet_.document_->Data(), false, loInternal);
  }
  ~TPaintScope() {
    if (--sheet_.painting_ == 0) sheet_.paintedRows_.clear();
  }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;

 private:
  TSearchResultsSheet& sheet_;
  std::optional<TStreamLock> lock_;
};

TSearchResultsSheet::TSearchResultsSheet(TComponent* owner, TPageControl* pages) : TTabSheet(owner) {
  SetName(L"TabSheetSearchResults");
  SetPageControl(pages);

  ListViewSearchResults = new TLazyStringTree(owner);
  TLazyStringTree* list = ListViewSearchResults;
  list->SetName(L"ListViewSearchResults");
  list->SetParent(this);
  list->SetAlign(alClient);
  // The header keeps to the list's own font.
  list->SetHeaderParentFont(true);
  TLTHeader& h = list->Header();
  const struct {
    int Caption, Width;
  } columns[] = {{SResultsOffsetColumn, 100}, {SResultsHexColumn, 550}, {SResultsTextColumn, 250}};
  for (const auto& c : columns) {
    TLazyTreeColumn& column = h.Columns().Add();
    column.SetText(LoadStr(c.Caption));
    column.SetWidth(c.Width);
    // A double click on a divider fits the column to the rows in view: over
    // a million hits, measuring every row would hold the program for long.
    column.SetOptions(column.Options() + coSmartResize);
  }
  h.SetAutoSizeIndex(0);
  h.SetDefaultHeight(24);
  h.SetHeight(24);
  h.SetOptions({hoColumnResize, hoDblClickResize, hoDrag, hoHotTrack, hoShowSortGlyphs, hoVisible});
  auto& options = list->TreeOptions();
  options.SetSelectionOptions(options.SelectionOptions() + toFullRowSelect);
  // A flat list: no root lines, no buttons.
  options.SetPaintOptions(options.PaintOptions() - toShowRoot - toShowTreeLines - toShowButtons);

  TLazyStringTreeCore& tree = list->Tree();
  tree.OnGetText = [this](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TVSTTextType type, String& text) {
    // No static texts: the excerpts say everything.
    if (type == ttNormal) text = Row(static_cast<int>(node->Index)).Row.Cell(column);
  };
  // The excerpt columns draw their runs from the full cell text, clipped to
  // the cell: a shortened text would not be used.
  tree.OnShortenString = [](TLazyTreeCore*, TCanvas*, PLazyNode, TColumnIndex column, const String& s, int,
                            String& result, bool& done) {
    if (!IsExcerptColumn(column)) return;
    result = s;
    done = true;
  };
  tree.OnDrawText = [this](TLazyTreeCore*, TCanvas* canvas, PLazyNode node, TColumnIndex column, const String&,
                           const TTreeRect& cell, bool& defaultDraw) {
    if (!IsExcerptColumn(column)) return;
    defaultDraw = false;
    DrawRuns(canvas, Row(static_cast<int>(node->Index)), column, cell);
  };
  tree.OnMeasureTextWidth = [this](TLazyTreeCore*, TCanvas* canvas, PLazyNode node, TColumnIndex column,
                                   const String&, int& extent) {
    if (!IsExcerptColumn(column)) return;
    const int* widths = Widths(canvas, Row(static_cast<int>(node->Index)), column);
    extent = widths[0] + widths[1] + widths[2];
  };
  list->WindowProc = [this, inherited = list->WindowProc](TMessage& m) {
    if (m.Msg != WM_PAINT) return inherited(m);
    TPaintScope scope(*this);
    inherited(m);
  };
  list->OnNodeDblClick = [this](TBaseLazyTree*, const THitInfo& hit) {
    if (hit.HitNode) SelectHit(static_cast<int>(hit.HitNode->Index));
  };
  Refill(nullptr, nullptr);
}

void TSearchResultsSheet::Refill(TDocument* doc, TXmHexEdit* view) {
  document_ = doc && view ? doc : nullptr;
  view_ = document_ ? view : nullptr;
  if (document_) UseFontOf(view_);
  ListViewSearchResults->Clear();
  const int count = doc && doc->SearchResults ? doc->SearchResults->Count() : 0;
  ListViewSearchResults->SetRootNodeCount(static_cast<uint32_t>(count));
  SetCaption(SearchResultsSheetCaption(count));
}

void TSearchResultsSheet::DocumentClosed(TDocument* doc) {
  if (doc == document_) Refill(nullptr, nullptr);
}

void TSearchResultsSheet::SelectHit(int row) {
  if (!document_ || row < 0 || row >= document_->SearchResults->Count()) return;
  SelectSearchResult(document_, *view_, row);
  // The chosen hit counts as the last one found: "Find again" goes on to
  // the next hit instead of finding this one again.
  if (view_->SelStart() != document_->SearchResults->Items(row).Offset) return;
  document_->LastSearchHitOffset = view_->SelStart();
  if (Session) Session->HitChosen();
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

TSearchResultsSheet::TPaintedRow& TSearchResultsSheet::Row(int index) {
  if (painting_ == 0) {
    unpainted_ = document_ ? TPaintedRow{SearchResultRow(document_, *view_, index)} : TPaintedRow{};
    return unpainted_;
  }
  auto [it, added] = paintedRows_.try_emplace(index);
  if (added && document_) it->second.Row = SearchResultRow(document_, *view_, index);
  return it->second;
}

HFONT TSearchResultsSheet::BoldFaceOf(TFont* font) {
  if (!boldFace_) boldFace_ = std::make_unique<TFont>();
  if (!IsBoldFaceOf(*boldFace_, *font)) {
    boldFace_->Assign(*font);
    boldFace_->SetStyle(font->Style() | fsBold);
  }
  return boldFace_->Handle();
}

const int* TSearchResultsSheet::Widths(TCanvas* canvas, TPaintedRow& row, int column) {
  int* widths = row.Widths[column == srcHex ? 0 : 1];
  if (widths[0] >= 0) return widths;
  const TExcerptSplit& runs = row.Row.Runs(column);
  canvas->SelectObjects();
  HDC dc = canvas->Handle();
  for (int i = 0; i < 3; ++i) {
    const String& text = RunText(runs, i);
    SIZE size{};
    TSelectedFont bold(dc, i == 1 && !text.empty() ? BoldFaceOf(canvas->Font()) : nullptr);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widths[i] = size.cx;
  }
  return widths;
}

void TSearchResultsSheet::DrawRuns(TCanvas* canvas, TPaintedRow& row, int column, const TTreeRect& cell) {
  const TExcerptSplit& runs = row.Row.Runs(column);
  const int* widths = Widths(canvas, row, column);
  // The canvas's font, colours and background mode, as its own text drawing sets them.
  canvas->SelectObjects();
  HDC dc = canvas->Handle();
  int64_t left = cell.Left;
  for (int i = 0; i < 3 && left < cell.Right; ++i) {
    const String& text = RunText(runs, i);
    if (text.empty()) continue;
    TSelectedFont bold(dc, i == 1 ? BoldFaceOf(canvas->Font()) : nullptr);
    RECT r = CellRect(left, cell);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kRunFormat);
    left += widths[i];
  }
}
