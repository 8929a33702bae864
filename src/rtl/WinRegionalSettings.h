#pragma once
// The user's regional forms of numbers, dates and times.
#include "rtl/DateTimeText.h"
#include "rtl/SysUtils.h"

// Short date, long time, separators and AM/PM strings of the user's locale.
TDateFormatSettings GetUserDateFormatSettings();
// Decimal and thousand separators of the user's locale into `fs`.
void GetUserNumberSeparators(TFormatSettings& fs);
