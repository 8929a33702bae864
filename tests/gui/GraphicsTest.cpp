/*
 * Checks bitmaps, fonts and image lists against real GDI objects, with no window involved. Each
 * test draws with a canvas or sets properties, then reads the result back by another route: raw
 * scan lines, canvas pixels, a LOGFONTW or the device context's state. Steps within a test build
 * on earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "gui/Graphics.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

// Needs a 32-bit bitmap, since it steps four bytes per pixel. The result reads 0xAARRGGBB, with
// blue lowest, whereas a COLORREF has red lowest, so the two can't be compared directly.
uint32_t Bgra(TBitmap& b, int x, int y) {
  uint8_t* p = b.ScanLine(y) + x * 4;
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

}  // namespace

TEST(Bitmap, ScanLinesAndTheCanvasShareThePixels) {
  TBitmap b(8, 4, pf32bit);
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect({0, 0, 8, 4});
  // The mask drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(Bgra(b, 3, 2) & 0xFFFFFF, 0x0000FFu);
  b.ScanLine(1)[4 * 5 + 2] = 0xFF;  // red channel of pixel (5, 1)
  EXPECT_EQ(b.Canvas()->Pixel(5, 1), static_cast<TColor>(RGB(255, 0, 255)));
  b.SetSize(16, 4);  // growing keeps the old picture
  EXPECT_EQ(b.Canvas()->Pixel(3, 2), static_cast<TColor>(RGB(0, 0, 255)));
  // Rows run from 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(b.ScanLine(4), ERangeError);
}

TEST(Font, SizeAndHeightConvertThroughPixelsPerInch) {
  TFont f;
  // A new font measures in the screen's pixels per inch, as a screen DC says.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(f.PixelsPerInch, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(TFont().PixelsPerInch, f.PixelsPerInch);
  f.PixelsPerInch = 96;
  f.SetSize(9);
  // 9 points at 96 pixels per inch is 9 * 96 / 72 = 12; a negative height means character height,
  // without internal leading.
  EXPECT_EQ(f.Height(), -12);
  EXPECT_EQ(f.Size(), 9);
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetStyle(fsBold | fsUnderline);
  // Setting the same style again must not notify, so the count stays at 1.
  f.SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(changes, 1);
  LOGFONTW lf{};
  GetObjectW(f.Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfUnderline);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
}

TEST(ImageList, AddsMaskedStripsAsSeparateImages) {
  TBitmap strip(48, 16, pf24bit);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect({0, 0, 48, 16});
  strip.Canvas()->Brush()->SetColor(clGreen);
  // Lies within the second 16-pixel image (x 16 to 31), covering 4 to 12 both ways there. Hence
  // (8, 8) of image 1 is green and (1, 1) is masked.
  strip.Canvas()->FillRect({20, 4, 28, 12});
  TImageList il(16, 16);
  EXPECT_EQ(il.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(il.Count(), 3);
  TBitmap out(16, 16, pf32bit);
  out.Canvas()->Brush()->SetColor(clWhite);
  out.Canvas()->FillRect({0, 0, 16, 16});
  il.Draw(out.Canvas(), 0, 0, 1);
  EXPECT_EQ(out.Canvas()->Pixel(8, 8), static_cast<TColor>(RGB(0, 128, 0)));
  EXPECT_EQ(out.Canvas()->Pixel(1, 1), static_cast<TColor>(RGB(255, 255, 255)));  // masked out
}

TEST(ImageList, AMaskTypeListDrawsEachImagesOpaquePixelsInBlack) {
  // Left half transparent, right half green.
  TBitmap image(16, 16, pf24bit);
  image.Canvas()->Brush()->SetColor(clFuchsia);
  image.Canvas()->FillRect({0, 0, 16, 16});
  image.Canvas()->Brush()->SetColor(clGreen);
  image.Canvas()->FillRect({8, 0, 16, 16});
  TImageList il(16, 16);
  il.AddMasked(&image, clFuchsia);
  int changes = 0;
  il.OnChange = [&](TObject*) { ++changes; };
  const TColor white = static_cast<TColor>(RGB(255, 255, 255));
  struct Case {
    TImageType type;
    TColor opaque;  // what the green half becomes
  };
  // itImage comes first because the list already has that type: setting it notifies nobody, and
  // only the step to itMask counts.
  const Case cases[] = {{itImage, static_cast<TColor>(RGB(0, 128, 0))}, {itMask, static_cast<TColor>(RGB(0, 0, 0))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    il.SetImageType(c.type);
    EXPECT_EQ(il.ImageType(), c.type);
    EXPECT_EQ(il.ImageTypeStyle(), c.type == itMask ? static_cast<UINT>(ILD_MASK) : 0u);
    TBitmap out(16, 16, pf32bit);
    out.Canvas()->Brush()->SetColor(clWhite);
    out.Canvas()->FillRect({0, 0, 16, 16});
    // Whatever the canvas drew text in before.
    SetTextColor(out.Canvas()->Handle(), RGB(200, 0, 0));
    il.Draw(out.Canvas(), 0, 0, 0);
    // Drawing must leave the device context's text colour as it found it, for the mask type too.
    EXPECT_EQ(GetTextColor(out.Canvas()->Handle()), RGB(200, 0, 0));
    EXPECT_EQ(out.Canvas()->Pixel(3, 8), white);  // transparent pixels keep what was there
    EXPECT_EQ(out.Canvas()->Pixel(12, 8), c.opaque);
  }
  // Only the one change of type told the clients.
  EXPECT_EQ(changes, 1);
  il.SetImageType(itMask);
  EXPECT_EQ(changes, 1);
}
