#pragma once
// The draw tree: no texts at all. The application paints every cell's
// content in OnDrawNode and tells the tree how wide the content is and what
// margins it keeps; everything else (rows, lines, buttons, images, check
// boxes, selection, editing through its own links) is the base tree's.
#include "tree/LazyTreesWindow.h"

using TLTDrawNodeEvent = std::function<void(TBaseLazyTree* Sender, const TLTPaintInfo& PaintInfo)>;
using TLTGetNodeWidthEvent = std::function<void(TBaseLazyTree* Sender, TCanvas* HintCanvas, PLazyNode Node,
                                                TColumnIndex Column, int& NodeWidth)>;
using TLTGetCellContentMarginEvent =
    std::function<void(TBaseLazyTree* Sender, TCanvas* HintCanvas, PLazyNode Node, TColumnIndex Column,
                       TLTCellContentMarginType CellContentMarginType, POINT& CellContentMargin)>;

class TCustomLazyDrawTree : public TBaseLazyTree {
 public:
  explicit TCustomLazyDrawTree(TComponent* owner);
  ~TCustomLazyDrawTree() override;

  // (0, 0) without a handler; a nil canvas means the tree's.
  POINT ContentMarginOfCell(PLazyNode node, TColumnIndex column, TLTCellContentMarginType type,
                            TCanvas* canvas = nullptr) override;
  // Twice the text margin, or what OnGetNodeWidth makes of it.
  virtual int DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas = nullptr);

  // Its hints are owner-drawn: the tree has no text to show.
  TLTHintKind DefaultHintKind() const override { return vhkOwnerDraw; }

  TLTDrawNodeEvent OnDrawNode;
  TLTGetNodeWidthEvent OnGetNodeWidth;

 protected:
  void DoPaintNode(TLTPaintInfo& info) override;
  // Reached by descendants only.
  TLTGetCellContentMarginEvent OnGetCellContentMargin;
};

class TLazyDrawTree : public TCustomLazyDrawTree {
 public:
  using TCustomLazyDrawTree::TCustomLazyDrawTree;
  using TCustomLazyDrawTree::OnGetCellContentMargin;
  String StyleClassName() const override { return L"TLazyDrawTree"; }
};
