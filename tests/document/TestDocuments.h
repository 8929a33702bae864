#pragma once
// Documents for the tests, with no window: files of test bytes a document
// opens as the application opens one, the selection of a window that would
// show it, and a progress handler that shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/TestStreams.h"
#include "document/Document.h"
#include "foundation/XmProgress.h"

namespace testdocs {

using TBytes = std::vector<uint8_t>;

// The files of a test by name; a document opens them as test streams that
// share their bytes with the test.
class TTestFiles {
 public:
  // Makes the file or writes it anew (streams open on it see the new bytes).
  const String& Write(const String& name, TBytes bytes) {
    auto& file = files_[name];
    if (!file) file = std::make_shared<TBytes>();
    *file = std::move(bytes);
    return name;
  }
  const TBytes& Read(const String& name) const { return *files_.at(name); }
  std::shared_ptr<TBytes> Shared(const String& name) const { return files_.at(name); }
  // A file whose opening is refused, as one another program holds.
  void Refuse(const String& name) { refused_.push_back(name); }
  // Given each stream the opener makes, before a document has it: a test
  // sets its faults or keeps it to look at.
  std::function<void(TTestBase& stream)> OnOpen;
  // What a document is given to open files.
  TSourceOpener Opener() {
    return [this](const String& name) -> std::unique_ptr<TLockableStream> {
      auto it = files_.find(name);
      if (it == files_.end()) throw EFOpenError(L"No such file: " + name);
      auto stream = std::make_unique<TTestBase>(it->second);
      stream->RefuseRead = stream->RefuseWrite = std::find(refused_.begin(), refused_.end(), name) != refused_.end();
      if (OnOpen) OnOpen(*stream);
      return stream;
    };
  }
  // A file document as the application opens one: the source locked while
  // the layer is made over it.
  std::unique_ptr<TDocument> Open(const String& name, TEditAccess access = eaRead | eaWrite | eaResize) {
    auto doc = std::make_unique<TDocument>(Opener());
    auto* stream = new TTestBase(Shared(name));
    EXPECT_EQ(stream->LockAll(false, 0), lrGranted);
    doc->FileName = name;
    doc->SourceStream = stream;
    doc->AttachSource(access);
    stream->Unlock();
    return doc;
  }

 private:
  std::map<String, std::shared_ptr<TBytes>> files_;
  std::vector<String> refused_;
};

inline TBytes DataOf(const TDocument& doc) {
  TEditStream* data = doc.Data();
  TBytes v(static_cast<size_t>(data->GetSize()));
  TStreamLock lock(data, false, 0);
  data->SetPosition(0);
  if (!v.empty()) data->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
  return v;
}

// Overwrites bytes through the document's edit layer, as typing does.
inline void WriteAt(TDocument& doc, int64_t offset, const TBytes& bytes) {
  TEditStream* data = doc.Data();
  TStreamLock lock(data, true, 0);
  lock.RequireGranted();
  data->SetPosition(offset);
  data->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The selection of a window that shows the document, as its hex edit control
// keeps it: within the data. Refresh is View > Refresh as the window does it.
class TTestView : public TSelectableView {
 public:
  explicit TTestView(TDocument& doc) : doc_(doc) {}
  TByteRange Selection() const override { return range_; }
  void Select(TByteRange range) override { range_ = ClampToData(range, doc_.Data()->GetSize()); }
  void ScrollToCaretCentered() override { ++Scrolls; }
  void Refresh() { range_ = doc_.Refresh(range_); }
  int Scrolls = 0;

 private:
  TDocument& doc_;
  TByteRange range_;
};

// Progress goes nowhere; the count of runs shows that one took place.
class TSilentProgress : public TProgressHandler {
 public:
  TSilentProgress() { previous_ = SetProgressHandler(this); }
  ~TSilentProgress() override { SetProgressHandler(previous_); }
  void InitProgressUI(const String&, const String&, int64_t, int64_t, bool) override { ++Inits; }
  int UpdateProgressUI(const String&, const String&, int64_t, int64_t, int64_t, bool) override { return prContinue; }
  int UpdateProgressUI(const String&, const String&, int64_t, bool) override { return prContinue; }
  void CloseProgressUI() override {}
  int Inits = 0;

 private:
  TProgressHandler* previous_;
};

}  // namespace testdocs
