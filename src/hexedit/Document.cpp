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
  modified_ = editor_->Modified();
  editor_->OnChange = [this](TObject*) { DataChanged(); };
}

void TDocument::DataChanged() {
  const bool modified = editor_->Modified();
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
  // A source the edit layer never took is still the document's.
  TEditStream* data = editor_->DataStream();
  if (SourceStream && !(data && data->Base() == SourceStream)) delete SourceStream;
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
  if (auto* lockable = dynamic_cast<TLockableStream*>(SourceStream)) HookSourceEvents(lockable);
  if (auto* process = dynamic_cast<TForeignMemoryStream*>(SourceStream))
    process->OnProcessExit = [this](TObject* s) {
      if (OnSourceChanged) OnSourceChanged(s);
    };
  try {
    editor_->SetDataStream(SourceStream, access);
  } catch (...) {
    // The failed edit layer has freed the source.
    SourceStream = nullptr;
    throw;
  }
}

void TDocument::MarkMemoryRegions(bool foldInaccessible) {
  auto* stream = Kind == dkProcessMemory ? dynamic_cast<TForeignMemoryStream*>(SourceStream) : nullptr;
  if (!stream) return;
  editor_->BeginUpdate();
  try {
    const int64_t size = editor_->DataSize();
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
    RefreshPending = false;
    if (auto* drive = dynamic_cast<TLockableDriveStream*>(stream); drive && result == lrGranted) drive->ReloadBuffer();
    if (!stream)
      editor_->DataStream()->CacheSection(0, 0);
    else if (!wasLocked && result == lrGranted)
      editor_->SetDataStream(SourceStream, editor_->DataStream()->Access());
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
  HookSourceEvents(stream);
  try {
    // The old edit layer frees the old source.
    editor_->SetDataStream(stream, editor_->DataStream()->Access());
  } catch (...) {
    // The new source went with the failed layer.
    SourceStream = nullptr;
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
