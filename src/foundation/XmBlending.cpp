/*
 * Mixes a picture with a flat background colour: the constructor makes the 24-bit copies once, and
 * each Blend refills, mixes and draws.
 */
#include "foundation/XmBlending.h"

TXmBlend::TXmBlend(TBitmap* graphic, TColor backgroundColor, TCanvas* targetCanvas) : target_(targetCanvas) {
  picture_.SetPixelFormat(pf24bit);
  work_.SetPixelFormat(pf24bit);
  picture_.SetSize(graphic->Width(), graphic->Height());
  work_.SetSize(graphic->Width(), graphic->Height());
  TBitmap temp;
  temp.Assign(graphic);
  RECT r{0, 0, graphic->Width(), graphic->Height()};
  picture_.Canvas()->CopyRect(r, temp.Canvas(), r);
  work_.Canvas()->Brush()->SetColor(backgroundColor);
}

void TXmBlend::Blend(int alpha) {
  work_.Canvas()->FillRect({0, 0, work_.Width(), work_.Height()});
  for (int y = 0; y < work_.Height(); ++y) {
    uint8_t* w = work_.ScanLine(y);
    const uint8_t* p = picture_.ScanLine(y);
    // Three bytes per pixel; with w 200, p 100 and alpha 128 this gives 200 - 50 = 150.
    for (int x = 0; x < work_.Width() * 3; ++x) w[x] = static_cast<uint8_t>(w[x] + (p[x] - w[x]) * alpha / 256);
  }
  target_->Draw(0, 0, &work_);
}
