// The main window's docks, menu bar and Standard toolbar on the themed
// toolbar layer: the menu layout as themed items linked to the actions, the
// MDI child's system menu and buttons in the menu bar, the toolbar menu, the
// lock, and the toolbar layout in the settings.
#include "app/AppStrings.h"
#include "app/CustomizeToolbars.h"
#include "app/MainForm.h"
#include "app/MainFormMenu.h"
#include "app/MainFormToolbarsStrings.h"
#include "app/SectorNavigator.h"
#include "themes/TBTItems.h"
#include "themes/TBTMDI.h"
#include "themes/TBTToolbar.h"
#include "toolbar/TBPositions.h"

namespace {

// Where the Standard toolbar's buttons are kept, beside its place.
constexpr wchar_t kItemsValue[] = L"Items";

}  // namespace

void TFormMain::CreateToolbars() {
  AddCommandImages();
  auto dock = [this](const wchar_t* name, TTBDockPosition position) {
    auto* d = new TTBTDock(this);
    d->SetName(name);
    d->SetPosition(position);
    d->SetParent(this);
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

  auto bar = [this](const wchar_t* name, int caption, int row) {
    auto* t = new TTBTToolbar(this);
    t->SetName(name);
    t->SetCaption(LoadStr(caption));
    t->SetImages(ImageListActions());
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

  StandardToolbar = bar(L"StandardToolbar", SToolbarStandard, 1);
  StandardToolbar->SetShowHint(true);
  SetStandardToolbarItems(DefaultStandardToolbarItems());
  StandardToolbar->EndUpdate();
  // View follows the Standard toolbar on its row. The Navigator (shown with
  // disks) gets the row below: a dock row does not wrap, and after the View
  // toolbar's boxes an 800-pixel window would push its sector box out.
  ViewToolbar = bar(L"ViewToolbar", SToolbarView, 1);
  ViewToolbar->SetShowHint(true);
  CreateViewToolbarItems();
  ViewToolbar->EndUpdate();
  NavigatorToolbar = bar(L"NavigatorToolbar", SToolbarNavigator, 2);
  NavigatorToolbar->SetShowHint(true);
  sectorNavigator_ = new TSectorNavigator(this, [this] { return ActiveHexView(); });
  sectorNavigator_->CreateItems(*NavigatorToolbar, Action(TCommand::DriveSetSectorPosition1),
                                Action(TCommand::DriveSetSectorSize1));
  NavigatorToolbar->EndUpdate();
  // A toolbar with nothing to show is not made at all.
  for (TTBTToolbar** t : {&ViewToolbar, &NavigatorToolbar})
    if ((*t)->Items()->Count() == 0) {
      delete *t;
      *t = nullptr;
    }
  int pos = 0, row = 1;
  for (TTBTToolbar* t : Toolbars()) {
    if (t->DockRow() != row) {
      row = t->DockRow();
      pos = 0;
    }
    t->SetDockPos(pos);
    pos += t->Width();
  }
  TBTDockTop->EndUpdate();

  LoadToolbarLayout();
}

void TFormMain::ToggleToolbarOfMenuItem() {
  // The toolbar menu's items carry their window in their tag.
  TComponent* from = Action(TCommand::ToggleToolbarVisibility1)->ActionComponent;
  if (auto* w = from ? reinterpret_cast<TTBCustomDockableWindow*>(from->Tag) : nullptr) w->SetVisible(!w->Visible());
}

void TFormMain::BuildMenuItems() {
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
          sub->OnPopup = [this, files](TTBCustomItem* s, bool) { RecentDocuments.FillMenu(*s, files); };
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
        item->SetAction(Action(e.Command));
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

void TFormMain::FillToolbarsMenu(TTBCustomItem* menu) {
  // Built on the first opening: one check item per toolbar but the menu bar,
  // then a separator and the lock; later openings only re-check them.
  if (toolbarItems_.empty()) {
    const int count = menu->Count();
    int at = 0;
    for (TTBCustomDockableWindow* w : Toolbars()) {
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

std::vector<TTBTToolbar*> TFormMain::Toolbars() const {
  std::vector<TTBTToolbar*> bars;
  for (TTBTToolbar* t : {StandardToolbar, ViewToolbar, NavigatorToolbar})
    if (t) bars.push_back(t);
  return bars;
}

void TFormMain::SetToolbarsLocked(bool locked) {
  if (locked == Settings.ToolbarsLocked && toolbarsLockApplied_) return;
  Settings.ToolbarsLocked = locked;
  toolbarsLockApplied_ = true;
  for (TTBDock* d : {TBTDockTop, TBTDockLeft, TBTDockRight, TBTDockBottom})
    if (d) d->SetAllowDrag(!locked);
}

void TFormMain::LoadToolbarLayout(const std::function<bool(const String& name)>& wanted) {
  if (!SettingsLoaded) return;
  const bool locked = Settings.ToolbarsLocked;
  SetToolbarsLocked(false);
  // The buttons first: they make the toolbar's width, which its place needs.
  if (StandardToolbar && (!wanted || wanted(StandardToolbar->Name())))
    SetStandardToolbarItems(ToolbarItemsFromText(ReadToolbarString(
        *store_, StandardToolbar->Name(), kItemsValue, ToolbarItemsToText(DefaultStandardToolbarItems()))));
  LoadToolbarPositions(
      this,
      [this, &wanted](const String& name, const String& value, int def, void*) {
        return !wanted || wanted(name) ? ReadToolbarInteger(*store_, name, value, def) : def;
      },
      [this, &wanted](const String& name, const String& value, const String& def, void*) {
        return !wanted || wanted(name) ? ReadToolbarString(*store_, name, value, def) : def;
      },
      nullptr);
  SetToolbarsLocked(locked);
}

void TFormMain::SaveToolbarLayout() {
  if (!TBTDockTop) return;
  const bool locked = Settings.ToolbarsLocked;
  SetToolbarsLocked(false);
  try {
    SaveToolbarPositions(
        this,
        [this](const String& name, const String& value, int data, void*) {
          WriteToolbarInteger(*store_, name, value, data);
        },
        [this](const String& name, const String& value, const String& data, void*) {
          WriteToolbarString(*store_, name, value, data);
        },
        nullptr);
    if (StandardToolbar)
      WriteToolbarString(*store_, StandardToolbar->Name(), kItemsValue, ToolbarItemsToText(standardItems_));
  } catch (...) {
    SetToolbarsLocked(locked);
    throw;
  }
  SetToolbarsLocked(locked);
}

void TFormMain::SetStandardToolbarItems(const TToolbarItems& items) {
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
    item->SetAction(Action(c));
    bar->Add(item);
  }
}

void TFormMain::CustomizeToolbars() {
  if (!StandardToolbar) return;
  std::vector<TCustomizableToolbar> toolbars{
      {StandardToolbar->Caption(), standardItems_, DefaultStandardToolbarItems()}};
  if (!ExecuteCustomizeToolbars(toolbars, ImageListActions(), [this](TCommand c) { return Action(c)->ImageIndex; }))
    return;
  SetStandardToolbarItems(toolbars.front().Items);
}

// The Navigator toolbar shows with disk and disk-image documents, its box
// the caret's sector.
void TFormMain::ShowDriveToolbar(bool visible) {
  if (NavigatorToolbar) NavigatorToolbar->SetVisible(visible);
}

void TFormMain::ShowSectorNumber(int64_t sector) { sectorNavigator_->ShowSector(sector); }

void TFormMain::ShowSectorCount(int64_t count) { sectorNavigator_->ShowSectorCount(count); }
