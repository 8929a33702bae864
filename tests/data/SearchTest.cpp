#include <gtest/gtest.h>

#include <random>

#include "TestStreams.h"

namespace {

struct Doc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  explicit Doc(std::vector<uint8_t> content)
      : bytes(std::make_shared<std::vector<uint8_t>>(std::move(content))), base(new TTestBase(bytes)) {
    edit = std::make_unique<TEditStream>(base, eaRead | eaWrite | eaResize);
  }
};

std::vector<uint8_t> Noise(size_t n, unsigned seed = 1) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  // Lower-case letters only, so no pattern below occurs by chance.
  for (auto& b : v) b = static_cast<uint8_t>('a' + rng() % 26);
  return v;
}

// A map where bytes b and b + 0x80 show the same character: the scan then
// has to go through the shift table instead of looking for the key byte.
TCharMap FoldedHighHalf() {
  TCharMap m;
  for (int b = 0; b < 256; ++b) m[static_cast<size_t>(b)] = static_cast<wchar_t>(b & 0x7F);
  return m;
}

// All matches, as search-all reports them.
std::vector<int64_t> FindAll(TStreamSearcher& s, TLockableStream* stream, bool backward, int64_t start) {
  std::vector<int64_t> hits;
  s.SetStream(stream);
  s.SetBackward(backward);
  s.SetOnFound([&](TStreamSearchResult& r, int64_t&) { return hits.push_back(r.Position), true; });
  TStreamSearchResult r;
  s.FindFirst(r, start);
  return hits;
}

TEST(StreamSearcher, CaseFoldingThroughACharacterMap) {
  Doc d(Bytes("xxABCxxaBcxxabd"));
  TStreamSearcher s;
  TCharMap mac;
  TControlChars ctl;
  GetBuiltInMacCharMap(mac, ctl);
  s.SetCharMap(mac);
  s.SetCaseSensitive(false);
  s.SetPattern(Bytes("abc"));
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{2, 7}));
  // Folding changed the searcher's map; the caller hands it the map again.
  s.SetCaseSensitive(true);
  s.SetCharMap(mac);
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{}));

  TStreamSearcher identity;
  identity.SetCaseSensitive(false);
  identity.SetPattern(Bytes("abc"));
  TStreamSearchResult r;
  identity.SetStream(d.edit.get());
  EXPECT_THROW(identity.FindFirst(r, 0), EAssertionFailed);
}

TEST(StreamSearcher, NonOverlappingMatchesInBothDirections) {
  struct Case {
    std::string data, pattern;
    bool backward;
    int64_t start;
    std::vector<int64_t> expect;
  } cases[] = {
      {"aaaa", "aa", false, 0, {0, 2}},
      {"aaaa", "aa", true, 4, {2, 0}},
      {"abcabc", "c", false, 0, {2, 5}},
      {"abcabc", "c", true, 6, {5, 2}},
      {"abcabc", "abc", true, 5, {0}},
      {"abcabc", "abc", false, 1, {3}},
      {"ab", "abc", false, 0, {}},
      {"", "a", false, 0, {}},
  };
  for (bool folded : {false, true})
    for (const Case& c : cases) {
      Doc d(Bytes(c.data));
      TStreamSearcher s;
      if (folded) s.SetCharMap(FoldedHighHalf());
      s.SetPattern(Bytes(c.pattern));
      EXPECT_EQ(FindAll(s, d.edit.get(), c.backward, c.start), c.expect)
          << c.data << " / " << c.pattern << " " << c.backward << " folded " << folded;
    }
}

TEST(StreamSearcher, MatchesAcrossBlockBoundariesAndPatternsLongerThanABlock) {
  struct Case {
    int64_t at;
    size_t length;
  } cases[] = {{131070, 6}, {131072 - 1, 2}, {262140, 16}, {1000, 200000}, {70000, 140000}};
  for (const Case& c : cases) {
    auto data = Noise(600000);
    std::vector<uint8_t> pattern(c.length);
    std::mt19937 rng(static_cast<unsigned>(c.length));
    for (auto& b : pattern) b = static_cast<uint8_t>('A' + rng() % 26);
    std::copy(pattern.begin(), pattern.end(), data.begin() + c.at);
    std::copy(pattern.begin(), pattern.end(), data.end() - static_cast<long>(c.length) - 3);
    int64_t second = 600000 - static_cast<int64_t>(c.length) - 3;
    Doc d(data);
    for (bool folded : {false, true}) {
      TStreamSearcher s;
      if (folded) s.SetCharMap(FoldedHighHalf());
      s.SetPattern(pattern);
      EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{c.at, second}))
          << c.at << "+" << c.length << " folded " << folded;
      EXPECT_EQ(FindAll(s, d.edit.get(), true, 600000), (std::vector<int64_t>{second, c.at}))
          << c.at << "+" << c.length << " folded " << folded;
    }
  }
}

TEST(StreamSearcher, UnaccessibleRangesAreSkippedAndNeverSpanned) {
  auto data = Noise(400000);
  auto put = [&](int64_t at) { std::copy_n("NEEDLE", 6, data.begin() + at); };
  put(1000);
  put(199997);  // straddles the start of the hole
  put(250000);  // inside the hole
  put(299998);  // straddles its end
  put(350000);
  Doc d(data);
  d.base->Holes = {{200000, 100000}};
  TStreamSearcher s;
  s.SetPattern(Bytes("NEEDLE"));
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{1000, 350000}));
  EXPECT_EQ(FindAll(s, d.edit.get(), true, 400000), (std::vector<int64_t>{350000, 1000}));
}

TEST(StreamSearcher, DirtySearcherFindsNothingButEndsTheRun) {
  Doc d(Bytes("abcabc"));
  TStreamSearcher s;
  TScriptedProgress progress;
  int done = 0;
  s.OnSearchDone = [&](TStreamSearcher*) { ++done; };
  s.SetStream(d.edit.get());
  s.SetPattern(Bytes("b"));
  TStreamSearchResult r;
  s.FindNext(r, 0);
  EXPECT_EQ(r.Status, ssNotFound);
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(done, 1);
  s.FindFirst(r, 0);
  EXPECT_EQ(r.Status, ssFound);
  EXPECT_EQ(r.Position, 1);
  s.FindNext(r, -1);
  EXPECT_EQ(r.Position, 4);
  s.FindNext(r, -1);
  EXPECT_EQ(r.Status, ssNotFound);
}

TEST(StreamSearcher, CancelKeepsAReportedMatch) {
  auto data = Noise(1000000);
  std::copy_n("NEEDLE", 6, data.begin() + 10);
  Doc d(data);
  TStreamSearcher s;
  TScriptedProgress progress;
  progress.CancelAtUpdate = 2;
  s.SetPattern(Bytes("NEEDLE"));
  std::vector<int64_t> hits = FindAll(s, d.edit.get(), false, 0);
  EXPECT_EQ(hits, (std::vector<int64_t>{10}));
  TStreamSearchResult r;
  s.SetOnFound(nullptr);
  progress.Updates = 0;
  s.SetPattern(Bytes("ZZZZ"));
  s.FindFirst(r, 0);
  EXPECT_EQ(r.Status, ssCancelled);
  EXPECT_EQ(d.edit->LockCount(), 0);
  EXPECT_EQ(progress.Inits, progress.Closes);
}

TEST(StreamSearcher, ReplaceAllShiftsLaterMatchesBySizeDelta) {
  Doc d(Bytes("xaxxaxxxa"));
  TStreamSearcher s;
  s.SetStream(d.edit.get());
  s.SetPattern(Bytes("a"));
  std::vector<int64_t> hits;
  s.SetOnFound([&](TStreamSearchResult& r, int64_t& delta) {
    hits.push_back(r.Position);
    d.edit->SetPosition(r.Position);
    d.edit->Delete(1);
    d.edit->InsertBuffer("BBB", 3);
    delta = 2;
    return true;
  });
  TStreamSearchResult r;
  // Replacing runs under the caller's write lock.
  d.edit->LockAll(true, loReportInDialog);
  s.FindFirst(r, 0);
  d.edit->Unlock();
  EXPECT_EQ(hits, (std::vector<int64_t>{1, 6, 12}));
  auto v = ReadAll(d.edit.get());
  EXPECT_EQ(std::string(v.begin(), v.end()), "xBBBxxBBBxxxBBB");
}

TEST(StreamSearcher, OverlongPatternIsRefused) {
  TStreamSearcher s;
  std::vector<uint8_t> p(static_cast<size_t>(TStreamSearcher::MaxPatternLength + 1), 1);
  EXPECT_THROW(s.SetPattern(p), EStreamError);
}

TEST(CopyStreamRange, OverlappingMoveUpEqualsACopyThroughABuffer) {
  struct Case {
    int64_t from, to, count;
  } cases[] = {{0, 10, 100}, {10, 0, 100}, {0, 5, 300000}, {5, 0, 300000}, {0, 131072, 262144}};
  for (const Case& c : cases) {
    TMemoryStream m;
    auto data = Noise(700000, 3);
    m.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    std::vector<uint8_t> expect = data;
    std::copy(data.begin() + c.from, data.begin() + c.from + c.count, expect.begin() + c.to);
    int blocks = 0;
    EXPECT_EQ(CopyStreamRange(&m, c.from, &m, c.to, c.count, [&](int64_t) { ++blocks; }), c.count);
    EXPECT_EQ(std::vector<uint8_t>(m.Memory(), m.Memory() + m.GetSize()), expect) << c.from << "->" << c.to;
    EXPECT_EQ(blocks, (c.count + 131071) / 131072);
    EXPECT_EQ(m.GetPosition(), c.to + c.count);
  }
}

}  // namespace
