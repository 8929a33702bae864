#pragma once
// UTF-8 decoding that says why a sequence is not valid, and stepping back to
// the start of the previous code point.
#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"

enum TUtf8DecodingError : int32_t {
  udeValid = 0,
  udeEmptySequence = 1,             // index outside the bytes
  udeInvalidCodeUnit = 2,           // F8..FF
  udeUnexpectedContinuation = 3,    // 80..BF where a lead byte belongs
  udeContinuation1Invalid = 4,
  udeContinuation2Invalid = 5,
  udeContinuation3Invalid = 6,
  udeTruncated = 7,                 // the bytes end inside the sequence
  udeOverlong = 8,
  udeSurrogateHalf = 9,             // D800..DFFF
  udeAboveMaxCodePoint = 10,        // 110000 and above
};

KOV_DECLARE_EXCEPTION(EInvalidContinuationByteIndex, EConvertError);

// Decodes the code point at `index`. On success `index` points behind the
// sequence; on every error but udeEmptySequence (index unchanged) it points
// behind the lead byte, so a caller stepping on skips one byte.
TUtf8DecodingError DecodeUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index, uint32_t& codePoint);
String Utf8DecodingErrorToStr(TUtf8DecodingError error, uint32_t codePoint);
// 0 to -3: how far back the lead byte of the sequence holding `index` lies,
// judged from the bytes around it.
int8_t Utf8CodePointStartOffset(const std::vector<uint8_t>& bytes, int32_t index);
bool FindPreviousUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index);
bool FindNextUtf8CodePoint(const std::vector<uint8_t>& bytes, int32_t& index);
