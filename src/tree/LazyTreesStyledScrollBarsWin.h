#pragma once
// The styled scroll bars' hook on a tree window: two transparent windows
// over the native bars show flat arrows, track and thumb in the tree's
// colours with hot and pressed looks; the hook drags the thumb itself and
// leaves every other scroll to the native bars. A tree gets it through its
// SetStyledScrollBars; the hook sees the tree only through its host.
#include <windows.h>

#include "gui/Controls.h"
#include "gui/StyleServices.h"
#include "tree/LazyTreesStyledScrollBars.h"

// Sent by the tree after it changed its offsets or scroll bars.
constexpr UINT CM_UPDATESTYLEDSCROLLBARS = 0xB802;

// The flat bars' colours when no style draws them.
struct TLTStyledBarColors {
  TColor Track;     // behind the buttons and the thumb
  TColor Face;      // a button's face, a pressed button's arrow
  TColor Normal;    // arrows and thumb in their normal look
  TColor Hot;       // ... under the mouse
  TColor Pressed;   // ... pressed; a pressed button's face
  TColor Disabled;  // the arrows of a disabled bar
};

// What the hook needs of the window whose native bars it covers. The
// window's bars (ranges, page, thumb) are read from the window itself.
class TLTStyledScrollBarsHost {
 public:
  virtual ~TLTStyledScrollBarsHost() = default;
  // The window with the native bars; the bar windows go into its parent.
  virtual HWND BarsWindow() = 0;
  // The window's own handling of a message the hook passes on.
  virtual void BarsDefaultHandler(TMessage& m) = 0;
  // A row the window draws above its client area (client coordinates,
  // negative y): the bars leave the mouse there to it. Empty: none.
  virtual TTreeRect BarsHeaderRect() { return {}; }
  virtual TLTStyledBarColors BarsColors() = 0;
  // Under a custom style, whether the style draws the bars.
  virtual bool BarsInStyle() { return false; }
};

// Registered as the style hook of the string and draw trees: a tree made
// under a custom style gets it, drawn in the style's scroll-bar elements.
class TLTStyledScrollBarsHook : public TStyleHook {
 public:
  explicit TLTStyledScrollBarsHook(TLTStyledScrollBarsHost& host);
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

  TLTStyledScrollBarsHost& host_;
  TStyledScrollBar vert_{true}, horz_{false};
  HWND vertWindow_ = nullptr, horzWindow_ = nullptr;
  TThumbDrag drag_;
  bool dragVertical_ = true;
  bool leftDown_ = false;
  bool trackingLeave_ = false;
};
