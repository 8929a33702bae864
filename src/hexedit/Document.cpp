#include "hexedit/Document.h"

#include <algorithm>

#include "data/DataStrings.h"
#include "data/XmDriveStreams.h"
#include "data/XmFileStreams.h"
#include "data/XmProcessMemory.h"
#include "hexedit/HexEditStrings.h"

TDocument::TDocument(TXmHexEdit* editor)
    : Searcher(std::make_unique<TStreamSearcher>()), SearchResults(std::make_unique<TSearchResults>()),
      editor_(editor) {
  KOV_ASSERT(editor != nullptr);
  InstallData(std::make_unique<TEditStream>(nullptr, eaRead | eaWrite | eaResize));
  modified_ = Modified();
  editor_->OnChange = [this](TObject*) { DataChanged(); };
}

void TDocument::InstallData(std::unique_ptr<TEditStream> data) {
  auto undo = std::make_unique<TUndoStack>(data.get());
  // Freed when this returns, once the editor let go of them: the undo
  // stack first, since it reads its stream.
  std::unique_ptr<TEditStream> oldData = std::move(data_);
  std::unique_ptr<TUndoStack> oldUndo = std::move(undo_);
  data_ = std::move(data);
  undo_ = std::move(undo);
  editor_->ShowData(data_.get(), undo_.get());
}

void TDocument::ReplaceData(TStream* source, TEditAccess access) {
  // The same source again (a refresh): the old layer gives it back instead
  // of freeing it.
  if (source && data_->Base() == source) data_->ReleaseBase();
  // What the new layer shows is the file as it is now.
  if (auto* file = dynamic_cast<TLockableFileStream*>(source)) file->TakeReadState();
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

void TDocument::SaveChanges() {
  SaveEditLayer(*data_, *undo_);
  // The save's own change notice came before the undo records went; one
  // more tells the editor, and through it DataChanged, of the state now.
  data_->Changed();
  editor_->Invalidate();
}

bool TDocument::SourceChangedSinceRead() const {
  auto* file = dynamic_cast<TLockableFileStream*>(SourceStream);
  return file && file->ChangedSinceRead();
}

void TDocument::DataChanged() {
  const bool modified = Modified();
  if (modified != modified_) {
    modified_ = modified;
    if (OnModifiedChanged) OnModifiedChanged(modified);
  }
  if (OnChange) OnChange();
}

TDocument::~TDocument() {
  // One at a time, out of the list before it is told: a listener may
  // remove itself or another one while it is told.
  while (!freeListeners_.empty()) {
    TFreeListener listener = std::move(freeListeners_.front().second);
    freeListeners_.erase(freeListeners_.begin());
    listener(this);
  }
  // The control outlives its document (its window frees it later).
  editor_->OnChange = nullptr;
  if (auto* s = dynamic_cast<TLockableStream*>(SourceStream)) {
    s->OnChange = nullptr;
    s->OnLockError = nullptr;
    s->OnLockFailed = nullptr;
  }
  if (auto* p = dynamic_cast<TForeignMemoryStream*>(SourceStream)) p->OnProcessExit = nullptr;
  try {
    // The editor lets go of the layer before it is freed (below).
    editor_->ShowData(nullptr, nullptr);
  } catch (...) {
    // It failed making its own empty data; it holds nothing of ours all the same.
  }
  // A source the edit layer never took is still the document's.
  if (SourceStream && data_->Base() != SourceStream) delete SourceStream;
}

int TDocument::AddFreeListener(TFreeListener listener) {
  freeListeners_.emplace_back(nextFreeToken_, std::move(listener));
  return nextFreeToken_++;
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
  stream->OnLockFailed = [this](TObject*) { editor_->Invalidate(); };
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

void TDocument::MarkMemoryRegions(bool foldInaccessible) {
  auto* stream = Kind == dkProcessMemory ? dynamic_cast<TForeignMemoryStream*>(SourceStream) : nullptr;
  if (!stream) return;
  editor_->BeginUpdate();
  try {
    const int64_t size = data_->GetSize();
    if (size > 0) editor_->Sections().AddRawSection(0, size - 1, false);
    for (const TMemoryRegion& r : stream->MemoryRegions())
      editor_->Sections().AddRawSection(r.Start, r.Last, foldInaccessible && !IsReadableProtection(r.Protection));
  } catch (...) {
    editor_->EndUpdate();
    throw;
  }
  editor_->EndUpdate();
}

void TDocument::RefreshMemoryRegions(bool foldInaccessible) {
  auto* stream = Kind == dkProcessMemory ? dynamic_cast<TForeignMemoryStream*>(SourceStream) : nullptr;
  if (!stream) return;
  stream->Refresh();
  MarkMemoryRegions(foldInaccessible);
}

void TDocument::Refresh() {
  auto* stream = dynamic_cast<TLockableStream*>(SourceStream);
  // A source held open (by unsaved edits or a running operation) is not
  // read again: the edits stay.
  bool wasLocked = stream ? stream->LockCount() > 0 : true;
  if (stream && !wasLocked && stream->FailedReadLocks() > 0) stream->ResetFailedLocks();
  TLockResult result = lrNotGranted;
  if (stream) result = stream->LockAll(false, loReportAsync | loNoRetryAfterFailure);
  try {
    // A source that could not be read stays due: the window tries again
    // (another program writing the file may hold it for a while, and its
    // letting go brings no change notice).
    RefreshPending = stream && result != lrGranted;
    if (auto* drive = dynamic_cast<TLockableDriveStream*>(stream); drive && result == lrGranted) drive->ReloadBuffer();
    if (!stream)
      data_->CacheSection(0, 0);
    else if (!wasLocked && result == lrGranted)
      ReplaceDataKeepingSelection();
    RefreshMemoryRegions(true);
    editor_->Invalidate();
    editor_->Update();
    if (OnRefreshed) OnRefreshed(result == lrGranted);
  } catch (...) {
    if (stream) stream->Unlock();
    throw;
  }
  if (stream) stream->Unlock();
}

void TDocument::ReplaceDataKeepingSelection() {
  TXmHexEdit* edit = editor_;
  int64_t start = edit->SelStart(), length = edit->SelLength();
  // A change notice can come while another program is still rewriting the
  // file (truncated, or written in part): the data read then is shorter
  // than the selection, which has to shrink with it. Where the user has not
  // moved it since, the refresh after the rewrite puts it back.
  const bool putBack = clamped_ && clamped_->LeftStart == start && clamped_->LeftLength == length;
  if (putBack) {
    start = clamped_->Start;
    length = clamped_->Length;
  }
  clamped_.reset();
  // The new layer takes the selection it finds (clamped to the data read).
  ReplaceData(SourceStream, data_->Access());
  if (putBack) {
    // As far as the data read reaches (the rewrite may still not be done).
    const int64_t size = edit->DataSize(), at = std::min(start, size);
    edit->SetSelStart(at);
    edit->SetSelLength(std::min(length, size - at));
  }
  if (edit->SelStart() != start || edit->SelLength() != length)
    clamped_ = TClampedSelection{start, length, edit->SelStart(), edit->SelLength()};
}

void TDocument::ReloadFromFile(const String& newName) {
  if (!IsFileBacked()) throw EHexViewError(LoadStr(SOnlyFilesReload));
  if (SourceStream && !dynamic_cast<TLockableFileStream*>(SourceStream))
    throw EHexViewError(LoadStr(SSourceNotLockable));
  if (SameText(newName, FileName)) {
    Refresh();
    return;
  }
  RefreshPending = false;
  auto fresh = std::make_unique<TLockableFileStream>(newName);
  // Reported as the window reports a lock error in a dialog.
  TErrorMessageHandler handler = [this](const String& msg, bool forWrite, TLockOptions options) {
    if (OnLockError) OnLockError(msg, forWrite, options | loReportInDialog);
  };
  if (fresh->Lock(0, -1, false, 0, handler) != lrGranted) {
    // The document keeps its old source.
    fresh->Unlock();
    Abort();
  }
  TLockableFileStream* stream = fresh.release();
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
