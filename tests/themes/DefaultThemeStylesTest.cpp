// The Default theme with visual styles on. Wine's built-in "Light" style of
// the test prefix has no "EXPLORERBAR" class, so the manager rightly counts
// it as inactive; these tests open the classes the Default theme draws with
// themselves. The themed parts are the platform's, so the tests check the
// rules around them and that every operation paints, not the style's pixels.
#include <vssym32.h>

#include "themes/ThemesStyleClasses.h"
#include "themes/ThemesTestFixture.h"

using namespace themestest;

namespace {

// Each test here runs between a switch to visual styles and a switch back. The class handles in
// classes_ live only inside that span, so a test may reset them early but must not use them after
// TearDown.
class DefaultStyles : public TDefaultThemeTest {
 protected:
  void SetUp() override {
    TDefaultThemeTest::SetUp();
    ThemeManager->SetEnableVisualStyles(true);
    // GTEST_SKIP returns from SetUp at once, so the test body doesn't run and classes_ stays null.
    // GoogleTest still calls TearDown, where resetting an empty pointer does nothing.
    if (!VisualStylesUsable()) GTEST_SKIP() << "no visual style is active in this prefix";
    classes_ = std::make_unique<TStyleClasses>(ThemeManager->WindowHandle());
    theme_->RefreshColors();
  }
  // Undoes SetUp in reverse: the handles go first, while styles are still enabled, then the switch
  // and the colours, and the base fixture last because the lines before it still use ThemeManager
  // and theme_.
  void TearDown() override {
    classes_.reset();
    ThemeManager->SetEnableVisualStyles(false);
    theme_->RefreshColors();
    TDefaultThemeTest::TearDown();
  }
  std::unique_ptr<TStyleClasses> classes_;
};

// An image list holding one plain white 16 x 16 image. No pixel has the mask colour clFuchsia, so
// the image is opaque throughout and a test can predict the colour at any point inside it.
class TQuarterImage {
 public:
  TQuarterImage() : list_(16, 16) {
    TBitmap strip(16, 16, pf24bit);
    HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
    RECT r{0, 0, 16, 16};
    FillRect(strip.Canvas()->Handle(), &r, b);
    DeleteObject(b);
    list_.AddMasked(&strip, clFuchsia);
  }
  // The list stays a member of this object, so the pointer is valid only while the TQuarterImage
  // lives.
  TImageList* List() { return &list_; }

 private:
  TImageList list_;
};

}  // namespace

TEST_F(DefaultStyles, TheMetricsFollowTheStyle) {
  for (auto [handle, name] : TStyleClasses::kClasses) EXPECT_NE(*handle, nullptr) << name;
  EXPECT_TRUE(theme_->GetBooleanMetrics(tbmPaintDockBackground));
  EXPECT_FALSE(theme_->GetBooleanMetrics(tbmSolidToolbarNCArea));
  SIZE size{};
  // The expected width depends on what the platform reports: a part 12 pixels wide gives 12 + 2 =
  // 14, and a failed query gives the fixed 11.
  const bool known = SUCCEEDED(VisualStylesApi.GetThemePartSize(ToolbarTheme, ScreenPixelDC(), TP_SPLITBUTTONDROPDOWN,
                                                                TS_NORMAL, nullptr, TS_TRUE, &size));
  EXPECT_EQ(theme_->SplitBtnArrowWidth(), known ? size.cx + 2 : 11);
  // A hovered popup item keeps the view's colour under a visual style.
  EXPECT_EQ(theme_->GetItemColor(ItemInfo(vtPopupMenu, 0, true, hkMouseHover)), theme_->GetViewColor(vtPopupMenu));
  // Flips the flag directly while the class handles stay open, so the changed answers come from
  // the flag and not from missing handles. The checks in between are EXPECTs, which go on after a
  // failure, so the flag is set again in any case.
  VisualStylesActive = false;
  EXPECT_FALSE(theme_->GetBooleanMetrics(tbmPaintDockBackground));
  EXPECT_EQ(theme_->SplitBtnArrowWidth(), 11);
  VisualStylesActive = true;
}

TEST_F(DefaultStyles, AStyleWithoutAllItsClassesCountsAsInactive) {
  if (!classes_->Opened()) GTEST_SKIP() << "this style has every class";
  // The manager found a class missing: no handle stays open, and the
  // classic look is drawn rather than nothing.
  classes_.reset();
  // The test's own handles must be gone before this call; otherwise the null checks below would
  // say nothing about what the manager leaves open.
  ThemeManager->UpdateVariables();
  EXPECT_FALSE(VisualStylesActive);
  EXPECT_EQ(ExplorerBarTheme, nullptr);
  EXPECT_EQ(ToolbarTheme, nullptr);
}

TEST_F(DefaultStyles, EveryOperationPaints) {
  // Large enough for the biggest rectangles below, the 200 pixel wide dock and the 198 x 110
  // floating frame.
  Reset(200, 120);
  // Clearing before each operation keeps the pixels of one from counting for the next. The check
  // is an EXPECT, so one blank operation is reported by name and the rest still run.
  auto painted = [&](const char* what, const std::function<void()>& paint) {
    Clear();
    paint();
    EXPECT_GT(PaintedAll(), 0) << what;
  };
  TCanvas* c = Canvas();
  painted("hot button", [&] { theme_->PaintButton(c, {0, 0, 24, 22}, ItemInfo(vtNormalToolbar, ioToolbarStyle, true, hkMouseHover)); });
  // Neither hovered nor pushed, yet it must paint: the vtEmbedded bit alone makes the button draw
  // its background.
  painted("opaque button", [&] { theme_->PaintButton(c, {0, 0, 24, 22}, ItemInfo(vtNormalToolbar | vtEmbedded, ioToolbarStyle)); });
  painted("dock", [&] { theme_->PaintDock(c, {0, 0, 200, 30}, {0, 0, 200, 30}, dpCodeTop); });
  painted("separator", [&] { theme_->PaintSeparator(c, {0, 0, 8, 22}, ItemInfo(vtNormalToolbar, ioToolbarStyle), false, false); });
  painted("frame", [&] { theme_->PaintFrame(c, {0, 0, 80, 22}, ItemInfo(vtNormalToolbar, 0, true, hkMouseHover)); });
  painted("spin", [&] {
    TTBTItemInfo i = ItemInfo(vtNormalToolbar);
    theme_->PaintEditButton(c, {0, 0, 13, 20}, i, TTBTEditBtnInfo{ebtSpin, ebfHot});
  });
  painted("drop-down", [&] {
    TTBTItemInfo i = ItemInfo(vtNormalToolbar);
    theme_->PaintEditButton(c, {0, 0, 13, 20}, i, TTBTEditBtnInfo{ebtDropDown, 0});
  });
  painted("grip", [&] {
    TTBTToolbarInfo t{};
    t.ViewType = vtNormalToolbar;
    t.AllowDrag = true;
    t.ClientWidth = 100;
    t.ClientHeight = 26;
    t.CloseButtonState = cbsVisible | cbsHot;
    t.BorderStyle = tbtBorderSingle;
    t.EffectiveColor = clBtnFace;
    c->Brush()->SetStyle(bsClear);
    theme_->PaintToolbarNCArea(c, {0, 0, 100, 26}, t);
    // The canvas is shared by all the operations, so the brush goes back to solid before the next
    // one.
    c->Brush()->SetStyle(bsSolid);
  });
  painted("floating frame", [&] {
    TTBTWindowInfo w{};
    // The sizes fit the rectangle passed below: 190 + 2 * 4 = 198 across, and 80 + 2 * 4 = 88
    // down, which leaves 22 of the 110 rows for the caption.
    w.ClientWidth = 190;
    w.ClientHeight = 80;
    w.ShowCaption = true;
    w.FloatingBorderSize = {4, 4};
    w.CloseButtonState = cbsVisible;
    w.RedrawPart = rpBorder | rpCaption | rpCloseButton;
    w.Caption = L"Tools";
    w.Active = true;
    theme_->PaintFloatingBorder(c, {0, 0, 198, 110}, w);
  });
  painted("dock panel", [&] {
    TTBTDockPanelInfo p{};
    p.IsVertical = false;
    p.ShowCaption = true;
    p.CloseButtonState = cbsVisible;
    p.Caption = L"Panel";
    theme_->PaintDockPanelNCArea(c, {0, 0, 120, 100}, p);
  });
  painted("MDI button", [&] { theme_->PaintMDIButton(c, {0, 0, 18, 14}, ItemInfo(vtNormalToolbar, ioToolbarStyle), DFCS_CAPTIONCLOSE); });
  painted("status gripper", [&] { theme_->PaintStatusBar(c, {0, 0, 18, 18}, sbpGripper); });
  painted("status pane", [&] { theme_->PaintStatusBar(c, {0, 0, 60, 18}, sbpPane); });
  painted("check box", [&] { theme_->PaintFrameControl(c, {0, 0, 13, 13}, fckCheckBox, fcsChecked, nullptr); });
  painted("scroll button", [&] { theme_->PaintPageScrollButton(c, {0, 0, 40, 12}, psbDown, true); });
}

TEST_F(DefaultStyles, DisabledCaptionsAreDrawnOnceWithoutEmbossing) {
  // The same font is selected for the reference below; with another one no glyph would match.
  Canvas()->Font()->Assign(*ThemeCaptionFont());
  Canvas()->Font()->SetColor(clGrayText);
  const RECT r{0, 0, 60, 20};
  const UINT flags = DT_SINGLELINE | DT_VCENTER;
  theme_->PaintCaption(Canvas(), r, ItemInfo(vtNormalToolbar, ioToolbarStyle, false), L"Ab", flags, false);
  TBitmap ref(64, 48, pf32bit);
  HBRUSH b = CreateSolidBrush(kBackground);
  RECT all{0, 0, 64, 48};
  // The comparison covers the whole 64 x 48 area, so the reference needs the fixture's background
  // around the text as well.
  FillRect(ref.Canvas()->Handle(), &all, b);
  DeleteObject(b);
  HDC dc = ref.Canvas()->Handle();
  HGDIOBJ old = SelectObject(dc, ThemeCaptionFont()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Sys(COLOR_GRAYTEXT));
  RECT t = r;
  DrawTextW(dc, L"Ab", 2, &t, flags);
  SelectObject(dc, old);
  // GDI may batch drawing calls, so they are flushed before the pixels are compared.
  GdiFlush();
  // ASSERT stops at the first differing pixel instead of reporting up to 3072 of them.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(At(x, y), GetPixel(dc, x, y)) << x << "," << y;
}

TEST_F(DefaultStyles, PopupImagesFadeOnlyWithFlatMenus) {
  TQuarterImage image;
  const RECT r{4, 4, 20, 20};
  TTBTItemInfo i = ItemInfo(vtPopupMenu);
  i.ImageShown = true;
  i.ImageWidth = i.ImageHeight = 16;
  ASSERT_FALSE(UseFlatMenus);
  theme_->PaintImage(Canvas(), r, i, image.List(), 0);
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255));  // classic rules: drawn as it is

  ThemeManager->SetFlatMenuStyle(2);
  ASSERT_TRUE(UseFlatMenus);
  // The fade expected below holds only when neither of these display modes is on.
  ASSERT_FALSE(WhiteButtonFace || LowColorDisplay);
  Clear();
  theme_->PaintImage(Canvas(), r, i, image.List(), 0);
  const COLORREF w = Sys(COLOR_WINDOW);
  // Blends image p with background k in integers. The weights add up to 255 but the shift divides
  // by 256, so white on white gives 65025 >> 8 = 254, not 255. The expected value must round down
  // in the same way.
  auto fade = [](int p, int k) { return (p * 178 + k * 77) >> 8; };
  EXPECT_EQ(At(10, 10), RGB(fade(255, GetRValue(w)), fade(255, GetGValue(w)), fade(255, GetBValue(w))));
  // Hot, it is drawn for its background instead.
  Clear();
  i.HoverKind = hkMouseHover;
  theme_->PaintImage(Canvas(), r, i, image.List(), 0);
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255));
}
