// The colour palette item in a real popup under both themes: its size and
// swatches, the chosen colour's cell drawn as a button, keys and a real click
// choosing a colour (OnChange, OnClick, the menu closed), a click between
// cells keeping the menu open, and a colour set's size and lifetime reaching
// the palette. On a real toolbar its cells follow the mouse as in a menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/GuiTestUtil.h"
#include "themes/TBTColorPalette.h"
#include "themes/TBTToolbar.h"
#include "themes/ThemedItemsFixture.h"
#include "themes/ThemesTestFixture.h"
#include "toolbar/TBDriver.h"
#include "toolbar/TBSettings.h"
#include "toolbar/TBTestHost.h"

using namespace guitest;
using namespace tbtest;
using namespace themestest;

namespace {

// The pixels of a cell's button ring (between its edge and its swatch), in
// the viewer's coordinates, for which `counted` holds.
int CountRing(int index, int cols, const std::function<bool(int, int)>& counted) {
  const TPaletteRect c = PaletteCellRect(index, cols);
  int n = 0;
  for (int y = c.Top; y < c.Bottom; ++y)
    for (int x = c.Left; x < c.Right; ++x) {
      const bool inSwatch = x >= c.Left + kPaletteSwatchInset && x < c.Right - kPaletteSwatchInset &&
                            y >= c.Top + kPaletteSwatchInset && y < c.Bottom - kPaletteSwatchInset;
      if (!inSwatch && counted(x, y)) ++n;
    }
  return n;
}

class ColorPalette : public TThemedItemsTest<> {
 protected:
  void SetUp() override {
    TThemedItemsTest<>::SetUp();
    Bar = new TTestToolbar(Form, tbvoHorizontal, true);
    Bar->SetParent(Form);
    Bar->SetBounds(0, 0, 400, 22);
    Menu = new TTBTSubmenuItem(Bar);
    Menu->SetCaption(L"&Colour");
    Bar->Items->Add(Menu);
    Palette = new TTBTColorPalette(Bar);
    Menu->Add(Palette);
    More = new TTBTItem(Bar);
    More->SetCaption(L"More colours");
    Menu->Add(More);
    Palette->OnChange = [this](TObject*) { ++Changes; };
    Palette->OnClick = [this](TObject*) { ++Clicks; };
    Settle();
  }
  void TearDown() override {
    Popup.reset();
    delete Bar;
    SetActiveTheme(L"Default");
    Settle();
    TCanvasTest::TearDown();
  }
  // Opens the menu in a popup of its own (no menu loop) and paints it once.
  TTBTColorPaletteViewer* Open() {
    Popup.reset(Menu->CreatePopup(nullptr, nullptr, false, false, false, TPoint{150, 150}, tbpaLeft));
    UpdateWindow(Popup->Handle());
    Settle();
    return dynamic_cast<TTBTColorPaletteViewer*>(Popup->View()->Find(Palette));
  }
  // Paints the viewer alone into a bitmap of its size.
  void PaintViewer(TTBTColorPaletteViewer* v, bool hover) {
    const RECT b = v->BoundsRect();
    Reset(RectWidth(b), RectHeight(b));
    v->Paint(Canvas(), MakeRect(0, 0, RectWidth(b), RectHeight(b)), hover, false, false);
  }
  // The pixels of a cell's button ring that are not the background.
  int RingPainted(int index) {
    return CountRing(index, Palette->ColCount(), [this](int x, int y) { return At(x, y) != kBackground; });
  }
  POINT CellOnScreen(int index, int dx = 0) {
    TTBItemViewer* v = Bar->View->OpenViewerView()->Find(Palette);
    const TPaletteRect c = PaletteCellRect(index, Palette->ColCount());
    POINT p{v->BoundsRect().left + (c.Left + c.Right) / 2 + dx, v->BoundsRect().top + (c.Top + c.Bottom) / 2};
    ClientToScreen(v->View()->Window()->Handle(), &p);
    return p;
  }
  TTBTColorPaletteViewer* OpenViewer() {
    TTBView* child = Bar->View->OpenViewerView();
    return child ? dynamic_cast<TTBTColorPaletteViewer*>(child->Find(Palette)) : nullptr;
  }

  TTestToolbar* Bar = nullptr;
  TTBTSubmenuItem* Menu = nullptr;
  TTBTColorPalette* Palette = nullptr;
  TTBTItem* More = nullptr;
  std::unique_ptr<TTBPopupWindow> Popup;
  int Changes = 0, Clicks = 0;
};

constexpr int kOrange = 9, kDarkYellow = 10, kRed = 16;

}  // namespace

TEST_F(ColorPalette, ShowsTheFortyCellsWithTheirColoursAndTheChosenOneCheckedUnderBothThemes) {
  for (const wchar_t* theme : {L"Default", L"Zudadez2"}) {
    SCOPED_TRACE(std::string(theme, theme + wcslen(theme)));
    SetActiveTheme(theme);
    Palette->SetColor(RGB(255, 102, 0));  // Orange, cell 9
    TTBTColorPaletteViewer* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(RectWidth(v->BoundsRect()), 2 * kPaletteMargin + 8 * kPaletteCellSize);
    EXPECT_EQ(RectHeight(v->BoundsRect()), 2 * kPaletteMargin + 5 * kPaletteCellSize);
    PaintViewer(v, false);
    // Swatches: the frame, then the cell's colour inside.
    const struct {
      int index;
      COLORREF color;
    } swatches[] = {{0, RGB(0, 0, 0)}, {1, RGB(153, 51, 0)}, {kRed, RGB(255, 0, 0)}, {39, RGB(255, 255, 255)}};
    for (const auto& s : swatches) {
      const TPaletteRect r = PaletteSwatchRect(s.index, 8);
      EXPECT_EQ(At(r.Left, r.Top), Sys(COLOR_BTNSHADOW)) << s.index;
      EXPECT_EQ(At(r.Left + 1, r.Top + 1), s.color) << s.index;
      EXPECT_EQ(At(r.Right - 2, r.Bottom - 2), s.color) << s.index;
    }
    // Only the chosen colour's cell is a button while nothing is hot.
    EXPECT_GT(RingPainted(kOrange), 0);
    EXPECT_EQ(RingPainted(kOrange + 1), 0);
    EXPECT_EQ(RingPainted(0), 0);
    // Keys make a cell hot: it is drawn as a button too.
    WORD key = VK_RIGHT;
    v->Entering();
    EXPECT_EQ(v->HotIndex(), kOrange);  // the keys start at the chosen colour
    v->KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(v->HotIndex(), kDarkYellow);
    PaintViewer(v, true);
    EXPECT_GT(RingPainted(kDarkYellow), 0);
    EXPECT_EQ(RingPainted(kDarkYellow + 1), 0);
    // A disabled palette shows empty frames.
    Palette->SetEnabled(false);
    PaintViewer(v, false);
    const TPaletteRect r = PaletteSwatchRect(kRed, 8);
    EXPECT_EQ(At(r.Left + 3, r.Top + 3), kBackground);
    EXPECT_NE(At(r.Left, r.Top), kBackground);
    Palette->SetEnabled(true);
    Popup.reset();
    Settle();
  }
}

TEST_F(ColorPalette, KeysMoveThroughTheGridAndEnterChoosesTheColourAndClosesTheMenu) {
  Palette->SetColor(clNone);
  int hotAfterDownRight = -2, hotAtEnd = -2, hotAfterLeaving = -2;
  Expect(Drive([&](TDriver& d) {
    d.Click(Center(Bar->ItemRect(Menu)));
    d.WaitFor([&] { return OpenViewer() != nullptr; }, "the menu open");
    // The first Down selects the palette: no colour chosen, so cell 0 is hot.
    d.Key(VK_DOWN);
    d.WaitFor([&] { return OpenViewer() && OpenViewer()->HotIndex() == 0; }, "cell 0 hot");
    d.Key(VK_END);
    d.Settle();
    hotAtEnd = static_cast<int>(d.OnMain([&] { return OpenViewer()->HotIndex(); }));
    // Past the bottom row the menu moves on to the next item, and back.
    d.Key(VK_DOWN);
    d.WaitFor([&] { return Bar->View->OpenViewerView()->Selected() &&
                           Bar->View->OpenViewerView()->Selected()->Item() == More; },
              "the next item selected");
    d.Settle();
    hotAfterLeaving = static_cast<int>(d.OnMain([&] { return OpenViewer()->HotIndex(); }));
    d.Key(VK_HOME);  // the menu's Home: the palette again, at cell 0
    d.WaitFor([&] { return OpenViewer() && OpenViewer()->HotIndex() == 0; }, "cell 0 hot again");
    d.Key(VK_DOWN);
    d.Key(VK_RIGHT);
    d.Key(VK_RIGHT);
    d.Settle();
    hotAfterDownRight = static_cast<int>(d.OnMain([&] { return OpenViewer()->HotIndex(); }));
    d.Key(VK_RETURN);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the menu closed");
  }));
  EXPECT_EQ(hotAtEnd, 39);
  EXPECT_EQ(hotAfterLeaving, -1);
  EXPECT_EQ(hotAfterDownRight, kDarkYellow);
  EXPECT_EQ(ColorToRGB(Palette->Color()), RGB(128, 128, 0));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(ColorPalette, AClickOnACellChoosesItAndAClickBetweenCellsKeepsTheMenuOpen) {
  bool openAfterMarginClick = false;
  Expect(Drive([&](TDriver& d) {
    d.Click(Center(Bar->ItemRect(Menu)));
    d.WaitFor([&] { return OpenViewer() != nullptr; }, "the menu open");
    // The margin left of cell 16 (x = 1 in the viewer).
    const POINT margin = d.OnMainPoint([&] { return CellOnScreen(kRed, -(kPaletteCellSize / 2) - 1); });
    d.MoveTo(margin);
    d.Click(margin);
    d.Settle();
    openAfterMarginClick = d.OnMain([&] { return OpenViewer() != nullptr && (Bar->View->State() & vsModal); }) != 0;
    const POINT red = d.OnMainPoint([&] { return CellOnScreen(kRed); });
    d.MoveTo(red);
    d.WaitFor([&] { return OpenViewer() && OpenViewer()->HotIndex() == kRed; }, "the red cell hot");
    d.Click(red);
    d.WaitFor([&] { return !(Bar->View->State() & vsModal); }, "the menu closed");
  }));
  EXPECT_TRUE(openAfterMarginClick);
  EXPECT_EQ(ColorToRGB(Palette->Color()), RGB(255, 0, 0));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Clicks, 1);
}

TEST_F(ColorPalette, FollowsItsColourSetsSizeAndFallsBackToTheDefaultSetWhenItGoes) {
  auto* set = new TTBTCustomColorSet(Form);
  set->SetGridSize(3, 2);
  const COLORREF face = Sys(COLOR_BTNFACE);
  set->OnGetColorInfo = [](TTBTCustomColorSet*, int col, int row, TColor& color, String& name) {
    if (col == 2 && row == 1) return;  // an empty cell
    color = col == 1 && row == 1 ? clBtnFace : static_cast<TColor>(RGB(10 * col, 20 * row, 30));
    name = L"c" + std::to_wstring(col) + L"r" + std::to_wstring(row);
  };
  Palette->SetColorSet(set);
  EXPECT_EQ(Palette->ColCount(), 3);
  EXPECT_EQ(Palette->RowCount(), 2);
  // A system colour is found by its value; an empty cell is never hot.
  EXPECT_EQ(Palette->FindCell(static_cast<TColor>(face)), 4);
  EXPECT_EQ(Palette->CellName(5), L"");
  TTBTColorPaletteViewer* v = Open();
  ASSERT_NE(v, nullptr);
  // The menu is as wide as its widest item: the palette's own size is asked.
  int w = 0, h = 0;
  v->CalcSize(Canvas(), w, h);
  EXPECT_EQ(w, 2 * kPaletteMargin + 3 * kPaletteCellSize);
  EXPECT_EQ(h, 2 * kPaletteMargin + 2 * kPaletteCellSize);
  v->Entering();
  WORD key = VK_END;
  v->KeyDown(key, 0);
  EXPECT_EQ(v->HotIndex(), 4);  // cell 5 is empty
  Popup.reset();
  set->SetGridSize(4, 1);
  EXPECT_EQ(Palette->ColCount(), 4);
  EXPECT_EQ(Palette->RowCount(), 1);
  v = Open();
  ASSERT_NE(v, nullptr);
  v->CalcSize(Canvas(), w, h);
  EXPECT_EQ(w, 2 * kPaletteMargin + 4 * kPaletteCellSize);
  EXPECT_EQ(h, 2 * kPaletteMargin + kPaletteCellSize);
  EXPECT_EQ(RectHeight(v->BoundsRect()), h);
  Popup.reset();
  delete set;
  EXPECT_EQ(Palette->ColorSet(), nullptr);
  EXPECT_EQ(Palette->EffectiveColorSet(), DefaultColorSet);
  EXPECT_EQ(Palette->ColCount(), 8);
  EXPECT_EQ(Palette->RowCount(), 5);
  EXPECT_EQ(Palette->CellName(kOrange), L"Orange");
}

TEST_F(ColorPalette, ASetThatOnlyLeavesItsOwnerIsLetGoOfBothWays) {
  auto* set = new TTBTCustomColorSet(Form);
  set->SetGridSize(3, 2);
  Palette->SetColorSet(set);
  // The palette hears of the removal from the owner it shares with the set.
  Form->RemoveComponent(set);
  EXPECT_EQ(Palette->ColorSet(), nullptr);
  EXPECT_EQ(Palette->ColCount(), 8);
  // The set, still alive, no longer resizes the palette.
  set->SetGridSize(4, 4);
  EXPECT_EQ(Palette->ColCount(), 8);
  EXPECT_EQ(Palette->RowCount(), 5);
  delete set;
}

TEST_F(ColorPalette, OnAToolbarTheCellUnderTheMouseLightsUpWithoutAPress) {
  for (const wchar_t* theme : {L"Default", L"Zudadez2"}) {
    SCOPED_TRACE(std::string(theme, theme + wcslen(theme)));
    SetActiveTheme(theme);
    auto* bar = new TTBTToolbar(Form);
    bar->SetParent(Form);
    bar->SetBounds(0, 40, 200, 100);
    auto* palette = new TTBTColorPalette(bar);
    bar->Items()->Add(palette);
    palette->SetColor(RGB(255, 102, 0));  // Orange, cell 9
    Settle();
    auto viewer = [&] { return dynamic_cast<TTBTColorPaletteViewer*>(bar->View()->Find(palette)); };
    auto cell = [&](int index) {
      const TPaletteRect c = PaletteCellRect(index, palette->ColCount());
      const RECT b = viewer()->BoundsRect();
      POINT p{b.left + (c.Left + c.Right) / 2, b.top + (c.Top + c.Bottom) / 2};
      ClientToScreen(bar->Handle(), &p);
      return p;
    };
    // Ring pixels of cell `index` that differ from its right neighbour's:
    // only a cell drawn as a button has any.
    auto lit = [&](int index) {
      auto shot = Paint(bar);
      const RECT b = viewer()->BoundsRect();
      return CountRing(index, palette->ColCount(), [&](int x, int y) {
        const int sx = b.left + x, sy = b.top + y;
        return PixelOf(shot.get(), sx, sy) != PixelOf(shot.get(), sx + kPaletteCellSize, sy);
      });
    };
    int hotOverRed = -2, hotOverSecond = -2, hotAway = -2, litRed = -1, litSecond = -1, litRedAfter = -1;
    bool selected = false, buttonUp = false;
    const POINT away = [&] {
      POINT p{300, 250};
      ClientToScreen(Form->Handle(), &p);
      return p;
    }();
    Expect(Drive([&](TDriver& d) {
      d.MoveTo(away);
      d.MoveTo(d.OnMainPoint([&] { return cell(kRed); }));
      d.WaitFor([&] { return viewer()->HotIndex() == kRed; }, "the red cell hot");
      d.OnMain([&] {
        hotOverRed = viewer()->HotIndex();
        selected = bar->View()->Selected() == viewer();
        buttonUp = GetKeyState(VK_LBUTTON) >= 0 && !(bar->View()->State() & vsModal);
        UpdateWindow(bar->Handle());
        litRed = lit(kRed);
        return 0;
      });
      d.MoveTo(d.OnMainPoint([&] { return cell(kRed + 2); }));
      d.WaitFor([&] { return viewer()->HotIndex() == kRed + 2; }, "the second cell hot");
      d.OnMain([&] {
        hotOverSecond = viewer()->HotIndex();
        litSecond = lit(kRed + 2);
        litRedAfter = lit(kRed);
        return 0;
      });
      d.MoveTo(away);
      d.WaitFor([&] { return viewer()->HotIndex() == -1; }, "no cell hot");
      hotAway = static_cast<int>(d.OnMain([&] { return viewer()->HotIndex(); }));
    }));
    EXPECT_EQ(hotOverRed, kRed);
    EXPECT_TRUE(selected);
    EXPECT_TRUE(buttonUp);
    EXPECT_GT(litRed, 0);
    EXPECT_EQ(hotOverSecond, kRed + 2);
    EXPECT_GT(litSecond, 0);
    EXPECT_EQ(litRedAfter, 0);
    EXPECT_EQ(hotAway, -1);
    // Nothing was chosen by hovering.
    EXPECT_EQ(ColorToRGB(palette->Color()), RGB(255, 102, 0));
    delete bar;
    Settle();
  }
}
