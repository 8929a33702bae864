// Numbers the user types: every integer and float reader of the run-time
// library, and what each accepts reads back to the same value from the text
// the program writes for it.
#include <cmath>
#include <cstring>

#include "FuzzSupport.h"
#include "rtl/NumberText.h"

namespace {

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  TFormatSettings fs;
  if (in.Byte() & 1) {  // the comma-decimal regions
    fs.DecimalSeparator = L',';
    fs.ThousandSeparator = L'.';
  }
  const String text = in.Text();

  TIntegerText parts;
  const bool scanned = TryScanIntegerText(text, parts);
  int64_t i64 = 0;
  if (TryTextToInt64(text, i64)) {
    kovfuzz::Check(scanned, "Int64 accepted what the scanner refuses", text);
    int64_t back = 0;
    kovfuzz::Check(TryTextToInt64(IntToStr(i64), back) && back == i64, "Int64 round trip", text);
    kovfuzz::Check(TryTextToInt64(L"$" + IntToHex(i64, 16), back) && back == i64, "Int64 hex round trip", text);
  }
  int32_t i32 = 0;
  if (TryTextToInt32(text, i32)) {
    kovfuzz::Check(scanned, "Int32 accepted what the scanner refuses", text);
    int32_t back = 0;
    kovfuzz::Check(TryTextToInt32(IntToStr(i32), back) && back == i32, "Int32 round trip", text);
  }
  uint64_t u64 = 0;
  if (TryTextToUInt64(text, u64)) {
    kovfuzz::Check(scanned, "UInt64 accepted what the scanner refuses", text);
    uint64_t back = 0;
    kovfuzz::Check(TryTextToUInt64(UIntToStr(u64), back) && back == u64, "UInt64 round trip", text);
  }

  double d = 0;
  if (TryStrToFloat(text, d, fs)) {
    // Fifteen significant digits name one double, which writes as the same
    // digits again.
    const String shown = FloatToStr(d, fs);
    double back = 0;
    if (!TryStrToFloat(shown, back, fs)) {
      // The largest doubles round, in fifteen digits, to a number beyond them.
      kovfuzz::Check(std::fabs(d) > 1.79769313486231e308, "float text not read back", shown);
      return 0;
    }
    kovfuzz::Check(FloatToStr(back, fs) == shown, "float text changes when read again", shown);
    if (std::isinf(d) || d == 0) kovfuzz::Check(SameDouble(back, d), "infinity or zero changes", shown);
  }
  return 0;
}
