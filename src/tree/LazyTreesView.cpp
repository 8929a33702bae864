#include "tree/LazyTreesView.h"

#include <algorithm>
#include <cmath>

#include "tree/LazyTrees.Utils.h"

TLazyTreeView::TLazyTreeView() : header_(std::make_unique<TLTHeader>(this)) {}

TLazyTreeView::~TLazyTreeView() {
  // The model asks its host (this) about columns while it frees its nodes.
  if (core_) core_->BeforeDestruction();
  core_.reset();
}

void TLazyTreeView::SetCore(std::unique_ptr<TLazyTreeCore> core) { core_ = std::move(core); }

// ---------------------------------------------------------------------------
// Geometry

void TLazyTreeView::SetViewClientSize(int width, int height) {
  clientWidth_ = std::max(width, 0);
  clientHeight_ = std::max(height, 0);
  SetOffsetXY(offsetX_, offsetY_);
}

int64_t TLazyTreeView::ClampOffsetY(int64_t y) const {
  // The lower bound first, so that content shorter than the client gives 0.
  y = std::max<int64_t>(y, static_cast<int64_t>(clientHeight_) - rangeY_);
  return std::min<int64_t>(y, 0);
}

int64_t TLazyTreeView::ClampOffsetX(int64_t x) const {
  x = std::max<int64_t>(x, static_cast<int64_t>(clientWidth_) - rangeX_);
  return std::min<int64_t>(x, 0);
}

void TLazyTreeView::SetOffsetXY(int64_t x, int64_t y) {
  offsetX_ = ClampOffsetX(x);
  offsetY_ = ClampOffsetY(y);
}

void TLazyTreeView::UpdateVerticalRange() {
  PLazyNode root = core_->RootNode();
  rangeY_ = static_cast<int64_t>(root->TotalHeight) - root->NodeHeight + BottomSpace;
}

void TLazyTreeView::UpdateRanges() {
  UpdateVerticalRange();
  if (header_->UseColumns()) {
    rangeX_ = header_->Columns().TotalWidth();
  } else {
    // Without columns the widest row in view sets the range.
    int64_t widest = 0;
    int64_t top = 0;
    for (PLazyNode n = core_->GetNodeAt(0, 0, true, top); n && top < clientHeight_; n = core_->GetNextVisible(n)) {
      const int64_t w = static_cast<int64_t>(IndentLevels(n)) * core_->Indent() + core_->Margin() * 2 +
                        ImageSpace(n, ColumnNone) + core_->DoGetNodeWidth(n, ColumnNone);
      widest = std::max(widest, w);
      top += n->NodeHeight;
    }
    rangeX_ = std::max(rangeX_, widest);
  }
  SetOffsetXY(offsetX_, offsetY_);
}

PLazyNode TLazyTreeView::TopNode() {
  int64_t top = 0;
  return core_->GetNodeAt(0, 0, true, top);
}

void TLazyTreeView::SetTopNode(PLazyNode node) {
  if (!node || node == core_->RootNode()) return;
  for (PLazyNode p = node->Parent; p && p != core_->RootNode(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) core_->ToggleNode(p);
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false);
  SetOffsetY(offsetY_ - r.Top);
}

bool TLazyTreeView::ScrollIntoView(PLazyNode node, bool center, bool horizontally) {
  if (!node || node == core_->RootNode()) return false;
  for (PLazyNode p = node->Parent; p && p != core_->RootNode(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) core_->ToggleNode(p);
  const int64_t oldX = offsetX_, oldY = offsetY_;
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false);
  if (r.Top < 0) {
    SetOffsetY(offsetY_ - r.Top + (center ? clientHeight_ / 2 : 0));
  } else if (r.Bottom > clientHeight_ || center) {
    SetOffsetY(offsetY_ + (center ? clientHeight_ / 2 : clientHeight_) - r.Bottom);
  }
  if (horizontally && header_->UseColumns()) {
    const TColumnIndex c = core_->FocusedColumn();
    if (header_->Columns().IsValidColumn(c) && !header_->Columns()[c].Fixed()) {
      const TLazyTreeColumn& column = header_->Columns()[c];
      const int64_t left = column.Left(), right = left + column.Width();
      const int fixed = header_->Columns().GetVisibleFixedWidth();
      if (right > clientWidth_) SetOffsetX(offsetX_ - (right - clientWidth_));
      else if (left < fixed) SetOffsetX(offsetX_ + (fixed - left));
    }
  }
  return oldX != offsetX_ || oldY != offsetY_;
}

int64_t TLazyTreeView::RightToLeftScrollOffset(bool excludeScrollBar) {
  const int bar = VerticalScrollBarWidth();
  int64_t result = bar;
  const TTreeRect header = TreeHeaderRect();
  const int64_t headerWidth = header.Right - header.Left;
  if (headerWidth >= result + rangeX_) result = headerWidth - rangeX_;
  if (excludeScrollBar) result -= bar;
  return result;
}

int TLazyTreeView::IndentLevels(PLazyNode node) {
  if (!node || node == core_->RootNode()) return 0;
  return static_cast<int>(core_->GetNodeLevel(node)) + (core_->PaintOptions().Contains(toShowRoot) ? 1 : 0);
}

void TLazyTreeView::TreeMainColumnFollow(TColumnIndex column) {
  if (!core_->SelectionOptions().Contains(toExtendedFocus)) core_->StoreFocusedColumn(column);
}

int TLazyTreeView::ImageSpace(PLazyNode node, TColumnIndex column) {
  int space = 0;
  // Check boxes.
  if (HasCheckImage(node, column)) space += CheckImageSize().cx + 2;
  if (HasStateImage(node, column)) space += StateImageSize().cx + 2;
  if (HasNormalImage(node, column)) space += NormalImageSize().cx + 2;
  return space;
}

// Check boxes.
bool TLazyTreeView::HasCheckImage(PLazyNode node, TColumnIndex column) {
  return node && node->CheckType != ctNone && core_->MiscOptions().Contains(toCheckSupport) &&
         (!header_->UseColumns() || column == header_->MainColumn()) && CheckImageSize().cx > 0;
}

int TLazyTreeView::ButtonX(int levels) const {
  const int base = static_cast<int>(std::lrint((core_->Indent() - ButtonWidth) / 2.0));
  if (core_->PaintOptions().Contains(toFixedIndent)) return base + 1;
  return base + (levels - 1) * core_->Indent() + 1;
}

// ---------------------------------------------------------------------------
// Hit testing

void TLazyTreeView::GetHitTestInfoAt(int64_t x, int64_t y, bool relative, THitInfo& hitInfo) {
  hitInfo = THitInfo();
  if (x < 0) hitInfo.HitPositions.Include(hiToLeft);
  else if (x > std::max<int64_t>(rangeX_, clientWidth_)) hitInfo.HitPositions.Include(hiToRight);
  if (y < 0) hitInfo.HitPositions.Include(hiAbove);
  else if (y > std::max<int64_t>(rangeY_, clientHeight_)) hitInfo.HitPositions.Include(hiBelow);
  const bool useColumns = header_->UseColumns();
  if (relative) {
    if (!useColumns || x >= header_->Columns().GetVisibleFixedWidth()) x += EffectiveOffsetX();
    y -= offsetY_;
  }
  hitInfo.HitPoint = {x, y};
  if (!hitInfo.HitPositions.Empty()) return;

  int64_t nodeTop = 0;
  hitInfo.HitNode = core_->GetNodeAt(x, y, false, nodeTop);
  PLazyNode node = hitInfo.HitNode;
  if (node && !node->States.Contains(vsInitialized)) core_->InitNode(node);

  int64_t left = 0, right = 0;
  if (useColumns) {
    TLazyTreeColumns& columns = header_->Columns();
    // Hit tests here run in content coordinates: no scroll offset again.
    hitInfo.HitColumn = columns.ColumnAndBoundsAt({x, 0}, left, right, false);
    if (hitInfo.HitColumn >= 0 && node && core_->AutoOptions().Contains(toAutoSpanColumns)) {
      while (core_->IsCellEmpty(node, hitInfo.HitColumn)) {
        const TColumnIndex prev = columns.GetPreviousVisibleColumn(hitInfo.HitColumn);
        if (prev < 0) break;
        hitInfo.HitColumn = prev;
        left = columns[prev].ContentLeft();
      }
      for (TColumnIndex next = columns.GetNextVisibleColumn(hitInfo.HitColumn);
           next >= 0 && core_->IsCellEmpty(node, next); next = columns.GetNextVisibleColumn(next))
        right += columns[next].Width();
    }
  } else {
    hitInfo.HitColumn = ColumnNone;
    left = 0;
    right = std::max<int64_t>(rangeX_, clientWidth_);
  }
  if (!node || hitInfo.HitColumn == ColumnInvalid) {
    hitInfo.HitPositions.Include(hiNowhere);
    return;
  }
  hitInfo.HitPositions = {hiOnItem};
  if (core_->MiscOptions().Contains(toNodeHeightResize)) {
    if (y <= nodeTop + 1) hitInfo.HitPositions.Include(hiUpperSplitter);
    else if (y >= nodeTop + node->NodeHeight - 3) hitInfo.HitPositions.Include(hiLowerSplitter);
  }
  const int64_t cx = x - left, cellRight = right - left;
  const TColumnIndex column = hitInfo.HitColumn;
  const bool mainColumn = column == header_->MainColumn() || !useColumns;
  int64_t indentation = 0;
  if (mainColumn)
    indentation = core_->PaintOptions().Contains(toFixedIndent) ? core_->Indent()
                                                                  : static_cast<int64_t>(core_->Indent()) * IndentLevels(node);
  if (mainColumn && cx < indentation + core_->Margin()) {
    if (core_->PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
        cx >= indentation - core_->Indent()) {
      hitInfo.HitPositions.Include(hiOnItemButton);
      if (cx >= indentation - ButtonWidth) hitInfo.HitPositions.Include(hiOnItemButtonExact);
    } else {
      hitInfo.HitPositions.Include(hiOnItemIndent);
    }
    return;
  }
  if (!mainColumn && core_->MiscOptions().Contains(toReportMode)) return;
  int64_t offset = indentation + core_->Margin();
  // Check boxes: their slot comes before the images.
  if (mainColumn && HasCheckImage(node, column)) {
    offset += CheckImageSize().cx + 2;
    if (cx < offset) {
      hitInfo.HitPositions.Include(hiOnItemCheckbox);
      return;
    }
  }
  if (HasStateImage(node, column)) {
    offset += StateImageSize().cx + 2;
    if (cx < offset) {
      hitInfo.HitPositions.Include(hiOnStateIcon);
      return;
    }
  }
  if (HasNormalImage(node, column)) {
    offset += NormalImageSize().cx + 2;
    if (cx < offset) {
      hitInfo.HitPositions.Include(hiOnNormalIcon);
      return;
    }
  }
  const int64_t w = core_->DoGetNodeWidth(node, column);
  const TAlignment alignment = useColumns ? ColumnAlignment(column) : core_->Alignment();
  if (cellRight - offset < w) {
    hitInfo.HitPositions.Include(hiOnItemLabel);
  } else if (alignment == taRightJustify) {
    hitInfo.HitPositions.Include(cx < cellRight - w ? hiOnItemLeft : hiOnItemLabel);
  } else if (alignment == taCenter) {
    const int64_t start = (cellRight + offset - w) / 2;
    hitInfo.HitPositions.Include(cx < start ? hiOnItemLeft : cx < start + w ? hiOnItemLabel : hiOnItemRight);
  } else {
    hitInfo.HitPositions.Include(cx < offset + w ? hiOnItemLabel : hiOnItemRight);
  }
}

// ---------------------------------------------------------------------------
// Rows

int TLazyTreeView::DetermineLineImage(PLazyNode node, TLineImage& lineImage) {
  TLazyTreeCore& tree = *core_;
  PLazyNode root = tree.RootNode();
  const bool showRoot = tree.PaintOptions().Contains(toShowRoot);
  int selectLevel = 0;
  std::vector<PLazyNode> chain;  // node, parent, ... up to the top-level ancestor
  for (PLazyNode p = node; p && p != root; p = p->Parent) chain.push_back(p);
  for (size_t i = 1; i < chain.size(); ++i)
    if (tree.Selected(chain[i])) ++selectLevel;
  const size_t levels = chain.size() - 1 + (showRoot ? 1 : 0);
  lineImage.assign(levels, ltNone);
  if (!tree.PaintOptions().Contains(toShowTreeLines)) return selectLevel;
  auto nextVisible = [&](PLazyNode n) { return tree.GetNextVisibleSibling(n) != nullptr; };
  auto prevVisible = [&](PLazyNode n) { return tree.GetPreviousVisibleSibling(n) != nullptr; };
  // Entry of the chain's element i (0 = the node itself) in the image.
  auto slot = [&](size_t i) -> int64_t {
    return static_cast<int64_t>(levels) - 1 - static_cast<int64_t>(i);
  };
  const size_t top = chain.size() - 1;  // index of the top-level ancestor
  if (tree.PaintOptions().Contains(toChildrenAbove)) {
    const bool isTop = top == 0;
    const int64_t own = slot(0);
    if (own >= 0 && (!isTop || showRoot)) {
      const bool prev = prevVisible(node), next = nextVisible(node);
      if (prev) lineImage[own] = (!isTop || next) ? ltTopDownRight : ltTopRight;
      else lineImage[own] = (!isTop || next) ? ltBottomRight : ltRight;
    }
    for (size_t i = 1; i < chain.size(); ++i) {
      const int64_t s = slot(i);
      if (s < 0 || (i == top && !showRoot)) continue;
      lineImage[s] = prevVisible(chain[i]) ? ltTopDown : ltNone;
    }
    return selectLevel;
  }
  for (size_t i = 0; i < top; ++i) {
    const int64_t s = slot(i);
    if (i == 0) lineImage[s] = nextVisible(chain[0]) ? ltTopDownRight : ltTopRight;
    else lineImage[s] = nextVisible(chain[i]) ? ltTopDown : ltNone;
  }
  if (showRoot) {
    PLazyNode t = chain[top];
    if (top == 0) {
      const bool first = !prevVisible(t), last = !nextVisible(t);
      lineImage[0] = first && last ? ltRight : first ? ltBottomRight : last ? ltTopRight : ltTopDownRight;
    } else {
      lineImage[0] = nextVisible(t) ? ltTopDown : ltNone;
    }
  }
  return selectLevel;
}


void TLazyTreeView::ComputeVerticalAlignment(PLazyNode node, bool showImages, bool showStateImages, int& vAlign,
                                             int& buttonTop) {
  const int height = static_cast<int>(node->NodeHeight);
  switch (core_->NodeAlignment()) {
    case naFromBottom: vAlign = height - node->Align; break;
    case naFromTop: vAlign = node->Align; break;
    default: {
      int imageHeight = 0;
      if (showImages) imageHeight = NormalImageSize().cy;
      else if (showStateImages) imageHeight = StateImageSize().cy;
      if (imageHeight > 0)
        vAlign = TreeMulDiv(height - imageHeight, node->Align, 100) +
                 imageHeight / 2;
      else if (core_->PaintOptions().Contains(toShowButtons))
        vAlign = TreeMulDiv(height - ButtonHeight, node->Align, 100) +
                 ButtonHeight / 2;
      else
        vAlign = TreeMulDiv(height, node->Align, 100);
    }
  }
  buttonTop = vAlign - ButtonHeight / 2 - (ButtonHeight & 1);
}

PLazyNode TLazyTreeView::PageDownTarget(PLazyNode node) {
  if (!node) return core_->GetLastVisible(nullptr, true);
  int64_t walked = 0;
  for (PLazyNode next = core_->GetNextVisible(node); next && walked + node->NodeHeight < clientHeight_;
       next = core_->GetNextVisible(node)) {
    walked += node->NodeHeight;
    node = next;
  }
  return node;
}

PLazyNode TLazyTreeView::PageUpTarget(PLazyNode node) {
  if (!node) return core_->GetFirstVisible(nullptr, true);
  int64_t walked = 0;
  for (PLazyNode prev = core_->GetPreviousVisible(node); prev && walked + node->NodeHeight < clientHeight_;
       prev = core_->GetPreviousVisible(node)) {
    walked += node->NodeHeight;
    node = prev;
  }
  return node;
}

// ---------------------------------------------------------------------------
// Selection

void TLazyTreeView::SelectRange(PLazyNode startNode, PLazyNode endNode, bool addOnly) {
  TLazyTreeCore& tree = *core_;
  if (!endNode || tree.SelectionLocked) return;
  if (!startNode || !tree.GetFullyVisible(startNode)) {
    PLazyNode p = startNode ? tree.GetPreviousVisible(startNode) : nullptr;
    startNode = p ? p : tree.GetFirstVisible(nullptr, true);
  }
  if (tree.CompareNodeOrder(startNode, endNode, true) > 0) std::swap(startNode, endNode);
  // No update bracket: its end would throw the position cache away.
  TNodeArray nodes;
  for (PLazyNode n = startNode; n; n = tree.GetNextVisible(n)) {
    nodes.push_back(n);
    if (n == endNode) break;
  }
  if (!addOnly) tree.ClearSelection();
  tree.AddNodesToSelection(nodes);
}

void TLazyTreeView::SelectByClick(PLazyNode anchor, PLazyNode newNode, TClickShift shift) {
  TLazyTreeCore& tree = *core_;
  if (shift.Ctrl && shift.Shift) {
    SelectRange(anchor, newNode, true);
  } else if (shift.Ctrl) {
    if (tree.Selected(newNode)) tree.RemoveFromSelection(newNode);
    else tree.AddToSelection(newNode);
  } else if (shift.Shift) {
    if (!anchor) anchor = tree.GetFirst();
    SelectRange(anchor, newNode, false);
  } else if (!tree.Selected(newNode)) {
    tree.AddToSelection(newNode);
  }
  Invalidate();
}

void TLazyTreeView::ClickSelect(const THitInfo& hit, TClickShift shift) {
  TLazyTreeCore& tree = *core_;
  const bool multi = tree.SelectionOptions().Contains(toMultiSelect);
  const bool fullRow = tree.SelectionOptions().Contains(toFullRowSelect);
  const bool nowhere = hit.HitPositions.Contains(hiNowhere);
  const bool labelHit = hit.HitPositions.Intersects({hiOnItemLabel, hiOnNormalIcon, hiOnStateIcon});
  const bool anyHit = labelHit || (fullRow && !nowhere && hit.HitNode);
  PLazyNode node = anyHit ? hit.HitNode : nullptr;
  // A press in free space with multi-selection starts the rubber band.
  if (!node && multi && !tree.SelectionOptions().Contains(toDisableDrawSelection))
    StartRubberBand(hit.HitPoint.X, hit.HitPoint.Y, shift);
  if (!tree.SelectionLocked && ((multi && shift.None() && !anyHit) || (anyHit && (shift.None() || !multi)))) {
    if (node && tree.Selected(node) && tree.SelectedCount() > 1 && shift.None()) {
      tree.ClearSelection();
      tree.AddToSelection(node);
    } else if (!node || !tree.Selected(node)) {
      if (!(nowhere && tree.SelectionOptions().Contains(toAlwaysSelectNode))) tree.ClearSelection();
    }
  }
  if (!node) return;
  PLazyNode lastFocused = tree.FocusedNode();
  // Moving the focus sets an anchor of its own when nothing is selected; a
  // range runs from the anchor the click found.
  PLazyNode anchor = tree.SelectedCount() > 0 ? tree.RangeAnchor() : nullptr;
  TColumnIndex column = hit.HitColumn;
  if (column >= 0 && column != tree.FocusedColumn() && AllowFocus(column)) tree.SetFocusedColumn(column);
  if (node != lastFocused) tree.SetFocusedNode(node);
  if (tree.FocusedNode() != node) return;  // the focus change was refused
  if (!multi || shift.None()) {
    if (!tree.Selected(node)) tree.AddToSelection(node);
  } else {
    SelectByClick(anchor, node, shift);
    // A range's first node took the focus as the first one selected.
    if (tree.FocusedNode() != node) tree.SetFocusedNode(node);
  }
}

TTreeRect TLazyTreeView::RubberBand() const {
  TTreeRect r;
  r.Left = std::min(bandStart_.X, bandEnd_.X);
  r.Right = std::max(bandStart_.X, bandEnd_.X);
  r.Top = std::min(bandStart_.Y, bandEnd_.Y);
  r.Bottom = std::max(bandStart_.Y, bandEnd_.Y);
  return r;
}

void TLazyTreeView::StartRubberBand(int64_t x, int64_t y, TClickShift shift) {
  bandActive_ = true;
  bandCtrl_ = shift.Ctrl;
  bandStart_ = bandEnd_ = {x, y};
  bandSelected_.clear();
}

bool TLazyTreeView::NodeInBand(PLazyNode node, int64_t top, const TTreeRect& band) {
  if (top >= band.Bottom || top + node->NodeHeight <= band.Top) return false;
  TColumnIndex main = header_->MainColumn();
  int64_t cellLeft = 0;
  if (header_->UseColumns() && main >= 0) cellLeft = header_->Columns()[main].ContentLeft();
  const int64_t left = cellLeft + core_->Margin() + static_cast<int64_t>(IndentLevels(node)) * core_->Indent() +
                       ImageSpace(node, main);
  if (core_->SelectionOptions().Contains(toFullRowSelect) ||
      core_->SelectionOptions().Contains(toSimpleDrawSelection))
    return band.Right > left;
  const int64_t right = left + core_->DoGetNodeWidth(node, main);
  return band.Right > left && band.Left < right;
}

bool TLazyTreeView::UpdateRubberBand(int64_t x, int64_t y) {
  if (!bandActive_) return false;
  // Client point to tree coordinates, clamped to the content.
  x = std::clamp<int64_t>(x + EffectiveOffsetX(), 0, std::max<int64_t>(clientWidth_, rangeX_));
  y = std::clamp<int64_t>(y - offsetY_, 0, std::max<int64_t>(clientHeight_, rangeY_));
  if (bandEnd_.X == x && bandEnd_.Y == y) return false;
  bandEnd_ = {x, y};
  TLazyTreeCore& tree = *core_;
  const TTreeRect band = RubberBand();
  std::vector<PLazyNode> inside;
  int64_t top = 0;
  for (PLazyNode n = tree.GetNodeAt(0, band.Top, false, top); n && top < band.Bottom; n = tree.GetNextVisible(n)) {
    if (NodeInBand(n, top, band)) inside.push_back(n);
    top += n->NodeHeight;
  }
  // Nodes the band no longer covers leave; new ones join (or toggle with Ctrl).
  TNodeArray added;
  for (PLazyNode n : bandSelected_)
    if (std::find(inside.begin(), inside.end(), n) == inside.end() && tree.IsLiveNode(n)) {
      if (bandCtrl_ && !tree.Selected(n)) added.push_back(n);
      else if (!bandCtrl_ && tree.Selected(n)) tree.RemoveFromSelection(n);
    }
  for (PLazyNode n : inside)
    if (std::find(bandSelected_.begin(), bandSelected_.end(), n) == bandSelected_.end()) {
      if (bandCtrl_ && tree.Selected(n)) tree.RemoveFromSelection(n);
      else if (!tree.Selected(n)) added.push_back(n);
    }
  tree.AddNodesToSelection(added);
  bandSelected_ = std::move(inside);
  Invalidate();
  return true;
}

void TLazyTreeView::EndRubberBand() {
  if (!bandActive_) return;
  bandActive_ = false;
  bandSelected_.clear();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Animation

void Animate(uint32_t steps, uint32_t duration, const std::function<bool(uint32_t step, uint32_t stepSize)>& callback,
             const std::function<uint32_t()>& tick) {
  if (duration == 0 || steps == 0) return;
  uint32_t stepSize = static_cast<uint32_t>(std::lrint(std::max(1.0, static_cast<double>(steps) / duration)));
  uint32_t remainingTime = duration;
  uint32_t remainingSteps = steps / stepSize;
  uint32_t nextStep = 0;
  while (remainingSteps > 0 && remainingTime > 0) {
    const uint32_t start = tick();
    if (!callback(nextStep, stepSize)) break;
    // Each step takes its share of the time that is left.
    const uint32_t share = remainingTime / remainingSteps;
    while (tick() - start < share) {
    }
    const uint32_t elapsed = tick() - start;
    remainingTime = elapsed >= remainingTime ? 0 : remainingTime - elapsed;
    --remainingSteps;
    while (remainingSteps > 0 && remainingTime / remainingSteps == 0) {
      ++stepSize;
      remainingSteps = remainingTime / stepSize;
    }
    nextStep = steps - remainingSteps;
  }
  callback(0, 0);
}
