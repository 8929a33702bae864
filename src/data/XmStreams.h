#pragma once
// Section streams, lockable streams, the edit layer of a document (piece
// tree, edit stream, undo stack), character maps and block copies.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------------------
// Section streams

struct TSection {
  int64_t Start = 0;
  int64_t Length = 0;
  bool operator==(const TSection&) const = default;
};

KOV_DECLARE_EXCEPTION(ESectionStreamError, EStreamError);
KOV_DECLARE_EXCEPTION(ELockableStreamError, EStreamError);
// A write the resource refused before any byte of it arrived there (no
// write permission, a write-protected medium): the resource is as it was.
KOV_DECLARE_EXCEPTION(EWriteRefused, EWriteError);

// A stream that can say which byte ranges of it cannot be read or written.
class TSectionStream : public TStream {
 public:
  explicit TSectionStream(bool resizable) : Resizable(resizable) {}

  void SetSize(int64_t newSize) override;

  virtual int GetUnAccessibleSectionCount() const { return static_cast<int>(sections_.size()); }
  virtual TSection GetUnAccessibleSections(int index) const { return sections_.at(static_cast<size_t>(index)); }
  const std::vector<TSection>& UnAccessibleSections() const { return sections_; }
  // Lists the sections of `count` bytes from the position and moves the
  // position past them.
  virtual void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) = 0;
  // Moves the position past the bytes that lack the asked access and returns
  // how many were skipped (the backward variant looks before the position).
  virtual int64_t SkipUnAccessibleForward(bool needRead, bool needWrite);
  virtual int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite);

  // Bytes the stream holds in memory, to be read in place while it stays
  // locked and unchanged: the longest such run within [start, end) that
  // begins at `start` (fromEnd: that ends at `end`). Empty where the bytes
  // have to be read (everywhere, unless a stream says otherwise).
  struct TByteView {
    const uint8_t* Data = nullptr;
    int64_t Length = 0;
  };
  virtual TByteView ViewBytes(int64_t start, int64_t end, bool fromEnd);

  const bool Resizable;

 protected:
  void CheckSectionRange(int64_t position, int64_t count);
  // The position a skip starts from must lie within the stream.
  static void CheckSkipPosition(int64_t position, int64_t size);
  void AddSection(int64_t start, int64_t length);
  std::vector<TSection> sections_;
};

// ---------------------------------------------------------------------------
// Lockable streams

using TLockOptions = uint32_t;
constexpr TLockOptions loReportInDialog = 1;
constexpr TLockOptions loReportAsync = 2;
constexpr TLockOptions loNoRetryAfterFailure = 4;
constexpr TLockOptions loNoReadFallback = 8;
// The options of the streams' own operations.
constexpr TLockOptions loInternal = loReportAsync | loNoRetryAfterFailure;

enum TLockResult : uint8_t { lrNotGranted = 1, lrGranted = 2 };
enum TLockState : uint8_t { lsNone = 0, lsRead = 1, lsWrite = 2 };

using TErrorMessageHandler = std::function<void(const String& msg, bool forWrite, TLockOptions options)>;
using TLockErrorEvent = std::function<void(TObject* sender, const String& msg, bool forWrite, TLockOptions options)>;

// A section stream whose resource is open only while the stream is locked.
// Locks are counted: the outermost opens, the last Unlock closes. Every
// Lock/LockAll needs exactly one Unlock, whatever its result.
class TLockableStream : public TSectionStream {
 public:
  explicit TLockableStream(bool resizable) : TSectionStream(resizable) {}

  TLockResult Lock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
                   const TErrorMessageHandler& handler = nullptr);
  TLockResult LockAll(bool forWrite, TLockOptions options, const TErrorMessageHandler& handler = nullptr) {
    return Lock(0, -1, forWrite, options, handler);
  }
  void Unlock();
  void ResetFailedLocks() { failedReadLocks_ = 0; }
  // Signals a change: OnChange fires now when no lock is held, else once at
  // the last Unlock.
  virtual void Changed();
  // Takes the present state of the resource as known: a change signalled so
  // far is not reported (used after the program itself rewrote the resource).
  virtual void AcceptCurrentState() { changePending_ = false; }
  // While locked: what was written so far goes to the resource's storage
  // before this returns (a file's cached pages to the disk); raises when
  // that fails. A resource written without a cache of its own has nothing
  // to do.
  virtual void Flush() {}
  // The resource's state as the reader took it (a file's size and
  // last-write time), taken when an edit layer is made over the stream, so
  // that a save in place can tell whether another program changed it since.
  // A resource no other program changes has none.
  virtual void TakeReadState() {}
  virtual bool ChangedSinceRead() const { return false; }
  // Why the system will not let this program write the resource at all, as
  // the system says it; empty when it may, or when the resource cannot tell.
  virtual String WriteRefusal() const { return String(); }

  int64_t GetSize() override;
  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override;

  int LockCount() const { return lockCount_; }
  TLockState LockState() const { return lockState_; }
  bool ReadFallback() const { return readFallback_; }
  int FailedReadLocks() const { return failedReadLocks_; }
  bool ChangePending() const { return changePending_; }
  // True for a layer that holds no resource of its own (the edit stream).
  virtual bool IsVirtual() const = 0;

  TNotifyEvent OnChange;
  TLockErrorEvent OnLockError;
  TNotifyEvent OnLockFailed;

 protected:
  virtual int64_t DoGetSize() = 0;
  virtual void DoSetSize(int64_t newSize) = 0;
  virtual int32_t DoRead(void* buffer, int32_t count) = 0;
  virtual int32_t DoWrite(const void* buffer, int32_t count) = 0;
  virtual int64_t DoSeek(int64_t offset, TSeekOrigin origin) = 0;
  // Opens the resource; raises ELockableStreamError (or EAbort after
  // reporting on its own) when it cannot.
  virtual void DoLock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
                      const TErrorMessageHandler& handler) = 0;
  virtual void DoUnlock() = 0;
  // The opening every lockable stream's skip shares: the position checked,
  // then, where the resource cannot be locked, everything to the end
  // (Forward) or to the start counts as skipped; otherwise Skip(position)
  // runs under the lock and answers.
  int64_t SkipUnderLock(bool needWrite, bool Forward, const std::function<int64_t(int64_t position)>& Skip);

  // Position and size as known without the resource.
  int64_t cachedPosition_ = 0;
  int64_t cachedSize_ = 0;

 private:
  int failedReadLocks_ = 0;
  int lockCount_ = 0;
  std::vector<bool> lockStack_;
  TLockState lockState_ = lsNone;
  bool readFallback_ = false;
  bool changePending_ = false;
};

// The bytes of any stream held in memory (a memory stream's, or what a
// section stream offers), as TSectionStream::ViewBytes describes.
TSectionStream::TByteView ViewStreamBytes(TStream* stream, int64_t start, int64_t end, bool fromEnd);

// Holds one lock of a lockable stream for a scope.
class TStreamLock {
 public:
  TStreamLock(TLockableStream* stream, bool forWrite, TLockOptions options,
              const TErrorMessageHandler& handler = nullptr)
      : stream_(stream), result_(stream->LockAll(forWrite, options, handler)) {}
  TStreamLock(TLockableStream* stream, int64_t start, int64_t count, bool forWrite, TLockOptions options,
              const TErrorMessageHandler& handler = nullptr)
      : stream_(stream), result_(stream->Lock(start, count, forWrite, options, handler)) {}
  ~TStreamLock() { stream_->Unlock(); }
  TStreamLock(const TStreamLock&) = delete;
  TStreamLock& operator=(const TStreamLock&) = delete;
  bool Granted() const { return result_ == lrGranted; }
  // Ends the operation silently unless the lock was granted.
  void RequireGranted() const {
    if (!Granted()) Abort();
  }

 private:
  TLockableStream* stream_;
  TLockResult result_;
};

// ---------------------------------------------------------------------------
// Edit tree: the pieces of an edit stream in a red-black tree keyed by their
// position; each piece keeps its start relative to its parent, so shifting
// everything after an edit touches one path only.

struct TEditPiece {
  TEditPiece* Left = nullptr;
  TEditPiece* Right = nullptr;
  int64_t Offset = 0;
  int64_t Length = 0;
  uint8_t Red = 0;
  TStream* Source = nullptr;
  int64_t SourceOffset = 0;
  // Inline pieces carry their bytes right after the header.
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
};

class TEditTree : public TObject {
 public:
  TEditTree() = default;
  ~TEditTree() override { Clear(); }
  TEditTree(const TEditTree&) = delete;
  TEditTree& operator=(const TEditTree&) = delete;

  // The piece containing `position`, the offset within it and its parent.
  TEditPiece* FindPiece(int64_t position, int64_t* offsetInPiece = nullptr, TEditPiece** parent = nullptr) const;
  // The source of zero-filled pieces: any length of zeros, holding no memory
  // and no base bytes (growth of the document before it is written).
  static TStream* ZeroSource();
  static bool IsZeroPiece(const TEditPiece* piece) { return piece->Source == ZeroSource(); }
  // Adds a piece at `position` (inline and zero-filled when source is null).
  // With shift, every piece at or after `position` moves right by `length`;
  // without, `position` must lie in a gap.
  TEditPiece* InsertPiece(int64_t position, int64_t length, TStream* source, int64_t sourceOffset, bool shift);
  // Removes the piece starting at `position`, moves later pieces left and
  // returns its length; 0 when no piece starts there.
  int64_t DeletePiece(int64_t position);
  // The same two for a piece that lives on outside the tree: TakePiece
  // hands the removed piece to the caller (null when none starts there),
  // InsertNode adds one so taken, or made by NewPiece. Neither allocates.
  TEditPiece* TakePiece(int64_t position);
  TEditPiece* InsertNode(int64_t position, TEditPiece* piece, bool shift);
  // A piece of its own (inline and zeroed when source is null), and its end.
  static TEditPiece* NewPiece(int64_t length, TStream* source, int64_t sourceOffset);
  static void FreePiece(TEditPiece* p);
  void SplitAt(int64_t position, bool keepInline);
  // These replace the node; callers use the returned one. MakeBaseBacked
  // leaves a piece of a stream other than the zero source as it is, unless
  // it is asked for zeros.
  TEditPiece* MakeInline(TEditPiece* piece, TEditPiece* parent);
  TEditPiece* MakeBaseBacked(TEditPiece* piece, TEditPiece* parent, TStream* source, int64_t sourceOffset);
  static uint8_t* PieceData(TEditPiece* piece, int64_t offset) { return piece->Data() + offset; }
  void Clear();

  TEditPiece* Root() const { return root_; }
  bool Empty() const { return root_ == nullptr; }
  size_t PieceCount() const { return count_; }
  // In-order walk with each piece's absolute start; stops when f returns false.
  void ForEach(const std::function<bool(TEditPiece* piece, int64_t start)>& f) const;
  // Checks ordering, gap-freeness from 0, non-empty pieces, the red-black
  // rules and the order of base ranges (zero pieces have none); returns an
  // empty string when sound.
  std::string CheckInvariants(int64_t expectedSize) const;
  int Height() const;

 private:
  void Shift(int64_t threshold, int64_t delta);
  TEditPiece** LinkOf(TEditPiece* parent, TEditPiece* child);
  TEditPiece* ReplaceNode(TEditPiece* old, TEditPiece* parent, TEditPiece* fresh);
  TEditPiece* root_ = nullptr;
  size_t count_ = 0;
};

// Pieces taken out of an edit tree, in stream order, chained through their
// Right links and owned by the run until they go back into a tree: an undo
// keeps what it takes away so for the redo, without copying its bytes.
struct TPieceRun {
  TEditPiece* First = nullptr;
  TEditPiece* Last = nullptr;
  int64_t Length = 0;  // of all its pieces
  void Append(TEditPiece* piece);
  TEditPiece* TakeFirst();
  void Free();
};

// ---------------------------------------------------------------------------
// Edit stream

using TEditAccess = uint8_t;
constexpr TEditAccess eaRead = 1;
constexpr TEditAccess eaWrite = 2;
constexpr TEditAccess eaResize = 4;

enum TEditStreamChangeKind : uint8_t { ckAppend = 0, ckInsert = 1, ckDelete = 2 };

class TEditStream;
using TEditStreamChangeEvent =
    std::function<void(TEditStream* sender, bool before, TEditStreamChangeKind kind, int64_t position, int64_t count)>;

struct TCachePortion {
  std::vector<uint8_t> Data;
  int64_t Offset = 0;
};

struct TESDoLockInfo {
  bool FromCache = false;
  bool ExtraBaseLock = false;
};

// The editable layer of a document over its (unchanged) base stream.
class TEditStream : public TLockableStream {
 public:
  // Takes ownership of `base` (may be null), also when it throws: a base
  // whose size cannot be read, or a layer that cannot be made over it, is
  // freed (its file closed) before the error leaves. A lockable base should
  // be locked by the caller while the stream is created, so that its size is
  // known.
  TEditStream(std::unique_ptr<TStream> base, TEditAccess access);
  // The same from the moment of the call.
  TEditStream(TStream* base, TEditAccess access);
  ~TEditStream() override;

  int64_t GetSize() override { return cachedSize_; }
  // Position and size are the layer's own: seeking needs no lock.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void DetermineUnAccessibleSections(bool needRead, bool needWrite, int64_t count) override;
  int64_t SkipUnAccessibleForward(bool needRead, bool needWrite) override;
  int64_t SkipUnAccessibleBackward(bool needRead, bool needWrite) override;
  void Changed() override;
  bool IsVirtual() const override { return true; }
  // Inline pieces, and base pieces whose base holds its bytes in memory.
  TByteView ViewBytes(int64_t start, int64_t end, bool fromEnd) override;

  virtual int32_t Insert(const void* buffer, int32_t count);
  void InsertBuffer(const void* buffer, int32_t count);
  virtual void Delete(int64_t count);
  void ReserveBytes(bool insert, int64_t count);
  virtual void InsertFromBase(int64_t baseOffset, int64_t count);
  virtual void ReplaceWithBase(int64_t baseOffset, int64_t count);
  // The same for zero-filled runs (undo of edits of grown bytes).
  void InsertZeros(int64_t count);
  void ReplaceWithZeros(int64_t count) { Relink(TEditTree::ZeroSource(), 0, count, nullptr); }
  // The undo's replays that keep for the redo what they take away: the
  // pieces that lay there go to `replaced` instead of being freed.
  void ReplaceWithBase(int64_t baseOffset, int64_t count, TPieceRun& replaced) {
    Relink(base_, baseOffset, count, &replaced);
  }
  void ReplaceWithZeros(int64_t count, TPieceRun& replaced) {
    Relink(TEditTree::ZeroSource(), 0, count, &replaced);
  }
  // Delete, keeping the deleted pieces.
  void TakeOut(int64_t count, TPieceRun& taken) { Remove(count, &taken); }
  // Puts a run's pieces in at the position: inserted (the run is left
  // empty), or in place of as many bytes, whose pieces the run then holds.
  void PutPieces(TPieceRun& run, bool insert);
  // When the bytes at the position are all held in memory: trades them
  // for the buffer's (the buffer then holds what was there) and returns
  // true; otherwise changes nothing and returns false.
  bool ExchangeInlineBytes(uint8_t* buffer, int64_t count);
  // Zero-filled bytes not yet written lie at the position.
  bool ZeroFilledAt(int64_t position) const {
    TEditPiece* piece = tree_.FindPiece(position);
    return piece && TEditTree::IsZeroPiece(piece);
  }
  void CacheSection(int64_t start, int64_t count);

  using TListenerToken = uint64_t;
  TListenerToken AddChangeListener(TEditStreamChangeEvent listener);
  void RemoveChangeListener(TListenerToken token);

  using TPieceCallback = std::function<bool(int64_t position, int64_t length, bool fromBase, int64_t sourceOffset)>;
  void EnumPieces(int64_t count, bool wholePieces, const TPieceCallback& callback);

  // Writes the changes into the base. Call it with no lock held on this
  // stream. Undo records name base offsets, so the caller empties its undo
  // stack after a save (TUndoStack refuses records older than the last save
  // that wrote to the base, successful or not). A cancel is offered only
  // before the first byte is written; a failure afterwards leaves the
  // document showing all its content (the error says the source was partly
  // rewritten), so it can be saved again. A failure before the first write
  // leaves the base, the pieces and the undo records as they were.
  void SaveInPlace();

  TEditAccess Access() const { return access_; }
  bool Modified() const { return modified_; }
  // Clearing is ignored while the base holds a failed save's writes: no undo
  // brings the document back to what the base holds, only a save does.
  void SetModified(bool value) { modified_ = value || baseRewritten_; }
  // A save wrote to the base (or left it enlarged) and then failed.
  bool BaseRewritten() const { return baseRewritten_; }
  TStream* Base() const { return base_; }
  // Hands the base back to the caller, who owns it from now on; the layer
  // is left empty (a document that attaches the same source again keeps it).
  TStream* ReleaseBase();
  // For a layer made without a base: shows the base of `predecessor` (the
  // same source read again), which lets go of it (ReleaseBase) only once
  // this layer holds it. A base whose size cannot be read, or a piece that
  // cannot be made, leaves both layers as they were.
  void TakeOverBase(TEditStream& predecessor);
  TEditTree& Tree() { return tree_; }
  // Counts the saves that wrote to the base (successful or not).
  uint64_t SaveCount() const { return saveCount_; }
  // An earlier save stopped half way: the base no longer matches the tree.
  bool SaveBroken() const { return saveBroken_; }
  // Moves on with every change of the content or of the pieces, so that
  // records made for one state can tell that another one came since.
  uint64_t EditSerial() const { return editSerial_; }
  int64_t CacheStart() const { return cacheStart_; }
  int64_t CacheCount() const { return cacheCount_; }

 protected:
  int64_t DoGetSize() override { return cachedSize_; }
  void DoSetSize(int64_t newSize) override;
  int32_t DoRead(void* buffer, int32_t count) override;
  int32_t DoWrite(const void* buffer, int32_t count) override;
  int64_t DoSeek(int64_t offset, TSeekOrigin origin) override;
  void DoLock(int64_t start, int64_t count, bool forWrite, TLockOptions options,
              const TErrorMessageHandler& handler) override;
  void DoUnlock() override;

 private:
  void Notify(bool before, TEditStreamChangeKind kind, int64_t position, int64_t count);
  void ReadFromPieces(uint8_t* buffer, int64_t position, int64_t count);
  // The skips over the pieces, from a position checked and locked.
  int64_t SkipPiecesForward(int64_t pos, bool needRead, bool needWrite);
  int64_t SkipPiecesBackward(int64_t pos, bool needRead, bool needWrite);
  void ReadFromCache(uint8_t* buffer, int64_t position, int64_t count);
  // Removes the pieces of the range, freed or handed to `taken`.
  void DeleteRange(int64_t position, int64_t count, TPieceRun* taken = nullptr);
  void Remove(int64_t count, TPieceRun* taken);
  // Puts a new piece in at `position` for an insertion, the listeners told
  // before; cut and made first, so that a failure there changes nothing.
  void AddPiece(int64_t position, int64_t count, TStream* source, int64_t sourceOffset);
  void ReleaseExtraBaseLock();
  // The base's bytes as the one piece of a layer without pieces.
  void ShowBase(TStream* base);
  bool IsBasePiece(const TEditPiece* piece) const { return piece->Source && piece->Source == base_; }
  void Relink(TStream* source, int64_t sourceOffset, int64_t count, TPieceRun* replaced);
  // Trades the pieces of run.Length bytes at `position` (cut at both ends)
  // for the run's; allocates nothing.
  void SwapPieces(int64_t position, TPieceRun& run);
  void WritePiecesInPlace(int64_t size, bool& wrote);
  void MoveBasePiece(int64_t start, int64_t source, int64_t length);
  void WriteBase(int64_t position, const uint8_t* buffer, int64_t count);
  void RedescribeFailedMove(int64_t start, int64_t source, int64_t length, int64_t inPlaceFrom, int64_t inPlaceTo,
                            const uint8_t* block, int64_t blockFrom, int64_t blockTo);

  TEditAccess access_;
  bool destroying_ = false;
  TEditTree tree_;
  bool modified_ = false;
  struct Listener {
    TListenerToken Token;
    TEditStreamChangeEvent Event;
  };
  std::vector<Listener> listeners_;
  TListenerToken nextToken_ = 1;
  TStream* base_;
  int64_t saveProgress_ = 0;
  int64_t cacheStart_ = 0;
  int64_t cacheCount_ = 0;
  std::vector<TCachePortion> cachePortions_;
  std::vector<TSection> cacheSections_;
  std::vector<TESDoLockInfo> lockInfo_;
  bool extraBaseLock_ = false;
  uint64_t saveCount_ = 0;
  uint64_t editSerial_ = 0;
  bool saveBroken_ = false;
  bool baseWritten_ = false;  // the running save has issued a write to the base
  bool baseRewritten_ = false;
};

// ---------------------------------------------------------------------------
// Undo stack

enum TUndoKind : uint8_t {
  ukReplaceWithBase = 0,
  ukInsertFromBase = 1,
  ukOverwrite = 2,
  ukDelete = 3,
  ukInsert = 4,
  ukGroupBegin = 5,
  ukGroupEnd = 6,
  // Like kinds 0 and 1 for zero-filled runs: header-only records that turn
  // the range back into zeros, or insert zeros.
  ukReplaceWithZeros = 7,
  ukInsertZeros = 8,
  // Records an undo or a redo makes of what it takes away: the pieces
  // themselves (a TPieceRun after the header), put back in place of Count
  // bytes or inserted. So the bytes of a step undone cost the redo no copy.
  ukReplaceWithPieces = 9,
  ukInsertPieces = 10,
};

// Header of one heap block; the saved bytes follow it.
struct TUndoRecord {
  TUndoKind Kind = ukDelete;
  uint8_t Flags = 0;
  int64_t Position = 0;
  int64_t Count = 0;
  int64_t BaseOffset = -1;
  // Records of kinds 2 and 4 carry Count bytes right after the header,
  // those of kinds 9 and 10 their pieces.
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
  TPieceRun& Pieces() { return *reinterpret_cast<TPieceRun*>(this + 1); }
};

// The records that take back the changes of one edit stream, and the steps
// an undo took back (redo), each a stack of records, newest on top.
class TUndoStack : public TObject {
 public:
  explicit TUndoStack(TEditStream* editStream);
  ~TUndoStack() override;
  TUndoStack(const TUndoStack&) = delete;
  TUndoStack& operator=(const TUndoStack&) = delete;

  // Stores the record (for kinds 2 and 4 the affected bytes are saved from
  // the edit stream at record.Position); returns the record now on top.
  TUndoRecord* PushRecord(const TUndoRecord& record);
  void BeginGroup(int64_t position, int64_t count, uint8_t flags);
  void EndGroup();
  // Records made void by a save count as gone at once.
  TUndoRecord* Peek() const { return Stale() || undo_.Records.empty() ? nullptr : undo_.Records.back(); }
  // The caller frees the record with FreeRecord.
  TUndoRecord* Pop();
  static void FreeRecord(TUndoRecord* record);
  // Takes back the top record or group and keeps what it took back for
  // Redo (the pieces and bytes themselves, never a copy); the outs are
  // those of the record that ended the replay. Where keeping fails (no
  // memory for a record), the undo goes on and offers no redo; a step
  // (undo or redo) that fails before it changed anything leaves both
  // stacks as they were, and one that fails half way keeps what it did as
  // a step to take back and what is left of it where it was.
  bool Undo(int64_t& position, int64_t& count, uint8_t& flags);
  // Undo for a failed edit's rollback: nothing is kept for redo.
  bool TakeBack(int64_t& position, int64_t& count, uint8_t& flags);
  // Applies again the step the last undo took back, as one step that undo
  // takes back again. Position and Count: the bytes the last change of the
  // step left (Count 0 for a deletion); Flags: those of the undone step.
  bool Redo(int64_t& position, int64_t& count, uint8_t& flags);
  // Empties both stacks.
  void Clear();
  int Count() const { return Stale() ? 0 : static_cast<int>(undo_.Records.size()); }
  // Records of steps to redo; none once the data changed in another way
  // since the last undo or redo (or a save rewrote the base).
  int RedoCount() const { return RedoStale() ? 0 : static_cast<int>(redo_.Records.size()); }
  // Records carry at most this many saved bytes; a longer run of bytes held
  // in memory is saved in several records of one group.
  static constexpr int64_t MaxRecordData = INT32_MAX;
  // Tests lower the limit to see the splitting on a few bytes.
  void SetRecordDataLimit(int64_t limit) { recordDataLimit_ = std::clamp<int64_t>(limit, 1, MaxRecordData); }
  int GroupDepth() const { return undo_.GroupDepth; }
  int64_t GroupTotal() const { return undo_.GroupTotal; }

 private:
  // One stack of records with the group bookkeeping of whoever records into
  // it: the editing commands for undo, an undo for redo and a redo for undo.
  struct TPile {
    std::vector<TUndoRecord*> Records;
    int GroupDepth = 0;       // open groups while recording, nesting while replaying
    int64_t GroupTotal = 0;   // running total of the outermost open group
  };
  struct TRecordFree {
    void operator()(TUndoRecord* record) const { FreeRecord(record); }
  };
  using TRecordPtr = std::unique_ptr<TUndoRecord, TRecordFree>;
  static TUndoRecord* NewRecord(const TUndoRecord& header, int64_t dataSize);
  static void ClearPile(TPile& pile);
  static void Push(TPile& pile, TUndoRecord* record);
  static TUndoRecord* PopFrom(TPile& pile);
  static TUndoRecord* BeginGroupOn(TPile& pile, int64_t position, int64_t count, uint8_t flags);
  static void EndGroupOn(TPile& pile);
  void Record(TPile& pile, const TUndoRecord& record);
  bool Step(TPile& from, TPile* into, int64_t& position, int64_t& count, uint8_t& flags);
  void Replay(TPile& from, TRecordPtr& record, int64_t& position, int64_t& count, uint8_t& flags);
  // Applies one change record, keeping its inverse where a step keeps them.
  void ReplayChange(TRecordPtr& record);
  void ReplayOverwrite(TRecordPtr& record, int64_t existing);
  // The inverse of an overwrite from the bytes there: references to the
  // base and to zeros, copies of bytes held in memory.
  void RecordOverwriteInverse(const TUndoRecord& record);
  // Prepared before the change, so that keeping it cannot fail after:
  // an inverse record with room on the pile it goes to (null when none is
  // kept), or just the room for `records` more.
  TRecordPtr PrepareInverse(TUndoKind kind, const TUndoRecord& replayed, int64_t count);
  bool MakeRoomToKeep(size_t records);
  void Keep(TRecordPtr record);
  void OpenCaptureGroup();
  void CloseCaptureGroup();
  // Keeping an inverse failed: an undo goes on without redo; a redo,
  // which must leave its way back, fails. Called in a handler only.
  void DropCapture();
  bool Stale() const { return saveCount_ != editStream_->SaveCount(); }
  bool RedoStale() const { return Stale() || redoSerial_ != editStream_->EditSerial(); }
  void DropIfStale();

  TEditStream* editStream_;
  TPile undo_;
  TPile redo_;
  int64_t replayProgress_ = 0;
  int64_t recordDataLimit_ = MaxRecordData;
  uint64_t saveCount_;
  // The edit serial after the last undo or redo: the redo records hold
  // while the data is still in that state.
  uint64_t redoSerial_ = 0;
  // While a step replays: where the inverse of each record goes (none when
  // it is not kept), the groups opened there (each head with its end, made
  // with it) and the replay's caption and extent of its last change.
  TPile* capture_ = nullptr;
  struct TCaptureGroup {
    TUndoRecord* Head;
    TRecordPtr End;
  };
  std::vector<TCaptureGroup> captureGroups_;
  bool redoing_ = false;
  int64_t lastChangeStart_ = 0;
  int64_t lastChangeCount_ = 0;
};

// ---------------------------------------------------------------------------
// Character maps and block copies

using TCharMap = std::array<wchar_t, 256>;
using TControlChars = std::array<bool, 256>;

void GetIdentityCharMap(TCharMap& map);
// The tables used where the system lacks the Macintosh or EBCDIC code page.
void GetBuiltInMacCharMap(TCharMap& map, TControlChars& controlChars);
void GetBuiltInEbcdicCharMap(TCharMap& map, TControlChars& controlChars);

// Copies `count` bytes (0: the whole source from its start) in blocks of at
// most 128 KiB; inside one stream towards higher positions it copies from
// the end backwards. `onProgress` gets the running total after each block.
int64_t CopyStreamRange(TStream* source, int64_t sourcePosition, TStream* dest, int64_t destPosition, int64_t count,
                        const std::function<void(int64_t bytesCopied)>& onProgress = nullptr);
