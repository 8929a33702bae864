#pragma once
// The two-column grid of the data inspector: a type name (with an optional
// right-aligned annotation, possibly a link) on the left, the value on the
// right, edited in place. The grid keeps no row data: it asks its owner for
// a row each time it paints or edits one, and hands edited values back.
// State and geometry are TXmPropertyGridModel's; this is the window.
#include <windows.h>

#include "gui/ExtCtrls.h"
#include "gui/GdiGuards.h"
#include "gui/StdCtrls.h"
#include "inspector/XmPropertyGridModel.h"

class TXmPropertyGrid;

// The editor over the active row's value cell: a borderless edit that shows
// and hides only when the grid moves it, and passes the keys that move
// between rows to the grid.
class TXmInplaceEdit : public TCustomEdit {
 public:
  explicit TXmInplaceEdit(TComponent* owner);

  TXmPropertyGrid* Grid = nullptr;
  // Message time of the last left press on the grid: a press on the editor
  // soon after is its double click.
  int32_t ClickTime = 0;

  // Places and shows the editor (an empty rectangle hides it); nothing
  // happens when it already has these bounds.
  void MoveEditor(const RECT& rect, bool redraw);
  void HideEditor();
  void InvalidateEditor();
  virtual void BoundsChanged();
  // Reloads text, style and colour of the grid's active row.
  virtual void UpdateContents();
  bool IsVisible();
  void SetFocusIfVisible();
  // The value's own style and colour, kept through parent font changes.
  void SetValueFont(TFontStyles style, TColor color);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& m) override;

 private:
  // Caret position in characters (the end of the selection it moves).
  int32_t CaretCharacter();
  TFontStyles valueStyle_ = 0;
  TColor valueColor_ = clWindowText;
};

class TXmPropertyGrid : public TCustomControl, public TXmPropertyGridModel {
 public:
  explicit TXmPropertyGrid(TComponent* owner);
  ~TXmPropertyGrid() override;

  TXmInplaceEdit* InplaceEdit() const { return editor_; }
  // Single border: a sunken edge with Ctl3D, else a one-pixel frame.
  bool BorderSingle() const { return borderSingle_; }
  void SetBorderSingle(bool value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // The grid and its editor take Tab instead of dialog navigation.
  bool WantTabs = true;

  bool SplitDragging() const { return splitDragging_; }
  bool Selecting() const { return selecting_; }
  bool AutoScrolling() const { return AutoScrollTimerRunning(); }
  // Ends a splitter drag, putting the splitter back, and any selecting.
  void CancelDrag();
  // Layout over the font and client size (nothing without a parent).
  void LayoutGrid();
  // Paints every row shown into the canvas (for benchmarks: the work of a
  // repaint without the window).
  void PaintRows();

  TCursor HitCursor(int x, int y);
  // Every row as "name<Tab>value", rows apart by CR LF: the window's text.
  String RowsText();

 protected:
  friend class TXmInplaceEdit;
  void CreateParams(TCreateParams& params) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  void Paint() override;
  void Resize() override;
  void FontChanged() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;

  // The model's hooks.
  TObject* EventSender() override { return this; }
  int32_t AnnotationTextWidth(const String& text) override;
  int32_t DragWidth() const override;
  int32_t DefaultValueColor() const override;
  void ShowHandlerError(const Exception& e) override;
  String EditorText() override;
  void SetEditorContents(const TXmPropertyGridRow& row) override;
  void MoveEditor(const TGridRect& rect) override;
  void SelectAllInEditor() override;
  void FocusEditor() override;
  void InvalidateGrid() override { Invalidate(); }
  void RequestLayout() override { LayoutGrid(); }
  void ScrollBarChanged() override;
  void TopRowChanged(int32_t difference) override;
  void SetAutoScrollTimer(bool running) override;
  bool AutoScrollTimerRunning() const override;

 private:
  void PaintRow(int32_t row, bool selected);
  void HandleScroll(int code);
  int32_t WheelLines();
  // A memory DC with the grid's font for measuring text (kept: rows are
  // measured at every paint).
  HDC MeasuringDC();
  int32_t MeasureRowHeight();
  void AutoScrollTimerTick();

  TXmInplaceEdit* editor_ = nullptr;
  TTimer* autoScrollTimer_ = nullptr;
  int32_t savedSplitPos_ = 0;
  bool selecting_ = false;
  bool splitDragging_ = false;
  bool borderSingle_ = true;
  bool ctl3D_ = true;
  bool inLayout_ = false;
  bool layoutAgain_ = false;
  TOwnedDC measureDc_;
};
