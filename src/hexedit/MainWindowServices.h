#pragma once
// What the document windows use of the main window: its services, the view
// settings and remembered answers it keeps, and its document tabs, status
// bar and tool items. The main window implements this and makes itself
// known with SetMainWindowServices; document windows reach it through
// MainWindowServices() only. Tool items of the main window's toolbars
// appear here as the operations the documents need of them.
#include <windows.h>

#include <cstdint>

#include "gui/Forms.h"
#include "hexedit/HexViewSettings.h"

class TFormHexView;
class TDocumentList;
class TXmTabControl;
class TImageList;
class TAction;

// The questions whose answers the main window remembers in its settings.
enum class TRememberedAnswer : uint8_t {
  DiskWriteAccessWarning,
  AllowStreamResize,
  FilteredCopiedTextToClipboard,
  FilteredSelText
};

// The status bar's panels the documents write.
enum TStatusPanelIndex : int { spOffset = 0, spBlock = 1, spLength = 2, spReadOnly = 3, spInsertMode = 4 };
constexpr int StatusPanelCount = 5;

class TMainWindowServices {
 public:
  virtual ~TMainWindowServices() = default;

  // ----- The main window as a form and its components -----
  // The MDI frame: its client window, MDI children and visibility.
  virtual TCustomForm* MainForm() = 0;
  // The MDI client's background: clAppWorkSpace, or clNone while a
  // maximised document covers the client (nothing is erased then).
  virtual TColor MDIClientBackground() = 0;
  virtual void SetMDIClientBackground(TColor color) = 0;
  // The document tabs (each tab's object is its window), the panel that
  // holds them and their icons (tab i shows image i).
  virtual TXmTabControl* TabControl() = 0;
  virtual TWinControl* PanelTabControl() = 0;
  virtual TImageList* ImageListTabControl() = 0;
  // Document icons: 0 file, 1 process, 2 disk.
  virtual TImageList* ImageListHexViews() = 0;
  virtual TImageList* ImageListActions() = 0;
  // The refresh command, and the hint of its menu item without shortcut.
  virtual TAction* ViewRefreshAction() = 0;
  virtual String ViewRefreshHint() = 0;
  // The image of the message bar's close button in ImageListActions.
  virtual int CloseButtonImageIndex() = 0;
  // The compare dialog's window (created when it does not exist yet).
  virtual HWND CompareFormHandle() = 0;

  // ----- Services -----
  // Lets the tab control recompute its height (Restoring: the frame is
  // being restored, the maximised look does not apply).
  virtual void UpdateTabPanelHeight(TCustomForm* form, bool restoring) = 0;
  // The application's open documents; it outlives every document window,
  // which takes its document from it when made and gives it back when freed.
  virtual TDocumentList& DocumentList() = 0;
  virtual void RegisterDocument(TFormHexView* doc) = 0;
  // Forgets a closing document, stops both flashes (the read-only panel's
  // and the document's) and drops it from the tools' lists.
  virtual void UnregisterDocument(TFormHexView* doc) = 0;
  virtual void DocumentActivated(TFormHexView* doc) = 0;
  virtual TFormHexView* ActiveDocument() = 0;
  virtual void FlashReadOnlyPanel() = 0;
  virtual void UpdateDataInspector(bool encodingChanged) = 0;
  // The data inspector's largest type size in bytes.
  virtual int DataInspectorMaxTypeSize() = 0;
  virtual void DocumentStateChanged() = 0;
  // The document's search hits changed: the main window's result list
  // shows them again.
  virtual void SearchResultsChanged(TFormHexView* doc) = 0;
  // Shows the text in the program's error box.
  virtual void ShowErrorMessage(const String& text) = 0;
  // The File menu's Save on this document: through the document's control
  // after the backup or the warning its kind needs, an untitled document
  // through the save dialog. Errors pass on; a cancelled dialog returns with
  // the document still modified.
  virtual void RunFileSave(TFormHexView* doc) = 0;
  // Counts the untitled documents since the start.
  virtual int& UntitledCount() = 0;
  virtual const THexViewSettings& ViewSettings() = 0;
  virtual int& RememberedAnswer(TRememberedAnswer which) = 0;
  // The document's context menu (bound to the main window's edit actions).
  virtual void PopupDocumentMenu(TFormHexView* doc, POINT screenPos) = 0;

  // ----- Status bar and tool items -----
  virtual void SetStatusText(int panel, const String& text) = 0;
  // The drive toolbar of disk and disk-image documents.
  virtual void ShowDriveToolbar(bool visible) = 0;
  // The sector spin edit shows the caret's sector; the main window does not
  // act on this change.
  virtual void ShowSectorNumber(int64_t sector) = 0;
  // The spin edit's maximum and the label "of %t" beside it.
  virtual void ShowSectorCount(int64_t count) = 0;
  // The bytes-per-row box and the fit-rows item.
  virtual void ShowBytesPerRow(int bytesPerRow) = 0;
  virtual void ShowFitRows(bool fitRows) = 0;
};

// The main window's services; nullptr until it made itself known.
TMainWindowServices* MainWindowServices();
// The same where a document window cannot work without them (asserts).
TMainWindowServices& MainWindowHost();
void SetMainWindowServices(TMainWindowServices* services);
