#include "tools/XmStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/XmProgress.h"
#include "tools/ToolsDialogsStrings.h"

namespace {
constexpr int32_t kStatisticsBlockSize = 131072;
}

void TByteStatistics::Clear() {
  Counts.fill(0);
  Total = 0;
}

void TByteStatistics::Add(const uint8_t* data, size_t count) {
  // Four tables take turns, so consecutive equal bytes do not wait on one
  // counter's store; 32-bit counters suffice for at most 2^32 - 1 bytes.
  uint32_t t[4][256];
  while (count > 0) {
    const size_t n = std::min<size_t>(count, size_t(1) << 30);
    std::memset(t, 0, sizeof t);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      ++t[0][w & 0xFF];
      ++t[1][(w >> 8) & 0xFF];
      ++t[2][(w >> 16) & 0xFF];
      ++t[3][(w >> 24) & 0xFF];
      ++t[0][(w >> 32) & 0xFF];
      ++t[1][(w >> 40) & 0xFF];
      ++t[2][(w >> 48) & 0xFF];
      ++t[3][w >> 56];
    }
    for (; i < n; ++i) ++t[0][data[i]];
    for (int v = 0; v < 256; ++v) Counts[v] += int64_t(t[0][v]) + t[1][v] + t[2][v] + t[3][v];
    Total += static_cast<int64_t>(n);
    data += n;
    count -= n;
  }
}

int64_t TByteStatistics::MaxCount() const { return *std::max_element(Counts.begin(), Counts.end()); }

int64_t TByteStatistics::SecondMaxCount() const {
  const int64_t max = MaxCount();
  int64_t second = -1;
  for (int64_t c : Counts)
    if (c != max) second = std::max(second, c);
  return second < 0 ? max : second;
}

bool AnalyzeBytes(TToolDataSource* source, int64_t start, int64_t end, TByteStatistics& statistics) {
  TToolSourceLock lock(source, false);
  if (!lock.Granted()) Abort();
  statistics.Total = 0;
  const String caption = LoadStr(SAnalyzing);
  TProgressRun progress(caption, String(), start, end, true);
  auto keepGoing = [&](int64_t reached) { return UpdateProgress(caption, String(), reached, true) != prCancelled; };
  if (!keepGoing(start)) return false;
  // Every readable run of every block is counted, also the bytes before and
  // between the unreadable sections of a block: one bad sector must not drop
  // a whole block of good bytes from the counts.
  return ReadReadableBlocks(
      source, start, end - start, kStatisticsBlockSize,
      [&](const uint8_t* data, int32_t count, int64_t) { statistics.Add(data, static_cast<size_t>(count)); },
      keepGoing);
}

TStatisticsChart::TStatisticsChart() : gradient_(MakeColorGradient(GradientStart, GradientEnd, 256)) {}

void TStatisticsChart::CountsChanged() {
  MaxCount = Statistics.MaxCount();
  ScaleMax = ShowMaximum ? MaxCount : Statistics.SecondMaxCount();
  RecalculateScales();
}

void TStatisticsChart::SetShowMaximum(bool show) {
  ShowMaximum = show;
  ScaleMax = show ? MaxCount : Statistics.SecondMaxCount();
  RecalculateScales();
}

void TStatisticsChart::SetSize(int width, int height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  RecalculateScales();
}

void TStatisticsChart::RecalculateScales() {
  VScale = ScaleMax > 0 ? static_cast<double>(Height) / static_cast<double>(ScaleMax) : 0;
  HScale = Width / 256.0;
}

TBarRect TStatisticsChart::Bar(int v) const {
  v = std::clamp(v, 0, 255);
  // Rounded half to even; a hidden maximum reaches above the chart and is
  // cut at its top.
  const double top = Height - std::nearbyint(static_cast<double>(Statistics.Counts[v]) * VScale);
  return {static_cast<int>(std::nearbyint(v * HScale)), static_cast<int>(std::clamp<double>(top, 0, Height)),
          static_cast<int>(std::nearbyint((v + 1) * HScale)), Height};
}

bool TStatisticsChart::BarVisible(int v) const { return ShowMaximum || Statistics.Counts[v] != MaxCount; }

uint32_t TStatisticsChart::BarColor(int v) const { return gradient_.ColorAt(std::clamp(v, 0, 255)); }

int TStatisticsChart::ValueAtX(int x) const {
  // The mouse may be captured far outside the chart.
  if (!(HScale > 0)) return -1;
  return static_cast<int>(std::clamp<double>(std::floor(x / HScale), 0, 255));
}

String TStatisticsChart::ValueText(int v, wchar_t shown, bool hidden) {
  if (hidden) return Format(LoadStr(SStatisticsValueHidden), {v});
  return Format(LoadStr(SStatisticsValue), {v, String(1, shown)});
}

String TStatisticsChart::PercentText(int v) const {
  if (Statistics.Total <= 0) return Format(LoadStr(SStatisticsPercent), {0.0});
  String text = Format(LoadStr(SStatisticsPercent), {static_cast<double>(Statistics.Counts[v]) / Statistics.Total * 100});
  if (Statistics.Counts[v] == MaxCount) text += L" " + LoadStr(SStatisticsMaximum);
  return text;
}

String TStatisticsChart::CountText(int v) const { return Format(LoadStr(SStatisticsCount), {Statistics.Counts[v]}); }
