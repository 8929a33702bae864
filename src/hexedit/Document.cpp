#include "hexedit/Document.h"

#include <algorithm>

#include "data/XmDriveStreams.h"
#include "hexedit/HexEditStrings.h"

namespace {

// The map a document starts with: the system's ANSI code page, where there
// is one; Latin-1 elsewhere.
TCharMap StartingCharMap() {
  TCharMap map;
#ifdef _WIN32
  GetAnsiCharMap(map);
#else
  GetIdentityCharMap(map);
#endif
  return map;
}

}  // namespace

TByteRange ClampToData(TByteRange range, int64_t size) {
  const int64_t at = std::clamp<int64_t>(range.Start, 0, std::max<int64_t>(size, 0));
  return {at, std::clamp<int64_t>(range.Length, 0, std::max<int64_t>(size - at, 0))};
}

TDocument::TDocument(TSourceOpener openFile)
    : Searcher(std::make_unique<TStreamSearcher>()), SearchResults(std::make_unique<TSearchResults>()),
      openFile_(std::move(openFile)), encoding_(std::make_unique<TXmEncoding>(StartingCharMap(), CharSetDisplayName(0))) {
  InstallData(std::make_unique<TEditStream>(nullptr, eaRead | eaWrite | eaResize));
  modified_ = Modified();
}

std::unique_ptr<TDocument> TDocument::OverStream(TStream* stream, TEditAccess access) {
  // The layer first: it owns the stream even when it fails.
  auto data = std::make_unique<TEditStream>(stream, access);
  auto doc = std::make_unique<TDocument>();
  doc->InstallData(std::move(data));
  doc->modified_ = doc->Modified();
  return doc;
}

void TDocument::InstallData(std::unique_ptr<TEditStream> data) {
  auto undo = std::make_unique<TUndoStack>(data.get());
  // Freed when this returns, once the views let go of them: the undo stack
  // first, since it reads its stream.
  std::unique_ptr<TEditStream> oldData = std::move(data_);
  std::unique_ptr<TUndoStack> oldUndo = std::move(undo_);
  data_ = std::move(data);
  undo_ = std::move(undo);
  data_->OnChange = [this](TObject*) { DataChanged(); };
  if (!oldData) return;
  // One report of the new data, after the views took the new layer (their
  // own reports of it are held until then).
  BeginUpdate();
  try {
    Notify(TDocumentNotice::LayerReplaced);
  } catch (...) {
    EndUpdate(false);
    throw;
  }
  EndUpdate();
}

void TDocument::ReplaceData(TStream* source, TEditAccess access) {
  // The same source again (a refresh): the old layer gives it back instead
  // of freeing it.
  if (source && data_->Base() == source) data_->ReleaseBase();
  // What the new layer shows is the file as it is now.
  if (auto* lockable = dynamic_cast<TLockableStream*>(source)) lockable->TakeReadState();
  std::unique_ptr<TEditStream> fresh;
  try {
    fresh = std::make_unique<TEditStream>(source, access);
  } catch (...) {
    // The failed layer has freed the source: the document goes on with
    // empty data, as a new one has.
    if (SourceStream == source) SourceStream = nullptr;
    InstallData(std::make_unique<TEditStream>(nullptr, eaRead | eaWrite | eaResize));
    throw;
  }
  InstallData(std::move(fresh));
}

void TDocument::Save(TDocumentBackup* backup) {
  if (backup) backup->Make(*this);
  data_->SaveInPlace();
  // Cancelled before its first write: the edits, their undo records and
  // the modified state stay, and the caller learns that nothing was saved.
  if (data_->Modified()) Abort();
  undo_->Clear();
  data_->SetModified(false);
  // The save's own change notice came before the undo records went; one
  // more tells of the state now.
  data_->Changed();
  Notify(TDocumentNotice::Repaint);
}

void TDocument::BeginUpdate() { ++updateCount_; }

void TDocument::EndUpdate(bool report) {
  KOV_ASSERT(updateCount_ > 0);
  if (--updateCount_ == 0 && report) DataChanged();
}

bool TDocument::SourceChangedSinceRead() const {
  auto* lockable = dynamic_cast<TLockableStream*>(SourceStream);
  return lockable && lockable->ChangedSinceRead();
}

void TDocument::DataChanged() {
  if (updateCount_ > 0) return;
  Notify(TDocumentNotice::DataChanged);
  const bool modified = Modified();
  if (modified != modified_) {
    modified_ = modified;
    if (OnModifiedChanged) OnModifiedChanged(modified);
  }
  if (OnChange) OnChange();
}

void TDocument::Notify(TDocumentNotice notice) {
  // By index, each listener a copy: a view may leave while it is told.
  for (size_t i = 0; i < views_.size(); ++i) {
    TNoticeEvent view = views_[i].second;
    view(notice);
  }
}

void TDocument::SetEncoding(uint8_t charSet, const TCharMap& map, const String& name) {
  encoding_ = std::make_unique<TXmEncoding>(map, name);
  charSet_ = charSet;
  Searcher->SetCharMap(map);
  Notify(TDocumentNotice::EncodingChanged);
}

TDocument::~TDocument() {
  // One at a time, out of the list before it is told: a listener may
  // remove itself or another one while it is told. The views among them
  // let go of the edit layer here.
  while (!freeListeners_.empty()) {
    TFreeListener listener = std::move(freeListeners_.front().second);
    freeListeners_.erase(freeListeners_.begin());
    listener(this);
  }
  views_.clear();
  if (auto* s = dynamic_cast<TLockableStream*>(SourceStream)) {
    s->OnChange = nullptr;
    s->OnLockError = nullptr;
    s->OnLockFailed = nullptr;
  }
  if (auto* p = dynamic_cast<TForeignMemoryStream*>(SourceStream)) p->OnProcessExit = nullptr;
  // A source the edit layer never took is still the document's.
  if (SourceStream && data_->Base() != SourceStream) delete SourceStream;
}

int TDocument::AddViewListener(TNoticeEvent listener) {
  views_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void TDocument::RemoveViewListener(int token) {
  std::erase_if(views_, [token](const auto& entry) { return entry.first == token; });
}

int TDocument::AddFreeListener(TFreeListener listener) {
  freeListeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void TDocument::RemoveFreeListener(int token) {
  std::erase_if(freeListeners_, [token](const auto& entry) { return entry.first == token; });
}

void TDocument::HookSourceEvents(TLockableStream* stream) {
  stream->OnChange = [this](TObject* s) {
    if (OnSourceChanged) OnSourceChanged(s);
  };
  stream->OnLockError = [this](TObject*, const String& msg, bool forWrite, TLockOptions options) {
    if (OnLockError) OnLockError(msg, forWrite, options);
  };
  stream->OnLockFailed = [this](TObject*) { Notify(TDocumentNotice::Repaint); };
}

void TDocument::AttachSource(TEditAccess access) {
  clamped_.reset();
  if (auto* lockable = dynamic_cast<TLockableStream*>(SourceStream)) HookSourceEvents(lockable);
  if (auto* process = dynamic_cast<TForeignMemoryStream*>(SourceStream))
    process->OnProcessExit = [this](TObject* s) {
      if (OnSourceChanged) OnSourceChanged(s);
    };
  ReplaceData(SourceStream, access);
}

TForeignMemoryStream* TDocument::ProcessSource() const {
  return Kind == dkProcessMemory ? dynamic_cast<TForeignMemoryStream*>(SourceStream) : nullptr;
}

const std::vector<TMemoryRegion>& TDocument::MemoryRegions() const {
  static const std::vector<TMemoryRegion> none;
  const TForeignMemoryStream* stream = ProcessSource();
  return stream ? stream->MemoryRegions() : none;
}

TByteRange TDocument::Refresh(TByteRange selection) {
  auto* stream = dynamic_cast<TLockableStream*>(SourceStream);
  // A source held open (by unsaved edits or a running operation) is not
  // read again: the edits stay.
  bool wasLocked = stream ? stream->LockCount() > 0 : true;
  if (stream && !wasLocked && stream->FailedReadLocks() > 0) stream->ResetFailedLocks();
  TLockResult result = lrNotGranted;
  if (stream) result = stream->LockAll(false, loReportAsync | loNoRetryAfterFailure);
  TByteRange shown = selection;
  try {
    // A source that could not be read stays due: the window tries again
    // (another program writing the file may hold it for a while, and its
    // letting go brings no change notice).
    RefreshPending = stream && result != lrGranted;
    if (auto* drive = dynamic_cast<TLockableDriveStream*>(stream); drive && result == lrGranted) drive->ReloadBuffer();
    if (!stream)
      data_->CacheSection(0, 0);
    else if (!wasLocked && result == lrGranted)
      shown = ReplaceDataKeepingSelection(selection);
    if (TForeignMemoryStream* process = ProcessSource()) {
      process->Refresh();
      if (OnMemoryRegionsChanged) OnMemoryRegionsChanged();
    }
    Notify(TDocumentNotice::RepaintNow);
    if (OnRefreshed) OnRefreshed(result == lrGranted);
  } catch (...) {
    if (stream) stream->Unlock();
    throw;
  }
  if (stream) stream->Unlock();
  return shown;
}

TByteRange TDocument::ReplaceDataKeepingSelection(TByteRange selection) {
  // A change notice can come while another program is still rewriting the
  // file (truncated, or written in part): the data read then is shorter
  // than the selection, which has to shrink with it. Where the user has not
  // moved it since, the refresh after the rewrite puts it back.
  const TByteRange wanted = clamped_ && clamped_->Left == selection ? clamped_->Wanted : selection;
  clamped_.reset();
  ReplaceData(SourceStream, data_->Access());
  // As far as the data read reaches (the rewrite may still not be done).
  const TByteRange shown = ClampToData(wanted, data_->GetSize());
  if (shown != wanted) clamped_ = TClampedSelection{wanted, shown};
  return shown;
}

void TDocument::ReloadFromFile(const String& newName) {
  if (!IsFileBacked()) throw EHexViewError(LoadStr(SOnlyFilesReload));
  if ((SourceStream && !dynamic_cast<TLockableStream*>(SourceStream)) || !openFile_)
    throw EHexViewError(LoadStr(SSourceNotLockable));
  if (SameText(newName, FileName)) {
    // Its own file: nothing the user selected there waits to be put back.
    clamped_.reset();
    Refresh(TByteRange{});
    return;
  }
  RefreshPending = false;
  std::unique_ptr<TLockableStream> fresh = openFile_(newName);
  // Reported as the window reports a lock error in a dialog.
  TErrorMessageHandler handler = [this](const String& msg, bool forWrite, TLockOptions options) {
    if (OnLockError) OnLockError(msg, forWrite, options | loReportInDialog);
  };
  if (fresh->Lock(0, -1, false, 0, handler) != lrGranted) {
    // The document keeps its old source.
    fresh->Unlock();
    Abort();
  }
  TLockableStream* stream = fresh.release();
  SourceStream = stream;
  // Another file: a selection kept for the old one's rewrite means nothing here.
  clamped_.reset();
  HookSourceEvents(stream);
  try {
    // The old edit layer frees the old source.
    ReplaceData(stream, data_->Access());
  } catch (...) {
    // Unless the new source went with a failed layer, it is the document's,
    // shown or not.
    if (SourceStream == stream) stream->Unlock();
    throw;
  }
  try {
    FileName = newName;
    // The refusal was the old file's.
    WriteRefusal.clear();
    if (OnFileNameChanged) OnFileNameChanged(nullptr);
  } catch (...) {
    stream->Unlock();
    throw;
  }
  stream->Unlock();
}

// ---------------------------------------------------------------------------

TDocument* TDocumentList::Add(std::unique_ptr<TDocument> doc) {
  items_.push_back(std::move(doc));
  return items_.back().get();
}

void TDocumentList::Remove(TDocument* doc) {
  auto it = std::find_if(items_.begin(), items_.end(), [doc](const auto& p) { return p.get() == doc; });
  if (it == items_.end()) return;
  // Out of the list before it is freed: its destructor's notices see the list without it.
  std::unique_ptr<TDocument> gone = std::move(*it);
  items_.erase(it);
}

std::vector<TDocument*> TDocumentList::Items() const {
  std::vector<TDocument*> result;
  result.reserve(items_.size());
  for (const auto& p : items_) result.push_back(p.get());
  return result;
}
