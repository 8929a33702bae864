#pragma once
// An alpha blend of a picture over a colour, drawn on a canvas.
#include <memory>

#include "gui/Graphics.h"

class TXmBlend : public TObject {
 public:
  TXmBlend(TBitmap* graphic, TColor backgroundColor, TCanvas* targetCanvas);
  // Alpha 0 gives the background colour, 256 the picture.
  void Blend(int alpha);
  TBitmap* Work() { return &work_; }

 private:
  TBitmap picture_;
  TCanvas* target_;
  TBitmap work_;
};
