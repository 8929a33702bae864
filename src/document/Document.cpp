#include "document/Document.h"

#include <algorithm>

#include "data/XmDriveStreams.h"
#include "document/DocumentStrings.h"
#include "rtl/ScopeExit.h"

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
  InstallData(MakeLayer(std::make_unique<TEditStream>(nullptr, eaRead | eaWrite | eaResize)));
  modified_ = Modified();
}

std::unique_ptr<TDocument> TDocument::OverStream(TStream* stream, TEditAccess access) {
  // The layer first: it owns the stream even when it fails.
  TNewLayer layer = MakeLayer(std::make_unique<TEditStream>(std::unique_ptr<TStream>(stream), access));
  auto doc = std::make_unique<TDocument>();
  doc->InstallData(std::move(layer));
  doc->modified_ = doc->Modified();
  return doc;
}

TDocument::TNewLayer TDocument::MakeLayer(std::unique_ptr<TEditStream> data) {
  auto undo = std::make_unique<TUndoStack>(data.get());
  return {std::move(data), std::move(undo)};
}

void TDocument::InstallData(TNewLayer layer) {
  // Freed when this returns, once the views let go of it.
  TNewLayer old = ExchangeLayer(std::move(layer));
  if (old.Data) TellLayerReplaced();
}

TDocument::TNewLayer TDocument::ExchangeLayer(TNewLayer layer) {
  // The undo stack before its stream, since it reads it.
  TNewLayer old{std::move(data_), std::move(undo_)};
  data_ = std::move(layer.Data);
  undo_ = std::move(layer.Undo);
  data_->OnChange = [this](TObject*) { DataChanged(); };
  return old;
}

void TDocument::TellLayerReplaced() {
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

void TDocument::ReadSourceAgain() {
  KOV_ASSERT(SourceStream && data_->Base() == SourceStream);
  // What the new layer shows is the source as it is now.
  if (auto* lockable = dynamic_cast<TLockableStream*>(SourceStream)) lockable->TakeReadState();
  TNewLayer layer = MakeLayer(std::make_unique<TEditStream>(nullptr, data_->Access()));
  // The old layer lets go of the source only once the new one shows it: a
  // source that cannot be read now leaves the document as it was.
  layer.Data->TakeOverBase(*data_);
  InstallData(std::move(layer));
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
  // This call's from here: the new layer's once it is made, freed with a
  // layer that could not be made. Hooked only once it is shown, so a freed
  // source leaves nothing that reaches the document.
  std::unique_ptr<TStream> source(std::exchange(SourceStream, nullptr));
  if (auto* lockable = dynamic_cast<TLockableStream*>(source.get())) lockable->TakeReadState();
  TNewLayer layer;
  try {
    layer = MakeLayer(std::make_unique<TEditStream>(std::move(source), access));
  } catch (...) {
    // The document goes on with the layer and the source it had.
    SourceStream = data_->Base();
    throw;
  }
  TStream* attached = layer.Data->Base();
  if (auto* lockable = dynamic_cast<TLockableStream*>(attached)) HookSourceEvents(lockable);
  if (auto* process = dynamic_cast<TForeignMemoryStream*>(attached))
    process->OnProcessExit = [this](TObject* s) {
      if (OnSourceChanged) OnSourceChanged(s);
    };
  // Nothing fails from here until the views are told.
  clamped_.reset();
  SourceStream = attached;
  InstallData(std::move(layer));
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
  ReadSourceAgain();
  // As far as the data read reaches (the rewrite may still not be done).
  const TByteRange shown = ClampToData(wanted, data_->GetSize());
  if (shown != wanted) clamped_ = TClampedSelection{wanted, shown};
  return shown;
}

void TDocument::ReloadFromFile(const String& newName) {
  if (IsFileBacked() && SourceStream && !dynamic_cast<TLockableStream*>(SourceStream))
    throw EDocumentError(LoadStr(SSourceNotLockable));
  if (!openFile_) throw EDocumentError(LoadStr(SSourceNotLockable));
  if (IsFileBacked() && SameText(newName, FileName)) {
    // Its own file: nothing the user selected there waits to be put back.
    clamped_.reset();
    Refresh(TByteRange{});
    return;
  }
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
  TLockableStream* stream = fresh.get();
  // The new file is written as any file the user opens for writing: the
  // access and the read-only reason of the old source are not its own.
  String refusal = stream->WriteRefusal();
  stream->TakeReadState();
  TNewLayer layer;
  try {
    layer = MakeLayer(std::make_unique<TEditStream>(std::move(fresh), refusal.empty() ? eaRead | eaWrite | eaResize
                                                                                     : eaRead));
  } catch (...) {
    // A stream the layer took has gone with it, closed; the document keeps
    // its old source.
    if (fresh) fresh->Unlock();
    throw;
  }
  // On every way out, before the layer could go: the layer holds the
  // stream, and it is freed when this returns unless the document keeps it.
  TScopeExit unlock{[stream] { stream->Unlock(); }};
  // Copied while a failure still changes nothing.
  String fileName = newName;
  TOrigin before{SourceStream, Kind, SectorSize, FileName, Title, WriteRefusal, RefreshPending, clamped_};
  // A stream freed with the layer takes these with it.
  HookSourceEvents(stream);
  // Nothing fails from here until the views are told.
  RefreshPending = false;
  // Another file: a selection kept for the old one's rewrite means nothing here.
  clamped_.reset();
  SourceStream = stream;
  BecomeFileDocument(std::move(fileName), std::move(refusal));
  // Freed when this returns (and the old source with it), once the views
  // let go of it.
  TNewLayer old = ExchangeLayer(std::move(layer));
  try {
    TellLayerReplaced();
  } catch (...) {
    // A view could not take the new layer: the document is put back as it
    // was, on its old source with its edits and undo, and the views that
    // took the new layer take the old one again. The new layer goes, with
    // the file's stream, once they have let go of it.
    layer = ExchangeLayer(std::move(old));
    RestoreOrigin(std::move(before));
    try {
      TellLayerReplaced();
    } catch (...) {
      // A view that fails again has shown data of its own instead; the
      // first failure is the one to report.
    }
    throw;
  }
  if (OnFileNameChanged) OnFileNameChanged(nullptr);
}

void TDocument::RestoreOrigin(TOrigin origin) noexcept {
  SourceStream = origin.Source;
  Kind = origin.Kind;
  SectorSize = origin.SectorSize;
  FileName = std::move(origin.FileName);
  Title = std::move(origin.Title);
  WriteRefusal = std::move(origin.WriteRefusal);
  RefreshPending = origin.RefreshPending;
  clamped_ = origin.Clamped;
}

void TDocument::BecomeFileDocument(String fileName, String writeRefusal) noexcept {
  // Saved as a file, a disk or a process's memory stays no copy of it: the
  // document is the file from now on, with its edits in it, as after any
  // Save as; the disk and the process are left as they were, and Save
  // writes to the file, never to them. A disk's bytes are its sectors:
  // the file is a disk image of the disk's sector size, and goes with the
  // recent disk images. A process's memory becomes a plain file.
  if (Kind == dkDisk) Kind = dkDiskImage;
  if (Kind == dkProcessMemory) {
    Kind = dkFile;
    SectorSize = 0;
  }
  Title.clear();
  FileName = std::move(fileName);
  WriteRefusal = std::move(writeRefusal);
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
