#pragma once
// The main window's docks, menu bar and toolbars on the themed toolbar
// layer: the menu layout as items linked to the window's actions, the MDI
// child's system menu and buttons in the menu bar, the Standard toolbar's
// customisable buttons, the View toolbar's boxes, the toolbar menu, the
// lock, and the toolbar layout in the settings.
//
// Lifetime: the docks and toolbars are the window's components (the
// toolbar layout is read and written over the window's components, the
// panels' with them); this part makes their items, the MDI handler and the
// View toolbar's boxes as its own components. The window frees them
// (FreeContents) after its documents and panels' contents and before its own
// components, so the items go before their toolbars, as when each was the
// window's; a toolbar freed first frees its items, which this part hears of.
// The docks and toolbars are watched with free notifications.
#include <functional>
#include <vector>

#include "app/ToolbarLayout.h"
#include "gui/Components.h"

class TFormMain;
class TSettingsStore;
class TTBCustomItem;
class TTBTComboBoxItem;
class TTBTDock;
class TTBTItem;
class TTBTMDIHandler;
class TTBTToolbar;

class TMainToolbars : public TComponent {
 public:
  // `main` is the window that owns this part.
  explicit TMainToolbars(TFormMain& main);
  ~TMainToolbars() override;

  // This part's own items go (the window's destructor): every pointer here
  // to them is cleared as each goes.
  void FreeContents();

  // The docks, the menu bar and the toolbars with their items, then their
  // stored places. `fillNavigator` puts the Navigator toolbar's items on it;
  // a toolbar left empty is not made.
  void Create(TSettingsStore& store, const std::function<void(TTBTToolbar& navigator)>& fillNavigator);

  TTBTDock *TBTDockTop = nullptr, *TBTDockLeft = nullptr, *TBTDockRight = nullptr, *TBTDockBottom = nullptr;
  TTBTToolbar* MainMenuBar = nullptr;
  TTBTToolbar* StandardToolbar = nullptr;
  TTBTToolbar* ViewToolbar = nullptr;
  TTBTToolbar* NavigatorToolbar = nullptr;
  TTBTMDIHandler* MDIHandler = nullptr;
  TTBCustomItem* ToolbarsMenu = nullptr;

  // Switches dragging on the four docks off (locked) or on.
  void SetToolbarsLocked(bool locked);
  // The Standard toolbar's buttons and separators as "Customize..." leaves
  // them (kept in the settings beside the toolbar's place).
  const TToolbarItems& StandardToolbarItems() const { return standardItems_; }
  void SetStandardToolbarItems(const TToolbarItems& items);
  // The buttons the settings keep for the Standard toolbar (its default
  // ones without settings).
  TToolbarItems StoredStandardToolbarItems(TSettingsStore& store) const;
  // "Customize...": the dialog on the customisable toolbars.
  void CustomizeToolbars();
  // The toolbar menu's item that ran the command shows or hides its window.
  void ToggleToolbarOfMenuItem();
  // The Navigator toolbar shows with disk and disk-image documents.
  void ShowDriveToolbar(bool visible);
  // The stored places of the windows `wanted` names (all without it).
  void LoadLayout(TSettingsStore& store, const std::function<bool(const String& name)>& wanted = nullptr);
  void SaveLayout(TSettingsStore& store);
  // Where items after the toolbar menu's own go (the panels' items).
  int MenuIndexAfterToolbarItems(TTBCustomItem* menu) const;

  // ----- The View toolbar's boxes (MainFormViewToolbar.cpp) -----
  TTBTComboBoxItem* TBTComboBoxBytesPerRow = nullptr;
  TTBTItem* TBTItemFitRows = nullptr;
  TTBTComboBoxItem* TBTComboBoxCharset = nullptr;
  TTBTComboBoxItem* TBTComboBoxOffsetBase = nullptr;
  // The boxes show the active document's values (at idle).
  void UpdateViewToolbar();

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void BuildMenuItems();
  void FillToolbarsMenu(TTBCustomItem* menu);
  // Every toolbar but the menu bar, in menu order.
  std::vector<TTBTToolbar*> Bars() const;
  // Fill the View toolbar; a toolbar left empty stays hidden.
  void CreateViewToolbarItems();

  TFormMain& main_;
  std::vector<TTBCustomItem*> toolbarItems_;
  bool toolbarsLockApplied_ = false;
  TToolbarItems standardItems_;
};
