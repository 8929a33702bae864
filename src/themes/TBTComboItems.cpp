/*
 * Edit items that open a popup, and the combo box built on them, whose popup holds a string list
 * made on first use. The selection in that list and the item's text are kept in step both ways: a
 * list change runs through the list's callback into the text, and opening the popup looks the text
 * up again to set the selection. The round trip ends because text equal to the selected entry is
 * not set again. The viewer classes decide which clicks and keys reach the edit box and which open
 * or step through the list. A cached image index is dropped whenever the list or the edited text
 * changes.
 */
#include "themes/TBTComboItems.h"

#include "themes/TBTPopups.h"
#include "toolbar/TBPopupPlacement.h"
#include "toolbar/TBView.h"

// ---------------------------------------------------------------------------
// The drop-down item.

TTBTCustomDropDownItem::TTBTCustomDropDownItem(TComponent* AOwner) : TTBTEditItem(AOwner) {
  FItemStyle = (FItemStyle | tbisSubmenu | tbisCombo | tbisSubitemsEditable) & ~tbisDontSelectFirst;
}

// The flag handed on is true when either source asks for it. FAlwaysSelectFirst starts as true, so
// a caller's false for SelectFirstItem takes effect only after SetAlwaysSelectFirst(false).
TTBPopupWindow* TTBTCustomDropDownItem::CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer,
                                                    bool PositionAsSubmenu, bool SelectFirstItem, bool Customizing,
                                                    TPoint APopupPoint, TTBPopupAlignment Alignment) {
  return TTBTEditItem::CreatePopup(ParentView, ParentViewer, PositionAsSubmenu, FAlwaysSelectFirst || SelectFirstItem,
                                   Customizing, APopupPoint, Alignment);
}

TTBItemViewerClass TTBTCustomDropDownItem::GetItemViewerClass(TTBView* AView) {
  // The drop-down viewer replaces the edit viewer only where the edit item would use exactly that
  // one; for a view where it answers another class, the plain item viewer is used.
  if (TTBTEditItem::GetItemViewerClass(AView) == ItemViewerClassOf<TTBTEditItemViewer>())
    return ItemViewerClassOf<TTBTDropDownItemViewer>();
  return ItemViewerClassOf<TTBTItemViewer>();
}

void TTBTCustomDropDownItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                              TTBPopupPositionRec& PopupPositionRec) {
  TTBTEditItem::GetPopupPosition(ParentView, PopupWindow, PopupPositionRec);
  // This must follow the inherited call, which works on the same record and could otherwise set
  // PlaySound again. The window may be null, hence the test before its view type is read.
  if (PopupWindow && HasViewBits(WindowViewTypeOf(PopupWindow), vtListPopup)) PopupPositionRec.PlaySound = false;
}

void TTBTDropDownItemViewer::GetCursor(const TPoint& Pt, HCURSOR& ACursor) {
  // As a drop-down list the box takes no mouse editing, so ACursor stays as the caller passed it.
  if (!DropDownItem()->DropDownList()) TTBTEditItemViewer::GetCursor(Pt, ACursor);
}

// In drop-down list mode no point belongs to the button part. Without tbisCombo there is no split,
// and the whole item counts unless it is a submenu. Otherwise the arrow's width is cut off the
// right: in a box 100 wide with an indent of 13, X up to 86 is the button part and 87 onwards is
// the arrow.
bool TTBTDropDownItemViewer::IsPtInButtonPart(int X, int) {
  if (DropDownItem()->DropDownList()) return false;
  const TTBItemStyle style = FItem->ItemStyle();
  if (!(style & tbisCombo)) return !(style & tbisSubmenu);
  return X < RectWidth(FBoundsRect) - GetIndentAfter();
}

bool TTBTDropDownItemViewer::HandleEditMessage(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_F4) {
    if (FView->OpenViewer() == this)
      FView->CloseChildPopups();
    else
      FView->OpenChildPopup(true);
    // F4 is reported as handled in both cases, so the edit control does not get it as well.
    return true;
  }
  return TTBTEditItemViewer::HandleEditMessage(Message);
}

void TTBTDropDownItemViewer::GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo& ItemInfo) {
  TTBTEditItemViewer::GetEditInfo(EditInfo, ItemInfo);
  // The inherited call has to come first, since the right button is filled in on top of what it
  // prepared.
  EditInfo.RightBtnInfo.ButtonType = ebtDropDown;
  int state = 0;
  if (!ItemInfo.Enabled) state |= ebfDisabled;
  if (ItemInfo.HoverKind == hkMouseHover) state |= ebfHot;
  if (ItemInfo.Pushed) state |= ebfPressed;
  EditInfo.RightBtnInfo.ButtonState = state;
}

int TTBTDropDownItemViewer::GetIndentAfter() {
  if (!IsToolbarStyle()) return GetSystemMetrics(SM_CXMENUCHECK) + 2;
  return ActiveTheme ? ActiveTheme->EditBtnWidth() : 0;
}

// ---------------------------------------------------------------------------
// The combo box.

TTBTComboBoxItem::TTBTComboBoxItem(TComponent* AOwner) : TTBTCustomDropDownItem(AOwner) {
  // Takes back the bit that the drop-down constructor has just set.
  FItemStyle &= ~tbisSubitemsEditable;
}

TTBTStringListClass TTBTComboBoxItem::GetStringListClass() { return StringListClassOf<TTBTStringList>(); }

TTBTStringList* TTBTComboBoxItem::List() {
  // The class comes from a virtual method, so the first call must happen after construction for a
  // subclass's choice to count. FList is set before the callbacks are attached and before Add, so
  // code they run finds the list and does not make a second one.
  if (FList) return FList;
  FList = GetStringListClass().Create(this);
  FList->OnChange = [this](TObject*) {
    // The cache goes first, because setting the text may lead to a repaint that asks for the image
    // index.
    CacheValid = false;
    UpdateTextFromList();
  };
  FList->OnClick = [this](TObject*) {
    CacheValid = false;
    DoListClick();
  };
  FList->OnAdjustImageIndex = [this](TTBTCustomList*, int AItemIndex, int& ImageIndex) {
    DoAdjustImageIndex(FList->Strings()->Get(AItemIndex), AItemIndex, ImageIndex);
  };
  FList->SetMinWidth(64);
  // Items here are made by code, never loaded from a form: the list becomes
  // the subitem as soon as it exists (Loaded does not add it twice).
  Add(FList);
  return FList;
}

TTBPopupWindow* TTBTComboBoxItem::CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer,
                                              bool PositionAsSubmenu, bool SelectFirstItem, bool Customizing,
                                              TPoint APopupPoint, TTBPopupAlignment Alignment) {
  List();  // the drop-down shows the list even when nothing asked for it yet
  return TTBTCustomDropDownItem::CreatePopup(ParentView, ParentViewer, PositionAsSubmenu, SelectFirstItem,
                                             Customizing, APopupPoint, Alignment);
}

void TTBTComboBoxItem::Loaded() {
  TTBTCustomDropDownItem::Loaded();
  IsChanging = true;
  // Text that matches no entry leaves the selection as it was, and the text itself is kept.
  if (const int i = List()->Strings()->IndexOf(Text()); i >= 0) FList->SetItemIndex(i);
  IsChanging = false;
  // List() has normally added the list already; the test keeps it from becoming a subitem twice.
  if (IndexOf(FList) < 0) Add(FList);
}

void TTBTComboBoxItem::DoPopup(TTBCustomItem* Sender, bool FromLink) {
  TTBTCustomDropDownItem::DoPopup(Sender, FromLink);
  // List() is evaluated before the argument, so FList exists when it is read. Text found in no
  // entry gives a negative index, which UpdateTextFromList ignores, so free text survives opening
  // the popup.
  List()->SetItemIndex(FList->Strings()->IndexOf(Text()));
}

TTBItemViewerClass TTBTComboBoxItem::GetItemViewerClass(TTBView* AView) {
  // Asks the edit item and not the direct base class, which has already swapped the edit viewer
  // for the drop-down viewer, so that this comparison would never hold.
  if (TTBTEditItem::GetItemViewerClass(AView) == ItemViewerClassOf<TTBTEditItemViewer>())
    return ItemViewerClassOf<TTBTComboBoxItemViewer>();
  return ItemViewerClassOf<TTBTItemViewer>();
}

bool TTBTComboBoxItem::DoAutoComplete(String& AText) {
  if (!FAutoComplete || AText.empty()) return false;
  TStringList* s = List()->Strings();
  const int i = FindCompletion(
      s->Count(), [s](int k) { return std::wstring_view(s->Get(k)); }, AText,
      [](std::wstring_view candidate, std::wstring_view text) {
        // Only as many characters as were typed are compared, ignoring case by the user's locale:
        // "ab" fits "Abacus", and the text then becomes the whole entry in the list's own
        // spelling.
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, candidate.data(), static_cast<int>(text.size()),
                              text.data(), static_cast<int>(text.size())) == CSTR_EQUAL;
      });
  if (i < 0) return false;
  AText = s->Get(i);
  return true;
}

int TTBTComboBoxItem::GetImageIndex() {
  if (CacheValid) return CachedImageIndex;
  // The list's selection takes precedence over the item's own image. The event may then change the
  // index; it gets -1 as the entry number here, which tells the box itself from an entry of the
  // list.
  int index = List()->ItemIndex() >= 0 ? FList->ItemIndex() : ImageIndex();
  DoAdjustImageIndex(Text(), -1, index);
  CachedImageIndex = index;
  CacheValid = true;
  return index;
}

void TTBTComboBoxItem::HandleEditChange(TEdit* Edit) {
  CacheValid = false;
  TTBTCustomDropDownItem::HandleEditChange(Edit);
}

void TTBTComboBoxItem::DoAdjustImageIndex(const String& AText, int AIndex, int& ImageIndex) {
  if (OnAdjustImageIndex) OnAdjustImageIndex(this, AText, AIndex, ImageIndex);
}

void TTBTComboBoxItem::UpdateTextFromList() {
  const int i = List()->ItemIndex();
  // A cleared or outdated selection leaves the text alone.
  if (i < 0 || i >= FList->Strings()->Count()) return;
  const String& entry = FList->Strings()->Get(i);
  if (entry == Text()) return;
  IsChanging = true;
  SetTextEx(entry, tcrList);
  IsChanging = false;
}

void TTBTComboBoxItem::DoListClick() {
  if (OnItemClick) OnItemClick(this);
}

bool TTBTComboBoxItemViewer::HandleEditMessage(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_UP || Message.WParam == VK_DOWN)) {
    auto* combo = static_cast<TTBTComboBoxItem*>(FItem);
    // The index is read once, so one key press moves one entry at most. With nothing selected
    // (-1), Down goes to entry 0 and Up does nothing; at either end the key is still swallowed.
    const int i = combo->ItemIndex();
    if (Message.WParam == VK_UP && i > 0) combo->SetItemIndex(i - 1);
    if (Message.WParam == VK_DOWN && i < combo->Strings()->Count() - 1) combo->SetItemIndex(i + 1);
    // The open edit control holds its own copy of the text, so it is refreshed from the item;
    // selecting everything lets the next typed character replace it.
    if (TEdit* e = EditControl()) {
      e->SetText(combo->Text());
      SendMessageW(e->Handle(), EM_SETSEL, 0, -1);
    }
    return true;
  }
  return TTBTDropDownItemViewer::HandleEditMessage(Message);
}
