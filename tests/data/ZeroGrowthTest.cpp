// Growing a document costs no memory, however large the growth: a counting
// allocator (this program's operator new, which the piece tree and the undo
// records use) watches a growth to 100 GiB, an edit near its end and the
// save into a sparse base.
#include <gtest/gtest.h>

#include <map>

#include "CountingAllocator.h"
#include "TestStreams.h"

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// A lockable base that stores only its non-zero pages, as a sparse file
// does; it tells how the save wrote to it.
class TSparseBase : public TLockableStream {
 public:
  static constexpr int64_t kPage = 4096;
  TSparseBase() : TLockableStream(true) {}
  bool IsVirtual() const override { return false; }

  int64_t LargestWrite = 0;
  int64_t BytesWritten = 0;
  size_t Pages() const { return pages_.size(); }

 protected:
  int64_t DoGetSize() override { return size_; }
  void DoSetSize(int64_t n) override {
    size_ = n;
    pages_.erase(pages_.lower_bound((n + kPage - 1) / kPage), pages_.end());
    if (n % kPage != 0) {
      auto it = pages_.find(n / kPage);
      if (it != pages_.end()) std::memset(it->second.data() + n % kPage, 0, static_cast<size_t>(kPage - n % kPage));
    }
  }
  int32_t DoRead(void* buffer, int32_t count) override {
    int64_t n = std::min<int64_t>(count, size_ - pos_);
    if (n <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t done = 0; done < n;) {
      int64_t page = (pos_ + done) / kPage, off = (pos_ + done) % kPage;
      int64_t k = std::min(kPage - off, n - done);
      auto it = pages_.find(page);
      if (it == pages_.end())
        std::memset(out + done, 0, static_cast<size_t>(k));
      else
        std::memcpy(out + done, it->second.data() + off, static_cast<size_t>(k));
      done += k;
    }
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t DoWrite(const void* buffer, int32_t count) override {
    static const uint8_t zeros[kPage] = {};
    const auto* in = static_cast<const uint8_t*>(buffer);
    LargestWrite = std::max<int64_t>(LargestWrite, count);
    BytesWritten += count;
    // Zeros over pages never written: nothing to store (the common case, so
    // it is told apart with one look at the pages and the bytes).
    auto first = pages_.lower_bound(pos_ / kPage);
    bool noPages = first == pages_.end() || first->first > (pos_ + count - 1) / kPage;
    if (noPages && AllZero(in, count)) {
      pos_ += count;
      size_ = std::max(size_, pos_);
      return count;
    }
    for (int64_t done = 0; done < count;) {
      int64_t page = (pos_ + done) / kPage, off = (pos_ + done) % kPage;
      int64_t k = std::min<int64_t>(kPage - off, count - done);
      auto it = pages_.find(page);
      if (it != pages_.end())
        std::memcpy(it->second.data() + off, in + done, static_cast<size_t>(k));
      else if (std::memcmp(in + done, zeros, static_cast<size_t>(k)) != 0)
        std::memcpy(pages_.emplace(page, std::vector<uint8_t>(kPage)).first->second.data() + off, in + done,
                    static_cast<size_t>(k));
      done += k;
    }
    pos_ += count;
    size_ = std::max(size_, pos_);
    return count;
  }
  // Every byte equals its successor and the first is 0 (one buffer read).
  static bool AllZero(const uint8_t* p, int64_t n) {
    return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, static_cast<size_t>(n - 1)) == 0);
  }
  int64_t DoSeek(int64_t offset, TSeekOrigin origin) override {
    int64_t p = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size_ + offset;
    pos_ = std::clamp<int64_t>(p, 0, size_);
    return pos_;
  }
  void DoLock(int64_t, int64_t, bool, TLockOptions, const TErrorMessageHandler&) override {}
  void DoUnlock() override {}

 private:
  std::map<int64_t, std::vector<uint8_t>> pages_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

std::string ReadAt(TStream* s, int64_t position, int64_t count) {
  std::string out(static_cast<size_t>(count), '?');
  s->SetPosition(position);
  s->ReadBuffer(out.data(), count);
  return out;
}

TEST(ZeroGrowth, GrowingAnEmptyDocumentTo100GiBTakesNoMemoryAndSavesIntoASparseBase) {
  const int64_t size = 100 * kGiB;
  const std::string around("\0\0\0\0\0\0\0\0TAILDATA\0\0\0\0\0\0\0\0", 24);
  struct Case {
    const char* name;
    std::function<void(TEditStream&)> grow;
    bool save;  // one save of 100 GiB is enough
  } cases[] = {
      {"set size", [&](TEditStream& s) { s.SetSize(size); }, true},
      {"reserve", [&](TEditStream& s) { s.SetPosition(0), s.ReserveBytes(true, size); }, false},
  };
  for (const Case& c : cases) {
    auto* base = new TSparseBase();
    TEditStream edit(base, eaRead | eaWrite | eaResize);
    TUndoStack undo(&edit);
    {
      TPeakMeasure memory;
      undo.PushRecord({ukDelete, 0, 0, size, -1});
      c.grow(edit);
      undo.PushRecord({ukOverwrite, 0, size - 100, 8, -1});
      edit.SetPosition(size - 100);
      edit.WriteBuffer("TAILDATA", 8);
      EXPECT_EQ(ReadAt(&edit, size - 108, 24), around) << c.name;
      EXPECT_LT(memory.Peak(), 4096) << c.name;
    }
    ASSERT_EQ(edit.GetSize(), size) << c.name;
    if (!c.save) continue;
    {
      TPeakMeasure memory;
      edit.SaveInPlace();
      // The base's one page of data is all it takes.
      EXPECT_LT(memory.Peak(), 4 * TSparseBase::kPage) << c.name;
    }
    EXPECT_FALSE(edit.Modified()) << c.name;
    EXPECT_EQ(base->GetSize(), size) << c.name;
    EXPECT_EQ(base->BytesWritten, size) << c.name;
    EXPECT_LE(base->LargestWrite, 131072) << c.name;
    EXPECT_EQ(base->Pages(), 1u) << c.name;
    EXPECT_EQ(ReadAt(base, size - 108, 24), around) << c.name;
    EXPECT_EQ(ReadAt(&edit, size - 108, 24), around) << c.name;
  }
}

// The undo of edits of grown bytes keeps them zero pieces: undo records of
// any size hold no bytes, and undoing brings back no memory.
TEST(ZeroGrowth, UndoingEditsOfGrownBytesHoldsNoMemory) {
  const int64_t size = 100 * kGiB;
  TEditStream edit(new TSparseBase(), eaRead | eaWrite | eaResize);
  TUndoStack undo(&edit);
  undo.PushRecord({ukDelete, 0, 0, size, -1});
  edit.SetSize(size);
  TPeakMeasure memory;
  // Shrinking by 40 GiB and deleting 10 GiB in the middle record zeros.
  undo.PushRecord({ukInsert, 0, 60 * kGiB, 40 * kGiB, -1});
  edit.SetSize(60 * kGiB);
  undo.PushRecord({ukInsert, 0, 10 * kGiB, 10 * kGiB, -1});
  edit.SetPosition(10 * kGiB);
  edit.Delete(10 * kGiB);
  undo.PushRecord({ukOverwrite, 0, 5, 3, -1});
  edit.SetPosition(5);
  edit.WriteBuffer("abc", 3);
  EXPECT_EQ(ReadAt(&edit, 4, 5), std::string("\0abc\0", 5));
  int64_t p, c;
  uint8_t f;
  for (int64_t expect : {50 * kGiB, 60 * kGiB, size}) {
    ASSERT_TRUE(undo.Undo(p, c, f));
    EXPECT_EQ(edit.GetSize(), expect);
  }
  EXPECT_EQ(ReadAt(&edit, 4, 5), std::string(5, '\0'));
  EXPECT_EQ(ReadAt(&edit, size - 3, 3), std::string(3, '\0'));
  EXPECT_LT(memory.Peak(), 4096);
  size_t inlinePieces = 0;
  edit.Tree().ForEach([&](TEditPiece* piece, int64_t) { return inlinePieces += piece->Source == nullptr, true; });
  EXPECT_EQ(inlinePieces, 0u);
  ASSERT_TRUE(undo.Undo(p, c, f));
  EXPECT_EQ(edit.GetSize(), 0);
  EXPECT_FALSE(edit.Modified());
}

}  // namespace
