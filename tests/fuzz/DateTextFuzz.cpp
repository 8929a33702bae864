// Dates and times the user types, in the regional forms users have, and
// pictures as Windows locales give them: what is read is a real date and
// time, and written in the same form it reads back unchanged.
#include "FuzzSupport.h"

namespace {

bool SameFields(const TDateTimeFields& a, const TDateTimeFields& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute &&
         a.Second == b.Second && a.Millisecond == b.Millisecond;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kovfuzz::TInput in(data, size);
  kovfuzz::UseDateSettings(in.Byte());
  const TDateFormatSettings& fs = DateFormatSettings;
  const String text = in.Text();

  TDateTimeFields f;
  bool hasDate = false, hasTime = false;
  if (TryTextToDateTimeFields(text, f, hasDate, hasTime)) {
    if (hasDate) kovfuzz::Check(IsValidDate(f.Year, f.Month, f.Day), "invalid date read", text);
    kovfuzz::Check(IsValidTime(f.Hour, f.Minute, f.Second, f.Millisecond), "invalid time read", text);
    // Whole seconds read back from the program's own forms (with four-digit
    // years: two digits stand for a century the window chooses).
    if (hasDate && f.Millisecond == 0 && fs.ShortDateFormat.find(L"yyyy") != String::npos) {
      const String shown = FormatDateTimeFields(fs.ShortDateFormat, f) + L" " + FormatDateTimeFields(fs.LongTimeFormat, f);
      TDateTimeFields back;
      bool backDate = false, backTime = false;
      kovfuzz::Check(TryTextToDateTimeFields(shown, back, backDate, backTime) && backDate && SameFields(back, f),
                     "date and time text not read back", text + L" -> " + shown);
    }
  }

  // Locale pictures and our pictures of any text.
  const String datePicture = DatePictureFromLocale(text), timePicture = TimePictureFromLocale(text);
  (void)LocalePictureSeparator(text, L'/');
  TDateTimeFields any;
  any.Year = 1 + static_cast<int>(text.size() % 9999);
  any.Hour = static_cast<int>(text.size() % 24);
  (void)FormatDateTimeFields(text, any);
  (void)FormatDateTimeFields(datePicture, any);
  (void)FormatDateTimeFields(timePicture, any);
  return 0;
}
