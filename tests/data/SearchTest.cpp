#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <span>

#include "NaiveSearch.h"
#include "TestStreams.h"

namespace {

struct SearchDoc {
  std::shared_ptr<std::vector<uint8_t>> bytes;
  TTestBase* base;
  std::unique_ptr<TEditStream> edit;
  explicit SearchDoc(std::vector<uint8_t> content)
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
  SearchDoc d(Bytes("xxABCxxaBcxxabd"));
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
      SearchDoc d(Bytes(c.data));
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
    SearchDoc d(data);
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

std::vector<uint8_t> Repeat(const std::string& unit, size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(unit[i % unit.size()]);
  return v;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Patterns and data that defeat the shift table: long runs of one byte and
// periodic texts, with matches planted across the block boundaries at
// 131,072 and 262,144. Every search agrees with trying every place, and the
// characters compared stay within a small multiple of the bytes searched.
TEST(StreamSearcher, AdversarialPatternsAgreeWithANaiveSearchInLinearWork) {
  const size_t size = 300000;
  std::vector<uint8_t> zeros(size, 0);
  for (size_t at : {131075u, 140000u, 299999u}) zeros[at] = 1;
  std::vector<uint8_t> runs = Repeat("a", size);
  for (size_t at = 130500; at < size; at += 1000) runs[at] = 'b';
  std::vector<uint8_t> abab = Repeat("ab", size);
  for (size_t at : {131080u, 200001u, 262150u}) abab[at] = 'c';
  std::vector<uint8_t> aab = Repeat("aab", size);
  aab[131070] = 'a';
  std::vector<uint8_t> random(size);
  std::mt19937 rng(27);
  for (auto& b : random) b = static_cast<uint8_t>('a' + rng() % 2);
  auto slice = [](const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<long>(at), v.begin() + static_cast<long>(at + n));
  };
  std::vector<uint8_t> z(4095, 0), one{1};
  struct Case {
    const char* name;
    const std::vector<uint8_t>& data;
    std::vector<uint8_t> pattern;
  } cases[] = {
      {"0^4095 1", zeros, Concat({z, one})},
      {"1 0^4095", zeros, Concat({one, z})},
      {"0^64 1 0^64", zeros, Concat({slice(z, 0, 64), one, slice(z, 0, 64)})},
      {"a^300", runs, Repeat("a", 300)},
      {"(ab)^2047 c", abab, Concat({Repeat("ab", 4094), Bytes("c")})},
      {"c (ab)^2047", abab, Concat({Bytes("c"), Repeat("ab", 4094)})},
      {"(ab)^300", abab, Repeat("ab", 600)},
      {"(aab)^100 a", aab, Repeat("aab", 301)},
      {"random 5", random, Bytes("abbab")},
      {"random 17", random, Bytes("aabababbbabaababa")},
      {"random across a boundary", random, slice(random, 131072 - 10, 30)},
      {"random long", random, slice(random, 262144 - 1000, 2000)},
  };
  // Each byte may stand for others: the Macintosh map ignoring case, with
  // letters upper-cased at random; a map where b, b ^ 0x40, b ^ 0x80 and
  // b ^ 0xC0 show one character (the key is then found through the shift
  // table), with bytes swapped for such twins at random.
  TCharMap mac, quarters;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  for (int b = 0; b < 256; ++b) quarters[static_cast<size_t>(b)] = static_cast<wchar_t>(b & 0x3F);
  for (const Case& c : cases)
    for (int variant = 0; variant < 3; ++variant) {
      std::vector<uint8_t> data = c.data;
      std::mt19937 flip(static_cast<unsigned>(variant));
      TStreamSearcher s;
      if (variant == 1) {
        s.SetCharMap(mac);
        s.SetCaseSensitive(false);
        for (auto& b : data)
          if (flip() % 3 == 0 && b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 'a' + 'A');
      } else if (variant == 2) {
        s.SetCharMap(quarters);
        for (auto& b : data) b = static_cast<uint8_t>(b ^ (flip() % 4) << 6);
      }
      s.SetPattern(c.pattern);
      SearchDoc d(data);
      const int64_t n = static_cast<int64_t>(c.pattern.size());
      const int64_t blocks = static_cast<int64_t>(size) / TStreamSearcher::BlockSize + 2;
      struct Run {
        bool backward;
        int64_t start;
      } runs[] = {{false, 0}, {true, int64_t(size)}, {false, 131000}, {true, 200000}};
      // Starts inside the data with the plain map only.
      for (const Run& r : variant == 0 ? std::span<const Run>(runs) : std::span<const Run>(runs, 2)) {
        std::vector<int64_t> hits = FindAll(s, d.edit.get(), r.backward, r.start);
        EXPECT_EQ(hits, NaiveFindAll(data, c.pattern, s.CharMap(), r.backward, r.start))
            << c.name << " variant " << variant << " backward " << r.backward << " from " << r.start;
        EXPECT_LE(s.Comparisons(), 4 * int64_t(size) + 8 * n * blocks)
            << c.name << " variant " << variant << " backward " << r.backward << " from " << r.start;
      }
      // The reference itself finds the planted matches.
      if (variant == 0 && std::string(c.name) == "0^4095 1") {
        EXPECT_EQ(NaiveFindAll(data, c.pattern, s.CharMap(), false, 0),
                  (std::vector<int64_t>{131075 - 4095, 140000 - 4095, 299999 - 4095}));
      }
    }
}

// Over two letters every few positions pass any filter; a long pattern
// then moves by runs of its characters and verifies few windows (the work
// of verifying one window at each 256 bytes is what the limit excludes).
TEST(StreamSearcher, LongPatternOverTwoLettersVerifiesFewWindows) {
  std::vector<uint8_t> data(1 << 20);
  std::mt19937 rng(41);
  for (auto& b : data) b = static_cast<uint8_t>('a' + rng() % 2);
  std::vector<uint8_t> pattern(data.begin() + 131072 - 300, data.begin() + 131072 + 1748);
  const int64_t size = static_cast<int64_t>(data.size());
  TCharMap mac;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  for (bool folded : {false, true}) {
    SearchDoc d(data);
    TStreamSearcher s;
    if (folded) {
      s.SetCharMap(mac);
      s.SetCaseSensitive(false);
    }
    s.SetPattern(pattern);
    for (bool backward : {false, true}) {
      const int64_t start = backward ? size : 0;
      EXPECT_EQ(FindAll(s, d.edit.get(), backward, start), NaiveFindAll(data, pattern, s.CharMap(), backward, start));
      EXPECT_LT(s.Comparisons(), size / 128) << "folded " << folded << " backward " << backward;
    }
  }
}

// A random seed, or KOV_SEARCH_SEED's to replay a run; printed.
unsigned SearchSeed() {
  unsigned seed = std::random_device{}();
  if (const char* fixed = std::getenv("KOV_SEARCH_SEED")) seed = static_cast<unsigned>(std::stoul(fixed));
  std::cout << "KOV_SEARCH_SEED=" << seed << std::endl;
  return seed;
}

// Needles of 512 bytes and more move by hashed runs of their characters
// from the first window: over random bytes, random needles cut from the
// data across the block boundaries (and copies of them planted overlapping
// and with one byte changed) are found as trying every place finds them,
// in both directions and folded. The seed is printed; set KOV_SEARCH_SEED
// to replay one.
TEST(SearchKernel, LongNeedlesOverRandomBytesAgreeWithANaiveSearch) {
  const unsigned seed = SearchSeed();
  std::mt19937 rng(seed);
  TCharMap mac;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  for (int round = 0; round < 12; ++round) {
    const size_t size = 3 * TStreamSearcher::BlockSize + rng() % 20000;
    std::vector<uint8_t> data(size);
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    const size_t n = 512 + rng() % 5000;
    // Cut across the first block boundary, so one match spans it.
    const size_t cut = TStreamSearcher::BlockSize - 1 - rng() % n;
    const std::vector<uint8_t> needle(data.begin() + static_cast<long>(cut), data.begin() + static_cast<long>(cut + n));
    const size_t second = 2 * TStreamSearcher::BlockSize - n / 3;
    std::copy(needle.begin(), needle.end(), data.begin() + static_cast<long>(second));
    // Overlapping the one before, then a near miss.
    std::copy(needle.begin(), needle.end(), data.begin() + static_cast<long>(second + n / 2));
    const size_t miss = size - n - 10;
    std::copy(needle.begin(), needle.end(), data.begin() + static_cast<long>(miss));
    data[miss + rng() % n] ^= 0x40;
    const bool folded = round % 2;
    for (bool backward : {false, true}) {
      SearchDoc d(data);
      TStreamSearcher s;
      if (folded) {
        s.SetCharMap(mac);
        s.SetCaseSensitive(false);
      }
      s.SetPattern(needle);
      const int64_t start = backward ? static_cast<int64_t>(size) : 0;
      const std::vector<int64_t> hits = FindAll(s, d.edit.get(), backward, start);
      EXPECT_EQ(hits, NaiveFindAll(data, needle, s.CharMap(), backward, start))
          << "seed " << seed << " round " << round << " length " << n << " backward " << backward;
      EXPECT_GE(hits.size(), 2u) << "seed " << seed << " round " << round;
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
  SearchDoc d(data);
  d.base->Holes = {{200000, 100000}};
  TStreamSearcher s;
  s.SetPattern(Bytes("NEEDLE"));
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{1000, 350000}));
  EXPECT_EQ(FindAll(s, d.edit.get(), true, 400000), (std::vector<int64_t>{350000, 1000}));
}

TEST(StreamSearcher, DirtySearcherFindsNothingButEndsTheRun) {
  SearchDoc d(Bytes("abcabc"));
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

// The alternate mode runs in the direction the searcher has now, as the
// plain one does: a reversed search goes back through the data.
TEST(StreamSearcher, AlternateModeSearchesInTheDirectionSetLast) {
  SearchDoc d(Bytes("xxabxxxxabxxxxab"));
  TStreamSearcher s;
  TScriptedProgress progress;
  s.SetPattern(Bytes("ab"));
  s.SetSearchMode(1);
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{2, 8, 14}));
  EXPECT_EQ(FindAll(s, d.edit.get(), true, 16), (std::vector<int64_t>{14, 8, 2}));
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{2, 8, 14}));
  // Reversed in place, as Shift+F3 does.
  s.SetOnFound(nullptr);
  TStreamSearchResult r;
  s.FindFirst(r, 9);
  ASSERT_EQ(r.Status, ssFound);
  EXPECT_EQ(r.Position, 14);
  s.ReverseDirection();
  s.FindFirst(r, 14);
  ASSERT_EQ(r.Status, ssFound);
  EXPECT_EQ(r.Position, 8);
}

TEST(StreamSearcher, CancelKeepsAReportedMatch) {
  auto data = Noise(1000000);
  std::copy_n("NEEDLE", 6, data.begin() + 10);
  SearchDoc d(data);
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

// Replaces every match from the callback, as replace-all does, under the
// caller's write lock; returns the positions reported.
std::vector<int64_t> ReplaceAll(SearchDoc& d, const std::string& pattern, const std::string& by) {
  TStreamSearcher s;
  s.SetStream(d.edit.get());
  s.SetPattern(Bytes(pattern));
  std::vector<int64_t> hits;
  const int64_t n = static_cast<int64_t>(pattern.size()), m = static_cast<int64_t>(by.size());
  s.SetOnFound([&](TStreamSearchResult& r, int64_t& delta) {
    hits.push_back(r.Position);
    d.edit->SetPosition(r.Position);
    d.edit->Delete(n);
    d.edit->InsertBuffer(by.data(), static_cast<int32_t>(m));
    delta = m - n;
    return true;
  });
  TStreamSearchResult r;
  d.edit->LockAll(true, loReportInDialog);
  s.FindFirst(r, 0);
  d.edit->Unlock();
  return hits;
}

TEST(StreamSearcher, ReplaceAllShiftsLaterMatchesBySizeDelta) {
  SearchDoc d(Bytes("xaxxaxxxa"));
  EXPECT_EQ(ReplaceAll(d, "a", "BBB"), (std::vector<int64_t>{1, 6, 12}));
  auto v = ReadAll(d.edit.get());
  EXPECT_EQ(std::string(v.begin(), v.end()), "xBBBxxBBBxxxBBB");
}

// Bytes the stream holds in memory are scanned in place: a document whose
// base offers its bytes, cut by inserted pieces long and short, with
// needles across the pieces' edges and the block boundaries, finds what a
// search of every place finds, reading nothing from the base.
TEST(StreamSearcher, BytesHeldInMemoryAreSearchedInPlaceAcrossPiecesAndBlocks) {
  const std::vector<uint8_t> needle = Bytes("NEEDLE-KOV");
  std::vector<uint8_t> data = Noise(400000, 9);
  for (int64_t at : {0, 131072 - 5, 131072 * 2 - 1, 200000, 399990})
    std::copy(needle.begin(), needle.end(), data.begin() + at);
  // Halves of needles that the inserted pieces below complete.
  std::copy_n("LE-KOV", 6, data.begin() + 250000);
  std::copy_n("NEED", 4, data.begin() + 299996);
  std::copy_n("EEDLE-KOV", 9, data.begin() + 150020);
  // Offsets in the base's bytes, inserted from the end backwards: a long
  // piece, needles split between inserted and base bytes, short pieces.
  const struct Insert {
    int64_t at;
    std::vector<uint8_t> bytes;
  } inserts[] = {{390000, Noise(20000, 4)}, {300000, Bytes("LE-KOV")}, {250000, Bytes("NEED")},
                 {150020, Bytes("N")},      {150010, Noise(7, 6)},     {150000, Noise(3, 5)}};
  for (bool views : {false, true})
    for (bool edited : {false, true})
      for (bool folded : {false, true}) {
        SearchDoc d(data);
        d.base->OfferViews = views;
        std::vector<uint8_t> expect = data;
        if (edited) {
          for (const Insert& i : inserts) {
            d.edit->SetPosition(i.at);
            d.edit->InsertBuffer(i.bytes.data(), static_cast<int32_t>(i.bytes.size()));
            expect.insert(expect.begin() + i.at, i.bytes.begin(), i.bytes.end());
          }
          ASSERT_EQ(ReadAll(d.edit.get()), expect);
        }
        TStreamSearcher s;
        if (folded) s.SetCharMap(FoldedHighHalf());
        s.SetPattern(needle);
        const int64_t size = static_cast<int64_t>(expect.size());
        d.base->ReadCalls = 0;
        for (bool backward : {false, true}) {
          const int64_t start = backward ? size : 0;
          std::vector<int64_t> hits = FindAll(s, d.edit.get(), backward, start);
          EXPECT_EQ(hits, NaiveFindAll(expect, needle, s.CharMap(), backward, start))
              << "views " << views << " edited " << edited << " folded " << folded << " backward " << backward;
          EXPECT_EQ(hits.size(), edited ? 8u : 5u);
        }
        if (views && !edited) {
          EXPECT_EQ(d.base->ReadCalls, 0);
        }
      }
}

// A plain memory stream under the document is searched in place too.
TEST(StreamSearcher, MemoryStreamBaseIsSearchedInPlace) {
  std::vector<uint8_t> data = Noise(300000, 3);
  std::copy_n("NEEDLE", 6, data.begin() + 131070);
  auto* base = new TMemoryStream;
  base->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  TEditStream edit(base, eaRead);
  EXPECT_EQ(ViewStreamBytes(base, 10, 20, false).Data, base->Memory() + 10);
  EXPECT_EQ(edit.ViewBytes(299990, 400000, true).Length, 10);
  TStreamSearcher s;
  s.SetPattern(Bytes("NEEDLE"));
  EXPECT_EQ(FindAll(s, &edit, false, 0), (std::vector<int64_t>{131070}));
  EXPECT_EQ(FindAll(s, &edit, true, 300000), (std::vector<int64_t>{131070}));
}

// The section the document keeps a copy of is read from that copy, also
// when the base changed under it since: the search sees what a read sees.
TEST(StreamSearcher, CachedSectionIsSearchedAsReadsShowIt) {
  std::vector<uint8_t> data = Noise(200000, 8);
  std::copy_n("NEEDLE", 6, data.begin() + 50000);
  SearchDoc d(data);
  d.base->OfferViews = true;
  d.edit->CacheSection(40000, 20000);
  std::copy_n("needle", 6, d.base->Bytes().begin() + 50000);
  std::copy_n("NEEDLE", 6, d.base->Bytes().begin() + 70000);
  const std::vector<uint8_t> shown = ReadAll(d.edit.get());
  TStreamSearcher s;
  s.SetPattern(Bytes("NEEDLE"));
  const std::vector<uint8_t> needle = Bytes("NEEDLE");
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), NaiveFindAll(shown, needle, s.CharMap(), false, 0));
  EXPECT_EQ(FindAll(s, d.edit.get(), true, 200000), NaiveFindAll(shown, needle, s.CharMap(), true, 200000));
  EXPECT_EQ(FindAll(s, d.edit.get(), false, 0), (std::vector<int64_t>{50000, 70000}));
}

// Replacing from the callback changes the bytes a view showed: the search
// goes on over what the document holds after each replacement.
TEST(StreamSearcher, ReplaceAllOverViewsSeesTheReplacedBytes) {
  // Views of the base's bytes, or of bytes typed into the document (which
  // the replacements cut up and free).
  enum { read, baseViews, typed };
  for (int source : {read, baseViews, typed})
    for (const std::string by : {"xy", "NEEDLE-NEEDLE"}) {
      std::vector<uint8_t> data = Noise(300000, 2);
      for (int64_t at : {10, 5000, 131070, 131080, 299994}) std::copy_n("NEEDLE", 6, data.begin() + at);
      std::string expect(data.begin(), data.end());
      SearchDoc d(source == typed ? std::vector<uint8_t>{} : data);
      d.base->OfferViews = source == baseViews;
      if (source == typed) d.edit->InsertBuffer(data.data(), static_cast<int32_t>(data.size()));
      const std::vector<int64_t> hits = ReplaceAll(d, "NEEDLE", by);
      const int64_t grow = static_cast<int64_t>(by.size()) - 6;
      std::vector<int64_t> expectHits;
      int64_t k = 0;
      for (int64_t at : {10, 5000, 131070, 131080, 299994}) {
        expectHits.push_back(at + k * grow);
        expect.replace(static_cast<size_t>(at + k * grow), 6, by);
        ++k;
      }
      EXPECT_EQ(hits, expectHits) << "source " << source << " by " << by;
      auto v = ReadAll(d.edit.get());
      EXPECT_EQ(std::string(v.begin(), v.end()), expect) << "source " << source << " by " << by;
    }
}

TEST(StreamSearcher, OverlongPatternIsRefused) {
  TStreamSearcher s;
  std::vector<uint8_t> p(static_cast<size_t>(TStreamSearcher::MaxPatternLength + 1), 1);
  EXPECT_THROW(s.SetPattern(p), EStreamError);
}

// Runs a check once for every candidate filter this processor has (none,
// SSE2, AVX2), so each vector path is compared with the same expectations.
template <class F>
void ForEachVectorUnit(F&& check) {
  for (int u = TSearchKernel::vuScalar; u <= TSearchKernel::BestVectorUnit(); ++u) {
    const auto unit = static_cast<TSearchKernel::TVectorUnit>(u);
    const TSearchKernel::TVectorUnit previous = TSearchKernel::LimitVectorUnit(unit);
    check(unit);
    TSearchKernel::LimitVectorUnit(previous);
  }
}

TEST(SearchKernel, FilterUsesTheBestUnitWhenThePatternHasTwoUsableCharacters) {
  TCharMap identity, quarters;
  GetIdentityCharMap(identity);
  for (int b = 0; b < 256; ++b) quarters[static_cast<size_t>(b)] = static_cast<wchar_t>(b & 0x3F);
  TSearchKernel k;
  k.Prepare(Bytes("ab"), identity, false);
  EXPECT_EQ(k.FilterUnit(), TSearchKernel::BestVectorUnit());
  k.Prepare(Bytes("abcd"), identity, true);
  EXPECT_EQ(k.FilterUnit(), TSearchKernel::BestVectorUnit());
  // One byte: the key alone; four bytes per character: the shift table.
  k.Prepare(Bytes("a"), identity, false);
  EXPECT_EQ(k.FilterUnit(), TSearchKernel::vuScalar);
  k.Prepare(Bytes("abcd"), quarters, false);
  EXPECT_EQ(k.FilterUnit(), TSearchKernel::vuScalar);
  const TSearchKernel::TVectorUnit previous = TSearchKernel::LimitVectorUnit(TSearchKernel::vuSse2);
  k.Prepare(Bytes("abcd"), identity, false);
  EXPECT_EQ(k.FilterUnit(), std::min(TSearchKernel::vuSse2, TSearchKernel::BestVectorUnit()));
  TSearchKernel::LimitVectorUnit(previous);
}

// Needles of every length around the vector widths, put at the start, the
// end, across the block boundary, overlapping each other and next to near
// misses (the filter's two characters right, one in between wrong), found
// forward and backward, exactly and through a folding map, with each unit.
TEST(SearchKernel, NeedlesOfEveryLengthAtTheEdgesAndAcrossBlocks) {
  const size_t size = 2 * TStreamSearcher::BlockSize + 5000;
  TCharMap mac;
  TControlChars controls;
  GetBuiltInMacCharMap(mac, controls);
  const size_t lengths[] = {1, 2, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 256, 1000};
  for (size_t n : lengths)
    for (bool folded : {false, true}) {
      std::mt19937 rng(static_cast<unsigned>(n * 2 + folded));
      std::vector<uint8_t> needle(n);
      for (auto& b : needle) b = static_cast<uint8_t>('A' + rng() % 26);
      std::vector<uint8_t> data = Noise(size, static_cast<unsigned>(n));
      auto put = [&](size_t at) {
        for (size_t i = 0; i < n; ++i) {
          uint8_t b = needle[i];
          // Folded: the text shows the needle's letters in either case.
          if (folded && rng() % 2) b = static_cast<uint8_t>(b - 'A' + 'a');
          data[at + i] = b;
        }
      };
      put(0);
      put(TStreamSearcher::BlockSize - n / 2);
      put(TStreamSearcher::BlockSize + 3000);
      put(TStreamSearcher::BlockSize + 3000 + n / 2 + 1);  // over the tail of the one before
      put(2 * TStreamSearcher::BlockSize - 1);
      put(size - n);
      // Near misses: first and last byte right, one inside wrong.
      if (n >= 3)
        for (size_t at = 70000; at < 70000 + 50 * (n + 1); at += n + 1) {
          put(at);
          data[at + 1 + (at / (n + 1)) % (n - 2)] = '#';
        }
      for (bool backward : {false, true})
        ForEachVectorUnit([&](TSearchKernel::TVectorUnit unit) {
          SearchDoc d(data);
          TStreamSearcher s;
          if (folded) {
            s.SetCharMap(mac);
            s.SetCaseSensitive(false);
          }
          s.SetPattern(needle);
          const int64_t start = backward ? int64_t(size) : 0;
          const std::vector<int64_t> hits = FindAll(s, d.edit.get(), backward, start);
          EXPECT_EQ(hits, NaiveFindAll(data, needle, s.CharMap(), backward, start))
              << "length " << n << " folded " << folded << " backward " << backward << " unit " << unit;
          EXPECT_GE(hits.size(), n > 1 ? 5u : 6u) << "length " << n;
        });
    }
}

// Random data over small alphabets (so matches and candidates are many),
// random needles (many cut from the data), random maps, both directions and
// each unit, against trying every place. The seed is printed; set
// KOV_SEARCH_SEED to replay one.
TEST(SearchKernel, RandomSearchesAgreeWithANaiveSearch) {
  const unsigned seed = SearchSeed();
  std::mt19937 rng(seed);
  TCharMap identity, mac, quarters;
  TControlChars controls;
  GetIdentityCharMap(identity);
  GetBuiltInMacCharMap(mac, controls);
  for (int b = 0; b < 256; ++b) quarters[static_cast<size_t>(b)] = static_cast<wchar_t>(b & 0x3F);
  for (int round = 0; round < 300; ++round) {
    const int alphabet = std::array{2, 3, 4, 26, 256}[rng() % 5];
    // Small sizes try the vector loops' ends, where whole vectors stop.
    const unsigned sizeKind = rng() % 10;
    const size_t size = sizeKind == 0 ? 300000 : 1 + rng() % (sizeKind < 5 ? 200 : 5000);
    std::vector<uint8_t> data(size);
    for (auto& b : data) b = static_cast<uint8_t>(alphabet == 26 ? 'a' + rng() % 26 : rng() % alphabet);
    const size_t n = 1 + (rng() % 4 == 0 ? rng() % 300 : rng() % 40);
    std::vector<uint8_t> needle(n);
    if (n <= size && rng() % 2) {
      const size_t at = rng() % (size - n + 1);
      needle.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    } else {
      for (auto& b : needle) b = static_cast<uint8_t>(alphabet == 26 ? 'a' + rng() % 26 : rng() % alphabet);
    }
    const int mapKind = static_cast<int>(rng() % 3);
    if (mapKind == 1)  // upper-case some letters: the folded map finds them
      for (auto& b : data)
        if (b >= 'a' && b <= 'z' && rng() % 2) b = static_cast<uint8_t>(b - 'a' + 'A');
    if (mapKind == 2)
      for (auto& b : data) b = static_cast<uint8_t>(b ^ (rng() % 4) << 6);
    const bool backward = rng() % 2;
    const int64_t start = backward ? static_cast<int64_t>(size - rng() % (size / 4 + 1))
                                   : static_cast<int64_t>(rng() % (size / 4 + 1));
    ForEachVectorUnit([&](TSearchKernel::TVectorUnit unit) {
      SearchDoc d(data);
      TStreamSearcher s;
      if (mapKind == 1) {
        s.SetCharMap(mac);
        s.SetCaseSensitive(false);
      } else if (mapKind == 2) {
        s.SetCharMap(quarters);
      }
      s.SetPattern(needle);
      // Searching folds the searcher's map first.
      const std::vector<int64_t> hits = FindAll(s, d.edit.get(), backward, start);
      EXPECT_EQ(hits, NaiveFindAll(data, needle, s.CharMap(), backward, start))
          << "seed " << seed << " round " << round << " unit " << unit << " alphabet " << alphabet << " size " << size
          << " length " << n << " map " << mapKind << " backward " << backward << " start " << start;
    });
  }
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
