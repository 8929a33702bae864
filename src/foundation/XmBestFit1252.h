#pragma once
// The best-fit step of a conversion to Windows-1252: the nearest byte for a
// character outside the code page ("L" for L with stroke, "c" for c with caron).

namespace XmStartup {

// The byte the system writes for `c` when converting to Windows-1252 with
// best fit, or -1 when `c` has none (it becomes the default character).
// Characters of the code page itself are not in the table.
int BestFit1252(wchar_t c);

}  // namespace XmStartup
