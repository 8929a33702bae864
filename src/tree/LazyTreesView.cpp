/*
 * Does the geometry and mouse selection of the tree on top of the core model, which must be handed
 * over through SetCore before nearly any other call. Scroll offsets are zero or negative, so
 * content y is client y minus offsetY_, and the clamp functions hold them within rangeX_ and
 * rangeY_. A press is resolved by GetHitTestInfoAt and acted on by ClickSelect, which may leave
 * pending states in the core; UpdateRubberBand turns a pending band into a drawn one, and
 * FinishClickSelection settles what is still pending at button-up.
 */
#include "tree/LazyTreesView.h"

#include <algorithm>
#include <cmath>

#include "tree/LazyTrees.Utils.h"

TLazyTreeView::TLazyTreeView() : header_(std::make_unique<TLTHeader>(this)) {}

TLazyTreeView::~TLazyTreeView() {
  // The model asks its host (this) about columns while it frees its nodes.
  if (core_) core_->BeforeDestruction();
  // Released here and not with the other members, so that header_ still exists while the nodes are
  // freed.
  core_.reset();
}

void TLazyTreeView::SetCore(std::unique_ptr<TLazyTreeCore> core) { core_ = std::move(core); }

// ---------------------------------------------------------------------------
// Geometry

void TLazyTreeView::SetViewClientSize(int width, int height) {
  clientWidth_ = std::max(width, 0);
  clientHeight_ = std::max(height, 0);
  // Setting the old offsets again clamps them to the new size; a larger client may leave less to
  // scroll.
  SetOffsetXY(offsetX_, offsetY_);
}

// Keeps the offset between clientHeight_ - rangeY_ and 0. With a client of 100 and a range of 300,
// -250 becomes -200; with a range of 60 the lower bound is 40, which the second step brings back
// to 0.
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

void TLazyTreeView::ResetOffsets() { offsetX_ = offsetY_ = 0; }

// Returns whether the clamped offsets moved, so a request past either end reports false once the
// end is reached. The follow-ups are not used at this level, and the qualified call stays with
// this class's own SetOffsetXY.
bool TLazyTreeView::ApplyOffsets(int64_t x, int64_t y, TScrollFollowUps, const void*) {
  const int64_t oldX = offsetX_, oldY = offsetY_;
  TLazyTreeView::SetOffsetXY(x, y);
  return oldX != offsetX_ || oldY != offsetY_;
}

// Distance scrolled from the left edge of the content, as a positive number. Right to left, offset
// 0 shows the right end: with a range of 500 and a client of 200 it gives 300, and offset -300
// gives 0.
int64_t TLazyTreeView::EffectiveOffsetX() {
  if (!RightToLeft()) return -offsetX_;
  return std::max<int64_t>(0, rangeX_ + offsetX_ - clientWidth_);
}

// Client x at which content x 0 lies; subtracting it from a client x gives the content x, as
// GetHitTestInfoAt does.
int64_t TLazyTreeView::ClientOriginX() {
  if (!RightToLeft()) return offsetX_;
  return RightToLeftColumnsOffset() - EffectiveOffsetX();
}

void TLazyTreeView::SetBottomSpace(uint32_t value) {
  if (value == bottomSpace_) return;
  bottomSpace_ = value;
  UpdateVerticalRange();
  UpdateScrollBars(true);
}

// An invalid column, ColumnNone for instance, takes the direction of the tree itself, as does a
// column with coParentBidiMode.
TBiDiMode TLazyTreeView::ColumnBiDiMode(TColumnIndex column) {
  if (!ColumnIsValid(column)) return BiDiMode();
  const TLazyTreeColumn& c = header_->Columns()[column];
  return c.Options().Contains(coParentBidiMode) ? BiDiMode() : c.BiDiMode();
}

void TLazyTreeView::UpdateVerticalRange() {
  PLazyNode root = core_->RootNode();
  // The root's own height is part of its TotalHeight but is no row on screen, so it comes off. A
  // total of 118 with a root height of 18 and a bottom space of 10 gives 110.
  rangeY_ = static_cast<int64_t>(root->TotalHeight) - root->NodeHeight + bottomSpace_;
}

void TLazyTreeView::UpdateRanges() {
  UpdateVerticalRange();
  if (header_->UseColumns()) {
    rangeX_ = header_->Columns().TotalWidth();
  } else {
    // Without columns the rows in view set the range, so it shrinks again
    // when wide rows leave the view or the tree.
    rangeX_ = WidestRowExtent();
  }
  // The ranges may have shrunk, so the offsets are clamped again as the last step.
  SetOffsetXY(offsetX_, offsetY_);
}

// Measures only the rows in view, from the one at the client's top down to its bottom edge, so the
// result depends on the current vertical offset. With no rows it is the margin alone.
int64_t TLazyTreeView::WidestRowExtent() {
  int64_t widest = 0;
  int64_t top = 0;
  for (PLazyNode n = core_->GetNodeAt(0, 0, true, top); n && top < clientHeight_; n = core_->GetNextVisible(n)) {
    // A row is initialized before it is measured, since initialization can change its content and
    // height.
    if (!n->States.Contains(vsInitialized)) core_->InitNode(n);
    const int64_t w = static_cast<int64_t>(IndentLevels(n)) * core_->Indent() + ImageSpace(n, ColumnNone) +
                      core_->DoGetNodeWidth(n, ColumnNone) + core_->DoGetNodeExtraWidth(n, ColumnNone);
    widest = std::max(widest, w);
    top += n->NodeHeight;
  }
  return widest + core_->Margin();
}

PLazyNode TLazyTreeView::TopNode() {
  int64_t top = 0;
  return core_->GetNodeAt(0, 0, true, top);
}

void TLazyTreeView::SetTopNode(PLazyNode node) {
  if (!node || node == core_->RootNode()) return;
  // Collapsed ancestors are opened first, because the display rectangle is wanted for a row that
  // is really shown.
  for (PLazyNode p = node->Parent; p && p != core_->RootNode(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) core_->ToggleNode(p);
  TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false);
  // The rectangle is in client coordinates, so its top is the distance still to scroll: offset -40
  // and top 60 give -100.
  SetOffsetY(offsetY_ - r.Top);
}

// Opens the collapsed ancestors, then scrolls as little as needed, or towards the middle when
// center is set. The result tells whether an offset changed, not whether the node is in view.
bool TLazyTreeView::ScrollIntoView(PLazyNode node, bool center, bool horizontally) {
  if (!node || node == core_->RootNode()) return false;
  for (PLazyNode p = node->Parent; p && p != core_->RootNode(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) core_->ToggleNode(p);
  const int64_t oldX = offsetX_, oldY = offsetY_;
  const bool useColumns = header_->UseColumns();
  const TColumnIndex focusedColumn = core_->FocusedColumn();
  const TColumnIndex column = useColumns && ColumnIsValid(focusedColumn) ? focusedColumn : ColumnNone;
  const TTreeRect r = core_->GetDisplayRect(node, column, false);
  if (r.Top < 0) {
    // A row above the view has a negative top: offset -100 and top -20 give -80, which puts the
    // row at the upper edge.
    SetOffsetY(offsetY_ - r.Top + (center ? clientHeight_ / 2 : 0));
  } else if (r.Bottom > clientHeight_ || center) {
    // A row below the view is lifted by what sticks out: bottom 230 in a client of 200 gives -30.
    // With center its bottom edge goes to the middle, which gives -130.
    int64_t delta = (center ? clientHeight_ / 2 : clientHeight_) - r.Bottom;
    // A row taller than the client shows its top.
    if (!center && r.Bottom - r.Top >= clientHeight_) delta = -r.Top;
    // A row whose content is wider than the view brings the horizontal
    // bar, which takes room at the bottom (a tree without a window
    // measures nothing).
    else if (!useColumns && HandleAllocated()) {
      const TTreeRect content =
          core_->GetDisplayRect(node, ColumnNone, !core_->MiscOptions().Contains(toGridExtensions), true);
      if (content.Right > clientWidth_) delta -= HorizontalBarAllowance();
    }
    SetOffsetY(offsetY_ + delta);
  }
  // The focused column may be invalid here; the column overload then returns without scrolling.
  if (horizontally) ScrollIntoView(focusedColumn, center);
  return oldX != offsetX_ || oldY != offsetY_;
}

// Free room beside columns that are narrower than the header. With a header of 500, a bar of 16
// and a range of 400 the result is 100, or 84 with the bar excluded. If the columns and the bar do
// not fit, it is 0.
int64_t TLazyTreeView::RightToLeftScrollOffset(bool excludeScrollBar) {
  const int bar = VerticalScrollBarWidth();
  const TTreeRect header = TreeHeaderRect();
  const int64_t headerWidth = header.Right - header.Left;
  int64_t result = 0;
  if (headerWidth >= bar + rangeX_) result = headerWidth - rangeX_;
  if (excludeScrollBar) result -= bar;
  return std::max<int64_t>(result, 0);
}

// True means that the column is valid and has been dealt with, even if nothing had to move.
bool TLazyTreeView::ScrollIntoView(TColumnIndex column, bool center) {
  if (!header_->UseColumns() || !ColumnIsValid(column)) return false;
  TLazyTreeColumns& columns = header_->Columns();
  const TLazyTreeColumn& c = columns[column];
  const int64_t effective = EffectiveOffsetX();
  int64_t left = 0, right = 0;
  columns.GetColumnBounds(column, left, right);
  const int fixed = columns.GetVisibleFixedWidth();
  int64_t target = effective;
  if (center) {
    // Bounds are client coordinates, so adding the effective offset gives content coordinates. The
    // column is centred in the part right of the fixed columns: left 300, offset 100, width 80,
    // fixed 50 and client 250 give 400 + 40 - 25 - 125 = 290, and its middle then lies at 150,
    // halfway between 50 and 250.
    target = left + effective + c.Width() / 2 - fixed / 2 - clientWidth_ / 2;
  } else if (!c.Fixed()) {
    // Fixed columns never scroll, so only others are tested: first for sticking out on the right,
    // then for hiding under the fixed area on the left.
    if (right > clientWidth_) target = effective + (right - clientWidth_);
    else if (left < fixed) target = effective - (fixed - left);
  }
  // Turns the target back into a stored offset. The right-to-left form is EffectiveOffsetX solved
  // for offsetX_: client 200, target 300 and range 500 give 0.
  if (target != effective) SetOffsetX(RightToLeft() ? clientWidth_ + target - rangeX_ : -target);
  return true;
}

PLazyNode TLazyTreeView::BottomNode() {
  int64_t top = 0;
  // The last pixel row of the client is clientHeight_ - 1; the height itself would already lie
  // below it.
  return core_->GetNodeAt(0, clientHeight_ - 1, true, top);
}

void TLazyTreeView::SetBottomNode(PLazyNode node) {
  if (!node || node == core_->RootNode()) return;
  for (PLazyNode p = node->Parent; p && p != core_->RootNode(); p = p->Parent)
    if (!p->States.Contains(vsExpanded)) core_->ToggleNode(p);
  // What is missing between the row's bottom and the client's bottom is added to the offset:
  // bottom 260 in a client of 200 scrolls by -60.
  const TTreeRect r = core_->GetDisplayRect(node, ColumnNone, false);
  // The bars follow; the window's bits are not moved, so it repaints.
  if (ApplyOffsets(offsetX_, offsetY_ + clientHeight_ - r.Bottom, {sfuRepaintScrollBars, sfuUpdateNCArea}))
    Invalidate();
}

// Number of indentation steps before the node's content. A node on level 2 has 3 with toShowRoot
// and 2 without; null and the root have 0.
int TLazyTreeView::IndentLevels(PLazyNode node) {
  if (!node || node == core_->RootNode()) return 0;
  return static_cast<int>(core_->GetNodeLevel(node)) + (core_->PaintOptions().Contains(toShowRoot) ? 1 : 0);
}

void TLazyTreeView::TreeMainColumnFollow(TColumnIndex column) {
  // With toExtendedFocus the user picks the focused column, so it must not follow the main column.
  if (!core_->SelectionOptions().Contains(toExtendedFocus)) core_->StoreFocusedColumn(column);
}

// Width taken by the images before the text, with 2 pixels after each image.
// HitPositionLeftToRight adds up the same slots one by one, so a change here must be made there
// too.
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
  // An image list without width counts as no check box, so it takes no space and cannot be hit.
  // With columns, only the main column carries the box.
  return node && node->CheckType != ctNone && core_->MiscOptions().Contains(toCheckSupport) &&
         (!header_->UseColumns() || column == header_->MainColumn()) && CheckImageSize().cx > 0;
}

// Centres the button in the last indentation step. With an indent of 18 and a button 10 wide the
// base is 4, so three levels give 4 + 36 + 1 = 41 and a fixed indent gives 5. With 0 levels the
// result is -13, left of the content.
int TLazyTreeView::ButtonX(int levels) const {
  const int base = static_cast<int>(std::lrint((core_->Indent() - ButtonWidth) / 2.0));
  if (core_->PaintOptions().Contains(toFixedIndent)) return base + 1;
  return base + (levels - 1) * core_->Indent() + 1;
}

// ---------------------------------------------------------------------------
// Hit testing

void TLazyTreeView::GetHitTestInfoAt(int64_t x, int64_t y, bool relative, THitInfo& hitInfo) {
  // Starts from an empty result, so nothing of an earlier test survives in the caller's structure.
  hitInfo = THitInfo();
  if (x < 0) hitInfo.HitPositions.Include(hiToLeft);
  else if (x > std::max<int64_t>(rangeX_, clientWidth_)) hitInfo.HitPositions.Include(hiToRight);
  // The outside flags are judged on the point as it was passed, before scrolling is taken out
  // below.
  if (y < 0) hitInfo.HitPositions.Include(hiAbove);
  else if (y > std::max<int64_t>(rangeY_, clientHeight_)) hitInfo.HitPositions.Include(hiBelow);
  const bool useColumns = header_->UseColumns();
  if (relative) {
    // The fixed area does not scroll, but right to left it moves with the columns.
    if (!useColumns || x >= header_->Columns().GetVisibleFixedWidth()) x -= ClientOriginX();
    else x -= RightToLeftColumnsOffset();
    y -= offsetY_;
  }
  hitInfo.HitPoint = {x, y};
  // Outside the tree neither node nor column is looked up; the caller gets the flags and the
  // converted point only.
  if (!hitInfo.HitPositions.Empty()) return;

  int64_t nodeTop = 0;
  hitInfo.HitNode = core_->GetNodeAt(x, y, false, nodeTop);
  PLazyNode node = hitInfo.HitNode;
  // Initialized before its states are read, since the button test depends on vsHasChildren.
  if (node && !node->States.Contains(vsInitialized)) core_->InitNode(node);

  int64_t left = 0, right = 0;
  if (useColumns) {
    TLazyTreeColumns& columns = header_->Columns();
    // Hit tests here run in content coordinates: no scroll offset again.
    hitInfo.HitColumn = columns.ColumnAndBoundsAt({x, 0}, left, right, false);
    if (hitInfo.HitColumn >= 0 && node && core_->AutoOptions().Contains(toAutoSpanColumns)) {
      // An empty cell belongs to the nearest filled column before it, so the hit moves there and
      // the left edge with it. If all columns before it are empty too, the first visible one is
      // kept.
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
  // A point beside all columns counts as nowhere, even when a row lies at that height; HitNode
  // stays filled in.
  if (!node || hitInfo.HitColumn == ColumnInvalid) {
    hitInfo.HitPositions.Include(hiNowhere);
    return;
  }
  hitInfo.HitPositions = {hiOnItem};
  if (core_->MiscOptions().Contains(toNodeHeightResize)) {
    // The upper splitter is the row's first two pixels, the lower one its last three: with a
    // height of 20 these are 0 to 1 and 17 to 19. The flags come on top of the cell's own.
    if (y <= nodeTop + 1) hitInfo.HitPositions.Include(hiUpperSplitter);
    else if (y >= nodeTop + node->NodeHeight - 3) hitInfo.HitPositions.Include(hiLowerSplitter);
  }
  // From here on x counts from the cell's left edge, so the right edge equals the cell's width.
  const int64_t cellRight = right - left;
  const TColumnIndex column = hitInfo.HitColumn;
  const TAlignment alignment = useColumns ? ColumnAlignment(column) : core_->Alignment();
  if ((useColumns ? ColumnBiDiMode(column) : BiDiMode()) != bdLeftToRight)
    HitPositionRightToLeft(hitInfo, x - left, cellRight, alignment);
  else
    HitPositionLeftToRight(hitInfo, x - left, cellRight, alignment);
}

// x and right count from the cell's left edge. In a cell 100 wide, x 95 is tested as 4, so it
// falls into the indentation, which is painted on the right.
void TLazyTreeView::HitPositionRightToLeft(THitInfo& hitInfo, int64_t x, int64_t right, TAlignment alignment) {
  // The cell is painted as its left-to-right self mirrored (indentation and
  // images from the right, the alignment turned round): the mirrored point
  // hits what its mirror image holds.
  HitPositionLeftToRight(hitInfo, right - 1 - x, right, alignment);
}

// Walks the cell from left to right through indentation, check box, state image, normal image and
// text. Offset is the end of the slots passed so far, and the first slot that ends beyond cx wins.
void TLazyTreeView::HitPositionLeftToRight(THitInfo& hitInfo, int64_t cx, int64_t cellRight, TAlignment alignment) {
  PLazyNode node = hitInfo.HitNode;
  const bool useColumns = header_->UseColumns();
  const TColumnIndex column = hitInfo.HitColumn;
  const bool mainColumn = column == header_->MainColumn() || !useColumns;
  int64_t indentation = 0;
  if (mainColumn)
    indentation = core_->PaintOptions().Contains(toFixedIndent) ? core_->Indent()
                                                                  : static_cast<int64_t>(core_->Indent()) * IndentLevels(node);
  if (mainColumn && cx < indentation + core_->Margin()) {
    // The button's zone is the last indentation step plus the margin. With three levels of 18 and
    // a margin of 4, cx 36 to 57 is the button and anything less is indentation. A node without
    // children has indentation only.
    if (core_->PaintOptions().Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
        cx >= indentation - core_->Indent()) {
      hitInfo.HitPositions.Include(hiOnItemButton);
      if (cx >= indentation - ButtonWidth) hitInfo.HitPositions.Include(hiOnItemButtonExact);
    } else {
      hitInfo.HitPositions.Include(hiOnItemIndent);
    }
    return;
  }
  // In report mode the other columns are not examined further, so hiOnItem stays their only cell
  // flag.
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
  // Text wider than the room left fills it, so there is no free space beside the label, whatever
  // the alignment.
  if (cellRight - offset < w) {
    hitInfo.HitPositions.Include(hiOnItemLabel);
  } else if (alignment == taRightJustify) {
    // Right-aligned text ends at the cell's edge: in a cell of 200 with text 60 wide, the label
    // begins at 140.
    hitInfo.HitPositions.Include(cx < cellRight - w ? hiOnItemLeft : hiOnItemLabel);
  } else if (alignment == taCenter) {
    // Centred between the images and the cell's edge: offset 20, edge 200 and width 60 give a
    // start of 80, so 80 to 139 is the label.
    const int64_t start = (cellRight + offset - w) / 2;
    hitInfo.HitPositions.Include(cx < start ? hiOnItemLeft : cx < start + w ? hiOnItemLabel : hiOnItemRight);
  } else {
    hitInfo.HitPositions.Include(cx < offset + w ? hiOnItemLabel : hiOnItemRight);
  }
}

// ---------------------------------------------------------------------------
// Rows

int TLazyTreeView::DetermineLineImage(PLazyNode node, TLineImage& lineImage) {
  // Fills lineImage with one entry for each indentation step, outermost first and the node's own
  // last, and returns the number of selected ancestors. The node must lie below the root, because
  // the sizes below rely on a chain with at least one element.
  TLazyTreeCore& tree = *core_;
  PLazyNode root = tree.RootNode();
  const bool showRoot = tree.PaintOptions().Contains(toShowRoot);
  int selectLevel = 0;
  std::vector<PLazyNode> chain;  // node, parent, ... up to the top-level ancestor
  for (PLazyNode p = node; p && p != root; p = p->Parent) chain.push_back(p);
  for (size_t i = 1; i < chain.size(); ++i)
    if (tree.Selected(chain[i])) ++selectLevel;
  // The top-level step exists only with toShowRoot: a node with two ancestors gets three entries
  // with it and two without.
  const size_t levels = chain.size() - 1 + (showRoot ? 1 : 0);
  lineImage.assign(levels, ltNone);
  const TLTPaintOptions paint = tree.PaintOptions();
  // Without lines the entries stay ltNone, but their number and the selection level are still
  // valid for the caller.
  if (!paint.Contains(toShowTreeLines) || (paint.Contains(toHideTreeLinesIfThemed) && tree.HasState(tsUseThemes)))
    return selectLevel;
  // Under the explorer theme a node with children shows its glyph alone.
  struct TExplorerGlyph {
    TLazyTreeCore& Tree;
    PLazyNode Node;
    TLineImage& Image;
    // Done in a destructor so that it follows each of the returns below, after the image has been
    // filled.
    ~TExplorerGlyph() {
      if (!Image.empty() && Tree.HasState(tsUseExplorerTheme) && Tree.HasChildren(Node)) Image.back() = ltNone;
    }
  } explorerGlyph{tree, node, lineImage};
  auto nextVisible = [&](PLazyNode n) { return tree.GetNextVisibleSibling(n) != nullptr; };
  auto prevVisible = [&](PLazyNode n) { return tree.GetPreviousVisibleSibling(n) != nullptr; };
  // Entry of the chain's element i (0 = the node itself) in the image.
  auto slot = [&](size_t i) -> int64_t {
    // Signed on purpose: without toShowRoot the top-level ancestor has no entry and its slot is
    // -1.
    return static_cast<int64_t>(levels) - 1 - static_cast<int64_t>(i);
  };
  const size_t top = chain.size() - 1;  // index of the top-level ancestor
  if (tree.PaintOptions().Contains(toChildrenAbove)) {
    const bool isTop = top == 0;
    const int64_t own = slot(0);
    if (own >= 0 && (!isTop || showRoot)) {
      // Children stand above their parent here, so a child's line always runs on downwards to it.
      // Only a top-level node needs a next sibling for that.
      const bool prev = prevVisible(node), next = nextVisible(node);
      if (prev) lineImage[own] = (!isTop || next) ? ltTopDownRight : ltTopRight;
      else lineImage[own] = (!isTop || next) ? ltBottomRight : ltRight;
    }
    for (size_t i = 1; i < chain.size(); ++i) {
      const int64_t s = slot(i);
      if (s < 0 || (i == top && !showRoot)) continue;
      // Between an ancestor and its previous sibling lie the ancestor's children, so the line
      // passes this row only if there is such a sibling.
      lineImage[s] = prevVisible(chain[i]) ? ltTopDown : ltNone;
    }
    return selectLevel;
  }
  // Children stand below their parent: the node's line goes on down only if a sibling follows, and
  // an ancestor's line passes this row only if that ancestor has a next sibling. The top-level
  // entry is handled apart.
  for (size_t i = 0; i < top; ++i) {
    const int64_t s = slot(i);
    if (i == 0) lineImage[s] = nextVisible(chain[0]) ? ltTopDownRight : ltTopRight;
    else lineImage[s] = nextVisible(chain[i]) ? ltTopDown : ltNone;
  }
  if (showRoot) {
    PLazyNode t = chain[top];
    if (top == 0) {
      const bool first = !prevVisible(t), last = !nextVisible(t);
      // No line comes from above the first top-level node or goes below the last one; a lone node
      // is left with its horizontal stroke.
      lineImage[0] = first && last ? ltRight : first ? ltBottomRight : last ? ltTopRight : ltTopDownRight;
    } else {
      lineImage[0] = nextVisible(t) ? ltTopDown : ltNone;
    }
  }
  return selectLevel;
}


void TLazyTreeView::ComputeVerticalAlignment(PLazyNode node, bool showImages, bool showStateImages, int& vAlign,
                                             int& buttonTop) {
  // vAlign becomes the height within the row on which images and button are centred. For the two
  // absolute alignments node->Align is a pixel distance, otherwise a percentage.
  const int height = static_cast<int>(node->NodeHeight);
  switch (core_->NodeAlignment()) {
    case naFromBottom: vAlign = height - node->Align; break;
    case naFromTop: vAlign = node->Align; break;
    default: {
      int imageHeight = 0;
      if (showImages) imageHeight = NormalImageSize().cy;
      else if (showStateImages) imageHeight = StateImageSize().cy;
      // The percentage applies to the space that the image leaves free, and half the image leads
      // to its centre. A row of 40 with an image of 16 and Align 50 gives 12 + 8 = 20.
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
  // An odd button height shifts the top up by one more pixel: height 9 at centre 20 gives 20 - 4 -
  // 1 = 15.
  buttonTop = vAlign - ButtonHeight / 2 - (ButtonHeight & 1);
}

// Walks down while the rows passed still leave room in the client. With rows of 20 and a client of
// 100 it moves four rows, so the old row stays in view. Without a node it gives the last visible
// one; at the end of the tree it stays put.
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

// The same walk upwards, with the first visible node as the answer when there is none to start
// from.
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
  LT_ASSERT(endNode, L"EndNode must not be nil!");
  if (tree.SelectionLocked) return;
  // A start hidden in a collapsed branch cannot bound a visible range, so the visible node before
  // it stands in, or else the first visible one.
  if (!startNode || !tree.GetFullyVisible(startNode)) {
    PLazyNode p = startNode ? tree.GetPreviousVisible(startNode) : nullptr;
    startNode = p ? p : tree.GetFirstVisible(nullptr, true);
  }
  if (!startNode) return;
  PLazyNode first = startNode, last = endNode;
  // The anchor may lie below the clicked node; the walk only goes forward, so the ends are put in
  // order first.
  if (tree.CompareNodeOrder(first, last, true) > 0) std::swap(first, last);
  // No update bracket: its end would throw the position cache away.
  tree.ClearScratchNodeList();
  for (PLazyNode n = first; n; n = tree.GetNextVisible(n)) {
    tree.AddToScratchNodeList(n);
    if (n == last) break;
  }
  // Read before the selection changes, because the range must not move the anchor. It is put back
  // only if the node still lives and is selected.
  PLazyNode anchor = tree.RangeAnchor();
  if (!addOnly) tree.ClearSelection();
  if (tree.tempNodeCount_ > 0) tree.AddToSelection(tree.tempNodeCache_, tree.tempNodeCount_, false);
  tree.ClearScratchNodeList();
  if (anchor && tree.IsLiveNode(anchor) && tree.Selected(anchor)) tree.rangeAnchor_ = anchor;
}

// Ctrl with Shift adds the range from the anchor to the selection, Shift alone replaces the
// selection by it, and Ctrl alone toggles the node. ClickSelect calls this after the focus has
// moved.
void TLazyTreeView::SelectByClick(PLazyNode lastFocused, PLazyNode newNode, TClickShift shift, bool dragPending) {
  (void)lastFocused;
  TLazyTreeCore& tree = *core_;
  if (shift.Ctrl && shift.Shift) {
    SelectRange(tree.RangeAnchor(), newNode, true);
  } else if (shift.Ctrl) {
    // With toSiblingSelectConstraint the anchor stays where it was, even on a Ctrl click.
    if (!tree.SelectionOptions().Contains(toSiblingSelectConstraint)) tree.rangeAnchor_ = newNode;
    // A drag may still take the node: it toggles at button-up.
    if (dragPending) tree.DoStateChange({tsToggleFocusedSelection});
    else if (tree.Selected(newNode)) tree.RemoveFromSelection(newNode);
    else tree.AddToSelection(newNode);
  } else if (shift.Shift) {
    // Without an anchor the range begins at the tree's first node.
    if (!tree.RangeAnchor()) tree.rangeAnchor_ = tree.GetFirst();
    SelectRange(tree.RangeAnchor(), newNode, false);
  } else {
    if (!tree.Selected(newNode)) {
      tree.AddToSelection(newNode);
      InvalidateNode(newNode);
    }
    tree.rangeAnchor_ = newNode;
    // At most one row has changed, so the repaint of the whole tree below is skipped.
    return;
  }
  Invalidate();
}

// Sorts a hit into label or cell, never both; with Alt it is neither. A cell hit needs
// toFullRowSelect, or toGridExtensions with a real column, and buttons and check boxes are left
// out.
void TLazyTreeView::ClassifyClick(const THitInfo& hit, bool alt, bool& labelHit, bool& cellHit) {
  const THitPositions& pos = hit.HitPositions;
  const TLTSelectionOptions selection = core_->SelectionOptions();
  labelHit = !alt && !selection.Contains(toSimpleDrawSelection) && pos.Intersects({hiOnItemLabel, hiOnNormalIcon});
  cellHit = !alt && !labelHit && hit.HitNode && !pos.Intersects({hiOnItemButton, hiOnItemCheckbox, hiNowhere}) &&
            (selection.Contains(toFullRowSelect) ||
             (core_->MiscOptions().Contains(toGridExtensions) && hit.HitColumn > ColumnNone));
}

TColumnIndex TLazyTreeView::ClickColumn(const THitInfo& hit) {
  const TColumnIndex focused = core_->FocusedColumn();
  // A click beside the label leaves the focused column alone unless whole rows or grid cells react
  // to clicks.
  if (!hit.HitPositions.Contains(hiOnItemLabel) && !core_->SelectionOptions().Contains(toFullRowSelect) &&
      !core_->MiscOptions().Contains(toGridExtensions))
    return focused;
  const TColumnIndex column =
      core_->SelectionOptions().Contains(toExtendedFocus) ? hit.HitColumn : header_->MainColumn();
  return AllowFocus(column) ? column : focused;
}

// Handles a press in a fixed order: decide what is hit, set the pending states, reduce the
// selection, then move the focus and select. The pending states are resolved later by
// UpdateRubberBand or FinishClickSelection.
void TLazyTreeView::ClickSelect(const THitInfo& hit, TClickShift shift) {
  TLazyTreeCore& tree = *core_;
  const TLTSelectionOptions selection = tree.SelectionOptions();
  const TLTMiscOptions misc = tree.MiscOptions();
  const bool nowhere = hit.HitPositions.Contains(hiNowhere);
  const bool alt = shift.Alt;
  bool labelHit = false, cellHit = false;
  ClassifyClick(hit, alt, labelHit, cellHit);
  // Alt only chooses the rubber band; the selection sees the other keys.
  shift.Alt = false;
  const bool anyHit = labelHit || cellHit;
  const bool multi = selection.Contains(toMultiSelect);
  const bool none = shift.None();
  // Taken before anything below changes the selection, since the later decisions depend on how the
  // node stood at the press.
  const bool nodeSelected = anyHit && tree.Selected(hit.HitNode);
  const bool fullRowDrag = multi && !selection.Contains(toDisableDrawSelection)
                               ? misc.Contains(toFullRowDrag) && cellHit && nodeSelected
                               : misc.Contains(toFullRowDrag);
  // A drag the press started is pending now (the drag start sees the press first).
  const bool autoDrag = tree.TreeStates().Intersects({tsOLEDragPending, tsVCLDragPending});
  PLazyNode node = anyHit ? hit.HitNode : nullptr;

  // 1. The level later selections are held to.
  if ((tree.RootNodeCount() > 0 && none) || tree.SelectedCount() == 0) {
    PLazyNode levelNode = hit.HitNode ? hit.HitNode : tree.GetLastVisible();
    // An empty tree gives -1. Free space takes the level of the last visible node.
    tree.lastSelectionLevel_ = levelNode ? static_cast<int32_t>(tree.GetNodeLevel(levelNode)) : -1;
  }
  // 2. A press on a node of a multi-selection that may be dragged keeps the
  // others until button-up.
  bool pendingClear = false;
  if (multi && none && anyHit && autoDrag && nodeSelected && !tree.SelectionLocked) {
    tree.DoStateChange({tsClearPending});
    pendingClear = true;
  }
  // 3. Free space (or a row beside its label) starts a pending rubber band.
  if (!selection.Contains(toDisableDrawSelection) && !labelHit && !fullRowDrag && multi) {
    CaptureMouse();
    tree.DoStateChange({tsDrawSelPending});
    drawSelShift_ = shift;
    // The band starts as a single point in content coordinates, so scrolling during the drag does
    // not move its origin.
    newSelRect_ = {hit.HitPoint.X, hit.HitPoint.Y, hit.HitPoint.X, hit.HitPoint.Y};
    lastSelRect_ = {};
  }
  // 4. The selection is reduced at once.
  if (!tree.SelectionLocked) {
    // The selection shrinks on a plain click into free space that could start a band, or on a hit
    // that either needs no modifier or cannot multi-select. A selected node is spared while a drag
    // or a popup menu may still want the whole selection.
    const bool reduce = (multi && none && !anyHit && !fullRowDrag) ||
                        (anyHit && (!nodeSelected || !(autoDrag || ClickMayShowPopupMenu(hit.HitNode, hit.HitColumn,
                                                                                          hit.HitPoint))) &&
                         (none || !multi));
    // Holds by construction: a pending clear needs a selected node and a drag, and just that pair
    // makes both halves of reduce false.
    LT_ASSERT(!(reduce && pendingClear), L"Pending and direct clearance are mutual exclusive!");
    if (reduce) {
      const bool altOnMain = alt && hit.HitNode && !nowhere && hit.HitColumn == MainColumn();
      // The node hit is to remain as the only one, so the array is emptied and the node put back,
      // without deselecting it in between.
      if (nodeSelected || altOnMain) {
        PLazyNode only = hit.HitNode;
        const bool many = tree.SelectedCount() > 1;
        tree.ClearSelectionArray();
        tree.InsertIntoSelection(only, true);
        if (many) {
          Invalidate();
          // Reported only if other nodes dropped out; a selection of one node is the same as
          // before.
          tree.Change(nullptr);
        } else {
          InvalidateNode(only);
        }
      } else if (!(nowhere && selection.Contains(toAlwaysSelectNode))) {
        tree.ClearSelection();
      }
    }
  }
  // 6. Focus and selection of the node hit.
  if (!node) return;
  PLazyNode lastFocused = tree.FocusedNode();
  const TColumnIndex column = ClickColumn(hit);
  // OnFocusChanging style veto: on refusal neither column nor focus moves, but the reduction above
  // stands.
  if (!tree.DoFocusChanging(lastFocused, node, tree.FocusedColumn(), column)) return;
  const bool columnChanged = UseColumns() && column != tree.FocusedColumn();
  if (columnChanged) {
    if (lastFocused) InvalidateNode(lastFocused);
    tree.focusedColumn_ = column;
    InvalidateNode(node);
  }
  const bool nodeChanged = node != lastFocused;
  // Moving the focus anchors an empty selection at the new node; a range
  // runs from the anchor the click found (none: the first node).
  PLazyNode anchor = tree.SelectedCount() > 0 ? tree.RangeAnchor() : nullptr;
  if (nodeChanged) tree.MoveFocusTo(node, false);
  if (tree.FocusedNode() != node) return;  // the focus change was refused
  if (multi && !none) tree.rangeAnchor_ = anchor;
  // A plain click, or any click without multi-selection, selects just this node; modifier clicks
  // go to SelectByClick.
  if (!multi || none) {
    if (none) tree.rangeAnchor_ = node;
    if (!tree.Selected(node)) tree.AddToSelection(node);
  } else {
    SelectByClick(lastFocused, node, shift, autoDrag);
  }
  if (nodeChanged || columnChanged) {
    ScrollIntoView(node, selection.Contains(toCenterScrollIntoView),
                   !tree.AutoOptions().Contains(toDisableAutoscrollOnFocus) && !selection.Contains(toFullRowSelect));
    tree.DoFocusChange(node, tree.FocusedColumn());
  }
}

// Settles at button-up what the press left open. The toggle flag is read first, because it is
// cleared together with the band states.
void TLazyTreeView::FinishClickSelection(const THitInfo& hit) {
  TLazyTreeCore& tree = *core_;
  const bool toggle = tree.HasState(tsToggleFocusedSelection);
  if (IsMouseSelecting() || toggle) {
    tree.DoStateChange({}, {tsDrawSelPending, tsDrawSelecting, tsToggleFocusedSelection});
    Invalidate();
  }
  PLazyNode focused = tree.FocusedNode();
  if (tree.HasState(tsClearPending)) {
    // No drag followed: the press's node is the selection now.
    const bool wasSelected = tree.Selected(focused);
    // The press spared the other nodes for a drag; now they go, and the focused node comes back
    // only if it was selected.
    tree.ClearSelection();
    if (focused && wasSelected) tree.AddToSelection(focused);
    tree.DoStateChange({}, {tsClearPending});
  }
  // The toggle counts only if the button is released over the focused node; moving off it cancels
  // the toggle.
  if (toggle && focused && hit.HitNode == focused) {
    // With toAlwaysSelectNode the last selected node cannot be toggled off.
    if (!tree.Selected(focused)) tree.AddToSelection(focused);
    else if (!(tree.SelectionOptions().Contains(toAlwaysSelectNode) && tree.SelectedCount() == 1))
      tree.RemoveFromSelection(focused);
    InvalidateNode(focused);
  }
}

// Can be asked before SetCore has supplied a core; the answer is then false.
bool TLazyTreeView::IsMouseSelecting() const {
  return core_ && core_->TreeStates().Intersects({tsDrawSelPending, tsDrawSelecting});
}

// newSelRect_ keeps the press point in Left and Top and the moving corner in Right and Bottom, so
// the sides may be swapped; this returns them in order.
TTreeRect TLazyTreeView::RubberBand() const {
  TTreeRect r;
  r.Left = std::min(newSelRect_.Left, newSelRect_.Right);
  r.Right = std::max(newSelRect_.Left, newSelRect_.Right);
  r.Top = std::min(newSelRect_.Top, newSelRect_.Bottom);
  r.Bottom = std::max(newSelRect_.Top, newSelRect_.Bottom);
  return r;
}

void TLazyTreeView::StartRubberBand(int64_t x, int64_t y, TClickShift shift) {
  // The fixed columns do not scroll, so a point over them takes no horizontal offset.
  const int64_t tx = x + (UseColumns() && x < header_->Columns().GetVisibleFixedWidth() ? 0 : EffectiveOffsetX());
  const int64_t ty = y - offsetY_;
  core_->DoStateChange({tsDrawSelPending});
  drawSelShift_ = shift;
  newSelRect_ = {tx, ty, tx, ty};
  lastSelRect_ = {};
}

// Moves the free corner of the band and keeps the previous rectangle for HandleDrawSelection to
// compare with. False means that nothing changed or no band is being drawn.
bool TLazyTreeView::UpdateSelectionRect(int64_t x, int64_t y) {
  if (!core_->HasState(tsDrawSelecting)) return false;
  lastSelRect_ = newSelRect_;
  x = std::clamp<int64_t>(x + EffectiveOffsetX(), 0, std::max<int64_t>(clientWidth_, rangeX_));
  // The clamp keeps the corner inside the content when the mouse leaves the window: with offset
  // -100, y 30 gives 130 and y -150 gives 0.
  y = std::clamp<int64_t>(y - offsetY_, 0, std::max<int64_t>(clientHeight_, rangeY_));
  newSelRect_.Right = x;
  newSelRect_.Bottom = y;
  return lastSelRect_ != newSelRect_;
}

// Positive when node2 lies deeper than node1, so it can be added to node1's indentation to get
// node2's.
int TLazyTreeView::LevelDistance(PLazyNode node1, PLazyNode node2) const {
  LT_ASSERT(node1 && node2, L"Both nodes must be Assigned.");
  return static_cast<int>(core_->GetNodeLevel(node2)) - static_cast<int>(core_->GetNodeLevel(node1));
}

// Compares the old and the new band row by row and touches only nodes that entered or left it.
// Nodes to deselect are removed at once, nodes to select go to the scratch list, which the caller
// must clear before and apply after. Returns whether either happened.
bool TLazyTreeView::CollectBandNodes(TColumnIndex mainColumn, int64_t nodeLeft, int64_t nodeRight,
                                     TAlignment alignment, const TTreeRect& oldRect, const TTreeRect& newRect,
                                     bool rightToLeft) {
  TLazyTreeCore& tree = *core_;
  const TLTSelectionOptions selection = tree.SelectionOptions();
  // Right to left only toSimpleDrawSelection tests the rows alone.
  const bool simple = selection.Contains(toSimpleDrawSelection) ||
                      (!rightToLeft && selection.Contains(toFullRowSelect));
  const bool ctrl = drawSelShift_.Ctrl;
  const bool withColumns = UseColumns();
  const int64_t total = withColumns ? header_->Columns().TotalWidth() : 0;
  if (rightToLeft) {
    // Mirrored: a left-aligned cell reads from the right.
    if (alignment == taLeftJustify) alignment = taRightJustify;
    else if (alignment == taRightJustify) alignment = taLeftJustify;
  }
  // Rows that only the old band covered must be visited as well, or they would stay selected after
  // the band shrinks.
  const int64_t top = std::min(oldRect.Top, newRect.Top), bottom = std::max(oldRect.Bottom, newRect.Bottom);
  int64_t nodeTop = 0;
  PLazyNode node = tree.GetNodeAt(0, top, false, nodeTop);
  PLazyNode previous = nullptr;
  int levels = 0;
  bool changed = false;
  for (; node && nodeTop < bottom; previous = node, nodeTop += node->NodeHeight, node = tree.GetNextVisible(node)) {
    // Follows the depth from row to row, which saves counting the parents of each: three levels
    // and a row one deeper give four.
    levels = previous && !tree.PaintOptions().Contains(toFixedIndent) ? levels + LevelDistance(previous, node)
                                                                       : IndentLevels(node);
    if (tree.PaintOptions().Contains(toFixedIndent)) levels = 1;
    const int64_t indent = static_cast<int64_t>(levels) * tree.Indent() + tree.Margin();
    // The node's edge after the indentation, and where its content starts
    // after the check, normal and state images.
    const int64_t edge = rightToLeft ? nodeRight - indent : nodeLeft + indent;
    const int64_t images = ImageSpace(node, mainColumn);
    auto inside = [&](const TTreeRect& r) {
      // A rectangle without any extent holds no node; this is the state of the old band on the
      // first step.
      if (r.Right <= r.Left && r.Bottom <= r.Top) return false;
      // Touching edges do not count: a row from 20 to 40 is outside a band that begins at 40.
      const bool rows = nodeTop < r.Bottom && nodeTop + node->NodeHeight > r.Top;
      if (!rows) return false;
      if (simple) {
        if (rightToLeft) return true;
        // The band has to reach past the indentation, and with columns it must begin before their
        // right end.
        return r.Right > edge && (!withColumns || r.Left < total);
      }
      int64_t start = rightToLeft ? edge - images : edge + images;
      int64_t bound = rightToLeft ? nodeLeft : nodeRight;
      if (tree.AutoOptions().Contains(toAutoSpanColumns) && withColumns && header_->Columns().IsValidColumn(mainColumn)) {
        // The content runs on over empty neighbours in reading order.
        TLazyTreeColumns& columns = header_->Columns();
        for (TColumnIndex c = rightToLeft ? columns.GetPreviousVisibleColumn(mainColumn)
                                          : columns.GetNextVisibleColumn(mainColumn);
             c >= 0 && tree.IsCellEmpty(node, c);
             c = rightToLeft ? columns.GetPreviousVisibleColumn(c) : columns.GetNextVisibleColumn(c))
          bound += rightToLeft ? -columns[c].Width() : columns[c].Width();
      }
      int64_t contentLeft, contentRight;
      // The text is measured only if its width can matter. For left-aligned text, a band that
      // begins left of the content overlaps it as soon as its right edge passes the start, however
      // wide the text is.
      const bool measured =
          alignment != taLeftJustify || (rightToLeft ? start > oldRect.Right || start > newRect.Right
                                                     : start < oldRect.Left || start < newRect.Left);
      if (rightToLeft) std::swap(start, bound);  // start is now the left bound, bound the right
      if (measured) {
        const int64_t w = tree.DoGetNodeWidth(node, mainColumn);
        if (alignment == taLeftJustify) {
          contentLeft = start;
          contentRight = start + w;
        } else if (alignment == taCenter) {
          // Centred text between start 20 and bound 200 with width 60 lies from 80 to 140.
          contentLeft = start + (bound - start - w) / 2;
          contentRight = contentLeft + w;
        } else {
          contentLeft = bound - w;
          contentRight = bound;
        }
      } else {
        contentLeft = start;
        contentRight = bound;
      }
      return contentLeft < r.Right && contentRight > r.Left;
    };
    const bool inOld = inside(oldRect), inNew = inside(newRect);
    // In both bands or in neither: the node keeps its state, so a selection outside the band is
    // left alone.
    if (inOld == inNew) continue;
    // With Ctrl each crossing of the band's edge flips the node, so one that enters and leaves
    // again ends as it began. Without Ctrl, leaving deselects and entering selects.
    if (ctrl ? tree.Selected(node) : !inNew) {
      if (tree.Selected(node)) {
        tree.DeleteFromSelection(node);
        changed = true;
      }
    } else if (!tree.Selected(node)) {
      tree.AddToScratchNodeList(node);
      changed = true;
    }
  }
  return changed;
}

// Works from the rectangles UpdateSelectionRect has stored, not from the point passed in, so it
// must run after it.
bool TLazyTreeView::HandleDrawSelection(int64_t x, int64_t y) {
  (void)x;
  (void)y;
  TLazyTreeCore& tree = *core_;
  if (!tree.HasState(tsDrawSelecting) || tree.RootNode()->TotalCount <= 2) return false;
  auto ordered = [](const TTreeRect& r) {
    return TTreeRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                     std::max(r.Top, r.Bottom)};
  };
  const TTreeRect oldRect = ordered(lastSelRect_), newRect = ordered(newSelRect_);
  const TColumnIndex main = MainColumn();
  int64_t nodeLeft = 0, nodeRight = clientWidth_;
  TBiDiMode bidi = BiDiMode();
  TAlignment alignment = tree.Alignment();
  if (UseColumns() && header_->Columns().IsValidColumn(main)) {
    const TLazyTreeColumn& c = header_->Columns()[main];
    // Adding the effective offset brings the column's left edge into the content coordinates used
    // by the band.
    nodeLeft = c.Left() + EffectiveOffsetX();
    nodeRight = nodeLeft + c.Width();
    bidi = c.BiDiMode();
    alignment = c.Alignment();
  }
  tree.ClearScratchNodeList();
  const bool changed =
      CollectBandNodes(main, nodeLeft, nodeRight, alignment, oldRect, newRect, bidi != bdLeftToRight);
  if (changed) {
    // The removals made during the walk are packed first; only then are the collected nodes added
    // in one call.
    tree.PackSelection();
    if (tree.tempNodeCount_ > 0) tree.AddToSelection(tree.tempNodeCache_, tree.tempNodeCount_, false);
    tree.ClearScratchNodeList();
    // The step may involve many nodes, so no single one is named.
    tree.Change(nullptr);
  }
  return changed;
}

bool TLazyTreeView::UpdateRubberBand(int64_t x, int64_t y) {
  TLazyTreeCore& tree = *core_;
  if (tree.HasState(tsDrawSelPending)) {
    // The band shows once the mouse has gone past the drag threshold.
    const int64_t tx = x + EffectiveOffsetX(), ty = y - offsetY_;
    const int threshold = MouseDragThreshold();
    // Both directions must stay within the threshold for the band to wait: at 4, a move of 4 by 4
    // does nothing and one of 5 by 0 starts it.
    if (std::abs(tx - newSelRect_.Left) <= threshold && std::abs(ty - newSelRect_.Top) <= threshold) return false;
    tree.DoStateChange({tsDrawSelecting}, {tsDrawSelPending});
  }
  // Also ends the call when no band is active, since UpdateSelectionRect requires tsDrawSelecting.
  if (!UpdateSelectionRect(x, y)) return false;
  HandleDrawSelection(x, y);
  Invalidate();
  return true;
}

// Drops the band and its pending state only; the nodes it has selected stay selected.
void TLazyTreeView::EndRubberBand() {
  if (!IsMouseSelecting()) return;
  core_->DoStateChange({}, {tsDrawSelPending, tsDrawSelecting});
  Invalidate();
}

// ---------------------------------------------------------------------------
// Animation

void Animate(uint32_t steps, uint32_t duration, const std::function<bool(uint32_t step, uint32_t stepSize)>& callback,
             const std::function<uint32_t()>& tick) {
  // Without time or steps nothing is shown, and even the closing callback is left out.
  if (duration == 0 || steps == 0) return;
  // More steps than time units are grouped: 600 steps in 200 units give a step size of 3 and 200
  // rounds, while 100 steps in 200 units keep size 1.
  uint32_t stepSize = static_cast<uint32_t>(std::lrint(std::max(1.0, static_cast<double>(steps) / duration)));
  uint32_t remainingTime = duration;
  uint32_t remainingSteps = steps / stepSize;
  uint32_t nextStep = 0;
  while (remainingSteps > 0 && remainingTime > 0) {
    const uint32_t start = tick();
    // False from the callback stops the animation early; the closing call below still follows.
    if (!callback(nextStep, stepSize)) break;
    // Each step takes its share of the time that is left.
    const uint32_t share = remainingTime / remainingSteps;
    // Waits by polling tick, so tick must advance by itself or the loop does not end. The unsigned
    // difference stays right when the counter wraps round.
    while (tick() - start < share) {
    }
    const uint32_t elapsed = tick() - start;
    remainingTime = elapsed >= remainingTime ? 0 : remainingTime - elapsed;
    --remainingSteps;
    // Too little time for the rounds left: steps grow until each round has at least one unit. With
    // 50 units for 80 rounds, size 2 leaves 25 rounds of 2 units. With no time left the rounds
    // drop to 0.
    while (remainingSteps > 0 && remainingTime / remainingSteps == 0) {
      ++stepSize;
      remainingSteps = remainingTime / stepSize;
    }
    nextStep = steps - remainingSteps;
  }
  // A step size of 0 marks the end, for cleaning up; the calls in the loop pass at least 1.
  callback(0, 0);
}
