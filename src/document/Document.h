#pragma once
// TDocument: one open data source apart from any window: where it came from
// and how to open it again (kind, file, sector size), its edit layer with
// undo and modified state, its character set, its searcher, last search and
// hits, and saving. It is portable and knows no window and no control: the
// application opens documents and keeps them in its TDocumentList, a
// document window shows one, and the hex edit control in it subscribes to
// the document's notices (TXmHexEdit::ShowData).
//
// The document owns its edit layer: the edit stream over the source and its
// undo stack. It makes the layer when it is made (empty data) and anew when
// a source is attached, read again (Refresh) or switched (ReloadFromFile),
// and frees it at its end. The views hear of each new layer while the old
// one still exists (LayerReplaced), so they let go of it before it goes.
// The document takes the edit stream's change notice itself and reports the
// data's changes and its modified state: to the views first, then as its
// own events.
//
// Where it needs the system it goes through what the application gives it:
// the opener of files (ReloadFromFile) and the backup copy before a save
// writes over its file (Save).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/XmEncodings.h"
#include "data/XmProcessMemory.h"
#include "data/XmSearch.h"
#include "data/XmStreams.h"
#include "document/DocumentKind.h"
#include "document/SearchResults.h"

// A document asked for what it cannot do with the source it has. The
// window raised these when it held the document; it now raises none.
KOV_DECLARE_EXCEPTION(EDocumentError, Exception);

// Bytes as a view selects them; Length 0 is the caret at Start.
struct TByteRange {
  int64_t Start = 0;
  int64_t Length = 0;
  bool operator==(const TByteRange&) const = default;
};
// The range within data of `size` bytes, as a view keeps its selection when
// the data shrinks under it.
TByteRange ClampToData(TByteRange range, int64_t size);

class TDocument;

// A view that shows a document (the hex edit control of its window), as
// the operations see it that read its caret and selection live and move
// them to show what they find there: a search selects its hit, a compare
// steps through both documents' selections.
class TSelectableView {
 public:
  virtual ~TSelectableView() = default;
  virtual TByteRange Selection() const = 0;
  // The caret to range.Start, then range.Length bytes selected from there.
  virtual void Select(TByteRange range) = 0;
  virtual void ScrollToCaretCentered() = 0;
};

// Opens a file as a document's lockable source (the system's file stream on
// Windows); raises when it cannot.
using TSourceOpener = std::function<std::unique_ptr<TLockableStream>(const String& fileName)>;

// The copy of a document's file made before a save writes over it.
class TDocumentBackup {
 public:
  virtual ~TDocumentBackup() = default;
  // Raises to stop the save before anything is written (the silent abort
  // when the user chose not to save without a copy).
  virtual void Make(TDocument& document) = 0;
};

// What a document tells the views that show it.
enum class TDocumentNotice : uint8_t {
  // Data() and Undo() are a new layer. The old one still exists while the
  // views are told and is freed right after.
  LayerReplaced,
  // The data or its modified state changed (an edit, an undo, a save).
  DataChanged,
  // What is shown changed without a change of the data (a refused lock, a
  // save): drawn again when the system gets to it.
  Repaint,
  // The data was read again: drawn again at once.
  RepaintNow,
  // Encoding() is another.
  EncodingChanged,
};

class TDocument {
 public:
  using TLockErrorEvent = std::function<void(const String& msg, bool forWrite, TLockOptions options)>;
  using TNoticeEvent = std::function<void(TDocumentNotice notice)>;

  // Empty data of its own, in character set 0. ReloadFromFile opens files
  // through `openFile` (none: it refuses to).
  explicit TDocument(TSourceOpener openFile = nullptr);
  // A document over `stream` (owned from now on, also when this raises; may
  // be null) with no origin and no events of the stream hooked: what a
  // control used on its own shows.
  static std::unique_ptr<TDocument> OverStream(TStream* stream, TEditAccess access);
  // Tells those that keep it (AddFreeListener) first, unhooks the source's
  // events, frees the edit layer, and a source the layer never took.
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // ----- The edit layer -----
  // Never null; replaced by AttachSource, Refresh and ReloadFromFile.
  TEditStream* Data() const { return data_.get(); }
  TUndoStack* Undo() const { return undo_.get(); }
  bool Modified() const { return data_->Modified(); }
  // Writes the edits into the source and forgets the undo records, which
  // described the source as it was; `backup` (when given) makes its copy
  // first. A save cancelled before its first write keeps everything and
  // raises the silent abort.
  void Save(TDocumentBackup* backup = nullptr);
  // Holds back the data's change notices during a run of edits (a replace
  // of every hit, an import); nested. Changes meanwhile are reported to
  // nobody; the outermost end reports the data's state once, unless
  // `report` is false (the run failed and its error goes on).
  void BeginUpdate();
  void EndUpdate(bool report = true);
  // Another program changed the document's file since the edit layer read
  // it (size or last-write time): a save in place would put the edits at
  // offsets that no longer hold what was shown.
  bool SourceChangedSinceRead() const;

  // ----- Character set -----
  // 0 Windows ANSI, 1 DOS/IBM OEM, 2 Macintosh, 3 EBCDIC.
  uint8_t CharSet() const { return charSet_; }
  // The single-byte encoding of the set, for text conversions: it refuses
  // characters the set lacks and names the set then.
  const TXmEncoding& Encoding() const { return *encoding_; }
  // The set with its plain map and the name the user knows it by; the
  // searcher compares text through the map from now on.
  void SetEncoding(uint8_t charSet, const TCharMap& map, const String& name);

  // ----- Where it came from -----
  // The stream the document was opened on; the edit layer owns it once
  // attached. nullptr for an untitled document.
  TStream* SourceStream = nullptr;
  TDocumentKind Kind = dkFile;
  // The file of file and disk-image documents.
  String FileName;
  // Of disk and disk-image documents; 0 for others.
  int32_t SectorSize = 0;
  // The name of a document without a file, as its window shows it: an
  // untitled document's number, a process's name and id, a disk's caption.
  String Title;
  // Why the system refused writing the file when it was opened, which made
  // the document read-only; empty otherwise. Switched to another file, that
  // file's.
  String WriteRefusal;
  // Opened without write access (the user's choice or the source's refusal).
  bool ReadOnly() const { return (data_->Access() & eaWrite) == 0; }
  // What a window calls the document: its file, or its title.
  String DisplayName() const { return IsFileBacked() && !FileName.empty() ? FileName : Title; }
  bool IsSectored() const { return Kind == dkDisk || Kind == dkDiskImage; }
  bool IsFileBacked() const { return Kind == dkFile || Kind == dkDiskImage; }
  // The source changed while the program was inactive, or a refresh could
  // not read it (another program held it).
  bool RefreshPending = false;
  // The last close was refused because the save the user chose there did
  // not complete (failed, or its dialog was cancelled), not because the
  // user kept the document: "close all" asks again.
  bool CloseSaveFailed = false;

  // Makes the edit layer over the source (SourceStream, owned from now on)
  // with the source's events hooked. A source whose layer cannot be made
  // (its size unreadable, no memory) is freed, its file closed; the
  // document keeps its data and the source it had before.
  void AttachSource(TEditAccess access);
  // Reads the source again: unsaved edits and undo go. A source held open
  // (unsaved edits, a running operation) is not read again. `selection` is
  // the view's; the answer is the selection the view shows afterwards. It
  // stays, within the data read; one that had to shrink because a refresh
  // found the file shorter (caught while another program rewrote it) is
  // put back by the next refresh, unless the user moved it since.
  TByteRange Refresh(TByteRange selection);
  // Switches the document to another file (after saving under a new name),
  // or reads a file document's own file again when the name is its own. The
  // document becomes a document of that file: a disk one a disk image of its
  // sector size, a process's memory a file; writable unless the system
  // refuses writing the file (WriteRefusal says why). A file it cannot open
  // or read leaves it on its old source.
  void ReloadFromFile(const String& newName);
  // The regions of a process's address space as last taken (a refresh
  // takes them again); empty for other kinds.
  const std::vector<TMemoryRegion>& MemoryRegions() const;

  // ----- Search -----
  std::unique_ptr<TStreamSearcher> Searcher;
  // The hits of the last search for all occurrences.
  std::unique_ptr<TSearchResults> SearchResults;
  int64_t LastSearchHitOffset = -1;
  String LastSearchText;

  // ----- Views: the controls that show it -----
  // Each view is told of every notice; removing takes the token back.
  int AddViewListener(TNoticeEvent listener);
  void RemoveViewListener(int token);

  // ----- Events, for the window that shows the document -----
  // The source changed outside the program.
  TNotifyEvent OnSourceChanged;
  // A lock error of a later operation on the source.
  TLockErrorEvent OnLockError;
  // A refresh ended; `granted`: the source was read again.
  std::function<void(bool granted)> OnRefreshed;
  // The document now shows another file (FileName).
  TNotifyEvent OnFileNameChanged;
  // A refresh took the process's regions again (MemoryRegions).
  std::function<void()> OnMemoryRegionsChanged;
  // The data changed: an edit, an undo, a save, a source read again.
  std::function<void()> OnChange;
  // Modified() changed (the first edit after opening or saving, a save, a
  // refresh that dropped the edits); reported before OnChange.
  std::function<void(bool modified)> OnModifiedChanged;

  // ----- Its end, for those that keep it without owning it -----
  // Each listener is told once, as the destructor begins (the data is still
  // there). A listener that forgets the document earlier removes itself
  // with its token; the document forgets its listeners when it goes.
  using TFreeListener = std::function<void(TDocument* doc)>;
  int AddFreeListener(TFreeListener listener);
  void RemoveFreeListener(int token);

 private:
  // The selection a refresh had to shrink, and what it left.
  struct TClampedSelection {
    TByteRange Wanted, Left;
  };

  void HookSourceEvents(TLockableStream* stream);
  void DataChanged();
  void Notify(TDocumentNotice notice);
  // A new edit layer, all of it made before the document changes: a failure
  // frees what was made (and the source the layer took) and changes nothing.
  struct TNewLayer {
    std::unique_ptr<TEditStream> Data;
    std::unique_ptr<TUndoStack> Undo;
  };
  static TNewLayer MakeLayer(std::unique_ptr<TEditStream> data);
  // Makes `layer` the document's and tells the views; the old layer is
  // freed after they let go of it. Fails only in what the views do; the
  // document keeps the new layer then.
  void InstallData(TNewLayer layer);
  // Makes `layer` the document's and gives back the old one, which the
  // views still show until they are told (TellLayerReplaced).
  TNewLayer ExchangeLayer(TNewLayer layer);
  void TellLayerReplaced();
  // Where the document came from, kept while it is switched to another
  // file, so that a switch its views cannot take puts it all back.
  struct TOrigin {
    TStream* Source;
    TDocumentKind Kind;
    int32_t SectorSize;
    String FileName, Title, WriteRefusal;
    bool RefreshPending;
    std::optional<TClampedSelection> Clamped;
  };
  void RestoreOrigin(TOrigin origin) noexcept;
  // A new layer over the same source (a refresh); the document keeps the
  // old one when the source cannot be read.
  void ReadSourceAgain();
  // What the document is once it shows the file it was saved as.
  void BecomeFileDocument(String fileName, String writeRefusal) noexcept;
  // A refresh's new layer over the same source, with the selection as the
  // user left it (see Refresh).
  TByteRange ReplaceDataKeepingSelection(TByteRange selection);
  TForeignMemoryStream* ProcessSource() const;

  TSourceOpener openFile_;
  std::optional<TClampedSelection> clamped_;
  // The undo stack reads the stream: declared after it, so it goes first.
  std::unique_ptr<TEditStream> data_;
  std::unique_ptr<TUndoStack> undo_;
  uint8_t charSet_ = 0;
  std::unique_ptr<TXmEncoding> encoding_;
  // Modified() as last reported.
  bool modified_ = false;
  int updateCount_ = 0;
  std::vector<std::pair<int, TNoticeEvent>> views_;
  std::vector<std::pair<int, TFreeListener>> freeListeners_;
  int nextToken_ = 1;
};

// The open documents of the application, in the order they were opened.
// It outlives every document window: a window shows a document the list
// keeps and asks the list to let it go (Remove) when it closes.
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
