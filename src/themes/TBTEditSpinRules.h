#pragma once
// The number rules of the spin edit item, portable: formatting a value with
// prefix and postfix, parsing typed text (one optional arithmetic operation),
// clamping to a range and stepping by an increment.
#include <cstdint>
#include <functional>

#include "rtl/SysUtils.h"

enum class TSEValueType : uint8_t { evtInteger, evtFloat, evtHex };
using enum TSEValueType;

struct TSpinFormat {
  TSEValueType ValueType = evtInteger;
  int Decimal = 2;  // 0..10, for evtFloat
  String Prefix, Postfix;
  bool SpaceAfterPrefix = false, SpaceBeforePostfix = false;
  double MinValue = 0, MaxValue = 0;  // equal bounds: no range
  wchar_t DecimalSeparator = L'.';
};

// V within [MinValue, MaxValue] when the bounds differ.
double ClampSpinValue(double v, const TSpinFormat& f);
// Nearest 64-bit integer, halves to even; saturated at the type's ends.
int64_t RoundSpinValue(double v);
// The text of a value (clamped first).
String SpinValueToText(double v, const TSpinFormat& f);

// Lets the caller check (and change) each number read with its prefix and
// postfix; false refuses the text.
using TSpinConvert = std::function<bool(const String& prefix, const String& postfix, double& value)>;
// Parses typed text; false when it is not a number (or an allowed operation
// of two numbers), when it divides by zero or when a number overflows.
bool SpinTextToValue(const String& text, TSEValueType type, wchar_t decimalSeparator, const TSpinConvert& convert,
                     double& value);

// True when a prefix or postfix cannot be taken for part of the number.
bool IsValidSpinAffix(const String& s);

// One step up (+1) or down (-1) by Increment; with Snap the result lands on
// a multiple of it. Multiples are counted in 64 bits (sector numbers of big
// disks pass 2^31) and a value already on a multiple moves a whole step
// whatever the increment's size.
double SpinStep(double value, double increment, bool snap, int step);
