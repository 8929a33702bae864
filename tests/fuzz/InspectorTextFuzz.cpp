// Text typed into a data inspector row in either number display: accepted
// text gives bytes of the row's size that show as text which types back to
// the same; anything else is an error with a message.
#include "InspectorRows.h"
#include "inspector/DataTypeConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  TIntegerDisplay display;
  TByteOrder order;  // typed bytes are little endian; the order is the caller's
  const TDataTypeConverter& row = kovfuzz::PickRow(in, display, order);
  const String text = in.Text();
  TBytes bytes;
  if (!kovfuzz::Refused<Exception>([&] { row.StrToBytes(bytes, text, display); })) {
    kovfuzz::Check(!kovfuzz::IsAssembly(row), "assembly text accepted", text);
    if (!row.IsVariableWidth())
      kovfuzz::Check(bytes.size() == static_cast<size_t>(row.TypeSize()), "typed bytes of the wrong size", text);
    String shown;
    int32_t count = 0;
    if (kovfuzz::Refused<Exception>([&] { row.BytesToStr(shown, bytes, display, count); }))
      kovfuzz::Fail("typed bytes cannot be shown", row.TypeName + L": " + text);
    kovfuzz::CheckShownTextTypesBack(row, shown, display);
  }
  // The GUID and bit readers directly.
  std::vector<uint8_t> read;
  if (DataTypeConversion::TryStrToGUIDBytes(text, read)) kovfuzz::Check(read.size() == 16, "GUID of the wrong size", text);
  if (DataTypeConversion::TryBinaryTextToBytes(text, read)) {
    const String shown = DataTypeConversion::BytesToBinaryText(read.data(), read.size());
    std::vector<uint8_t> again;
    kovfuzz::Check(DataTypeConversion::TryBinaryTextToBytes(shown, again) && again == read, "bits round trip", text);
  }
  return 0;
}
