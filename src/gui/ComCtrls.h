/*
 * Wraps Windows common controls as TWinControl classes that keep their rows, tabs, panels and
 * settings in C++ objects beside the window. Smaller objects such as list items and tab sheets
 * hold a raw pointer back to their control, and friend declarations let a change on one side reach
 * the other. The list view owns its rows and columns, while the page control only points at its
 * sheets. CreateParams and CreateHandleDone are the hooks that run as a window is made, so stored
 * state can enter it there.
 */
#pragma once
// Common controls: list view, tab control, page control with tab sheets,
// status bar, progress bar, rich edit.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"

class TCustomListView;

class TListColumn {
 public:
  TListColumn(TCustomListView* owner, int index) : owner_(owner), index_(index) {}
  int Index() const { return index_; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  intptr_t Tag = 0;

 private:
  friend class TCustomListView;
  void Apply();
  // Not owned. The list view holds the column in a unique_ptr, so a column pointer goes stale once
  // the list drops that column.
  TCustomListView* owner_;
  int index_;
  String caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListItem {
 public:
  TListItem(TCustomListView* owner, int index) : owner_(owner), index_(index) {}
  int Index() const { return index_; }
  TCustomListView* Owner() const { return owner_; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& v);
  TStringList& SubItems() { return subItems_; }
  // The item has no destructor of its own and so does not free the target; its lifetime is left to
  // other code.
  void* Data = nullptr;
  int ImageIndex = -1;
  bool Selected();
  void SetSelected(bool v);
  bool Focused();
  void SetFocused(bool v);
  bool Checked();
  void SetChecked(bool v);
  // Copies caption, sub-items, data and image (the item stays where it is).
  void Assign(const TListItem& source);
  // Redraws the item after its texts changed.
  void Update();
  RECT DisplayRect();

 private:
  friend class TCustomListView;
  friend class TListItems;
  TCustomListView* owner_;
  // Stored in the item and not searched for, so an insertion or deletion makes it stale in the
  // rows behind. With row 1 of 4 deleted, the old rows 2 and 3 have to become 1 and 2.
  int index_;
  String caption_;
  TStringList subItems_;
  bool checked_ = false;
};

class TListItems {
 public:
  explicit TListItems(TCustomListView* owner) : owner_(owner) {}
  int Count() const;
  // Owner data lists only have a count.
  void SetCount(int n);
  TListItem* Item(int i);
  TListItem* operator[](int i) { return Item(i); }
  TListItem* Add();
  TListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  void Renumber(int from);
  TCustomListView* owner_;
  // Held by pointer so that growing the vector moves the pointers and not the items: a TListItem*
  // survives the insertion of other rows, but not the deletion of its own.
  std::vector<std::unique_ptr<TListItem>> items_;
  // Kept apart from items_, because an owner-data list has rows without a TListItem behind each.
  int ownerDataCount_ = 0;
  int updateCount_ = 0;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
using enum TViewStyle;

using TLVDataEvent = std::function<void(TObject*, TListItem*)>;
using TLVColumnClickEvent = std::function<void(TObject*, TListColumn*)>;
using TLVSelectItemEvent = std::function<void(TObject*, TListItem*, bool)>;

// Ordinary rows each have a TListItem in items_. Owner-data rows have none: the one dataItem_ is
// handed to OnData for them, so a handler must not keep that pointer as if it stood for a
// particular row.
class TCustomListView : public TWinControl {
 public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;
  TListItems& Items() { return items_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // Throws std::out_of_range outside 0 to ColumnCount() - 1; a negative index fails too, since it
  // turns into a huge unsigned one.
  TListColumn* Column(int i) { return columns_.at(i).get(); }
  TListColumn* AddColumn(const String& caption, int width);
  void ClearColumns();
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle v);
  bool OwnerData() const { return ownerData_; }
  void SetOwnerData(bool v);
  // This option and those below it are plain fields without a setter. Assigning one runs no code,
  // so the assignment alone does not reach a window that already exists.
  bool RowSelect = true;
  bool ReadOnly = true;
  bool HideSelection = false;
  bool MultiSelect = false;
  bool GridLines = false;
  bool Checkboxes = false;
  bool ShowColumnHeaders = true;
  // Row icons (not owned; forgotten when the list is freed).
  TImageList* SmallImages() const { return smallImages_; }
  void SetSmallImages(TImageList* images);
  // Hears opRemove when a component linked by FreeNotification is destroyed, which is the moment
  // to drop smallImages_ before it dangles.
  void Notification(TComponent* component, TOperation operation) override;
  TListItem* Selected();
  void SetSelected(TListItem* item);
  int ItemIndex();
  void SetItemIndex(int v);
  TListItem* ItemFocused();
  // The item at a client point, or nullptr.
  TListItem* GetItemAt(int x, int y);
  HWND HeaderHandle();
  // Makes the item visible.
  void ScrollIntoView(int index);

  // The events are empty until set. Calling an empty std::function throws std::bad_function_call,
  // so each call needs a test first.
  TLVDataEvent OnData;
  TLVColumnClickEvent OnColumnClick;
  TLVSelectItemEvent OnSelectItem;
  TNotifyEvent OnChange;

 protected:
  friend class TListItems;
  friend class TListItem;
  friend class TListColumn;
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  void RebuildItems();
  // Rows, columns and dataItem_ are members of this class, so they are destroyed before the
  // TWinControl destructor runs.
  TListItems items_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
  TViewStyle viewStyle_ = vsReport;
  bool ownerData_ = false;
  // Item handed to OnData for owner-data rows.
  std::unique_ptr<TListItem> dataItem_;
  TImageList* smallImages_ = nullptr;
  String dispText_;
};

class TListView : public TCustomListView {
 public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

// ---------------------------------------------------------------------------
using TTabChangingEvent = std::function<void(TObject*, bool& allowChange)>;

// Edits to the tab texts go through Tabs(), and the list reports them back through the TSink
// overrides below, where the window can be brought into line. The base is protected so that
// outside code cannot use the control as a sink.
class TCustomTabControl : public TWinControl, protected TItemStrings::TSink {
 public:
  explicit TCustomTabControl(TComponent* owner);
  TItemStrings& Tabs() { return tabs_; }
  int TabIndex();
  void SetTabIndex(int v);
  RECT DisplayRect();
  RECT TabRect(int index);
  int IndexOfTabAt(int x, int y);
  // Whether a tab may be shown (all by default).
  virtual bool CanShowTab(int index) { return true; }
  virtual bool CanChange();
  virtual void Change();
  TNotifyEvent OnChange;
  // The handler answers through the reference: setting allowChange to false asks for the current
  // tab to stay.
  TTabChangingEvent OnChanging;
  void AlignControls(TControl* control, RECT& rect) override;
  // Tab icons: tab i shows image GetImageIndex(i) of the list (not owned;
  // forgotten when the list is freed).
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  void Notification(TComponent* component, TOperation operation) override;
  // By default the image follows the position and not the tab. If tab 0 is deleted, the old tab 2
  // becomes tab 1 and its index changes from 2 to 1, which is why images must be given out again
  // after tabs move.
  virtual int GetImageIndex(int tabIndex) { return tabIndex; }
  // Gives every tab its image index again (after tabs moved).
  void UpdateTabImages();
  // Scrolls a tab row that does not fit by `delta` tabs (negative: back).
  void ScrollTabs(int delta);
  // The tab after (before) `curTab`, wrapping around, skipping tabs that
  // may not be shown when asked; -1 when there is no other.
  int FindNextTab(int curTab, bool goForward, bool checkTabVisible);
  // Ctrl+Tab's step: the next tab selected as a click selects it.
  void SelectNextTab(bool goForward, bool checkTabVisible = true);

 protected:
  void SetTabImage(int index);
  TImageList* images_ = nullptr;
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  void WndProc(TMessage& m) override;
  void ItemInserted(int index, const String& s) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  void ItemChanged(int index, const String& s) override;
  TItemStrings tabs_;
  // -1 stands for no selected tab, as 0 is already the first one.
  int tabIndex_ = -1;
};

class TTabControl : public TCustomTabControl {
 public:
  explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
};

class TPageControl;

// A sheet has two separate ties: the component owner given to the constructor, which frees it, and
// the page control set by SetPageControl, which shows it. The two need not be the same object.
class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  int PageIndex();
  void SetTextBuf(const String& v) override;
  // A plain field, so changing it does not by itself add or take away a tab.
  bool TabVisible = true;

 protected:
  void CreateParams(TCreateParams& p) override;

 private:
  // The friendship runs both ways: the page control can reach pageControl_, and the sheet can call
  // the protected InsertPage and RemovePage.
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

class TPageControl : public TCustomTabControl {
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Throws std::out_of_range for an index outside the list, so -1 for "no page" must not be passed
  // on.
  TTabSheet* Pages(int i) const { return pages_.at(i); }
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex();
  void SetActivePageIndex(int v);
  // Overrides the tab control's virtual hook, so a change of tab can also change the page shown.
  void Change() override;

 protected:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void UpdateTab(TTabSheet* page);
  // Raw pointers that do not own the sheets. A sheet has to leave this list before it is freed, or
  // the entry dangles.
  std::vector<TTabSheet*> pages_;
  // Null when no page is active, so callers of ActivePage() must test it. It needs clearing when
  // its sheet leaves the list.
  TTabSheet* activePage_ = nullptr;
};

// ---------------------------------------------------------------------------
class TStatusPanel {
 public:
  String Text;
  int Width = 50;
  TAlignment Alignment = taLeftJustify;
};

class TStatusBar : public TWinControl {
 public:
  explicit TStatusBar(TComponent* owner);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // Refers straight into panels_, so adding or clearing panels can invalidate it. Writing through
  // it changes only the stored panel; the window shows the new text or width after UpdatePanels.
  TStatusPanel& Panel(int i) { return panels_.at(i); }
  TStatusPanel& AddPanel(int width, const String& text = {});
  void ClearPanels();
  // Pushes the panels' widths and texts into the window.
  void UpdatePanels();
  void SetPanelText(int i, const String& text);
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  const String& SimpleText() const { return simpleText_; }
  void SetSimpleText(const String& v);
  bool SizeGrip = true;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  std::vector<TStatusPanel> panels_;
  bool simplePanel_ = false;
  String simpleText_;
};

class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int v);
  void SetMax(int v);
  int Position();
  void SetPosition(int v);
  int Step = 10;
  // Does no range check of its own: at position 95 with a Step of 10 it passes 105 to SetPosition.
  // A negative Step moves the bar back.
  void StepIt() { SetPosition(Position() + Step); }
  bool Smooth = false;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  // Held in the object, where the values outlive any one window handle.
  int min_ = 0, max_ = 100, position_ = 0;
};

// Overrides nothing but CreateParams and takes all other behaviour from TMemo, so a change there
// affects rich edits too.
class TCustomRichEdit : public TMemo {
 public:
  explicit TCustomRichEdit(TComponent* owner);
  bool PlainText = false;

 protected:
  void CreateParams(TCreateParams& p) override;
};

class TRichEdit : public TCustomRichEdit {
 public:
  explicit TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
};
