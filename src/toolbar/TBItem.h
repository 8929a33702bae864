#pragma once
// The item model of menus and toolbars: a tree of items (caption, image,
// shortcut, checked state, options, click handler, optional action) that
// draws nothing. Views (TBView.h) show one level of it through item viewers
// and learn of every change through the change notification here.
//
// The tree, its notices, options, radio groups, clicks and the shortcut
// search are portable; images, actions and popups are Windows code.
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/Components.h"
#include "gui/ShortCuts.h"
#include "toolbar/TBClasses.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBTypes.h"

#ifdef _WIN32
#include "gui/ActnList.h"
#include "gui/Graphics.h"
#endif

class TTBCustomItem;
class TTBItemViewer;
class TTBView;
class TTBPopupWindow;
struct TTBPopupPositionRec;

// Options of an item (16 bits, in this order from bit 0).
enum TTBItemOption : uint16_t {
  tboDefault = 1 << 0,
  tboDropdownArrow = 1 << 1,
  tboImageAboveCaption = 1 << 2,
  tboLongHintInMenuOnly = 1 << 3,
  tboNoAutoHint = 1 << 4,
  tboNoRotation = 1 << 5,
  tboSameWidth = 1 << 6,
  tboShowHint = 1 << 7,
  tboToolbarStyle = 1 << 8,
  tboToolbarSize = 1 << 9,
};
using TTBItemOptions = uint16_t;

// Kind flags set by each item class (16 bits, in this order from bit 0).
enum TTBItemStyleFlag : uint16_t {
  tbisSubmenu = 1 << 0,
  tbisSelectable = 1 << 1,
  tbisSeparator = 1 << 2,
  tbisEmbeddedGroup = 1 << 3,
  tbisClicksTransparent = 1 << 4,
  tbisCombo = 1 << 5,
  tbisNoAutoOpen = 1 << 6,
  tbisSubitemsEditable = 1 << 7,
  tbisNoLineBreak = 1 << 8,
  tbisRightAlign = 1 << 9,
  tbisDontSelectFirst = 1 << 10,
  tbisRedrawOnSelChange = 1 << 11,
  tbisRedrawOnMouseOverChange = 1 << 12,
  tbisStretch = 1 << 13,
};
using TTBItemStyle = uint16_t;

// Whether the mouse may select and press an item of this style: a
// selectable one, or one the keyboard passes over but that takes clicks
// (a maximised MDI child's window buttons in a menu bar).
constexpr bool IsMouseSelectable(TTBItemStyle style) {
  return (style & tbisSelectable) || !(style & tbisClicksTransparent);
}

enum class TTBItemDisplayMode { nbdmDefault, nbdmTextOnly, nbdmTextOnlyInMenus, nbdmImageAndText };
using enum TTBItemDisplayMode;

enum class TTBItemChangedAction {
  tbicInserted,
  tbicDeleting,
  tbicSubitemsChanged,
  tbicSubitemsBeginUpdate,
  tbicSubitemsEndUpdate,
  tbicInvalidate,
  tbicInvalidateAndResize,
  tbicRecreateItemViewers,
  tbicNameChanged,
  tbicSubMenuImagesChanged
};
using enum TTBItemChangedAction;

enum class TTBPopupAlignment { tbpaLeft, tbpaRight, tbpaCenter };
using enum TTBPopupAlignment;

// (Sender, Relayed, Action, Index, Item)
using TTBItemChangedProc = TTBMethod<TTBCustomItem*, bool, TTBItemChangedAction, int, TTBCustomItem*>;
using TTBPopupEvent = std::function<void(TTBCustomItem* Sender, bool FromLink)>;
using TTBSelectEvent = std::function<void(TTBCustomItem* Sender, TTBItemViewer* Viewer, bool Selecting)>;

KOV_DECLARE_EXCEPTION(ETBItemError, Exception);

struct TTBItemData {
  TTBCustomItem* Item;
};

// Implemented by components that host a root item (toolbars, popup menus).
class ITBItems {
 public:
  virtual ~ITBItems() = default;
  virtual TTBCustomItem* GetItems() = 0;
};

// The list really shown for an item: its LinkSubitems, else itself.
TTBCustomItem* ItemContainingItems(TTBCustomItem* AItem);

#ifdef _WIN32
class TTBCustomItemActionLink;

// An item's subscription to one of its image lists, with the list's size
// when it was last seen (a size change re-measures the item).
class TTBImageChangeLink : public TChangeLink {
 public:
  int FLastWidth = 0, FLastHeight = 0;
};

struct TTBActionLinkClass {
  TTBCustomItemActionLink* (*Create)(TTBCustomItem* AClient) = nullptr;
};
#endif

class TTBCustomItem : public TComponent {
 public:
  explicit TTBCustomItem(TComponent* AOwner);
  ~TTBCustomItem() override;

  // ---- The tree ----
  int Count() const { return FItemCount; }
  // Raises ETBItemError "Toolbar item index out of range" outside 0..Count-1.
  TTBCustomItem* GetItem(int Index) const;
  TTBCustomItem* Items(int Index) const { return GetItem(Index); }
  TTBCustomItem* Parent() const { return FParent; }
  void Add(TTBCustomItem* AItem) { Insert(FItemCount, AItem); }
  void Insert(int NewIndex, TTBCustomItem* AItem);
  // Takes the item out of the list (it is not freed).
  void Delete(int Index);
  void Remove(TTBCustomItem* Item);
  int IndexOf(const TTBCustomItem* AItem) const;
  void Move(int CurIndex, int NewIndex);
  // Frees every subitem, last first.
  void Clear();

  // ---- Properties ----
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TTBItemDisplayMode DisplayMode() const { return FDisplayMode; }
  void SetDisplayMode(TTBItemDisplayMode Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool InheritOptions() const { return FInheritOptions; }
  void SetInheritOptions(bool Value);
  TTBCustomItem* LinkSubitems() const { return FLinkSubitems; }
  void SetLinkSubitems(TTBCustomItem* Value);
  TTBItemOptions MaskOptions() const { return FMaskOptions; }
  void SetMaskOptions(TTBItemOptions Value);
  TTBItemOptions Options() const { return FOptions; }
  void SetOptions(TTBItemOptions Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TTBItemOptions EffectiveOptions() const { return FEffectiveOptions; }
  TTBItemStyle ItemStyle() const { return FItemStyle; }
  // The control that hosts a root item (a toolbar sets it).
  TComponent* ParentComponent() const { return FParentComponent; }
  void AssignParentComponent(TComponent* Value) { FParentComponent = Value; }

  // ---- Notices ----
  // Adds the procedure, or counts it once more when already registered.
  void RegisterNotification(const TTBItemChangedProc& ANotify);
  // Counts the procedure down; at 0 it is removed. Unknown ones are ignored.
  void UnregisterNotification(const TTBItemChangedProc& ANotify);
  void ViewBeginUpdate();
  void ViewEndUpdate();

  // ---- Operations the themed layer overrides ----
  // Tells the views of the item to repaint it (re-measure it with NeedResize).
  virtual void Change(bool NeedResize);
  // OnPopup, then Click unless the item is a split (combo) item.
  virtual void DoPopup(TTBCustomItem* Sender, bool FromLink);
  virtual void EnabledChanged();
  // Asked when a view rebuilds the item's viewers (tbicRecreateItemViewers).
  virtual bool NeedToRecreateViewer(TTBItemViewer* AViewer);
  // AutoCheck, then OnClick or the action; nothing when disabled.
  virtual void Click();
  // Lets the action link update the item from its action.
  virtual void InitiateAction();

  // ---- Shortcuts ----
  // Finds the item with this shortcut below this one, lets each submenu on
  // the way run its popup event, and clicks the match; true when clicked.
  bool IsShortCut(TShortCut AShortCut);
  // The part of Caption after its first tab (unless the tab ends it), else
  // the text of ShortCut, else empty.
  String GetShortCutText() const;

  // ---- Component tree ----
  bool HasParent() const { return true; }
  // The parent's ParentComponent when it has one, else the parent.
  TComponent* GetParentComponent() const;
  // Moves the item below Value: an item, or the root item of a component
  // that offers ITBItems.
  void SetParentComponent(TComponent* Value);
  void SetName(const String& NewName) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnClick;
  TTBPopupEvent OnPopup;
  TTBSelectEvent OnSelect;

#ifdef _WIN32
  // ---- Actions ----
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TTBCustomItemActionLink* ActionLink() const { return FActionLink; }
  // Copies the action's values (only where the item still has its default
  // when CheckDefaults).
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual TTBActionLinkClass GetActionLinkClass();

  // ---- Images ----
  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* Value);
  TImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TImageList* Value);

  // ---- Popups and viewers ----
  // Creates, positions and shows the popup window of this item's subitems.
  virtual TTBPopupWindow* CreatePopup(TTBView* ParentView, TTBItemViewer* ParentViewer, bool PositionAsSubmenu,
                                      bool SelectFirstItem, bool Customizing, TPoint APopupPoint,
                                      TTBPopupAlignment Alignment);
  // The view whose hidden items a chevron item lists; nil for other items.
  virtual TTBView* GetChevronParentView();
  virtual TTBItemViewerClass GetItemViewerClass(TTBView* AView);
  // Fits a popup on its monitor (the framework's placement).
  virtual void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                TTBPopupPositionRec& PopupPositionRec);
  virtual TTBPopupWindowClass GetPopupWindowClass();
  // Runs the subitems as a popup menu at a screen point; returns the chosen
  // item, clicked later unless ReturnClickedItemOnly.
  TTBCustomItem* Popup(int X, int Y, bool TrackRightButton, TTBPopupAlignment Alignment = tbpaLeft,
                       bool ReturnClickedItemOnly = false);
  // The shortcut of a key message (WM_KEYDOWN, WM_SYSKEYDOWN).
  bool IsShortCut(TMessage& Message);
  // Clicks the item once the messages queued now have been handled.
  void PostClick();
#endif

 protected:
  friend class TTBView;
  friend class TTBItemViewer;
  friend class TTBPopupWindow;
  friend class TTBCustomItemActionLink;

  // Sends a notice about this item's list to the registered procedures
  // (relayed to parents of embedded groups and through links).
  void Notify(TTBItemChangedAction Action, int Index, TTBCustomItem* Item);
  // The effective options anew; re-measures and recurses on a change.
  void RefreshOptions();
  static TTBItemOptions FixOptions(TTBItemOptions Value);

#ifdef _WIN32
  void ImageListChangeHandler(TObject* Sender);
  void SetImageListField(TImageList*& Field, TTBImageChangeLink*& Link, TImageList* Value);
  TTBCustomItemActionLink* FActionLink = nullptr;
  TImageList* FImages = nullptr;
  TTBImageChangeLink* FImagesChangeLink = nullptr;
  TImageList* FSubMenuImages = nullptr;
  TTBImageChangeLink* FSubMenuImagesChangeLink = nullptr;
#endif

  bool FAutoCheck = false;
  String FCaption;
  bool FChecked = false;
  TTBItemDisplayMode FDisplayMode = nbdmDefault;
  bool FEnabled = true;
  TTBItemOptions FEffectiveOptions = 0;
  int FGroupIndex = 0;
  int FHelpContext = 0;
  String FHint;
  int FImageIndex = -1;
  std::vector<TTBItemData> FItems;
  int FItemCount = 0;
  TTBItemStyle FItemStyle = tbisSelectable | tbisRedrawOnSelChange | tbisRedrawOnMouseOverChange;
  TTBLazyList<TTBCustomItem*> FLinkParents;
  TTBItemOptions FMaskOptions = 0;
  TTBItemOptions FOptions = 0;
  bool FInheritOptions = true;
  struct TNotifyEntry {
    TTBItemChangedProc Proc;
    int RefCount;
  };
  TTBLazyList<TNotifyEntry> FNotifyList;
  TTBCustomItem* FParent = nullptr;
  TComponent* FParentComponent = nullptr;
  bool FRadioItem = false;
  TShortCut FShortCut = scNone;
  TTBCustomItem* FLinkSubitems = nullptr;
  bool FVisible = true;

 private:
  void NotifyRelay(TTBItemChangedAction Action, int Index, TTBCustomItem* Item, int Depth,
                   TTBCustomItem* RelayedItem);
  void UncheckGroupSiblings();
};

// The invisible root of a toolbar's or popup menu's tree.
class TTBRootItem : public TTBCustomItem {
 public:
  explicit TTBRootItem(TComponent* AOwner) : TTBCustomItem(AOwner) {}
};

// A line between groups of items; Blank keeps its room but draws nothing.
class TTBSeparatorItem : public TTBCustomItem {
 public:
  explicit TTBSeparatorItem(TComponent* AOwner);
  bool Blank() const { return FBlank; }
  void SetBlank(bool Value);
#ifdef _WIN32
  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
#endif

 protected:
  bool FBlank = false;
};

// A class of root items (popup menus and toolbars make theirs through it).
struct TTBRootItemClass {
  TTBRootItem* (*Create)(TComponent* AOwner) = nullptr;
};
template <class T>
TTBRootItemClass RootItemClassOf() {
  TTBRootItemClass c;
  c.Create = [](TComponent* o) -> TTBRootItem* { return new T(o); };
  return c;
}

#ifdef _WIN32
// The link between an item and its action: a property of the item counts as
// linked while it still has the action's value; the action's changes reach
// only linked properties (through the item's setters, so views are told).
class TTBCustomItemActionLink : public TActionLink {
 public:
  void AssignClient(TObject* AClient) override;
  bool IsAutoCheckLinked() override;
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetAutoCheck(bool Value) override;
  void SetCaption(const String& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(int Value) override;
  void SetHint(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

 protected:
  TTBCustomItem* FClient = nullptr;
};

template <class T>
TTBActionLinkClass ActionLinkClassOf() {
  TTBActionLinkClass c;
  c.Create = [](TTBCustomItem* client) -> TTBCustomItemActionLink* {
    auto* link = new T();
    link->AssignClient(client);
    return link;
  };
  return c;
}

// A control placed in a toolbar; the toolbar gives it the item's bounds.
class TTBControlItem : public TTBCustomItem {
 public:
  explicit TTBControlItem(TComponent* AOwner);
  // Stores the control first, then constructs (CreateControlItem).
  TTBControlItem(TComponent* AOwner, TControl* AControl);
  ~TTBControlItem() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  // The control stays when the item goes.
  bool DontFreeControl() const { return FDontFreeControl; }
  void SetDontFreeControl(bool Value) { FDontFreeControl = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  TControl* FControl = nullptr;
  bool FDontFreeControl = false;
};
#endif
