#pragma once
// A stand-in for the control's side of the section list: data size, row
// width and view, with a count of the relayouts the sections asked for.
#include "hexedit/XmHexEditSections.h"

struct TTestSectionHost : TSectionHost {
  TTestSectionHost(int64_t dataSize, int bytesPerRow) : DataSize(dataSize), BytesPerRow(bytesPerRow) {}

  int64_t SectionDataSize() const override { return DataSize; }
  int SectionBytesPerRow() const override { return BytesPerRow; }
  int64_t SectionTopRow() const override { return TopRow; }
  int64_t SectionVisibleRows() const override { return VisibleRows; }
  int SectionHeaderWidth() const override { return HeaderWidth; }
  void SectionsChanged() override { ++Changes; }

  int64_t DataSize;
  int BytesPerRow;
  int64_t TopRow = 0;
  int64_t VisibleRows = 50;
  int HeaderWidth = 156;  // "00000000 - 00000000" in 8-pixel cells, plus 4
  int Changes = 0;
};
