// The "Search" sheet over real document windows: one row per hit of the
// listed document, the caption, a closed document's rows gone, a double
// click on a row going to its hit, the hit drawn bold, inside its cell, in
// both excerpt columns, and the header's settings and mouse.
#include "app/SearchResultsList.h"
#include "app/SearchResultsSheet.h"
#include "hexedit/DocumentTestHost.h"
#include "tree/LazyTreesWindow.h"
#include "ProgramTreeHeader.h"

namespace {

using namespace doctest;

class SearchSheet : public DocumentWindows {
 protected:
  void SetUp() override {
    DocumentWindows::SetUp();
    Form = new TForm(Application);
    Form->SetBounds(20, 20, 1000, 260);
    Pages = new TPageControl(Form);
    Pages->SetParent(Form);
    Pages->SetAlign(alClient);
    Sheet = new TSearchResultsSheet(Form, Pages);
    List = Sheet->ListViewSearchResults;
    Form->Show();
    Settle();
  }
  void TearDown() override {
    delete Form;
    Settle();
    DocumentWindows::TearDown();
  }
  // A document of `size` bytes of `fill`.
  TFormHexView* OpenData(const String& name, size_t size, uint8_t fill) {
    return Open(Folder.Write(name, std::vector<uint8_t>(size, fill)));
  }
  // The painted rows, as the window shows them under the header.
  std::unique_ptr<TBitmap> PaintRows(int rows) {
    const int w = List->ClientWidth(), h = rows * 18;
    auto bmp = std::make_unique<TBitmap>(w, h, pf32bit);
    List->PaintTree(bmp->Canvas(), {0, 0, w, h}, {0, 0}, {poBackground, poColumnColor});
    return bmp;
  }
  // Dark pixels of a row within a column's cell.
  int Ink(TBitmap* bmp, int row, TColumnIndex column) {
    TLazyTreeColumn& c = List->Header().Columns()[column];
    const int left = static_cast<int>(c.Left()), right = left + c.Width();
    int ink = 0;
    for (int y = row * 18; y < (row + 1) * 18; ++y)
      for (int x = std::max(left, 0); x < std::min(right, bmp->Width()); ++x) {
        const TColor p = bmp->Canvas()->Pixel(x, y);
        if (GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 128) ++ink;
      }
    return ink;
  }
  String Cell(int row, TColumnIndex column) { return List->Text(NodeAt(row), column); }
  PLazyNode NodeAt(int row) {
    PLazyNode n = List->Tree().GetFirst();
    for (int i = 0; n && i < row; ++i) n = List->Tree().GetNext(n);
    return n;
  }

  TForm* Form = nullptr;
  TPageControl* Pages = nullptr;
  TSearchResultsSheet* Sheet = nullptr;
  TLazyStringTree* List = nullptr;
};

TEST_F(SearchSheet, ListsTheDocumentsHitsUntilItCloses) {
  TFormHexView* view = OpenData(L"a.bin", 0x400, 0x41);
  TFormHexView* other = OpenData(L"b.bin", 0x40, 0x42);
  EXPECT_EQ(Sheet->GetText(), L"Search (0 hits)");
  EXPECT_EQ(List->RootNodeCount(), 0u);
  for (int64_t at : {0x10, 0x200, 0x3FF}) view->Document->SearchResults->Add(at, 1);
  Sheet->Refill(view->Document, view->HexEdit);
  EXPECT_EQ(Sheet->GetText(), L"Search (3 hits)");
  ASSERT_EQ(List->RootNodeCount(), 3u);
  EXPECT_EQ(Cell(0, srcOffset), L"10");
  EXPECT_EQ(Cell(2, srcOffset), L"3FF");
  // The last byte: an excerpt of the 16 bytes before it and the hit.
  EXPECT_EQ(Cell(2, srcText), String(17, L'A'));
  // Another document going leaves the list; the listed one empties it.
  Sheet->DocumentClosed(other->Document);
  EXPECT_EQ(List->RootNodeCount(), 3u);
  Sheet->DocumentClosed(view->Document);
  EXPECT_EQ(List->RootNodeCount(), 0u);
  EXPECT_EQ(Sheet->GetText(), L"Search (0 hits)");
  EXPECT_EQ(Sheet->Document(), nullptr);
}

// The header as the form has it: no sort column, columns that move when
// dragged, and the button under the mouse hot.
TEST_F(SearchSheet, TheHeaderDragsColumnsAndShowsTheButtonUnderTheMouseHot) {
  programtree::ExpectFormHeader(*List, 24);
  TLTHeader& h = List->Header();
  EXPECT_EQ(h.SortColumn(), ColumnNone);
  // "Offset" dropped on the right half of "Excerpt (hex)".
  int64_t left = 0, right = 0;
  h.Columns().GetColumnBounds(srcHex, left, right);
  programtree::HeaderMouse(*List, 30, {70, static_cast<int>(right) - 10});
  EXPECT_EQ(h.Columns().PositionToIndex(), (std::vector<TColumnIndex>{srcHex, srcOffset, srcText}));
  programtree::ExpectHotUnderTheMouse(*List, srcText, L"SearchResultsHeaderHot");
}

TEST_F(SearchSheet, ADoubleClickOnARowSelectsItsHit) {
  TFormHexView* view = OpenData(L"a.bin", 0x1000, 0);
  view->Document->SearchResults->Add(0x20, 2);
  view->Document->SearchResults->Add(0xC00, 3);
  Sheet->Refill(view->Document, view->HexEdit);
  Settle();
  // The second row, as the mouse double-clicks it.
  const LPARAM at = MAKELPARAM(30, 18 + 9);
  SendMessageW(List->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(List->Handle(), WM_LBUTTONUP, 0, at);
  SendMessageW(List->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(List->Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(view->HexEdit->SelStart(), 0xC00);
  EXPECT_EQ(view->HexEdit->SelLength(), 3);
  // Below the rows nothing is hit: the selection stays.
  const LPARAM below = MAKELPARAM(30, 18 * 5);
  SendMessageW(List->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, below);
  SendMessageW(List->Handle(), WM_LBUTTONUP, 0, below);
  EXPECT_EQ(view->HexEdit->SelStart(), 0xC00);
}

TEST_F(SearchSheet, TheHitIsDrawnBoldInsideItsCellInBothExcerptColumns) {
  // Two rows with the same excerpt: the first with a four-byte hit, the
  // second with none (so nothing of it is bold).
  TFormHexView* view = OpenData(L"w.bin", 64, 'W');
  view->HexEdit->SetByteGroupSize(4);
  view->Document->SearchResults->Add(20, 4);
  view->Document->SearchResults->Add(20, 0);
  Sheet->Refill(view->Document, view->HexEdit);
  auto bmp = PaintRows(2);
  for (TColumnIndex column : {srcHex, srcText}) {
    const int bold = Ink(bmp.get(), 0, column), regular = Ink(bmp.get(), 1, column);
    EXPECT_GT(regular, 0) << "column " << column;
    EXPECT_GT(bold, regular + regular / 20) << "column " << column;
  }
  // The offsets are drawn alike.
  EXPECT_EQ(Ink(bmp.get(), 0, srcOffset), Ink(bmp.get(), 1, srcOffset));

  // A narrow hex column: its text stays inside, the text column is as before.
  const int textInk = Ink(bmp.get(), 1, srcText);
  List->Header().Columns()[srcHex].SetWidth(90);
  bmp = PaintRows(2);
  EXPECT_EQ(Ink(bmp.get(), 1, srcText), textInk);
  EXPECT_GT(Ink(bmp.get(), 0, srcHex), 0);
}

TEST_F(SearchSheet, AColumnIsMeasuredWithItsHitInBold) {
  // The list takes the data's font; in a proportional one "m" is wider in
  // bold (its hex digits mostly are not).
  std::vector<uint8_t> bytes(64, 'm');
  TFormHexView* view = Open(Folder.Write(L"m.bin", bytes));
  view->HexEdit->Font()->SetName(L"Arial");
  view->Document->SearchResults->Add(20, 0);
  Sheet->Refill(view->Document, view->HexEdit);
  const int plain = List->GetMaxColumnWidth(srcText);
  EXPECT_GT(plain, 0);
  view->Document->SearchResults->Add(20, 8);
  Sheet->Refill(view->Document, view->HexEdit);
  EXPECT_GT(List->GetMaxColumnWidth(srcText), plain);
}

TEST_F(SearchSheet, EachPaintOfTheWindowShowsTheBytesAsTheyAreNow) {
  // The text column as the window's own paint hands it to the drawing.
  TFormHexView* view = OpenData(L"e.bin", 64, 'a');
  view->Document->SearchResults->Add(20, 2);
  view->Document->SearchResults->Add(40, 1);
  Sheet->Refill(view->Document, view->HexEdit);
  std::vector<String> drawn;
  TLazyStringTreeCore& tree = List->Tree();
  const auto draw = tree.OnDrawText;
  tree.OnDrawText = [&](TLazyTreeCore* s, TCanvas* c, PLazyNode n, TColumnIndex column, const String& text,
                        const TTreeRect& r, bool& d) {
    if (column == srcText) drawn.push_back(text);
    draw(s, c, n, column, text, r, d);
  };
  auto paint = [&] {
    drawn.clear();
    List->Invalidate();
    UpdateWindow(List->Handle());
  };
  paint();
  EXPECT_EQ(drawn, (std::vector<String>{String(32, L'a'), String(32, L'a')}));
  // A byte typed over the first hit, then a paint: the new byte, not the
  // one read by the paint before.
  view->HexEdit->WriteBytes(21, 1, "b", 1);
  paint();
  EXPECT_EQ(drawn, (std::vector<String>{String(17, L'a') + L"b" + String(14, L'a'), String(32, L'a')}));
  // Bytes deleted so that the second hit lies beyond the data: its row shows
  // its offset only; the data is not left locked by the paints.
  view->EnableStreamResizeConfirmation(false);  // nobody to answer the size question
  view->HexEdit->SetSelStart(30);
  view->HexEdit->SetSelLength(34);
  view->HexEdit->DeleteSelection();
  paint();
  EXPECT_EQ(drawn, (std::vector<String>{String(17, L'a') + L"b" + String(8, L'a')}));
  EXPECT_EQ(Cell(1, srcOffset), L"28");
  EXPECT_EQ(view->HexEdit->DataStream()->LockCount(), 0);
  tree.OnDrawText = draw;
}

}  // namespace
