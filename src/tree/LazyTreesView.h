#pragma once
// The tree window's portable half: scroll offsets and ranges in 64 bits,
// the header and its columns, hit testing, the line image of a row, the
// vertical alignment of a row's content, page walks and the selection rules
// of clicks and the rubber band. The window (LazyTreesWindow) adds messages,
// painting and the screen; everything here runs natively in tests.
#include <functional>
#include <memory>
#include <vector>

#include "tree/LazyTrees.h"
#include "tree/LazyTreesColumns.h"

enum class THitPosition : uint8_t {
  hiAbove, hiBelow, hiNowhere, hiOnItem, hiOnItemButton, hiOnItemButtonExact, hiOnItemCheckbox, hiOnItemIndent,
  hiOnItemLabel, hiOnItemLeft, hiOnItemRight, hiOnNormalIcon, hiOnStateIcon, hiToLeft, hiToRight, hiUpperSplitter,
  hiLowerSplitter
};
using enum THitPosition;
using THitPositions = TEnumSet<THitPosition, uint32_t>;

struct THitInfo {
  PLazyNode HitNode = nullptr;
  THitPositions HitPositions;
  TColumnIndex HitColumn = ColumnNone;
  TTreePoint HitPoint;
};

enum class TLTLineType : uint8_t {
  ltNone, ltBottomRight, ltTopDown, ltTopDownRight, ltRight, ltTopRight, ltLeft, ltLeftBottom
};
using enum TLTLineType;
using TLineImage = std::vector<TLTLineType>;

// Modifier keys of a click.
struct TClickShift {
  bool Shift = false, Ctrl = false, Alt = false;
  bool None() const { return !Shift && !Ctrl && !Alt; }
};

// Runs an animation of `steps` units (pixels) over `duration` ms: `callback`
// gets the step number and the units to move, then once (0, 0) at the end;
// it may stop the animation by returning false. Slow steps make the later
// ones larger so that the time holds. `tick` reads a millisecond clock.
void Animate(uint32_t steps, uint32_t duration, const std::function<bool(uint32_t step, uint32_t stepSize)>& callback,
             const std::function<uint32_t()>& tick);

// What follows a change of the scroll offsets.
enum class TScrollFollowUp : uint8_t { sfuRepaintHeader, sfuRepaintScrollBars, sfuScrollClientArea, sfuUpdateNCArea };
using enum TScrollFollowUp;
using TScrollFollowUps = TEnumSet<TScrollFollowUp, uint8_t>;

class TLazyTreeView : public TLazyTreeHost, public TLTHeaderOwner {
 public:
  TLazyTreeView();
  ~TLazyTreeView() override;
  TLazyTreeView(const TLazyTreeView&) = delete;
  TLazyTreeView& operator=(const TLazyTreeView&) = delete;

  TLazyTreeCore& Core() const { return *core_; }
  TLTHeader& Header() const { return *header_; }

  // ---- Geometry -----------------------------------------------------------
  // The client area (the window sets it on every size change).
  void SetViewClientSize(int width, int height);
  int ClientWidth() override { return clientWidth_; }
  int ClientHeight() override { return clientHeight_; }
  // Offsets are 0 or negative; setting clamps them to the ranges.
  int64_t OffsetX() const { return offsetX_; }
  int64_t OffsetY() override { return offsetY_; }
  void SetOffsetY(int64_t value) override { SetOffsetXY(offsetX_, value); }
  void SetOffsetX(int64_t value) { SetOffsetXY(value, offsetY_); }
  virtual void SetOffsetXY(int64_t x, int64_t y);
  // Clear: back to the top left (the bracket around it updates the bars).
  void ResetOffsets() override;
  // The widest row among those in view (indentation, images, content).
  int64_t WidestRowExtent();
  // The horizontal position as the scroll bar shows it: -OffsetX, or
  // right-to-left (where OffsetX 0 shows the content's right end) the
  // distance of the view's left edge from the content's.
  int64_t EffectiveOffsetX() override;
  // Client x of the tree's x 0 (OffsetX left-to-right).
  int64_t ClientOriginX();
  // Right-to-left alignment: indentation, buttons and content from the right.
  bool RightToLeft() { return BiDiMode() == bdRightToLeft; }
  // Right-to-left: how far columns narrower than the view are moved right.
  // Right to left with columns: the room right of columns narrower than
  // the view, where they stand.
  virtual int64_t RightToLeftColumnsOffset() {
    return RightToLeft() && header_->UseColumns() ? RightToLeftScrollOffset(true) : 0;
  }
  int64_t RangeX() override { return rangeX_; }
  int64_t RangeY() const { return rangeY_; }
  // Extra room below the last node.
  uint32_t BottomSpace() const { return bottomSpace_; }
  void SetBottomSpace(uint32_t value);
  void UpdateVerticalRange() override;
  void UpdateRanges() override;
  // Clamps a vertical offset to what the range allows.
  int64_t ClampOffsetY(int64_t y) const;
  int64_t ClampOffsetX(int64_t x) const;
  bool ScrollIntoView(PLazyNode node, bool center, bool horizontally) override;
  // Brings a column into view (centred, or just enough); false without
  // columns or for an invalid column.
  bool ScrollIntoView(TColumnIndex column, bool center);
  void SetTopNode(PLazyNode node) override;
  PLazyNode TopNode();
  // The node at the client's last row; setting it expands its parents and
  // scrolls so that its bottom meets the client's.
  PLazyNode BottomNode();
  void SetBottomNode(PLazyNode node);
  // The height of the horizontal bar a wide row brings (0 without a
  // window, or when the bar shows already).
  virtual int HorizontalBarAllowance() { return 0; }
  // Moves the offsets; the window scrolls and follows up as `options` say.
  virtual bool ApplyOffsets(int64_t x, int64_t y, TScrollFollowUps options, const void* clipRect = nullptr);

  // ---- Columns for the model ---------------------------------------------
  TColumnIndex SortColumn() override { return header_->SortColumn(); }
  TSortDirection SortDirection() override { return header_->SortDirection(); }
  TColumnIndex MainColumn() override { return header_->MainColumn(); }
  bool UseColumns() override { return header_->UseColumns(); }
  bool ColumnIsValid(TColumnIndex column) override { return header_->Columns().IsValidColumn(column); }
  bool AllowFocus(TColumnIndex column) override { return header_->AllowFocus(column); }
  void ColumnBounds(TColumnIndex column, int64_t& left, int64_t& right) override {
    header_->Columns().GetColumnBounds(column, left, right);
  }
  int ColumnWidth(TColumnIndex column) override {
    return ColumnIsValid(column) ? header_->Columns()[column].Width() : 0;
  }
  TAlignment ColumnAlignment(TColumnIndex column) override {
    return ColumnIsValid(column) ? header_->Columns()[column].Alignment() : Core().Alignment();
  }
  // A column with coParentBidiMode reads as the tree does.
  TBiDiMode ColumnBiDiMode(TColumnIndex column) override;
  TColumnIndex NextVisibleColumn(TColumnIndex column) override {
    return header_->Columns().GetNextVisibleColumn(column);
  }
  TColumnIndex FirstVisibleColumn() override { return header_->Columns().GetFirstVisibleColumn(); }
  bool ColumnVisible(TColumnIndex column) override {
    return ColumnIsValid(column) && header_->Columns()[column].Visible();
  }
  // Right to left the content stands at the right end: how far, with the
  // vertical bar's room counted unless excluded.
  virtual int64_t RightToLeftScrollOffset(bool excludeScrollBar);
  // The vertical scroll bar's width while it shows (0 without a window).
  virtual int VerticalScrollBarWidth() { return 0; }
  int IndentLevels(PLazyNode node) override;

  // ---- Header owner --------------------------------------------------------
  int HeaderClientWidth() override { return clientWidth_; }
  int HeaderClientHeight() override { return clientHeight_; }
  int HeaderControlHeight() override { return clientHeight_ + header_->Height(); }
  int64_t HeaderOffsetX() override { return -ClientOriginX(); }
  int TreeIndent() override { return core_->Indent(); }
  uint32_t TreeUpdateCount() override { return core_->UpdateCount(); }
  bool TreeAutoSort() override { return core_->AutoOptions().Contains(toAutoSort); }
  void TreeSortTree(TColumnIndex column, TSortDirection direction) override { core_->SortTree(column, direction); }
  void TreeMainColumnChanged() override { core_->MainColumnChanged(); }
  void TreeFocusedColumnReset() override { core_->StoreFocusedColumn(ColumnNone); }
  TColumnIndex TreeFocusedColumn() override { return core_->FocusedColumn(); }
  void TreeMainColumnFollow(TColumnIndex column) override;
  void TreeUpdateHorizontalScrollBar(bool doRepaint) override { UpdateHorizontalScrollBar(doRepaint); }
  void TreeCancelEditNode() override { CancelEditNode(); }
  TBiDiMode TreeBiDiMode() override { return BiDiMode(); }
  int64_t TreeRangeY() override { return rangeY_; }
  bool TreeUseRightToLeftAlignment() override { return BiDiMode() == bdRightToLeft; }
  int64_t TreeRightToLeftScrollOffset(bool excludeScrollBar) override {
    return RightToLeftScrollOffset(excludeScrollBar);
  }
  TTreeRect TreeHeaderRect() override { return {0, 0, clientWidth_ + VerticalScrollBarWidth(), header_->Height()}; }

  // ---- Expand buttons and images -----------------------------------------
  int ButtonWidth = 9, ButtonHeight = 9;
  // Width and height of the normal and state images (0: no image list).
  virtual TTreeSize NormalImageSize() { return {}; }
  virtual TTreeSize StateImageSize() { return {}; }
  virtual bool HasNormalImage(PLazyNode node, TColumnIndex column) { return false; }
  virtual bool HasStateImage(PLazyNode node, TColumnIndex column) { return false; }
  int ImageSpace(PLazyNode node, TColumnIndex column) override;
  // Check boxes: the size of a check image (0 without check support) and
  // whether a node's cell has the check slot (main column only).
  virtual TTreeSize CheckImageSize() { return {}; }
  bool HasCheckImage(PLazyNode node, TColumnIndex column);
  // The x of a node's expand button in its cell.
  int ButtonX(int levels) const;

  // ---- Hit testing -------------------------------------------------------
  virtual void GetHitTestInfoAt(int64_t x, int64_t y, bool relative, THitInfo& hitInfo);
  // The parts of a cell at x (relative to the cell, `right` its width).
  virtual void HitPositionLeftToRight(THitInfo& hitInfo, int64_t x, int64_t right, TAlignment alignment);
  virtual void HitPositionRightToLeft(THitInfo& hitInfo, int64_t x, int64_t right, TAlignment alignment);

  // ---- Rows --------------------------------------------------------------
  // The line image of a node and the number of selected ancestors.
  int DetermineLineImage(PLazyNode node, TLineImage& lineImage);
  // The row's alignment line and the expand button's top.
  void ComputeVerticalAlignment(PLazyNode node, bool showImages, bool showStateImages, int& vAlign,
                                int& buttonTop);
  // The node Page Down / Page Up moves the focus to from `node`.
  PLazyNode PageDownTarget(PLazyNode node);
  PLazyNode PageUpTarget(PLazyNode node);

  // ---- Selection ---------------------------------------------------------
  // The nodes from start to end in display order; without addOnly they
  // replace the selection (the range anchor stays when still selected).
  void SelectRange(PLazyNode startNode, PLazyNode endNode, bool addOnly);
  // A click's selection step with modifiers: Ctrl+Shift adds a range, Ctrl
  // toggles (at button-up when a drag may follow), Shift replaces the
  // selection by a range from the anchor (the first top-level node when
  // there is none), no modifier adds the node.
  void SelectByClick(PLazyNode lastFocused, PLazyNode newNode, TClickShift shift, bool dragPending = false);
  // A press that hit `hit` (the mouse-down part of selection): pending
  // clearance and toggles, the rubber band's pending start, the reduction
  // of the selection, focus and anchor. A drag the press started (pending)
  // keeps the selection for it.
  void ClickSelect(const THitInfo& hit, TClickShift shift);
  // What a press hit: the content (label or normal image; not with Alt or
  // toSimpleDrawSelection), else a cell of the row (full-row selection, or
  // a real column's cell under toGridExtensions).
  void ClassifyClick(const THitInfo& hit, bool alt, bool& labelHit, bool& cellHit);
  // The column a press focuses: the hit one under toExtendedFocus, else the
  // main column, when the content or a cell was hit; the focused one
  // otherwise, or when the header does not let the column take the focus.
  TColumnIndex ClickColumn(const THitInfo& hit);
  // The release of the button that pressed: pending clearance and toggles
  // happen now (over `hit`), a mouse selection ends.
  void FinishClickSelection(const THitInfo& hit);
  // Rubber band: a press in free space leaves it pending at a client point;
  // moves beyond the drag threshold draw it, selecting what it covers and
  // releasing what it no longer covers (Ctrl held from the start toggles).
  void StartRubberBand(int64_t x, int64_t y, TClickShift shift);
  bool UpdateRubberBand(int64_t x, int64_t y);
  void EndRubberBand();
  // Pending or drawn (tsDrawSelPending, tsDrawSelecting).
  bool IsMouseSelecting() const;
  bool RubberBandActive() const { return IsMouseSelecting(); }
  // Escape: the band goes without further change.
  void CancelMouseSelection() { EndRubberBand(); }
  // The band in tree coordinates, ordered.
  TTreeRect RubberBand() const;
  // The band's second corner follows a client point (clamped to the
  // content); true when it moved.
  bool UpdateSelectionRect(int64_t x, int64_t y);
  // Selects and releases what the band's move changed; true when anything did.
  bool HandleDrawSelection(int64_t x, int64_t y);
  // Level of node2 minus level of node1.
  int LevelDistance(PLazyNode node1, PLazyNode node2) const;
  // How far the mouse moves before a pending band is drawn.
  virtual int MouseDragThreshold() { return 5; }
  // Whether a node popup menu may follow a press (the window asks its owner).
  virtual bool ClickMayShowPopupMenu(PLazyNode node, TColumnIndex column, TTreePoint p) { return false; }
  // The window holds the mouse for a pending band.
  virtual void CaptureMouse() {}

 protected:
  // The model (made by the constructor of a tree kind before any use).
  void SetCore(std::unique_ptr<TLazyTreeCore> core);
  std::unique_ptr<TLazyTreeCore> core_;
  std::unique_ptr<TLTHeader> header_;
  int64_t offsetX_ = 0, offsetY_ = 0, rangeX_ = 0, rangeY_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
  uint32_t bottomSpace_ = 0;

 private:
  // Which nodes the band's move changed, by the main column's reading order.
  bool CollectBandNodes(TColumnIndex mainColumn, int64_t nodeLeft, int64_t nodeRight, TAlignment alignment,
                        const TTreeRect& oldRect, const TTreeRect& newRect, bool rightToLeft);
  // FNewSelRect (its first corner is where the band started) and FLastSelRect.
  TTreeRect newSelRect_, lastSelRect_;
  TClickShift drawSelShift_;
};
