// Byte statistics: counting every readable byte of a range (also around
// unreadable sections at block borders), the chart's scales, bars and the
// value under the mouse, and the status texts.
#include <gtest/gtest.h>

#include "ToolsTestSupport.h"
#include "tools/XmStatistics.h"

using namespace toolstest;

namespace {

// The program's number format as the tests expect it, whatever ran before.
class TPinnedFormat {
 public:
  // Copies the whole FormatSettings before the body changes the separator, since saved_ is
  // initialized first. Instances may nest: they go in reverse order, so each restores what it
  // found.
  explicit TPinnedFormat(wchar_t decimal) : saved_(FormatSettings) { FormatSettings.DecimalSeparator = decimal; }
  ~TPinnedFormat() { FormatSettings = saved_; }

 private:
  TFormatSettings saved_;
};

// An independent reference for AnalyzeBytes: it walks the half-open range byte by byte and tests
// each one against every hole, with no blocks involved.
std::array<int64_t, 256> BruteForce(const std::string& data, int64_t start, int64_t end,
                                    const std::vector<TSection>& holes) {
  std::array<int64_t, 256> counts{};
  for (int64_t i = start; i < end; ++i) {
    bool hole = false;
    for (const TSection& h : holes) hole |= i >= h.Start && i < h.Start + h.Length;
    // The cast to uint8_t keeps bytes from 0x80 up from becoming negative indexes where char is
    // signed.
    if (!hole) ++counts[static_cast<uint8_t>(data[static_cast<size_t>(i)])];
  }
  return counts;
}

int64_t Sum(const std::array<int64_t, 256>& a) {
  int64_t s = 0;
  for (int64_t v : a) s += v;
  return s;
}

}  // namespace

TEST(Statistics, CountsEveryReadableByteAroundHolesAtBlockBorders) {
  // Three full blocks and a tail of 777 bytes, 393993 in all. The last hole starts at 393916 and
  // its 77 bytes reach exactly to the end.
  const std::string data = Pattern(3 * 131072 + 777, 9);
  // Holes that start a block, end one, straddle a border, and end the data.
  const std::vector<TSection> holes = {{0, 10},           {131072 - 20, 20}, {2 * 131072 - 5, 13},
                                       {2 * 131072 + 100, 1}, {3 * 131072 + 700, 77}};
  struct TCase {
    int64_t start, end;
  };
  // The second range starts inside the first hole and ends inside the one across the second
  // border. The third begins right where a hole ends, so all of its 100 bytes are readable.
  for (const TCase c : {TCase{0, static_cast<int64_t>(data.size())}, TCase{5, 2 * 131072 + 3}, TCase{131072, 131172}}) {
    TTestView view(data);
    view.Holes = holes;
    TByteStatistics stats;
    ASSERT_TRUE(AnalyzeBytes(&view, c.start, c.end, stats));
    const auto expected = BruteForce(data, c.start, c.end, holes);
    EXPECT_EQ(stats.Counts, expected) << c.start << ".." << c.end;
    EXPECT_EQ(stats.Total, Sum(expected));
    // One lock covers the whole run, not one per block, and it is a read lock.
    EXPECT_EQ(view.Locks, 1);
    EXPECT_EQ(view.Unlocks, 1);
    EXPECT_FALSE(view.LastLockForWrite);
  }
}

TEST(Statistics, ASelectionOf100BytesCountsThoseBytes) {
  std::string data(1000, 'x');
  // The 100 bytes cycle through 0 to 3, giving 25 of each. The bytes around them are all 'x', so a
  // range that is off by one would show up as a count of 'x'.
  for (int i = 200; i < 300; ++i) data[static_cast<size_t>(i)] = static_cast<char>(i % 4);
  TTestView view(data);
  TByteStatistics stats;
  ASSERT_TRUE(AnalyzeBytes(&view, 200, 300, stats));
  EXPECT_EQ(stats.Total, 100);
  EXPECT_EQ(stats.Counts[0], 25);
  EXPECT_EQ(stats.Counts[3], 25);
  EXPECT_EQ(stats.Counts['x'], 0);
}

TEST(Statistics, ACancelStopsWithThePartialCountsAndARefusedLockAborts) {
  TTestView view(std::string(400000, 'a'));
  TScriptedProgress progress;
  progress.CancelAt = 2;  // after the first block
  TProgressScope scope(&progress);
  TByteStatistics stats;
  EXPECT_FALSE(AnalyzeBytes(&view, 0, 400000, stats));
  // 400000 bytes would take four blocks; the cancel leaves the 131072 bytes of the first one
  // counted.
  EXPECT_EQ(stats.Total, 131072);
  EXPECT_EQ(progress.Caption, L"Analyzing...");
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(view.Unlocks, 1);
  view.Grant = false;
  EXPECT_THROW(AnalyzeBytes(&view, 0, 10, stats), EAbort);
  // The refused attempt is matched by an unlock too, which takes the count from 1 to 2.
  EXPECT_EQ(view.Unlocks, 2);
}

TEST(Statistics, CountingLargeBlocksAgreesWithAPlainLoop) {
  // The 1001 extra bytes leave an odd remainder for a loop that takes several bytes at a time.
  const std::string data = Pattern(1 << 20, 3) + std::string(1001, '\x7F');
  TByteStatistics stats;
  stats.Add(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_EQ(stats.Counts, BruteForce(data, 0, static_cast<int64_t>(data.size()), {}));
  EXPECT_EQ(stats.Total, static_cast<int64_t>(data.size()));
}

TEST(Statistics, StatusTextsOfAValue) {
  TPinnedFormat format(L'.');
  TStatisticsChart chart;
  const std::string data = "AAAbcdefghij";  // 3 'A' of 12
  chart.Statistics.Add(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  chart.CountsChanged();
  EXPECT_EQ(TStatisticsChart::ValueText('A', L'A', false), L" 41h (A)");
  EXPECT_EQ(TStatisticsChart::ValueText(0x1F, L'.', true), L" 1Fh");
  EXPECT_EQ(chart.PercentText('A'), L"25.00% (Maximum)");
  EXPECT_EQ(chart.CountText('A'), L"Count: 3");
  EXPECT_EQ(chart.PercentText('b'), L"8.33%");
  EXPECT_EQ(chart.PercentText('z'), L"0.00%");
  EXPECT_EQ(chart.CountText('z'), L"Count: 0");
  // From here on the comma applies, also to the empty chart below.
  TPinnedFormat comma(L',');
  EXPECT_EQ(chart.PercentText('A'), L"25,00% (Maximum)");
  // Nothing counted: no percentage of nothing, no maximum.
  TStatisticsChart empty;
  empty.CountsChanged();
  EXPECT_EQ(empty.PercentText(0), L"0,00%");
}

TEST(Statistics, BarsRoundHalfToEvenAndAOnePixelBarShows) {
  TStatisticsChart chart;
  chart.Statistics.Counts[0] = 200;
  chart.Statistics.Counts[1] = 1;
  chart.Statistics.Counts[2] = 100;
  chart.CountsChanged();
  // 640 / 256 values gives 2.5, and 200 pixels for the highest count of 200 gives 1.
  chart.SetSize(640, 200);  // 2.5 pixels per value, 1 pixel per count
  EXPECT_DOUBLE_EQ(chart.HScale, 2.5);
  EXPECT_DOUBLE_EQ(chart.VScale, 1.0);
  // A bar's right edge is rounded just as the next one's left edge, so neighbours meet without a
  // gap: 2.5 gives 2 for both bar 0 and bar 1.
  EXPECT_EQ(chart.Bar(0), (TBarRect{0, 0, 2, 200}));      // 2.5 rounds to 2
  EXPECT_EQ(chart.Bar(1), (TBarRect{2, 199, 5, 200}));    // one pixel high
  EXPECT_EQ(chart.Bar(2), (TBarRect{5, 100, 8, 200}));    // 7.5 rounds to 8
  EXPECT_EQ(chart.Bar(255), (TBarRect{638, 200, 640, 200}));  // 637.5 -> 638, empty
  EXPECT_EQ(chart.BarColor(0), 0xFFC0C0u);
  EXPECT_EQ(chart.BarColor(255), 0x800000u);
}

TEST(Statistics, HidingTheMaximumScalesToTheSecondAndOneRepeatedByteDrawsNoBar) {
  TStatisticsChart chart;
  chart.SetSize(256, 100);
  chart.Statistics.Counts[7] = 1000;
  chart.Statistics.Counts[8] = 50;
  chart.CountsChanged();
  chart.SetShowMaximum(false);
  EXPECT_EQ(chart.ScaleMax, 50);
  EXPECT_FALSE(chart.BarVisible(7));
  EXPECT_TRUE(chart.BarVisible(8));
  EXPECT_EQ(chart.Bar(8).Top, 0);  // the second maximum is the full height
  chart.SetShowMaximum(true);
  EXPECT_EQ(chart.ScaleMax, 1000);
  // 50 of 1000 is 5 of the 100 pixels, so the top is at 95.
  EXPECT_EQ(chart.Bar(8).Top, 95);

  TStatisticsChart one;
  one.SetSize(256, 100);
  const std::string data(500, '\xAB');
  one.Statistics.Add(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  one.CountsChanged();
  EXPECT_EQ(one.Bar(0xAB).Top, 0);  // full height
  // With the only counted value hidden, the second maximum is 0, so there is nothing to scale to.
  // Each bar must then be invisible or have no height.
  one.SetShowMaximum(false);
  for (int v = 0; v < 256; ++v) {
    const TBarRect r = one.Bar(v);
    EXPECT_TRUE(!one.BarVisible(v) || r.Top == r.Bottom) << v;
  }
  EXPECT_FALSE(one.BarVisible(0xAB));
}

TEST(Statistics, TheValueUnderTheMouseStaysWithinTheChart) {
  TStatisticsChart chart;
  chart.SetSize(300, 100);
  struct TCase {
    int x, v;
  };
  // A value is 300 / 256 = 1.17 pixels wide: x = 2 falls at 1.7, which is value 1, and x = 300
  // would be 256 and is held at 255.
  for (const TCase c : {TCase{0, 0}, TCase{1, 0}, TCase{2, 1}, TCase{150, 128}, TCase{299, 255}, TCase{300, 255},
                        TCase{100000, 255}, TCase{-1, 0}, TCase{-100000, 0}})
    EXPECT_EQ(chart.ValueAtX(c.x), c.v) << c.x;
  chart.SetSize(0, 100);
  EXPECT_EQ(chart.ValueAtX(10), -1);  // no width: nothing under the mouse
}
