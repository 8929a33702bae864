#pragma once
// The printer object: one print job at a time on the default printer, drawn
// through a canvas in device pixels. Drawing code asks the object for the
// device's measures, so that another printer (a file, a test's memory
// device) can stand in for the real one.
#include <windows.h>

#include <memory>

#include "gui/GdiGuards.h"
#include "gui/Graphics.h"

// The spooler's SetPrinter macro would rename the function below.
#ifdef SetPrinter
#undef SetPrinter
#endif

KOV_DECLARE_EXCEPTION(EPrinter, Exception);

class TPrinter : public TObject {
 public:
  TPrinter();
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The canvas of the running job (its font follows the device's resolution).
  TCanvas* Canvas() { return canvas_.get(); }
  // Starts a job on a new device context; EPrinter when one is running or
  // no printer can be used.
  void BeginDoc();
  void EndDoc();
  void NewPage();
  // Ends the running job without printing what was drawn.
  void Abort();
  bool Printing() const { return printing_; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNumber_; }
  String Title;

  // GetDeviceCaps of the printer (also between jobs).
  virtual int DeviceCaps(int index);
  int PageWidth() { return DeviceCaps(HORZRES); }
  int PageHeight() { return DeviceCaps(VERTRES); }

 protected:
  // A printer drawing through another canvas (one that watches the drawing).
  explicit TPrinter(std::unique_ptr<TCanvas> canvas);
  // A device context of the default printer.
  virtual TOwnedDC CreatePrinterDC();
  // The job's calls on the device (StartDoc and its companions).
  virtual void StartDocument(HDC dc);
  virtual void StartDevicePage(HDC dc);
  virtual void EndDevicePage(HDC dc);
  virtual void EndDocument(HDC dc);
  virtual void AbortDocument(HDC dc);

 private:
  void EndJob();
  std::unique_ptr<TCanvas> canvas_;
  TOwnedDC dc_;
  bool printing_ = false;
  bool aborted_ = false;
  int pageNumber_ = 0;
};

// The program's printer, created on first use.
TPrinter* Printer();
// Puts another printer in its place (nullptr: a new default one next time);
// returns the one replaced, which the caller owns from now on.
TPrinter* SetPrinter(TPrinter* printer);
