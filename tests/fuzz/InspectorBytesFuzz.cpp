// Bytes under the caret shown by a data inspector row in either byte order
// and number display: the row shows text or an error with a message, never
// claims more bytes than it was given, and the text it shows types back to
// the same text.
#include "InspectorRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  TIntegerDisplay display;
  TByteOrder order;
  const TDataTypeConverter& row = kovfuzz::PickRow(in, display, order);
  // The inspector hands a row at most its size, fewer at the document's end.
  TBytes bytes(in.Data(), in.Data() + std::min(in.Size(), static_cast<size_t>(row.TypeSize())));
  if (HasByteOrder(row.SupportedByteOrders(), order) &&
      kovfuzz::Refused<Exception>([&] { row.ChangeByteOrder(bytes, order); }))
    return 0;
  String shown;
  int32_t count = 0;
  if (kovfuzz::Refused<Exception>([&] { row.BytesToStr(shown, bytes, display, count); })) return 0;
  kovfuzz::Check(count >= 0 && static_cast<size_t>(count) <= bytes.size(), "item past the bytes given", row.TypeName);
  kovfuzz::CheckShownTextTypesBack(row, shown, display);
  return 0;
}
