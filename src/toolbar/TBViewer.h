#pragma once
// An item viewer: one item as shown in one view. The view makes one per
// shown item, asks it for its size, gives it its bounds and routes painting,
// mouse and keys to it. The themed layer overrides most of its operations
// and calls several of the base ones.
#include <windows.h>

#include "gui/Controls.h"
#include "gui/Graphics.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBTypes.h"

struct IAccessible;

// Bits of TTBItemViewer::State.
enum TTBItemViewerStateFlag : uint8_t {
  tbvsInvalidated = 1 << 0,  // the view asked for a repaint not drawn yet
  tbvsLineSep = 1 << 1,  // a separator placed at a row break (drawn across)
};

class TTBItemViewer : public TObject {
 public:
  // The virtual constructor of the framework (views make viewers through
  // TTBItemViewerClass). AView may be nullptr: a viewer made only to ask for
  // a hint text.
  TTBItemViewer(TTBView* AView, TTBCustomItem* AItem, int AGroupLevel);
  ~TTBItemViewer() override;
  TTBItemViewer(const TTBItemViewer&) = delete;
  TTBItemViewer& operator=(const TTBItemViewer&) = delete;

  // ---- Operations in slot order ----
  virtual void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight);
  // Ends the root view's loop with a click on this viewer; true asks
  // Execute to give the viewer priority.
  virtual bool DoExecute();
  virtual void DrawItemCaption(TCanvas* Canvas, TRect ARect, const String& ACaption, bool ADrawDisabledShadow,
                               UINT AFormat);
  virtual void Entering();
  virtual int GetAccRole();
  virtual bool GetAccValue(String& Value);
  // The caption up to its first tab.
  virtual String GetCaptionText();
  virtual void GetCursor(const TPoint& Pt, HCURSOR& ACursor);
  virtual bool IsToolbarSize();
  virtual bool IsPtInButtonPart(int X, int Y);
  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void Leaving();
  virtual void LosingCapture();
  virtual void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu);
  virtual void MouseMove(int X, int Y);
  virtual void MouseUp(int X, int Y, bool MouseWasDownOnMenu);
  virtual void MouseWheel(int WheelDelta, int X, int Y, bool& Handled);
  virtual void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                     bool UseDisabledShadow);
  virtual bool UsesSameWidth();
  virtual bool IsToolbarStyle();
  // Whether the caption is drawn (from the display mode, the image and
  // tboImageAboveCaption).
  virtual bool CaptionShown();

  // The mouse moved over this selected viewer of a toolbar outside its
  // loop (in the loop MouseMove comes instead). Nothing in the base; an item
  // with parts of its own that light up under the mouse follows it here.
  virtual void MouseHover(int X, int Y);

  // ---- Operations the themed layer calls ----
  bool ImageShown();
  // The item's Images, else the SubMenuImages of the shown parent items up
  // the view chain.
  TImageList* GetImageList();
  bool IsRotated();
  void Execute(bool AGivePriority);
  TPoint ScreenToClient(const TPoint& P);
  String GetHintText();
  // The viewer's accessibility object (made on first request; the caller
  // owns the returned reference).
  IAccessible* GetAccObject();
  bool IsAccessible() const { return FShow || FOffEdge || FClipped; }
  // Queues an accessibility selection (run later by the thread's window).
  void PostAccSelect(bool AExecute);
  // Runs a queued accessibility selection through the accessibility object.
  void HandleAccSelect(bool AExecute);

  const TRect& BoundsRect() const { return FBoundsRect; }
  bool Clipped() const { return FClipped; }
  TTBCustomItem* Item() const { return FItem; }
  bool OffEdge() const { return FOffEdge; }
  bool Show() const { return FShow; }
  TTBView* View() const { return FView; }
  int GroupLevel() const { return FGroupLevel; }
  int Index() const;

  uint8_t State = 0;  // TTBItemViewerStateFlag bits

 protected:
  friend class TTBView;
  friend class TTBItemViewerAccObject;
  TRect FBoundsRect = MakeRect(0, 0, 0, 0);
  bool FClipped = false;
  int FGroupLevel = 0;
  TTBCustomItem* FItem = nullptr;
  bool FOffEdge = false;
  bool FShow = false;
  TTBView* FView = nullptr;
  // The accessibility object (not counted: it clears this when it goes).
  void* FAccObjectInstance = nullptr;

 private:
  // What the steps of Paint work out and hand on to each other.
  struct TPaintState {
    HDC DC = nullptr;
    TRect R{};  // the item's area, narrowed to the content by the frame step
    bool ToolbarStyle = false, Combo = false, Submenu = false, HasArrow = false, Vertical = false;
    bool Checked = false, ShowEnabled = false, ImageShown = false, ImageAboveCaption = false;
    bool Selected = false, Pushed = false, DisabledShadow = false;
    TImageList* Images = nullptr;
    int ImageWidth = 0, ImageHeight = 0, Column = 0;
    COLORREF FontColor = 0;
  };
  void PaintButtonFrame(const TPaintState& S, TRect& R);
  void PaintCaptionAndShortcut(TCanvas* Canvas, const TPaintState& S);
  void PaintSubmenuArrow(const TPaintState& S);
  void PaintImageOrCheck(TCanvas* Canvas, const TPaintState& S);
};

// A separator's viewer: a line across a menu, or an upright line in a
// horizontal toolbar.
class TTBSeparatorItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;
  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesSameWidth() override { return false; }
};
