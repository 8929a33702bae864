// Bytes under the caret decoded as x86 code: the first input bytes choose the
// mode, the vendor and the address, the rest is walked instruction by
// instruction as a disassembly listing does.
#include <algorithm>

#include "FuzzSupport.h"
#include "inspector/x86/XmDisasm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  const uint8_t mode = in.Byte() % 3, vendor = in.Byte() % 4;
  int64_t offset = static_cast<int64_t>(in.Bytes(8));
  const uint8_t* code = in.Data();
  int32_t left = static_cast<int32_t>(in.Size());
  while (left > 0) {
    String text;
    const int32_t n = DisassembleInstruction(code, left, text, mode, offset, false, vendor);
    kovfuzz::Check(n >= 0 && n <= 15, "length outside 0..15");
    kovfuzz::Check((n == 0) == text.empty(), "text and length disagree", text);
    const int32_t step = n == 0 ? 1 : std::min(n, left);
    code += step;
    left -= step;
    offset = static_cast<int64_t>(static_cast<uint64_t>(offset) + static_cast<uint64_t>(step));
  }
  return 0;
}
