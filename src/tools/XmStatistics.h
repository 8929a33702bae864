#pragma once
// How often each of the 256 byte values occurs in a document or its
// selection, and the bar chart of 256 columns that shows it: the scales,
// each bar's rectangle and colour, the value under the mouse and the texts
// of the status bar.
#include <array>
#include <cstdint>

#include "foundation/XmFormatting.h"
#include "tools/XmToolSource.h"

struct TByteStatistics {
  std::array<int64_t, 256> Counts{};
  int64_t Total = 0;

  void Clear();
  // Counts every byte of the block.
  void Add(const uint8_t* data, size_t count);
  int64_t MaxCount() const;
  // The largest count that differs from the maximum; the maximum itself when
  // all counts are equal.
  int64_t SecondMaxCount() const;
};

// Counts the readable bytes of [start, end) of the source in blocks of
// 128 KiB under a read lock, with the progress window ("Analyzing...").
// False when the user cancelled (the counts then hold what was counted so
// far). A refused lock raises the silent abort.
bool AnalyzeBytes(TToolDataSource* source, int64_t start, int64_t end, TByteStatistics& statistics);

struct TBarRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TBarRect&) const = default;
};

class TStatisticsChart {
 public:
  // The gradient of the bars from light to dark blue, and the highlight.
  static constexpr uint32_t GradientStart = 0xFFC0C0;
  static constexpr uint32_t GradientEnd = 0x800000;
  static constexpr uint32_t HighlightColor = 0x0000FF;

  TStatisticsChart();

  TByteStatistics Statistics;
  // The count that maps to the full height.
  int64_t ScaleMax = 0;
  int64_t MaxCount = 0;
  bool ShowMaximum = true;
  double VScale = 0;  // pixels per count
  double HScale = 0;  // pixels per byte value
  int Width = 0, Height = 0;

  // After new counts: the maximum, the count of the full height, the scales.
  void CountsChanged();
  void SetShowMaximum(bool show);
  void SetSize(int width, int height);
  void RecalculateScales();

  // The bar of value v from the bottom up to its height; the rest of its
  // column above it is background.
  TBarRect Bar(int v) const;
  // The bar's colour in the gradient, or false when the bar is hidden (the
  // maximum while "Hide maximum" is on): it is drawn in the background colour.
  bool BarVisible(int v) const;
  uint32_t BarColor(int v) const;
  // The byte value under client x (0..255), -1 while the chart has no width.
  int ValueAtX(int x) const;

  // Status texts of value v: " 41h (A)" with the character the document
  // shows for it (" 41h" when it shows none), "25.00% (Maximum)", "Count: 3".
  static String ValueText(int v, wchar_t shown, bool hidden);
  String PercentText(int v) const;
  String CountText(int v) const;

 private:
  TColorGradient gradient_;
};
