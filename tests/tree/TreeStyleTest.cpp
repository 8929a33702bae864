// The tree's colours and scroll-bar settings: what a change repaints or
// re-creates, and the colours an application style substitutes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "gui/GuiTestUtil.h"
#include "gui/TestStyle.h"
#include "tree/LazyTreesWindow.h"
#include "tree/TreeOwnerEventsFixture.h"

using namespace guitest;

namespace {

// Counts the frame paints the window gets.
class TFrameCountingTree : public TLazyStringTree {
 public:
  using TLazyStringTree::TLazyStringTree;
  int NcPaints = 0;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_NCPAINT) ++NcPaints;
    TLazyStringTree::WndProc(m);
  }
};

class TreeColorsOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 300, 200);
    tree_ = new TFrameCountingTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->SetRootNodeCount(3);
    tree_->Tree().TreeOptions().SetPaintOptions(tree_->Tree().PaintOptions() + toShowButtons + toShowRoot);
    // Counts the builds of the button bitmaps.
    tree_->OnPrepareButtonBitmaps = [this](TBaseLazyTree*, TBitmap*, TBitmap*, TBitmap*, TBitmap*, TBitmap*,
                                           TBitmap*, TTreeSize&) { ++buttonBuilds_; };
    form_->Show();
    Settle();
    Validate();
  }
  void TearDown() override { delete form_; }
  // Everything painted: no update region, counters at zero.
  void Validate() {
    UpdateWindow(tree_->Handle());
    Settle();
    tree_->NcPaints = 0;
    buttonBuilds_ = 0;
  }
  bool ClientInvalid() {
    RECT r;
    return GetUpdateRect(tree_->Handle(), &r, FALSE) != 0;
  }
  // Paints what is pending and returns the frame paints it took.
  int FramePaintsOnUpdate() {
    UpdateWindow(tree_->Handle());
    return tree_->NcPaints;
  }

  TForm* form_ = nullptr;
  TFrameCountingTree* tree_ = nullptr;
  int buttonBuilds_ = 0;
};

using Index = TLTColors::Index;

}  // namespace

TEST_F(TreeColorsOptions, EachColourChangeRepaintsWhatItIsDrawnIn) {
  struct Case {
    Index index;
    bool rebuildsButtons, framePaint;
  };
  std::vector<Case> cases;
  for (int i = 0; i < TLTColors::Count; ++i) {
    const auto index = static_cast<Index>(i);
    cases.push_back({index, index == TLTColors::TreeLineIndex, index == TLTColors::BorderIndex});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.index));
    Validate();
    const TColor value = static_cast<TColor>(RGB(1, 2, 3 + static_cast<int>(c.index)));
    tree_->Colors.SetColor(c.index, value);
    EXPECT_EQ(tree_->Colors.StoredColor(c.index), value);
    EXPECT_EQ(tree_->Colors.GetColor(c.index), value);  // no style: the stored value
    EXPECT_EQ(buttonBuilds_, c.rebuildsButtons ? 1 : 0);
    EXPECT_TRUE(ClientInvalid());
    EXPECT_EQ(FramePaintsOnUpdate() > 0, c.framePaint);
  }
}

TEST_F(TreeColorsOptions, ThePropertiesWriteThroughTheSetter) {
  tree_->Colors.TreeLineColor = clRed;
  EXPECT_EQ(buttonBuilds_, 1);
  EXPECT_TRUE(ClientInvalid());
  Validate();
  tree_->Colors.GridLineColor = tree_->Colors.TreeLineColor;  // one property from another
  EXPECT_EQ(static_cast<TColor>(tree_->Colors.GridLineColor), clRed);
  EXPECT_TRUE(ClientInvalid());
}

TEST_F(TreeColorsOptions, AnUnchangedColourRepaintsNothing) {
  for (int i = 0; i < TLTColors::Count; ++i) {
    const auto index = static_cast<Index>(i);
    tree_->Colors.SetColor(index, tree_->Colors.StoredColor(index));
  }
  EXPECT_FALSE(ClientInvalid());
  EXPECT_EQ(buttonBuilds_, 0);
  EXPECT_EQ(FramePaintsOnUpdate(), 0);
}

TEST(TreeColorsNoWindow, AColourIsStoredWithoutAWindow) {
  TLazyStringTree tree(nullptr);
  tree.Colors.TreeLineColor = clRed;
  tree.Colors.BorderColor = clBlue;
  EXPECT_FALSE(tree.HandleAllocated());
  EXPECT_EQ(static_cast<TColor>(tree.Colors.TreeLineColor), clRed);
  EXPECT_EQ(static_cast<TColor>(tree.Colors.BorderColor), clBlue);
}

TEST_F(TreeColorsOptions, AssigningCopiesAllColoursAndRepaintsOutsideAnUpdate) {
  TLazyStringTree source(nullptr);
  for (int i = 0; i < TLTColors::Count; ++i) source.Colors.SetColor(static_cast<Index>(i), static_cast<TColor>(0x10 + i));
  tree_->BeginUpdate();
  tree_->Colors.Assign(source.Colors);
  EXPECT_FALSE(ClientInvalid());
  tree_->EndUpdate();
  Validate();
  for (int i = 0; i < TLTColors::Count; ++i) EXPECT_EQ(tree_->Colors.StoredColor(static_cast<Index>(i)), 0x10 + i);
  TLazyStringTree defaults(nullptr);
  tree_->Colors.Assign(defaults.Colors);
  EXPECT_TRUE(ClientInvalid());
  EXPECT_EQ(static_cast<TColor>(tree_->Colors.TreeLineColor), clBtnShadow);
}

TEST_F(TreeColorsOptions, ScrollBarSettingsInTheWindowStyleRecreateTheWindow) {
  struct Case {
    const char* name;
    std::function<void(TScrollBarOptions&)> change;
    bool recreates;
  };
  const std::vector<Case> cases{
      {"ScrollBars", [](TScrollBarOptions& o) { o.SetScrollBars(TLTScrollBars::ssVertical); }, true},
      {"same ScrollBars", [](TScrollBarOptions& o) { o.SetScrollBars(o.ScrollBars()); }, false},
      {"AlwaysVisible", [](TScrollBarOptions& o) { o.SetAlwaysVisible(!o.AlwaysVisible()); }, true},
      {"same AlwaysVisible", [](TScrollBarOptions& o) { o.SetAlwaysVisible(o.AlwaysVisible()); }, false},
      {"HorizontalIncrement", [](TScrollBarOptions& o) { o.HorizontalIncrement = 7; }, false},
      {"VerticalIncrement", [](TScrollBarOptions& o) { o.VerticalIncrement = 9; }, false},
      {"ScrollBarStyle", [](TScrollBarOptions& o) { o.SetScrollBarStyle(sbm3D); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND before = tree_->Handle();
    c.change(tree_->ScrollBarOptions);
    EXPECT_EQ(tree_->Handle() != before, c.recreates);
    EXPECT_TRUE(IsWindow(tree_->Handle()));
  }
  // The re-created window carries the bars asked for.
  const LONG style = GetWindowLongW(tree_->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_HSCROLL);
}

TEST_F(TreeColorsOptions, AssigningScrollBarOptionsCopiesEveryValue) {
  TLazyStringTree source(nullptr);
  source.ScrollBarOptions.SetScrollBars(TLTScrollBars::ssHorizontal);
  source.ScrollBarOptions.SetAlwaysVisible(true);
  source.ScrollBarOptions.SetScrollBarStyle(sbm3D);
  source.ScrollBarOptions.HorizontalIncrement = 3;
  source.ScrollBarOptions.VerticalIncrement = 4;
  tree_->ScrollBarOptions.Assign(source.ScrollBarOptions);
  const TScrollBarOptions& o = tree_->ScrollBarOptions;
  EXPECT_EQ(o.ScrollBars(), TLTScrollBars::ssHorizontal);
  EXPECT_TRUE(o.AlwaysVisible());
  EXPECT_EQ(o.ScrollBarStyle(), sbm3D);
  EXPECT_EQ(o.HorizontalIncrement, 3);
  EXPECT_EQ(o.VerticalIncrement, 4);
  const LONG style = GetWindowLongW(tree_->Handle(), GWL_STYLE);
  EXPECT_FALSE(style & WS_VSCROLL);
}

// ---------------------------------------------------------------------------
// Under an application style

TEST(TreeStyleColors, AStyleSubstitutesTheColoursTheTableNames) {
  TTestStyle style;
  constexpr TColor DisabledText = 0x111111, BranchBorder = 0x222222, HotText = clWindowText,
                   SelectedFill = 0x333333, SelectedText = 0x444444, HeaderText = 0x555555;
  style.SetColor(ttItemDisabled, ecTextColor, DisabledText);
  style.SetColor(ttBranch, ecBorderColor, BranchBorder);
  style.SetColor(ttItemHot, ecTextColor, HotText);
  style.SetColor(ttItemSelected, ecFillColor, SelectedFill);
  style.SetColor(ttItemSelected, ecTextColor, SelectedText);
  style.SetColor(thHeaderItemNormal, ecTextColor, HeaderText);
  TLazyStringTree tree(nullptr);
  tree.Font()->SetColor(clMaroon);
  tree.Colors.UnfocusedSelectionBorderColor = clRed;  // not the default: kept
  tree.Colors.SelectionRectangleBorderColor = clLime;  // not the default: kept
  const TColor H = TTestStyle::Highlight, F = TTestStyle::BtnFace;
  const std::vector<std::pair<Index, TColor>> expected{
      {TLTColors::DisabledIndex, DisabledText},
      {TLTColors::DropMarkIndex, H},
      {TLTColors::DropTargetIndex, H},
      {TLTColors::FocusedSelectionIndex, H},
      {TLTColors::GridLineIndex, F},
      {TLTColors::TreeLineIndex, BranchBorder},
      {TLTColors::UnfocusedSelectionIndex, H},
      {TLTColors::BorderIndex, F},
      {TLTColors::HotIndex, clWindowText},
      {TLTColors::FocusedSelectionBorderIndex, SelectedFill},
      {TLTColors::UnfocusedSelectionBorderIndex, clRed},
      {TLTColors::DropTargetBorderIndex, F},
      {TLTColors::SelectionRectangleBlendIndex, H},
      {TLTColors::SelectionRectangleBorderIndex, clLime},
      {TLTColors::HeaderHotIndex, HeaderText},
      {TLTColors::SelectionTextIndex, clMaroon},  // the style's is not the window text: the node font's
      {TLTColors::UnfocusedIndex, clBtnFace},
  };
  {
    TStyleScope scope(&style);
    for (auto [index, colour] : expected) EXPECT_EQ(tree.Colors.GetColor(index), colour) << int(index);
    EXPECT_EQ(tree.Colors.BackGroundColor(), TTestStyle::TreeView);
    EXPECT_EQ(tree.Colors.HeaderFontColor(), HeaderText);
    // A style that leaves the border and the client alone.
    tree.StyleElements = seFont;
    EXPECT_EQ(tree.Colors.GetColor(TLTColors::BorderIndex), clBtnFace);
    EXPECT_EQ(tree.Colors.BackGroundColor(), tree.Color());
  }
  // Without the style every colour is the stored one.
  for (int i = 0; i < TLTColors::Count; ++i)
    EXPECT_EQ(tree.Colors.GetColor(static_cast<Index>(i)), tree.Colors.StoredColor(static_cast<Index>(i)));
  EXPECT_EQ(tree.Colors.BackGroundColor(), tree.Color());
}

// ---------------------------------------------------------------------------
// Header buttons under an application style

namespace {
class TreeStyledHeader : public TreeOwnerEventsFixture {
 protected:
  void SetUp() override {
    Build(3, 100, {hoHotTrack}, 2);
    for (int i = 0; i < 3; ++i) Columns()[i].SetText(L"Wide");
    style_.SetColor(thHeaderItemNormal, ecTextColor, static_cast<TColor>(CaptionInk));
  }
  static constexpr COLORREF CaptionInk = RGB(0, 200, 0);
  // Pixels of a colour inside column `i` (100 px each).
  static int InColumn(TBitmap& b, int i, COLORREF c) {
    return CountColor(&b, {i * 100, 0, i * 100 + 100, b.Height()}, c);
  }
  TTestStyle style_;
};
}  // namespace

TEST_F(TreeStyledHeader, ButtonsAreTheStylesPressedHotAndNormalElementsWithItsCaptionColour) {
  const COLORREF pressed = TTestStyle::FillOf(GetElementDetails(thHeaderItemPressed)),
                 hot = TTestStyle::FillOf(GetElementDetails(thHeaderItemHot)),
                 normal = TTestStyle::FillOf(GetElementDetails(thHeaderItemNormal));
  Columns().DownIndex = 0;
  Columns().HoverIndex = 1;
  std::unique_ptr<TBitmap> plain = PaintHeaderBitmap();
  std::unique_ptr<TBitmap> styled;
  {
    TStyleScope scope(&style_);
    styled = PaintHeaderBitmap();
  }
  Columns().DownIndex = ColumnNone;
  Columns().HoverIndex = ColumnNone;
  const int area = 100 * tree_->Header().Height();
  // Each button is its element, covered only by the caption.
  EXPECT_GT(InColumn(*styled, 0, pressed), area / 2);
  EXPECT_GT(InColumn(*styled, 1, hot), area / 2);
  EXPECT_GT(InColumn(*styled, 2, normal), area / 2);
  EXPECT_EQ(InColumn(*styled, 0, hot) + InColumn(*styled, 0, normal), 0);
  // Captions in the style's header text colour (the hot one through the hot colour's substitute).
  for (int i = 0; i < 3; ++i) EXPECT_GT(InColumn(*styled, i, CaptionInk), 5) << i;
  // Right of the last button: the style's element for the rest of the header.
  const COLORREF rest = TTestStyle::FillOf(GetElementDetails(thHeaderItemRightNormal));
  EXPECT_EQ(CountColor(styled.get(), {300, 0, 400, 24}, rest), 100 * 24);
  EXPECT_EQ(CountColor(plain.get(), {300, 0, 400, 24}, rest), 0);
  // The system look knows none of it.
  for (COLORREF c : {pressed, hot, normal, CaptionInk}) EXPECT_EQ(CountColor(plain.get(), {0, 0, 300, 24}, c), 0);
}

// A disabled column's caption: embossed in the system look (highlight and
// shadow), plain in the header font colour under a style.
TEST_F(TreeStyledHeader, ADisabledCaptionIsInTheHeaderFontColourUnderAStyle) {
  Columns()[1].SetOptions(Columns()[1].Options() - coEnabled);
  std::unique_ptr<TBitmap> plain = PaintHeaderBitmap();
  std::unique_ptr<TBitmap> styled;
  {
    TStyleScope scope(&style_);
    styled = PaintHeaderBitmap();
  }
  // Inside the button, away from its edges.
  const RECT inside{103, 3, 197, tree_->Header().Height() - 3};
  EXPECT_GT(InColumn(*styled, 1, CaptionInk), 5);
  EXPECT_EQ(CountColor(styled.get(), inside, ColorToRGB(clBtnShadow)), 0);
  EXPECT_GT(CountColor(plain.get(), inside, ColorToRGB(clBtnShadow)), 5);
  EXPECT_GT(CountColor(plain.get(), inside, ColorToRGB(clBtnHighlight)), 5);
}

TEST_F(TreeStyledHeader, AStyleThatLeavesTheClientAloneKeepsTheSystemButtons) {
  tree_->StyleElements = seFont | seBorder;
  TStyleScope scope(&style_);
  std::unique_ptr<TBitmap> b = PaintHeaderBitmap();
  EXPECT_EQ(CountColor(b.get(), {0, 0, 300, 24}, TTestStyle::FillOf(GetElementDetails(thHeaderItemNormal))), 0);
  // The font is still the style's.
  EXPECT_GT(InColumn(*b, 0, CaptionInk), 5);
}

// ---------------------------------------------------------------------------
// Styled scroll bars under an application style

TEST(TreeStyledScrollBars, ATreeMadeUnderAStyleGetsTheRegisteredHookDrawnInTheStylesElements) {
  TTestStyle style;
  auto build = [](TForm*& form) {
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* tree = new TLazyStringTree(form);
    tree->SetParent(form);
    tree->SetAlign(alClient);
    tree->ScrollBarOptions.SetScrollBars(TLTScrollBars::ssVertical);
    tree->SetRootNodeCount(200);
    form->Show();
    Settle();
    return tree;
  };
  TForm* plainForm = nullptr;
  EXPECT_EQ(build(plainForm)->StyledScrollBars(), nullptr);  // the system look: no hook
  delete plainForm;

  TStyleScope scope(&style);
  TForm* form = nullptr;
  TLazyStringTree* tree = build(form);
  TLTStyledScrollBarsHook* hook = tree->StyledScrollBars();
  ASSERT_NE(hook, nullptr);
  // One bar window: the vertical bar's.
  EXPECT_TRUE(IsWindowVisible(hook->BarWindow(true)));
  EXPECT_FALSE(IsWindowVisible(hook->BarWindow(false)));
  const TStyledScrollBar& bar = hook->VertBar();
  const int w = static_cast<int>(bar.Rect.Right - bar.Rect.Left), h = static_cast<int>(bar.Rect.Bottom - bar.Rect.Top);
  ASSERT_GT(w, 0);
  TBitmap b(w, h, pf32bit);
  hook->DrawBar(b.Canvas()->Handle(), true);
  const RECT all{0, 0, w, h};
  for (TThemedScrollBar e : {tsUpperTrackVertNormal, tsThumbBtnVertNormal, tsArrowBtnUpNormal, tsArrowBtnDownNormal})
    EXPECT_GT(CountColor(&b, all, TTestStyle::FillOf(GetElementDetails(e))), 10) << int(e);
  // The thumb sits where the native bar has it, at the top.
  const TTreeRect thumb = hook->ThumbRect(true);
  EXPECT_EQ(PixelOf(&b, w / 2, static_cast<int>((thumb.Top + thumb.Bottom) / 2 - bar.Rect.Top)),
            TTestStyle::FillOf(GetElementDetails(tsThumbBtnVertNormal)));
  delete form;
}

// ---------------------------------------------------------------------------
// Rows and expand buttons under an application style

namespace {
// A header-less tree on white: a collapsed parent with two children, an
// open parent with a selected child, dotted tree lines in the focused look.
class TreeStyledRows : public ::testing::Test {
 protected:
  static constexpr COLORREF White = RGB(255, 255, 255), BranchInk = RGB(0, 90, 0), SelectedBorder = RGB(0, 0, 200),
                            TextInk = RGB(200, 0, 100);
  void SetUp() override {
    style_.SetColor(ttItemNormal, ecTextColor, static_cast<TColor>(TextInk));
    style_.SetColor(ttBranch, ecBorderColor, static_cast<TColor>(BranchInk));
    style_.SetColor(ttItemSelected, ecFillColor, static_cast<TColor>(SelectedBorder));
    form_ = new TForm(nullptr);
    form_->SetBounds(0, 0, 300, 240);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->SetColor(clWhite);
    TLazyTreeCore& t = tree_->Tree();
    t.TreeOptions().SetPaintOptions((t.PaintOptions() - toThemeAware) + toShowButtons + toShowRoot +
                                    toShowTreeLines + toPopupMode);
    t.TreeOptions().SetSelectionOptions(t.SelectionOptions() + toFullRowSelect);
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TVSTTextType, String& s) { s = L"Node"; };
    tree_->SetRootNodeCount(2);
    t.SetChildCount(t.GetFirst(), 2);
    PLazyNode open = t.GetNextSibling(t.GetFirst());
    t.SetChildCount(open, 1);
    t.ToggleNode(open);
    t.SetSelected(t.GetFirstChild(open), true);
    form_->Show();
    Settle();
  }
  void TearDown() override { delete form_; }
  std::unique_ptr<TBitmap> PaintRows() {
    RECT client;
    GetClientRect(tree_->Handle(), &client);
    auto bmp = std::make_unique<TBitmap>(client.right, client.bottom, pf32bit);
    tree_->PaintTree(bmp->Canvas(), client, {0, 0}, {poBackground, poColumnColor, poDrawSelection, poGridLines});
    return bmp;
  }
  int RowHeight() { return static_cast<int>(tree_->Tree().DefaultNodeHeight()); }
  // The button's square of a top-level row.
  RECT ButtonRect(int row) {
    int vAlign = 0, top = 0;
    tree_->ComputeVerticalAlignment(tree_->Tree().GetFirst(), false, false, vAlign, top);
    const int x = tree_->ButtonX(1), y = row * RowHeight() + top;
    return {x, y, x + tree_->ButtonWidth, y + tree_->ButtonHeight};
  }

  TTestStyle style_;
  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
};
}  // namespace

TEST_F(TreeStyledRows, RowsAndButtonsTakeTheStylesBackgroundSelectionAndGlyphs) {
  const COLORREF treeView = ColorToRGB(TTestStyle::TreeView), highlight = ColorToRGB(TTestStyle::Highlight),
                 closed = TTestStyle::FillOf(GetElementDetails(ttGlyphClosed)),
                 opened = TTestStyle::FillOf(GetElementDetails(ttGlyphOpened));
  const int h = RowHeight();
  // Rows: collapsed parent, open parent, its selected child; the room below.
  struct Look {
    int width, height;
    COLORREF background, selection, selectionBorder, closedButton, openButton, lineGaps;
  };
  auto look = [&](TBitmap* b) {
    Look l{tree_->ButtonWidth, tree_->ButtonHeight, PixelOf(b, 250, h / 2), PixelOf(b, 250, 2 * h + h / 2),
           PixelOf(b, 250, 2 * h), 0, 0, 0};
    const RECT c = ButtonRect(0), o = ButtonRect(1);
    l.closedButton = CountColor(b, c, closed) == l.width * l.height ? closed : PixelOf(b, c.left + 2, c.top + 1);
    l.openButton = CountColor(b, o, opened) == l.width * l.height ? opened : PixelOf(b, o.left + 2, o.top + 1);
    // The tree line at the top level, above the open parent's button and
    // below the first one's: its gaps, when all of one colour.
    const int lineX = static_cast<int>(std::lrint(tree_->Tree().Indent() / 2.0));
    const COLORREF ink = ColorToRGB(tree_->Colors.TreeLineColor);
    std::vector<COLORREF> gaps;
    for (int y = c.bottom; y < o.top; ++y)
      if (PixelOf(b, lineX, y) != ink) gaps.push_back(PixelOf(b, lineX, y));
    l.lineGaps = !gaps.empty() && std::count(gaps.begin(), gaps.end(), gaps[0]) == std::ssize(gaps) ? gaps[0] : 1;
    return l;
  };
  std::unique_ptr<TBitmap> plain = PaintRows();
  const Look system = look(plain.get());
  std::unique_ptr<TBitmap> styled;
  Look withStyle;
  {
    TStyleScope scope(&style_);
    style_.Drawn.clear();
    styled = PaintRows();
    withStyle = look(styled.get());
    // The glyphs stand on the background they are drawn over.
    EXPECT_EQ(tree_->ButtonBitmap(false, false, false)->TransparentColor, TTestStyle::TreeView);
  }
  // The style's scTreeView colour under every row and below the last.
  EXPECT_EQ(withStyle.background, treeView);
  EXPECT_EQ(PixelOf(styled.get(), 250, 4 * h + 5), treeView);
  // Its highlight, framed in the selected item's fill.
  EXPECT_EQ(withStyle.selection, highlight);
  EXPECT_EQ(withStyle.selectionBorder, SelectedBorder);
  // 11 x 11 buttons in the closed and opened glyphs, drawn once each.
  EXPECT_EQ(withStyle.width, 11);
  EXPECT_EQ(withStyle.height, 11);
  EXPECT_EQ(withStyle.closedButton, closed);
  EXPECT_EQ(withStyle.openButton, opened);
  EXPECT_EQ(std::count(style_.Drawn.begin(), style_.Drawn.end(), GetElementDetails(ttGlyphClosed)), 1);
  EXPECT_EQ(std::count(style_.Drawn.begin(), style_.Drawn.end(), GetElementDetails(ttGlyphOpened)), 1);
  // Dotted lines in the branch colour with the style's background between the dots.
  EXPECT_EQ(withStyle.lineGaps, treeView);
  // The rows' texts in the style's item text colour.
  EXPECT_GT(CountColor(styled.get(), {0, 0, 250, 2 * h}, TextInk), 5);
  EXPECT_EQ(CountColor(plain.get(), {0, 0, 250, 2 * h}, TextInk), 0);

  // The system look knows none of it.
  EXPECT_EQ(system.background, White);
  EXPECT_EQ(PixelOf(plain.get(), 250, 4 * h + 5), White);
  EXPECT_EQ(system.selection, ColorToRGB(clHighlight));
  EXPECT_EQ(system.width, 9);
  EXPECT_NE(system.closedButton, closed);
  EXPECT_NE(system.openButton, opened);
  EXPECT_EQ(system.lineGaps, White);
}

TEST_F(TreeStyledRows, AStyleThatLeavesTheClientAloneKeepsTheTreesBackgroundAndButtons) {
  tree_->StyleElements = seFont | seBorder;
  TStyleScope scope(&style_);
  std::unique_ptr<TBitmap> b = PaintRows();
  const int h = RowHeight();
  EXPECT_EQ(PixelOf(b.get(), 250, h / 2), White);
  EXPECT_EQ(tree_->ButtonWidth, 9);
  EXPECT_EQ(CountColor(b.get(), ButtonRect(0), TTestStyle::FillOf(GetElementDetails(ttGlyphClosed))), 0);
  EXPECT_TRUE(style_.Drawn.empty());
  // The selection colours are the style's all the same.
  EXPECT_EQ(PixelOf(b.get(), 250, 2 * h + h / 2), ColorToRGB(TTestStyle::Highlight));
}
