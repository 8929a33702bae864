/*
 * Works out a scroll bar's geometry, hit tests, looks and drag positions as plain arithmetic,
 * without calling the system. Calc splits the bar into two arrow buttons and the track between
 * them, and PartAt tests a point against those rectangles, so Calc must run first. HotTrack picks
 * looks through SetLooks, which reports whether a repaint is due. A drag is seeded by Start, and
 * each MoveTo continues from the position and cursor the last call left.
 */
#include "tree/LazyTreesStyledScrollBars.h"

#include <algorithm>
#include <cmath>

namespace {

// The right and bottom edges lie outside, so adjoining parts cannot both claim a point and an
// empty rectangle contains none.
bool Inside(const TTreeRect& r, TTreePoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// Each button's four looks and the thumb's three, by orientation.
TThemedScrollBar UpLook(bool vertical, TStyledPartLook look) {
  return static_cast<TThemedScrollBar>(static_cast<int>(vertical ? tsArrowBtnUpNormal : tsArrowBtnLeftNormal) +
                                       static_cast<int>(look));
}
TThemedScrollBar DownLook(bool vertical, TStyledPartLook look) {
  return static_cast<TThemedScrollBar>(static_cast<int>(vertical ? tsArrowBtnDownNormal : tsArrowBtnRightNormal) +
                                       static_cast<int>(look));
}
TThemedScrollBar ThumbLook(bool vertical, TStyledPartLook look) {
  // The thumb has no disabled look: a disabled bar shows none.
  const int l = std::min(static_cast<int>(look), static_cast<int>(splPressed));
  return static_cast<TThemedScrollBar>(static_cast<int>(vertical ? tsThumbBtnVertNormal : tsThumbBtnHorzNormal) + l);
}

}  // namespace

TStyledScrollBar::TStyledScrollBar(bool vertical)
    : Vertical(vertical),
      UpButtonState(UpLook(vertical, splNormal)),
      DownButtonState(DownLook(vertical, splNormal)),
      SliderState(ThumbLook(vertical, splNormal)) {}

void TStyledScrollBar::Calc(TTreeRect native, TTreePoint offset, int arrowExtent, bool visible, bool enabled) {
  Visible = visible;
  Enabled = enabled;
  // A hidden bar keeps its old rectangles; PartAt tests Visible before it looks at them.
  if (!visible) return;
  Rect = {native.Left + offset.X, native.Top + offset.Y, native.Right + offset.X, native.Bottom + offset.Y};
  // Only the edges along the bar change below: a vertical bar from 0 to 200 with an extent of 17
  // gets buttons at 0-17 and 183-200, and the track 17-183.
  UpButtonRect = DownButtonRect = SliderTrackRect = Rect;
  if (Vertical) {
    UpButtonRect.Bottom = Rect.Top + arrowExtent;
    DownButtonRect.Top = Rect.Bottom - arrowExtent;
    SliderTrackRect.Top = UpButtonRect.Bottom;
    SliderTrackRect.Bottom = DownButtonRect.Top;
  } else {
    UpButtonRect.Right = Rect.Left + arrowExtent;
    DownButtonRect.Left = Rect.Right - arrowExtent;
    SliderTrackRect.Left = UpButtonRect.Right;
    SliderTrackRect.Right = DownButtonRect.Left;
  }
}

TStyledBarPart TStyledScrollBar::PartAt(TTreePoint p, const TTreeRect& thumb) const {
  if (!Visible || !Inside(Rect, p)) return sbpNone;
  if (Inside(UpButtonRect, p)) return sbpUpButton;
  if (Inside(DownButtonRect, p)) return sbpDownButton;
  if (Enabled && Inside(thumb, p)) return sbpThumb;
  return sbpTrack;
}

bool TStyledScrollBar::SetLooks(TStyledPartLook up, TStyledPartLook down, TStyledPartLook thumb) {
  const TThemedScrollBar u = UpLook(Vertical, up), d = DownLook(Vertical, down), t = ThumbLook(Vertical, thumb);
  const bool changed = u != UpButtonState || d != DownButtonState || t != SliderState;
  UpButtonState = u;
  DownButtonState = d;
  SliderState = t;
  return changed;
}

bool TStyledScrollBar::HotTrack(TStyledBarPart part) {
  if (!Enabled) return SetLooks(splDisabled, splDisabled, splNormal);
  return SetLooks(part == sbpUpButton ? splHot : splNormal, part == sbpDownButton ? splHot : splNormal,
                  part == sbpThumb ? splHot : splNormal);
}

void TThumbDrag::Start(int position, int cursor) {
  Active = true;
  ScrollPos = static_cast<float>(position);
  PrevScrollPos = cursor;
}

int TThumbDrag::MoveTo(int cursor, int min, int max, uint32_t page, int trackLength, bool vertical) {
  // With a range of 0 to 1000 and a track of 200 pixels, 10 pixels of mouse travel add 50.
  // Fractions stay in ScrollPos, so slow moves add up.
  if (trackLength > 0)
    ScrollPos += static_cast<float>(static_cast<double>(max - min) * (cursor - PrevScrollPos) / trackLength);
  ScrollPos = std::clamp(ScrollPos, static_cast<float>(min), static_cast<float>(std::max(min, max)));
  if (page > 0) {
    // Range 0 to 99 with a page of 20 ends at 80. A page larger than the range puts this below
    // min, and min then wins.
    const double last = static_cast<double>(max) - page + 1;
    ScrollPos = static_cast<float>(std::max<double>(min, std::min<double>(ScrollPos, last)));
  }
  PrevScrollPos = cursor;
  int position = static_cast<int>(std::lrint(ScrollPos));
  if (vertical) position = std::min(position, 32767);
  return position;
}
