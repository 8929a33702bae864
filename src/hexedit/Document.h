#pragma once
// TDocument: one open data source apart from the window that shows it:
// where it came from and how to open it again (kind, file, sector size),
// its edit layer with undo and modified state, its searcher, last search
// and hits, and saving. The application's TDocumentList owns the
// documents; a document window shows one and holds a reference to it.
//
// The document owns its edit layer: the edit stream over the source and
// its undo stack. It makes the layer when it is made (empty data) and
// anew when a source is attached, read again (Refresh) or switched
// (ReloadFromFile), and frees it at its end. The hex edit control it is
// given (`Editor`) shows the layer and keeps only pointers to it; the
// document tells it of each new layer, and of its own end, through
// TXmHexEdit::ShowData before the old layer is freed. The document takes
// the control's change notice and reports the data's changes and its
// modified state as its own events. A document without a window has a
// control without a parent (no window is made for it), which is how the
// tests edit, search and save documents alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

  // Makes an empty edit layer, shows it in the editor and takes the
  // editor's change notice (OnChange) for the document's events. The
  // editor must outlive the document.
  explicit TDocument(TXmHexEdit* editor);
  // Unhooks the source's and the editor's events, takes the edit layer out
  // of the editor and frees it, and frees a source the layer never took.
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // ----- The edit layer -----
  TXmHexEdit* Editor() const { return editor_; }
  // Never null; replaced by AttachSource, Refresh and ReloadFromFile.
  TEditStream* Data() const { return data_.get(); }
  TUndoStack* Undo() const { return undo_.get(); }
  bool Modified() const { return data_->Modified(); }
  // Writes the edits into the source and forgets the undo records (see
  // SaveEditLayer); the editor hears of it through the stream's change notice.
  void SaveChanges();
  // Another program changed the document's file since the edit layer read
  // it (size or last-write time): a save in place would put the edits at
  // offsets that no longer hold what was shown.
  bool SourceChangedSinceRead() const;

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
  // The source changed while the program was inactive, or a refresh could
  // not read it (another program held it).
  bool RefreshPending = false;
  // The last close was refused because the save the user chose there did
  // not complete (failed, or its dialog was cancelled), not because the
  // user kept the document: "close all" asks again.
  bool CloseSaveFailed = false;

  // Makes the edit layer over the source (SourceStream) with the source's
  // events hooked; on failure the layer has freed it, SourceStream is null
  // and the document keeps its data.
  void AttachSource(TEditAccess access);
  // Reads the source again: unsaved edits, bookmarks and undo go. A source
  // held open (unsaved edits, a running operation) is not read again. The
  // selection stays, within the data read; one that had to shrink because
  // a refresh found the file shorter (caught while another program rewrote
  // it) is put back by the next refresh, unless the user moved it since.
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
  // A new layer over `source` (owned from now on) in place of the current
  // one, which gives the source back first when it is the same (a refresh).
  // On failure the source is gone and the document has empty data.
  void ReplaceData(TStream* source, TEditAccess access);
  // Makes `data` (with a new undo stack) the document's layer and shows it;
  // the old layer is freed after the editor let go of it.
  void InstallData(std::unique_ptr<TEditStream> data);
  // A refresh's new layer over the same source, with the selection as the
  // user left it (see Refresh).
  void ReplaceDataKeepingSelection();
  TXmHexEdit* editor_;
  // The selection a refresh had to shrink (Start, Length) and where that
  // left it (LeftStart, LeftLength).
  struct TClampedSelection {
    int64_t Start, Length, LeftStart, LeftLength;
  };
  std::optional<TClampedSelection> clamped_;
  // The undo stack reads the stream: declared after it, so it goes first.
  std::unique_ptr<TEditStream> data_;
  std::unique_ptr<TUndoStack> undo_;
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
