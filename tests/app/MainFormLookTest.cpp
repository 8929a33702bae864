// The real main window following the program's state: the data inspector's
// outline in the hex view only while the program is active; the tab strip
// after a visual-style or system-setting change (a new close glyph, the tab
// row's height) and after a theme switch; the top dock's themed background
// behind the tabs.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "MainFormFixture.h"
#include "app/DrawnImages.h"
#include "inspector/DataInspectorFrame.h"
#include "inspector/XmPropertyGrid.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTListItems.h"
#include "themes/TBTThemes.h"
#include "themes/TBTToolbar.h"
#include "themes/TBTZudadez2Theme.h"

namespace {

using namespace mainformtest;

// The pixels of image `index` of the list, drawn on white.
std::vector<COLORREF> ImagePixels(TImageList* list, int index) {
  TBitmap bmp(list->Width(), list->Height(), pf32bit);
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect({0, 0, bmp.Width(), bmp.Height()});
  ImageList_Draw(list->Handle(), index, bmp.Canvas()->Handle(), 0, 0, ILD_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) pixels.push_back(PixelOf(&bmp, x, y));
  return pixels;
}

// Puts a red square in place of image `index`.
void SpoilImage(TImageList* list, int index) {
  TImageList red(list->Width(), list->Height());
  TBitmap bmp(list->Width(), list->Height(), pf32bit);
  bmp.Canvas()->Brush()->SetColor(clRed);
  bmp.Canvas()->FillRect({0, 0, bmp.Width(), bmp.Height()});
  red.AddMasked(&bmp, clNone);
  HICON icon = ImageList_GetIcon(red.Handle(), 0, ILD_NORMAL);
  ImageList_ReplaceIcon(list->Handle(), index, icon);
  DestroyIcon(icon);
}

// A theme whose docks show bands of colour, unlike any plain panel.
class TBandedDockTheme : public TTBTZudadez2Theme {
 public:
  using TTBTZudadez2Theme::TTBTZudadez2Theme;
  bool GetBooleanMetrics(int index) override {
    return index == tbmPaintDockBackground || TTBTZudadez2Theme::GetBooleanMetrics(index);
  }
  void PaintDock(TCanvas* canvas, const RECT& clientRect, const RECT&, int) override {
    for (int y = clientRect.top; y < clientRect.bottom; ++y) {
      canvas->Brush()->SetColor(static_cast<TColor>(RGB(20 * (y % 8), 90, 160)));
      canvas->FillRect({clientRect.left, y, clientRect.right, y + 1});
    }
  }
};

class MainWindowLook : public MainWindow {
 protected:
  void TearDown() override {
    SetActiveTheme(L"Default");
    MainWindow::TearDown();
  }
};

}  // namespace

TEST_F(MainWindowLook, TheInspectorOutlineGoesWithTheProgramsActivationAndComesBack) {
  TXmHexEdit* edit = StartOn(L"outline.bin", std::string(64, '\x11'));
  ASSERT_NE(edit, nullptr);
  // A row chosen in the panel while it has the keyboard outlines its bytes.
  TXmPropertyGrid* grid = Main->Panels().DataInspectorFrame->DataInspectorGrid;
  grid->SetFocus();
  Settle();
  grid->SetActiveRow(2);
  Settle();
  const int outlined = edit->HighlightLength();
  ASSERT_GT(outlined, 0) << "no outline to begin with";

  SendMessageW(Main->Handle(), WM_ACTIVATEAPP, FALSE, 0);
  Settle();
  EXPECT_EQ(edit->HighlightLength(), 0) << "the outline stays while the program is in the background";

  SendMessageW(Main->Handle(), WM_ACTIVATEAPP, TRUE, 0);
  Settle();
  EXPECT_EQ(edit->HighlightLength(), outlined) << "the outline does not come back";
  EXPECT_EQ(edit->HighlightStart(), edit->SelStart());
}

TEST_F(MainWindowLook, AVisualStyleOrSettingChangeRebuildsTheCloseGlyphAndTheTabRowHeight) {
  ASSERT_NE(StartOn(L"look.bin", std::string(16, 'x')), nullptr);
  TImageList* images = Main->ImageListActions();
  const int glyph = Main->CloseButtonImageIndex();
  ASSERT_GE(glyph, 0);
  const std::vector<COLORREF> drawn = ImagePixels(images, glyph);
  const int count = images->Count();
  const int height = Main->TabPanel->Height();
  ASSERT_GT(height, 0);

  for (UINT msg : {static_cast<UINT>(WM_THEMECHANGED), static_cast<UINT>(WM_SETTINGCHANGE)}) {
    SCOPED_TRACE(msg == WM_THEMECHANGED ? "WM_THEMECHANGED" : "WM_SETTINGCHANGE");
    SpoilImage(images, glyph);
    Main->TabPanel->SetHeight(height + 40);
    ASSERT_NE(ImagePixels(images, glyph), drawn);
    SendMessageW(Main->Handle(), msg, 0, 0);
    Settle();
    EXPECT_EQ(ImagePixels(images, glyph), drawn) << "the close glyph is not drawn again";
    EXPECT_EQ(images->Count(), count) << "the glyph is added instead of replaced";
    EXPECT_EQ(Main->TabPanel->Height(), height) << "the tab strip keeps a stale height";
  }
}

// The message bar's close glyph is a cross, symmetric left to right and top
// to bottom: where the system lacks its symbol font, its classic drawing
// shows the letter "r", which is neither.
TEST_F(MainWindowLook, TheMessageBarsCloseGlyphIsACross) {
  ASSERT_NE(StartOn(L"cross.bin", std::string(16, 'x')), nullptr);
  TImageList* images = Main->ImageListActions();
  const int w = images->Width(), h = images->Height();
  const std::vector<COLORREF> pixels = ImagePixels(images, Main->CloseButtonImageIndex());
  // The glyph is the dark part of the button (themed or classic face).
  auto inked = [&](int x, int y) {
    const COLORREF c = pixels[static_cast<size_t>(y) * w + x];
    return GetRValue(c) < 0xd0 && GetGValue(c) < 0xd0 && GetBValue(c) < 0xd0;
  };
  int count = 0, unmirroredX = 0, unmirroredY = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inked(x, y)) continue;
      ++count;
      if (!inked(w - 1 - x, y)) ++unmirroredX;
      if (!inked(x, h - 1 - y)) ++unmirroredY;
    }
  ASSERT_GT(count, 4) << "no glyph drawn";
  // A pixel of rounding either way, no more.
  EXPECT_LE(unmirroredX, count / 5) << "not symmetric left to right";
  EXPECT_LE(unmirroredY, count / 5) << "not symmetric top to bottom";
}

TEST_F(MainWindowLook, TheTabPanelShowsTheTopDocksThemedBackgroundAndFollowsASwitch) {
  ASSERT_NE(StartOn(L"dock.bin", std::string(16, 'x')), nullptr);
  if (!IsThemeAvailable(L"BandedDock")) RegisterTheme(L"BandedDock", CreateThemeOf<TBandedDockTheme>);
  for (const wchar_t* theme : {L"BandedDock", L"Default", L"Zudadez2"}) {
    SCOPED_TRACE(StringToUtf8(theme));
    TPanel* panel = Main->TabPanel;
    ASSERT_TRUE(panel->Visible());
    UpdateWindow(Main->Handle());
    RedrawWindow(Main->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // A switch repaints the strip in the new theme.
    SetActiveTheme(theme);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(panel->Handle(), &dirty, FALSE) ||
                GetUpdateRect(Main->TabControl1->Handle(), &dirty, FALSE))
        << "the tab strip is not repainted";
    Settle();
    if (theme == String(L"BandedDock")) {
      ASSERT_TRUE(Main->Toolbars().TBTDockTop->ThemedBackground());
    }
    if (!Main->Toolbars().TBTDockTop->ThemedBackground()) continue;
    // The panel itself (the tabs lie on it) paints what the dock paints.
    const int w = panel->ClientWidth(), h = panel->ClientHeight();
    TBitmap shown(w, h, pf32bit);
    shown.Canvas()->Brush()->SetColor(clFuchsia);
    shown.Canvas()->FillRect({0, 0, w, h});
    SendMessageW(panel->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(shown.Canvas()->Handle()), 0);
    SendMessageW(panel->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shown.Canvas()->Handle()), PRF_CLIENT);
    TBitmap expected(w, h, pf32bit);
    RECT r{0, 0, w, h + 1};
    ActiveTheme->PaintDock(expected.Canvas(), r, r, 1);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differ += PixelOf(&shown, x, y) != PixelOf(&expected, x, y);
    EXPECT_EQ(differ, 0) << "of " << w * h << " pixels";
  }
}

TEST_F(MainWindowLook, TheThemeChosenInTheOptionsIsTheOneTheWindowStartsWith) {
  const String ini = XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"Settings\\KovMainFormTest.ini";
  CreateDirectoryW((XmStartup::ExtractFileFolder(XmStartup::GetProgramFileName()) + L"Settings").c_str(), nullptr);
  HANDLE f = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  const char text[] = "[\\]\r\nTheme=Zudadez2\r\n";
  DWORD written = 0;
  WriteFile(f, text, sizeof text - 1, &written, nullptr);
  CloseHandle(f);
  Start();
  EXPECT_EQ(ActiveThemeName(), L"Zudadez2");
}

// The View toolbar's list of row widths opens whole: every width in a row of
// its own and no scroll bar beside them.
TEST_F(MainWindowLook, TheBytesPerRowListShowsEveryWidthWithoutAScrollBar) {
  Start();
  TTBTComboBoxItem* box = Main->Toolbars().TBTComboBoxBytesPerRow;
  TTBView* bar = Main->Toolbars().ViewToolbar->View();
  TTBItemViewer* viewer = bar->Find(box);
  const RECT r = viewer->BoundsRect();
  POINT at{r.left, r.bottom};
  ClientToScreen(Main->Toolbars().ViewToolbar->Handle(), &at);
  TTBPopupWindow* popup = box->CreatePopup(bar, viewer, false, false, false, at, tbpaLeft);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(box->List()->ViewerCount(), 1);
  TTBTCustomListViewer* list = box->List()->Viewers(0);
  EXPECT_EQ(list->VisibleItems(), box->Strings()->Count());
  EXPECT_EQ(list->ScrollBarWidth(), 0);
  bar->CloseChildPopups();
}

// The main window's images are drawn in strips: each comes out as if drawn
// alone, in its order after the images already there, and nothing drawn for
// one reaches its neighbours.
TEST(DrawnImages, AStripAddsEachImageInItsPlaceAndNothingSpillsOver) {
  TImageList list(16, 16);
  AddDrawnImage(list, [](HDC dc, const RECT& r) { FillSolidRect(dc, r, RGB(0, 0, 0)); });
  const COLORREF colors[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};
  const int first = AddDrawnImages(list, 3, [&](HDC dc, const RECT&, int i) {
    // The left half, and far beyond the image on both sides.
    FillSolidRect(dc, RECT{-40, 0, 8, 16}, colors[i]);
    FillSolidRect(dc, RECT{16, 0, 60, 16}, colors[i]);
  });
  EXPECT_EQ(first, 1);
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 3; ++i) {
    const std::vector<COLORREF> pixels = ImagePixels(&list, first + i);
    EXPECT_EQ(pixels[8 * 16 + 2], colors[i]) << "image " << i;
    // The background is transparent: the white drawn under it shows.
    EXPECT_EQ(pixels[8 * 16 + 12], RGB(255, 255, 255)) << "image " << i;
  }
}
