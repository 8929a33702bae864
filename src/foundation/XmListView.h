#pragma once
// A list view sorted by a comparison event for one column, with the header's
// sort arrow; and list boxes whose items the user reorders by dragging.
#include "gui/ComCtrls.h"
#include "gui/StdCtrls.h"

// Not brought into the global scope: the tree view's TSortDirection has the
// same names.
enum class TXmSortDirection { sdNone, sdAscending, sdDescending };

using TXmCompareLVItemsEvent = std::function<void(TObject*, TListItem*, TListItem*, TListColumn*, int&)>;

class TXmListView : public TListView {
 public:
  explicit TXmListView(TComponent* owner) : TListView(owner) {}
  // The sort column while it is one of the list's columns (cleared columns
  // are freed: it is checked at each use).
  TListColumn* SortColumn();
  void SetSortColumn(TListColumn* c);
  TXmSortDirection SortDirection() const { return FSortDirection; }
  void SetSortDirection(TXmSortDirection d);
  void SetSortArrow(TListColumn* column, TXmSortDirection direction);
  // Sorts the items by OnCompareEx (negated for descending); the items stay,
  // their contents move. Sets neither SortColumn nor the arrows.
  void Sort(TListColumn* column, TXmSortDirection direction);
  TXmCompareLVItemsEvent OnCompareEx;

 protected:
  void CreateHandleDone() override;

 private:
  void QuickSort(int l, int r, TListColumn* column, int sign);
  TListColumn* FSortColumn = nullptr;
  TXmSortDirection FSortDirection = TXmSortDirection::sdNone;
  std::unique_ptr<TListItem> FTempItem;
};

// Drag reordering shared by the two list boxes.
class TXmListDragger {
 public:
  explicit TXmListDragger(TCustomListBox* list) : list_(list) {}
  bool DragDropEnabled = false;
  bool Dragging() const { return FDragging; }
  void MouseDown(TMouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  void Timer();
  void CancelDragging();
  void StopDragging();

 private:
  void MoveTo(int index);
  TCustomListBox* list_;
  bool FDragDetect = false;
  bool FDragging = false;
  RECT FDragRect{};
  int FDragStartIndex = -1;
  int FDragOverIndex = -1;
};

class TXmListBox : public TListBox {
 public:
  explicit TXmListBox(TComponent* owner) : TListBox(owner), dragger_(this) {}
  bool DragDropEnabled() const { return dragger_.DragDropEnabled; }
  void SetDragDropEnabled(bool v) { dragger_.DragDropEnabled = v; }
  bool Dragging() const { return dragger_.Dragging(); }

 protected:
  void WndProc(TMessage& m) override;

 private:
  TXmListDragger dragger_;
};

class TXmCheckListBox : public TCheckListBox {
 public:
  explicit TXmCheckListBox(TComponent* owner) : TCheckListBox(owner), dragger_(this) {}
  bool DragDropEnabled() const { return dragger_.DragDropEnabled; }
  void SetDragDropEnabled(bool v) { dragger_.DragDropEnabled = v; }
  bool Dragging() const { return dragger_.Dragging(); }

 protected:
  void WndProc(TMessage& m) override;

 private:
  TXmListDragger dragger_;
};
