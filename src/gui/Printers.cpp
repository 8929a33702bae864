/*
 * Runs print jobs on the default printer and keeps the program's one printer object. BeginDoc
 * opens a device context and the first page, NewPage closes a page and opens the next, and EndDoc
 * or Abort finishes through EndJob. A running job is the pair of dc_ and printing_; the canvas is
 * bound to dc_ only while a page is open.
 */
#include <windows.h>
#include <winspool.h>

#include "gui/Printers.h"

#include "gui/GuiStrings.h"

namespace {
TPrinter* g_printer = nullptr;

struct TPrinterUnit {
  // Frees whichever printer is installed when the program's statics are destroyed.
  ~TPrinterUnit() {
    delete g_printer;
    g_printer = nullptr;
  }
} g_printerUnit;
}  // namespace

TPrinter* Printer() {
  if (!g_printer) g_printer = new TPrinter();
  return g_printer;
}

TPrinter* SetPrinter(TPrinter* printer) {
  TPrinter* old = g_printer;
  g_printer = printer;
  return old;
}

TPrinter::TPrinter() : canvas_(std::make_unique<TCanvas>()) {}
TPrinter::TPrinter(std::unique_ptr<TCanvas> canvas) : canvas_(std::move(canvas)) {}

TPrinter::~TPrinter() {
  if (printing_) Abort();
}

TOwnedDC TPrinter::CreatePrinterDC() {
  DWORD size = 0;
  // Asks for the length only, which counts the closing null: a 7-character name gives 8, and the
  // resize below brings it back to 7.
  GetDefaultPrinterW(nullptr, &size);
  String name(size, L'\0');
  if (size == 0 || !GetDefaultPrinterW(name.data(), &size)) throw EPrinter(LoadStr(SNoDefaultPrinter));
  name.resize(wcsnlen(name.c_str(), name.size()));
  TOwnedDC dc(CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr));
  if (!dc) RaiseLastOSError();
  return dc;
}

int TPrinter::DeviceCaps(int index) {
  if (dc_) return GetDeviceCaps(dc_, index);
  // Between jobs each call opens a printer context of its own and drops it again.
  return GetDeviceCaps(CreatePrinterDC(), index);
}

void TPrinter::StartDocument(HDC dc) {
  DOCINFOW info{sizeof info, Title.c_str(), nullptr, nullptr, 0};
  if (StartDocW(dc, &info) <= 0) RaiseLastOSError();
}
void TPrinter::StartDevicePage(HDC dc) {
  if (::StartPage(dc) <= 0) RaiseLastOSError();
}
void TPrinter::EndDevicePage(HDC dc) {
  if (::EndPage(dc) <= 0) RaiseLastOSError();
}
void TPrinter::EndDocument(HDC dc) {
  if (::EndDoc(dc) <= 0) RaiseLastOSError();
}
void TPrinter::AbortDocument(HDC dc) { ::AbortDoc(dc); }

void TPrinter::BeginDoc() {
  if (printing_) throw EPrinter(LoadStr(SPrinting));
  // The context stays local until document and page have both started, so a failure leaves the
  // object without a job.
  TOwnedDC dc = CreatePrinterDC();
  StartDocument(dc);
  try {
    StartDevicePage(dc);
  } catch (...) {
    AbortDocument(dc);
    throw;
  }
  dc_ = std::move(dc);
  printing_ = true;
  aborted_ = false;
  pageNumber_ = 1;
  canvas_->SetHandle(dc_);
  // Fonts are sized in points of the device.
  canvas_->Font()->PixelsPerInch = DeviceCaps(LOGPIXELSY);
}

void TPrinter::NewPage() {
  if (!printing_) throw EPrinter(LoadStr(SNotPrinting));
  // A page starts with a fresh device state; the canvas selects again.
  canvas_->SetHandle(nullptr);
  // The canvas lets go of the context first, since the page change happens underneath it.
  EndDevicePage(dc_);
  StartDevicePage(dc_);
  canvas_->SetHandle(dc_);
  ++pageNumber_;
}

void TPrinter::EndDoc() {
  if (!printing_) throw EPrinter(LoadStr(SNotPrinting));
  canvas_->SetHandle(nullptr);
  try {
    EndDevicePage(dc_);
    EndDocument(dc_);
  } catch (...) {
    AbortDocument(dc_);
    // The job ends even when the device fails, so a later BeginDoc is not refused.
    EndJob();
    throw;
  }
  EndJob();
}

void TPrinter::Abort() {
  if (!printing_) throw EPrinter(LoadStr(SNotPrinting));
  canvas_->SetHandle(nullptr);
  AbortDocument(dc_);
  aborted_ = true;
  EndJob();
}

void TPrinter::EndJob() {
  dc_.Reset();
  printing_ = false;
}
