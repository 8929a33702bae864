#pragma once
// TFormMain: the program's MDI frame. It keeps the open documents, shows one
// tab per document above the client, holds every command as an action,
// writes the status bar for the documents, opens files named on command
// lines and handed over by later copies, and saves and closes documents.
#include <span>
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/CommandTable.h"
#include "app/DiskOpening.h"
#include "app/MainPanels.h"
#include "app/MainSettings.h"
#include "app/MainToolbars.h"
#include "app/OpenMessages.h"
#include "app/SearchSession.h"
#include "document/Document.h"
#include "foundation/XmForms.h"
#include "gui/ActnList.h"
#include "gui/Dialogs.h"
#include "gui/ExtCtrls.h"
#include "hexedit/DocumentWindowRoles.h"

class TToolsHost;
class TDataTypeConverter;
class TTabSheet;

class TXmTabControl;
class TXmHexEdit;
class TXmStatusBar;
class TXmDropFiles;
class TDocumentFlash;
class TKovMDIClientWindow;
class TXmInfoDialog;
class TOptionsHost;
class TSectorNavigator;
enum class TExportGroup;
enum class TPlainExport;

// Messages of the main window besides its open messages (OpenMessages.h)
// and its test hooks (TestHookMessages.h).
// A document was opened: the active one takes the focus and writes its
// status.
constexpr UINT WM_KOV_DOCUMENTOPENED = WM_APP + 10;

struct THintInfo;

class TFormMain : public TXmForm, public TDocumentWindowHost {
 public:
  explicit TFormMain(TComponent* owner);
  ~TFormMain() override;

  // ----- Documents -----
  // The open documents, in the order they were opened: the one list of
  // them. Declared first so that it goes after the windows this window's
  // destructor frees, which give their documents back to it.
  TDocumentList OpenDocuments;
  // The windows of those documents, in the same order (those closing left out).
  std::vector<TFormHexView*> DocumentWindows();
  // The window is still one of them (a loop over them may close some).
  bool HasDocumentWindow(const TFormHexView* view);
  // The documents of those windows, in the same order.
  std::vector<TDocument*> ShownDocuments();
  // The window that shows the document, or null.
  TFormHexView* WindowOf(TDocument* doc);
  // Keeps a document just opened and shows it in a new window; a window
  // that cannot be made lets it go again.
  TFormHexView* ShowNewDocument(std::unique_ptr<TDocument> document, bool foldInaccessible = false);
  // The document window activated before the active one (null once it closed).
  TFormHexView* PreviousDocumentWindow = nullptr;
  // The active document window while it is the front MDI child, which the
  // commands act on: null while a statistics window is in front (the panels
  // and the tools still follow the document window behind it, the last
  // activated: ActiveDocumentWindow).
  TFormHexView* FrontDocumentWindow();
  // Its hex edit.
  TXmHexEdit* FrontHexEdit();
  // The window of the file's document: an open document of the file comes
  // to the front and flashes; otherwise a new document is opened in a new
  // window (an empty name: untitled). Errors pass on.
  TFormHexView* OpenFileDocumentWindow(const String& fileName, bool readOnly, int64_t offset);
  TFormHexView* OpenDiskImageDocumentWindow(const String& fileName, int32_t sectorSize, bool readOnly);
  // Process memory and disks, chosen in their dialogs (DiskOpening.cpp);
  // a writable disk only after the disk warning.
  void OpenProcessDocument(uint32_t processId, const String& name, bool foldInaccessible);
  void OpenDiskDocument(const String& devicePath, bool readOnly, const String& caption);
  void AddToRecentLists(TFormHexView* view);
  void SaveDocumentAs(TFormHexView* view, const String& fileName);
  // Closes every MDI child, the first one again and again: a document whose
  // save failed while it closed is asked again; one the user keeps (Cancel)
  // ends the run. True when all went.
  bool CloseAll();
  // The form is one of the MDI children now.
  bool HasMDIChild(TCustomForm* form);
  void FlashDocument(TFormHexView* view);

  // ----- Command lines -----
  // Whether this copy takes over later copies' command lines (not with
  // "MultipleInstances" on).
  static bool AcceptsCommandLines();
  // A later copy's command line, posted to the main window when there is one.
  static void CommandLineReceived(const String& workingDir, const String& commandLine, uint32_t);

  // ----- Commands -----
  TAction* Action(TCommand c) const { return actions_.at(static_cast<size_t>(c)); }
  TActionList* ActionList1 = nullptr;
  // Runs a command the way a menu does: only while enabled, errors shown.
  void RunCommand(TCommand c);
  // A context menu of commands (None: a separator), enabled and checked as
  // the commands are now; the chosen one runs.
  void PopupCommandMenu(std::span<const TCommand> commands, POINT screenPos);
  // What a command does (MainFormCommandHandlers.cpp): one entry per
  // command, bound there only and checked when compiled (a handler, or the
  // "not yet" marker exactly for CommandHasNoHandler's commands).
  using TCommandHandler = void (*)(TFormMain&, TCommand);
  static const std::array<TCommandHandler, CommandCount>& CommandHandlers();
  // The command's entry is the "not yet" marker.
  static bool CommandIsNotYetBuilt(TCommand c);

 private:
  // The handlers of each menu (MainFormCommandHandlers.cpp).
  struct TCommandBindings;

 public:

  TMainSettings Settings;
  bool SettingsLoaded = false;
  // Why no settings store could be had (empty when one was): the window
  // then shows it, loads and keeps nothing and ends the program.
  String StorageError;
  // Chooses the settings store in place of the options' own choice (tests).
  static std::function<void(bool& created)> ChooseSettingsStorage;
  // Command lines, and the files and disk images the window's dialogs open
  // from the message loop.
  TOpenMessages OpenMessages;
  // The recent files' and disk images' menus.
  TRecentDocuments RecentDocuments;
  // Disks, disk images and process memory opened through their dialogs.
  TDiskOpening Disks;

  TPanel* TabPanel = nullptr;
  TXmTabControl* TabControl1 = nullptr;
  TXmStatusBar* StatusBar1 = nullptr;
  TTimer* TimerPanelFlash = nullptr;
  bool PanelFlashOn = false;
  int PanelFlashCount = 0;
  TDocumentFlash* DocumentFlash = nullptr;
  TKovMDIClientWindow* MDIClientWindow = nullptr;
  TXmDropFiles* DropFiles = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TSaveDialog* SaveSelectionDialog = nullptr;

  // ----- The roles its document windows are made with (DocumentWindowRoles.h) -----
  TCustomForm* MainForm() override { return this; }
  TColor MDIClientBackground() override { return clientBackground_; }
  void SetMDIClientBackground(TColor color) override;
  TDocumentTabStrip& TabStrip() override { return *tabStrip_; }
  HICON NewDocumentIcon(int image) override { return NewImageListIcon(*imageListHexViews_, image); }
  TImageList* ImageListActions() override { return imageListActions_.get(); }
  void LinkRefreshButton(TToolButton& button) override;
  String ViewRefreshHint() override;
  int CloseButtonImageIndex() override { return closeGlyphImageIndex_; }
  HWND CompareFormHandle() override;
  void UpdateTabPanelHeight(TCustomForm* form, bool restoring) override;
  TDocumentList& DocumentList() override { return OpenDocuments; }
  void RegisterDocumentWindow(TFormHexView* view) override;
  void UnregisterDocumentWindow(TFormHexView* view) override;
  void DocumentActivated(TFormHexView* view) override;
  TFormHexView* ActiveDocumentWindow() override { return activeDocumentWindow_; }
  void FlashReadOnlyPanel() override;
  void UpdateDataInspector(bool encodingChanged) override;
  int DataInspectorMaxTypeSize() override;
  void SearchResultsChanged(TFormHexView* view) override;
  void ShowErrorMessage(const String& text) override;
  // The File menu's Save on this document (also a document window's save
  // asked): through the document after the backup or the warning its kind
  // needs, an untitled document through the save dialog. Errors pass on; a
  // cancelled dialog returns with the document still modified.
  void RunFileSave(TFormHexView* view);
  const THexViewSettings& ViewSettings() override { return Settings.View; }
  TDocumentWindowSettings& WindowSettings() override { return Settings.DocumentWindows; }
  void SetStatusText(int panel, const String& text) override;
  void ShowDriveToolbar(bool visible) override;
  void ShowSectorNumber(int64_t sector) override;
  void ShowSectorCount(int64_t count) override;

 protected:
  void CreateWnd() override;
  void WndProc(TMessage& m) override;
  void DoDestroy() override;
  // The first show activates the inspector's first row.
  void DoShow() override;
  bool IsShortCut(WORD key, TShiftState shift) override;

 private:
  // The about component, made on first use and owned by the window.
  TXmInfoDialog* InfoDialog();
  TXmInfoDialog* infoDialog_ = nullptr;
  void CreateComponents();
  void CreateActions();
  void UpdateActions();
  TCommandState CommandState();
  void LoadSettings();
  void ReportStorageFailure();
  // The placement, the settings, the docks and panels: what every way out
  // of the program keeps.
  void SaveSettings();
  // The session ends and the system ends the process once this returns:
  // what a close keeps is written now.
  void SessionEnding();
  String AskSaveFileName(TDocument* doc);
  void ApplicationActivated();
  void TabMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void TabMouseMove(int x, int y);
  void TabMouseUp(TMouseButton button, int x, int y);
  void TabDragOver(int x, int y);
  // Moves a tab with its image and document (redrawing held meanwhile).
  void MoveTab(int from, int to);
  void TabHintShow(THintInfo& info);
  int DragStartTabIndex = -1;
  bool tabDragArmed_ = false, tabDragging_ = false;
  POINT tabDragOrigin_{0, 0};
  void StatusBarDrawPanel(DRAWITEMSTRUCT* draw);
  void StatusBarDoubleClick(int panel);
  void PanelFlashTick();
  void BuildImages();
  void ActivateTab(int tag);

  // Handlers of the commands.
  void FileNew();
  void FileOpen();
  void FileSave();
  void FileSaveAs();
  void FileSaveAll();
  void FileSaveSelection();
  void FilePrint();
  void FileClose();

  std::array<TAction*, CommandCount> actions_{};
  std::unique_ptr<TImageList> imageListTabControl_, imageListHexViews_, imageListActions_;
  // Over TabControl1, TabPanel and imageListTabControl_.
  std::unique_ptr<TDocumentTabStrip> tabStrip_;
  std::unique_ptr<TSettingsStore> store_;
  TColor clientBackground_ = clAppWorkSpace;
  int closeGlyphImageIndex_ = -1;
  bool destroying_ = false;
  bool shownOnce_ = false;
  // The last document window activated, until it closes: the one source of
  // the active document window.
  TFormHexView* activeDocumentWindow_ = nullptr;

  // ----- Edit and view commands, status-panel clicks, options (MainFormEdit.cpp) -----
 public:
  // The host handed to each use of the options dialog (made with the
  // window; its dialog is freed in the window's destroy handler).
  TOptionsHost& OptionsHost() { return *optionsHost_; }
  // OK in the options dialog: the settings are kept and every open document
  // takes the view values.
  void ApplyOptions(const TMainSettings& settings);
  // Where the options dialog's data types go; the data inspector sets it.
  std::function<void(const std::vector<std::unique_ptr<TDataTypeConverter>>&)> OnDataInspectorConverters;

 private:
  void CreateEditParts();
  void DestroyEditParts();
  bool StatusPanelCommand(int panel);
  bool EditWindowMessage(TMessage& m);
  void CopyOffset();
  // The user's character filters of the settings in force for every new
  // view; View > Filter characters... changes them and every document.
  void ApplyCharFilterSettings();
  void FilterCharacters();
  // Shared: its deleter is made where the type is whole.
  std::shared_ptr<TOptionsHost> optionsHost_;

  // ----- Docks, menu bar and toolbars (MainToolbars.h) -----
 public:
  // Made with the window; its items go after the panels' contents and
  // before the window's other components (~TFormMain).
  TMainToolbars& Toolbars() { return *toolbars_; }

 private:
  void CreateToolbars();
  // Images of the toolbar buttons' commands, drawn into the action images.
  void AddCommandImages();
  std::unique_ptr<TMainToolbars> toolbars_;

  // ----- Tools: checksums, compare, statistics, file tools, export, import -----
 public:
  // The host handed to every tool (made with the window, freed with it).
  TToolsHost& Tools();

 private:
  class TMainWindowTools;
  class TCommandPopupMenu;
  void CreateToolsParts();
  void RunAnalyseChecksum();
  // Copy, copy with details and delete of the checksum list.
  void RunChecksumListCommand(TCommand c);
  // The compare window's next (or previous) difference.
  void GotoDifference(bool previous);
  void RunExportToFile(TExportGroup group, int tag);
  void RunImport(int tag);
  void RunExportPlain(TPlainExport kind);
  // Copy as source code or view, in format number `format` (from 1).
  void RunCopyAs(TExportGroup group, int format);
  void ToolsCommandState(TCommandState& s);
  void ToolsDocumentClosed(TFormHexView* view);
  TMainWindowTools* tools_ = nullptr;

  // ----- Dockable panels: "Special editors", "Results", "Structure" (MainPanels.h) -----
 public:
  // Made with the window; its contents go after the window's documents and
  // before the window's other components (~TFormMain).
  TMainPanels& Panels() { return *panels_; }

 private:
  // The panels in their docks, then their stored places and sizes; the
  // toolbar menu lists them.
  void CreatePanels();
  // Declared, and so made, after toolbars_ (the panels dock in its docks and
  // list themselves in its toolbar menu) and destroyed before it, the order
  // ~TFormMain frees their contents in.
  std::unique_ptr<TMainPanels> panels_;

  // ----- Search commands and the results panel's sheets (MainFormSearch.cpp) -----
 public:
  // The results panel shown on its "Search" sheet.
  void ShowSearchResults();
  // Find, find again both ways and replace: their settings and runs.
  TSearchSession SearchSession;
  // Gives the find and replace dialogs this window's pattern histories, as
  // each search command does first.
  void LendSearchHistories();

 private:
  // The search session's results go to the results panel.
  void CreateSearchParts();
  TSearchResultsSheet* CreateSearchResultsSheet(TPageControl* pages);
  void SearchDocumentActivated(TFormHexView* view);
  void SearchDocumentClosed(TFormHexView* view);
  // The results panel (MainFormTools.cpp): made, and shown on a sheet.
  void MakeResultsPanel();
  void ShowResultsPage(TTabSheet* page);

  // ----- Navigator toolbar: the sector box and its labels -----
 private:
  // A component of this window, made with the toolbars.
  TSectorNavigator* sectorNavigator_ = nullptr;

  // ----- The tab strip's look (MainFormTabStrip.cpp) -----
 private:
  // The tab panel paints the top dock's themed background and follows
  // visual-style, setting and theme changes.
  void SetUpTabStrip();
  void PaintTabPanel(HDC dc);
  void TabStripSystemChanged();
  // The close glyph in the action images, added or drawn again in place.
  void BuildCloseGlyph();
};

extern TFormMain* FormMain;
