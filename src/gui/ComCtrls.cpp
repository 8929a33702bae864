/*
 * Wraps the Windows common controls (list view, tab control, status bar, progress bar, rich edit)
 * in component classes. The objects keep their own copy of texts, widths, indexes and positions,
 * so they can be set up before a window exists. CreateParams picks the system class and styles,
 * and CreateHandleDone then fills the new window from the stored fields; setters store first and
 * send a message if there is a handle. What the user does comes back as CN_NOTIFY in WndProc,
 * which turns it into events. The page control builds on the tab control and keeps its list of
 * sheets in step with the tabs.
 */
#include "gui/ComCtrls.h"

#include <richedit.h>

#include <algorithm>

#include "gui/Forms.h"

namespace {
int ColumnFormat(TAlignment a) {
  return a == taRightJustify ? LVCFMT_RIGHT : a == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
}
}  // namespace

// ---------------------------------------------------------------------------
void TListColumn::Apply() {
  // Without a window the fields alone change; CreateHandleDone inserts the column from them later.
  if (!owner_->HandleAllocated()) return;
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<wchar_t*>(caption_.c_str());
  c.cx = width_;
  c.fmt = ColumnFormat(alignment_);
  SendMessageW(owner_->Handle(), LVM_SETCOLUMNW, index_, reinterpret_cast<LPARAM>(&c));
}
void TListColumn::SetCaption(const String& v) {
  caption_ = v;
  Apply();
}
void TListColumn::SetWidth(int v) {
  width_ = v;
  Apply();
}
void TListColumn::SetAlignment(TAlignment v) {
  alignment_ = v;
  Apply();
}

void TListItem::SetCaption(const String& v) {
  caption_ = v;
  Update();
}
bool TListItem::Selected() {
  // Selection lives in the window and not in the item, so without a window there is none to
  // report.
  if (!owner_->HandleAllocated()) return false;
  return SendMessageW(owner_->Handle(), LVM_GETITEMSTATE, index_, LVIS_SELECTED) != 0;
}
void TListItem::SetSelected(bool v) {
  LVITEMW it{};
  // stateMask limits the change to the selected bit; focus and check mark stay as they are.
  it.stateMask = LVIS_SELECTED;
  it.state = v ? LVIS_SELECTED : 0;
  SendMessageW(owner_->Handle(), LVM_SETITEMSTATE, index_, reinterpret_cast<LPARAM>(&it));
}
bool TListItem::Focused() {
  if (!owner_->HandleAllocated()) return false;
  return SendMessageW(owner_->Handle(), LVM_GETITEMSTATE, index_, LVIS_FOCUSED) != 0;
}
void TListItem::SetFocused(bool v) {
  LVITEMW it{};
  it.stateMask = LVIS_FOCUSED;
  it.state = v ? LVIS_FOCUSED : 0;
  SendMessageW(owner_->Handle(), LVM_SETITEMSTATE, index_, reinterpret_cast<LPARAM>(&it));
}
bool TListItem::Checked() {
  // checked_ answers while there is no window or no checkboxes. Otherwise the window is asked,
  // because it toggles the box itself when the user clicks it.
  if (!owner_->HandleAllocated() || !owner_->Checkboxes) return checked_;
  UINT s = static_cast<UINT>(SendMessageW(owner_->Handle(), LVM_GETITEMSTATE, index_, LVIS_STATEIMAGEMASK));
  // The state image number sits in bits 12 to 15: 1 is the empty box, 2 the ticked one. A ticked
  // row returns 0x2000, and 0x2000 >> 12 is 2.
  return (s >> 12) == 2;
}
void TListItem::SetChecked(bool v) {
  // Stored even without a window, since RebuildItems sets the box of a new row from this field.
  checked_ = v;
  if (!owner_->HandleAllocated() || !owner_->Checkboxes) return;
  LVITEMW it{};
  it.stateMask = LVIS_STATEIMAGEMASK;
  it.state = INDEXTOSTATEIMAGEMASK(v ? 2 : 1);
  SendMessageW(owner_->Handle(), LVM_SETITEMSTATE, index_, reinterpret_cast<LPARAM>(&it));
}
void TListItem::Assign(const TListItem& s) {
  // owner_ and index_ are not copied: the item takes over the contents of s but keeps its own
  // place in its own list.
  caption_ = s.caption_;
  subItems_.Clear();
  for (int i = 0; i < s.subItems_.Count(); ++i) subItems_.AddObject(s.subItems_.Get(i), s.subItems_.GetObject(i));
  Data = s.Data;
  ImageIndex = s.ImageIndex;
  checked_ = s.checked_;
  Update();
}
void TListItem::Update() {
  // The window holds no text of its own for the row, so redrawing it is enough: it asks again
  // through LVN_GETDISPINFO. The index is -1 for the owner-data item until it has stood for a row.
  if (owner_->HandleAllocated() && index_ >= 0) SendMessageW(owner_->Handle(), LVM_REDRAWITEMS, index_, index_);
}
RECT TListItem::DisplayRect() {
  RECT r{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the whole
  // rectangle with the answer.
  r.left = LVIR_BOUNDS;
  SendMessageW(owner_->Handle(), LVM_GETITEMRECT, index_, reinterpret_cast<LPARAM>(&r));
  return r;
}

int TListItems::Count() const { return owner_->ownerData_ ? ownerDataCount_ : static_cast<int>(items_.size()); }

void TListItems::SetCount(int n) {
  // A negative count is taken as 0. The number matters in owner-data mode, where Count returns it
  // and no items are stored.
  ownerDataCount_ = std::max(n, 0);
  if (owner_->HandleAllocated()) SendMessageW(owner_->Handle(), LVM_SETITEMCOUNT, ownerDataCount_, 0);
}

TListItem* TListItems::Item(int i) {
  // In owner-data mode one shared item stands for whichever row was asked for last, and OnData
  // fills it on each call. After Item(3) and then Item(7) both pointers are the same object and
  // show row 7, so copy what is needed before asking for another row.
  if (owner_->ownerData_) {
    if (i < 0 || i >= ownerDataCount_) throw EListError(L"List index out of bounds");
    auto* d = owner_->dataItem_.get();
    d->index_ = i;
    d->caption_.clear();
    d->subItems_.Clear();
    if (owner_->OnData) owner_->OnData(owner_, d);
    return d;
  }
  if (i < 0 || i >= static_cast<int>(items_.size())) throw EListError(L"List index out of bounds");
  return items_[i].get();
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
  // Clamped before it is added to begin(), where an index out of range would be undefined. With 3
  // items, Insert(10) appends at 3 and Insert(-1) inserts at 0.
  index = std::clamp(index, 0, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + index, std::make_unique<TListItem>(owner_, index));
  // The list is complete and numbered before the window hears of the row, so a request for its
  // text during the insertion finds the right item.
  Renumber(index);
  if (owner_->HandleAllocated()) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = index;
    // Text and image are callbacks: the window stores neither and asks WndProc for them when it
    // draws. That is why changing a caption needs no more than a redraw.
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.iImage = I_IMAGECALLBACK;
    SendMessageW(owner_->Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  }
  return items_[index].get();
}

void TListItems::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) throw EListError(L"List index out of bounds");
  // This destroys the item, so pointers to it from Add, Insert or Item are dead from here on. The
  // later items move down one place and need new numbers.
  items_.erase(items_.begin() + index);
  Renumber(index);
  if (owner_->HandleAllocated()) SendMessageW(owner_->Handle(), LVM_DELETEITEM, index, 0);
}

void TListItems::Clear() {
  items_.clear();
  // Clear serves both modes: the stored items and the owner-data count go together.
  ownerDataCount_ = 0;
  if (owner_->HandleAllocated()) SendMessageW(owner_->Handle(), LVM_DELETEALLITEMS, 0, 0);
}

void TListItems::BeginUpdate() {
  // Calls nest, and the outermost pair alone switches drawing. With Begin, Begin, End, End it goes
  // off when the count rises from 0 to 1 and on again when it falls from 1 to 0, so each call
  // needs its EndUpdate.
  if (updateCount_++ == 0 && owner_->HandleAllocated()) SendMessageW(owner_->Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
  if (--updateCount_ == 0 && owner_->HandleAllocated()) {
    SendMessageW(owner_->Handle(), WM_SETREDRAW, TRUE, 0);
    // Turning redraw on does not paint what changed meanwhile, so the whole window is invalidated.
    InvalidateRect(owner_->Handle(), nullptr, TRUE);
  }
}

void TListItems::Renumber(int from) {
  // index_ must equal the position in items_, because the items use it as the row number in their
  // messages. Items before from have not moved.
  for (int i = from; i < static_cast<int>(items_.size()); ++i) items_[i]->index_ = i;
}

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), items_(this), dataItem_(std::make_unique<TListItem>(this, -1)) {
  width_ = 250;
  height_ = 150;
  tabStop_ = true;
  parentColor_ = false;
  color_ = clWindow;
}

TCustomListView::~TCustomListView() { Destroying(); }

void TCustomListView::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = WC_LISTVIEWW;
  p.WinClassName = L"TListView";
  p.ExStyle |= WS_EX_CLIENTEDGE;
  // Indexed by viewStyle_, so the order here has to match the order of the TViewStyle values.
  static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  // With LVS_SHAREIMAGELISTS the window does not destroy the image list when it goes; the list
  // belongs to the TImageList and may serve other controls.
  p.Style |= views[static_cast<int>(viewStyle_)] | LVS_SHAREIMAGELISTS;
  if (ownerData_) p.Style |= LVS_OWNERDATA;
  if (!MultiSelect) p.Style |= LVS_SINGLESEL;
  if (!HideSelection) p.Style |= LVS_SHOWSELALWAYS;
  if (!ReadOnly) p.Style |= LVS_EDITLABELS;
  if (!ShowColumnHeaders) p.Style |= LVS_NOCOLUMNHEADER;
}

void TCustomListView::CreateHandleDone() {
  // Extended list view styles cannot be passed when the window is created, so they are sent
  // afterwards. ex is also the mask, which leaves the bits not named here alone.
  DWORD ex = LVS_EX_DOUBLEBUFFER;
  if (RowSelect) ex |= LVS_EX_FULLROWSELECT;
  if (GridLines) ex |= LVS_EX_GRIDLINES;
  if (Checkboxes) ex |= LVS_EX_CHECKBOXES;
  SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  SendMessageW(handle_, LVM_SETBKCOLOR, 0, ColorToRGB(color_));
  SendMessageW(handle_, LVM_SETTEXTBKCOLOR, 0, ColorToRGB(color_));
  if (smallImages_)
    SendMessageW(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_->Handle()));
  for (auto& c : columns_) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<wchar_t*>(c->caption_.c_str());
    col.cx = c->width_;
    col.fmt = ColumnFormat(c->alignment_);
    SendMessageW(handle_, LVM_INSERTCOLUMNW, c->index_, reinterpret_cast<LPARAM>(&col));
  }
  // Last, because the rows rely on what was set above: their check marks need the checkbox style
  // to be on already.
  RebuildItems();
}

void TCustomListView::RebuildItems() {
  if (!handle_) return;
  // An owner-data list gets just its row count; the contents are fetched through OnData as rows
  // are drawn.
  if (ownerData_) {
    SendMessageW(handle_, LVM_SETITEMCOUNT, items_.ownerDataCount_, 0);
    return;
  }
  SendMessageW(handle_, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < static_cast<int>(items_.items_.size()); ++i) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = i;
    it.pszText = LPSTR_TEXTCALLBACKW;
    it.iImage = I_IMAGECALLBACK;
    SendMessageW(handle_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    // A new row starts with an empty box, so the stored state is sent to the window again.
    if (Checkboxes) items_.items_[i]->SetChecked(items_.items_[i]->checked_);
  }
}

TListColumn* TCustomListView::AddColumn(const String& caption, int width) {
  int index = static_cast<int>(columns_.size());
  columns_.push_back(std::make_unique<TListColumn>(this, index));
  TListColumn* c = columns_.back().get();
  c->caption_ = caption;
  c->width_ = width;
  if (handle_) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = const_cast<wchar_t*>(caption.c_str());
    col.cx = width;
    col.fmt = LVCFMT_LEFT;
    SendMessageW(handle_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&col));
  }
  return c;
}

void TCustomListView::SetSmallImages(TImageList* images) {
  if (images == smallImages_) return;
  // The free notification moves along with the pointer, so that Notification hears when the list
  // in use is destroyed.
  if (smallImages_) smallImages_->RemoveFreeNotification(this);
  smallImages_ = images;
  if (images) images->FreeNotification(this);
  if (handle_)
    SendMessageW(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove || !component || component != smallImages_) return;
  // The list's images are gone already: the window lets go of them too.
  smallImages_ = nullptr;
  if (handle_ && !IsDestroying()) SendMessageW(handle_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
}

void TCustomListView::ClearColumns() {
  // Goes from the last column to the first: a deletion shifts the columns after it, and this way
  // the indexes still to come stay valid.
  if (handle_)
    for (int i = static_cast<int>(columns_.size()) - 1; i >= 0; --i) SendMessageW(handle_, LVM_DELETECOLUMN, i, 0);
  columns_.clear();
}

void TCustomListView::SetViewStyle(TViewStyle v) {
  if (v == viewStyle_) return;
  // CreateParams reads the view style, so the window is made anew to take it on.
  viewStyle_ = v;
  RecreateWnd();
}

void TCustomListView::SetOwnerData(bool v) {
  if (v == ownerData_) return;
  // Emptied before the flag changes, since ownerData_ decides which store counts. Items do not
  // survive the switch, and the window is rebuilt because LVS_OWNERDATA has to be given at
  // creation.
  items_.Clear();
  ownerData_ = v;
  RecreateWnd();
}

TListItem* TCustomListView::Selected() {
  int i = ItemIndex();
  return i >= 0 ? items_.Item(i) : nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
  SetItemIndex(item ? item->Index() : -1);
}

int TCustomListView::ItemIndex() {
  if (!handle_) return -1;
  // Searching from -1 includes row 0. With several rows selected the topmost index is returned,
  // with none -1.
  return static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TCustomListView::SetItemIndex(int v) {
  HWND h = Handle();
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  it.state = 0;
  // Row -1 addresses all rows, so this clears the selection first; in a multi-select list the old
  // rows would otherwise stay selected beside v. A negative v stops after this and leaves the
  // focus where it is.
  SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&it));
  if (v >= 0) {
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(h, LVM_SETITEMSTATE, v, reinterpret_cast<LPARAM>(&it));
  }
}

TListItem* TCustomListView::ItemFocused() {
  if (!handle_) return nullptr;
  int i = static_cast<int>(SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  return i >= 0 ? items_.Item(i) : nullptr;
}

TListItem* TCustomListView::GetItemAt(int x, int y) {
  LVHITTESTINFO hi{};
  hi.pt = {x, y};
  int i = static_cast<int>(SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
  // The flags must also say that the point is on the icon, label or state image; elsewhere the
  // result is null.
  return i >= 0 && (hi.flags & LVHT_ONITEM) ? items_.Item(i) : nullptr;
}

HWND TCustomListView::HeaderHandle() {
  return reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
}

// FALSE asks for the row to be wholly visible, so a partly shown row is scrolled too.
void TCustomListView::ScrollIntoView(int index) { SendMessageW(Handle(), LVM_ENSUREVISIBLE, index, FALSE); }

void TCustomListView::WndProc(TMessage& m) {
  if (m.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    switch (hdr->code) {
      case LVN_GETDISPINFOW: {
        auto* di = reinterpret_cast<NMLVDISPINFOW*>(m.LParam);
        int i = di->item.iItem;
        // Item throws for an index out of range, and an exception must not leave a window
        // procedure in answer to a paint request.
        if (i < 0 || i >= items_.Count()) return;
        TListItem* item = items_.Item(i);
        if (di->item.mask & LVIF_TEXT) {
          int sub = di->item.iSubItem;
          // Column 0 is the caption and column n shows SubItems n - 1, so column 2 reads entry 1.
          // A row with fewer entries shows an empty cell.
          dispText_ = sub == 0 ? item->Caption()
                               : (sub - 1 < item->SubItems().Count() ? item->SubItems().Get(sub - 1) : String());
          // The buffer is the window's. lstrcpynW cuts longer text to cchTextMax - 1 characters
          // and ends it with a null.
          lstrcpynW(di->item.pszText, dispText_.c_str(), di->item.cchTextMax);
        }
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = item->ImageIndex;
        return;
      }
      case LVN_COLUMNCLICK: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(m.LParam);
        // A column number outside the stored columns raises no event.
        if (OnColumnClick && nm->iSubItem >= 0 && nm->iSubItem < ColumnCount())
          OnColumnClick(this, Column(nm->iSubItem));
        return;
      }
      case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(m.LParam);
        if (nm->uChanged & LVIF_STATE) {
          // The XOR leaves the bits that changed. From 0 to focused and selected (3) gives 3,
          // which contains LVIS_SELECTED (2); from 3 to 1 gives 2, a deselection. A move of the
          // focus alone gives 1 and reaches only OnChange.
          if ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) {
            // The window reports a change to all rows at once with iItem -1; there is no single
            // item to pass then, but OnChange still runs.
            if (OnSelectItem && nm->iItem >= 0 && nm->iItem < items_.Count())
              OnSelectItem(this, items_.Item(nm->iItem), (nm->uNewState & LVIS_SELECTED) != 0);
          }
          if (OnChange) OnChange(this);
        }
        return;
      }
      case NM_DBLCLK:
        DblClick();
        return;
      case NM_CLICK:
        Click();
        return;
    }
    // Other notifications end here too and are not passed to the base class.
    return;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TCustomTabControl::TCustomTabControl(TComponent* owner) : TWinControl(owner), tabs_(this) {
  ControlStyle |= csAcceptsControls;
  width_ = 289;
  height_ = 193;
  tabStop_ = true;
  color_ = clBtnFace;
}

void TCustomTabControl::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = WC_TABCONTROLW;
  p.WinClassName = L"TTabControl";
  p.Style |= WS_CLIPCHILDREN | TCS_TABS;
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TCustomTabControl::CreateHandleDone() {
  for (int i = 0; i < tabs_.Count(); ++i) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<wchar_t*>(tabs_.Get(i).c_str());
    SendMessageW(handle_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it));
  }
  if (images_) {
    SendMessageW(handle_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    UpdateTabImages();
  }
  // Sent after the tabs are in, as the index has to name an existing tab. TCM_SETCURSEL raises no
  // TCN_SELCHANGE, so restoring the selection fires no events.
  if (tabIndex_ >= 0) SendMessageW(handle_, TCM_SETCURSEL, tabIndex_, 0);
}

void TCustomTabControl::SetImages(TImageList* images) {
  if (images_ && images_ != images) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images) images->FreeNotification(this);
  if (!handle_) return;
  SendMessageW(handle_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
  UpdateTabImages();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove || !component || component != images_) return;
  // The list's images are gone already: the window lets go of them too.
  images_ = nullptr;
  if (handle_ && !IsDestroying()) {
    SendMessageW(handle_, TCM_SETIMAGELIST, 0, 0);
    UpdateTabImages();
  }
}

void TCustomTabControl::SetTabImage(int index) {
  if (!handle_) return;
  TCITEMW it{};
  it.mask = TCIF_IMAGE;
  // -1 removes the image from the tab; GetImageIndex is consulted only while there is an image
  // list.
  it.iImage = images_ ? GetImageIndex(index) : -1;
  SendMessageW(handle_, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&it));
}

void TCustomTabControl::UpdateTabImages() {
  for (int i = 0; i < tabs_.Count(); ++i) SetTabImage(i);
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TCustomTabControl::ScrollTabs(int delta) {
  if (!handle_) return;
  // A row that does not fit gets an up-down control; its position is the
  // first tab shown.
  HWND updown = FindWindowExW(handle_, nullptr, UPDOWN_CLASSW, nullptr);
  // Without an up-down control the whole row fits and there is nothing to scroll.
  if (!updown) return;
  int lo = 0, hi = 0;
  SendMessageW(updown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  BOOL failed = FALSE;
  int pos = static_cast<int>(SendMessageW(updown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  // An up-down range may run backwards, hence min and max. At position 2 in a range of 0 to 4, a
  // delta of 5 gives 4 and a delta of -5 gives 0.
  int target = std::clamp(pos + delta, std::min(lo, hi), std::max(lo, hi));
  if (target == pos) return;
  // Sends the tab control the messages its up-down control would send: the new position in the
  // high word, then the end of the scroll.
  SendMessageW(handle_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target), 0);
  SendMessageW(handle_, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void TCustomTabControl::DestroyWnd() {
  // The selection is read while the window still exists; CreateHandleDone puts it back into the
  // next one.
  if (handle_) tabIndex_ = TabIndex();
  TWinControl::DestroyWnd();
}

int TCustomTabControl::TabIndex() {
  if (!handle_) return tabIndex_;
  return static_cast<int>(SendMessageW(handle_, TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndex(int v) {
  tabIndex_ = v;
  // The window sends no notification for this, so a caller that wants the events calls CanChange
  // and Change itself, as SelectNextTab does.
  if (handle_) SendMessageW(handle_, TCM_SETCURSEL, v, 0);
}

RECT TCustomTabControl::DisplayRect() {
  RECT r = ClientRect();
  // TCM_ADJUSTRECT with FALSE turns the client area into the area left below the tabs. Before
  // there is a window, a tab row of 24 pixels is assumed.
  if (handle_) SendMessageW(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  else r.top += 24;
  return r;
}

RECT TCustomTabControl::TabRect(int index) {
  RECT r{};
  SendMessageW(Handle(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
  return r;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
  TCHITTESTINFO hi{{x, y}, 0};
  return static_cast<int>(SendMessageW(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TCustomTabControl::AlignControls(TControl* control, RECT& rect) {
  // The rectangle passed in is replaced, so that children are laid out inside the tab frame and
  // not over the tabs.
  rect = DisplayRect();
  TWinControl::AlignControls(control, rect);
}

void TCustomTabControl::ItemInserted(int index, const String& s) {
  if (!handle_) return;
  TCITEMW it{};
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<wchar_t*>(s.c_str());
  SendMessageW(handle_, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&it));
  SetTabImage(index);
  Realign();
}
void TCustomTabControl::ItemDeleted(int index) {
  if (handle_) SendMessageW(handle_, TCM_DELETEITEM, index, 0);
  Realign();
}
void TCustomTabControl::ItemsCleared() {
  tabIndex_ = -1;
  if (handle_) SendMessageW(handle_, TCM_DELETEALLITEMS, 0, 0);
  Realign();
}
void TCustomTabControl::ItemChanged(int index, const String& s) {
  if (!handle_) return;
  TCITEMW it{};
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<wchar_t*>(s.c_str());
  SendMessageW(handle_, TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&it));
}

// Steps from curTab and wraps at both ends: with 3 tabs, forward from 2 gives 0 and back from 0
// gives 2. With checkTabVisible, tabs that CanShowTab refuses are passed over. Returning to curTab
// means there is no other tab and gives -1, as does an empty row.
int TCustomTabControl::FindNextTab(int curTab, bool goForward, bool checkTabVisible) {
  int count = Tabs().Count();
  if (count == 0) return -1;
  int i = curTab;
  do {
    if (goForward)
      i = i + 1 >= count ? 0 : i + 1;
    else
      i = i <= 0 ? count - 1 : i - 1;
  } while (checkTabVisible && !CanShowTab(i) && i != curTab);
  return i == curTab ? -1 : i;
}

void TCustomTabControl::SelectNextTab(bool goForward, bool checkTabVisible) {
  int next = FindNextTab(TabIndex(), goForward, checkTabVisible);
  // Keeps the order of a mouse click: OnChanging may refuse first, then the selection moves, then
  // Change reports it.
  if (next >= 0 && CanChange()) {
    SetTabIndex(next);
    Change();
  }
}

void TCustomTabControl::WndProc(TMessage& m) {
  // A negative key state means the key is down. Alt must be up, so Ctrl+Alt+Tab is left alone;
  // Shift reverses the direction below.
  if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    // Ctrl+Tab belongs to the tab control that holds the focus.
    HWND focus = GetFocus();
    if (handle_ && focus && (focus == handle_ || IsChild(handle_, focus))) {
      SelectNextTab(GetKeyState(VK_SHIFT) >= 0);
      m.Result = 1;
      return;
    }
  }
  if (m.Msg == CN_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
    if (hdr->code == TCN_SELCHANGING) {
      // A nonzero result makes the window keep the current tab.
      m.Result = CanChange() ? 0 : 1;
      return;
    }
    if (hdr->code == TCN_SELCHANGE) {
      // The window has already switched when this notification arrives, so the stored index
      // catches up before Change runs.
      tabIndex_ = TabIndex();
      Change();
      return;
    }
    return;
  }
  TWinControl::WndProc(m);
}

// ---------------------------------------------------------------------------
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  ControlStyle |= csAcceptsControls;
  // A sheet starts hidden; SetActivePage is what shows it.
  visible_ = false;
  color_ = clBtnFace;
  align_ = alClient;
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Takes the sheet out of the page control, which would otherwise keep a pointer to a destroyed
  // object.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.WinClassName = L"TTabSheet";
  p.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  if (pc) {
    // The parent comes first because InsertPage activates the first page at once, which sizes and
    // shows it.
    SetParent(pc);
    pc->InsertPage(this);
  }
}

int TTabSheet::PageIndex() {
  if (!pageControl_) return -1;
  auto& v = pageControl_->pages_;
  // A sheet is in pages_ whenever its pageControl_ is set, so the search finds it. The position is
  // also the number of its tab.
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TTabSheet::SetTextBuf(const String& v) {
  TWinControl::SetTextBuf(v);
  if (pageControl_) pageControl_->UpdateTab(this);
}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl() {
  Destroying();
  // Sheets may be destroyed later than this control; with the pointer cleared, their destructors
  // do not call back into it.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
}

void TPageControl::InsertPage(TTabSheet* page) {
  // pages_ and pageControl_ are set before SetActivePage, which ignores a sheet of another control
  // and needs PageIndex for the tab.
  pages_.push_back(page);
  page->pageControl_ = this;
  tabs_.Add(page->GetText());
  if (!activePage_) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  int i = static_cast<int>(it - pages_.begin());
  pages_.erase(it);
  page->pageControl_ = nullptr;
  if (!IsDestroying()) tabs_.Delete(i);
  if (activePage_ == page) {
    // Cleared first, so that SetActivePage does not treat the removed sheet as the old page. The
    // next sheet at the same place follows: of A, B, C, removing B (i = 1) activates C, and
    // removing C (i = 2) gives min(2, 1) = 1, which is B.
    activePage_ = nullptr;
    if (!IsDestroying() && !pages_.empty()) SetActivePage(pages_[std::min<int>(i, PageCount() - 1)]);
  }
}

void TPageControl::UpdateTab(TTabSheet* page) {
  int i = page->PageIndex();
  if (i >= 0 && i < tabs_.Count()) tabs_.Put(i, page->GetText());
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // Null passes this test and means that no page is active.
  if (page && page->pageControl_ != this) return;
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  // The focus in the page going away moves on, not into a hidden window.
  HWND focus = GetFocus();
  const bool focusLeaves = old && old->HandleAllocated() && focus && IsChild(old->Handle(), focus);
  activePage_ = page;
  if (page) {
    SetTabIndex(page->PageIndex());
    page->SetBounds(DisplayRect().left, DisplayRect().top, DisplayRect().right - DisplayRect().left,
                    DisplayRect().bottom - DisplayRect().top);
    // The new page is shown before the old one is hidden, so the area is not left bare in between.
    page->SetVisible(true);
    page->BringToFront();
  }
  if (old) old->SetVisible(false);
  Realign();
  if (focusLeaves) {
    // The first control in the new page that can take the focus gets it, otherwise the tab control
    // itself.
    TWinControl* next = page ? page->FindNextControl(nullptr, true, true, false) : nullptr;
    if (next && next->CanFocus())
      next->SetFocus();
    else if (CanFocus())
      SetFocus();
  }
}

int TPageControl::ActivePageIndex() { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
  if (v >= 0 && v < PageCount()) SetActivePage(pages_[v]);
  else SetActivePage(nullptr);
}

void TPageControl::Change() {
  // Follows a tab switch that has already happened: the sheet is matched to the selected tab
  // before OnChange runs, so a handler sees the new active page.
  int i = TabIndex();
  if (i >= 0 && i < PageCount()) SetActivePage(pages_[i]);
  TCustomTabControl::Change();
}

// ---------------------------------------------------------------------------
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  align_ = alBottom;
  height_ = 19;
  width_ = 200;
  color_ = clBtnFace;
  ControlStyle |= csFixedHeight;
}

void TStatusBar::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = STATUSCLASSNAMEW;
  p.WinClassName = L"TStatusBar";
  // A status window normally places and sizes itself at the bottom of its parent. These styles
  // turn that off, leaving the position to align_.
  p.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (SizeGrip) p.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateHandleDone() {
  SendMessageW(handle_, SB_SETBKCOLOR, 0, CLR_DEFAULT);
  UpdatePanels();
}

TStatusPanel& TStatusBar::AddPanel(int width, const String& text) {
  panels_.push_back({text, width, taLeftJustify});
  // Changes made later through the returned reference reach the window at the next UpdatePanels,
  // or through SetPanelText.
  UpdatePanels();
  return panels_.back();
}

void TStatusBar::ClearPanels() {
  panels_.clear();
  UpdatePanels();
}

void TStatusBar::UpdatePanels() {
  if (!handle_) return;
  SendMessageW(handle_, SB_SIMPLE, simplePanel_, 0);
  if (simplePanel_) {
    SendMessageW(handle_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
    return;
  }
  // SB_SETPARTS takes right edges, not widths, and -1 runs to the end of the bar. Widths 50, 80
  // and 100 become 50, 130 and -1, so the last width has no effect. With no panels, one empty part
  // fills the bar.
  std::vector<int> edges;
  int x = 0;
  for (size_t i = 0; i < panels_.size(); ++i) {
    x += panels_[i].Width;
    edges.push_back(i + 1 == panels_.size() ? -1 : x);
  }
  if (edges.empty()) edges.push_back(-1);
  SendMessageW(handle_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  for (size_t i = 0; i < panels_.size(); ++i) SetPanelText(static_cast<int>(i), panels_[i].Text);
}

void TStatusBar::SetPanelText(int i, const String& text) {
  // at() throws for a bad index before anything is changed. In simple mode the text is just
  // stored, and UpdatePanels sends it when the panels return.
  panels_.at(i).Text = text;
  if (!handle_ || simplePanel_) return;
  String t = text;
  // The status bar reads one leading tab as centred and two as right-aligned. They go into a copy,
  // so the stored text stays plain.
  if (panels_[i].Alignment == taCenter) t = L"\t" + t;
  if (panels_[i].Alignment == taRightJustify) t = L"\t\t" + t;
  SendMessageW(handle_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(t.c_str()));
}

void TStatusBar::SetSimplePanel(bool v) {
  simplePanel_ = v;
  UpdatePanels();
}

void TStatusBar::SetSimpleText(const String& v) {
  simpleText_ = v;
  if (handle_ && simplePanel_) SendMessageW(handle_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(v.c_str()));
}

// ---------------------------------------------------------------------------
TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 16;
}

void TProgressBar::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  p.SubClassOf = PROGRESS_CLASSW;
  p.WinClassName = L"TProgressBar";
  if (Smooth) p.Style |= PBS_SMOOTH;
}

void TProgressBar::CreateHandleDone() {
  // The range goes first because the window cuts a position to its current range: in the default 0
  // to 100, a position of 500 would end up as 100.
  SendMessageW(handle_, PBM_SETRANGE32, min_, max_);
  SendMessageW(handle_, PBM_SETPOS, position_, 0);
}

void TProgressBar::DestroyWnd() {
  // Saved while the window can still be asked, for CreateHandleDone to restore.
  if (handle_) position_ = Position();
  TWinControl::DestroyWnd();
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  if (handle_) SendMessageW(handle_, PBM_SETRANGE32, min_, max_);
}
void TProgressBar::SetMax(int v) {
  max_ = v;
  if (handle_) SendMessageW(handle_, PBM_SETRANGE32, min_, max_);
}
int TProgressBar::Position() {
  if (!handle_) return position_;
  return static_cast<int>(SendMessageW(handle_, PBM_GETPOS, 0, 0));
}
void TProgressBar::SetPosition(int v) {
  // Out-of-range values are cut to the nearer end: 150 in 0 to 100 becomes 100. std::clamp
  // requires min_ not to exceed max_.
  position_ = std::clamp(v, min_, max_);
  if (handle_) SendMessageW(handle_, PBM_SETPOS, position_, 0);
}

// ---------------------------------------------------------------------------
TCustomRichEdit::TCustomRichEdit(TComponent* owner) : TMemo(owner) {}

void TCustomRichEdit::CreateParams(TCreateParams& p) {
  TMemo::CreateParams(p);
  // The library registers the window class, so it must be loaded before the window is created. The
  // statics load it once and keep it loaded; riched20.dll is tried only when msftedit.dll is not
  // available, and the class name below follows that choice.
  static HMODULE lib = LoadLibraryW(L"msftedit.dll");
  static HMODULE lib2 = lib ? nullptr : LoadLibraryW(L"riched20.dll");
  (void)lib2;
  p.SubClassOf = lib ? MSFTEDIT_CLASS : RICHEDIT_CLASSW;
  p.WinClassName = L"TRichEdit";
  p.Style &= ~ES_WANTRETURN;
  p.Style |= ES_WANTRETURN;
}
