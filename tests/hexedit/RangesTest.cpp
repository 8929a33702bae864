// Coloured ranges: placing, inserting and deleting, with the resulting lists
// worked out by hand. A range is named by its foreground colour so tests can
// tell which format survived where.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hexedit/XmHexEditRanges.h"

namespace {

struct R {
  int64_t start, length;
  TRangeColor fore;  // RangeColorNone for a plain range
  bool operator==(const R&) const = default;
};

std::ostream& operator<<(std::ostream& os, const R& r) {
  return os << "(" << r.start << "," << r.length << "," << std::hex << r.fore << std::dec << ")";
}

constexpr TRangeColor N = RangeColorNone, A = 0xA, B = 0xB, X = 0x99;

struct Ranges {
  int64_t size;
  TFormats formats{[this] { return size; }};
  explicit Ranges(int64_t dataSize) : size(dataSize) { formats.Reset(); }

  std::vector<R> List() const {
    std::vector<R> out;
    for (int i = 0; i < formats.Count(); ++i) {
      const TFormat* f = formats.GetItem(i);
      out.push_back({f->GetStartOffset(), f->GetLength(), f->GetAttributes()->ForeColor()});
    }
    return out;
  }
  // The list lies in offset order without gaps or overlaps and covers the data.
  void ExpectCovers() const {
    int64_t next = 0;
    for (const R& r : List()) {
      EXPECT_EQ(r.start, next) << "gap or overlap";
      next = r.start + r.length;
    }
    EXPECT_EQ(next, size);
  }
  int Set(int64_t start, int64_t length, TRangeColor fore) {
    auto f = std::make_unique<TFormat>(start, length, nullptr);
    f->GetAttributes()->SetForeColor(fore);
    int index = formats.SetFormat(f);
    EXPECT_EQ(index < 0, f != nullptr) << "ownership must move exactly when taken";
    return index;
  }
  int Insert(int64_t start, int64_t length, TRangeColor fore) {
    auto f = std::make_unique<TFormat>(start, length, nullptr);
    f->GetAttributes()->SetForeColor(fore);
    int index = formats.InsertFormat(f);
    EXPECT_EQ(index < 0, f != nullptr);
    return index;
  }
};

// 100 bytes: [0,10) plain, [10,30) A, [30,100) plain.
void Prepare(Ranges& r) { ASSERT_EQ(r.Set(10, 20, A), 1); }

TEST(RangesTest, NewListCoversTheData) {
  Ranges r{100};
  EXPECT_EQ(r.List(), (std::vector<R>{{0, 100, N}}));
  EXPECT_FALSE(r.formats.IsEmpty());
  EXPECT_TRUE(r.formats.GetItem(0)->OwnsAttributes());
  EXPECT_TRUE(r.formats.GetItem(0)->GetAttributes()->IsDefault());
  Ranges e{0};
  EXPECT_EQ(e.List(), (std::vector<R>{{0, 0, N}}));
  EXPECT_TRUE(e.formats.IsEmpty());
  EXPECT_THROW(r.formats.GetItem(1), EListError);
  EXPECT_THROW(r.formats.GetItem(-1), EListError);
}

TEST(RangesTest, FindFormatByOffset) {
  Ranges r{100};
  Prepare(r);
  struct Case { int64_t offset; bool found; int index; };
  const Case cases[] = {{0, true, 0},  {9, true, 0},   {10, true, 1},   {29, true, 1},    {30, true, 2},
                        {99, true, 2}, {100, true, 2}, {101, false, -1}, {-1, false, -1}};
  for (const Case& c : cases) {
    int index = -7;
    EXPECT_EQ(r.formats.FindFormatByOffset(c.offset, index), c.found) << c.offset;
    EXPECT_EQ(index, c.index) << c.offset;
  }
  Ranges e{0};
  for (int64_t offset : {0, 1, 50}) {
    int index = -7;
    EXPECT_TRUE(e.formats.FindFormatByOffset(offset, index));
    EXPECT_EQ(index, 0);
  }
}

TEST(RangesTest, SplitAtOnlyInsideAFormat) {
  struct Case { int64_t offset; std::vector<R> expected; };
  const Case cases[] = {
      {0, {{0, 10, N}, {10, 20, A}, {30, 70, N}}},
      {10, {{0, 10, N}, {10, 20, A}, {30, 70, N}}},
      {15, {{0, 10, N}, {10, 5, A}, {15, 15, A}, {30, 70, N}}},
      {99, {{0, 10, N}, {10, 20, A}, {30, 69, N}, {99, 1, N}}},
      {100, {{0, 10, N}, {10, 20, A}, {30, 70, N}}},
      {250, {{0, 10, N}, {10, 20, A}, {30, 70, N}}},
  };
  for (const Case& c : cases) {
    Ranges r{100};
    Prepare(r);
    r.formats.SplitAt(c.offset);
    EXPECT_EQ(r.List(), c.expected) << c.offset;
    r.ExpectCovers();
  }
  // The split-off part has attribute values of its own, not the same object.
  Ranges r{100};
  Prepare(r);
  r.formats.SplitAt(15);
  EXPECT_NE(r.formats.GetItem(1)->GetAttributes(), r.formats.GetItem(2)->GetAttributes());
  EXPECT_TRUE(r.formats.GetItem(2)->OwnsAttributes());
}

TEST(RangesTest, SetFormatReplacesWhatLiesUnderIt) {
  struct Case { int64_t start, length; int index; std::vector<R> expected; };
  const std::vector<R> unchanged{{0, 10, N}, {10, 20, A}, {30, 70, N}};
  const Case cases[] = {
      {40, 10, 3, {{0, 10, N}, {10, 20, A}, {30, 10, N}, {40, 10, B}, {50, 50, N}}},
      {20, 40, 2, {{0, 10, N}, {10, 10, A}, {20, 40, B}, {60, 40, N}}},
      {5, 10, 1, {{0, 5, N}, {5, 10, B}, {15, 15, A}, {30, 70, N}}},
      {10, 20, 1, {{0, 10, N}, {10, 20, B}, {30, 70, N}}},
      {0, 100, 0, {{0, 100, B}}},
      {5, 95, 1, {{0, 5, N}, {5, 95, B}}},  // ends at the data size
      {20, 80, 2, {{0, 10, N}, {10, 10, A}, {20, 80, B}}},
      {90, 10, 3, {{0, 10, N}, {10, 20, A}, {30, 60, N}, {90, 10, B}}},
      {0, 1, 0, {{0, 1, B}, {1, 9, N}, {10, 20, A}, {30, 70, N}}},
      // refused: past the end, negative start or length, empty range
      {95, 10, -1, unchanged},
      {100, 1, -1, unchanged},
      {-1, 5, -1, unchanged},
      {10, -5, -1, unchanged},
      {50, 0, -1, unchanged},
      {100, 0, -1, unchanged},
      {0, INT64_MAX, -1, unchanged},
  };
  for (const Case& c : cases) {
    Ranges r{100};
    Prepare(r);
    EXPECT_EQ(r.Set(c.start, c.length, B), c.index) << c.start << "+" << c.length;
    EXPECT_EQ(r.List(), c.expected) << c.start << "+" << c.length;
    r.ExpectCovers();
  }
  std::unique_ptr<TFormat> none;
  Ranges r{100};
  EXPECT_EQ(r.formats.SetFormat(none), -1);
  // Empty data: the one empty format may be replaced by another.
  Ranges e{0};
  EXPECT_EQ(e.Set(0, 0, B), 0);
  EXPECT_EQ(e.List(), (std::vector<R>{{0, 0, B}}));
  EXPECT_EQ(e.Set(0, 1, B), -1);
}

TEST(RangesTest, InsertFormatMovesLaterFormats) {
  // Each case inserts 5 bytes (the data grows to 105 first) into the prepared list.
  struct Case { int64_t start; int index; std::vector<R> expected; };
  const Case cases[] = {
      {0, 0, {{0, 5, X}, {5, 10, N}, {15, 20, A}, {35, 70, N}}},
      {10, 1, {{0, 10, N}, {10, 5, X}, {15, 20, A}, {35, 70, N}}},
      {15, 2, {{0, 10, N}, {10, 5, A}, {15, 5, X}, {20, 15, A}, {35, 70, N}}},
      {30, 2, {{0, 10, N}, {10, 20, A}, {30, 5, X}, {35, 70, N}}},
      {99, 3, {{0, 10, N}, {10, 20, A}, {30, 69, N}, {99, 5, X}, {104, 1, N}}},
      {100, 3, {{0, 10, N}, {10, 20, A}, {30, 70, N}, {100, 5, X}}},  // an append
  };
  for (const Case& c : cases) {
    Ranges r{100};
    Prepare(r);
    r.size = 105;
    EXPECT_EQ(r.Insert(c.start, 5, X), c.index) << c.start;
    EXPECT_EQ(r.List(), c.expected) << c.start;
    r.ExpectCovers();
  }
  // Refused: beyond the new size, empty, negative; the list stays as it was.
  const std::vector<R> unchanged{{0, 10, N}, {10, 20, A}, {30, 70, N}};
  Ranges r{100};
  Prepare(r);
  r.size = 105;
  EXPECT_EQ(r.Insert(101, 5, X), -1);
  EXPECT_EQ(r.Insert(10, 0, X), -1);
  EXPECT_EQ(r.Insert(-1, 5, X), -1);
  // Bytes cannot have been inserted beyond the old end: that would leave a gap.
  r.size = 110;
  EXPECT_EQ(r.Insert(101, 5, X), -1);
  r.size = 105;
  std::unique_ptr<TFormat> none;
  EXPECT_EQ(r.formats.InsertFormat(none), -1);
  EXPECT_EQ(r.List(), unchanged);
  // Into empty data: the empty format makes way for the inserted bytes.
  Ranges e{0};
  e.size = 3;
  EXPECT_EQ(e.Insert(0, 3, X), 0);
  EXPECT_EQ(e.List(), (std::vector<R>{{0, 3, X}}));
}

TEST(RangesTest, DeleteRangeRemovesAndMovesFormats) {
  // Each case deletes First..Last of the prepared 100 bytes; the data then
  // shrinks, and the list must cover the new size.
  struct Case { int64_t first, last; std::vector<R> expected; };
  const Case cases[] = {
      {5, 14, {{0, 5, N}, {5, 15, A}, {20, 70, N}}},
      {10, 29, {{0, 10, N}, {10, 70, N}}},
      {12, 12, {{0, 10, N}, {10, 2, A}, {12, 17, A}, {29, 70, N}}},
      {0, 9, {{0, 20, A}, {20, 70, N}}},
      {90, 99, {{0, 10, N}, {10, 20, A}, {30, 60, N}}},
      {25, 40, {{0, 10, N}, {10, 15, A}, {25, 59, N}}},
      {0, 99, {{0, 0, N}}},
  };
  for (const Case& c : cases) {
    Ranges r{100};
    Prepare(r);
    r.formats.DeleteRange(c.first, c.last);
    r.size -= c.last - c.first + 1;
    EXPECT_EQ(r.List(), c.expected) << c.first << ".." << c.last;
    r.ExpectCovers();
  }
  struct Bad { int64_t first, last; };
  for (const Bad& b : {Bad{-1, 3}, Bad{50, 100}, Bad{20, 10}}) {
    Ranges r{100};
    Prepare(r);
    r.formats.DeleteRange(b.first, b.last);
    EXPECT_EQ(r.List(), (std::vector<R>{{0, 10, N}, {10, 20, A}, {30, 70, N}})) << b.first << ".." << b.last;
  }
  Ranges r{100};
  Prepare(r);
  r.formats.DeleteRange(0, 99);
  r.size = 0;
  EXPECT_TRUE(r.formats.IsEmpty());
}

TEST(RangesTest, AttributesTellRealChangesOnly) {
  TAttributes a;
  int changes = 0;
  TObject* sender = nullptr;
  a.SetOnChange([&](TObject* s) {
    ++changes;
    sender = s;
  });
  EXPECT_TRUE(a.IsDefault());
  EXPECT_FALSE(a.IsBackColorStored() || a.IsForeColorStored() || a.IsStyleStored());
  a.SetBackColor(RangeColorNone);
  a.SetForeColor(RangeColorNone);
  a.SetStyle(0);
  EXPECT_EQ(changes, 0);
  a.SetBackColor(0x00FF00);
  a.SetForeColor(0x0000FF);
  a.SetStyle(1);
  a.SetStyle(1);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(sender, &a);
  EXPECT_FALSE(a.IsDefault());
  EXPECT_TRUE(a.IsBackColorStored() && a.IsForeColorStored() && a.IsStyleStored());

  TAttributes b(0x00FF00, 0x0000FF, 1);
  EXPECT_TRUE(a.SameAs(&b));
  EXPECT_FALSE(a.SameAs(nullptr));
  b.SetStyle(2);
  EXPECT_FALSE(a.SameAs(&b));
  changes = 0;
  a.Assign(b);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(a.SameAs(&b));

  TModifiedAttributes m;
  EXPECT_EQ(m.ForeColor(), RangeColorRed);
  EXPECT_EQ(m.BackColor(), RangeColorNone);
  EXPECT_FALSE(m.IsForeColorStored());
  EXPECT_FALSE(m.IsDefault());
  m.SetForeColor(RangeColorNone);
  EXPECT_TRUE(m.IsForeColorStored());
}

TEST(RangesTest, AttributesEqualByValueOtherObjectsByIdentity) {
  TAttributes a(0x10, 0x20, 1), same(0x10, 0x20, 1), other(0x10, 0x20, 2);
  TModifiedAttributes modified;
  TAttributes red(RangeColorNone, RangeColorRed, 0);
  TFormat format;
  struct Case {
    const TAttributes& Left;
    const TObject* Right;
    bool Equal;
  } cases[] = {
      {a, &a, true},      {a, &same, true},       {a, &other, false}, {a, nullptr, false},
      {a, &format, false}, {red, &modified, true}, {modified, &red, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Left.Equals(c.Right), c.Equal);
}

// Random edits against a byte-by-byte model: after each step the list must
// cover the data without gaps or overlaps and colour every byte as the model does.
TEST(RangesTest, RandomEditsKeepTheListInStepWithAByteModel) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  Ranges r{40};
  std::vector<TRangeColor> model(40, N);
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    const TRangeColor colour = 0x100 + static_cast<TRangeColor>(step);
    const int64_t size = r.size;
    switch (next(3)) {
      case 0: {  // colour a range
        if (size == 0) break;
        const int64_t start = next(static_cast<uint32_t>(size)), length = 1 + next(static_cast<uint32_t>(size - start));
        ASSERT_GE(r.Set(start, length, colour), 0);
        std::fill(model.begin() + start, model.begin() + start + length, colour);
        break;
      }
      case 1: {  // insert bytes
        if (size > 200) break;
        const int64_t start = next(static_cast<uint32_t>(size + 1)), length = 1 + next(8);
        r.size += length;
        ASSERT_GE(r.Insert(start, length, colour), 0);
        model.insert(model.begin() + start, static_cast<size_t>(length), colour);
        break;
      }
      default: {  // delete bytes
        if (size == 0) break;
        const int64_t first = next(static_cast<uint32_t>(size)), last = first + next(static_cast<uint32_t>(std::min<int64_t>(size - first, 12)));
        r.formats.DeleteRange(first, last);
        r.size -= last - first + 1;
        model.erase(model.begin() + first, model.begin() + last + 1);
        break;
      }
    }
    r.ExpectCovers();
    std::vector<TRangeColor> colours;
    for (const R& item : r.List()) colours.insert(colours.end(), static_cast<size_t>(item.length), item.fore);
    ASSERT_EQ(colours, model);
    if (r.size == 0) {
      ASSERT_TRUE(r.formats.IsEmpty());
    }
  }
}

// The list as plain records, edited the obvious way: what TFormats must
// answer after any sequence of edits, index for index.
struct Model {
  int64_t size;
  std::vector<R> items;
  explicit Model(int64_t dataSize) : size(dataSize), items{{0, dataSize, N}} {}

  int Find(int64_t offset) const {
    if (items.size() == 1 && items[0].length == 0) return 0;
    if (offset == size) return static_cast<int>(items.size()) - 1;
    for (size_t i = 0; i < items.size(); ++i)
      if (offset >= items[i].start && offset < items[i].start + items[i].length) return static_cast<int>(i);
    return -1;
  }
  void Split(int64_t offset) {
    const int i = Find(offset);
    if (i < 0) return;
    R& r = items[static_cast<size_t>(i)];
    if (offset <= r.start || offset >= r.start + r.length) return;
    const R tail{offset, r.start + r.length - offset, r.fore};
    r.length = offset - r.start;
    items.insert(items.begin() + i + 1, tail);
  }
  void Move(size_t from, int64_t delta) {
    for (size_t i = from; i < items.size(); ++i) items[i].start += delta;
  }
  int Set(int64_t start, int64_t length, TRangeColor fore) {
    Split(start);
    Split(start + length);
    const int first = Find(start);
    size_t end = static_cast<size_t>(first);
    while (end < items.size() && items[end].start < start + length) ++end;
    items.erase(items.begin() + first, items.begin() + static_cast<std::ptrdiff_t>(end));
    items.insert(items.begin() + first, R{start, length, fore});
    return first;
  }
  // Size is already the new one.
  int Insert(int64_t start, int64_t length, TRangeColor fore) {
    const int64_t covered = items.back().start + items.back().length;
    int index;
    if (start == covered) {
      if (items.size() == 1 && items[0].length == 0) items.clear();
      index = static_cast<int>(items.size());
    } else {
      Split(start);
      index = Find(start);
    }
    items.insert(items.begin() + index, R{start, length, fore});
    Move(static_cast<size_t>(index) + 1, length);
    return index;
  }
  // Size is still the old one.
  void Delete(int64_t first, int64_t last) {
    Split(first);
    Split(last + 1);
    const size_t from = static_cast<size_t>(Find(first));
    size_t end = from;
    while (end < items.size() && items[end].start + items[end].length - 1 <= last) ++end;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(end));
    Move(from, -(last - first + 1));
    if (items.empty()) items.push_back({0, 0, N});
  }
};

// Long sequences of splits, insertions, deletions and placed ranges, each
// step checked against the model: in the order a replace of every hit and
// its undo make them (forwards, then backwards), as a walk that edits near
// the last edit, and anywhere at random. The edit point of the list moves
// with every pattern; the lists grow to hundreds of formats.
TEST(RangesTest, EditSequencesMatchAPlainModelStepByStep) {
  enum TPattern { pReplaceThenUndo, pNearbyWalk, pAnywhere };
  struct Case {
    const char* name;
    TPattern pattern;
    uint32_t seed;
  };
  const Case cases[] = {
      {"replace every hit, then undo it", pReplaceThenUndo, 1},
      {"edits near the last one", pNearbyWalk, 77},
      {"edits near the last one, other seed", pNearbyWalk, 4242},
      {"edits anywhere", pAnywhere, 9001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t seed = c.seed;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    Ranges r{3000};
    Model m{3000};
    int step = 0;
    TRangeColor colour = 0x1000;
    auto check = [&]() {
      const std::vector<R> list = r.List();
      ASSERT_EQ(list, m.items) << "step " << step;
      int64_t covered = 0;
      for (const R& item : list) covered = item.start == covered ? covered + item.length : -1;
      ASSERT_EQ(covered, m.size) << "gap or overlap at step " << step;
      // Lookups at both ends of a few formats, through the moved part too.
      for (int k = 0; k < 4 && m.size > 0; ++k) {
        const int64_t offset = next(static_cast<uint32_t>(m.size + 1));
        int index = -7;
        ASSERT_TRUE(r.formats.FindFormatByOffset(offset, index)) << offset;
        ASSERT_EQ(index, m.Find(offset)) << "step " << step << " offset " << offset;
      }
    };
    auto insert = [&](int64_t start, int64_t length) {
      ++colour;
      r.size += length;
      m.size += length;
      ASSERT_EQ(r.Insert(start, length, colour), m.Insert(start, length, colour));
    };
    auto erase = [&](int64_t first, int64_t last) {
      r.formats.DeleteRange(first, last);
      m.Delete(first, last);
      r.size -= last - first + 1;
      m.size -= last - first + 1;
    };
    auto set = [&](int64_t start, int64_t length) {
      ++colour;
      ASSERT_EQ(r.Set(start, length, colour), m.Set(start, length, colour));
    };
    auto split = [&](int64_t offset) {
      r.formats.SplitAt(offset);
      m.Split(offset);
    };
    if (c.pattern == pReplaceThenUndo) {
      // 2 bytes by 3 at every 10th byte, then the records replayed backwards.
      std::vector<int64_t> hits;
      for (int64_t p = 4; p + 2 <= m.size; p += 11) {
        erase(p, p + 1);
        insert(p, 3);
        hits.push_back(p);
        ++step;
        check();
        if (HasFatalFailure()) return;
      }
      for (auto p = hits.rbegin(); p != hits.rend(); ++p) {
        erase(*p, *p + 2);
        check();
        insert(*p, 2);
        ++step;
        check();
        if (HasFatalFailure()) return;
      }
      EXPECT_EQ(r.size, 3000);
      continue;
    }
    int64_t at = m.size / 2;
    for (step = 0; step < 1000; ++step) {
      if (c.pattern == pNearbyWalk) {
        at = std::clamp<int64_t>(at + static_cast<int64_t>(next(41)) - 20, 0, m.size);
      } else {
        at = next(static_cast<uint32_t>(m.size + 1));
      }
      const int64_t room = m.size - at;
      switch (next(4)) {
        case 0:
          insert(at, 1 + next(6));
          break;
        case 1:
          if (room > 0) erase(at, at + next(static_cast<uint32_t>(std::min<int64_t>(room, 5))));
          break;
        case 2:
          if (room > 0) set(at, 1 + next(static_cast<uint32_t>(std::min<int64_t>(room, 9))));
          break;
        default:
          split(at);
          break;
      }
      check();
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(r.formats.Count(), 150) << "the sequence should build a long list";
  }
}

// A format fetched once keeps answering its place while edits before it move it.
TEST(RangesTest, AFetchedFormatFollowsEditsBeforeIt) {
  Ranges r{100};
  Prepare(r);
  const TFormat* a = r.formats.GetItem(1);
  const TFormat* last = r.formats.GetItem(2);
  r.size = 104;
  ASSERT_EQ(r.Insert(5, 4, X), 1);
  EXPECT_EQ(a->GetStartOffset(), 14);
  EXPECT_EQ(last->GetStartOffset(), 34);
  r.formats.DeleteRange(0, 2);
  r.size = 101;
  EXPECT_EQ(a->GetStartOffset(), 11);
  EXPECT_EQ(last->GetStartOffset(), 31);
  // Setting a start answers that start, wherever the format lies in the list.
  TFormat* moved = r.formats.GetItem(4);
  moved->SetStartOffset(40);
  EXPECT_EQ(moved->GetStartOffset(), 40);
  moved->SetStartOffset(31);
  r.formats.SplitAt(1);
  EXPECT_EQ(a->GetStartOffset(), 11);
  EXPECT_EQ(r.List(), (std::vector<R>{{0, 1, N}, {1, 1, N}, {2, 4, X}, {6, 5, N}, {11, 20, A}, {31, 70, N}}));
}

TEST(RangesTest, FormatSharesOrOwnsAttributes) {
  TModifiedAttributes shared;
  {
    TFormat f(4, 8, &shared);
    EXPECT_FALSE(f.OwnsAttributes());
    EXPECT_EQ(f.GetAttributes(), &shared);
    // Assign copies values into its own object; the shared one is untouched.
    TFormat g;
    g.Assign(f);
    EXPECT_EQ(g.GetStartOffset(), 4);
    EXPECT_EQ(g.GetLength(), 8);
    EXPECT_NE(g.GetAttributes(), &shared);
    EXPECT_TRUE(g.GetAttributes()->SameAs(&shared));
    g.GetAttributes()->SetForeColor(0x123456);
    EXPECT_EQ(shared.ForeColor(), RangeColorRed);
    // Assigning into a sharing format makes it own a copy rather than change the shared object.
    f.Assign(g);
    EXPECT_TRUE(f.OwnsAttributes());
    EXPECT_EQ(shared.ForeColor(), RangeColorRed);
    EXPECT_EQ(f.GetAttributes()->ForeColor(), 0x123456);
  }
  // A list holding a sharing format frees the format, never the shared attributes.
  {
    Ranges r{10};
    auto f = std::make_unique<TFormat>(2, 3, &shared);
    EXPECT_EQ(r.formats.SetFormat(f), 1);
    EXPECT_EQ(r.formats.GetItem(1)->GetAttributes(), &shared);
  }
  EXPECT_EQ(shared.ForeColor(), RangeColorRed);
}

}  // namespace
