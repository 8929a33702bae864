/*
 * Works out where a printed range goes, from its arguments alone and without touching a printer.
 * PrintableRect gives the usable area, PrintBytesFit the widest line and CalcPrintLayout the
 * columns and rows; the remaining functions turn that layout into lines, pages and row pieces.
 * They divide by BytesPerLine and LinesPerPage, which CalcPrintLayout keeps at 1 or more.
 */
#include "hexedit/XmHexEditPrintLayout.h"

#include <algorithm>

#include "hexedit/XmHexEditText.h"

TPrintRect PrintableRect(const TPrintPage& p) {
  TPrintRect r{0, 0, p.Width, p.Height};
  // A margin of 591 over an unprintable strip of 100 moves the edge by 491; a margin narrower than
  // the strip moves it by nothing.
  r.Left += std::max(0, p.MarginLeft - p.UnprintableLeft);
  r.Top += std::max(0, p.MarginTop - p.UnprintableTop);
  r.Right -= std::max(0, p.MarginRight - p.UnprintableRight);
  r.Bottom -= std::max(0, p.MarginBottom - p.UnprintableBottom);
  return r;
}

namespace {
int Gap(const TPrintMetrics& m, int charWidth) { return m.Columns == vcHexAndText ? 2 * charWidth : 0; }
int CharWidthOf(const TPrintMetrics& m) { return std::max(1, m.CharWidth); }
}  // namespace

int PrintBytesFit(const TPrintMetrics& m) {
  const int cw = CharWidthOf(m), g = std::max(1, m.GroupSize);
  // The 2 is the blank space after the offsets, which CalcPrintLayout adds again for dataX.
  const int dataChars = (m.Printable.Right - m.Printable.Left) / cw - m.OffsetDigits - 2;
  int fit;
  switch (m.Columns) {
    case vcText: fit = dataChars; break;
    // The last group needs no blank after it, hence the + 1. With both columns a group also needs
    // g text characters: for g = 1 and 70 characters, (70 - 2 + 1) / 4 gives 17 bytes, which take
    // 50 + 2 + 17 = 69.
    case vcHex: fit = (dataChars + 1) / (2 * g + 1) * g; break;
    default: fit = (dataChars - Gap(m, cw) / cw + 1) / (3 * g + 1) * g; break;
  }
  return fit < 1 ? g : fit;
}

int FittedBytesPerLine(int bytesFit, int64_t first, int64_t last) {
  return static_cast<int>(std::min<int64_t>(bytesFit, last - first + 1 + first % bytesFit));
}

TPrintLayout CalcPrintLayout(const TPrintMetrics& m, int bytesFit, int bytesPerLine) {
  TPrintLayout l;
  const int g = std::max(1, m.GroupSize);
  l.CharWidth = CharWidthOf(m);
  l.LineHeight = std::max(1, m.LineHeight);
  l.OffsetDigits = m.OffsetDigits;
  l.BytesFit = bytesFit;
  // A handler may narrow the line to nothing: one byte is the least.
  l.BytesPerLine = std::max(1, bytesPerLine);
  l.OffsetX = m.Printable.Left;
  const int dataX = l.OffsetX + (l.OffsetDigits + 2) * l.CharWidth;
  // Ten bytes in groups of 4 take 2 * 9 - 1 = 17 characters, and the two left over add a blank and
  // 4 digits, making 22.
  l.HexChars = l.BytesPerLine / g * (2 * g + 1) - 1;
  if (l.BytesPerLine % g > 0) l.HexChars += 2 * (l.BytesPerLine % g) + 1;
  if (m.Columns == vcText) {
    l.HexX = l.TextX = dataX;
  } else {
    l.HexX = dataX;
    l.TextX = l.HexX + l.HexChars * l.CharWidth + Gap(m, l.CharWidth);
  }
  l.HeaderY = m.Printable.Top;
  l.FirstRowY = m.Printable.Top + l.LineHeight + l.CharWidth / 2;
  // A page too small for a row still takes one, so printing ends.
  l.LinesPerPage = std::max(1, (m.Printable.Bottom - l.FirstRowY) / l.LineHeight);
  return l;
}

int64_t PrintFirstLine(const TPrintLayout& l, int64_t first) { return first / l.BytesPerLine; }
int64_t PrintLastLine(const TPrintLayout& l, int64_t last) { return last / l.BytesPerLine; }

int64_t PrintPageCount(const TPrintLayout& l, int64_t first, int64_t last) {
  if (first < 0 || last < first) return 0;
  int64_t lines = PrintLastLine(l, last) - PrintFirstLine(l, first) + 1;
  // Rounds up, so a partly filled page counts.
  return (lines + l.LinesPerPage - 1) / l.LinesPerPage;
}

TPrintRow PrintRowAt(const TPrintLayout& l, int groupSize, int64_t line, int64_t first, int64_t last) {
  TPrintRow row;
  row.LineOffset = line * l.BytesPerLine;
  row.Start = std::max(row.LineOffset, first);
  const int64_t inLine = row.Start % l.BytesPerLine;
  row.Count = static_cast<int>(std::min<int64_t>(l.BytesPerLine - inLine, last - row.Start + 1));
  row.HexPos = static_cast<int>(TXmHexTextFormats::ByteIndexToHexTextPos(inLine, std::max(1, groupSize)));
  row.TextPos = static_cast<int>(inLine);
  return row;
}
