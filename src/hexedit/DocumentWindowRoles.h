#pragma once
// What the document windows use of the window that holds them, split by
// role: the frame and its tab strip, the document registry, the status bar
// and tool items, the view settings, and the shared parts the message bar
// shows. The main window implements every role; a document window is handed
// the roles when it is made (TDocumentWindowRoles) and keeps them for its
// life. The main window frees every MDI child before its own parts
// (~TFormMain), so the holder of the roles, and the settings value it hands
// out, outlive each window that uses them; a test's stand-in frame does the
// same. What a document window asks of its holder beyond the roles (to be
// saved, its context menu) it raises as events the holder wires when the
// window registers.
#include <windows.h>

#include <cstdint>

#include "gui/Forms.h"
#include "hexedit/DocumentWindowSettings.h"
#include "hexedit/HexViewSettings.h"

class TFormHexView;
class TFormMDIChild;
class TDocumentList;
class TXmTabControl;
class TImageList;
class TToolButton;

// The status bar's panels the documents write.
enum TStatusPanelIndex : int { spOffset = 0, spBlock = 1, spLength = 2, spReadOnly = 3, spInsertMode = 4 };
constexpr int StatusPanelCount = 5;

// The frame's tab strip as the windows use it: one tab per window, found
// by its window (never by a remembered position: tabs close and move), its
// image at the tab's index in the strip's image list. The holder of the
// roles makes it over its own tab control, the panel that holds it and the
// image list, and keeps all three for the strip's life.
class TDocumentTabStrip {
 public:
  TDocumentTabStrip(TXmTabControl& tabs, TWinControl& panel, TImageList* images)
      : tabs_(tabs), panel_(panel), images_(images) {}

  // The window's tab, or -1.
  int IndexOf(const TFormMDIChild* child) const;
  int Count() const;
  // The window of the following (step 1) or preceding (-1) tab, wrapping
  // around; nullptr with fewer than two tabs or for a window without a tab.
  TFormMDIChild* Neighbour(const TFormMDIChild* child, int step) const;
  // A tab for the window at the end, with its tab caption and icon; the
  // strip shows. Nothing for a window that has a tab.
  void Add(TFormMDIChild* child);
  // Takes the window's tab and its image away (the later images move down
  // as their tabs do); the strip hides with its last tab.
  void Remove(TFormMDIChild* child);
  // The window's tab becomes the selected one.
  void Select(const TFormMDIChild* child);
  void SetCaption(const TFormMDIChild* child, const String& caption);
  // The window's tab takes the window's icon again (the window changed it).
  void SetImage(TFormMDIChild* child);
  bool IsFullyVisible(int index) const;
  // The strip scrolls one step towards the window's tab when it is not
  // wholly in view, and is drawn again.
  void ScrollIntoView(const TFormMDIChild* child);
  // Draws the window's tab highlighted over the strip, or has it drawn as
  // it is.
  void Highlight(const TFormMDIChild* child, bool highlighted);

 private:
  TXmTabControl& tabs_;
  TWinControl& panel_;
  TImageList* images_;
};

// The MDI frame the windows live in and its tab strip (every MDI child).
class TDocumentTabs {
 public:
  virtual ~TDocumentTabs() = default;
  // The MDI frame: its client window, MDI children and visibility. Kept as
  // the frame itself: an MDI child lives in the frame's client window and
  // asks the frame which child is active and how many there are, as the
  // system's MDI does.
  virtual TCustomForm* MainForm() = 0;
  // The MDI client's background: clAppWorkSpace, or clNone while a
  // maximised document covers the client (nothing is erased then).
  virtual TColor MDIClientBackground() = 0;
  virtual void SetMDIClientBackground(TColor color) = 0;
  // The windows' tabs.
  virtual TDocumentTabStrip& TabStrip() = 0;
  // Lets the tab control recompute its height (Restoring: the frame is
  // being restored, the maximised look does not apply).
  virtual void UpdateTabPanelHeight(TCustomForm* form, bool restoring) = 0;
};

// The application's open documents and which one is in front.
class TDocumentRegistry {
 public:
  virtual ~TDocumentRegistry() = default;
  // The document list outlives every document window, which is handed a
  // document of it when made and gives it back when freed.
  virtual TDocumentList& DocumentList() = 0;
  // Adds a document window that is made; the holder wires its events here.
  virtual void RegisterDocumentWindow(TFormHexView* view) = 0;
  // Forgets a closing document window, stops both flashes (the read-only panel's
  // and the document's) and drops it from the tools' lists.
  virtual void UnregisterDocumentWindow(TFormHexView* view) = 0;
  virtual void DocumentActivated(TFormHexView* view) = 0;
  // The document window activated last, until it closes.
  virtual TFormHexView* ActiveDocumentWindow() = 0;
};

// The status bar, the tool items and panels that follow the active
// document (the data inspector, the search result list) and the error box.
class TDocumentStatus {
 public:
  virtual ~TDocumentStatus() = default;
  virtual void SetStatusText(int panel, const String& text) = 0;
  virtual void FlashReadOnlyPanel() = 0;
  virtual void UpdateDataInspector(bool encodingChanged) = 0;
  // The data inspector's largest type size in bytes.
  virtual int DataInspectorMaxTypeSize() = 0;
  // The active document's search hits changed: the result list shows them
  // again.
  virtual void SearchResultsChanged(TFormHexView* view) = 0;
  // Shows the text in the program's error box.
  virtual void ShowErrorMessage(const String& text) = 0;
  // The drive toolbar of disk and disk-image documents.
  virtual void ShowDriveToolbar(bool visible) = 0;
  // The sector spin edit shows the caret's sector; the main window does not
  // act on this change.
  virtual void ShowSectorNumber(int64_t sector) = 0;
  // The spin edit's maximum and the label "of %t" beside it.
  virtual void ShowSectorCount(int64_t count) = 0;
};

// The settings the windows follow, and the value they share and change
// (remembered answers, the untitled count), kept by the holder for as long
// as the holder lives.
class TDocumentViewSettings {
 public:
  virtual ~TDocumentViewSettings() = default;
  virtual const THexViewSettings& ViewSettings() = 0;
  virtual TDocumentWindowSettings& WindowSettings() = 0;
};

// The main window's parts a document window shows: its icons, the message
// bar's refresh command and close image, and the compare window it must not
// mistake for its owner.
class TDocumentWindowParts {
 public:
  virtual ~TDocumentWindowParts() = default;
  // A new icon of a document image (0 file, 1 process, 2 disk), which the
  // caller owns; null for an image the holder has not.
  virtual HICON NewDocumentIcon(int image) = 0;
  // The images of the commands. Kept as the list itself: the message bar's
  // toolbar draws its buttons from it, so they show the very images of the
  // menus (the refresh command's and the close glyph); the window only reads it.
  virtual TImageList* ImageListActions() = 0;
  // Links the message bar's button to the refresh command, as the command's
  // menu item is: the button shows its image and enabled state and runs it;
  // the link lets go of a command freed before the button. The window never
  // holds the command itself.
  virtual void LinkRefreshButton(TToolButton& button) = 0;
  // The hint of the refresh command's menu item without shortcut.
  virtual String ViewRefreshHint() = 0;
  // The image of the message bar's close button in ImageListActions.
  virtual int CloseButtonImageIndex() = 0;
  // The compare dialog's window (created when it does not exist yet).
  virtual HWND CompareFormHandle() = 0;
};

// A new icon of image `index` of `list` (the caller owns it); null when the
// list has no such image.
HICON NewImageListIcon(TImageList& list, int index);

// The roles a window is made with. An MDI child that is not a document
// (statistics) needs Tabs, Status and View only.
struct TDocumentWindowRoles {
  TDocumentTabs* Tabs = nullptr;
  TDocumentRegistry* Registry = nullptr;
  TDocumentStatus* Status = nullptr;
  TDocumentViewSettings* View = nullptr;
  TDocumentWindowParts* Parts = nullptr;
};

// A holder of every role at once (the main window, the tests' frames).
class TDocumentWindowHost : public TDocumentTabs,
                            public TDocumentRegistry,
                            public TDocumentStatus,
                            public TDocumentViewSettings,
                            public TDocumentWindowParts {
 public:
  TDocumentWindowRoles Roles() { return {this, this, this, this, this}; }
};
