#pragma once
// A document that no window shows, as the document window opens a file:
// its edit layer sits in a control that never makes a window. And a
// progress handler that shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/XmFileStreams.h"
#include "foundation/XmProgress.h"
#include "hexedit/Document.h"

namespace lonedoc {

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

// A file document as the document window opens one, without the window.
class TLoneDocument {
 public:
  explicit TLoneDocument(const String& fileName) : editor_(new TXmHexEdit(nullptr)) {
    Doc = std::make_unique<TDocument>(editor_);
    Doc->FileName = fileName;
    Doc->Kind = dkFile;
    auto* stream = new TLockableFileStream(fileName);
    EXPECT_EQ(stream->Lock(0, -1, false, 0, nullptr), lrGranted);
    Doc->SourceStream = stream;
    Doc->AttachSource(eaRead | eaWrite | eaResize);
    stream->Unlock();
  }
  ~TLoneDocument() {
    // The document goes before the control that holds its edit layer.
    Doc.reset();
    editor_->Free();
  }
  // Overwrites bytes through the edit layer, as typing does.
  void Write(int64_t offset, const std::vector<uint8_t>& bytes) {
    TEditStream* data = Doc->Data();
    TStreamLock lock(data, true, 0);
    lock.RequireGranted();
    data->SetPosition(offset);
    data->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  std::vector<uint8_t> Data() {
    TEditStream* data = Doc->Data();
    std::vector<uint8_t> v(static_cast<size_t>(data->GetSize()));
    TStreamLock lock(data, false, 0);
    data->SetPosition(0);
    if (!v.empty()) data->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
    return v;
  }
  std::unique_ptr<TDocument> Doc;

 private:
  TXmHexEdit* editor_;
};

}  // namespace lonedoc
