// Expand buttons, the line brush, the background picture, blended
// selections, images from the owner's lists and content margins, checked
// on the pixels of a memory DIB with themes off.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "TreeOnForm.h"
#include "gui/GuiTestUtil.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

constexpr COLORREF Red = RGB(255, 0, 0), Lime = RGB(0, 255, 0), Blue = RGB(0, 0, 255), Black = RGB(0, 0, 0),
                   White = RGB(255, 255, 255), Cream = RGB(255, 255, 200), Pink = RGB(255, 200, 200);

// A 16 x 16 image of one colour added to `list`.
void AddSquare(TImageList& list, COLORREF colour) {
  TBitmap b(16, 16, pf24bit);
  b.Canvas()->Brush()->SetColor(static_cast<TColor>(colour));
  b.Canvas()->FillRect({0, 0, 16, 16});
  list.AddMasked(&b, clFuchsia);
}

// A 420 x 300 form with a header-less string tree on cream, its texts empty.
class TreeButtonsLines : public TreeOnForm {
 protected:
  void BeforeShow() override {
    form_->SetBounds(0, 0, 420, 300);
    tree_->Tree().OnGetText = nullptr;  // the tree's own text
    tree_->SetColor(static_cast<TColor>(Cream));
    tree_->Tree().SetDefaultText(String());
    TLazyTreeCore& t = tree_->Tree();
    t.TreeOptions().SetPaintOptions((t.PaintOptions() - toThemeAware) + toShowButtons + toShowRoot + toShowTreeLines);
    tree_->Colors.TreeLineColor = static_cast<TColor>(Red);
    tree_->Font()->SetColor(static_cast<TColor>(Blue));
  }
  TLazyTreeCore& T() { return tree_->Tree(); }
  int RowHeight() { return static_cast<int>(T().DefaultNodeHeight()); }
  // The rows, painted straight into a bitmap.
  std::unique_ptr<TBitmap> PaintRows(TLTInternalPaintOptions options = {poBackground, poColumnColor, poDrawSelection,
                                                                        poDrawDropMark, poGridLines}) {
    RECT client;
    GetClientRect(tree_->Handle(), &client);
    auto bmp = std::make_unique<TBitmap>(client.right, client.bottom, pf32bit);
    tree_->PaintTree(bmp->Canvas(), client, {0, 0}, options);
    return bmp;
  }
  // One top-level node with three children.
  PLazyNode BuildParent() {
    tree_->SetRootNodeCount(1);
    PLazyNode parent = T().GetFirst();
    T().SetChildCount(parent, 3);
    return parent;
  }
  // The top-left corner of the node's button in the painted rows.
  POINT ButtonAt(PLazyNode node) {
    int vAlign = 0, top = 0;
    tree_->ComputeVerticalAlignment(node, false, false, vAlign, top);
    return {tree_->ButtonX(1), top};
  }
};

}  // namespace

TEST_F(TreeButtonsLines, EachButtonStyleAndFillModePaintsItsOwnBitmap) {
  PLazyNode parent = BuildParent();
  // Rows erased in pink show what a transparent button leaves through.
  tree_->OnBeforeItemErase = [](TBaseLazyTree*, TCanvas*, PLazyNode, const RECT&, TColor& color,
                                TItemEraseAction& action) {
    color = static_cast<TColor>(Pink);
    action = eaColor;
  };
  const COLORREF window = ColorToRGB(clWindow);
  // Points relative to the 9 x 9 button: the frame's corner, an inside
  // pixel off the strokes, the horizontal stroke, the plus's vertical stroke.
  struct Case {
    TLTButtonStyle style;
    TLTButtonFillMode fill;
    bool expanded;
    COLORREF corner, inside, across, upright;
  };
  const Case cases[] = {
      {bsRectangle, fmTreeColor, false, Red, Cream, Blue, Blue},
      {bsRectangle, fmTreeColor, true, Red, Cream, Blue, Cream},
      {bsRectangle, fmWindowColor, false, Red, window, Blue, Blue},
      {bsRectangle, fmTransparent, false, Red, Pink, Blue, Blue},
      {bsRectangle, fmTransparent, true, Red, Pink, Blue, Pink},
      // The shaded pictures: a slate frame, white at the top, a black stroke.
      {bsRectangle, fmShaded, false, RGB(122, 142, 167), White, Black, Black},
      {bsRectangle, fmShaded, true, RGB(122, 142, 167), White, Black, White},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + "/" + std::to_string(static_cast<int>(c.fill)) +
                 (c.expanded ? " open" : " closed"));
    tree_->ButtonStyle = c.style;
    tree_->ButtonFillMode = c.fill;
    if (T().GetExpanded(parent) != c.expanded) T().ToggleNode(parent);
    auto bmp = PaintRows();
    const POINT b = ButtonAt(parent);
    EXPECT_EQ(PixelOf(bmp.get(), b.x, b.y), c.corner);
    EXPECT_EQ(PixelOf(bmp.get(), b.x + 2, b.y + 1), c.inside);
    EXPECT_EQ(PixelOf(bmp.get(), b.x + 3, b.y + 4), c.across);
    if (c.fill == fmShaded && c.expanded) {
      EXPECT_NE(PixelOf(bmp.get(), b.x + 4, b.y + 2), Black);  // the shade: no vertical stroke
    } else {
      EXPECT_EQ(PixelOf(bmp.get(), b.x + 4, b.y + 2), c.upright);
    }
  }
}

TEST_F(TreeButtonsLines, TriangleButtonsPointRightWhenClosedAndDownWhenOpen) {
  PLazyNode parent = BuildParent();
  tree_->ButtonStyle = bsTriangle;
  auto closed = PaintRows();
  const POINT b = ButtonAt(parent);
  // (2,0) (6,4) (2,8): filled at its middle, nothing right of its tip.
  EXPECT_EQ(PixelOf(closed.get(), b.x + 3, b.y + 4), Black);
  EXPECT_EQ(PixelOf(closed.get(), b.x + 6, b.y + 1), Cream);
  EXPECT_EQ(PixelOf(closed.get(), b.x + 0, b.y + 4), Cream);
  T().ToggleNode(parent);
  auto open = PaintRows();
  // (0,2) (8,2) (4,6): the top edge is filled, nothing below the tip.
  EXPECT_EQ(PixelOf(open.get(), b.x + 1, b.y + 2), Black);
  EXPECT_EQ(PixelOf(open.get(), b.x + 4, b.y + 5), Black);
  EXPECT_EQ(PixelOf(open.get(), b.x + 4, b.y + 8), Cream);
}

TEST_F(TreeButtonsLines, TheOwnerDrawsTheButtonBitmapsAndSetsTheirSize) {
  PLazyNode parent = BuildParent();
  std::vector<TBitmap*> seen;
  tree_->OnPrepareButtonBitmaps = [&](TBaseLazyTree*, TBitmap* plus, TBitmap* plusHot, TBitmap* plusSelectedHot,
                                      TBitmap* minus, TBitmap* minusHot, TBitmap* minusSelectedHot, TTreeSize& size) {
    seen = {plus, plusHot, plusSelectedHot, minus, minusHot, minusSelectedHot};
    // They come filled with the transparent colour at the old size.
    EXPECT_EQ(size, (TTreeSize{9, 9}));
    EXPECT_EQ(plus->Width(), 9);
    EXPECT_EQ(plus->Canvas()->Pixel(4, 4), clFuchsia);
    for (TBitmap* b : {plus, minus}) {
      b->SetSize(11, 11);
      b->Canvas()->Brush()->SetColor(b == plus ? clLime : clBlue);
      b->Canvas()->FillRect({0, 0, 11, 11});
    }
    size = {11, 11};
  };
  auto bmp = PaintRows();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(tree_->ButtonWidth, 11);
  const POINT b = ButtonAt(parent);
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 60, RowHeight()}, Lime), 11 * 11);
  EXPECT_EQ(PixelOf(bmp.get(), b.x, b.y), Lime);
  T().ToggleNode(parent);
  bmp = PaintRows();
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 60, RowHeight()}, Blue), 11 * 11);
  // Unassigned, the tree draws its own again.
  tree_->OnPrepareButtonBitmaps = nullptr;
  bmp = PaintRows();
  EXPECT_EQ(tree_->ButtonWidth, 9);
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 60, RowHeight()}, Blue), 5);  // the minus stroke
}

TEST_F(TreeButtonsLines, AButtonIsDrawnHotOnlyWhileTheMouseIsOverTheButtonItself) {
  PLazyNode parent = BuildParent();
  tree_->SetRootNodeCount(2);
  // Full-row selection makes the whole row hot, the button included.
  T().TreeOptions().SetPaintOptions(T().PaintOptions() + toHotTrack);
  T().TreeOptions().SetSelectionOptions(T().SelectionOptions() + toFullRowSelect);
  tree_->OnPrepareButtonBitmaps = [&](TBaseLazyTree*, TBitmap* plus, TBitmap* plusHot, TBitmap* plusSelectedHot,
                                      TBitmap*, TBitmap*, TBitmap*, TTreeSize&) {
    for (TBitmap* b : {plus, plusHot, plusSelectedHot}) {
      b->Canvas()->Brush()->SetColor(b == plus ? clLime : b == plusHot ? clBlue : clBlack);
      b->Canvas()->FillRect({0, 0, b->Width(), b->Height()});
    }
  };
  PaintRows();  // builds the bitmaps
  const POINT b = ButtonAt(parent);
  const int mid = tree_->ButtonWidth / 2;
  struct Step {
    const char* name;
    int x, y;
    COLORREF expected;
  } steps[] = {
      {"over the button", b.x + mid, b.y + mid, Blue},
      {"elsewhere on the hot row", 300, b.y + mid, Lime},
      {"over the button again", b.x + mid, b.y + mid, Blue},
      {"on the next row", b.x + mid, RowHeight() + b.y + mid, Lime},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    SendMessageW(tree_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(s.x, s.y));
    auto bmp = PaintRows();
    EXPECT_EQ(PixelOf(bmp.get(), b.x + mid, b.y + mid), s.expected);
  }
}

TEST_F(TreeButtonsLines, LineStylesPaintTheirPatternAlongAChildsLine) {
  PLazyNode parent = BuildParent();
  T().ToggleNode(parent);
  const int h = RowHeight(), indent = static_cast<int>(T().Indent());
  // The longest runs of line and of gap pixels down the first child's own
  // vertical line (the runs cut by the row's edges left out).
  auto longestRuns = [&](TBitmap* bmp) {
    const int x = indent + indent / 2;
    std::vector<std::pair<bool, int>> runs;
    for (int y = h; y < 2 * h; ++y) {
      const bool line = PixelOf(bmp, x, y) == Red;
      if (runs.empty() || runs.back().first != line) runs.push_back({line, 0});
      ++runs.back().second;
    }
    std::pair<int, int> longest{0, 0};
    for (size_t i = 0; i < runs.size(); ++i) {
      const bool inner = runs.size() == 1 || (i > 0 && i + 1 < runs.size());
      if (!inner) continue;
      int& slot = runs[i].first ? longest.first : longest.second;
      slot = std::max(slot, runs[i].second);
    }
    return longest;
  };
  struct Case {
    TLTLineStyle style;
    TLTLineStyleBits custom;
    std::pair<int, int> longest;
  };
  const TLTLineStyleBits twoAndTwo{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
  const Case cases[] = {{lsDotted, {}, {1, 1}}, {lsSolid, {}, {h, 0}}, {lsCustomStyle, twoAndTwo, {2, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    tree_->LineStyle = c.style;
    tree_->OnGetLineStyle = [&](TBaseLazyTree*, TLTLineStyleBits& bits) { bits = c.custom; };
    auto bmp = PaintRows();
    EXPECT_EQ(longestRuns(bmp.get()), c.longest);
  }
}

TEST_F(TreeButtonsLines, BandsDrawALeftEdgeAndABottomInTheGridColour) {
  PLazyNode parent = BuildParent();
  T().ToggleNode(parent);
  tree_->LineMode = lmBands;
  tree_->LineStyle = lsSolid;
  tree_->Colors.GridLineColor = static_cast<TColor>(Lime);
  auto bmp = PaintRows();
  const int h = RowHeight(), indent = static_cast<int>(T().Indent());
  // The last child (row 3): level 0 continues the band at x 0, its own
  // level closes at the bottom over its indent.
  const int top = 3 * h;
  EXPECT_EQ(CountColor(bmp.get(), {indent, top, indent + 1, top + h - 1}, Lime), h - 1);
  EXPECT_EQ(CountColor(bmp.get(), {indent, top + h - 1, 2 * indent, top + h}, Lime), indent);
  // No tree-line colour in the children's rows.
  EXPECT_EQ(CountColor(bmp.get(), {0, h, 3 * indent, 4 * h}, Red), 0);
  // Bands are grid lines: a paint without those (a drag picture) leaves
  // the bands out too.
  auto withoutGridLines = PaintRows({poBackground, poColumnColor, poDrawSelection, poDrawDropMark});
  EXPECT_EQ(CountColor(withoutGridLines.get(), {0, 0, 3 * indent, 4 * h}, Lime), 0);
}

TEST_F(TreeButtonsLines, ATiledPictureFollowsItsOffsetThroughRowsAndTheRoomBelow) {
  // A 7 x 5 picture whose every pixel tells where it came from.
  tree_->Background.SetSize(7, 5);
  auto colourOf = [](int x, int y) { return RGB(x * 30, y * 40, 100); };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) tree_->Background.Canvas()->SetPixel(x, y, static_cast<TColor>(colourOf(x, y)));
  tree_->BackgroundOffsetX = 2;
  tree_->BackgroundOffsetY = 3;
  T().TreeOptions().SetPaintOptions(T().PaintOptions() + toShowBackground);
  tree_->SetRootNodeCount(2);
  const int h = RowHeight();
  auto bmp = PaintRows();
  // Right of the rows' content, in both rows and below them.
  for (int y : {1, h - 1, h, h + 3, 2 * h + 7, 200})
    for (int x : {300, 301, 305})
      EXPECT_EQ(PixelOf(bmp.get(), x, y), colourOf((x + 2) % 7, (y + 3) % 5)) << x << "," << y;
  // Without the option, the tree's colour.
  T().TreeOptions().SetPaintOptions(T().PaintOptions() - toShowBackground);
  bmp = PaintRows();
  EXPECT_EQ(PixelOf(bmp.get(), 300, h + 3), Cream);
  EXPECT_EQ(PixelOf(bmp.get(), 300, 200), Cream);
}

TEST_F(TreeButtonsLines, AStaticPictureStaysAtItsOffsetInTheWindow) {
  tree_->Background.SetSize(20, 10);
  tree_->Background.Canvas()->Brush()->SetColor(clLime);
  tree_->Background.Canvas()->FillRect({0, 0, 20, 10});
  tree_->BackgroundOffsetX = 300;
  const int h = RowHeight();
  tree_->BackgroundOffsetY = h - 4;  // across the first two rows
  T().TreeOptions().SetPaintOptions(T().PaintOptions() + toShowBackground + toStaticBackground);
  tree_->SetRootNodeCount(2);
  auto bmp = PaintRows();
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 420, 300}, Lime), 20 * 10);
  EXPECT_EQ(CountColor(bmp.get(), {300, h - 4, 320, h + 6}, Lime), 20 * 10);
  EXPECT_EQ(PixelOf(bmp.get(), 299, h), Cream);
}

TEST_F(TreeButtonsLines, ABlendedSelectionLiesBetweenTheTreeAndSelectionColours) {
  tree_->SetColor(clWhite);
  tree_->Colors.FocusedSelectionColor = clBlue;
  T().TreeOptions().SetPaintOptions(T().PaintOptions() + toPopupMode);  // the focused colours unfocused
  tree_->SetRootNodeCount(3);
  PLazyNode second = T().GetNext(T().GetFirst());
  tree_->Tree().SetDefaultText(L"Selected");
  tree_->SetSelected(second, true);
  const int h = RowHeight();
  struct Case {
    bool fullRow;
    int x;  // a pixel of the selection off the text
  };
  for (const Case& c : {Case{true, 390}, Case{false, 25}}) {
    SCOPED_TRACE(c.fullRow ? "full row" : "text");
    T().TreeOptions().SetSelectionOptions(c.fullRow ? T().SelectionOptions() + toFullRowSelect
                                                    : T().SelectionOptions() - toFullRowSelect);
    T().TreeOptions().SetPaintOptions(T().PaintOptions() - toUseBlendedSelection);
    auto plain = PaintRows();
    EXPECT_EQ(PixelOf(plain.get(), c.x, h + 1), Blue);
    T().TreeOptions().SetPaintOptions(T().PaintOptions() + toUseBlendedSelection);
    auto blended = PaintRows();
    // White under blue at 128 of 256: half of each.
    const COLORREF p = PixelOf(blended.get(), c.x, h + 1);
    EXPECT_NEAR(GetRValue(p), 127, 1);
    EXPECT_NEAR(GetGValue(p), 127, 1);
    EXPECT_EQ(GetBValue(p), 255);
    EXPECT_EQ(PixelOf(blended.get(), c.x, 1), White);
    tree_->SelectionBlendFactor = 64;
    const COLORREF lighter = PixelOf(PaintRows().get(), c.x, h + 1);
    EXPECT_NEAR(GetRValue(lighter), 191, 1);
    tree_->SelectionBlendFactor = 128;
  }
}

TEST_F(TreeButtonsLines, TheExEventHandsImagesFromItsOwnList) {
  TImageList own(16, 16), other(16, 16);
  AddSquare(own, Red);
  AddSquare(other, Lime);
  tree_->SetImages(&own);
  T().TreeOptions().SetPaintOptions(T().PaintOptions() - toShowTreeLines);
  tree_->SetRootNodeCount(2);
  int plainCalls = 0;
  tree_->OnGetImageIndex = [&](TBaseLazyTree*, PLazyNode, TLTImageKind, TColumnIndex, bool&, int& index) {
    ++plainCalls;
    index = 0;
  };
  std::vector<TImageList*> offered;
  tree_->OnGetImageIndexEx = [&](TBaseLazyTree*, PLazyNode node, TLTImageKind kind, TColumnIndex, bool&, int& index,
                                 TImageList*& list) {
    if (kind != ikNormal) return;
    offered.push_back(list);
    index = 0;
    if (node->Index == 1) list = &other;
  };
  const int h = RowHeight();
  auto bmp = PaintRows();
  EXPECT_EQ(plainCalls, 0);
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered[0], &own);
  EXPECT_EQ(CountColor(bmp.get(), {0, 0, 100, h}, Red), 16 * std::min(h, 16));
  EXPECT_EQ(CountColor(bmp.get(), {0, h, 100, 2 * h}, Lime), 16 * std::min(h, 16));
  EXPECT_EQ(CountColor(bmp.get(), {0, h, 100, 2 * h}, Red), 0);
  // The node's image counts for hit tests and text rectangles.
  EXPECT_TRUE(tree_->HasNormalImage(T().GetNext(T().GetFirst()), ColumnNone));
  EXPECT_EQ(tree_->NodeImageSize(T().GetFirst()), (TTreeSize{16, 16}));
  tree_->SetImages(nullptr);
  EXPECT_EQ(tree_->NodeImageSize(T().GetFirst()), (TTreeSize{}));
}

TEST_F(TreeButtonsLines, ContentMarginsComeFromTheCellPaintEventsMeasuringPass) {
  tree_->SetRootNodeCount(2);
  PLazyNode node = T().GetFirst();
  EXPECT_EQ(tree_->ContentMarginOfCell(node, ColumnNone, ccmtAllSides).x, 0);  // no handler
  std::vector<TLTCellPaintMode> modes;
  RECT measured{};
  tree_->OnBeforeCellPaint = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode, TColumnIndex, TLTCellPaintMode mode,
                                 const RECT& cell, RECT& content) {
    modes.push_back(mode);
    if (mode != cpmGetContentMargin) return;
    measured = cell;
    // Drawing while measuring shows nowhere.
    canvas->Brush()->SetColor(clLime);
    canvas->FillRect(cell);
    content.left += 5;
    content.top += 2;
    content.right -= 7;
    content.bottom -= 1;
  };
  struct Case {
    TLTCellContentMarginType type;
    POINT expected;
  };
  for (const Case& c : {Case{ccmtAllSides, {12, 3}}, Case{ccmtTopLeftOnly, {5, 2}}, Case{ccmtBottomRightOnly, {7, 1}}}) {
    const POINT m = tree_->ContentMarginOfCell(node, ColumnNone, c.type);
    EXPECT_EQ(m.x, c.expected.x);
    EXPECT_EQ(m.y, c.expected.y);
  }
  EXPECT_EQ(modes, std::vector<TLTCellPaintMode>(3, cpmGetContentMargin));
  const TTreeRect text = T().GetDisplayRect(node, ColumnNone, true);
  EXPECT_EQ(measured.left, text.Left);
  EXPECT_EQ(measured.top, text.Top);
  // The text rectangle with the margins applied.
  const TTreeRect inner = T().GetDisplayRect(node, ColumnNone, true, false, true);
  EXPECT_EQ(inner.Top, text.Top + 2);
  EXPECT_EQ(inner.Bottom, text.Bottom - 1);
  // Nothing the handler drew reached the screen: read back from the window.
  TBitmap screen(400, 2 * RowHeight(), pf32bit);
  HDC dc = GetDC(tree_->Handle());
  BitBlt(screen.Canvas()->Handle(), 0, 0, screen.Width(), screen.Height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(tree_->Handle(), dc);
  EXPECT_EQ(CountColor(&screen, {0, 0, screen.Width(), screen.Height()}, Lime), 0);
}

TEST_F(TreeButtonsLines, ABlendedRubberBandTintsWhatItCoversAndFramesIt) {
  tree_->SetColor(clWhite);
  tree_->SetRootNodeCount(3);
  const int h = RowHeight();
  tree_->Colors.SelectionRectangleBlendColor = clBlue;
  tree_->Colors.SelectionRectangleBorderColor = clRed;
  // From inside the first row to below the last one, right of the texts.
  tree_->StartRubberBand(300, 5, {});
  tree_->UpdateRubberBand(350, 3 * h + 20);
  ASSERT_TRUE(tree_->RubberBandActive());
  tree_->DrawSelectionMode = smDottedRectangle;
  auto dotted = PaintRows();
  EXPECT_EQ(PixelOf(dotted.get(), 325, h + 5), White);
  tree_->DrawSelectionMode = smBlendedRectangle;
  auto blended = PaintRows();
  // Inside, in a row and in the room below the rows: half white, half blue.
  for (int y : {h + 5, 3 * h + 10}) {
    const COLORREF p = PixelOf(blended.get(), 325, y);
    EXPECT_NEAR(GetRValue(p), 127, 1) << y;
    EXPECT_EQ(GetBValue(p), 255) << y;
  }
  // Framed on all four sides, untouched outside.
  EXPECT_EQ(PixelOf(blended.get(), 300, h + 5), Red);
  EXPECT_EQ(PixelOf(blended.get(), 349, h + 5), Red);
  EXPECT_EQ(PixelOf(blended.get(), 325, 5), Red);
  EXPECT_EQ(PixelOf(blended.get(), 325, 3 * h + 19), Red);
  EXPECT_EQ(PixelOf(blended.get(), 360, h + 5), White);
  EXPECT_EQ(PixelOf(blended.get(), 325, 3), White);
  tree_->EndRubberBand();
}

TEST_F(TreeButtonsLines, DropMarksAreBarsWithBevelledEndsAboveOrBelow) {
  tree_->Colors.DropMarkColor = clRed;
  const RECT row{0, 0, 100, 18};
  struct Case {
    TDropMode mode;
    std::vector<POINT> marked, clear;
  };
  const Case cases[] = {
      // A bar two pixels high 2 px in from the row's ends, the ends reaching
      // four more pixels into the row.
      {dmAbove, {{3, 0}, {50, 0}, {50, 1}, {96, 0}, {3, 4}, {96, 4}}, {{0, 0}, {99, 0}, {50, 3}, {50, 17}}},
      {dmBelow, {{3, 16}, {50, 16}, {50, 15}, {96, 16}, {3, 12}, {96, 12}}, {{0, 16}, {99, 16}, {50, 13}, {50, 0}}},
      {dmOnNode, {}, {{50, 0}, {50, 17}, {3, 4}}},
      {dmNowhere, {}, {{50, 0}, {50, 17}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TBitmap bmp(100, 18, pf32bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(row);
    tree_->PaintDropMark(bmp.Canvas()->Handle(), row, c.mode);
    for (POINT p : c.marked) EXPECT_EQ(PixelOf(&bmp, p.x, p.y), Red) << p.x << "," << p.y;
    for (POINT p : c.clear) EXPECT_EQ(PixelOf(&bmp, p.x, p.y), White) << p.x << "," << p.y;
  }
}

TEST_F(TreeButtonsLines, GhostedImagesAreBlendedAndDisabledOnesGreyed) {
  TBitmap red(16, 16, pf24bit);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect({0, 0, 16, 16});
  TImageList images(16, 16);
  images.AddMasked(&red, clFuchsia);
  tree_->SetColor(clWhite);
  tree_->SetImages(&images);
  TLazyTreeCore& t = T();
  t.TreeOptions().SetPaintOptions(t.PaintOptions() - toShowTreeLines + toGhostedIfUnfocused);
  t.OnInitNode = [](TLazyTreeCore*, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
    if (node->Index == 2) states.Include(ivsDisabled);
  };
  tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode node, TLTImageKind kind, TColumnIndex, bool& ghosted,
                              int& index) {
    if (kind == ikOverlay) return;
    index = 0;
    ghosted = node->Index == 1;
  };
  tree_->SetRootNodeCount(3);
  const int h = RowHeight();
  // Each row's image: how many pixels are pure red, how many lie on the way
  // from red to the tree's white (the system blends or dithers), how many are grey.
  auto image = [&](TBitmap* bmp, int row) {
    int vAlign = 0, buttonTop = 0;
    tree_->ComputeVerticalAlignment(t.GetFirst(), true, false, vAlign, buttonTop);
    const int left = static_cast<int>(t.Indent() + t.Margin()) - 1, top = row * h + vAlign - 8;
    const RECT r{left, top, left + 16, top + 16};
    int between = 0, grey = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = PixelOf(bmp, x, y);
        between += GetRValue(p) == 255 && GetGValue(p) > 60 && GetGValue(p) == GetBValue(p);
        grey += p != White && GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p);
      }
    return std::tuple{CountColor(bmp, r, Red), between, grey};
  };
  auto bmp = PaintRows();
  EXPECT_EQ(image(bmp.get(), 0), std::make_tuple(256, 0, 0));
  // Half towards the tree's colour.
  auto [ghostedRed, ghostedBetween, ghostedGrey] = image(bmp.get(), 1);
  EXPECT_LT(ghostedRed, 256);
  EXPECT_EQ(ghostedRed + ghostedBetween, 256);
  // Grey, not red.
  auto [disabledRed, disabledBetween, disabledGrey] = image(bmp.get(), 2);
  EXPECT_EQ(disabledRed + disabledBetween, 0);
  EXPECT_GT(disabledGrey, 128);
  // Without blended images a ghosted image is drawn as it is.
  t.TreeOptions().SetPaintOptions(t.PaintOptions() - toUseBlendedImages);
  bmp = PaintRows();
  EXPECT_EQ(image(bmp.get(), 1), std::make_tuple(256, 0, 0));
  tree_->SetImages(nullptr);
}

TEST_F(TreeButtonsLines, ASelectionIsFramedInItsBorderColourWithRoundedCorners) {
  tree_->SetColor(clWhite);
  tree_->Colors.FocusedSelectionColor = clBlue;
  tree_->Colors.FocusedSelectionBorderColor = clRed;
  TLazyTreeCore& t = T();
  t.TreeOptions().SetPaintOptions(t.PaintOptions() - toShowTreeLines + toPopupMode);
  t.TreeOptions().SetSelectionOptions(t.SelectionOptions() + toFullRowSelect);
  tree_->SetRootNodeCount(3);
  tree_->SetSelected(t.GetNext(t.GetFirst()), true);
  const int h = RowHeight();
  RECT client;
  GetClientRect(tree_->Handle(), &client);
  auto bmp = PaintRows();
  // The whole row: a red frame around blue.
  EXPECT_EQ(PixelOf(bmp.get(), 200, h), Red);
  EXPECT_EQ(PixelOf(bmp.get(), 200, 2 * h - 1), Red);
  EXPECT_EQ(PixelOf(bmp.get(), 0, h + 5), Red);
  EXPECT_EQ(PixelOf(bmp.get(), client.right - 1, h + 5), Red);
  EXPECT_EQ(PixelOf(bmp.get(), 200, h + 5), Blue);
  EXPECT_EQ(PixelOf(bmp.get(), 200, h - 1), White);
  // Rounded: the corner pixel is left to the row's background.
  EXPECT_EQ(PixelOf(bmp.get(), 0, h), Red);
  tree_->SelectionCurveRadius = 8;
  bmp = PaintRows();
  EXPECT_EQ(PixelOf(bmp.get(), 0, h), White);
  EXPECT_EQ(PixelOf(bmp.get(), 200, h), Red);
}

TEST_F(TreeButtonsLines, FullVerticalGridLinesRunDownTheRoomBelowTheRows) {
  TLTHeader& header = tree_->Header();
  for (int i = 0; i < 2; ++i) header.Columns().Add().SetWidth(100);
  header.Columns()[0].SetColor(static_cast<TColor>(Pink));
  header.SetAutoSizeIndex(1);
  tree_->Colors.GridLineColor = static_cast<TColor>(Red);
  tree_->SetRootNodeCount(2);
  TLazyTreeCore& t = T();
  const TLTPaintOptions base = t.PaintOptions() - toShowTreeLines;
  RECT client;
  GetClientRect(tree_->Handle(), &client);
  const int rowsBottom = 2 * RowHeight();
  // Red dots down a column's last pixel below the rows.
  auto dotsBelow = [&](TBitmap* bmp, TColumnIndex c) {
    int64_t left, right;
    header.Columns().GetColumnBounds(c, left, right);
    const int x = static_cast<int>(right - 1);
    return CountColor(bmp, {x, rowsBottom, x + 1, client.bottom}, Red);
  };
  struct Case {
    const char* name;
    bool full, vertical, autoResize, gridLines;
    bool line0, line1;
  };
  const Case cases[] = {
      {"full lines", true, true, false, true, true, true},
      {"rows only", false, true, false, true, false, false},
      {"no vertical lines", true, false, false, true, false, false},
      {"auto-sized last column", true, true, true, true, true, false},
      {"paint without grid lines", true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLTPaintOptions paint = base;
    if (c.full) paint.Include(toFullVertGridLines);
    if (c.vertical) paint.Include(toShowVertGridLines);
    t.TreeOptions().SetPaintOptions(paint);
    header.SetOptions(c.autoResize ? header.Options() + hoAutoResize : header.Options() - hoAutoResize);
    TLTInternalPaintOptions options{poBackground, poColumnColor, poDrawSelection};
    if (c.gridLines) options.Include(poGridLines);
    auto bmp = std::make_unique<TBitmap>(client.right, client.bottom, pf32bit);
    tree_->PaintTree(bmp->Canvas(), client, {0, 0}, options);
    const int room = client.bottom - rowsBottom;
    // Dotted: every other pixel, the gaps in the tree's colour.
    const int expected[] = {c.line0 ? room / 2 : 0, c.line1 ? room / 2 : 0};
    for (TColumnIndex col = 0; col < 2; ++col) {
      SCOPED_TRACE(col);
      EXPECT_NEAR(dotsBelow(bmp.get(), col), expected[col], 1);
    }
    int64_t left, right;
    header.Columns().GetColumnBounds(0, left, right);
    const int y = rowsBottom + 10;
    if (c.line0) {
      // Like each row's own line, it starts with a dot.
      EXPECT_EQ(PixelOf(bmp.get(), static_cast<int>(right - 1), rowsBottom), Red);
      EXPECT_EQ(PixelOf(bmp.get(), static_cast<int>(right - 1), rowsBottom + 1), Cream);
    }
    // The column's own colour still fills its strip up to the line.
    EXPECT_EQ(PixelOf(bmp.get(), static_cast<int>(right - 2), y), Pink);
    EXPECT_EQ(PixelOf(bmp.get(), static_cast<int>(left), y), Pink);
  }
}

TEST_F(TreeButtonsLines, ImagesStartOnePixelLeftOfTheContentAndLeaveTwoAfterThem) {
  TImageList states(16, 16), images(16, 16);
  AddSquare(states, Lime);
  AddSquare(images, Red);
  tree_->SetStateImages(&states);
  tree_->SetImages(&images);
  T().TreeOptions().SetPaintOptions(T().PaintOptions() - toShowTreeLines);
  tree_->SetRootNodeCount(1);
  tree_->OnGetImageIndex = [](TBaseLazyTree*, PLazyNode, TLTImageKind kind, TColumnIndex, bool&, int& index) {
    if (kind == ikState || kind == ikNormal) index = 0;
  };
  auto bmp = PaintRows();
  // Where the content starts: the margin and one level of indentation.
  const int content = T().Margin() + T().Indent();
  const int y = RowHeight() / 2;
  struct Case {
    int x;
    COLORREF colour;
  };
  const Case cases[] = {
      {content - 2, Cream}, {content - 1, Lime}, {content + 14, Lime},      // the state image
      {content + 15, Cream}, {content + 16, Cream},                           // two pixels apart
      {content + 17, Red},   {content + 32, Red},  {content + 33, Cream},     // the normal image
  };
  for (const Case& c : cases) EXPECT_EQ(PixelOf(bmp.get(), c.x, y), c.colour) << c.x - content;
  tree_->SetImages(nullptr);
  tree_->SetStateImages(nullptr);
}

TEST_F(TreeButtonsLines, MaskTypeListsDrawTheirImagesAsMasksUnlessGreyed) {
  // One image: the left half transparent, the right half red.
  TBitmap half(16, 16, pf24bit);
  half.Canvas()->Brush()->SetColor(clFuchsia);
  half.Canvas()->FillRect({0, 0, 16, 16});
  half.Canvas()->Brush()->SetColor(clRed);
  half.Canvas()->FillRect({8, 0, 16, 16});
  TImageList images(16, 16);
  images.AddMasked(&half, clFuchsia);
  // Sixteen overlays (past the system's overlay slots), each a blue bottom band.
  TBitmap strip(16 * 16, 16, pf24bit);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect({0, 0, 16 * 16, 16});
  strip.Canvas()->Brush()->SetColor(static_cast<TColor>(Blue));
  strip.Canvas()->FillRect({0, 12, 16 * 16, 16});
  TImageList overlays(16, 16);
  overlays.AddMasked(&strip, clFuchsia);
  tree_->SetColor(clWhite);
  tree_->SetImages(&images);
  TLazyTreeCore& t = T();
  // Painted focused without the focus, so that ghosted images blend.
  t.TreeOptions().SetPaintOptions(t.PaintOptions() - toShowTreeLines + toGhostedIfUnfocused + toUseBlendedImages);
  enum Row { Plain, Ghosted, Disabled, Overlaid, Rows };
  t.OnInitNode = [](TLazyTreeCore*, PLazyNode, PLazyNode node, TLazyNodeInitStates& states) {
    if (node->Index == Disabled) states.Include(ivsDisabled);
  };
  tree_->OnGetImageIndexEx = [&](TBaseLazyTree*, PLazyNode node, TLTImageKind kind, TColumnIndex, bool& ghosted,
                                 int& index, TImageList*& list) {
    if (kind == ikOverlay) {
      if (node->Index == Overlaid) {
        index = 15;
        list = &overlays;
      }
      return;
    }
    index = 0;
    ghosted = node->Index == Ghosted;
  };
  // Texts in the fixture's blue, drawn before the next row's images.
  tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType, String& s) { s = L"Row"; };
  tree_->SetRootNodeCount(Rows);
  const int h = RowHeight();
  int vAlign = 0, buttonTop = 0;
  tree_->ComputeVerticalAlignment(t.GetFirst(), true, false, vAlign, buttonTop);
  const int left = static_cast<int>(t.Indent() + t.Margin()) - 1;
  // What the image's opaque red half became, where the overlay band is not.
  enum Look { Reds, Blacks, Blended, Greys, Other };
  auto lookOf = [&](TBitmap* bmp, int row) {
    const int top = row * h + vAlign - 8;
    const RECT r{left + 8, top, left + 16, top + 12};
    const int area = 8 * 12;
    if (CountColor(bmp, r, Red) == area) return Reds;
    if (CountColor(bmp, r, Black) == area) return Blacks;
    int between = 0, grey = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF p = PixelOf(bmp, x, y);
        between += GetRValue(p) == 255 && GetGValue(p) > 60 && GetGValue(p) == GetBValue(p);
        grey += p != White && p != Black && GetRValue(p) == GetGValue(p) && GetGValue(p) == GetBValue(p);
      }
    if (between > 0 && between + CountColor(bmp, r, Red) == area) return Blended;
    return grey > area / 2 ? Greys : Other;
  };
  struct Case {
    TImageType images, overlays;
    Look plain, ghosted, disabled;
    COLORREF band;  // the overlay's band over the image
  };
  const Case cases[] = {
      {itImage, itImage, Reds, Blended, Greys, Blue},
      {itMask, itImage, Blacks, Blacks, Greys, Blue},
      {itImage, itMask, Reds, Blended, Greys, Black},
      {itMask, itMask, Blacks, Blacks, Greys, Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.images)) + "/" + std::to_string(static_cast<int>(c.overlays)));
    images.SetImageType(c.images);
    overlays.SetImageType(c.overlays);
    auto bmp = PaintRows();
    EXPECT_EQ(lookOf(bmp.get(), Plain), c.plain);
    EXPECT_EQ(lookOf(bmp.get(), Ghosted), c.ghosted);
    EXPECT_EQ(lookOf(bmp.get(), Disabled), c.disabled);
    // Transparent pixels keep the row's white, in masks too (greyed images
    // are the system's own saturated drawing).
    for (int row : {Plain, Ghosted, Overlaid}) {
      const int top = row * h + vAlign - 8;
      EXPECT_EQ(CountColor(bmp.get(), {left, top, left + 8, top + 12}, White), 8 * 12) << row;
    }
    const int top = Overlaid * h + vAlign - 8;
    EXPECT_EQ(CountColor(bmp.get(), {left, top + 12, left + 16, top + 16}, c.band), 16 * 4);
    EXPECT_EQ(lookOf(bmp.get(), Overlaid), c.plain);
  }
  tree_->SetImages(nullptr);
}
