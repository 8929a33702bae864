/*
 * Shows the leading bytes as one disassembled x86 instruction and reports how many bytes it takes.
 * The three subclasses differ only in their type name and in the Mode their constructors set,
 * which the shared BytesToStr hands to the decoder.
 */
#include "inspector/X86AssemblyConverter.h"

#include <algorithm>

#include "inspector/InspectorStrings.h"
#include "inspector/x86/XmDisasm.h"

void Tx86AssemblyConverter::Assign(const TDataTypeConverter& source) {
  TVariableWidthDataTypeConverter::Assign(source);
  // A converter of another kind has no such settings; then only the base part is copied.
  if (auto* x86 = dynamic_cast<const Tx86AssemblyConverter*>(&source)) {
    Mode = x86->Mode;
    Vendor = x86->Vendor;
    Offset = x86->Offset;
  }
}

void Tx86AssemblyConverter::BytesToStr(String& str, const TBytes& bytes, TIntegerDisplay,
                                       int32_t& byteCount) const {
  // Set before anything can fail, so that no stale count remains.
  byteCount = 0;
  if (bytes.empty()) InvalidBytes(bytes);
  const int32_t size = static_cast<int32_t>(std::min<size_t>(bytes.size(), static_cast<size_t>(TypeSize())));
  // The decoder writes to a local text, and str changes only after the length has been checked.
  String text;
  const int32_t length = DisassembleInstruction(bytes.data(), size, text, Mode, Offset, false, Vendor);
  // The decoder reads missing bytes as zeros; a length beyond the bytes
  // given means the instruction is cut off by the end of the data.
  if (length <= 0 || length > size) InvalidBytes(bytes);
  str = text;
  byteCount = length;
}

void Tx86AssemblyConverter::StrToBytes(TBytes& bytes, const String&, TIntegerDisplay) const {
  // The caller's array is emptied before the exception leaves.
  bytes.clear();
  throw EDTCInvalidConversion(LoadStr(SDTCAssemblyEditing));
}

Tx86_16AssemblyConverter::Tx86_16AssemblyConverter() {
  TypeName = LoadStr(STypeNameX86_16);
  Mode = dmCode16;
}

Tx86_32AssemblyConverter::Tx86_32AssemblyConverter() {
  TypeName = LoadStr(STypeNameX86_32);
  Mode = dmCode32;
}

Tx86_64AssemblyConverter::Tx86_64AssemblyConverter() {
  TypeName = LoadStr(STypeNameX86_64);
  Mode = dmCode64;
}
