#pragma once
// The state and geometry of the property grid, apart from its window: rows,
// the active row and its editor's contents, the splitter, the top row and its
// clamping, hit testing, auto-scrolling and the in-place editor's key rules.
// The grid control derives from it and fills in the hooks with its window;
// the native tests fill them in with a recording host.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/Classes.h"

enum TXmPropertyGridHit : int32_t { pghName = 0, pghAnnotation = 1, pghValue = 2, pghSplitter = 3 };

// A rectangle in client pixels; right and bottom are exclusive.
struct TGridRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TGridRect&) const = default;
};

// What the owner says of one row. Style and colour have the GUI library's
// font-style set and colour layouts.
struct TXmPropertyGridRow {
  String DataName;
  String DataNameAnnotation;
  String DataValue;
  bool AnnotationIsLink = false;
  uint32_t ValueFontStyle = 0;
  int32_t ValueFontColor = 0;
};

using TXmGetDataEvent = std::function<bool(TObject* sender, int32_t row, String& dataName,
                                           String& dataNameAnnotation, String& dataValue, bool& annotationIsLink,
                                           uint32_t& valueFontStyle, int32_t& valueFontColor)>;
// False refuses the value.
using TXmSetDataEvent = std::function<bool(TObject* sender, int32_t row, const String& dataValue)>;
using TXmItemClickEvent = std::function<void(TObject* sender, int32_t row, bool isLink, TXmPropertyGridHit hitTest)>;

class TXmPropertyGridModel {
 public:
  TXmPropertyGridModel() = default;
  virtual ~TXmPropertyGridModel() = default;
  TXmPropertyGridModel(const TXmPropertyGridModel&) = delete;
  TXmPropertyGridModel& operator=(const TXmPropertyGridModel&) = delete;

  TXmGetDataEvent OnGetData;
  TXmSetDataEvent OnSetData;
  TXmItemClickEvent OnItemClick;
  TNotifyEvent OnActiveRowChange;

  // Rows per scroll-bar arrow click; text margin and offset inside a cell.
  const int32_t LineStep = 1;
  const int32_t CellMargin = 4;
  const int32_t TextOffsetY = 1;

  int32_t ActiveRow() const { return activeRow_; }
  // Commits the pending edit, then loads the editor with the new row (-1
  // hides it; another value outside the rows changes nothing); then
  // OnActiveRowChange.
  void SetActiveRow(int32_t value);
  int32_t RowCount() const { return rowCount_; }
  // A count below the active row commits the pending edit of the active row
  // first, then makes the last row active.
  void SetRowCount(int32_t value);
  int32_t SplitPos() const { return splitPos_; }
  // Unlimited; the ratio follows unless the client has no width yet.
  void SetSplitPos(int32_t value);
  double SplitRatio() const { return splitRatio_; }
  void SetSplitRatio(double value);
  int32_t TopRow() const { return topRow_; }
  // Clamped so that the last page is full (and at least one row shows).
  void SetTopRow(int32_t value);
  // The largest top row.
  int32_t MaxTopRow() const;

  int32_t RowHeight() const { return rowHeight_; }
  int32_t FullRowCount() const { return fullRowCount_; }
  int32_t VisibleRowCount() const { return visibleRowCount_; }
  int32_t ScrollMax() const { return scrollMax_; }
  int32_t ScrollPage() const { return scrollPage_; }
  int32_t GridClientWidth() const { return clientWidth_; }
  int32_t GridClientHeight() const { return clientHeight_; }
  // The scroll bar shows while not every row is wholly visible.
  bool ScrollBarVisible() const { return fullRowCount_ < rowCount_; }

  // Takes new metrics; true when row height, split position or the counts
  // of visible rows changed (the caller repaints then). Clears the per-row
  // annotation state.
  bool UpdateLayout(int32_t rowHeight, int32_t clientWidth, int32_t clientHeight);

  TGridRect RowRect(int32_t row) const;
  // Column 0: the name, up to the splitter; column 1: the value, after it.
  TGridRect CellRect(int32_t column, int32_t row) const;
  // Hit zones of a client point; Row is -1 without rows. An annotation can
  // be hit only once its row has been fetched.
  TXmPropertyGridHit HitTest(int32_t x, int32_t y, int32_t& row, bool& isLink) const;

  // Asks the owner for a row (exceptions are shown and give an empty row)
  // and notes where its annotation lies.
  bool GetRowData(int32_t row, TXmPropertyGridRow& data);
  // Hands an edited value to the owner unless it is unchanged; a refusal
  // reloads the row's value.
  void SetRowData(int32_t row, const String& text);
  // Reloads the active row's value into the editor and repaints.
  void RefreshData();
  void LoadEditor(int32_t row);
  void PositionEditor(int32_t row);
  // Hands the editor's text to the owner (never re-entered).
  void CommitEdit();
  void ScrollActiveRowIntoView();
  int32_t EditRow() const { return editRow_; }
  const String& EditOriginalText() const { return editOriginalText_; }

  // Auto-scrolling while the mouse selects rows outside them: rows to move
  // per tick for a client y (negative: up).
  int32_t AutoScrollDeltaAt(int32_t y) const;
  int32_t AutoScrollDelta() const { return autoScrollDelta_; }
  // The top row the next tick moves to.
  int32_t AutoScrollTarget() const;
  // Notes the delta for y and runs the timer exactly while it moves rows.
  void UpdateAutoScroll(int32_t y);
  // One tick: moves the top row and makes the row under the cursor (kept
  // inside the wholly visible rows) active; stops when nothing moves.
  void AutoScrollTick(int32_t cursorX, int32_t cursorY);

  // Annotation state of a fetched row.
  bool HasAnnotation(int32_t row) const { return InRows(row, hasAnnotation_.size()) && hasAnnotation_[row]; }
  bool AnnotationIsLink(int32_t row) const {
    return InRows(row, annotationIsLink_.size()) && annotationIsLink_[row];
  }
  int32_t AnnotationLeft(int32_t row) const {
    return InRows(row, annotationLeft_.size()) ? annotationLeft_[row] : 0;
  }

 protected:
  // The hooks the window fills in.
  virtual TObject* EventSender() = 0;
  virtual int32_t AnnotationTextWidth(const String& text) = 0;
  // SM_CXDRAG: the splitter zone is this wide.
  virtual int32_t DragWidth() const = 0;
  // The colour a row's value starts with.
  virtual int32_t DefaultValueColor() const = 0;
  // An exception of an owner's handler.
  virtual void ShowHandlerError(const Exception& e) = 0;
  virtual String EditorText() = 0;
  virtual void SetEditorContents(const TXmPropertyGridRow& row) = 0;
  // Places the editor; an empty rectangle hides it.
  virtual void MoveEditor(const TGridRect& rect) = 0;
  virtual void SelectAllInEditor() = 0;
  // Gives the editor the focus when the grid has it.
  virtual void FocusEditor() = 0;
  virtual void InvalidateGrid() = 0;
  // Layout over the present font and client size (nothing without a parent).
  virtual void RequestLayout() = 0;
  // Range and page of the vertical bar, and whether it shows.
  virtual void ScrollBarChanged() = 0;
  // The top row moved by `difference` rows (old - new).
  virtual void TopRowChanged(int32_t difference) = 0;
  virtual void SetAutoScrollTimer(bool running) = 0;
  virtual bool AutoScrollTimerRunning() const = 0;

 private:
  static bool InRows(int32_t row, size_t size) { return row >= 0 && static_cast<size_t>(row) < size; }
  void ResizeRowState(bool clear);

  int32_t activeRow_ = -1;
  int32_t rowCount_ = 0;
  int32_t splitPos_ = 0;
  double splitRatio_ = 0.5;
  int32_t topRow_ = 0;
  int32_t rowHeight_ = 0;
  int32_t clientWidth_ = 0, clientHeight_ = 0;
  int32_t visibleRowCount_ = 0, fullRowCount_ = 0;
  int32_t scrollMax_ = 0, scrollPage_ = 0;
  int32_t autoScrollDelta_ = 0;
  int32_t editRow_ = -1;
  String editOriginalText_;
  bool committing_ = false;
  std::vector<bool> hasAnnotation_, annotationIsLink_;
  std::vector<int32_t> annotationLeft_;
};

// Keys of the in-place editor that go to the grid instead of the edit
// control (virtual-key codes; `ctrl`, `alt`, `shift` the modifiers held;
// caret, selection and text length in characters).
bool InplaceEditPassesKey(uint16_t key, bool ctrl, bool alt, bool shift, int32_t caret, int32_t selStart,
                          int32_t selEnd, int32_t textLength);
