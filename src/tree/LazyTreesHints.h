#pragma once
// The tree's hints: what a hint over a node, a cell or a header column
// says, and the window that shows it. A tooltip shows the whole text of a
// cut-off cell at the cell's own place in the cell's font; other hints show
// below the cursor in the system's hint font. The window may fade or slide
// in.
#include <windows.h>

#include "gui/Graphics.h"
#include "gui/Hints.h"
#include "tree/LazyTreesStringTree.h"
#include "tree/LazyTreesHintsRules.h"

class TBaseLazyTree;

// What the tree hands its hint window.
struct TLTHintData {
  TBaseLazyTree* Tree = nullptr;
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
  TBaseLazyTree* LiveTree() const;
  bool IsTooltip() const;
  TLTHintData data_;
  std::unique_ptr<TBitmap> background_, drawBuffer_, target_;
  int textHeight_ = 0;
  THintAnimationType animation_ = hatNone;
};
