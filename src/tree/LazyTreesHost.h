#pragma once
// What the tree's window gives its model. The model (TLazyTreeCore) keeps
// nodes, counts, heights, states, selection and the position cache; what
// needs a window (painting, scrolling, timers, the header, editors, hints,
// text measuring on a canvas) it asks of its host. Every default answer is
// that of a tree without a window.
#include <functional>
#include <string_view>

#include "tree/LazyTreesTypes.h"

class TLazyTreeHost {
 public:
  virtual ~TLazyTreeHost() = default;

  // The component.
  virtual bool HandleAllocated() { return false; }
  virtual bool Loading() { return false; }
  virtual bool Focused() { return false; }
  virtual bool Enabled() { return true; }
  // The class name assertion texts name; empty: the model's own.
  virtual String ClassName() { return String(); }
  // The control's own hint text.
  virtual String Hint() { return String(); }

  // Painting.
  virtual void SetRedraw(bool redrawOff) {}  // WM_SETREDRAW with 0 when redrawOff
  virtual void Invalidate() {}
  // The node's row; returns it ((-1, -1, -1, -1): nothing was invalidated).
  virtual TTreeRect InvalidateNode(PLazyNode node) { return {-1, -1, -1, -1}; }
  virtual void InvalidateToBottom(PLazyNode node) {}

  // Scrolling. Offsets are 0 or negative.
  virtual int64_t OffsetY() { return 0; }
  virtual void SetOffsetY(int64_t value) {}
  virtual int64_t EffectiveOffsetX() { return 0; }
  virtual void ResetOffsets() {}
  virtual int ClientWidth() { return 0; }
  virtual int ClientHeight() { return 0; }
  virtual int64_t RangeX() { return 0; }
  virtual void UpdateVerticalRange() {}
  virtual void UpdateRanges() {}
  virtual void UpdateScrollBars(bool doRepaint) {}
  virtual void UpdateHorizontalScrollBar(bool doRepaint) {}
  virtual bool ScrollIntoView(PLazyNode node, bool center, bool horizontally) { return false; }
  virtual void SetTopNode(PLazyNode node) {}

  // Window timers of the tree (ids 1 to 8); the window calls the model's
  // TimerFired for 5 and 6.
  virtual void SetTreeTimer(int id, uint32_t milliseconds) {}
  virtual void KillTreeTimer(int id) {}

  // The expand/collapse animation of a row; heightDelta is what the node's
  // visible subtree grows (positive) or shrinks (negative) by.
  virtual void AnimateToggle(PLazyNode node, bool expanding, int64_t heightDelta) {}

  // Editing, hints, clipboard and accessibility.
  virtual bool CancelEditNode() { return true; }
  virtual bool EndEditNode() { return true; }
  virtual void RepositionEditor() {}
  virtual void CancelHint() {}
  virtual void FlushClipboard() {}
  virtual void NotifyAccessibleStateChange() {}
  // Accessibility: after OnFocusChanged, and when the main column changed.
  virtual void NotifyAccessibleFocusChange() {}
  virtual void NotifyAccessibleNameChange() {}
  // An incremental search found nothing (MessageBeep(0)).
  virtual void Beep() {}

  // The window's part of an options change (drop target registration,
  // window re-creation, visual styles), after the model's part.
  virtual void PaintOptionsChanged(TLTPaintOptions toBeSet, TLTPaintOptions toBeCleared) {}
  virtual void MiscOptionsChanged(TLTMiscOptions toBeSet, TLTMiscOptions toBeCleared) {}

  // Header and columns. Without columns every column query answers for
  // ColumnNone.
  virtual TColumnIndex SortColumn() { return ColumnNone; }
  virtual TSortDirection SortDirection() { return sdAscending; }
  virtual TColumnIndex MainColumn() { return ColumnNone; }
  virtual bool UseColumns() { return false; }
  virtual bool ColumnIsValid(TColumnIndex column) { return false; }
  virtual bool AllowFocus(TColumnIndex column) { return false; }
  // Left edge and right edge (exclusive) of a column in client coordinates.
  virtual void ColumnBounds(TColumnIndex column, int64_t& left, int64_t& right) { left = right = 0; }
  virtual int ColumnWidth(TColumnIndex column) { return 0; }
  virtual TAlignment ColumnAlignment(TColumnIndex column) { return taLeftJustify; }
  virtual TBiDiMode ColumnBiDiMode(TColumnIndex column) { return bdLeftToRight; }
  // The next visible column after `column` in display order, or ColumnInvalid.
  virtual TColumnIndex NextVisibleColumn(TColumnIndex column) { return ColumnInvalid; }
  virtual TColumnIndex FirstVisibleColumn() { return ColumnInvalid; }
  virtual bool ColumnVisible(TColumnIndex column) { return false; }
  virtual TBiDiMode BiDiMode() { return bdLeftToRight; }

  // Room taken in a cell before its text by the check, state and normal
  // images (each with its 2 pixels of spacing).
  virtual int ImageSpace(PLazyNode node, TColumnIndex column) { return 0; }
  // The content-margin pass of OnBeforeCellPaint over a text rectangle.
  virtual void ApplyCellContentMargin(PLazyNode node, TColumnIndex column, TTreeRect& r) {}
  // Indentation levels of a node's tree-line image (the node's level, plus
  // one with toShowRoot).
  virtual int IndentLevels(PLazyNode node) { return 0; }

  // Measuring text on a canvas (the tree's own canvas when nullptr).
  virtual TCanvas* Canvas() { return nullptr; }
  // The canvas font takes the tree's font.
  virtual void SelectTreeFont(TCanvas* canvas) {}
  // GetTextExtentPoint32W.
  virtual TTreeSize TextExtent(TCanvas* canvas, std::wstring_view text) { return {}; }
  // tmHeight of the canvas font.
  virtual int TextHeight(TCanvas* canvas) { return 0; }
  // DrawTextW with DT_CALCRECT over `r`, which it adjusts.
  virtual void CalcTextRect(TCanvas* canvas, std::wstring_view text, TTreeRect& r, uint32_t format) {}

  // The channel of the cache worker to the main thread. SendToMainThread
  // runs `call` there and returns after it ran; false when there is no
  // channel (the call did not run). ServiceMainThreadCalls runs the waiting
  // calls; the main thread calls it while it waits for the worker. The
  // default is the process-wide queue of LazyTrees.WorkerThread, which the
  // main thread services whenever it waits; a window host sends its state
  // message and services it from its message handling.
  virtual bool SendToMainThread(const std::function<void()>& call);
  virtual void ServiceMainThreadCalls();
};
