#pragma once
// The main window's dockable panels: "Special editors" with the data
// inspector at the right, "Results" (checksums and search hits) at the
// bottom, "Structure" hidden beside the inspector until Analyse >
// Datastructure shows it; their first-resize sizes, the toolbar menu's items
// for them, and what they do when the active document switches, closes,
// moves its caret or changes its bytes.
//
// Lifetime: the three dockable panels are the window's components (the
// toolbar layout is read and written over the window's components); this
// part makes the inspector's and the structure's controls and the menu's
// panel items as its own components. The window frees them (FreeContents)
// after its document windows and before its own components, so the panels'
// contents go before the panels and docks, as when each was the window's;
// a panel freed first frees them with it, which this part hears of.
// Every control here that this part does not own (the panels, the results
// pages the window's tools make) is watched with a free notification.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/CommandTable.h"
#include "gui/Components.h"

class TCustomPopupMenu;
class TDataInspectorFrame;
class TDataTypeConverter;
class TFormMain;
class THexEditInspectedDocument;
class TPageControl;
class TSearchResultsSheet;
class TSettingsStore;
class TStructureView;
class TTabSheet;
class TTBCustomItem;
class TTBDock;
class TTBTDockablePanel;
class TToolBar;

// The names the panels' places are kept under with the toolbar layout.
bool IsPanelName(const String& name);

class TMainPanels : public TComponent {
 public:
  // `main` is the window that owns this part; `windowDestroying` is read at
  // each document notice (the window's documents close while it goes).
  TMainPanels(TFormMain& main, const bool& windowDestroying);
  ~TMainPanels() override;

  // This part's own controls go (the window's destructor, after its
  // documents): every pointer here to them is cleared as each goes.
  void FreeContents();

  // The three panels in their docks with their contents, the inspector's
  // rows as the options dialog last left them in `store`.
  void Create(TTBDock& right, TTBDock& bottom, TSettingsStore& store);

  // ----- "Special editors": the data inspector -----
  // The array commands' hints, given with the actions (the inspector's
  // toolbar buttons show no caption).
  void HintArrayCommands();
  TTBTDockablePanel* SpecialEditorsPanel = nullptr;
  TPageControl* SpecialEditorsPageControl = nullptr;
  TTabSheet* TabSheetDatainspector = nullptr;
  TToolBar* DataInspectorToolbar = nullptr;
  TDataInspectorFrame* DataInspectorFrame = nullptr;
  TCustomPopupMenu* DataInspectorContextMenu = nullptr;
  // The converters the inspector shows, in order (the options dialog's
  // checked rows).
  void SetDataInspectorConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters);
  // The inspector follows the active document (none: every row invalid).
  void DataInspectorDocumentChanged();
  // The active document's bytes or encoding changed (the structure hears
  // of a change of bytes too).
  void UpdateDataInspector(bool encodingChanged);
  int DataInspectorMaxTypeSize();
  // The array steps the active row offers (TCommandState::ArrayNavigation).
  uint8_t DataInspectorArrayNavigation();
  // The array step of the inspector's selected row for one of the four
  // array commands.
  void StepInspectorArray(TCommand c);
  // Row 0 of the grid becomes the active one (its outline and the array
  // steps follow it).
  void ActivateFirstInspectorRow();
  // Whether the grid still has a refresh to make (a test hook asks).
  bool InspectorRefreshPending() const;
  // Shows the data inspector's outline in the hex view only while the
  // program is active.
  void DataInspectorActivationChanged(bool active);

  // ----- "Results": its pages are made by the window's tools on first use -----
  TTBTDockablePanel* ResultsPanel = nullptr;
  TPageControl* ResultsPageControl = nullptr;
  TTabSheet* TabSheetChecksums = nullptr;
  TSearchResultsSheet* TabSheetSearchResults = nullptr;
  // The pages the tools made inside ResultsPanel (watched, not owned).
  void ResultsPagesMade(TPageControl* pages, TTabSheet* checksums, TSearchResultsSheet* searchResults);

  // ----- "Structure" -----
  TTBTDockablePanel* StructurePanel = nullptr;
  TStructureView* StructureView = nullptr;
  // Whether the user sized the docked panel (this run or a stored width).
  bool StructureWidthByUser = false;
  void ShowStructurePanel();
  // Keeps the width the user gave the panel for the settings.
  void NoteStructurePanelWidth();
  // The active document switched, closed, moved its caret or changed its bytes.
  void StructureDocumentNotice(bool bytesChanged);

  // Cleared by each panel's first resize, which gives it its floating size.
  bool ResultsPanelFirstResize = true, SpecialEditorsPanelFirstResize = true, StructurePanelFirstResize = true;

  // The toolbar menu's items for the panels and their pages, inserted from
  // `at` on the first opening (the results' pages must exist), re-checked
  // on each.
  void FillMenu(TTBCustomItem* menu, int at);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TTBTDockablePanel* MakePanel(TTBDock& dock, const wchar_t* name, const String& caption, bool& firstResize);
  void CreateDataInspectorPanel(TSettingsStore& store);
  void CreateStructurePanel(TTBDock& right);
  void ApplyInspectorHexLetters();
  // `control` is watched: its pointer here is cleared when it goes.
  template <class T>
  T* Watched(T* control);

  TFormMain& main_;
  const bool& windowDestroying_;
  std::shared_ptr<THexEditInspectedDocument> inspectedDocument_;
  int inspectorImageBase_ = -1;
  std::vector<TTBCustomItem*> menuItems_;
};
