// Random edits, undos, redos and saves against a plain byte vector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "TestStreams.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Harness {
 public:
  explicit Harness(unsigned seed) : rng_(seed) {
    baseBytes_ = std::make_shared<std::vector<uint8_t>>(RandomBytes(1 + rng_() % 3000));
    base_ = new TTestBase(baseBytes_);
    edit_ = std::make_unique<TEditStream>(base_, eaRead | eaWrite | eaResize);
    undo_ = std::make_unique<TUndoStack>(edit_.get());
    // Half of the documents save bytes in many small undo records.
    if (rng_() % 2) undo_->SetRecordDataLimit(1 + static_cast<int64_t>(rng_() % 64));
    model_ = *baseBytes_;
  }

  // One random step; returns a description for the failure message.
  std::string Step() {
    // After a failed save: a few edits, then undo until the stack is empty.
    if (editsAfterFault_ > 0) {
      --editsAfterFault_;
      int k = static_cast<int>(rng_() % 3);
      return "after the fault: " + (k == 0 ? Overwrite() : k == 1 ? Insert() : Remove());
    }
    if (undoAfterFault_) {
      if (snapshots_.empty()) undoAfterFault_ = false;
      return "after the fault: " + Undo();
    }
    int op = static_cast<int>(rng_() % 100);
    if (op < 18) return Overwrite();
    if (op < 33) return Insert();
    if (op < 45) return Remove();
    if (op < 50) return SetSize();
    if (op < 55) return Group();
    if (op < 72) return Undo();
    if (op < 84) return Redo();
    if (op < 85) return Save();
    if (op < 86) return FaultySave();
    if (op < 88) return Reserve();
    if (op < 90) return ReserveOver();
    if (op < 92) return Cache();
    return Read();
  }

  // Compares everything the model knows; empty when they agree.
  std::string Check() {
    if (edit_->GetSize() != static_cast<int64_t>(model_.size())) return "size differs";
    if (edit_->Modified() != modified_) return "Modified differs";
    if ((undo_->RedoCount() > 0) != !redone_.empty()) return "redo count " + std::to_string(undo_->RedoCount());
    std::string tree = edit_->Tree().CheckInvariants(edit_->GetSize());
    if (!tree.empty()) return "tree: " + tree;
    if (ReadAll(edit_.get()) != model_) return "content differs";
    // Closing an unmodified document asks nothing: it must equal its base.
    if (!edit_->Modified() && *baseBytes_ != model_) return "unmodified, but the base differs";
    // The base stays open for writing exactly while there is something to save.
    if (base_->LockCount() != (edit_->Modified() ? 1 : 0)) return "base lock count " + std::to_string(base_->LockCount());
    return "";
  }

 private:
  std::vector<uint8_t> RandomBytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng_());
    return v;
  }
  int64_t Size() const { return static_cast<int64_t>(model_.size()); }
  int64_t Pos(bool allowEnd) { return Size() == 0 ? 0 : static_cast<int64_t>(rng_() % (Size() + (allowEnd ? 1 : 0))); }
  size_t Len() { return 1 + rng_() % (rng_() % 8 == 0 ? 400 : 20); }

  void Mark() {
    snapshots_.push_back(model_);
    redone_.clear();
    modified_ = true;
  }

  // The edits as the hex editor records them; `record` is false inside a
  // group, whose snapshot is taken once.
  void RecordOverwrite(int64_t pos, int64_t n) {
    int64_t existing = std::min(n, Size() - pos);
    int64_t growth = n - existing;
    if (growth > 0) undo_->BeginGroup(pos, n, 0);
    if (existing > 0) undo_->PushRecord({ukOverwrite, 0, pos, existing, -1});
    if (growth > 0) {
      undo_->PushRecord({ukDelete, 0, Size(), growth, -1});
      undo_->EndGroup();
    }
  }
  void DoOverwrite(int64_t pos, const std::vector<uint8_t>& bytes) {
    int64_t n = static_cast<int64_t>(bytes.size());
    RecordOverwrite(pos, n);
    edit_->SetPosition(pos);
    edit_->WriteBuffer(bytes.data(), n);
    model_.resize(static_cast<size_t>(std::max(Size(), pos + n)));
    std::copy(bytes.begin(), bytes.end(), model_.begin() + pos);
  }
  void DoInsert(int64_t pos, const std::vector<uint8_t>& bytes) {
    undo_->PushRecord({ukDelete, 0, pos, static_cast<int64_t>(bytes.size()), -1});
    edit_->SetPosition(pos);
    edit_->InsertBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    model_.insert(model_.begin() + pos, bytes.begin(), bytes.end());
  }
  void DoDelete(int64_t pos, int64_t n) {
    n = std::min(n, Size() - pos);
    undo_->PushRecord({ukInsert, 0, pos, n, -1});
    edit_->SetPosition(pos);
    edit_->Delete(n);
    model_.erase(model_.begin() + pos, model_.begin() + pos + n);
  }

  std::string Overwrite() {
    if (Size() == 0) return Insert();
    int64_t pos = Pos(false);
    auto bytes = RandomBytes(Len());
    Mark();
    DoOverwrite(pos, bytes);
    return "overwrite " + std::to_string(pos) + " +" + std::to_string(bytes.size());
  }
  std::string Insert() {
    int64_t pos = Pos(true);
    auto bytes = RandomBytes(Len());
    Mark();
    DoInsert(pos, bytes);
    return "insert " + std::to_string(pos) + " +" + std::to_string(bytes.size());
  }
  std::string Remove() {
    if (Size() == 0) return Insert();
    int64_t pos = Pos(false);
    int64_t n = static_cast<int64_t>(Len());
    Mark();
    DoDelete(pos, n);
    return "delete " + std::to_string(pos) + " " + std::to_string(n);
  }
  std::string SetSize() {
    int64_t old = Size();
    int64_t now = std::max<int64_t>(1, old + static_cast<int64_t>(rng_() % 200) - 100);
    if (now == old) return "set size (same)";
    Mark();
    if (now < old)
      undo_->PushRecord({ukInsert, 0, now, old - now, -1});
    else
      undo_->PushRecord({ukDelete, 0, old, now - old, -1});
    edit_->SetSize(now);
    model_.resize(static_cast<size_t>(now), 0);  // growth reads as zeros
    return "set size " + std::to_string(now);
  }
  std::string Reserve() {
    int64_t pos = Pos(true);
    int64_t n = static_cast<int64_t>(Len());
    Mark();
    undo_->PushRecord({ukDelete, 0, pos, n, -1});
    edit_->SetPosition(pos);
    edit_->ReserveBytes(true, n);
    model_.insert(model_.begin() + pos, static_cast<size_t>(n), 0);
    return "reserve " + std::to_string(pos);
  }
  // Zeros over the bytes at a position (growing at the end), recorded as
  // an overwrite, as a paste into a source of fixed size makes its room;
  // the paste's first chunks then go into it, or none (the zeros stay).
  std::string ReserveOver() {
    if (Size() == 0) return Reserve();
    int64_t pos = Pos(false);
    int64_t n = static_cast<int64_t>(Len());
    Mark();
    RecordOverwrite(pos, n);
    edit_->SetPosition(pos);
    edit_->ReserveBytes(false, n);
    model_.resize(static_cast<size_t>(std::max(Size(), pos + n)));
    std::fill(model_.begin() + pos, model_.begin() + pos + n, 0);
    const int64_t written = rng_() % 2 ? 0 : static_cast<int64_t>(rng_() % static_cast<unsigned>(n + 1));
    if (written > 0) {
      auto bytes = RandomBytes(static_cast<size_t>(written));
      edit_->SetPosition(pos);
      edit_->WriteBuffer(bytes.data(), written);
      std::copy(bytes.begin(), bytes.end(), model_.begin() + pos);
    }
    return "reserve over " + std::to_string(pos) + " +" + std::to_string(n) + ", " + std::to_string(written) +
           " written";
  }
  std::string Cache() {
    if (Size() == 0) return "cache (empty)";
    int64_t start = Pos(false);
    int64_t n = std::min<int64_t>(1 + static_cast<int64_t>(rng_() % 600), Size() - start);
    edit_->CacheSection(start, n);
    return "cache " + std::to_string(start) + " +" + std::to_string(n);
  }
  std::string Group() {
    Mark();
    // Long operations hold one write lock around their edits.
    bool locked = rng_() % 2;
    if (locked) edit_->LockAll(true, loReportInDialog);
    struct Unlocker {
      TEditStream* s;
      bool on;
      ~Unlocker() {
        if (on) s->Unlock();
      }
    } unlocker{edit_.get(), locked};
    undo_->BeginGroup(0, 0, 0);
    int ops = 2 + static_cast<int>(rng_() % 4);
    for (int i = 0; i < ops; ++i) {
      int k = static_cast<int>(rng_() % 3);
      if (k == 0 && Size() > 0)
        DoOverwrite(Pos(false), RandomBytes(Len()));
      else if (k == 1 || Size() == 0)
        DoInsert(Pos(true), RandomBytes(Len()));
      else
        DoDelete(Pos(false), static_cast<int64_t>(Len()));
    }
    undo_->EndGroup();
    return "group of " + std::to_string(ops);
  }
  std::string Undo() {
    int64_t p, c;
    uint8_t f;
    bool did = undo_->Undo(p, c, f);
    if (did != !snapshots_.empty()) return "undo returned " + std::to_string(did);
    if (did) {
      redone_.push_back(model_);
      model_ = snapshots_.back();
      snapshots_.pop_back();
      if (snapshots_.empty()) modified_ = baseRewritten_;
    }
    return "undo";
  }
  std::string Redo() {
    int64_t p, c;
    uint8_t f;
    bool did = undo_->Redo(p, c, f);
    if (did != !redone_.empty()) return "redo returned " + std::to_string(did);
    if (did) {
      snapshots_.push_back(model_);
      model_ = redone_.back();
      redone_.pop_back();
      modified_ = true;
      // The caret's place: the end of the bytes the last change left.
      if (p < 0 || c < 0 || p + c > Size()) return "redo: extent " + std::to_string(p) + " +" + std::to_string(c);
    }
    return "redo";
  }
  std::string Save() {
    edit_->SaveInPlace();
    undo_->Clear();
    snapshots_.clear();
    redone_.clear();
    modified_ = false;
    baseRewritten_ = false;
    if (*baseBytes_ != model_) return "save: base differs";
    return "save";
  }
  // A save whose write or read number k fails: the document must not
  // change. Once a write was tried the base may hold part of the save: the
  // undo records are void and only a successful save clears Modified;
  // before that, everything stays as it was.
  std::string FaultySave() {
    base_->WriteCalls = 0;
    base_->ReadCalls = 0;
    bool reading = rng_() % 4 == 0;
    (reading ? base_->FailAtRead : base_->FailAtWrite) = 1 + static_cast<int>(rng_() % 4);
    bool failed = false;
    try {
      edit_->SaveInPlace();
    } catch (const EStreamError&) {
      failed = true;
    }
    base_->FailAtWrite = 0;
    base_->FailAtRead = 0;
    if (edit_->SaveBroken()) return "faulty save: broken";
    if (!failed) {
      undo_->Clear();
      snapshots_.clear();
      redone_.clear();
      modified_ = false;
      baseRewritten_ = false;
      if (*baseBytes_ != model_) return "faulty save: base differs";
      return "faulty save (done)";
    }
    if (base_->WriteCalls > 0) {
      if (undo_->Count() != 0) return "faulty save: undo records kept";
      if (undo_->RedoCount() != 0) return "faulty save: redo records kept";
      snapshots_.clear();
      redone_.clear();
      baseRewritten_ = true;
    }
    editsAfterFault_ = static_cast<int>(rng_() % 4);
    undoAfterFault_ = true;
    return std::string("faulty save (failed ") + (reading ? "reading" : "writing") + " after " +
           std::to_string(base_->WriteCalls) + " writes)";
  }
  std::string Read() {
    if (Size() == 0) return "read (empty)";
    int64_t pos = Pos(false);
    int64_t n = std::min<int64_t>(static_cast<int64_t>(Len()) * 4, Size() - pos);
    std::vector<uint8_t> got(static_cast<size_t>(n));
    // Sometimes under an outer lock, as long operations read.
    bool locked = rng_() % 2;
    if (locked) edit_->LockAll(false, loReportInDialog);
    edit_->SetPosition(pos);
    edit_->ReadBuffer(got.data(), n);
    if (locked) edit_->Unlock();
    if (!std::equal(got.begin(), got.end(), model_.begin() + pos)) return "read differs";
    return "read";
  }

  std::mt19937 rng_;
  std::shared_ptr<std::vector<uint8_t>> baseBytes_;
  TTestBase* base_;
  std::unique_ptr<TEditStream> edit_;
  std::unique_ptr<TUndoStack> undo_;
  std::vector<uint8_t> model_;
  std::vector<std::vector<uint8_t>> snapshots_;
  std::vector<std::vector<uint8_t>> redone_;  // the states an undo left, newest last
  bool modified_ = false;
  bool baseRewritten_ = false;
  int editsAfterFault_ = 0;
  bool undoAfterFault_ = false;
};

TEST(EditStreamDifferential, RandomStepsAgainstAPlainModel) {
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("KOV_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  // KOV_DIFF_RUNS sets the number of runs: 1 with KOV_SEED = seed + run
  // replays a failed run alone; more make a longer soak.
  // A million steps; a tenth of them under the sanitizers, whose build runs
  // them ten times slower (the Windows build runs the million).
  int runs = kSanitized ? 20 : 200;
  const int steps = 5000;  // fresh documents now and then
  if (const char* r = std::getenv("KOV_DIFF_RUNS")) runs = std::max(1, std::atoi(r));
  const auto started = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run) {
    unsigned runSeed = seed + static_cast<unsigned>(run);
    Harness h(runSeed);
    std::string last;
    for (int i = 0; i < steps; ++i) {
      std::string what = h.Step();
      std::string err = h.Check();
      ASSERT_EQ(err, "") << "KOV_SEED=" << seed << " run " << run << " step " << i << ": " << what
                         << " (before: " << last << ")";
      last = what;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("differential: %d steps, 0 divergences, %.1f s (KOV_SEED=%u)\n", runs * steps, seconds, seed);
}

}  // namespace
