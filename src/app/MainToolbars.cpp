// The main window's docks, menu bar and Standard toolbar on the themed
// toolbar layer: the menu layout as themed items linked to the actions, the
// MDI child's system menu and buttons in the menu bar, the toolbar menu, the
// lock, and the toolbar layout in the settings.
#include "app/AppStrings.h"
#include "app/CustomizeToolbars.h"
#include "app/MainForm.h"
#include "app/MainFormMenu.h"
#include "app/MainToolbarsStrings.h"
#include "app/MainToolbars.h"
#include "app/SectorNavigator.h"
#include "app/StartTrace.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTItems.h"
#include "themes/TBTMDI.h"
#include "themes/TBTToolbar.h"
#include "toolbar/TBPositions.h"

namespace {

// Where the Standard toolbar's buttons are kept, beside its place.
constexpr wchar_t kItemsValue[] = L"Items";

}  // namespace

TMainToolbars::TMainToolbars(TFormMain& main) : TComponent(nullptr), main_(main) {}

TMainToolbars::~TMainToolbars() { FreeContents(); }

void TMainToolbars::FreeContents() { DestroyComponents(); }

void TMainToolbars::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The docks and toolbars are the window's; the items are this part's,
  // freed by their toolbar when it goes first.
  auto clear = [component](auto*& field) {
    if (static_cast<TComponent*>(field) == component) field = nullptr;
  };
  clear(TBTDockTop), clear(TBTDockLeft), clear(TBTDockRight), clear(TBTDockBottom);
  clear(MainMenuBar), clear(StandardToolbar), clear(ViewToolbar), clear(NavigatorToolbar);
  clear(MDIHandler), clear(ToolbarsMenu);
  clear(TBTComboBoxBytesPerRow), clear(TBTItemFitRows), clear(TBTComboBoxCharset), clear(TBTComboBoxOffsetBase);
  // A toolbar that goes takes its item in the toolbar menu with it.
  std::vector<TTBCustomItem*> orphans;
  for (TTBCustomItem* item : toolbarItems_)
    if (reinterpret_cast<TComponent*>(item->Tag) == component) orphans.push_back(item);
  for (TTBCustomItem* item : orphans) delete item;
  std::erase(toolbarItems_, component);
}

void TMainToolbars::Create(TSettingsStore& store, const std::function<void(TTBTToolbar& navigator)>& fillNavigator) {
  // The docks and toolbars are the window's: its layout is kept over its
  // components.
  TFormMain* form = &main_;
  auto dock = [this, form](const wchar_t* name, TTBDockPosition position) {
    auto* d = new TTBTDock(form);
    d->FreeNotification(this);
    d->SetName(name);
    d->SetPosition(position);
    d->SetParent(form);
    return d;
  };
  TBTDockTop = dock(L"TBTDockTop", dpTop);
  TBTDockBottom = dock(L"TBTDockBottom", dpBottom);
  TBTDockLeft = dock(L"TBTDockLeft", dpLeft);
  TBTDockRight = dock(L"TBTDockRight", dpRight);
  // The docks lie outside the tab strip.
  TBTDockTop->SendToBack();
  // Each item added would lay its toolbar out again, and each toolbar the
  // top dock (every layout a burst of window-server round trips under
  // Wine): the toolbars are laid out once they are whole, the dock once
  // they all are.
  TBTDockTop->BeginUpdate();
  StartTraceStage(L"    docks");

  auto bar = [this, form](const wchar_t* name, int caption, int row) {
    auto* t = new TTBTToolbar(form);
    t->FreeNotification(this);
    t->SetName(name);
    t->SetCaption(LoadStr(caption));
    t->SetImages(form->ImageListActions());
    t->SetDockRow(row);
    t->SetParent(TBTDockTop);
    t->BeginUpdate();
    return t;
  };
  MainMenuBar = bar(L"MainMenuBar", SToolbarMenuBar, 0);
  MainMenuBar->SetMenuBar(true);
  MainMenuBar->SetCloseButton(false);
  BuildMenuItems();
  MDIHandler = new TTBTMDIHandler(this);
  MDIHandler->SetToolbar(MainMenuBar);
  MainMenuBar->EndUpdate();
  StartTraceStage(L"    menu bar");

  StandardToolbar = bar(L"StandardToolbar", SToolbarStandard, 1);
  StandardToolbar->SetShowHint(true);
  // Made once, as the settings keep them: made again after the toolbar is
  // whole, each button laid the toolbar out anew.
  SetStandardToolbarItems(StoredStandardToolbarItems(store));
  StandardToolbar->EndUpdate();
  StartTraceStage(L"    Standard toolbar");
  // View follows the Standard toolbar on its row. The Navigator (shown with
  // disks) gets the row below: a dock row does not wrap, and after the View
  // toolbar's boxes an 800-pixel window would push its sector box out.
  ViewToolbar = bar(L"ViewToolbar", SToolbarView, 1);
  ViewToolbar->SetShowHint(true);
  CreateViewToolbarItems();
  ViewToolbar->EndUpdate();
  StartTraceStage(L"    View toolbar");
  NavigatorToolbar = bar(L"NavigatorToolbar", SToolbarNavigator, 2);
  NavigatorToolbar->SetShowHint(true);
  fillNavigator(*NavigatorToolbar);
  NavigatorToolbar->EndUpdate();
  StartTraceStage(L"    Navigator toolbar");
  // A toolbar with nothing to show is not made at all.
  for (TTBTToolbar** t : {&ViewToolbar, &NavigatorToolbar})
    if ((*t)->Items()->Count() == 0) {
      delete *t;
      *t = nullptr;
    }
  int pos = 0, row = 1;
  for (TTBTToolbar* t : Bars()) {
    if (t->DockRow() != row) {
      row = t->DockRow();
      pos = 0;
    }
    t->SetDockPos(pos);
    pos += t->Width();
  }
  TBTDockTop->EndUpdate();
  StartTraceStage(L"    toolbars docked");

  LoadLayout(store);
}

void TMainToolbars::ToggleToolbarOfMenuItem() {
  // The toolbar menu's items carry their window in their tag.
  TComponent* from = main_.Action(TCommand::ToggleToolbarVisibility1)->ActionComponent;
  if (auto* w = from ? reinterpret_cast<TTBCustomDockableWindow*>(from->Tag) : nullptr) w->SetVisible(!w->Visible());
}

void TMainToolbars::BuildMenuItems() {
  std::vector<TTBCustomItem*> stack{MainMenuBar->Items()};
  TTBCustomItem* windowMenu = nullptr;
  for (const TMenuEntry& e : MainMenuLayout) {
    stack.resize(e.Depth + 1);
    TTBCustomItem* parent = stack.back();
    switch (e.Kind) {
      case TMenuEntryKind::Separator: parent->Add(new TTBTSeparatorItem(this)); break;
      case TMenuEntryKind::Submenu:
      case TMenuEntryKind::RecentFiles:
      case TMenuEntryKind::RecentDiskImages: {
        auto* sub = new TTBTSubmenuItem(this);
        sub->SetCaption(LoadStr(e.Caption));
        parent->Add(sub);
        if (e.Kind != TMenuEntryKind::Submenu) {
          const bool files = e.Kind == TMenuEntryKind::RecentFiles;
          sub->OnPopup = [form = &main_, files](TTBCustomItem* s, bool) { form->RecentDocuments.FillMenu(*s, files); };
        }
        if (e.Caption == SMenuWindow) windowMenu = sub;
        if (e.Caption == SMenuToolbars) {
          ToolbarsMenu = sub;
          sub->OnPopup = [this](TTBCustomItem* s, bool) { FillToolbarsMenu(s); };
        }
        stack.push_back(sub);
        break;
      }
      case TMenuEntryKind::Command: {
        auto* item = new TTBTItem(this);
        item->SetAction(main_.Action(e.Command));
        parent->Add(item);
        break;
      }
    }
  }
  if (windowMenu) {
    windowMenu->Add(new TTBTSeparatorItem(this));
    windowMenu->Add(new TTBTMDIWindowItem(this));
  }
}

void TMainToolbars::FillToolbarsMenu(TTBCustomItem* menu) {
  // Built on the first opening: one check item per toolbar but the menu bar,
  // then a separator and the lock; later openings only re-check them.
  if (toolbarItems_.empty()) {
    const int count = menu->Count();
    int at = 0;
    for (TTBCustomDockableWindow* w : Bars()) {
      auto* item = new TTBTItem(this);
      item->SetCaption(w->Caption());
      item->Tag = reinterpret_cast<intptr_t>(w);
      item->OnClick = [w](TObject*) { w->SetVisible(!w->Visible()); };
      menu->Insert(at++, item);
      toolbarItems_.push_back(item);
    }
    if (count > 0) menu->Insert(at, new TTBTSeparatorItem(this));
  }
  for (TTBCustomItem* item : toolbarItems_)
    item->SetChecked(reinterpret_cast<TTBCustomDockableWindow*>(item->Tag)->Visible());
}

int TMainToolbars::MenuIndexAfterToolbarItems(TTBCustomItem* menu) const {
  return toolbarItems_.empty() ? 0 : menu->IndexOf(toolbarItems_.back()) + 1;
}

std::vector<TTBTToolbar*> TMainToolbars::Bars() const {
  std::vector<TTBTToolbar*> bars;
  for (TTBTToolbar* t : {StandardToolbar, ViewToolbar, NavigatorToolbar})
    if (t) bars.push_back(t);
  return bars;
}

void TMainToolbars::SetToolbarsLocked(bool locked) {
  if (locked == main_.Settings.ToolbarsLocked && toolbarsLockApplied_) return;
  main_.Settings.ToolbarsLocked = locked;
  toolbarsLockApplied_ = true;
  for (TTBDock* d : {TBTDockTop, TBTDockLeft, TBTDockRight, TBTDockBottom})
    if (d) d->SetAllowDrag(!locked);
}

void TMainToolbars::LoadLayout(TSettingsStore& store, const std::function<bool(const String& name)>& wanted) {
  if (!main_.SettingsLoaded) return;
  const bool locked = main_.Settings.ToolbarsLocked;
  SetToolbarsLocked(false);
  // The buttons first: they make the toolbar's width, which its place needs.
  if (StandardToolbar && (!wanted || wanted(StandardToolbar->Name())))
    if (const TToolbarItems items = StoredStandardToolbarItems(store); items != standardItems_)
      SetStandardToolbarItems(items);
  LoadToolbarPositions(
      &main_,
      [&store, &wanted](const String& name, const String& value, int def, void*) {
        return !wanted || wanted(name) ? ReadToolbarInteger(store, name, value, def) : def;
      },
      [&store, &wanted](const String& name, const String& value, const String& def, void*) {
        return !wanted || wanted(name) ? ReadToolbarString(store, name, value, def) : def;
      },
      nullptr);
  SetToolbarsLocked(locked);
}

void TMainToolbars::SaveLayout(TSettingsStore& store) {
  if (!TBTDockTop) return;
  const bool locked = main_.Settings.ToolbarsLocked;
  SetToolbarsLocked(false);
  try {
    SaveToolbarPositions(
        &main_,
        [&store](const String& name, const String& value, int data, void*) {
          WriteToolbarInteger(store, name, value, data);
        },
        [&store](const String& name, const String& value, const String& data, void*) {
          WriteToolbarString(store, name, value, data);
        },
        nullptr);
    if (StandardToolbar)
      WriteToolbarString(store, StandardToolbar->Name(), kItemsValue, ToolbarItemsToText(standardItems_));
  } catch (...) {
    SetToolbarsLocked(locked);
    throw;
  }
  SetToolbarsLocked(locked);
}

TToolbarItems TMainToolbars::StoredStandardToolbarItems(TSettingsStore& store) const {
  const TToolbarItems defaults = DefaultStandardToolbarItems();
  if (!main_.SettingsLoaded || !StandardToolbar) return defaults;
  return ToolbarItemsFromText(
      ReadToolbarString(store, StandardToolbar->Name(), kItemsValue, ToolbarItemsToText(defaults)));
}

void TMainToolbars::SetStandardToolbarItems(const TToolbarItems& items) {
  if (!StandardToolbar) return;
  standardItems_ = items;
  TTBCustomItem* bar = StandardToolbar->Items();
  bar->Clear();
  for (TCommand c : items) {
    if (c == TCommand::None) {
      bar->Add(new TTBTSeparatorItem(this));
      continue;
    }
    auto* item = new TTBTItem(this);
    item->SetAction(main_.Action(c));
    bar->Add(item);
  }
}

void TMainToolbars::CustomizeToolbars() {
  if (!StandardToolbar) return;
  std::vector<TCustomizableToolbar> toolbars{
      {StandardToolbar->Caption(), standardItems_, DefaultStandardToolbarItems()}};
  if (!ExecuteCustomizeToolbars(toolbars, main_.ImageListActions(),
                                [form = &main_](TCommand c) { return form->Action(c)->ImageIndex; }))
    return;
  SetStandardToolbarItems(toolbars.front().Items);
}

void TMainToolbars::ShowDriveToolbar(bool visible) {
  if (NavigatorToolbar) NavigatorToolbar->SetVisible(visible);
}

// ----- The window's part ----------------------------------------------------

void TFormMain::CreateToolbars() {
  AddCommandImages();
  StartTraceStage(L"    command images");
  toolbars_->Create(*store_, [this](TTBTToolbar& navigator) {
    sectorNavigator_ = new TSectorNavigator(this, [this] { return FrontDocumentWindow(); });
    sectorNavigator_->CreateItems(navigator, Action(TCommand::DriveSetSectorPosition1),
                                  Action(TCommand::DriveSetSectorSize1));
  });
}

// The Navigator toolbar shows with disk and disk-image documents, its box
// the caret's sector.
void TFormMain::ShowDriveToolbar(bool visible) { toolbars_->ShowDriveToolbar(visible); }

void TFormMain::ShowSectorNumber(int64_t sector) { sectorNavigator_->ShowSector(sector); }

void TFormMain::ShowSectorCount(int64_t count) { sectorNavigator_->ShowSectorCount(count); }
