#pragma once
// The disassembly rows of the inspector: the bytes at the caret as one x86
// instruction of 16-, 32- or 64-bit code.
#include "inspector/DataInspector.h"

// Instructions have no byte order, so the rows ignore the inspector's.
class Tx86AssemblyConverter : public TVariableWidthDataTypeConverter {
 public:
  using TVariableWidthDataTypeConverter::BytesToStr;
  // 0 = 16-bit, 1 = 32-bit, 2 = 64-bit code.
  uint8_t Mode = 0;
  // The decoder's preference among equal forms (0 = none).
  uint8_t Vendor = 0;
  // Address of the first byte handed to BytesToStr; relative branch and
  // RIP-relative targets are computed from it. 0 shows them relative to the
  // instruction's start; a holder that knows the caret's offset sets it so
  // targets read as document addresses (beyond 4 GiB too).
  int64_t Offset = 0;

  void Assign(const TDataTypeConverter& source) override;
  int32_t TypeSize() const override { return 32; }
  // An instruction that needs bytes beyond those given (the end of the
  // document) is refused as the standard bytes error, never shown as an
  // instruction completed by padding.
  void BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay display, int32_t& byteCount) const override;
  // Always refused: there is no assembler.
  void StrToBytes(TBytes& bytes, const String& str, TIntegerDisplay display) const override;
};

class Tx86_16AssemblyConverter : public Tx86AssemblyConverter {
 public:
  Tx86_16AssemblyConverter();
  KOV_CONVERTER_CLASS(Tx86_16AssemblyConverter)
};

class Tx86_32AssemblyConverter : public Tx86AssemblyConverter {
 public:
  Tx86_32AssemblyConverter();
  KOV_CONVERTER_CLASS(Tx86_32AssemblyConverter)
};

class Tx86_64AssemblyConverter : public Tx86AssemblyConverter {
 public:
  Tx86_64AssemblyConverter();
  KOV_CONVERTER_CLASS(Tx86_64AssemblyConverter)
};
