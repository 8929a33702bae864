// The printer object on the machine's own printers.
#include <gtest/gtest.h>

#include "gui/GuiStrings.h"
#include "gui/Printers.h"
#include "rtl/ResStr.h"

// The spooler's library is loaded by the first question to it (not at the
// program's start): the default printer's page, or the error that there is
// none, whichever this machine has.
TEST(Printer, TheDefaultPrintersPageOrItsAbsenceComesFromTheSpooler) {
  TPrinter printer;
  try {
    EXPECT_GT(printer.PageWidth(), 0);
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message, LoadStr(SNoDefaultPrinter));
  }
  EXPECT_NE(GetModuleHandleW(L"winspool.drv"), nullptr);
}
