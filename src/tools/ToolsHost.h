#pragma once
// What the tools' dialogs and windows need of the main window: the open
// documents and their controls, opening a file as a document, tiling two
// documents, closing the documents of files about to be deleted, the recent
// files, the status bar and the settings the tools read. The main window
// implements TToolsHost and makes itself known with SetToolsHost; the tools
// reach it through ToolsHost() only. The lists of documents the dialogs
// offer are of their windows (by caption and file name); compare and
// checksums run on the document a window shows (DocumentOf), apart from it.
#include <cstdint>
#include <vector>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "hexedit/XmHexEdit.h"

class TDocument;

enum class TToolDocumentKind : uint8_t { File, ProcessMemory, Disk, DiskImage };
using TToolDocumentKinds = uint8_t;
constexpr TToolDocumentKinds KindBit(TToolDocumentKind k) { return static_cast<TToolDocumentKinds>(1u << static_cast<int>(k)); }
constexpr TToolDocumentKinds dkAll = 15;
constexpr TToolDocumentKinds dkFiles = KindBit(TToolDocumentKind::File) | KindBit(TToolDocumentKind::DiskImage);

class TToolsHost {
 public:
  virtual ~TToolsHost() = default;

  // ----- Documents -----
  // The document windows in the order they were opened.
  virtual std::vector<TCustomForm*> Documents() = 0;
  virtual TCustomForm* ActiveDocument() = 0;
  // The document that was active before the active one.
  virtual TCustomForm* PreviousDocument() = 0;
  virtual TXmHexEdit* DocumentHexEdit(TCustomForm* doc) = 0;
  // The document a document window shows; nullptr for any other window.
  virtual TDocument* DocumentOf(TCustomForm* window) = 0;
  // The document's file (file and disk-image documents); empty for an
  // untitled document and the other kinds.
  virtual String DocumentFileName(TCustomForm* doc) = 0;
  virtual TToolDocumentKind DocumentKind(TCustomForm* doc) = 0;
  // Opens a file as a document (not read-only), or returns the document
  // that has it open; errors of opening pass on.
  virtual TCustomForm* OpenFileDocument(const String& fileName) = 0;
  // A new untitled document, which becomes the active one.
  virtual TCustomForm* NewUntitledDocument() = 0;
  // Restores the windows of both documents and shares the MDI client
  // between them: horizontally one above the other, else side by side;
  // first on top. Nothing for a document no window shows.
  virtual void TileTwoDocuments(TDocument* first, TDocument* second, bool horizontally) = 0;
  // Closes every document on one of the files (each close may be refused),
  // each destroyed before the next is handled.
  virtual void CloseDocumentsOfFiles(const std::vector<String>& files) = 0;
  virtual void RemoveFromRecentFiles(const String& fileName) = 0;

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

// The main window's services; nullptr until it made itself known.
TToolsHost* ToolsHost();
void SetToolsHost(TToolsHost* host);

// ----- Document services over the host -----
// The document's file name, else its caption.
String DocumentName(TCustomForm* doc);
// The document showing the file, whatever the spelling of its name (file
// identity; names of missing files compare as full names), or nullptr.
TCustomForm* FindDocumentByFileName(const String& fileName);
// The first document of one of the kinds whose caption is the text, letter
// case aside.
TCustomForm* FindDocumentByCaption(const String& caption, TToolDocumentKinds kinds);
bool IsFileOpen(const String& fileName);
bool HasDocumentsOfFiles(const std::vector<String>& files);
// The files of the open documents that have one.
std::vector<String> OpenDocumentFiles();
// Fills a combo box with the documents of the kinds, each item's object its
// window: by caption, or with useFileNames by file name for file and
// disk-image documents on existing files (the others only with
// includeUnnamed, by caption). The document selected before stays selected.
void FillDocumentList(TCustomComboBox* combo, bool includeUnnamed, bool useFileNames, TToolDocumentKinds kinds);
// Selects the document's item; true when that changed the selection.
bool SelectDocumentInList(TCustomComboBox* combo, TCustomForm* doc);
// The document of the selected item while it is still open, else nullptr.
TCustomForm* SelectedDocument(TCustomComboBox* combo);
