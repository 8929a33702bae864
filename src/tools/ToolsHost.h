#pragma once
// What the tools' dialogs and windows need of the main window: the open
// documents and what their views show, opening a file as a document,
// tiling two documents, closing the documents of files about to be deleted,
// the recent files, the status bar and the settings the tools read. The
// main window implements TToolsHost and hands it to each tool, as it hands
// the document windows their roles; a test's stand-in frame does the same.
// The tools deal in documents (TDocument); the host finds the window that
// shows one when something must be done to the window or read of its view.
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "document/Document.h"

class TExportHexView;
class TLockableToolSource;

// A set of document kinds, one bit per TDocumentKind.
using TDocumentKindSet = uint8_t;
static_assert(DocumentKindCount <= 8, "a TDocumentKindSet has a bit for each kind");
constexpr TDocumentKindSet KindBit(TDocumentKind k) { return static_cast<TDocumentKindSet>(1u << static_cast<int>(k)); }
constexpr TDocumentKindSet AllKindsSet = static_cast<TDocumentKindSet>((1u << DocumentKindCount) - 1);
// The kinds whose documents have a file.
constexpr TDocumentKindSet FileBackedKindsSet = KindBit(dkFile) | KindBit(dkDiskImage);

// What the tools read of the view that shows a document, copied as it is
// now: later moves of the view leave it as it was (the view itself, which
// reads and moves them live, is its TSelectableView).
struct TSelectionSnapshot {
  // Start is the caret's offset when nothing is selected (Length 0).
  TByteRange Range;
  // How the view writes hex digits and offsets.
  bool LowerCaseHexLetters = false;
  String CaretOffsetText;
};

class TToolsHost {
 public:
  virtual ~TToolsHost() = default;

  // ----- Documents -----
  // The documents in the order their windows were opened.
  virtual std::vector<TDocument*> Documents() = 0;
  virtual TDocument* ActiveDocument() = 0;
  // The document that was active before the active one.
  virtual TDocument* PreviousDocument() = 0;
  // The caption of the document's window.
  virtual String DocumentCaption(TDocument* doc) = 0;
  // Opens a file as a document (not read-only) in a window that becomes the
  // active one, or returns the document that has it open; errors of opening
  // pass on.
  virtual TDocument* OpenFileDocument(const String& fileName) = 0;
  // A new untitled document, whose window becomes the active one.
  virtual TDocument* NewUntitledDocument() = 0;
  // Restores the windows of both documents and shares the MDI client
  // between them: horizontally one above the other, else side by side;
  // first on top. Nothing for a document no window shows.
  virtual void TileTwoDocuments(TDocument* first, TDocument* second, bool horizontally) = 0;
  // Closes every document on one of the files (each close may be refused),
  // each destroyed before the next is handled.
  virtual void CloseDocumentsOfFiles(const std::vector<String>& files) = 0;
  virtual void RemoveFromRecentFiles(const String& fileName) = 0;

  // ----- The views that show the documents -----
  virtual TSelectionSnapshot SelectionSnapshotOf(TDocument* doc) = 0;
  // The view's caret and selection, which a comparison moves; it goes with
  // the document's window, after the document.
  virtual TSelectableView* SelectableViewOf(TDocument* doc) = 0;
  // The view's look as the exporters draw it.
  virtual std::unique_ptr<TExportHexView> ExportViewOf(TDocument* doc) = 0;
  // The document's data as importers write it: the view repaints once after.
  virtual std::unique_ptr<TLockableToolSource> ImportTargetOf(TDocument* doc) = 0;
  // The characters the view shows for the bytes; hidden tells whether one
  // was shown as a placeholder.
  virtual String DisplayedChars(TDocument* doc, const uint8_t* data, int count, bool* hidden) = 0;

  // ----- The main window -----
  // The MDI frame that holds the documents and the statistics windows.
  virtual TCustomForm* MainForm() = 0;
  virtual void SetStatusText(int panel, const String& text) = 0;
  virtual int StatusPanelCount() = 0;

  // ----- Settings -----
  virtual bool LowerCaseHexLetters() = 0;
  // The compare dialog's window arrangement (0 side by side, 1 one above
  // the other) and scope (0 all, 1 selected data), kept by the main window.
  virtual int& CompareArrangement() = 0;
  virtual int& CompareScope() = 0;
  virtual int SRecordBytesPerLine() = 0;
  virtual int IntelHexBytesPerLine() = 0;
  // The plain exports' settings of the export page.
  virtual bool HexValuesWithOffsets() { return true; }
  virtual bool DecodedTextLineBreaks() { return false; }
  // The options dialog on its export page, on its own (the export save
  // dialog's options button); the values apply to the export that follows.
  virtual void ShowExportOptions() = 0;
};

// The host of a long-lived tool dialog, which may outlive hosts (each test
// fixture has its own). Every get hands the dialog the host for the use
// that follows, and the dialog reads that one; as each use (with what it
// posts to itself) begins with a get, no host has to tell its dialogs of
// its end.
class TToolsHostUse {
 public:
  void UseHost(TToolsHost& host) { host_ = &host; }

 protected:
  // Never null once the dialog was got: no dialog is shown before that.
  TToolsHost& Host() { return *host_; }

 private:
  TToolsHost* host_ = nullptr;
};

// ----- Document services over the host -----
// The document's file (file and disk-image documents); empty for an
// untitled document and the other kinds.
String DocumentFileName(const TDocument* doc);
// The document's file name, else its window's caption.
String DocumentName(TToolsHost& host, TDocument* doc);
// The first document of one of the kinds whose caption is the text, letter
// case aside.
TDocument* FindDocumentByCaption(TToolsHost& host, const String& caption, TDocumentKindSet kinds);
// A document shows the file (FindDocumentByFileName over the host's
// documents, document/DocumentOpen.h).
bool IsFileOpen(TToolsHost& host, const String& fileName);
bool HasDocumentsOfFiles(TToolsHost& host, const std::vector<String>& files);
// The files of the open documents that have one.
std::vector<String> OpenDocumentFiles(TToolsHost& host);
// Fills a combo box with the documents of the kinds, each item's object its
// document: by caption, or with useFileNames by file name for file and
// disk-image documents on existing files (the others only with
// includeUnnamed, by caption). The document selected before stays selected.
void FillDocumentList(TToolsHost& host, TCustomComboBox* combo, bool includeUnnamed, bool useFileNames,
                      TDocumentKindSet kinds);
// Selects the document's item; true when that changed the selection.
bool SelectDocumentInList(TCustomComboBox* combo, TDocument* doc);
// Takes the document's items out of the list; true when one of them was the
// selected one.
bool RemoveDocumentFromList(TCustomComboBox* combo, TDocument* doc);
// The document of the selected item while it is still open, else nullptr.
TDocument* SelectedDocument(TToolsHost& host, TCustomComboBox* combo);
