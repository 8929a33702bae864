// The drawing utilities in the pixels of a memory DIB: 3D frames, glyph
// patterns, dither fills, banded gradients, image effects on a masked
// image, and the drop-shadow strip windows.
#include <vector>

#include "themes/ThemesTestFixture.h"

using namespace themestest;

namespace {

class Utils : public TCanvasTest {};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A 16 x 16 masked image: white, black and grey quarters and a transparent
// bottom-right quarter.
class TQuarterImage {
 public:
  // AddMasked turns every pixel of the given colour transparent, and clFuchsia is exactly the
  // RGB(255, 0, 255) of the last quarter. The strip is 24 bits deep so that all four colours are
  // held exactly; a rounded fuchsia would no longer match the mask colour.
  TQuarterImage() : list_(16, 16) {
    TBitmap strip(16, 16, pf24bit);
    // FillRect leaves out the right and bottom edges, so the 8 x 8 squares at 0 and 8 meet without
    // overlapping.
    auto fill = [&](int l, int t, COLORREF c) {
      HBRUSH b = CreateSolidBrush(c);
      RECT r{l, t, l + 8, t + 8};
      FillRect(strip.Canvas()->Handle(), &r, b);
      DeleteObject(b);
    };
    fill(0, 0, kWhite);
    fill(8, 0, kBlack);
    fill(0, 8, kGrey);
    fill(8, 8, RGB(255, 0, 255));
    list_.AddMasked(&strip, clFuchsia);
  }
  TImageList* List() { return &list_; }
  static constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kGrey = RGB(128, 128, 128);
  // Sample points of the quarters, relative to the image.
  static constexpr POINT White{3, 3}, Black{11, 3}, Grey{3, 11}, Clear{11, 11};

 private:
  TImageList list_;
};

// Must differ from the white, black and grey quarters: an image pixel equal to the scene beneath
// it is taken for background and left alone by an effect.
constexpr COLORREF kScene = RGB(0, 96, 160);

// Moves each channel separately and stops at 0 and 255. Without the clamp, RGB would keep only the
// low byte: 250 + 32 = 282 would come out as 26.
COLORREF Shifted(COLORREF c, int amount) {
  auto ch = [&](int v) { return std::clamp(v + amount, 0, 255); };
  return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

// The GDI objects this process holds, where the system counts them (Wine
// answers 0: there the test below cannot see a leak and says so).
DWORD GdiObjectCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

}  // namespace

TEST_F(Utils, RemakingTheStockObjectsLeavesNoGdiObjectBehind) {
  if (GdiObjectCount() == 0) GTEST_SKIP() << "the system does not count GDI objects";
  // One remake comes before the first count, so that whatever is created only once is already in
  // the baseline. After that, one object lost per remake would show as 20 more.
  RecreateStockObjects();
  const DWORD before = GdiObjectCount();
  for (int i = 0; i < 20; ++i) RecreateStockObjects();  // each time a caption font is read
  EXPECT_EQ(GdiObjectCount(), before);
  // The stock objects still work.
  ASSERT_NE(ScreenPixelDC(), nullptr);
  EXPECT_NE(SmallCaptionFont()->Handle(), nullptr);
}

TEST_F(Utils, Frame3DDrawsTopLeftThenBottomRightAndShrinksTheRectangle) {
  RECT r{2, 2, 12, 10};
  // The right line is drawn over the end of the top one, so the top right corner (11, 2) is blue
  // and red stops at x = 10.
  DrawFrame3D(Dc(), r, clRed, clBlue, false);
  EXPECT_EQ(At(2, 2), kRed);
  EXPECT_EQ(At(10, 2), kRed);
  EXPECT_EQ(At(2, 8), kRed);
  EXPECT_EQ(At(11, 2), kBlue);
  EXPECT_EQ(At(11, 9), kBlue);
  EXPECT_EQ(At(2, 9), kBlue);  // the bottom line ends under the left one
  EXPECT_EQ(At(5, 5), kBackground);
  EXPECT_EQ(At(12, 5), kBackground);
  // The rectangle is 10 wide and 8 high: two rows of 10 and two columns of 8 - 2 = 6 make 32
  // pixels, each corner counted once.
  EXPECT_EQ(Painted({0, 0, Width(), Height()}), 2 * 10 + 2 * 6);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 10);  // two less than on entry
  EXPECT_EQ(r.bottom, 8);
  RECT a{2, 2, 12, 10};
  // With true the rectangle shrinks by one on every side, ready for a frame nested inside; with
  // false, as above, only right and bottom move, by two.
  DrawFrame3D(Dc(), a, clRed, clBlue, true);
  EXPECT_TRUE(a.left == 3 && a.top == 3 && a.right == 11 && a.bottom == 9);
}

TEST_F(Utils, FrameAndFillWithNoColourPaintNothingButStillShrink) {
  RECT r{0, 0, 20, 20};
  // The result tells whether anything was painted, while the shrinking happens either way, so a
  // caller can go on to fill the inside without caring whether the frame had a colour.
  EXPECT_FALSE(FrameRectColor(Dc(), r, clNone, true));
  EXPECT_TRUE(r.left == 1 && r.top == 1 && r.right == 19 && r.bottom == 19);
  EXPECT_FALSE(FillRectColor(Dc(), r, clNone));
  EXPECT_EQ(PaintedAll(), 0);
  EXPECT_TRUE(FillRectColor(Dc(), RECT{0, 0, 4, 4}, clBtnShadow));
  EXPECT_EQ(At(3, 3), Sys(COLOR_BTNSHADOW));
}

TEST_F(Utils, GlyphPatternIsCentredAndPaintsOnlyItsSetBits) {
  // Only the first six rows belong to the 7 x 6 glyph. The two full rows after them would show at
  // once if the height were ignored.
  const uint16_t pattern[8] = {0xC6, 0x6C, 0x38, 0x38, 0x6C, 0xC6, 0xFF, 0xFF};
  const RECT r{10, 10, 30, 20};
  DrawGlyphPattern(Dc(), r, 7, 6, pattern, clBlue);
  // The added 1 rounds an odd leftover pixel towards the right and the bottom: (10 + 30 - 7 + 1) /
  // 2 = 17 leaves 7 pixels on the left and 6 on the right, and y0 = 25 / 2 = 12 leaves 2 above and
  // below.
  const int x0 = (10 + 30 - 7 + 1) / 2, y0 = (10 + 20 - 6 + 1) / 2;
  for (int y = 0; y < Height(); ++y)
    for (int x = 0; x < Width(); ++x) {
      const int gx = x - x0, gy = y - y0;
      // The highest bit is the leftmost pixel: 0xC6 sets columns 0, 1, 5 and 6. The range tests
      // must come first, because gy runs outside the array for most of the canvas.
      const bool set = gx >= 0 && gx < 7 && gy >= 0 && gy < 6 && (pattern[gy] & (0x80 >> gx));
      ASSERT_EQ(At(x, y), set ? kBlue : kBackground) << x << "," << y;
    }
}

TEST_F(Utils, DitherPutsTheSecondColourWhereXAndYHaveTheSameParity) {
  // At (3, 5) the sum is 8, so the second colour, blue, starts the row; (4, 5) gives 9 and red.
  FillRectDither(Dc(), RECT{3, 5, 19, 21}, clRed, clBlue);
  for (int y = 5; y < 21; ++y)
    for (int x = 3; x < 19; ++x) ASSERT_EQ(At(x, y), (x + y) % 2 == 0 ? kBlue : kRed) << x << "," << y;
  EXPECT_EQ(At(2, 5), kBackground);
  EXPECT_EQ(At(19, 20), kBackground);
}

TEST_F(Utils, GradientWithoutGradientFillPaintsCachedBandsInsideTheClip) {
  // A null function forces the banded path. The pointer is global and the next test reads it, so
  // it is put back on the last line; use only EXPECT in between, as a failed ASSERT would return
  // before that.
  const TGradientFillFunc saved = GradientFillFunc;
  GradientFillFunc = nullptr;
  // Starts from an empty cache, so that the count of 1 below covers this test's gradient alone.
  ClearGradientCache();
  const TColor c1 = static_cast<TColor>(RGB(200, 40, 0)), c2 = static_cast<TColor>(RGB(190, 60, 255));
  const RECT r{4, 4, 14, 20};
  GradientFillRect(Dc(), r, c1, c2, 0);
  // The rectangle is 10 pixels wide, one band per column. Asking the cache with the same length
  // and colours gives the bands the painting should have used.
  const std::vector<TColor> bands = GradientCache().Get(10, c1, c2);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(At(4 + i, 4), static_cast<COLORREF>(bands[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(At(4 + i, 19), At(4 + i, 4));
  }
  EXPECT_EQ(At(4, 10), static_cast<COLORREF>(c1));
  EXPECT_EQ(At(13, 10), static_cast<COLORREF>(c2));  // exact end although red falls
  // Repaints reuse the gradient; a vertical one of the same length is the
  // same key and is reused too.
  GradientFillRect(Dc(), r, c1, c2, 0);
  GradientFillRect(Dc(), RECT{30, 0, 40, 10}, c1, c2, 1);
  EXPECT_EQ(GradientCache().Count(), 1);
  EXPECT_EQ(At(35, 9), static_cast<COLORREF>(c2));

  Clear();
  const int saved2 = SaveDC(Dc());
  // Columns 4 to 7 remain of the rectangle, 4 x 16 pixels. The clip is dropped again by RestoreDC,
  // or it would also limit the drawing that follows.
  IntersectClipRect(Dc(), 0, 0, 8, 48);
  GradientFillRect(Dc(), r, c1, c2, 0);
  RestoreDC(Dc(), saved2);
  EXPECT_EQ(Painted({4, 4, 8, 20}), 4 * 16);
  EXPECT_EQ(Painted({8, 0, Width(), Height()}), 0);

  Clear();
  GradientFillRect(Dc(), RECT{5, 5, 5, 30}, c1, c2, 0);  // zero width
  EXPECT_EQ(PaintedAll(), 0);
  GradientFillFunc = saved;
}

TEST_F(Utils, GradientWithGradientFillRunsFromTheFirstColourToTheSecond) {
  if (!GradientFillFunc) GTEST_SKIP() << "msimg32 has no GradientFill here";
  // Only loose bounds are checked, since the system does the blending. If full white belongs to
  // the right edge at x = 32, the last column lies near 255 * 31 / 32 = 247, hence the limit of
  // 240.
  GradientFillRect(Dc(), RECT{0, 0, 32, 4}, clBlack, clWhite, 0);
  EXPECT_EQ(At(0, 2), RGB(0, 0, 0));
  EXPECT_GT(GetRValue(At(31, 2)), 240);
  EXPECT_GT(GetRValue(At(16, 2)), GetRValue(At(8, 2)));
}

TEST_F(Utils, DraggingOutlineIsAnXorFrameThatASecondDrawErases) {
  const RECT r{10, 10, 40, 30};
  // The second argument is the frame to draw, the third the one to erase; either may be null.
  DrawDraggingOutline(Dc(), &r, nullptr);
  // 3 pixels wide at the sides, 2 high at top and bottom; the halftone
  // pattern inverts every other pixel of the frame.
  EXPECT_EQ(Painted({10, 10, 13, 30}), 3 * 20 / 2);
  EXPECT_EQ(Painted({37, 10, 40, 30}), 3 * 20 / 2);
  EXPECT_EQ(Painted({13, 10, 37, 12}), 24 * 2 / 2);
  EXPECT_EQ(Painted({13, 28, 37, 30}), 24 * 2 / 2);
  EXPECT_EQ(At(11, 20), RGB(0, 255, 0));  // the background inverted
  EXPECT_EQ(At(12, 20), kBackground);
  EXPECT_EQ(Painted({13, 12, 37, 28}), 0);
  EXPECT_EQ(Painted({0, 0, 64, 10}), 0);
  // Moving: one call erases the old frame and draws the new one.
  const RECT moved{20, 14, 50, 34};
  // Inverting a pixel twice restores it, so drawing the old frame again erases it, and pixels
  // shared by both frames come out right in any order. This works only while the pattern falls on
  // the same pixels each time.
  DrawDraggingOutline(Dc(), &moved, &r);
  DrawDraggingOutline(Dc(), nullptr, &moved);
  EXPECT_EQ(PaintedAll(), 0);
}

TEST(ControlClientSize, AnMdiFormGivesItsClientWindowsSize) {
  TForm plain(nullptr);
  plain.SetBounds(0, 0, 300, 200);
  const RECT cr = plain.ClientRect();
  const POINT p = GetControlClientSize(&plain);
  EXPECT_TRUE(p.x == cr.right - cr.left && p.y == cr.bottom - cr.top);
  TForm mdi(nullptr);
  mdi.SetFormStyle(fsMDIForm);
  mdi.SetBounds(0, 0, 400, 300);
  // The MDI client window exists only once the form has its handle, so the style is set first and
  // the handle forced here.
  mdi.HandleNeeded();
  ASSERT_NE(mdi.ClientHandle(), nullptr);
  RECT wr;
  // The size expected is that of the whole client window, borders included, and not of its client
  // area.
  GetWindowRect(mdi.ClientHandle(), &wr);
  const POINT m = GetControlClientSize(&mdi);
  EXPECT_TRUE(m.x == wr.right - wr.left && m.y == wr.bottom - wr.top);
}

// ---------------------------------------------------------------------------
// Image effects: image pixels change, the transparent quarter keeps the scene.

class ImageEffects : public Utils {
 protected:
  // Tests also call this halfway through to get a fresh scene, since a second effect would
  // otherwise work on pixels the first one changed.
  void SetUp() override {
    Reset(32, 32);
    HBRUSH b = CreateSolidBrush(kScene);
    RECT all{0, 0, 32, 32};
    FillRect(Dc(), &all, b);
    DeleteObject(b);
  }
  COLORREF Image(POINT p) { return At(kLeft + p.x, kTop + p.y); }
  // The two offsets differ, so an effect that swaps x and y or ignores the rectangle's origin
  // misses the sample points.
  static constexpr int kLeft = 5, kTop = 7;
  const RECT r_{kLeft, kTop, kLeft + 16, kTop + 16};
  TQuarterImage image_;
};

TEST_F(ImageEffects, ForALightBackgroundTheImageIsDrawnAsItIs) {
  DrawImageForBackground(Canvas(), r_, image_.List(), 0, false);
  EXPECT_EQ(Image(TQuarterImage::White), TQuarterImage::kWhite);
  EXPECT_EQ(Image(TQuarterImage::Black), TQuarterImage::kBlack);
  EXPECT_EQ(Image(TQuarterImage::Grey), TQuarterImage::kGrey);
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
}

TEST_F(ImageEffects, ForADarkBackgroundWhiteAndBlackSwapAndAllLighten) {
  DrawImageForBackground(Canvas(), r_, image_.List(), 0, true);
  // White inverts to 0 and black to 255, then 32 is added, which leaves 255 at its limit. Grey is
  // only lightened: 128 + 32 = 160, where inverting it first would give 159.
  EXPECT_EQ(Image(TQuarterImage::White), RGB(32, 32, 32));
  EXPECT_EQ(Image(TQuarterImage::Black), RGB(255, 255, 255));
  EXPECT_EQ(Image(TQuarterImage::Grey), Shifted(TQuarterImage::kGrey, 32));
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
  EXPECT_EQ(At(kLeft - 1, kTop), kScene);
}

TEST_F(ImageEffects, FadedMixesTheImageWithTheColour) {
  const COLORREF k = RGB(200, 100, 0);
  DrawImageFaded(Canvas(), r_, image_.List(), 0, static_cast<TColor>(k), 178);
  auto fade = [&](COLORREF p) {
    // The image weighs 178 and the colour 77, together 255, but the shift divides by 256. For red,
    // black gives (200 * 77) >> 8 = 60 and white (45390 + 15400) >> 8 = 237.
    auto ch = [](int a, int b) { return (a * 178 + b * 77) >> 8; };
    return RGB(ch(GetRValue(p), GetRValue(k)), ch(GetGValue(p), GetGValue(k)), ch(GetBValue(p), GetBValue(k)));
  };
  EXPECT_EQ(Image(TQuarterImage::White), fade(TQuarterImage::kWhite));
  EXPECT_EQ(Image(TQuarterImage::Black), fade(TQuarterImage::kBlack));
  EXPECT_EQ(Image(TQuarterImage::Grey), fade(TQuarterImage::kGrey));
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
}

TEST_F(ImageEffects, ShadedDarkensTheBackgroundWhereTheImageIsDark) {
  DrawImageShaded(Canvas(), r_, image_.List(), 0, 0);
  auto shade = [](int f) {
    return RGB((GetRValue(kScene) * f) >> 8, (GetGValue(kScene) * f) >> 8, (GetBValue(kScene) * f) >> 8);
  };
  // The scene is scaled by a factor out of 256 that grows with the brightness of the image pixel.
  // White gives 254 / 3 + 170 = 254, grey 127 / 3 + 170 = 212 and black 170, so a scene green of
  // 96 becomes 95, 79 or 63.
  EXPECT_EQ(Image(TQuarterImage::White), shade(((255 * 255) >> 8) / 3 + 170));
  EXPECT_EQ(Image(TQuarterImage::Black), shade(170));
  EXPECT_EQ(Image(TQuarterImage::Grey), shade(((29 + 150 + 76) * 128 >> 8) / 3 + 170));
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
  SetUp();
  // A last argument of 2 shades far less: black now scales by 243, and the green of 96 only drops
  // to 91.
  DrawImageShaded(Canvas(), r_, image_.List(), 0, 2);
  EXPECT_EQ(Image(TQuarterImage::Black), shade(243));
}

TEST_F(ImageEffects, SilhouettesPaintTheShapeOrItsDarkPixels) {
  DrawImageSilhouette(Canvas(), r_, image_.List(), 0, clRed, true);
  EXPECT_EQ(Image(TQuarterImage::White), kRed);
  EXPECT_EQ(Image(TQuarterImage::Black), kRed);
  EXPECT_EQ(Image(TQuarterImage::Grey), kRed);
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
  SetUp();
  DrawImageDarkSilhouette(Canvas(), r_, image_.List(), 0, clBtnShadow);
  EXPECT_EQ(Image(TQuarterImage::White), kScene);  // light pixels vanish
  EXPECT_EQ(Image(TQuarterImage::Black), Sys(COLOR_BTNSHADOW));
  // Mid grey still counts as dark here; of the three opaque quarters only white is dropped.
  EXPECT_EQ(Image(TQuarterImage::Grey), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(Image(TQuarterImage::Clear), kScene);
}

TEST_F(ImageEffects, AnImagePixelEqualToTheSceneCountsAsBackground) {
  // Paint the scene grey where the grey quarter falls: those pixels are
  // then left alone by an effect.
  HBRUSH b = CreateSolidBrush(TQuarterImage::kGrey);
  RECT grey{kLeft, kTop + 8, kLeft + 8, kTop + 16};
  FillRect(Dc(), &grey, b);
  DeleteObject(b);
  // With weight 0 the image gives way wholly to the colour, so a grey quarter that was not skipped
  // would turn red like the white one. The red stops at (255 * 255) >> 8 = 254.
  DrawImageFaded(Canvas(), r_, image_.List(), 0, clRed, 0);
  EXPECT_EQ(Image(TQuarterImage::Grey), TQuarterImage::kGrey);
  EXPECT_EQ(Image(TQuarterImage::White), RGB(254, 0, 0));
}

// ---------------------------------------------------------------------------
// Drop-shadow strip windows.

TEST(Shadows, StripsAreToolWindowsBelowThePopupThatNeverTakeTheMouse) {
  HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100,
                               120, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  // Remembered before the strips appear, to check at the end that showing them does not move the
  // activation.
  HWND active = GetActiveWindow();
  {
    TShadows shadows(RECT{}, RECT{100, 100, 220, 180}, 4, 61, false);
    TShadow* v = shadows.Strip(0);
    TShadow* h = shadows.Strip(1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    // A single rectangle needs only the strip at its right (0) and the one below it (1); the other
    // slots stay null.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(shadows.Strip(i), nullptr);
    EXPECT_TRUE(shadows.SaveBits());
    shadows.Show(popup);
    for (TShadow* s : {v, h}) {
      HWND w = s->Handle();
      EXPECT_TRUE(IsWindowVisible(w));
      EXPECT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
      EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP);
      EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD);
      // HTTRANSPARENT makes the system pass the mouse on to the window underneath.
      EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTTRANSPARENT);
      EXPECT_EQ(s->Opacity(), 61);
      if (UpdateLayeredWindowFunc && AlphaBlendFunc) {
        EXPECT_EQ(s->Style(), ssLayered);
        EXPECT_TRUE(GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED);
      }
    }
    RECT vr;
    GetWindowRect(v->Handle(), &vr);
    // The strip stands against the popup's right edge, 220 to 224, and starts 4 pixels below its
    // top: 100 + 4 = 104.
    EXPECT_TRUE(vr.left == 220 && vr.top == 104 && vr.right == 224 && vr.bottom == 180);
    EXPECT_EQ(GetActiveWindow(), active);
  }
  DestroyWindow(popup);
}

TEST(Shadows, AFreedPopupsLayeredStripsAreHiddenAndMovedToTheNextPopup) {
  if (!UpdateLayeredWindowFunc || !AlphaBlendFunc) GTEST_SKIP() << "no layered windows";
  // Strips kept from earlier tests would otherwise be handed to the first popup here.
  FreeSpareShadows();
  HWND firstV = nullptr, firstH = nullptr;
  {
    TShadows a(RECT{}, RECT{100, 100, 220, 180}, 4, 61, false);
    a.Show(nullptr);
    // The bare handles are noted because the strip objects are out of reach after the block, while
    // their windows live on.
    firstV = a.Strip(0)->Handle();
    firstH = a.Strip(1)->Handle();
  }
  // Kept, hidden.
  ASSERT_TRUE(IsWindow(firstV));
  ASSERT_TRUE(IsWindow(firstH));
  EXPECT_FALSE(IsWindowVisible(firstV));
  EXPECT_FALSE(IsWindowVisible(firstH));
  {
    // The new popup has another size, place and opacity, so the checks below show that a reused
    // window takes on the new values. Each strip returns to its own role, vertical to vertical and
    // horizontal to horizontal.
    TShadows b(RECT{}, RECT{300, 50, 360, 250}, 4, 40, false);
    TShadow* v = b.Strip(0);
    TShadow* h = b.Strip(1);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(v->Handle(), firstV);
    EXPECT_EQ(h->Handle(), firstH);
    EXPECT_EQ(v->Opacity(), 40);
    b.Show(nullptr);
    EXPECT_TRUE(IsWindowVisible(firstV));
    RECT vr, hr;
    GetWindowRect(firstV, &vr);
    GetWindowRect(firstH, &hr);
    EXPECT_TRUE(vr.left == 360 && vr.top == 54 && vr.right == 364 && vr.bottom == 250);
    // The horizontal strip runs on to 364, so the corner below the vertical one belongs to it and
    // the two do not overlap, which would darken the corner twice.
    EXPECT_TRUE(hr.left == 304 && hr.top == 250 && hr.right == 364 && hr.bottom == 254);
  }
  // Low-colour strips are never taken from the kept ones; freeing the kept
  // ones destroys their windows.
  {
    TShadows flat(RECT{}, RECT{10, 10, 110, 60}, 4, 61, true);
    EXPECT_NE(flat.Strip(0)->Handle(), firstV);
  }
  FreeSpareShadows();
  EXPECT_FALSE(IsWindow(firstV));
  EXPECT_FALSE(IsWindow(firstH));
}

TEST(Shadows, LowColourStripsAreSolidAndHalfAsWide) {
  TShadows shadows(RECT{}, RECT{10, 10, 110, 60}, 4, 61, true);
  TShadow* v = shadows.Strip(0);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Style(), ssFlat);
  EXPECT_EQ(v->Width(), 2);
  EXPECT_EQ(v->Color(), clBtnShadow);
}

TEST(Shadows, OverlappingRectanglesGetNoStrips) {
  // The rectangles share the area from 50 to 100 in both directions, and then all six slots stay
  // empty.
  TShadows shadows(RECT{0, 0, 100, 100}, RECT{50, 50, 150, 150}, 4, 61, false);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shadows.Strip(i), nullptr);
}
