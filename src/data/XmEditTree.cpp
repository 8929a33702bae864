// The piece tree of the edit stream: a top-down red-black tree whose nodes
// hold their start relative to their parent.
#include <cstring>
#include <new>
#include <string>

#include "data/XmStreams.h"

namespace {

bool IsRed(const TEditPiece* p) { return p && p->Red; }

TEditPiece*& Link(TEditPiece* p, int dir) { return dir ? p->Right : p->Left; }

// Lifts N's child on side !dir; every start stays where it was.
TEditPiece* Single(TEditPiece* n, int dir) {
  TEditPiece* c = Link(n, !dir);
  int64_t a = c->Offset;
  c->Offset = n->Offset + a;
  n->Offset = -a;
  TEditPiece* g = Link(c, dir);
  Link(n, !dir) = g;
  if (g) g->Offset += a;
  Link(c, dir) = n;
  n->Red = 1;
  c->Red = 0;
  return c;
}

TEditPiece* Double(TEditPiece* n, int dir) {
  Link(n, !dir) = Single(Link(n, !dir), !dir);
  return Single(n, dir);
}

// Reads as zeros wherever it is read; it keeps no position, so one object
// serves every edit stream.
class TZeroSource : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(count));
    return count;
  }
  // Edits never write through a piece's source (a written piece is made
  // inline first); a stray write fails as a short one.
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin) override { return offset; }
  int64_t GetSize() override { return INT64_MAX; }
};

}  // namespace

TStream* TEditTree::ZeroSource() {
  static TZeroSource zeros;
  return &zeros;
}

TEditPiece* TEditTree::NewPiece(int64_t length, TStream* source, int64_t sourceOffset) {
  size_t extra = source ? 0 : static_cast<size_t>(length);
  void* mem = ::operator new(sizeof(TEditPiece) + extra, std::nothrow);
  if (!mem) throw EOutOfMemory(L"Out of memory");
  auto* p = new (mem) TEditPiece();
  // Zeroed, so that no stale memory can reach a saved file if a write into
  // the piece stops early.
  if (extra) std::memset(p->Data(), 0, extra);
  p->Length = length;
  p->Source = source;
  p->SourceOffset = source ? sourceOffset : 0;
  return p;
}

void TEditTree::FreePiece(TEditPiece* p) {
  p->~TEditPiece();
  ::operator delete(p);
}

void TPieceRun::Append(TEditPiece* piece) {
  piece->Left = piece->Right = nullptr;
  (Last ? Last->Right : First) = piece;
  Last = piece;
  Length += piece->Length;
}

TEditPiece* TPieceRun::TakeFirst() {
  TEditPiece* piece = First;
  if (!piece) return nullptr;
  First = piece->Right;
  if (!First) Last = nullptr;
  piece->Right = nullptr;
  Length -= piece->Length;
  return piece;
}

void TPieceRun::Free() {
  while (TEditPiece* piece = TakeFirst()) TEditTree::FreePiece(piece);
}

TEditPiece* TEditTree::FindPiece(int64_t position, int64_t* offsetInPiece, TEditPiece** parent) const {
  TEditPiece* par = nullptr;
  TEditPiece* n = root_;
  int64_t start = 0;
  while (n) {
    start += n->Offset;
    if (position < start) {
      par = n;
      n = n->Left;
    } else if (position < start + n->Length) {
      if (offsetInPiece) *offsetInPiece = position - start;
      if (parent) *parent = par;
      return n;
    } else {
      par = n;
      n = n->Right;
    }
  }
  return nullptr;
}

void TEditTree::Shift(int64_t threshold, int64_t delta) {
  // Nodes starting at or after threshold move; a moved node carries its
  // subtree, so the walk only corrects where the path crosses threshold.
  bool shifted = false;
  int64_t start = 0;
  TEditPiece* n = root_;
  while (n) {
    start += n->Offset;  // the start as it was before this walk
    if (start >= threshold) {
      if (!shifted) {
        n->Offset += delta;
        shifted = true;
      }
      n = n->Left;
    } else {
      if (shifted) {
        n->Offset -= delta;
        shifted = false;
      }
      n = n->Right;
    }
    // Children's offsets are relative to the original start of n.
  }
}

TEditPiece* TEditTree::InsertPiece(int64_t position, int64_t length, TStream* source, int64_t sourceOffset,
                                   bool shift) {
  return InsertNode(position, NewPiece(length, source, sourceOffset), shift);
}

TEditPiece* TEditTree::InsertNode(int64_t position, TEditPiece* fresh, bool shift) {
  fresh->Left = fresh->Right = nullptr;
  if (shift) Shift(position, fresh->Length);
  ++count_;
  if (!root_) {
    fresh->Offset = position;
    fresh->Red = 0;
    root_ = fresh;
    return fresh;
  }
  TEditPiece head{};
  TEditPiece *g = nullptr, *t = &head, *p = nullptr, *q = root_;
  head.Right = root_;
  int dir = 0, last = 0;
  int64_t startQ = root_->Offset, startP = 0;
  bool placed = false;
  for (;;) {
    if (!q) {
      q = fresh;
      q->Offset = position - startP;
      q->Red = 1;
      Link(p, dir) = q;
      startQ = position;
      placed = true;
    } else if (IsRed(q->Left) && IsRed(q->Right)) {
      q->Red = 1;
      q->Left->Red = 0;
      q->Right->Red = 0;
    }
    if (IsRed(q) && IsRed(p)) {
      int dir2 = t->Right == g;
      if (q == Link(p, last))
        Link(t, dir2) = Single(g, !last);
      else
        Link(t, dir2) = Double(g, !last);
    }
    if (placed) break;
    last = dir;
    dir = startQ < position;
    if (g) t = g;
    g = p;
    p = q;
    startP = startQ;
    q = Link(q, dir);
    if (q) startQ = startP + q->Offset;
  }
  root_ = head.Right;
  root_->Red = 0;
  return fresh;
}

int64_t TEditTree::DeletePiece(int64_t position) {
  TEditPiece* taken = TakePiece(position);
  if (!taken) return 0;
  const int64_t length = taken->Length;
  FreePiece(taken);
  return length;
}

TEditPiece* TEditTree::TakePiece(int64_t position) {
  if (!root_) return nullptr;
  TEditPiece head{};
  TEditPiece *q = &head, *p = nullptr, *g = nullptr, *f = nullptr;
  head.Right = root_;
  int dir = 1;
  int64_t startQ = 0;  // head starts at 0, so the root's offset is its start
  while (Link(q, dir)) {
    int last = dir;
    g = p;
    p = q;
    q = Link(q, dir);
    startQ += q->Offset;
    dir = startQ < position;
    if (startQ == position) f = q;
    if (!IsRed(q) && !IsRed(Link(q, dir))) {
      if (IsRed(Link(q, !dir))) {
        p = Link(p, last) = Single(q, dir);
      } else {
        TEditPiece* s = Link(p, !last);
        if (s) {
          if (!IsRed(Link(s, !last)) && !IsRed(Link(s, last))) {
            p->Red = 0;
            s->Red = 1;
            q->Red = 1;
          } else {
            int dir2 = g->Right == p;
            if (IsRed(Link(s, last)))
              Link(g, dir2) = Double(p, last);
            else if (IsRed(Link(s, !last)))
              Link(g, dir2) = Single(p, last);
            TEditPiece* r = Link(g, dir2);
            q->Red = r->Red = 1;
            r->Left->Red = 0;
            r->Right->Red = 0;
          }
        }
      }
    }
  }
  TEditPiece* taken = nullptr;
  if (f) {
    // q is the last node reached: f itself or f's in-order predecessor.
    TEditPiece* child = q->Left ? q->Left : q->Right;
    if (child) child->Offset += q->Offset;
    Link(p, p->Right == q) = child;
    if (q != f) {
      // q takes f's place in the tree.
      root_ = head.Right;
      TEditPiece* fParent = nullptr;
      int64_t fParentStart = 0;
      {
        TEditPiece* n = root_;
        int64_t s = 0;
        TEditPiece* par = nullptr;
        while (n) {
          s += n->Offset;
          if (n == f) break;
          par = n;
          fParentStart = s;
          n = position < s ? n->Left : n->Right;
        }
        fParent = par;
        if (!par) fParentStart = 0;
      }
      int64_t startL = startQ;
      q->Offset = startL - fParentStart;
      q->Red = f->Red;
      q->Left = f->Left;
      q->Right = f->Right;
      if (q->Left) q->Left->Offset = position + q->Left->Offset - startL;
      if (q->Right) q->Right->Offset = position + q->Right->Offset - startL;
      if (fParent)
        Link(fParent, fParent->Right == f) = q;
      else
        head.Right = q;
    }
    taken = f;
    --count_;
  }
  root_ = head.Right;
  if (root_) root_->Red = 0;
  if (!taken) return nullptr;
  Shift(position, -taken->Length);
  taken->Left = taken->Right = nullptr;
  taken->Offset = 0;
  return taken;
}

TEditPiece** TEditTree::LinkOf(TEditPiece* parent, TEditPiece* child) {
  if (!parent) return &root_;
  return parent->Left == child ? &parent->Left : &parent->Right;
}

TEditPiece* TEditTree::ReplaceNode(TEditPiece* old, TEditPiece* parent, TEditPiece* fresh) {
  fresh->Left = old->Left;
  fresh->Right = old->Right;
  fresh->Offset = old->Offset;
  fresh->Red = old->Red;
  *LinkOf(parent, old) = fresh;
  FreePiece(old);
  return fresh;
}

void TEditTree::SplitAt(int64_t position, bool keepInline) {
  int64_t k = 0;
  TEditPiece* parent = nullptr;
  TEditPiece* p = FindPiece(position, &k, &parent);
  if (!p || k == 0) return;
  if (!p->Source && keepInline) return;
  int64_t tail = p->Length - k;
  if (p->Source) {
    TStream* src = p->Source;
    int64_t so = p->SourceOffset + k;
    p->Length = k;
    InsertPiece(position, tail, src, so, false);
  } else {
    p->Length = k;
    TEditPiece* added;
    try {
      added = InsertPiece(position, tail, nullptr, 0, false);
    } catch (...) {
      p->Length = k + tail;
      throw;
    }
    // Nodes stay where they are in memory through rotations.
    std::memcpy(added->Data(), p->Data() + k, static_cast<size_t>(tail));
    TEditPiece* par = nullptr;
    FindPiece(position - 1, nullptr, &par);
    TEditPiece* head = NewPiece(k, nullptr, 0);
    std::memcpy(head->Data(), p->Data(), static_cast<size_t>(k));
    ReplaceNode(p, par, head);
  }
}

TEditPiece* TEditTree::MakeInline(TEditPiece* piece, TEditPiece* parent) {
  if (!piece->Source) return piece;
  return ReplaceNode(piece, parent, NewPiece(piece->Length, nullptr, 0));
}

TEditPiece* TEditTree::MakeBaseBacked(TEditPiece* piece, TEditPiece* parent, TStream* source, int64_t sourceOffset) {
  if (piece->Source == source || (piece->Source && !IsZeroPiece(piece) && source != ZeroSource())) return piece;
  return ReplaceNode(piece, parent, NewPiece(piece->Length, source, sourceOffset));
}

void TEditTree::Clear() {
  // Each left child is rotated up until a piece has none, which is freed
  // and its right child taken next: no stack, so a degenerate tree cannot
  // exhaust one, and freeing needs no memory (a layer freed because memory
  // ran out must not fail for want of it).
  TEditPiece* n = root_;
  while (n) {
    if (TEditPiece* left = n->Left) {
      n->Left = left->Right;
      left->Right = n;
      n = left;
    } else {
      TEditPiece* right = n->Right;
      FreePiece(n);
      n = right;
    }
  }
  root_ = nullptr;
  count_ = 0;
}

void TEditTree::ForEach(const std::function<bool(TEditPiece*, int64_t)>& f) const {
  std::vector<std::pair<TEditPiece*, int64_t>> stack;
  TEditPiece* n = root_;
  int64_t base = 0;
  while (n || !stack.empty()) {
    while (n) {
      int64_t s = base + n->Offset;
      stack.push_back({n, s});
      base = s;
      n = n->Left;
    }
    auto [top, s] = stack.back();
    stack.pop_back();
    if (!f(top, s)) return;
    base = s;
    n = top->Right;
  }
}

int TEditTree::Height() const {
  struct Rec {
    static int H(const TEditPiece* n) { return n ? 1 + std::max(H(n->Left), H(n->Right)) : 0; }
  };
  return Rec::H(root_);
}

std::string TEditTree::CheckInvariants(int64_t expectedSize) const {
  std::string err;
  if (root_ && root_->Red) return "red root";
  // Red-black rules, recursively (depth is logarithmic when sound; a broken
  // tree is caught by the black-height check long before the stack matters).
  struct Rec {
    std::string* err;
    int Black(const TEditPiece* n) {
      if (!n) return 1;
      if (n->Red && (IsRed(n->Left) || IsRed(n->Right))) *err = "red node with red child";
      int l = Black(n->Left), r = Black(n->Right);
      if (l != r) *err = "unequal black heights";
      return l + (n->Red ? 0 : 1);
    }
  } rec{&err};
  rec.Black(root_);
  if (!err.empty()) return err;
  int64_t expect = 0;
  int64_t lastBaseEnd = -1;
  ForEach([&](TEditPiece* p, int64_t s) {
    if (s != expect) {
      err = "piece at " + std::to_string(s) + " expected at " + std::to_string(expect);
      return false;
    }
    if (p->Length <= 0) {
      err = "empty piece at " + std::to_string(s);
      return false;
    }
    if (p->Source && !IsZeroPiece(p)) {
      if (p->SourceOffset < lastBaseEnd) {
        err = "base ranges out of order at " + std::to_string(s);
        return false;
      }
      lastBaseEnd = p->SourceOffset + p->Length;
    }
    expect += p->Length;
    return true;
  });
  if (err.empty() && expect != expectedSize)
    err = "pieces cover " + std::to_string(expect) + " bytes, size " + std::to_string(expectedSize);
  return err;
}
