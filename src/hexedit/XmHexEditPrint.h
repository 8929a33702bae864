#pragma once
// TXmHexEditPrint: prints a byte range of a hex edit control on the
// program's printer, laid out as the control shows it (offset, hex and text
// columns as far as the control shows them) under a header line per page.
#include <functional>

#include "gui/Controls.h"
#include "hexedit/XmHexEditPrintLayout.h"

class TXmHexEdit;

// Asked when the control's bytes per row do not fit on the page; it may
// narrow RequestedBytesPerRow or cancel with the silent abort.
using TPageToSmallEvent = std::function<void(TObject* sender, int& requestedBytesPerRow, int visibleBytesPerRow)>;

class TXmHexEditPrint : public TComponent {
 public:
  explicit TXmHexEditPrint(TComponent* owner);
  ~TXmHexEditPrint() override;

  TXmHexEdit* HexEdit() const { return hexEdit_; }
  // Also takes the control's colours and a copy of its font.
  void SetHexEdit(TXmHexEdit* value);
  TColor BackgroundColor = clWindow;
  TColor DataColor = clWindowText;
  TColor OffsetColor = clWindowText;
  TFont* Font() { return &font_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  TPageToSmallEvent OnPageTooSmall;
  // Page margins in millimetres, measured from the paper's edges.
  int MarginLeft = 25, MarginRight = 25, MarginTop = 25, MarginBottom = 25;

  // The selection, or all data; nothing without a control.
  void Print(bool selection);
  // Nothing for an empty or invalid range. An error aborts the print job
  // and passes on, except the silent abort (a cancel), which ends quietly;
  // a refused read lock aborts the job before anything is drawn.
  void PrintRange(int64_t first, int64_t last);
  // The layout of the last print.
  const TPrintLayout& Layout() const { return layout_; }

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void CalcLayout(int64_t first, int64_t last);
  TPrintRect GetPrintableRect();
  // Millimetres to device pixels in both directions.
  POINT MillimetersToPixels(int x, int y);

 private:
  void PrintPages(int64_t first, int64_t last);
  TXmHexEdit* hexEdit_ = nullptr;
  TFont font_;
  TPrintLayout layout_;
};
