#pragma once
// The places where the themed layer draws a glyph of the system's symbol
// font, each beside the system's own drawing of it: the Default theme's MDI
// buttons (caption buttons), its scroll buttons of long popups and the
// classic arrows of the list's scroll bar. The test and its peer program
// (started without the font) paint the same scenes.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/Graphics.h"
#include "themes/TBTScrollBar.h"
#include "themes/TBTThemes.h"

namespace themestest {

struct TGlyphScene {
  std::string Name;
  int W = 0, H = 0;
  // What the system draws there: DrawFrameControl(Type, State).
  UINT Type = 0, State = 0;
  // The program's own drawing into a W x H canvas.
  std::function<void(TCanvas*, RECT)> Paint;
};

// A pixel picture, 0x00RRGGBB row by row, on white.
struct TGlyphPicture {
  int W = 0, H = 0;
  std::vector<uint32_t> Pixels;
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * W + x)] & 0xFFFFFF; }
};

inline TGlyphPicture PaintGlyphPicture(int w, int h, const std::function<void(TCanvas*, RECT)>& paint) {
  TBitmap bitmap(w, h, pf32bit);
  const RECT r{0, 0, w, h};
  FillRect(bitmap.Canvas()->Handle(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  paint(bitmap.Canvas(), r);
  GdiFlush();
  TGlyphPicture p{w, h, {}};
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
    p.Pixels.insert(p.Pixels.end(), row, row + w);
  }
  return p;
}

inline TGlyphPicture SystemGlyphPicture(const TGlyphScene& s) {
  return PaintGlyphPicture(s.W, s.H, [&](TCanvas* c, RECT r) { DrawFrameControl(c->Handle(), &r, s.Type, s.State); });
}

// The scenes of a W x H button; the scroll bar's arrows only for a square
// one (the bar's thickness).
inline std::vector<TGlyphScene> GlyphScenes(int w, int h) {
  std::vector<TGlyphScene> scenes;
  const std::string size = std::to_string(w) + " x " + std::to_string(h) + ", ";
  const struct {
    UINT Kind;
    const char* Name;
  } captions[] = {{DFCS_CAPTIONMIN, "minimise"}, {DFCS_CAPTIONRESTORE, "restore"}, {DFCS_CAPTIONCLOSE, "close"}};
  for (const auto& k : captions)
    for (bool pushed : {false, true})
      scenes.push_back({size + "MDI " + k.Name + (pushed ? ", pushed" : ""), w, h, DFC_CAPTION,
                        k.Kind | (pushed ? DFCS_PUSHED : 0u), [kind = k.Kind, pushed](TCanvas* c, RECT r) {
                          TTBTItemInfo info{};
                          info.ViewType = vtNormalToolbar;
                          info.ItemOptions = ioToolbarStyle;
                          info.Enabled = true;
                          info.Pushed = pushed;
                          ActiveTheme->PaintMDIButton(c, r, info, kind);
                        }});
  const struct {
    int Type;
    UINT State;
    const char* Name;
  } pages[] = {{psbUp, DFCS_SCROLLUP, "up"},
               {psbDown, DFCS_SCROLLDOWN, "down"},
               {psbLeft, DFCS_SCROLLLEFT, "left"},
               {psbRight, DFCS_SCROLLRIGHT, "right"}};
  for (const auto& p : pages)
    for (bool hot : {false, true})
      scenes.push_back({size + "popup scroll button " + p.Name + (hot ? ", hot" : ""), w, h, DFC_SCROLL,
                        p.State | (hot ? DFCS_FLAT : 0u), [type = p.Type, hot](TCanvas* c, RECT r) {
                          ActiveTheme->PaintPageScrollButton(c, r, type, hot);
                        }});
  if (w != h) return scenes;
  // A bar four buttons long, placed so that the arrow's button covers the
  // canvas: enabled (a page of 3 in 10), pushed, or disabled (all fits).
  enum TBarState { bsNormal, bsPushed, bsInactive };
  const struct {
    bool Vertical, Next;
    UINT State;
    const char* Name;
  } arrows[] = {{true, false, DFCS_SCROLLUP, "up"},
                {true, true, DFCS_SCROLLDOWN, "down"},
                {false, false, DFCS_SCROLLLEFT, "left"},
                {false, true, DFCS_SCROLLRIGHT, "right"}};
  for (const auto& a : arrows)
    for (TBarState st : {bsNormal, bsPushed, bsInactive}) {
      const UINT state = a.State | (st == bsPushed ? DFCS_PUSHED | DFCS_FLAT : 0u) | (st == bsInactive ? DFCS_INACTIVE : 0u);
      const char* stateName = st == bsPushed ? ", pushed" : st == bsInactive ? ", inactive" : "";
      scenes.push_back({size + "scroll bar " + a.Name + stateName, w, h, DFC_SCROLL, state,
                        [a, st, w](TCanvas* c, RECT) {
                          TTBTScrollBar bar;
                          bar.SetKind(a.Vertical ? sbVertical : sbHorizontal);
                          const int back = a.Next ? -3 * w : 0;
                          bar.SetBounds(a.Vertical ? RECT{0, back, w, back + 4 * w} : RECT{back, 0, back + 4 * w, w});
                          bar.SetRange(st == bsInactive ? 0 : 10);
                          bar.SetWindow(3);
                          bar.SetPosition(3);
                          if (st == bsPushed) bar.MouseDownZone = a.Next ? sbzNext : sbzPrev;
                          bar.Paint(c);
                        }});
    }
  return scenes;
}

}  // namespace themestest
