#pragma once
// A document that no window shows, opened on a file as the application
// opens one, with the selection of a window that would show it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/XmFileStreams.h"
#include "document/Document.h"
#include "document/TestDocuments.h"

namespace lonedoc {

using testdocs::TSilentProgress;

class TLoneDocument {
 public:
  // Files it switches to come through `openFile` (the system's file streams
  // when none is given).
  explicit TLoneDocument(const String& fileName, TSourceOpener openFile = nullptr)
      : Doc(std::make_unique<TDocument>(openFile ? std::move(openFile) : [](const String& name) {
          return std::unique_ptr<TLockableStream>(std::make_unique<TLockableFileStream>(name));
        })),
        View(*Doc) {
    Doc->FileName = fileName;
    Doc->Kind = dkFile;
    auto* stream = new TLockableFileStream(fileName);
    EXPECT_EQ(stream->Lock(0, -1, false, 0, nullptr), lrGranted);
    Doc->SourceStream = stream;
    Doc->AttachSource(eaRead | eaWrite | eaResize);
    stream->Unlock();
  }
  // Overwrites bytes through the edit layer, as typing does.
  void Write(int64_t offset, const std::vector<uint8_t>& bytes) { testdocs::WriteAt(*Doc, offset, bytes); }
  std::vector<uint8_t> Data() { return testdocs::DataOf(*Doc); }
  std::unique_ptr<TDocument> Doc;
  testdocs::TTestView View;
};

}  // namespace lonedoc
