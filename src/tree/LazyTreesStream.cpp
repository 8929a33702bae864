// The tree stream: nodes as nested chunks (type, size, content), written by
// SaveToStream and by moves between trees, read back from files, other
// trees and other processes. Reading trusts nothing: every chunk must lie
// inside the one around it, counts are only believed as far as there are
// bytes for them, and a node joins the tree only once it is complete.
#include <algorithm>
#include <cstring>

#include "tree/LazyTrees.h"
#include "tree/TreeStrings.h"

namespace {

constexpr int32_t NodeChunk = 1;
constexpr int32_t BaseChunk = 2;
constexpr int32_t UserDataChunk = 4;
constexpr int32_t ChunkHeaderSize = 8;
constexpr int32_t BaseRecordSize = 19;
constexpr int32_t OldBaseRecordSize = 12;
constexpr uint16_t StreamVersion = 2;
constexpr uint16_t MagicStart = 0x2045, MagicEnd = 0x2046;

// States that only mean something while the program runs (a press, a cut
// mark, a pending free or release, a toggle or initialisation under way, a
// measured height) are neither written nor believed when read.
constexpr TLazyNodeStates TransientStates{vsChecking,     vsCutOrCopy,   vsDeleting,    vsOnFreeNodeCallRequired,
                                          vsHeightMeasured, vsToggling, vsInitializing, vsReleaseCallOnUserDataRequired};

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void WriteChunkHeader(TStream* stream, int32_t type, int32_t size) {
  uint8_t bytes[ChunkHeaderSize];
  PutU32(bytes, static_cast<uint32_t>(type));
  PutU32(bytes + 4, static_cast<uint32_t>(size));
  stream->WriteBuffer(bytes, sizeof(bytes));
}

// Goes back to the chunk header at `start`, writes the size of what follows
// it up to `end`, and returns to `end`.
void PatchChunkSize(TStream* stream, int64_t start, int64_t end) {
  stream->SetPosition(start + 4);
  uint8_t bytes[4];
  PutU32(bytes, static_cast<uint32_t>(end - start - ChunkHeaderSize));
  stream->WriteBuffer(bytes, sizeof(bytes));
  stream->SetPosition(end);
}

[[noreturn]] void Corrupt() { RaiseTreeError(LoadStr(SCorruptStream2), hcCorruptStream2); }

// Reads a chunk header that must fit, with its content, before `limit`.
void ReadChunkHeader(TStream* stream, int64_t limit, int32_t& type, int32_t& size) {
  int64_t pos = stream->GetPosition();
  if (limit - pos < ChunkHeaderSize) Corrupt();
  uint8_t bytes[ChunkHeaderSize];
  stream->ReadBuffer(bytes, sizeof(bytes));
  type = static_cast<int32_t>(GetU32(bytes));
  size = static_cast<int32_t>(GetU32(bytes + 4));
  if (size < 0 || size > limit - pos - ChunkHeaderSize) Corrupt();
}

// The bytes of one chunk as a stream of their own: a handler of the
// application's data cannot read into the next node however it miscounts.
class TChunkView : public TStream {
 public:
  TChunkView(TStream* base, int64_t start, int64_t size) : base_(base), start_(start), size_(size) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0 || pos_ >= size_) return 0;
    int64_t n = std::min<int64_t>(count, size_ - pos_);
    base_->SetPosition(start_ + pos_);
    int32_t got = base_->Read(buffer, static_cast<int32_t>(n));
    pos_ += got;
    return got;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : size_;
    pos_ = std::clamp<int64_t>(base + offset, 0, size_);
    return pos_;
  }
  int64_t GetSize() override { return size_; }

 private:
  TStream* base_;
  int64_t start_, size_, pos_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// Writing.

void TLazyTreeCore::SaveNodeUserData(PLazyNode node, TStream* stream) {
  if (OnSaveNode) OnSaveNode(this, node == root_ ? nullptr : node, stream);
}

void TLazyTreeCore::LoadNodeUserData(PLazyNode node, TStream* stream) {
  if (OnLoadNode) OnLoadNode(this, node == root_ ? nullptr : node, stream);
}

void TLazyTreeCore::SaveToStream(TStream* stream, PLazyNode node) {
  const uint16_t header[6] = {MagicStart, L'V', L'T', StreamVersion, L' ', MagicEnd};
  uint8_t bytes[16];
  for (int i = 0; i < 6; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(header[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(header[i] >> 8);
  }
  PutU32(bytes + 12, node ? 1 : root_->ChildCount);
  stream->WriteBuffer(bytes, sizeof(bytes));
  if (node) {
    WriteNodeChunk(stream, node);
  } else {
    for (PLazyNode n = root_->FirstChild; n; n = n->NextSibling) WriteNodeChunk(stream, n);
  }
  if (OnSaveTree) OnSaveTree(this, stream);
}

void TLazyTreeCore::WriteNodeChunk(TStream* stream, PLazyNode node) {
  if (MiscOptions().Contains(toInitOnSave) && node != root_) {
    if (!node->States.Contains(vsInitialized))
      InitNode(node);
    if (node->States.Contains(vsHasChildren) && node->ChildCount == 0) InitChildren(node);
  }
  int64_t start = stream->GetPosition();
  WriteChunkHeader(stream, NodeChunk, 0);
  WriteNodeContent(stream, node);
  PatchChunkSize(stream, start, stream->GetPosition());
}

void TLazyTreeCore::WriteNodeContent(TStream* stream, PLazyNode node) {
  int64_t start = stream->GetPosition();
  WriteChunkHeader(stream, BaseChunk, 0);
  uint8_t record[BaseRecordSize] = {};
  // The children that exist are written (also under a node not yet
  // initialised), so that the count always matches the chunks that follow.
  PutU32(record, node->ChildCount);
  PutU32(record + 4, node->NodeHeight);
  PutU32(record + 8, (node->States.Get() - TransientStates).Bits());
  record[12] = node->Align;
  record[13] = static_cast<uint8_t>(node->CheckState);
  record[14] = static_cast<uint8_t>(node->CheckType);
  stream->WriteBuffer(record, sizeof(record));
  for (PLazyNode child = node->FirstChild; child; child = child->NextSibling) WriteNodeChunk(stream, child);
  PatchChunkSize(stream, start, stream->GetPosition());

  start = stream->GetPosition();
  WriteChunkHeader(stream, UserDataChunk, 0);
  SaveNodeUserData(node, stream);
  int64_t end = stream->GetPosition();
  if (end == start + ChunkHeaderSize) {
    // The handler wrote nothing: no chunk at all.
    stream->SetPosition(start);
    stream->SetSize(start);
  } else {
    PatchChunkSize(stream, start, end);
  }
}

// ---------------------------------------------------------------------------
// Reading.

bool TLazyTreeCore::ReadSubChunk(TStream* stream, int version, PLazyNode node, int32_t chunkType,
                                 int32_t chunkSize) {
  if (chunkType != UserDataChunk) {
    stream->Seek(chunkSize, soCurrent);
    return false;
  }
  if (chunkSize > 0) {
    int64_t start = stream->GetPosition();
    if (chunkSize > stream->GetSize() - start) Corrupt();
    TChunkView view(stream, start, chunkSize);
    LoadNodeUserData(node, &view);
    stream->SetPosition(start + chunkSize);
  }
  return true;
}

void TLazyTreeCore::SkipNodeChunk(TStream* stream) {
  int32_t type, size;
  ReadChunkHeader(stream, stream->GetSize(), type, size);
  if (type != NodeChunk) RaiseTreeError(LoadStr(SCorruptStream1), hcCorruptStream1);
  stream->Seek(size, soCurrent);
}

void TLazyTreeCore::FreeDetachedSubtree(PLazyNode node) {
  // Children first, without recursion (the subtree may be as deep as the
  // stream allowed).
  PLazyNode n = node;
  for (;;) {
    while (n->FirstChild) n = n->FirstChild;
    PLazyNode parent = n == node ? nullptr : n->Parent;
    if (parent) {
      parent->FirstChild = n->NextSibling;
      if (!parent->FirstChild) parent->LastChild = nullptr;
    }
    n->Parent = nullptr;
    DoFreeNode(n);
    if (!parent) return;
    n = parent;
  }
}

PLazyNode TLazyTreeCore::LoadNodeFromStream(TStream* stream, int version, PLazyNode destination,
                                            TLTNodeAttachMode mode, int64_t limit) {
  LT_ASSERT(mode != amNoWhere, L"The root node cannot be loaded from stream.");
  // One frame per node being read; no recursion, however deep the stream.
  struct Frame {
    PLazyNode node;
    int64_t end;             // of the node chunk
    int64_t baseEnd = 0;     // of its base chunk, where the children are
    uint32_t remaining = 0;  // children the base record announced and not yet read
    bool inChildren = false;
    bool sawBase = false;
  };
  std::vector<Frame> frames;
  TNodeArray selected;
  const bool multiSelect = SelectionOptions().Contains(toMultiSelect);
  const int32_t recordSize = version >= 2 ? BaseRecordSize : OldBaseRecordSize;

  auto open = [&](PLazyNode node, int64_t chunkLimit) {
    if (static_cast<int>(frames.size()) >= MaxStreamDepth)
      RaiseTreeError(LoadStr(SStreamTooDeep), hcCorruptStream2);
    int32_t type, size;
    ReadChunkHeader(stream, chunkLimit, type, size);
    if (type != NodeChunk) RaiseTreeError(LoadStr(SCorruptStream1), hcCorruptStream1);
    frames.push_back(Frame{node, stream->GetPosition() + size});
  };
  auto applyRecord = [&](PLazyNode node, const uint8_t* r) {
    TLazyNodeStates states;
    if (version >= 2) {
      states = TLazyNodeStates::FromBits(GetU32(r + 8));
    } else {
      uint8_t old = r[8];
      states = TLazyNodeStates::FromBits(old);
      states.Include(vsVisible);
      if (old & 0x80) states.Include(vsSelected);
    }
    // Only what a writer stores (bits of no state dropped too); whether all
    // children are hidden follows from the children.
    states = states * TLazyNodeStates::FromBits((1u << (static_cast<unsigned>(vsInitializing) + 1)) - 1);
    states -= TransientStates + vsAllChildrenHidden;
    if (!multiSelect) states.Exclude(vsSelected);
    node->States.Set(states);
    if (states.Contains(vsMultiline)) multilineSeen_ = true;
    node->NodeHeight = static_cast<uint16_t>(GetU32(r + 4));
    int at = version >= 2 ? 12 : 9;
    node->Align = r[at];
    node->CheckState = r[at + 1] <= static_cast<uint8_t>(csMixedPressed) ? static_cast<TCheckState>(r[at + 1])
                                                                          : csUncheckedNormal;
    node->CheckType = r[at + 2] <= static_cast<uint8_t>(ctButton) ? static_cast<TCheckType>(r[at + 2]) : ctNone;
  };
  // A node whose chunk is complete: its totals from its children.
  auto finish = [&](PLazyNode node) {
    TLazyNodeStates s = node->States.Get();
    bool expanded = s.Contains(vsExpanded);
    uint32_t count = 1;
    uint64_t height = FilteredOut(s) ? 0 : node->NodeHeight;
    bool anyShown = false;
    for (PLazyNode c = node->FirstChild; c; c = c->NextSibling) {
      count += c->TotalCount;
      if (expanded && c->States.Contains(vsVisible)) height += c->TotalHeight;
      if (GetEffectivelyVisible(c)) anyShown = true;
    }
    node->TotalCount = count;
    node->TotalHeight = height;
    if (node->FirstChild) {
      node->States.Include(vsHasChildren);
      if (!anyShown) node->States.Include(vsAllChildrenHidden);
    }
    // Entered into the selection (which sets the flag again) once attached.
    if (s.Contains(vsSelected)) {
      node->States.Exclude(vsSelected);
      selected.push_back(node);
    }
  };

  BeginUpdate();
  PLazyNode top = nullptr;
  try {
    top = AllocateNode();
    open(top, limit);
    while (!frames.empty()) {
      Frame& f = frames.back();
      int64_t pos = stream->GetPosition();
      if (f.inChildren) {
        if (f.remaining > 0) {
          // A child needs bytes of its own: a forged count ends here.
          if (pos >= f.baseEnd) Corrupt();
          --f.remaining;
          PLazyNode parent = f.node;
          int64_t childLimit = f.baseEnd;
          PLazyNode child = AllocateNode();
          child->Parent = parent;
          child->PrevSibling = parent->LastChild;
          child->Index = parent->LastChild ? parent->LastChild->Index + 1 : 0;
          if (parent->LastChild)
            parent->LastChild->NextSibling = child;
          else
            parent->FirstChild = child;
          parent->LastChild = child;
          ++parent->ChildCount;
          open(child, childLimit);  // may reallocate `frames`: `f` is not used after it
          continue;
        }
        if (pos != f.baseEnd) Corrupt();
        f.inChildren = false;
        continue;
      }
      if (pos < f.end) {
        int32_t type, size;
        ReadChunkHeader(stream, f.end, type, size);
        int64_t chunkEnd = pos + ChunkHeaderSize + size;
        if (type == BaseChunk) {
          if (f.sawBase || size < recordSize) Corrupt();
          f.sawBase = true;
          uint8_t record[BaseRecordSize];
          stream->ReadBuffer(record, recordSize);
          applyRecord(f.node, record);
          f.baseEnd = chunkEnd;
          f.remaining = GetU32(record);
          f.inChildren = true;
          continue;
        }
        ReadSubChunk(stream, version, f.node, type, size);
        stream->SetPosition(chunkEnd);
        continue;
      }
      finish(f.node);
      frames.pop_back();
    }
  } catch (...) {
    if (top) FreeDetachedSubtree(top);
    EndUpdate();
    throw;
  }
  AttachNode(top, destination, this, mode);
  MarkCacheStale();
  if (!selected.empty()) AddToSelection(selected, static_cast<int32_t>(selected.size()), true);
  EndUpdate();
  return top;
}

void TLazyTreeCore::LoadFromStream(TStream* stream) {
  if (MiscOptions().Contains(toReadOnly)) return;
  Clear();
  uint8_t bytes[12];
  if (stream->Read(bytes, sizeof(bytes)) < static_cast<int32_t>(sizeof(bytes)))
    RaiseTreeError(LoadStr(SStreamTooSmall), hcStreamTooSmall);
  auto unit = [&](int i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  if (unit(0) != MagicStart || unit(1) != L'V' || unit(2) != L'T' || unit(5) != MagicEnd)
    RaiseTreeError(LoadStr(SWrongStreamFormat), hcWrongStreamFormat);
  uint16_t version = unit(3);
  if (version > StreamVersion) RaiseTreeError(LoadStr(SWrongStreamVersion), hcWrongStreamVersion);
  BeginUpdate();
  try {
    uint32_t count = 0x7FFFFFFF;
    if (version == StreamVersion) {
      uint8_t c[4];
      stream->ReadBuffer(c, sizeof(c));
      count = GetU32(c);
    }
    int64_t size = stream->GetSize();
    for (; count > 0 && stream->GetPosition() < size; --count)
      LoadNodeFromStream(stream, version, root_, amAddChildLast, size);
    DoNodeCopied(nullptr);
    if (OnLoadTree) OnLoadTree(this, stream);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// Moving into another tree: written here, read there.

void TLazyTreeCore::MoveToOtherTree(PLazyNode source, TLazyTreeCore* targetTree, PLazyNode target,
                                    TLTNodeAttachMode mode, bool childrenOnly) {
  TMemoryStream stream;
  if (childrenOnly) {
    for (PLazyNode n = source->FirstChild; n; n = n->NextSibling) WriteNodeChunk(&stream, n);
  } else {
    WriteNodeChunk(&stream, source);
  }
  stream.SetPosition(0);
  targetTree->BeginUpdate();
  try {
    // Each node goes behind the one before, so that the nodes keep their order.
    PLazyNode destination = target;
    while (stream.GetPosition() < stream.GetSize()) {
      PLazyNode node = targetTree->LoadNodeFromStream(&stream, StreamVersion, destination, mode, stream.GetSize());
      DoNodeMoved(node);
      if (mode == amAddChildFirst || mode == amInsertAfter) {
        destination = node;
        mode = amInsertAfter;
      }
    }
  } catch (...) {
    targetTree->EndUpdate();
    throw;
  }
  targetTree->EndUpdate();
  BeginUpdate();
  try {
    if (childrenOnly)
      DeleteChildren(source, false);
    else
      DeleteNode(source);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
