#pragma once
// TFormHexView: the document window, one per open document. It shows its
// TDocument (the source, edit layer, search state) in a hex edit control,
// with a message bar for problems with the source; it turns the document's
// events into refreshes and messages, keeps the main window's status bar
// and tool items in step, and asks before a modified document closes.
// It shows a document the application opened and keeps in its document
// list, and gives it back to that list when it goes. Each is given the
// roles of the window that holds it (all five), which outlive it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/XmStreams.h"
#include "document/Document.h"
#include "gui/ComCtrlsToolBar.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"
#include "hexedit/HexViewSettings.h"
#include "hexedit/MDIChild.h"
#include "hexedit/XmHexEdit.h"

class TFormHexView : public TFormMDIChild {
 public:
  // A new window showing `document`, which the roles' document list keeps:
  // its caption, icon, access and sectors follow the document; a process's
  // inaccessible regions are folded on request. The window gives the
  // document back to the list when it goes, and so does a window that
  // could not be made, before its error passes on.
  static TFormHexView* CreateShowing(const TDocumentWindowRoles& roles, TDocument& document,
                                     bool foldInaccessible = false);
  ~TFormHexView() override;

  TXmHexEdit* HexEdit = nullptr;
  TPanel* MessageBarPanel = nullptr;
  TImage* MessageBarImage = nullptr;
  TLabel* MessageBarMessageLabel = nullptr;
  TPanel* MessageBarToolBarPanel = nullptr;
  TToolBar* MessageBarToolBar = nullptr;
  TToolButton* RefreshToolButton = nullptr;
  TToolButton* CloseToolButton = nullptr;

  // The document shown, owned by the application's document list. The window
  // is given it when made and gives it back when freed (the list
  // outlives every window), so it is valid for the window's whole life;
  // null only while the window is being freed. The window subscribes to the
  // document's events and unsubscribes before it gives the document back:
  // the document's end is the window's own doing, never news to it.
  TDocument* Document = nullptr;

  // The window asks to be saved: the user chose to save a modified document
  // it is closing. The handler saves as the File menu's Save does; its errors
  // pass on, and a save that did not complete (a cancelled dialog) leaves
  // the document modified, which keeps the window open. Without a handler
  // nothing saves and the close is refused, so no edit is lost.
  std::function<void(TFormHexView* view)> OnSaveAsked;
  // The window's context menu is asked for (a right click or the context
  // key on the control), at this point on the screen.
  std::function<void(TFormHexView* view, POINT screenPos)> OnContextMenuAsked;

  // Reads the source again: unsaved edits, bookmarks and undo go.
  void RefreshData();
  // The document's character set (0 Windows ANSI, 1 DOS/IBM OEM, 2
  // Macintosh, 3 EBCDIC), and the control's filter of its control characters.
  void SetEncoding(uint8_t charset);
  // The character filter of the current set: the user's choice for it, or
  // its control characters; copying follows a choice.
  void ApplyCharFilter();
  // The view values of the settings (the options dialog's OK uses it too).
  void ApplyViewSettings(const THexViewSettings& settings);
  // Hooks or unhooks the question before the data changes size.
  void EnableStreamResizeConfirmation(bool enable);
  void UpdateStatus(TStatusChanges changes, bool force);
  void ShowMessageBar(const String& text);
  void HideMessageBar();
  void UpdateSectorCount();
  // Whether this window's state is what the main window's status bar and
  // drive toolbar show: it is the active document, and visible.
  bool ShowsStatus();
  String GetTabCaption() override;
  // Made and not yet closed: one of the main window's documents.
  bool IsRegistered() const { return registered_; }
  // Refills the main window's search-hit list from this document's hits.
  void SearchResultsChanged(TObject* sender);

 protected:
  TFormHexView(TComponent* owner, const TDocumentWindowRoles& roles, TDocument& document);
  void DoCreate() override;
  void WndProc(TMessage& m) override;
  void Resize() override;
  bool CloseQuery() override;
  void FormCreate() override;
  void FormActivate() override;
  void FormClose(TCloseAction& action) override;
  void FormDestroy() override;

 private:
  // The document's name, kind, access and sectors into the window.
  void ShowSource(bool foldInaccessible);
  TDocumentRegistry& Registry() const { return *Roles().Registry; }
  TDocumentStatus& Status() const { return *Roles().Status; }
  TDocumentViewSettings& View() const { return *Roles().View; }
  TDocumentWindowParts& Parts() const { return *Roles().Parts; }
  void HookDocumentEvents();
  void ReleaseDocument();
  // The regions of a process document as sections of the control, the
  // inaccessible ones folded on request.
  void MarkMemoryRegions(bool foldInaccessible);
  void FileNameChanged();
  void SetIconByKind();
  void FormCloseQuery(bool& canClose);
  void StreamChanged(TObject* sender);
  void StreamMessage(const String& msg, bool forWrite, TLockOptions options);
  // The retry of a refresh that could not read the file (its timer's tick).
  void RetryRefresh();
  // The document's events: its data changed, its modified state changed.
  void DocumentChange();
  void DocumentModifiedChanged();
  void HexEditStatusChange(TObject* sender, TStatusChanges changes);
  void HexEditConfirmStreamResize(TObject* sender, bool& allow);
  void HexEditFilteredCopiedTextToClipboard(TObject* sender, const String& message);
  void HexEditFilteredSelText(TObject* sender, const String& message);
  void HexEditTriedToModify(TObject* sender);
  void LayoutMessageBar();
  // A document opened read-only because its file refuses writing: says so
  // in the message bar (at opening, and again at a key that tries to change
  // it). Nothing for a document without a refusal.
  void ShowWriteRefusal();
  void CloseToolButtonClick(TObject* sender);

  // The list the document came from; it outlives this window.
  TDocumentList* documents_ = nullptr;
  bool Constructing = false;
  bool created_ = false;
  bool registered_ = false;
  int64_t LastSelStart = -1;
  int64_t LastSelLength = -1;
  // Refreshes that read the source, counted: a read error reported later
  // than it happened is dropped when the source was read since.
  std::atomic<uint64_t> readsGranted_{0};
};

// The window among `frame`'s document windows that shows `doc`, made and
// not closing; null when there is none.
TFormHexView* DocumentWindow(TCustomForm& frame, const TDocument* doc);
// The windows of the list's documents (those that have one), in the list's
// order: the order the documents were opened and shown.
std::vector<TFormHexView*> DocumentWindows(TCustomForm& frame, const TDocumentList& documents);
// The documents of those windows, in the same order.
std::vector<TDocument*> ShownDocuments(TCustomForm& frame, const TDocumentList& documents);

// The lock error handler of opening a document: shows the text in the
// program's error box.
TErrorMessageHandler LockErrorToErrorBox(TDocumentStatus& status);
// The font of the view settings into a font object.
void AssignHexViewFont(TFont& font, const THexViewFont& settings);
// The view values of the settings into a hex edit, all but the character
// set (the document window's).
void ApplyHexViewSettings(TXmHexEdit& edit, const THexViewSettings& settings);
