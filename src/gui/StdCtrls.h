/*
 * Gives each standard Windows control an object that keeps its settings in fields. Labels are
 * graphic controls with no window of their own, while the rest derive from TWinControl and hook
 * window creation and messages through CreateParams and WndProc. List and combo boxes hold their
 * strings in a TItemStrings and are themselves the sink it reports to, so an edit of the items
 * travels from the list through the sink methods to the control. Many settings have a setter, but
 * others are bare public fields, and assigning one of those runs no code in the control.
 */
#pragma once
// Standard controls: label, button, check box, radio button, group box,
// edit, memo, combo box, list box, check-list box.
#include <windows.h>

#include <functional>

#include "gui/Controls.h"

// The using enum line puts the enumerators in the enclosing scope, as for the other enums here, so
// their prefixed names must stay unique across all of them.
enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;

class TFocusControlRef;

// ---------------------------------------------------------------------------
class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* owner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // Raw pointer, null when no control is linked. Assigning it runs no code in the label, so
  // nothing is registered with the target at that moment.
  TWinControl* FocusControl = nullptr;
  // Resizes to the text when AutoSize.
  virtual void AdjustBounds();

 protected:
  // The text drawn (without accelerator handling).
  virtual String GetLabelText();
  // The rectangle is a non-const reference, so an implementation can hand a measured size back to
  // the caller as well as draw into it.
  virtual void DoDrawText(RECT& rect, uint32_t flags);
  void Paint() override;
  void WndProc(TMessage& m) override;
  void Notification(TComponent* c, TOperation op) override;
  uint32_t DrawTextFlags();
  bool autoSize_ = true, wordWrap_ = false, showAccelChar_ = true, transparent_ = false;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---------------------------------------------------------------------------
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* owner);

 protected:
  // True when `ch` is the control's accelerator ("&x" in the caption).
  bool IsAccel(wchar_t ch);
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  // Unlike default_, this has no setter, so changing it leaves an existing window untouched.
  bool Cancel = false;
  int ModalResult = 0;
  void Click() override;

 protected:
  void CreateParams(TCreateParams& p) override;
  void WndProc(TMessage& m) override;
  bool default_ = false;
  // Separate from default_, which callers change through SetDefault. This flag has no public
  // access, so the button and its subclasses alone maintain it.
  bool active_ = false;
};

// The order yields 0, 1 and 2, the same values as the Win32 BST_UNCHECKED, BST_CHECKED and
// BST_INDETERMINATE, so keep it if states are cast to or from window messages.
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

class TCheckBox : public TButtonControl {
 public:
  explicit TCheckBox(TComponent* owner);
  // A grayed box reads as not checked; use State to tell the two apart.
  bool Checked() const { return state_ == cbChecked; }
  // Two-valued, so it cannot yield cbGrayed. SetChecked(Checked()) on a grayed box therefore is
  // not neutral: Checked gives false and the state becomes cbUnchecked.
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool AllowGrayed = false;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  // Checked and State read this field and not the window, so they answer even without a handle.
  // Code that changes the window's check mark must keep this in step.
  TCheckBoxState state_ = cbUnchecked;
};

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void WndProc(TMessage& m) override;
  // Checked reports this field without asking the window, so a change of the button's mark has to
  // reach it too.
  bool checked_ = false;
};

// A framed container with a caption on its top edge.
class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* owner);
  // The painting of the group frame and caption (classic or themed), the
  // background included: the box erases nothing beforehand.
  virtual void PaintFlickerFree();
  // Inside this class and its subclasses the name hides the Win32 function FrameRect; a call to
  // that one must be written ::FrameRect.
  RECT FrameRect();
  // Classic look: a sunken double frame, or a single one in the window-frame
  // colour when off.
  bool Ctl3D = true;

 protected:
  void CreateParams(TCreateParams& p) override;
  void Paint() override;
  void WndProc(TMessage& m) override;
};

class TGroupBox : public TCustomGroupBox {
 public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---------------------------------------------------------------------------
class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* owner);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  wchar_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(wchar_t v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool BorderStyleSingle = true;
  int SelStart();
  void SetSelStart(int v);
  // A count of characters, not an end position. CaretPos relies on that: a start of 3 and a length
  // of 4 give 7.
  int SelLength();
  void SetSelLength(int v);
  String SelText();
  void SetSelText(const String& v);
  void SelectAll();
  void Clear() { SetText(L""); }
  bool Modified();
  void SetModified(bool v);
  // The character position of the caret.
  int CaretPos() { return SelStart() + SelLength(); }
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  void WndProc(TMessage& m) override;
  virtual void Change();
  bool readOnly_ = false;
  int maxLength_ = 0;
  wchar_t passwordChar_ = 0;
  TAlignment alignment_ = taLeftJustify;
  // An edit window's own selection disappears with its handle, whereas these fields live as long
  // as the object.
  int savedSelStart_ = 0, savedSelLength_ = 0;
  bool creatingText_ = false;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
using enum TScrollStyle;

class TMemo : public TCustomEdit {
 public:
  explicit TMemo(TComponent* owner);
  TScrollStyle ScrollBars = ssNone;
  bool WordWrap = true;
  bool WantReturns = true;
  bool WantTabs = false;
  // The lines of the text (separated by CR LF).
  int LineCount();
  String Lines(int index);
  void AddLine(const String& line);
  void SetLines(const TStringList& lines);

 protected:
  void CreateParams(TCreateParams& p) override;
  void WndProc(TMessage& m) override;
};

// ---------------------------------------------------------------------------
// The items of a list or combo box: kept in the object (so re-creating the
// window loses nothing) and mirrored into the window.
class TItemStrings {
 public:
  // Receives the changes made to the items. An implementer must supply insert, delete and clear;
  // change and move have defaults built from the first two.
  struct TSink {
    virtual ~TSink() = default;
    virtual void ItemInserted(int index, const String& s) = 0;
    virtual void ItemDeleted(int index) = 0;
    virtual void ItemsCleared() = 0;
    // The delete comes first so that the insert at the same index lands in the gap and the count
    // ends unchanged. Whatever a sink ties to the old item goes through a removal, so override
    // this if such data must survive a change of text.
    virtual void ItemChanged(int index, const String& s) { ItemDeleted(index); ItemInserted(index, s); }
    // Because the delete runs first, `to` is the item's final index, counted after the removal.
    // With A B C D, a move from 0 to 2 leaves B C D, then inserts at 2 to give B C A D.
    virtual void ItemMoved(int from, int to, const String& s) { ItemDeleted(from); ItemInserted(to, s); }
  };
  // Keeps the sink pointer as given and does not own it. The sink must outlive later edits of the
  // list; destroying the list itself calls no sink method.
  explicit TItemStrings(TSink* sink) : sink_(sink) {}
  int Count() const { return list_.Count(); }
  const String& Get(int i) const { return list_.Get(i); }
  const String& operator[](int i) const { return list_.Get(i); }
  void Put(int i, const String& s);
  TObject* Objects(int i) const { return list_.GetObject(i); }
  // Writes to the stored list alone and calls no sink method, since the attached object is not
  // part of the text that sinks receive.
  void SetObject(int i, TObject* o) { list_.PutObject(i, o); }
  int Add(const String& s) { return AddObject(s, nullptr); }
  int AddObject(const String& s, TObject* o);
  void Insert(int i, const String& s) { InsertObject(i, s, nullptr); }
  void InsertObject(int i, const String& s, TObject* o);
  void Delete(int i);
  void Clear();
  void Move(int from, int to);
  void Exchange(int a, int b);
  int IndexOf(std::wstring_view s) const { return list_.IndexOf(s); }
  String Text() const { return list_.Text(); }
  void SetText(std::wstring_view text);
  void SetCommaText(std::wstring_view text);
  void Assign(const TStringList& other);
  // Read-only on purpose of consistency: an edit made directly on the inner list would bypass the
  // sink.
  const TStringList& List() const { return list_; }
  // A bare flag: setting it does not by itself reorder items already in the list.
  bool Sorted = false;
  // Belongs to the list of items and is distinct from the OnChange of a combo box that holds it.
  TNotifyEvent OnChange;

 private:
  TStringList list_;
  TSink* sink_;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
using enum TComboBoxStyle;
// Bits to be combined, equal to the matching Win32 ODS_ values, so the itemState of a
// DRAWITEMSTRUCT needs no translation. A selected item with the focus is 1 + 16 = 17.
enum TOwnerDrawStateFlag : uint32_t { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16,
                                      odDefault = 32, odComboBoxEdit = 4096 };
using TOwnerDrawState = uint32_t;
using TDrawItemEvent = std::function<void(TWinControl*, int, const RECT&, TOwnerDrawState)>;
using TMeasureItemEvent = std::function<void(TWinControl*, int, int&)>;

// The sink base is protected, so outside code cannot call the Item methods and must edit through
// Items(). A changed or moved item arrives as a delete and an insert, because those defaults are
// not overridden here.
class TCustomComboBox : public TWinControl, protected TItemStrings::TSink {
 public:
  explicit TCustomComboBox(TComponent* owner);
  TItemStrings& Items() { return items_; }
  int ItemIndex();
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  int ItemHeight();
  void SetItemHeight(int v);
  int DropDownCount = 8;
  bool DroppedDown();
  void SetDroppedDown(bool v);
  // The control keeps ownership, so callers must not delete the result. It is null while canvas_
  // is empty.
  TCanvas* Canvas() { return canvas_.get(); }
  TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  void WndProc(TMessage& m) override;
  virtual void Change();
  virtual void Select();
  virtual void DrawItem(int index, const RECT& rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  void ItemInserted(int index, const String& s) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  TItemStrings items_;
  TComboBoxStyle style_ = csDropDown;
  // A position, with -1 for no item, and not a link to the string. Deleting item 0 turns item 3
  // into item 2, so edits of the list can make a stored index stale.
  int itemIndex_ = -1;
  int itemHeight_ = 0;
  std::unique_ptr<TCanvas> canvas_;
};

class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual };
using enum TListBoxStyle;

class TCustomListBox : public TWinControl, protected TItemStrings::TSink {
 public:
  explicit TCustomListBox(TComponent* owner);
  TItemStrings& Items() { return items_; }
  int ItemIndex();
  void SetItemIndex(int v);
  // Counts the strings held in the object, so it works without a window.
  int Count() const { return items_.Count(); }
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool Selected(int index);
  void SetSelected(int index, bool v);
  int ItemHeight();
  void SetItemHeight(int v);
  int TopIndex();
  void SetTopIndex(int v);
  // The item under a client point; -1 for none (`existing`: only real items).
  int ItemAtPos(POINT p, bool existing);
  RECT ItemRect(int index);
  TCanvas* Canvas() { return canvas_.get(); }
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& p) override;
  void CreateHandleDone() override;
  void DestroyWnd() override;
  void WndProc(TMessage& m) override;
  virtual void DrawItem(int index, const RECT& rect, TOwnerDrawState state);
  virtual void MeasureItem(int index, int& height);
  void ItemInserted(int index, const String& s) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  TItemStrings items_;
  TListBoxStyle style_ = lbStandard;
  bool multiSelect_ = false;
  int itemIndex_ = -1;
  int itemHeight_ = 0;
  std::unique_ptr<TCanvas> canvas_;
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// A list box with a check box before each item.
class TCheckListBox : public TCustomListBox {
 public:
  explicit TCheckListBox(TComponent* owner);
  bool Checked(int index) const;
  void SetChecked(int index, bool v);
  TNotifyEvent OnClickCheck;

 protected:
  void CreateParams(TCreateParams& p) override;
  void WndProc(TMessage& m) override;
  void DrawItem(int index, const RECT& rect, TOwnerDrawState state) override;
  // These overrides replace those of TCustomListBox, which do not run unless called explicitly.
  void ItemInserted(int index, const String& s) override;
  void ItemDeleted(int index) override;
  void ItemsCleared() override;
  // The default move would pass through a delete and an insert, which carry no check state. To
  // keep marks with their items, moving item 0 to 2 must turn marks 1 0 0 into 0 0 1.
  void ItemMoved(int from, int to, const String& s) override;
  void ToggleAt(int index);
  int CheckWidth();

 private:
  // Held by item position, apart from the strings in items_, so inserts, deletes, clears and moves
  // must be matched here or marks would belong to the wrong items.
  std::vector<uint8_t> checks_;
};
