/*
 * Asks Windows for the user's locale through GetLocaleInfoEx and turns the answers into format
 * settings, with US-style defaults for whatever cannot be read.
 */
#include "rtl/WinRegionalSettings.h"

#include <windows.h>

namespace {

String LocaleText(LCTYPE type, const wchar_t* fallback) {
  wchar_t buf[100];
  int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 100);
  // The count includes the terminating null, so 0 is a failed call and 1 an empty text; both give
  // the fallback.
  if (n <= 1) return fallback;
  return String(buf, static_cast<size_t>(n - 1));
}

}  // namespace

TDateFormatSettings GetUserDateFormatSettings() {
  TDateFormatSettings fs;
  String date = LocaleText(LOCALE_SSHORTDATE, L"M/d/yyyy");
  String time = LocaleText(LOCALE_STIMEFORMAT, L"h:mm:ss tt");
  fs.ShortDateFormat = DatePictureFromLocale(date);
  fs.LongTimeFormat = TimePictureFromLocale(time);
  fs.DateSeparator = LocalePictureSeparator(date, L'/');
  fs.TimeSeparator = LocalePictureSeparator(time, L':');
  fs.TimeAMString = LocaleText(LOCALE_S1159, L"AM");
  fs.TimePMString = LocaleText(LOCALE_S2359, L"PM");
  return fs;
}

void GetUserNumberSeparators(TFormatSettings& fs) {
  String decimal = LocaleText(LOCALE_SDECIMAL, L".");
  String thousand = LocaleText(LOCALE_STHOUSAND, L",");
  // The field holds one character, so a longer separator gives way to the default.
  fs.DecimalSeparator = decimal.size() == 1 ? decimal[0] : L'.';
  fs.ThousandSeparator = thousand.size() == 1 ? thousand[0] : L',';
}
