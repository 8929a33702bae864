#pragma once
// The drop-down and combo box items of the themed edit family. A drop-down
// item is an edit item that is also a submenu: the arrow at the right end of
// its box opens its subitems. The combo box's one subitem is a string list;
// choosing an entry sets the text, typing completes it from the list, and as
// a drop-down list a click anywhere opens the list.
#include "themes/TBTEditItems.h"
#include "themes/TBTListItems.h"

class TTBTCustomDropDownItem : public TTBTEditItem {
 public:
  explicit TTBTCustomDropDownItem(TComponent* AOwner);

  bool AlwaysSelectFirst() const { return FAlwaysSelectFirst; }
  void SetAlwaysSelectFirst(bool Value) { FAlwaysSelectFirst = Value; }
  // A click anywhere opens the drop-down; no in-place editing by mouse.
  bool DropDownList() const { return FDropDownList; }
  void SetDropDownList(bool Value) { FDropDownList = Value; }

  TTBPopupWindow* CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                              bool SelectFirstItem, bool Customizing, TPoint APopupPoint,
                              TTBPopupAlignment Alignment) override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  // A list drops down silently, whatever the theme's alignment.
  void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                        TTBPopupPositionRec& PopupPositionRec) override;

 protected:
  bool FAlwaysSelectFirst = true;
  bool FDropDownList = false;
};

class TTBTDropDownItemViewer : public TTBTEditItemViewer {
 public:
  using TTBTEditItemViewer::TTBTEditItemViewer;
  void GetCursor(const TPoint& Pt, HCURSOR& ACursor) override;
  bool IsPtInButtonPart(int X, int Y) override;
  // F4 opens the drop-down, or closes it when open.
  bool HandleEditMessage(TMessage& Message) override;
  void GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo& ItemInfo) override;
  int GetIndentAfter() override;

 protected:
  TTBTCustomDropDownItem* DropDownItem() const { return static_cast<TTBTCustomDropDownItem*>(FItem); }
};

// Reason of a text change: taken from the list.
constexpr int tcrList = 5;

using TTBTCAdjustImageIndex =
    std::function<void(class TTBTComboBoxItem* Sender, const String& AText, int AIndex, int& ImageIndex)>;

// The class of a combo box's list: makes one owned by the combo box.
struct TTBTStringListClass {
  TTBTStringList* (*Create)(TComponent* AOwner) = nullptr;
};
template <class T>
TTBTStringListClass StringListClassOf() {
  return {[](TComponent* owner) -> TTBTStringList* { return new T(owner); }};
}

class TTBTComboBoxItem : public TTBTCustomDropDownItem {
 public:
  explicit TTBTComboBoxItem(TComponent* AOwner);

  void Loaded() override;
  void DoPopup(TTBCustomItem* Sender, bool FromLink) override;
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  bool DoAutoComplete(String& AText) override;
  int GetImageIndex() override;
  void HandleEditChange(TEdit* Edit) override;

  TTBPopupWindow* CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                              bool SelectFirstItem, bool Customizing, TPoint APopupPoint,
                              TTBPopupAlignment Alignment) override;

  virtual void DoAdjustImageIndex(const String& AText, int AIndex, int& ImageIndex);
  virtual void UpdateTextFromList();
  virtual void DoListClick();
  // The class of the list (made on first use: C++ constructors do not reach
  // the overrides of subclasses).
  virtual TTBTStringListClass GetStringListClass();

  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  // The list's selection; setting a valid index also sets Text.
  int ItemIndex() { return List()->ItemIndex(); }
  void SetItemIndex(int Value) { List()->SetItemIndex(Value); }
  // The list, the combo box's one subitem; made on first use.
  TTBTStringList* List();
  TStringList* Strings() { return List()->Strings(); }
  void SetStrings(const TStringList& Value) { List()->SetStrings(Value); }
  int MaxVisibleItems() { return List()->MaxVisibleItems(); }
  void SetMaxVisibleItems(int Value) { List()->SetMaxVisibleItems(Value); }
  int MinListWidth() { return List()->MinWidth(); }
  void SetMinListWidth(int Value) { List()->SetMinWidth(Value); }
  int MaxListWidth() { return List()->MaxWidth(); }
  void SetMaxListWidth(int Value) { List()->SetMaxWidth(Value); }
  bool ShowListImages() { return List()->ShowImages(); }
  void SetShowListImages(bool Value) { List()->SetShowImages(Value); }
  // The list's own events, kept by the list.
  const TTBTLPaintEvent& OnClearItem() { return List()->OnClearItem; }
  void SetOnClearItem(TTBTLPaintEvent Value) { List()->OnClearItem = std::move(Value); }
  const TTBTLPaintEvent& OnDrawItem() { return List()->OnDrawItem; }
  void SetOnDrawItem(TTBTLPaintEvent Value) { List()->OnDrawItem = std::move(Value); }
  const TTBTLMeasureHeight& OnMeasureHeight() { return List()->OnMeasureHeight; }
  void SetOnMeasureHeight(TTBTLMeasureHeight Value) { List()->OnMeasureHeight = std::move(Value); }
  const TTBTLMeasureWidth& OnMeasureWidth() { return List()->OnMeasureWidth; }
  void SetOnMeasureWidth(TTBTLMeasureWidth Value) { List()->OnMeasureWidth = std::move(Value); }

  TNotifyEvent OnItemClick;
  TTBTCAdjustImageIndex OnAdjustImageIndex;

 protected:
  bool FAutoComplete = true;
  TTBTStringList* FList = nullptr;
  int CachedImageIndex = 0;
  bool CacheValid = false;
  bool IsChanging = false;
};

class TTBTComboBoxItemViewer : public TTBTDropDownItemViewer {
 public:
  using TTBTDropDownItemViewer::TTBTDropDownItemViewer;
  // Up and Down step through the list while editing.
  bool HandleEditMessage(TMessage& Message) override;
};
