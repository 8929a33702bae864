// A document handed a source whose edit layer cannot be made: the source's
// size cannot be read, or an allocation fails (each one in turn, the first
// piece of the layer among them). The source is let go of (freed: its file
// is closed and unlocked, and nothing of it reaches the document any more),
// and the document keeps the data and the source it had. Its own program:
// its operator new counts the bytes live and fails the allocation asked for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "data/CountingAllocator.h"
#include "document/Document.h"
#include "document/TestDocuments.h"

namespace {

using testdocs::DataOf;
using testdocs::TBytes;
using testdocs::TTestFiles;

constexpr TEditAccess kFullAccess = eaRead | eaWrite | eaResize;

// How the layer's making fails.
struct TFault {
  int Allocation = 0;  // this allocation from the call on fails (1-based); 0: none
  bool SizeRead = false;  // the source's size cannot be read
};

// One way a document is handed a source, set up afresh for each attempt.
struct TAttempt {
  TTestFiles Files;
  std::unique_ptr<TDocument> Doc;
  // The stream handed over (or opened by the document); the test's to look
  // at only while its bytes are held (Handed.use_count() > 1).
  TTestBase* Stream = nullptr;
  std::weak_ptr<TBytes> Handed;
  // What the document shows and holds before the call.
  TBytes Data;
  TStream* Source = nullptr;
  String FileName;
};

// The call that hands the source over; it may fail.
using TCall = std::function<void(TAttempt&)>;
// Makes the document and the stream for one attempt, with the fault set on
// the stream where it is a size read; returns the call.
using TSetup = std::function<TCall(TAttempt&, const TFault&)>;

// The size read of the layer: the next one, or the one after the opening
// lock's own when the stream is still to be locked.
void FailLayerSizeRead(TTestBase& stream, const TFault& fault) {
  if (fault.SizeRead) stream.FailAtGetSize = stream.GetSizeCalls + (stream.LockCount() > 0 ? 1 : 2);
}

TCall AttachTo(TAttempt& a, const TFault& fault, bool shown) {
  a.Files.Write(L"a.bin", TBytes(16, 0x11));
  a.Files.Write(L"b.bin", TBytes(24, 0x22));
  a.Doc = shown ? a.Files.Open(L"a.bin") : std::make_unique<TDocument>(a.Files.Opener());
  a.Stream = new TTestBase(a.Files.Shared(L"b.bin"));
  a.Handed = a.Files.Shared(L"b.bin");
  // Locked while the layer is made, as the opening functions do.
  EXPECT_EQ(a.Stream->LockAll(false, 0), lrGranted);
  FailLayerSizeRead(*a.Stream, fault);
  return [](TAttempt& t) {
    TTestBase* stream = t.Stream;
    t.Doc->SourceStream = stream;
    t.Doc->AttachSource(kFullAccess);
    stream->Unlock();
  };
}

TCall ReadAgainByRefresh(TAttempt& a, const TFault& fault) {
  a.Files.Write(L"a.bin", TBytes(16, 0x11));
  a.Doc = a.Files.Open(L"a.bin");
  a.Stream = dynamic_cast<TTestBase*>(a.Doc->SourceStream);
  a.Handed = a.Files.Shared(L"a.bin");
  // Rewritten by another program: the refresh reads it again.
  a.Files.Write(L"a.bin", TBytes(20, 0x33));
  // Armed in the call: reading what the document shows before it reads
  // the size too, which would move the fault onto the refresh's own lock.
  return [fault](TAttempt& t) {
    FailLayerSizeRead(*t.Stream, fault);
    t.Doc->Refresh({});
  };
}

TCall SwitchFile(TAttempt& a, const TFault& fault) {
  a.Files.Write(L"a.bin", TBytes(16, 0x11));
  a.Files.Write(L"b.bin", TBytes(24, 0x22));
  a.Doc = a.Files.Open(L"a.bin");
  a.Handed = a.Files.Shared(L"b.bin");
  a.Files.OnOpen = [&a, fault](TTestBase& stream) {
    a.Stream = &stream;
    FailLayerSizeRead(stream, fault);
  };
  return [](TAttempt& t) { t.Doc->ReloadFromFile(L"b.bin"); };
}

// The document after a failed call: as it was, its source unlocked; the
// source handed over gone (or, for a refresh, still the document's).
void ExpectKeptWhatItHad(TAttempt& a, bool refresh) {
  TDocument& doc = *a.Doc;
  EXPECT_EQ(doc.SourceStream, a.Source);
  EXPECT_EQ(doc.Data()->Base(), a.Source);
  EXPECT_EQ(doc.FileName, a.FileName);
  const auto* source = dynamic_cast<const TLockableStream*>(doc.SourceStream);
  EXPECT_EQ(source ? source->LockCount() : 0, 0);
  // A refresh's source is the same file, rewritten meanwhile: the old layer
  // shows as many bytes as it did.
  if (refresh) {
    EXPECT_EQ(doc.Data()->GetSize(), static_cast<int64_t>(a.Data.size()));
  } else {
    EXPECT_EQ(DataOf(doc), a.Data);
  }
  EXPECT_FALSE(doc.Modified());
  if (refresh || a.Handed.use_count() == 1) return;
  ADD_FAILURE() << "the source handed over is still there";
  // Whatever it still reaches of the document is reached after its end:
  // the sanitizer stops the program there.
  TTestBase* leaked = a.Stream;
  a.Doc.reset();
  while (leaked->LockCount() > 0) leaked->Unlock();
  leaked->Changed();
}

struct TEntry {
  const char* What;
  TSetup Setup;
  bool Refresh;
};

// Runs the call with the fault; true when it went through.
bool RunAttempt(const TEntry& entry, const TFault& fault, int& asked) {
  TAttempt a;
  const TCall call = entry.Setup(a, fault);
  a.Data = DataOf(*a.Doc);
  a.Source = a.Doc->SourceStream;
  a.FileName = a.Doc->FileName;
  bool failed = false;
  counting_allocator::FailAllocation(fault.Allocation);
  try {
    call(a);
  } catch (...) {
    failed = true;
  }
  asked = counting_allocator::AllocationsSinceArmed();
  counting_allocator::FailAllocation(0);
  if (failed) ExpectKeptWhatItHad(a, entry.Refresh);
  if (!failed && (fault.SizeRead || fault.Allocation <= asked)) ADD_FAILURE() << "the fault was not told";
  if (failed || !a.Doc) return !failed;
  // Either way the document goes on: a refresh now reads its source.
  EXPECT_NO_THROW(a.Doc->Refresh({}));
  return !failed;
}

TEST(DocumentFailure, ASourceWhoseLayerCannotBeMadeIsLetGoOfAndTheDocumentKeepsWhatItHad) {
  const TEntry entries[] = {
      {"attached to a new document", [](TAttempt& a, const TFault& f) { return AttachTo(a, f, false); }, false},
      {"attached to a document that shows a file", [](TAttempt& a, const TFault& f) { return AttachTo(a, f, true); },
       false},
      {"read again by a refresh", ReadAgainByRefresh, true},
      {"switched to after a save under a new name", SwitchFile, false},
  };
  for (const TEntry& entry : entries) {
    SCOPED_TRACE(entry.What);
    int asked = 0;
    for (int n = 0;; ++n) {
      // n = 0: the size read; then each allocation in turn, until the call
      // asks for fewer than the one that fails.
      const TFault fault{n, n == 0};
      SCOPED_TRACE(n == 0 ? std::string("size read") : "allocation " + std::to_string(n));
      const int64_t live = counting_allocator::Live();
      const bool done = RunAttempt(entry, fault, asked);
      // Nothing of the attempt is left: no stream, no layer, no document.
      EXPECT_EQ(counting_allocator::Live(), live);
      if (n > 0 && done && asked < n) break;
      ASSERT_LT(n, 500) << "the call did not end without a fault";
    }
    EXPECT_GT(asked, 0);
  }
}

}  // namespace
