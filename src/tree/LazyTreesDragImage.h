#pragma once
// The translucent picture that follows the mouse while nodes or a header
// column are dragged. It keeps a copy of the screen under itself, blends the
// picture onto that copy and writes the result to the screen; a move puts
// back the strips it leaves and captures the strips it enters, so no window
// repaints for it. When the system's drag source helper takes the picture
// (an OLE drag), the system draws it and no bitmaps are kept here.
#include <windows.h>
#include <ole2.h>

#include <memory>

#include "gui/Graphics.h"
#include "tree/LazyTreesDragRules.h"

enum class TLTDragImageState : uint8_t { disHidden, disInDrag, disPrepared, disSystemSupport };
using enum TLTDragImageState;
using TLTDragImageStates = TEnumSet<TLTDragImageState, uint8_t>;

// What a tree paints into its node drag image.
enum class TLTDragImageKind : uint8_t { diComplete, diMainColumnOnly, diNoImage };
using enum TLTDragImageKind;

// What a drag picture needs of the tree it belongs to or hovers over: the
// window whose screen pixels it covers, and a painting of the tree as it
// shows there. A host without a window answers as if nothing were on the
// screen.
class TLTDragImageHost {
 public:
  virtual ~TLTDragImageHost() = default;
  // The window, or null while there is none.
  virtual HWND DragImageWindow() { return nullptr; }
  // Paints `window` (client coordinates) of the tree into `target` with its
  // top-left corner at `targetPos`, as the tree shows on the screen.
  virtual void PaintUnderDragImage(TCanvas* target, RECT window, POINT targetPos) {}
};

class TLTDragImage {
 public:
  // The owner's window is updated when a move forces a repaint.
  explicit TLTDragImage(TLTDragImageHost* owner);
  ~TLTDragImage();  // restores the screen first
  TLTDragImage(const TLTDragImage&) = delete;
  TLTDragImage& operator=(const TLTDragImage&) = delete;

  TColor ColorKey = clNone;  // pixels of this colour are fully transparent
  bool Fade = false;         // alpha falls off from the centre
  TLTDragMoveRestriction MoveRestriction = dmrNone;
  int PostBlendBias = 0, PreBlendBias = 0;  // -128..127
  int Transparency = 128;                   // 0..255

  TLTDragImageStates States() const { return states_; }
  // Drawn on the screen now.
  bool Visible() const {
    return (states_ * TLTDragImageStates{disHidden, disInDrag, disPrepared, disSystemSupport}) ==
           TLTDragImageStates{disInDrag, disPrepared};
  }
  POINT ImagePosition() const { return position_; }
  POINT LastPosition() const { return last_; }
  SIZE ImageSize() const;

  // Takes the picture (32 bits per pixel) with its top-left corner at
  // `imagePosition` on the screen and the mouse at `hotSpot`; with a data
  // object the system's helper is asked to draw it first.
  void PrepareDrag(TBitmap* dragImage, POINT imagePosition, POINT hotSpot, IDataObject* dataObject);
  // Moves the picture with the mouse (screen point); false when it did not
  // move and nothing was forced.
  bool DragTo(POINT p, bool forceRepaint);
  void ShowDragImage();
  void HideDragImage();
  // After `tree` repainted or scrolled under the picture: the saved
  // background is painted anew from the tree (`r` in its client
  // coordinates, `visibleRegion` in screen coordinates or null).
  void RecaptureBackground(TLTDragImageHost* tree, RECT r, HRGN visibleRegion, bool captureNCArea,
                           bool reshowDragImage);
  // The picture's screen rectangle while visible, else empty.
  RECT GetDragImageRect() const;
  bool WillMove(POINT p) const;
  void EndDrag();

 private:
  void BlendAndShow(HDC target);
  TLTDragImageHost* owner_;
  std::unique_ptr<TBitmap> back_, alpha_, image_;
  POINT position_{}, last_{};
  TLTDragImageStates states_;
};
