// A file the user imports as Intel HEX, S-records or ETL (the build picks the
// importer with KOV_FUZZ_IMPORTER): any bytes end in a document or in the
// importer's own error, and the document never grows past its limit.
#include "FuzzSupport.h"
#include "tools/XmHexImporter.h"

namespace {
// Small, so a record far out costs little; the limit check is what matters.
constexpr int64_t kMaxDocument = 1 << 18;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream file;
  if (size) file.WriteBuffer(data, static_cast<int64_t>(size));
  file.SetPosition(0);
  TMemoryStream document;
  TStreamToolSource target(&document, kMaxDocument);
  KOV_FUZZ_IMPORTER importer;
  importer.HexEdit = &target;
  importer.FileName = L"input.hex";
  const bool refused = kovfuzz::Refused<EHexImporter>([&] { importer.Import(&file); });
  kovfuzz::Check(document.GetSize() <= kMaxDocument, "document past its limit");
  if (refused) kovfuzz::Check(importer.LineNumber >= 1, "error before the first line");
  return 0;
}
