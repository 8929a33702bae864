#pragma once
// TDocument: one open data source apart from the window that shows it:
// where it came from and how to open it again (kind, file, sector size),
// its edit layer with undo and modified state, its searcher, last search
// and hits, and saving. The application's TDocumentList owns the
// documents; a document window shows one and holds a reference to it.
//
// The edit layer (edit stream, undo records, selection) lives in the hex
// edit control the document is given (`Editor`): the document owns it
// through that control, takes the control's change notice and reports the
// data's changes and its modified state as its own events. It is released
// by its window before that control goes. A document without a window has
// a control without a parent (no window is made for it), which is how the
// tests edit, search and save documents alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/XmSearch.h"
#include "data/XmStreams.h"
#include "hexedit/SearchResults.h"
#include "hexedit/XmHexEdit.h"

enum TDocumentKind : uint8_t { dkFile = 0, dkProcessMemory = 1, dkDisk = 2, dkDiskImage = 3 };

KOV_DECLARE_EXCEPTION(EHexViewError, Exception);

class TDocument {
 public:
  using TLockErrorEvent = std::function<void(const String& msg, bool forWrite, TLockOptions options)>;

  // Takes the editor's change notice (OnChange) for the document's events.
  explicit TDocument(TXmHexEdit* editor);
  // Unhooks the source's and the editor's events and frees a source the
  // edit layer never took.
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // ----- The edit layer -----
  TXmHexEdit* Editor() const { return editor_; }
  TEditStream* Data() const { return editor_->DataStream(); }
  TUndoStack* Undo() const { return editor_->UndoStack(); }
  bool Modified() const { return editor_->Modified(); }
  // Writes the edits into the source (see TXmHexEdit::SaveChanges).
  void SaveChanges() { editor_->SaveChanges(); }

  // ----- Where it came from -----
  // The stream the document was opened on; the edit layer owns it once
  // attached. nullptr for an untitled document.
  TStream* SourceStream = nullptr;
  TDocumentKind Kind = dkFile;
  // The file of file and disk-image documents.
  String FileName;
  // Of disk and disk-image documents; 0 for others.
  int32_t SectorSize = 0;
  bool IsSectored() const { return Kind == dkDisk || Kind == dkDiskImage; }
  bool IsFileBacked() const { return Kind == dkFile || Kind == dkDiskImage; }
  // The source changed while the program was inactive.
  bool RefreshPending = false;
  // The last close was refused because the save the user chose there did
  // not complete (failed, or its dialog was cancelled), not because the
  // user kept the document: "close all" asks again.
  bool CloseSaveFailed = false;

  // Hands the source (SourceStream) to the edit layer with the source's
  // events hooked; on failure the layer has freed it and SourceStream is null.
  void AttachSource(TEditAccess access);
  // Reads the source again: unsaved edits, bookmarks and undo go. A source
  // held open (unsaved edits, a running operation) is not read again.
  void Refresh();
  // Switches a file or disk-image document to another file (after saving
  // under a new name), or refreshes it when the name is its own.
  void ReloadFromFile(const String& newName);
  // Process memory: one section per region, the unreadable ones folded on
  // request. Nothing for other kinds.
  void MarkMemoryRegions(bool foldInaccessible);
  // Takes the process's region table again, then marks it.
  void RefreshMemoryRegions(bool foldInaccessible);

  // ----- Search -----
  std::unique_ptr<TStreamSearcher> Searcher;
  // The hits of the last search for all occurrences.
  std::unique_ptr<TSearchResults> SearchResults;
  int64_t LastSearchHitOffset = -1;
  String LastSearchText;

  // ----- Events, for the window that shows the document -----
  // The source changed outside the program.
  TNotifyEvent OnSourceChanged;
  // A lock error of a later operation on the source.
  TLockErrorEvent OnLockError;
  // A refresh ended; `granted`: the source was read again.
  std::function<void(bool granted)> OnRefreshed;
  // The document now shows another file (FileName).
  TNotifyEvent OnFileNameChanged;
  // The data changed: an edit, an undo, a save, a source read again.
  std::function<void()> OnChange;
  // Modified() changed (the first edit after opening or saving, a save, a
  // refresh that dropped the edits); reported before OnChange.
  std::function<void(bool modified)> OnModifiedChanged;

  // ----- Its end, for those that keep it without owning it (the tools) -----
  // Each listener is told once, as the destructor begins (the data is still
  // there). A listener that forgets the document earlier removes itself
  // with its token; the document forgets its listeners when it goes.
  using TFreeListener = std::function<void(TDocument* doc)>;
  int AddFreeListener(TFreeListener listener);
  void RemoveFreeListener(int token);

 private:
  void HookSourceEvents(TLockableStream* stream);
  void DataChanged();
  TXmHexEdit* editor_;
  // Modified() as last reported.
  bool modified_ = false;
  std::vector<std::pair<int, TFreeListener>> freeListeners_;
  int nextFreeToken_ = 1;
};

// The open documents of the application, in the order they were opened.
// It outlives every document window: a window learns of its document's end
// by asking for it (Remove), never the other way round.
class TDocumentList {
 public:
  TDocument* Add(std::unique_ptr<TDocument> doc);
  // Frees the document; nothing for one not in the list.
  void Remove(TDocument* doc);
  std::vector<TDocument*> Items() const;
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<TDocument>> items_;
};
