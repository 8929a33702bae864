#pragma once
// The row arrangement of a dock: the rows and offsets windows ask for
// become effective rows and positions; windows that do not fit shrink or
// wrap, every window is sized and the dock's thickness follows its rows.
// Portable: the dock passes its windows through ITBArrangedWindow, tests
// pass plain ones.
#include <vector>

#include "toolbar/TBDockTypes.h"
#include "toolbar/TBTypes.h"

// A dockable window as the arrangement sees it. Lengths "along" run along
// the dock's rows (x in a horizontal dock), "across" from row to row.
class ITBArrangedWindow {
 public:
  virtual ~ITBArrangedWindow() = default;
  virtual int DockRow() = 0;
  virtual int DockPos() = 0;
  // Written when the dock commits new positions.
  virtual void SetRequestedPosition(int Row, int Pos) = 0;
  virtual void SetEffectivePosition(int Row, int Pos) = 0;
  // A visible child of the dock (hidden ones keep their rows).
  virtual bool VisibleOnDock() = 0;
  virtual bool FullSize() = 0;
  virtual bool Stretch() = 0;
  virtual bool InsertRowBefore() = 0;
  virtual bool DragMode() = 0;
  virtual bool DragSplitting() = 0;
  virtual void SetDragCanSplit(bool Value) = 0;
  // The content size (GetBaseSize) and the docked frame (GetDockedBorderSize).
  virtual TPoint BaseSize() = 0;
  virtual TPoint DockedBorderSize() = 0;
  virtual TTBShrinkMode ShrinkMode() = 0;
  // Along the row, frame included (GetMinShrinkSize).
  virtual int MinShrinkSize() = 0;
  virtual int CurrentSize() = 0;
  virtual void SetCurrentSize(int Value) = 0;
  // The content size for this dock at the current CurrentSize
  // (ArrangeContents without moving anything).
  virtual TPoint ArrangeContentsForDock() = 0;
  virtual TPoint ClientSize() = 0;
  virtual void SetLastRowSize(int Value) = 0;
  // Gives the window its bounds in the dock; NeedArrange: its contents are
  // arranged afterwards. CurrentSize is restored after that.
  virtual void SetBoundsInDock(const TRect& Bounds, bool NeedArrange, int CurrentSizeAfter) = 0;
};

struct TTBArrangeParams {
  bool Vertical = false;
  int RowLimit = 0;  // client length along the rows
  bool LimitToOneRow = false;
  bool CommitNewPositions = false;
  // An empty dock keeps a thickness of 1 instead of 0.
  bool FixAlign = false;
};

struct TTBArrangeResult {
  // No window is visible on the dock: nothing was arranged and Thickness
  // is the whole dock's (0, or 1 with FixAlign).
  bool Empty = false;
  int Thickness = 0;  // the rows' total (without the dock's frame)
};

// GetHighestRow(false) of a list: the largest DockRow, -1 when empty.
int HighestDockRow(const std::vector<ITBArrangedWindow*>& Windows);

// Arranges `DockList` (every window of the dock, in list order). With
// CommitNewPositions the list takes the sorted order and the effective
// positions become the requested ones.
TTBArrangeResult ArrangeDockWindows(std::vector<ITBArrangedWindow*>& DockList, const TTBArrangeParams& Params);

// The first row whose end, adding the non-zero row sizes from row 0, lies
// beyond Offset; rowSizes.size() when Offset is beyond every row.
int RowAtOffset(const std::vector<int>& RowSizes, int Offset);
