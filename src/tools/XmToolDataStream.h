#pragma once
// The data model's streams as the tools' data source: a section stream (its
// unaccessible sections are the unreadable ones), a lockable stream (its
// whole-stream lock brackets a run) and so a document's edit stream.
#include <functional>

#include "data/XmStreams.h"
#include "tools/XmExportView.h"
#include "tools/XmToolSource.h"

// A section stream without a lock of its own; it is not owned.
class TSectionToolSource : public TToolDataSource {
 public:
  explicit TSectionToolSource(TSectionStream* stream, int64_t maxSize = INT64_MAX)
      : stream_(stream), maxSize_(maxSize) {}
  TStream* Stream() override { return stream_; }
  bool LockAll(bool) override { return true; }
  void Unlock() override {}
  // Asks the stream for the sections that cannot be read; the stream's
  // position is left where it was.
  std::vector<TSection> UnreadableSections(int64_t start, int64_t count) override;
  int64_t MaxSize() override { return maxSize_; }
  // A view showing the stream hooks these to repaint once after a change.
  void BeginUpdate() override {
    if (OnBeginUpdate) OnBeginUpdate();
  }
  void EndUpdate() override {
    if (OnEndUpdate) OnEndUpdate();
  }
  std::function<void()> OnBeginUpdate;
  std::function<void()> OnEndUpdate;

 private:
  TSectionStream* stream_;
  int64_t maxSize_;
};

// A lockable stream (a document's edit stream): a run locks it whole, with a
// refusal reported through the document window's dialog, the way the stream
// reports it (its OnLockError); the tools then end silently.
class TLockableToolSource : public TSectionToolSource {
 public:
  explicit TLockableToolSource(TLockableStream* stream, int64_t maxSize = INT64_MAX)
      : TSectionToolSource(stream, maxSize), stream_(stream) {}
  bool LockAll(bool forWrite) override {
    return stream_->LockAll(forWrite, loReportInDialog) == lrGranted;
  }
  void Unlock() override { stream_->Unlock(); }
  TLockableStream* LockableStream() const { return stream_; }

 private:
  TLockableStream* stream_;
};

// The plain export view's layout and text rules over a lockable stream, for
// exporting from a document whose control is not at hand.
class TLockableExportView : public TPlainExportView {
 public:
  explicit TLockableExportView(TLockableStream* stream) : TPlainExportView(stream), source_(stream) {}
  TStream* Stream() override { return source_.Stream(); }
  bool LockAll(bool forWrite) override { return source_.LockAll(forWrite); }
  void Unlock() override { source_.Unlock(); }
  std::vector<TSection> UnreadableSections(int64_t start, int64_t count) override {
    return source_.UnreadableSections(start, count);
  }
  int64_t MaxSize() override { return source_.MaxSize(); }

 private:
  TLockableToolSource source_;
};
