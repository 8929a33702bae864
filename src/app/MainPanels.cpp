// The main window's dockable panels (MainPanels.h): "Special editors" (the
// data inspector) docked at the right and "Results" (checksums and search
// hits) at the bottom. Each can be closed, floated, docked on any of the four docks and
// resized; where it is and its sizes are kept with the toolbar layout under
// its name, and the toolbar menu shows and hides it.
#include "app/MainForm.h"
#include "app/MainPanels.h"
#include "app/MainPanelsStrings.h"
#include "app/SearchResultsSheet.h"
#include "app/StartTrace.h"
#include "app/StructurePanel.h"
#include "foundation/XmTabControl.h"
#include "gui/ComCtrls.h"
#include "gui/ComCtrlsToolBar.h"
#include "gui/ExtCtrls.h"
#include "gui/PopupMenus.h"
#include "inspector/DataInspectorFrame.h"
#include "themes/TBTDkPanels.h"
#include "themes/TBTItems.h"
#include "themes/TBTThemes.h"
#include "themes/TBTToolbar.h"
#include "toolbar/TBPositions.h"
#include "tools/ToolsDialogsStrings.h"

namespace {

constexpr int kSpecialEditorsWidth = 375;
constexpr int kResultsHeight = 220;

}  // namespace

bool IsPanelName(const String& name) {
  return name == L"SpecialEditorsPanel" || name == L"ResultsPanel" || name == L"StructurePanel";
}

TMainPanels::TMainPanels(TFormMain& main, const bool& windowDestroying)
    : TComponent(nullptr), main_(main), windowDestroying_(windowDestroying) {}

TMainPanels::~TMainPanels() { FreeContents(); }

void TMainPanels::FreeContents() {
  // The inspector lets go of its document before the frame goes.
  if (DataInspectorFrame) DataInspectorFrame->SetDocument(nullptr);
  inspectedDocument_.reset();
  DestroyComponents();
}

template <class T>
T* TMainPanels::Watched(T* control) {
  if (control) control->FreeNotification(this);
  return control;
}

void TMainPanels::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The panels are the window's, the results' pages its tools'; the rest is
  // this part's own, freed with the panel that holds it when that goes first.
  // A menu item standing for a panel that went goes with it.
  std::vector<TTBCustomItem*> orphans;
  for (TTBCustomItem* item : menuItems_)
    if (reinterpret_cast<TComponent*>(item->Tag) == component) orphans.push_back(item);
  for (TTBCustomItem* item : orphans) delete item;
  auto clear = [component](auto*& field) {
    if (static_cast<TComponent*>(field) == component) field = nullptr;
  };
  clear(SpecialEditorsPanel), clear(SpecialEditorsPageControl), clear(TabSheetDatainspector);
  clear(DataInspectorToolbar), clear(DataInspectorContextMenu);
  clear(ResultsPanel), clear(ResultsPageControl), clear(TabSheetChecksums), clear(TabSheetSearchResults);
  clear(StructurePanel), clear(StructureView);
  if (static_cast<TComponent*>(DataInspectorFrame) == component) {
    DataInspectorFrame = nullptr;
    inspectedDocument_.reset();
  }
  std::erase(menuItems_, component);
}

TTBTDockablePanel* TMainPanels::MakePanel(TTBDock& dock, const wchar_t* name, const String& caption,
                                          bool& firstResize) {
  // The window's: its toolbar layout is kept over its components.
  auto* panel = Watched(new TTBTDockablePanel(&main_));
  panel->SetName(name);
  panel->SetCaption(caption);
  panel->SetSupportedDocks(dkStandardDock | dkMultiDock);
  // Floating, the panel takes the client size it first had docked and shown
  // (not the size it is made with, nor one it is given while the main window
  // is still being built); a size read from the settings stays.
  panel->OnResize = [form = &main_, panel, &firstResize](TObject*) {
    if (!firstResize || !panel->HandleAllocated() || !panel->Docked() || !panel->Visible() || !form->Showing())
      return;
    const int width = panel->ClientWidth(), height = panel->ClientHeight();
    if (width <= 0 || height <= 0) return;
    firstResize = false;
    if (panel->FloatingWidth() == 0 && panel->FloatingHeight() == 0) {
      panel->SetFloatingWidth(width);
      panel->SetFloatingHeight(height);
    }
  };
  // Children need the panel's window: the panel is placed first.
  panel->SetParent(&dock);
  return panel;
}

void TMainPanels::Create(TTBDock& right, TTBDock& bottom, TSettingsStore& store) {
  SpecialEditorsPanel =
      MakePanel(right, L"SpecialEditorsPanel", LoadStr(SSpecialEditorsPanel), SpecialEditorsPanelFirstResize);
  SpecialEditorsPanel->SetDockedWidth(kSpecialEditorsWidth);
  CreateDataInspectorPanel(store);
  StartTraceStage(L"    inspector panel");

  ResultsPanel = MakePanel(bottom, L"ResultsPanel", LoadStr(SResultsPanelCaption), ResultsPanelFirstResize);
  ResultsPanel->SetDockedHeight(kResultsHeight);
  // Hidden until a checksum run or "Search all" shows it.
  ResultsPanel->SetVisible(false);
  StartTraceStage(L"    results panel");
  CreateStructurePanel(right);
  StartTraceStage(L"    structure panel");
  // The contents took the panels' Color (clNone: the theme's); they are
  // given the colour the panels show.
  SpecialEditorsPanel->UpdateChildColors();
}

void TMainPanels::ResultsPagesMade(TPageControl* pages, TTabSheet* checksums, TSearchResultsSheet* searchResults) {
  ResultsPageControl = Watched(pages);
  TabSheetChecksums = Watched(checksums);
  TabSheetSearchResults = Watched(searchResults);
}

void TMainPanels::FillMenu(TTBCustomItem* menu, int at) {
  // Built on the first opening, after the toolbars' items: one item per
  // panel and one per page inside it, each standing for the panel.
  if (menuItems_.empty()) {
    auto add = [&](TTBTDockablePanel* panel, TTabSheet* sheet) {
      // This part's: the menu frees it when it goes first (Notification).
      auto* item = new TTBTItem(this);
      item->SetCaption(sheet ? sheet->Caption() : panel->Caption());
      item->Tag = reinterpret_cast<intptr_t>(panel);
      item->OnClick = [panel, sheet](TObject*) {
        const bool show = !panel->Visible();
        panel->SetVisible(show);
        if (show && sheet) sheet->PageControl()->SetActivePage(sheet);
      };
      menu->Insert(at++, item);
      menuItems_.push_back(item);
    };
    for (auto [panel, pages] : {std::pair{SpecialEditorsPanel, SpecialEditorsPageControl},
                                std::pair{ResultsPanel, ResultsPageControl},
                                std::pair{StructurePanel, static_cast<TPageControl*>(nullptr)}}) {
      if (!panel) continue;
      add(panel, nullptr);
      for (int i = 0; pages && i < pages->PageCount(); ++i) add(panel, pages->Pages(i));
    }
  }
  for (TTBCustomItem* item : menuItems_)
    item->SetChecked(reinterpret_cast<TTBTDockablePanel*>(item->Tag)->Visible());
}

// ----- The window's part ----------------------------------------------------

void TFormMain::CreatePanels() {
  panels_->Create(*toolbars_->TBTDockRight, *toolbars_->TBTDockBottom, *store_);
  // The options dialog's data-type list reaches the panel.
  OnDataInspectorConverters = [this](const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) {
    panels_->SetDataInspectorConverters(converters);
  };
  // The toolbars' layout was read before the panels existed: only the
  // panels' values are read here (another window finds no layout).
  toolbars_->LoadLayout(*store_, IsPanelName);
  StartTraceStage(L"    panels' layout read");
  // The results' pages are made when something first shows them (their
  // list, tree and columns are a good part of the window's start); a
  // layout that shows the panel needs them now.
  if (panels_->ResultsPanel && panels_->ResultsPanel->Visible()) MakeResultsPanel();
  SetUpTabStrip();
  if (TTBCustomItem* toolbarsMenu = toolbars_->ToolbarsMenu)
    toolbarsMenu->OnPopup = [this, fillToolbars = toolbarsMenu->OnPopup](TTBCustomItem* menu, bool fromLink) {
      if (fillToolbars) fillToolbars(menu, fromLink);
      // The menu names the results' pages: they exist from here on.
      MakeResultsPanel();
      panels_->FillMenu(menu, toolbars_->MenuIndexAfterToolbarItems(menu));
    };
}
