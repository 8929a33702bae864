// The owner's say in painting, on a memory DIB: the order of the paint,
// row and erase events against the cells, rows the owner draws or erases
// itself, the room below the last row, and owner-drawn header buttons.
#include <algorithm>

#include "TreeOwnerEventsFixture.h"

using namespace guitest;

namespace {

constexpr COLORREF Red = RGB(255, 0, 0), Lime = RGB(0, 255, 0), Blue = RGB(0, 0, 255),
                   Fuchsia = RGB(255, 0, 255);

// Two 150-px columns, a 24-px header, three rows on white.
class TreePaintEvents : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override { Build(2, 150, {}, 3); }
  std::string Row(PLazyNode node) { return std::to_string(node->Index); }
  // The rows alone, painted straight into a bitmap first filled fuchsia.
  std::unique_ptr<TBitmap> PaintRows() {
    RECT client;
    GetClientRect(tree_->Handle(), &client);
    auto bmp = std::make_unique<TBitmap>(client.right, client.bottom, pf32bit);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect(client);
    tree_->PaintTree(bmp->Canvas(), client, {0, 0}, {poBackground, poColumnColor, poDrawSelection});
    return bmp;
  }
};

}  // namespace

TEST_F(TreePaintEvents, PaintRowAndEraseEventsFireInOrderAroundTheCells) {
  tree_->OnBeforePaint = [&](TBaseLazyTree*, TCanvas*) { log_.push_back("paint"); };
  tree_->OnAfterPaint = [&](TBaseLazyTree*, TCanvas*) { log_.push_back("painted"); };
  tree_->OnBeforeItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT& r, bool&) {
    log_.push_back("item " + Row(n) + " " + std::to_string(r.right) + "x" + std::to_string(r.bottom));
  };
  tree_->OnBeforeItemErase = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&, TColor&, TItemEraseAction&) {
    log_.push_back("erase " + Row(n));
  };
  tree_->OnAfterItemErase = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&) {
    log_.push_back("erased " + Row(n));
  };
  tree_->OnBeforeCellPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, TColumnIndex c, TLTCellPaintMode mode,
                                 const RECT&, RECT&) {
    log_.push_back("cell " + Row(n) + "." + std::to_string(c) + (mode == cpmPaint ? " paint" : " margin"));
  };
  tree_->OnAfterCellPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, TColumnIndex c, const RECT&) {
    log_.push_back("cell " + Row(n) + "." + std::to_string(c));
  };
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&) {
    log_.push_back("item done " + Row(n));
  };
  tree_->OnPaintBackground = [&](TBaseLazyTree*, TCanvas*, const RECT& r, bool&) {
    log_.push_back("below " + std::to_string(r.top));
  };
  Paint(tree_);
  std::vector<std::string> expected{"paint"};
  RECT client;
  GetClientRect(tree_->Handle(), &client);
  // The item rectangle spans the client width (the columns are narrower).
  const std::string size = std::to_string(client.right) + "x" + std::to_string(RowHeight());
  for (std::string r : {"0", "1", "2"})
    expected.insert(expected.end(), {"item " + r + " " + size, "erase " + r, "erased " + r, "cell " + r + ".0 paint",
                                     "cell " + r + ".0", "cell " + r + ".1 paint", "cell " + r + ".1",
                                     "item done " + r});
  expected.push_back("below " + std::to_string(3 * RowHeight()));
  expected.push_back("painted");
  EXPECT_EQ(log_, expected);
}

TEST_F(TreePaintEvents, TheOwnerErasesOrDrawsRowsAndTheRoomBelowThemItself) {
  const int h = RowHeight();
  // Row 0 erased in lime, row 1 drawn by the owner, row 2 not erased.
  tree_->OnBeforeItemErase = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&, TColor& color,
                                 TItemEraseAction& action) {
    log_.push_back("erase " + Row(n));
    if (n->Index == 0) {
      color = clLime;
      action = eaColor;
    } else if (n->Index == 2) {
      action = eaNone;
    }
  };
  tree_->OnBeforeItemPaint = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode n, const RECT& r, bool& custom) {
    if (n->Index != 1) return;
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(r);
    custom = true;
  };
  tree_->OnAfterItemPaint = [&](TBaseLazyTree*, TCanvas*, PLazyNode n, const RECT&) {
    log_.push_back("item done " + Row(n));
  };
  tree_->OnPaintBackground = [&](TBaseLazyTree*, TCanvas*, const RECT&, bool& handled) { handled = true; };
  auto bmp = PaintRows();
  // Right of the text in column 1: lime, red, and in row 2 anything but the tree's white.
  EXPECT_EQ(PixelOf(bmp.get(), 380, h / 2), Lime);
  EXPECT_EQ(CountColor(bmp.get(), {0, h, 400, 2 * h}, Red), 400 * h);
  EXPECT_NE(PixelOf(bmp.get(), 380, 2 * h + h / 2), RGB(255, 255, 255));
  // A row the owner drew has no erase and no after-paint of its own.
  EXPECT_EQ(log_, (std::vector<std::string>{"erase 0", "item done 0", "erase 2", "item done 2"}));
  // Below the rows the bitmap's fuchsia is left: the owner said it painted there.
  EXPECT_EQ(PixelOf(bmp.get(), 200, 3 * h + 20), Fuchsia);
  tree_->OnPaintBackground = nullptr;
  bmp = PaintRows();
  EXPECT_EQ(PixelOf(bmp.get(), 200, 3 * h + 20), RGB(255, 255, 255));
}

TEST_F(TreePaintEvents, TheOwnerPaintsUnderACellAndNarrowsItsContent) {
  tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType, String& s) { s = L"WWW"; };
  const int h = RowHeight();
  auto plain = PaintRows();
  const RECT firstCell{0, 0, 150, h};
  ASSERT_GT(CountColor(plain.get(), {0, 0, 40, h}, RGB(0, 0, 0)), 0);  // the text starts near the left
  std::vector<RECT> cells;
  tree_->OnBeforeCellPaint = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode n, TColumnIndex c, TLTCellPaintMode,
                                 const RECT& cell, RECT& content) {
    if (n->Index != 0 || c != 0) return;
    cells.push_back(cell);
    canvas->Brush()->SetColor(clLime);
    canvas->FillRect(cell);
    content.left += 40;
  };
  auto bmp = PaintRows();
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].left, firstCell.left);
  EXPECT_EQ(cells[0].right, firstCell.right);
  // The owner's colour stays under the cell (the tree lines of the first
  // indent are drawn over it); the text begins 40 px later.
  const int indent = static_cast<int>(tree_->Tree().Indent());
  EXPECT_EQ(CountColor(bmp.get(), {indent, 0, 40, h}, Lime), (40 - indent) * h);
  EXPECT_GT(CountColor(bmp.get(), {0, 0, indent, h}, Lime), indent * h / 2);
  EXPECT_GT(CountColor(bmp.get(), {40, 0, 150, h}, RGB(0, 0, 0)), 0);
  EXPECT_EQ(CountColor(bmp.get(), {0, h, 150, 2 * h}, Lime), 0);
}

TEST_F(TreePaintEvents, OnlyOwnerDrawnColumnsGoToTheHeaderDrawEvent) {
  TLazyTreeColumns& columns = tree_->Header().Columns();
  columns[1].SetStyle(vsOwnerDraw);
  std::vector<RECT> rects;
  tree_->OnHeaderDraw = [&](TLTHeader*, TCanvas* canvas, TLazyTreeColumn* column, const RECT& r, bool hover,
                            bool pressed, TLTDropMarkMode mark) {
    log_.push_back("draw " + std::to_string(column->Index()) + (hover ? " hot" : "") + (pressed ? " down" : "") +
                   (mark == dmmNone ? "" : " mark"));
    rects.push_back(r);
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(r);
  };
  // Without hoOwnerDraw the event is not asked.
  auto plain = PaintHeaderBitmap();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(CountColor(plain.get(), {0, 0, 400, 24}, Blue), 0);

  tree_->Header().SetOptions(tree_->Header().Options() + hoOwnerDraw + hoHotTrack);
  columns.HoverIndex = 1;
  columns.DownIndex = 1;
  auto bmp = PaintHeaderBitmap();
  EXPECT_EQ(log_, (std::vector<std::string>{"draw 1 hot down"}));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 150);
  EXPECT_EQ(rects[0].right, 300);
  EXPECT_EQ(CountColor(bmp.get(), {150, 0, 300, 24}, Blue), 150 * 24);
  // The text column keeps the standard look, the strip its background.
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 150, 24}, Blue), 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 150; ++x) ASSERT_EQ(PixelOf(bmp.get(), x, y), PixelOf(plain.get(), x, y)) << x << "," << y;
}

TEST_F(TreePaintEvents, TheOwnerPaintsTheHeaderPartsItAsksFor) {
  TLTHeader& header = tree_->Header();
  TLazyTreeColumns& columns = header.Columns();
  columns[0].SetText(L"Offset");
  columns[1].SetText(L"Size");
  header.SetOptions(header.Options() + hoShowSortGlyphs);
  header.SetSortColumn(1);
  auto plain = PaintHeaderBitmap();
  // Column 0: its caption; column 1: its background and sort glyph; the
  // strip right of the last column: its background.
  tree_->OnHeaderDrawQueryElements = [&](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements& elements) {
    log_.push_back("ask " + (info.Column ? std::to_string(info.Column->Index()) : std::string("strip")));
    if (!info.Column) elements = {hpeBackground};
    else if (info.Column->Index() == 0) elements = {hpeText};
    else elements = {hpeBackground, hpeSortGlyph};
  };
  std::vector<THeaderPaintInfo> infos;
  tree_->OnAdvancedHeaderDraw = [&](TLTHeader*, THeaderPaintInfo& info, THeaderPaintElements elements) {
    std::string what = info.Column ? std::to_string(info.Column->Index()) : std::string("strip");
    for (auto [e, name] : {std::pair{hpeBackground, " background"}, {hpeText, " text"}, {hpeSortGlyph, " sort"}})
      if (elements.Contains(e)) what += name;
    log_.push_back("draw " + what);
    infos.push_back(info);
    if (elements.Contains(hpeBackground)) {
      info.TargetCanvas->Brush()->SetColor(info.Column ? clBlue : clLime);
      info.TargetCanvas->FillRect(info.PaintRectangle);
    }
  };
  // Without hoOwnerDraw nobody is asked.
  auto unasked = PaintHeaderBitmap();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(CountColor(unasked.get(), {0, 0, 400, 24}, Lime), 0);

  header.SetOptions(header.Options() + hoOwnerDraw);
  auto bmp = PaintHeaderBitmap();
  EXPECT_EQ(log_, (std::vector<std::string>{"ask strip", "draw strip background", "ask 0", "draw 0 text", "ask 1",
                                            "draw 1 background", "draw 1 sort"}));
  ASSERT_EQ(infos.size(), 4u);
  // Column 0: the tree drew the button but left the caption to the owner,
  // who is told where the layout put it.
  const RECT text = infos[1].TextRectangle;
  EXPECT_GE(text.left, 2);
  EXPECT_LE(text.right, 148);
  EXPECT_GT(CountColor(plain.get(), text, RGB(0, 0, 0)), 10);
  EXPECT_EQ(CountColor(bmp.get(), text, RGB(0, 0, 0)), 0);
  EXPECT_EQ(CountColor(bmp.get(), {text.right, 0, 150, 24}, Blue), 0);
  // Column 1: the owner's background over the whole button, and the sort
  // glyph's place left to the owner.
  EXPECT_TRUE(infos[3].ShowSortGlyph);
  EXPECT_GE(infos[3].SortGlyphPos.x, 150);
  const RECT sortGlyph{infos[3].SortGlyphPos.x, infos[3].SortGlyphPos.y, infos[3].SortGlyphPos.x + 16,
                       infos[3].SortGlyphPos.y + 16};
  EXPECT_EQ(CountColor(bmp.get(), sortGlyph, Blue), 16 * 16);
  EXPECT_LT(CountColor(plain.get(), sortGlyph, PixelOf(plain.get(), 299 - 20, 1)), 16 * 16);
  // The strip right of the columns: the owner's lime.
  EXPECT_EQ(CountColor(bmp.get(), {300, 0, 400, 24}, Lime), 100 * 24);
}

// A caption too long for its button: cut short with "..." on one line, or
// with coWrapCaption wrapped over as many lines as it takes, the text's
// height growing with them (in the header's own font).
TEST_F(TreePaintEvents, ALongCaptionIsCutShortOrWrappedToItsButton) {
  TLazyTreeColumn& column = Columns()[1];
  const String caption = L"A caption far too long for a button of this width";
  column.SetText(caption);
  tree_->Header().SetHeight(60);
  PaintHeaderBitmap();
  EXPECT_EQ(column.CaptionText(), caption);  // the caption itself, shortened only when drawn
  column.SetOptions(column.Options() + coWrapCaption);
  EXPECT_TRUE(column.CaptionText().empty());  // the lines are laid out anew
  column.SetText(caption + L" ");
  column.SetText(caption);
  EXPECT_TRUE(column.CaptionText().empty());  // a new text forgets the lines
  auto bmp = PaintHeaderBitmap();
  const String wrapped = column.CaptionText();
  const size_t lines = 1 + static_cast<size_t>(std::count(wrapped.begin(), wrapped.end(), L'\n'));
  ASSERT_GE(lines, 2u);
  // Each line fits the button's content (its width less the 2-pixel edges
  // and the margins), measured in the header's font.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, tree_->HeaderFont()->Handle());
  size_t start = 0;
  for (size_t i = 0; i < lines; ++i) {
    size_t end = wrapped.find(L'\n', start);
    String line = wrapped.substr(start, end == String::npos ? String::npos : end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    SIZE s{};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &s);
    EXPECT_LE(s.cx, 150 - 4 - 2 * column.Margin()) << static_cast<int>(i);
    start = end + 1;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The lines are drawn: text pixels (not the button's face) in the rows
  // of the second line, inside the column.
  const int lineHeight = tm.tmHeight;
  const int top = (60 - 4 - static_cast<int>(lines) * lineHeight) / 2 + 2 + lineHeight;
  const COLORREF face = PixelOf(bmp.get(), 296, top + 1);  // between the caption's margin and the edge
  int text = 0;
  for (int y = top; y < top + lineHeight; ++y)
    for (int x = 152; x < 298; ++x) text += PixelOf(bmp.get(), x, y) != face;
  EXPECT_GT(text, 20);
}
