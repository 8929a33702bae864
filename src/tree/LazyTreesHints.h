#pragma once
// The tree's hints: what a hint over a node, a cell or a header column
// says, and the window that shows it. A tooltip shows the whole text of a
// cut-off cell at the cell's own place in the cell's font; other hints show
// below the cursor in the system's hint font. The window may fade or slide
// in.
#include <windows.h>

#include <memory>

#include "gui/Graphics.h"
#include "gui/Hints.h"
#include "tree/LazyTreesStringTree.h"
#include "tree/LazyTreesHintsRules.h"

class TBaseLazyTree;

// What the hint window asks of its tree. The tree owns its host and hands
// hints a weak reference: a hint may outlive its tree (the tree goes while
// the hint animates) and then asks it nothing.
class TLazyTreeHintHost {
 public:
  virtual ~TLazyTreeHintHost() = default;
  // The model of the hint's nodes (text margin, paint options, the
  // animation's duration and states); the model's own host answers the
  // columns and the client size.
  virtual TLazyTreeCore& HintTree() = 0;
  // The window whose visual style draws the tooltip.
  virtual HWND HintTreeHandle() { return nullptr; }
  virtual POINT ScreenToClient(POINT p) { return p; }
  // Paints what is pending, so the screen copied behind a hint is current.
  virtual void Update() {}
  // Node hints are tooltips: a cut-off cell's whole text at its place.
  virtual bool TooltipMode() { return false; }
  // How the hint comes in, the system default resolved.
  virtual THintAnimationType HintAnimation() { return hatNone; }
  // The client rectangle the shown hint belongs to (empty: none).
  virtual RECT LastHintRect() { return {}; }
  // A node's hint and tooltip texts.
  virtual String NodeHint(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) {
    return String();
  }
  virtual String NodeTooltip(PLazyNode node, TColumnIndex column, TLTTooltipLineBreakStyle& lineBreakStyle) {
    return NodeHint(node, column, lineBreakStyle);
  }
  // The font, text rectangle and text of a cell as its tooltip shows them.
  virtual void GetTooltipTextInfo(PLazyNode node, TColumnIndex column, TFont* font, RECT& r, String& text) {}
  // Owner-drawn hints: the kind, and the drawing into the hint's canvas.
  virtual TLTHintKind HintKind(PLazyNode node, TColumnIndex column) { return vhkText; }
  virtual void DrawHint(TCanvas* canvas, PLazyNode node, const RECT& r, TColumnIndex column) {}
};

// What the tree hands its hint window.
struct TLTHintData {
  std::weak_ptr<TLazyTreeHintHost> Host;
  PLazyNode Node = nullptr;
  TColumnIndex Column = ColumnNone;
  RECT HintRect{};  // a size the application gave (owner-drawn hints)
  String DefaultHint;
  String HintText;
  TBiDiMode BidiMode = bdLeftToRight;
  TAlignment Alignment = taLeftJustify;
  TLTTooltipLineBreakStyle LineBreakStyle = hlbDefault;
};

using TLTHintKindEvent = std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column,
                                            TLTHintKind& Kind)>;
using TLTGetHintSizeEvent =
    std::function<void(TBaseLazyTree* Sender, PLazyNode Node, TColumnIndex Column, RECT& R)>;
using TLTDrawHintEvent = std::function<void(TBaseLazyTree* Sender, TCanvas* HintCanvas, PLazyNode Node,
                                            const RECT& R, TColumnIndex Column)>;

// ---- The window ------------------------------------------------------------

class TLazyTreeHintWindow : public THintWindow {
 public:
  explicit TLazyTreeHintWindow(TComponent* AOwner);
  ~TLazyTreeHintWindow() override;
  static THintWindow* Create(TComponent* AOwner) { return new TLazyTreeHintWindow(AOwner); }

  using THintWindow::CalcHintRect;
  RECT CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
  void ActivateHint(RECT Rect, const String& AHint) override;
  // Whether a message closes the visible hint: the mouse's non-client moves
  // and keys never do.
  bool IsHintMsg(const MSG& Msg) override;

  const TLTHintData& HintData() const { return data_; }
  int TextHeight() const { return textHeight_; }
  // The last image painted (the whole hint as it shows when it rests).
  TBitmap* DrawBuffer() const { return drawBuffer_.get(); }
  // True once the last hint window is gone; false again when one hides.
  static bool HintWindowGone;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;

 private:
  bool AnimationStep(uint32_t step, uint32_t stepSize);
  void PaintHint(uint32_t step, uint32_t stepSize);
  // The host while its tree lives; it serves until messages are handled.
  TLazyTreeHintHost* LiveHost() const { return data_.Host.lock().get(); }
  bool IsTooltip() const;
  TLTHintData data_;
  std::unique_ptr<TBitmap> background_, drawBuffer_, target_;
  int textHeight_ = 0;
  THintAnimationType animation_ = hatNone;
};
