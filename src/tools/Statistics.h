#pragma once
// "Statistics": a window in the main window's MDI area that shows how often
// each byte value occurs in a document or its selection, as 256 bars. A
// combo box chooses the document; the mouse over the chart shows the value
// under it in the main window's status bar. The statistics command opens a
// new one each time. It is a document window: it has a tab, and it is
// maximised, activated and closed as the documents are.
#include "gui/ExtCtrls.h"
#include "hexedit/MDIChild.h"
#include "tools/XmStatistics.h"

class TTBPopupMenu;
class TTBCustomItem;
class TDocument;

// The chart's control: the window paints its bars.
class TStatisticsPaintBox : public TCustomControl {
 public:
  explicit TStatisticsPaintBox(TComponent* owner) : TCustomControl(owner) {}
  std::function<void()> OnPaint;

 protected:
  void Paint() override;
};

class TFormStatistics : public TFormMDIChild {
 public:
  TFormStatistics(TComponent* owner, const TDocumentWindowRoles& roles);

  TPanel* PanelTop = nullptr;
  TComboBox* ComboBoxHexViewList = nullptr;
  TStatisticsPaintBox* PaintBox = nullptr;
  TTBPopupMenu* PopupMenu = nullptr;
  TTBCustomItem* TBTItemHideMax1 = nullptr;

  // The document chosen in the combo box, or nullptr.
  TDocument* GetSelectedDocument();
  const TStatisticsChart& Chart() const { return chart_; }
  int Highlighted() const { return highlighted_; }

  // Counts the chosen document's bytes (or its selection) and shows them.
  void ComboBoxHexViewListSelect();
  void PaintBoxPaint();
  // Draws one bar into the device context (the chart's background above it).
  void DrawBar(HDC dc, int v, uint32_t color);
  void PaintBoxMouseMove(int x);
  void TBTItemHideMax1Click();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormActivate() override;
  void Resize() override;

 private:
  // The status bar as for the mouse at value v.
  void ShowValue(int v);
  bool IsActiveChild();
  TStatisticsChart chart_;
  int highlighted_ = 0;
};

// A new statistics window in the main window's MDI area.
TFormStatistics* ShowStatistics(const TDocumentWindowRoles& roles);
