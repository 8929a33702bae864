/*
 * Renders offsets, hex groups and characters from the view's public settings, keeping no state
 * between calls.
 */
#include "tools/XmExportView.h"

String TPlainExportView::FormatOffset(int64_t offset, TExportOffsetBase base, int minDigits) {
  const bool negative = offset < 0;
  // Negating as unsigned also works for the smallest int64_t, where -offset would overflow.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
  const unsigned radix = base == TExportOffsetBase::Hex ? 16 : base == TExportOffsetBase::Dec ? 10 : 8;
  const wchar_t* digits = LowerCaseHex ? L"0123456789abcdef" : L"0123456789ABCDEF";
  String s;
  do {
    s.insert(s.begin(), digits[v % radix]);
    v /= radix;
  } while (v);
  // The sign is outside the digit count: -26 in hex with 4 digits gives -001A.
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<size_t>(minDigits) - s.size(), L'0');
  return negative ? L"-" + s : s;
}

String TPlainExportView::BytesToHexText(const uint8_t* data, int64_t offset, int count, int flags) {
  const wchar_t* digits = LowerCaseHex ? L"0123456789abcdef" : L"0123456789ABCDEF";
  const int g = GroupSize > 0 ? GroupSize : 1;
  String s;
  for (int i = 0; i < count; ++i) {
    if (flags & 2) {
      s += L"  ";
    } else {
      s += digits[data[i] >> 4];
      s += digits[data[i] & 15];
    }
    // Groups end by offset, not by i: at offset 3 with groups of 4, the first byte already closes
    // one.
    if ((offset + i + 1) % g == 0) s += L' ';
  }
  if (!(flags & 1) && !s.empty() && (offset + count) % g == 0) s.pop_back();
  return s;
}

String TPlainExportView::BytesToText(const uint8_t* data, int count) {
  String s;
  s.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) s += CharMap[data[i]];
  return s;
}
