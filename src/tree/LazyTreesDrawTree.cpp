/*
 * Connects the draw tree's events to its model and its window. The constructor swaps the base
 * class's model for one whose width query returns to the window's DoGetNodeWidth, so a width the
 * model asks for passes through OnGetNodeWidth. Cell margins and painting go straight from the
 * window to their handlers. The destructor drops the editor before it tells the model that
 * destruction begins.
 */
#include "tree/LazyTreesDrawTree.h"

namespace {
// The draw tree's model asks the window for content widths.
class TLazyDrawTreeCore : public TLazyTreeCore {
 public:
  TLazyDrawTreeCore(TLazyTreeHost* host, TCustomLazyDrawTree* tree) : TLazyTreeCore(host), tree_(tree) {}
  int32_t DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) override {
    return tree_->DoGetNodeWidth(node, column, canvas);
  }

 protected:
  String DefaultClassName() const override { return L"TLazyDrawTree"; }

 private:
  TCustomLazyDrawTree* tree_;
};
}  // namespace

TCustomLazyDrawTree::TCustomLazyDrawTree(TComponent* owner) : TBaseLazyTree(owner) {
  // The draw tree's model replaces the plain one before any node exists.
  core_->BeforeDestruction();
  SetCore(std::make_unique<TLazyDrawTreeCore>(this, this));
  core_->Control = this;
}

TCustomLazyDrawTree::~TCustomLazyDrawTree() {
  DropEditor();
  core_->BeforeDestruction();
}

POINT TCustomLazyDrawTree::ContentMarginOfCell(PLazyNode node, TColumnIndex column, TLTCellContentMarginType type,
                                               TCanvas* canvas) {
  POINT margin{0, 0};
  if (OnGetCellContentMargin) OnGetCellContentMargin(this, canvas ? canvas : Canvas(), node, column, type, margin);
  return margin;
}

int TCustomLazyDrawTree::DoGetNodeWidth(PLazyNode node, TColumnIndex column, TCanvas* canvas) {
  // With a text margin of 4 the handler receives 8 and may replace it.
  int width = 2 * core_->TextMargin();
  if (OnGetNodeWidth) OnGetNodeWidth(this, canvas ? canvas : Canvas(), node, column, width);
  return width;
}

void TCustomLazyDrawTree::DoPaintNode(TLTPaintInfo& info) {
  if (OnDrawNode) OnDrawNode(this, info);
}
