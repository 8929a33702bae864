#include <gtest/gtest.h>
#include <zlib.h>

#include "gui/Graphics.h"
#include "gui/GuiTestUtil.h"

using namespace guitest;

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  Put32(png, static_cast<uint32_t>(body.size()));
  size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG of the given colour type whose rows are `raw` (filter bytes included).
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, int colorType, const std::vector<uint8_t>& raw,
                             const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& trns = {}) {
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colorType), 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  if (!palette.empty()) Chunk(png, "PLTE", palette);
  if (!trns.empty()) Chunk(png, "tRNS", trns);
  uLongf len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(len);
  compress(z.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(len);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

uint32_t Bgra(TBitmap& b, int x, int y) {
  uint8_t* p = b.ScanLine(y) + x * 4;
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

}  // namespace

TEST(Png, DecodesRgbWithEveryFilterKind) {
  // 2x5 RGB; row filters none, sub, up, average, paeth over the same pixels.
  std::vector<uint8_t> raw;
  const uint8_t px[2][3] = {{10, 20, 30}, {40, 60, 80}};
  std::vector<uint8_t> prev(6, 0);
  for (int filter = 0; filter < 5; ++filter) {
    std::vector<uint8_t> row(px[0], px[0] + 3);
    row.insert(row.end(), px[1], px[1] + 3);
    raw.push_back(static_cast<uint8_t>(filter));
    for (int i = 0; i < 6; ++i) {
      int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      int pred = 0;
      if (filter == 1) pred = a;
      if (filter == 2) pred = b;
      if (filter == 3) pred = (a + b) / 2;
      if (filter == 4) {
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      raw.push_back(static_cast<uint8_t>(row[i] - pred));
    }
    prev = row;
  }
  auto png = MakePng(2, 5, 2, raw);
  TBitmap b;
  DecodePng(png.data(), png.size(), &b);
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 5);
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(Bgra(b, 0, y), 0xFF0A141Eu) << y;
    EXPECT_EQ(Bgra(b, 1, y), 0xFF283C50u) << y;
  }
  EXPECT_FALSE(b.Transparent);
}

TEST(Png, PremultipliesAlphaOfRgbaAndPalettedImages) {
  auto rgba = MakePng(1, 1, 6, {0, 200, 100, 50, 128});
  TBitmap b;
  DecodePng(rgba.data(), rgba.size(), &b);
  EXPECT_EQ(Bgra(b, 0, 0), (128u << 24) | (200u * 128 / 255 << 16) | (100u * 128 / 255 << 8) | (50u * 128 / 255));
  EXPECT_TRUE(b.Transparent);
  auto pal = MakePng(2, 1, 3, {0, 1, 0}, {255, 0, 0, 0, 0, 255}, {255, 0});
  DecodePng(pal.data(), pal.size(), &b);
  EXPECT_EQ(Bgra(b, 0, 0), 0u);  // index 1: blue, fully transparent
  EXPECT_EQ(Bgra(b, 1, 0), 0xFFFF0000u);  // index 0: red
}

TEST(Png, MalformedImagesRaiseAClearErrorAndLeaveTheBitmapUsable) {
  auto good = MakePng(1, 1, 2, {0, 1, 2, 3});
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({0x89, 'P', 'N', 'G'});                           // truncated signature
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 12));  // no IEND
  auto crc = good;
  crc[20] ^= 1;  // damaged header CRC
  bad.push_back(crc);
  bad.push_back(MakePng(4, 4, 2, {0, 1, 2, 3}));  // too little image data
  bad.push_back(MakePng(1, 1, 3, {0, 5}, {1, 2, 3}));  // palette index out of range
  TBitmap b(3, 3);
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(DecodePng(bad[i].data(), bad[i].size(), &b), EInvalidGraphic) << i;
  }
  DecodePng(good.data(), good.size(), &b);
  EXPECT_EQ(b.Width(), 1);
}

TEST(Bitmap, ScanLinesAndTheCanvasShareThePixels) {
  TBitmap b(8, 4, pf32bit);
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect({0, 0, 8, 4});
  EXPECT_EQ(Bgra(b, 3, 2) & 0xFFFFFF, 0x0000FFu);
  b.ScanLine(1)[4 * 5 + 2] = 0xFF;  // red channel of pixel (5, 1)
  EXPECT_EQ(b.Canvas()->Pixel(5, 1), static_cast<TColor>(RGB(255, 0, 255)));
  b.SetSize(16, 4);  // growing keeps the old picture
  EXPECT_EQ(b.Canvas()->Pixel(3, 2), static_cast<TColor>(RGB(0, 0, 255)));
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
  EXPECT_EQ(f.Height(), -12);
  EXPECT_EQ(f.Size(), 9);
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetStyle(fsBold | fsUnderline);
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
    EXPECT_EQ(GetTextColor(out.Canvas()->Handle()), RGB(200, 0, 0));
    EXPECT_EQ(out.Canvas()->Pixel(3, 8), white);  // transparent pixels keep what was there
    EXPECT_EQ(out.Canvas()->Pixel(12, 8), c.opaque);
  }
  // Only the one change of type told the clients.
  EXPECT_EQ(changes, 1);
  il.SetImageType(itMask);
  EXPECT_EQ(changes, 1);
}
