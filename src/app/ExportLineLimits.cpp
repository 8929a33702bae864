#include "app/ExportLineLimits.h"

#include "tools/XmHexExporter.h"

namespace {

// A fresh exporter's block size is its class's default.
TLineLengthLimits LimitsOf(TXmHexDataExporter& exporter) {
  return {exporter.MinBlockSize(), exporter.MaxBlockSize(), exporter.BlockSize()};
}

}  // namespace

TLineLengthLimits SRecordLineLimits() {
  TXmS19RecordsExporter exporter;
  return LimitsOf(exporter);
}

TLineLengthLimits IntelHexLineLimits() {
  TXm32BitIntelHexExporter exporter;
  return LimitsOf(exporter);
}
