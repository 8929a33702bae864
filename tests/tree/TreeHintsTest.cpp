// The tree's hints and tooltips under real messages: the mouse rests on a
// cell, a row or a header column, the application's hint machinery asks
// the tree, and the tree's own hint window shows (or does not).
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/GuiTestUtil.h"
#include "gui/TestStyle.h"
#include "tree/LazyTreesWindow.h"

using namespace guitest;

namespace {

const wchar_t kLongText[] = L"A rather long text that never fits a narrow column";

// Three rows, three 120-px columns; row 1 of column 1 holds a long text.
class TreeHints : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->SetShowHint(true);
    Application->HintShowPause = 60;
    Application->HintShortPause = 20;
    Application->HintHidePause = 2500;
    form_ = new TForm(nullptr);
    form_->SetBounds(100, 100, 500, 300);
    tree_ = new TLazyStringTree(form_);
    tree_->SetParent(form_);
    tree_->SetAlign(alClient);
    tree_->ShowHint = true;
    tree_->HintAnimation = hatNone;
    tree_->Tree().OnGetText = [](TLazyTreeCore*, PLazyNode n, TColumnIndex c, TVSTTextType, String& s) {
      s = (n->Index == 1 && c == 1) ? String(kLongText) : L"Row " + std::to_wstring(n->Index);
    };
    for (int i = 0; i < 3; ++i) tree_->Header().Columns().Add().SetWidth(120);
    tree_->Header().SetOptions(tree_->Header().Options() + hoVisible + hoShowHint);
    tree_->SetRootNodeCount(3);
    form_->Show();
    // A hint shows only for a window of the foreground process.
    SetForegroundWindow(form_->Handle());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form_->Handle(); })) << "never in front";
    Settle();
  }
  void TearDown() override {
    Application->CancelHint();
    delete form_;
    Settle();
  }
  TLazyTreeCore& T() { return tree_->Core(); }
  PLazyNode Row(unsigned i) {
    PLazyNode n = T().GetFirst();
    while (n && i--) n = T().GetNextSibling(n);
    return n;
  }
  // The mouse moves to a client point (the header: negative y).
  void MoveTo(int x, int y) {
    const POINT s = tree_->ClientToScreen({x, y});
    SetCursorPos(s.x, s.y);
    EXPECT_TRUE(WaitFor([&] {
      POINT c;
      return GetCursorPos(&c) && c.x == s.x && c.y == s.y;
    })) << "the pointer never got there";  // the hint reads it from the system
    if (y >= 0) {
      SendMessageW(tree_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    } else {
      SendMessageW(tree_->Handle(), WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(s.x, s.y));
    }
  }
  // A point inside the text of a cell.
  POINT InText(PLazyNode node, TColumnIndex column) {
    const TTreeRect r = T().GetDisplayRect(node, column, true);
    return {static_cast<LONG>(r.Left + 6), static_cast<LONG>((r.Top + r.Bottom) / 2)};
  }
  static HWND ShownHint() {
    HWND h = FindWindowW(L"TLazyTreeHintWindow", nullptr);
    return h && IsWindowVisible(h) ? h : nullptr;
  }
  static TLazyTreeHintWindow* HintWindow() {
    return dynamic_cast<TLazyTreeHintWindow*>(TWinControl::FindControl(FindWindowW(L"TLazyTreeHintWindow", nullptr)));
  }
  bool WaitForHint(unsigned ms = 2000) { return WaitFor([] { return ShownHint() != nullptr; }, ms); }
  // Waits long enough for any hint to have come, then tells whether one did.
  bool HintAfterPause() {
    WaitFor([] { return ShownHint() != nullptr; }, 300);
    return ShownHint() != nullptr;
  }
  static RECT WindowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  TForm* form_ = nullptr;
  TLazyStringTree* tree_ = nullptr;
};

}  // namespace

TEST_F(TreeHints, ACutOffCellShowsItsWholeTextInPlaceAndAFullyVisibleOneShowsNone) {
  tree_->HintMode = hmTooltip;
  // "Row 0" fits its column: no tooltip.
  POINT p = InText(Row(0), 1);
  MoveTo(p.x, p.y);
  EXPECT_FALSE(HintAfterPause());
  EXPECT_FALSE(T().HasState(tsHint));

  // The long text is cut off at the column's edge: its tooltip shows at the
  // text's own place, one pixel out on each side, and holds the whole text.
  p = InText(Row(1), 1);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  EXPECT_TRUE(T().HasState(tsHint));
  TLazyTreeHintWindow* hint = HintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->HintData().HintText, kLongText);
  const TTreeRect text = T().GetDisplayRect(Row(1), 1, true, true, true);
  const POINT origin = tree_->ClientToScreen({static_cast<int>(text.Left), static_cast<int>(text.Top)});
  const RECT shown = WindowRect(ShownHint());
  EXPECT_EQ(shown.left, origin.x - 1);
  EXPECT_EQ(shown.top, origin.y - 1);
  EXPECT_EQ(shown.right - shown.left, text.Right - text.Left + 2);
  EXPECT_GT(shown.right - shown.left, 120);  // wider than the column

  // The same cell in a column wide enough: no tooltip any more.
  Application->CancelHint();
  tree_->Header().Columns()[1].SetWidth(480);
  Settle();
  p = InText(Row(0), 0);  // off the old tooltip's place first
  MoveTo(p.x, p.y);
  EXPECT_FALSE(HintAfterPause());
  p = InText(Row(1), 1);
  MoveTo(p.x + 1, p.y);
  EXPECT_FALSE(HintAfterPause());
  // And a short cell made narrower than its text gets one.
  tree_->Header().Columns()[0].SetWidth(30);
  Settle();
  p = InText(Row(2), 0);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  EXPECT_EQ(HintWindow()->HintData().HintText, L"Row 2");
}

TEST_F(TreeHints, TooltipsComeWithoutThePauseOtherHintsWaitForIt) {
  int pause = 500;
  tree_->HintMode = hmTooltip;
  tree_->Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&pause));
  EXPECT_EQ(pause, 0);
  pause = 500;
  tree_->HintMode = hmHint;
  tree_->Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&pause));
  EXPECT_EQ(pause, 500);
}

TEST_F(TreeHints, ANodeHintShowsBelowItsRowStaysOverKeysAndGoesWhenItsTimeIsUp) {
  tree_->HintMode = hmHint;
  int asked = 0;
  tree_->Tree().OnGetHint = [&](TLazyTreeCore*, PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle&,
                                String& text) {
    ++asked;
    text = L"Hint of row " + std::to_wstring(node->Index) + L" column " + std::to_wstring(column);
  };
  const POINT p = InText(Row(2), 0);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  TLazyTreeHintWindow* hint = HintWindow();
  EXPECT_EQ(hint->HintData().HintText, L"Hint of row 2 column 0");
  EXPECT_GE(asked, 1);
  const TTreeRect row = T().GetDisplayRect(Row(2), 0, false);
  const RECT shown = WindowRect(ShownHint());
  EXPECT_GE(shown.top, tree_->ClientToScreen({0, static_cast<int>(row.Bottom) + 2}).y);
  // Its background is the info colour, its text is drawn.
  TBitmap* image = hint->DrawBuffer();
  ASSERT_NE(image, nullptr);
  Settle();  // painted when the window is
  EXPECT_EQ(PixelOf(image, image->Width() / 2, 1), ColorToRGB(clInfoBk));
  EXPECT_GT(CountColor(image, {0, 0, image->Width(), image->Height()}, ColorToRGB(clInfoText)), 10);

  // A key does not close it.
  SendMessageW(tree_->Handle(), WM_KEYDOWN, VK_SHIFT, 1);
  SendMessageW(tree_->Handle(), WM_KEYUP, VK_SHIFT, 0xC0000001);
  Settle();
  EXPECT_NE(ShownHint(), nullptr);
  // Moving within the row's cell keeps it (no new question).
  const int before = asked;
  MoveTo(p.x + 20, p.y);
  Settle();
  EXPECT_NE(ShownHint(), nullptr);
  EXPECT_EQ(asked, before);
  // The hide pause ends it.
  Application->CancelHint();
  Application->HintHidePause = 150;
  MoveTo(p.x, T().GetDisplayRect(Row(0), 0, false).Top + 4);
  ASSERT_TRUE(WaitForHint());
  EXPECT_EQ(HintWindow()->HintData().HintText, L"Hint of row 0 column 0");
  EXPECT_TRUE(WaitFor([] { return ShownHint() == nullptr; }, 2000));
}

TEST_F(TreeHints, AHeaderColumnShowsItsOwnHintBelowTheHeaderAndNoneWithoutOne) {
  tree_->Header().Columns()[2].Hint = L"Size in bytes";
  const int headerY = -tree_->Header().Height() / 2;
  MoveTo(300, headerY);  // column 2
  ASSERT_TRUE(WaitForHint());
  TLazyTreeHintWindow* hint = HintWindow();
  EXPECT_EQ(hint->HintData().HintText, L"Size in bytes");
  EXPECT_GE(WindowRect(ShownHint()).top, tree_->ClientToScreen({0, 0}).y);
  // Column 0 has no hint.
  Application->CancelHint();
  MoveTo(30, headerY);
  EXPECT_FALSE(HintAfterPause());
}

TEST_F(TreeHints, AnOwnerDrawnHintNeedsASize) {
  tree_->HintMode = hmHint;
  tree_->Tree().OnGetHint = [](TLazyTreeCore*, PLazyNode, TColumnIndex, TLTTooltipLineBreakStyle&, String& text) {
    text = L"drawn";
  };
  tree_->OnGetHintKind = [](TBaseLazyTree*, PLazyNode, TColumnIndex, TLTHintKind& kind) { kind = vhkOwnerDraw; };
  RECT size{};
  tree_->OnGetHintSize = [&](TBaseLazyTree*, PLazyNode, TColumnIndex, RECT& r) { r = size; };
  int drawn = 0;
  tree_->OnDrawHint = [&](TBaseLazyTree*, TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex) {
    ++drawn;
    EXPECT_EQ(node, Row(1));
    canvas->Brush()->SetColor(clLime);
    canvas->FillRect(r);
  };
  POINT p = InText(Row(1), 0);
  MoveTo(p.x, p.y);
  EXPECT_FALSE(HintAfterPause());
  EXPECT_EQ(drawn, 0);

  size = {0, 0, 90, 40};
  MoveTo(p.x + 1, p.y);
  ASSERT_TRUE(WaitForHint());
  const RECT shown = WindowRect(ShownHint());
  EXPECT_EQ(shown.right - shown.left, 90);
  EXPECT_EQ(shown.bottom - shown.top, 40);
  ASSERT_TRUE(WaitFor([&] { return drawn > 0; }));
  EXPECT_EQ(PixelOf(HintWindow()->DrawBuffer(), 45, 20), ColorToRGB(clLime));
}

TEST_F(TreeHints, AHintPastTheDesktopsEdgeIsMovedBackOntoIt) {
  tree_->HintMode = hmTooltip;
  const POINT p = InText(Row(1), 1);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int bottom = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  HintWindow()->ActivateHint({right - 50, bottom - 10, right + 150, bottom + 10}, L" ");
  const RECT shown = WindowRect(ShownHint());
  EXPECT_EQ(shown.right, right);
  EXPECT_EQ(shown.bottom, bottom);
  EXPECT_EQ(shown.right - shown.left, 200);
}

TEST_F(TreeHints, ASlidingHintEndsWhollyDrawnAndLeavesTheAnimationState) {
  tree_->HintMode = hmTooltip;
  tree_->HintAnimation = hatSlide;
  T().SetAnimationDuration(60);
  const POINT p = InText(Row(1), 1);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  EXPECT_FALSE(T().HasState(tsInAnimation));
  // What the window shows at rest is the whole hint, once its last paint
  // is done.
  HWND h = ShownHint();
  ASSERT_NE(h, nullptr);
  TBitmap* image = HintWindow()->DrawBuffer();
  COLORREF top = CLR_INVALID, bottomRow = CLR_INVALID;
  WaitFor([&] {
    HDC dc = GetDC(h);
    top = GetPixel(dc, image->Width() / 2, 0);
    bottomRow = GetPixel(dc, 5, image->Height() - 1);
    ReleaseDC(h, dc);
    return top == PixelOf(image, image->Width() / 2, 0) && bottomRow == PixelOf(image, 5, image->Height() - 1);
  });
  EXPECT_EQ(top, PixelOf(image, image->Width() / 2, 0));
  EXPECT_EQ(bottomRow, PixelOf(image, 5, image->Height() - 1));
}

TEST_F(TreeHints, UnderAnApplicationStyleATooltipIsTheStylesGradientAndTextColour) {
  TTestStyle style;
  constexpr COLORREF Top = RGB(250, 0, 0), Bottom = RGB(0, 0, 250), Ink = RGB(0, 160, 0);
  style.SetColor(thHintNormal, ecGradientColor1, static_cast<TColor>(Top));
  style.SetColor(thHintNormal, ecGradientColor2, static_cast<TColor>(Bottom));
  style.SetColor(thHintNormal, ecTextColor, static_cast<TColor>(Ink));
  TStyleScope scope(&style);
  tree_->HintMode = hmTooltip;
  const POINT p = InText(Row(1), 1);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  UpdateWindow(ShownHint());  // the hint paints its buffer
  TBitmap* image = HintWindow()->DrawBuffer();
  const int w = image->Width(), h = image->Height();
  // Red at the top fading to blue at the bottom, no info background.
  const COLORREF first = PixelOf(image, w - 2, 0), last = PixelOf(image, w - 2, h - 1);
  EXPECT_GT(GetRValue(first), 200);
  EXPECT_LT(GetBValue(first), 50);
  EXPECT_GT(GetBValue(last), 200);
  EXPECT_LT(GetRValue(last), 50);
  EXPECT_EQ(CountColor(image, {0, 0, w, h}, ColorToRGB(clInfoBk)), 0);
  // The text in the style's colour.
  EXPECT_GT(CountColor(image, {0, 0, w, h}, Ink), 10);
}

TEST_F(TreeHints, UnderAnApplicationStyleWithoutGradientColoursATooltipFallsBackToTheInfoColour) {
  TTestStyle style;
  TStyleScope scope(&style);
  tree_->HintMode = hmTooltip;
  const POINT p = InText(Row(1), 1);
  MoveTo(p.x, p.y);
  ASSERT_TRUE(WaitForHint());
  UpdateWindow(ShownHint());
  TBitmap* image = HintWindow()->DrawBuffer();
  EXPECT_EQ(PixelOf(image, image->Width() - 2, 0), ColorToRGB(clInfoBk));
  EXPECT_EQ(PixelOf(image, image->Width() - 2, image->Height() - 1), ColorToRGB(clInfoBk));
}
