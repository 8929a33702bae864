#pragma once
// The styled scroll bars' hook on a tree window: two transparent windows
// over the native bars show flat arrows, track and thumb in the tree's
// colours with hot and pressed looks; the hook drags the thumb itself and
// leaves every other scroll to the native bars. A tree gets it through
// TBaseLazyTree::SetStyledScrollBars.
#include <windows.h>

#include "gui/Controls.h"
#include "gui/StyleServices.h"
#include "tree/LazyTreesStyledScrollBars.h"

class TBaseLazyTree;

// Sent by the tree after it changed its offsets or scroll bars.
constexpr UINT CM_UPDATESTYLEDSCROLLBARS = 0xB802;

// Registered as the style hook of the string and draw trees: a tree made
// under a custom style gets it, drawn in the style's scroll-bar elements.
class TLTStyledScrollBarsHook : public TStyleHook {
 public:
  explicit TLTStyledScrollBarsHook(TBaseLazyTree* tree);
  ~TLTStyledScrollBarsHook() override;
  TLTStyledScrollBarsHook(const TLTStyledScrollBarsHook&) = delete;
  TLTStyledScrollBarsHook& operator=(const TLTStyledScrollBarsHook&) = delete;

  // A message of the tree before its own handling; true: handled here.
  bool WndProc(TMessage& m) override;

  void CalcScrollBarRects();
  void PlaceBarWindows();
  void RepaintBars();
  void DrawBar(HDC dc, bool vertical);
  // The native thumb in client coordinates (empty when the bar is hidden
  // or disabled).
  TTreeRect ThumbRect(bool vertical) const;
  bool PointInHeader(POINT client) const;
  void MouseLeave();

  const TStyledScrollBar& VertBar() const { return vert_; }
  const TStyledScrollBar& HorzBar() const { return horz_; }
  HWND BarWindow(bool vertical) const { return vertical ? vertWindow_ : horzWindow_; }
  bool ThumbDragging() const { return drag_.Active; }

 private:
  void Default(TMessage& m);
  TTreePoint ClientPoint(LPARAM screen) const;
  bool StartThumbDrag(TTreePoint p);
  void MoveThumb(TTreePoint p);
  void EndThumbDrag();
  void ReleaseButtons();
  HWND CreateBarWindow(bool vertical);
  // The bar in the style's elements; false when no style draws it.
  bool DrawStyledBar(HDC mem, const TStyledScrollBar& bar, bool vertical, int64_t ox, int64_t oy);

  TBaseLazyTree* tree_;
  TStyledScrollBar vert_{true}, horz_{false};
  HWND vertWindow_ = nullptr, horzWindow_ = nullptr;
  TThumbDrag drag_;
  bool dragVertical_ = true;
  bool leftDown_ = false;
  bool trackingLeave_ = false;
};
