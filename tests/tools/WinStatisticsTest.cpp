// The statistics window as an MDI child of a stand-in main window: what it
// counts, its bars in pixels, "Hide maximum", the value under the mouse in
// the status bar, a cancelled analysis, and its life as a document window
// (tab, maximised look, closing).
#include "ToolsDialogsFixture.h"

#include "document/Document.h"
#include "foundation/XmTabControl.h"
#include "hexedit/DocumentWindowRoles.h"
#include "hexedit/MDIChild.h"
#include "toolbar/TBItem.h"
#include "tools/Statistics.h"

using namespace toolsdialogstest;

namespace {

// The roles a statistics window is made with, over the tools' stand-in
// frame: a tab strip above its client, the status bar, the view settings.
class TStatisticsMainWindow : public TDocumentTabs, public TDocumentStatus, public TDocumentViewSettings {
 public:
  explicit TStatisticsMainWindow(TTestHost& host) : host_(host) {
    TabPanel = new TPanel(host.Frame);
    TabPanel->BevelOuter = bvNone;
    TabPanel->ShowCaption = false;
    TabPanel->SetVisible(false);
    TabPanel->SetParent(host.Frame);
    TabPanel->SetHeight(26);
    TabPanel->SetAlign(alTop);
    Tabs = new TXmTabControl(host.Frame);
    Tabs->SetParent(TabPanel);
    Tabs->SetAlign(alClient);
    Tabs->SetImages(&TabImages);
    Strip = std::make_unique<TDocumentTabStrip>(*Tabs, *TabPanel, &TabImages);
  }
  ~TStatisticsMainWindow() override {
    // The frame, and the tabs with it, outlive this.
    Tabs->SetImages(nullptr);
  }
  TDocumentWindowRoles Roles() { return {this, nullptr, this, this, nullptr}; }

  TCustomForm* MainForm() override { return host_.Frame; }
  TColor MDIClientBackground() override { return ClientBackground; }
  void SetMDIClientBackground(TColor color) override { ClientBackground = color; }
  TDocumentTabStrip& TabStrip() override { return *Strip; }
  void UpdateTabPanelHeight(TCustomForm*, bool) override {}
  void FlashReadOnlyPanel() override {}
  void UpdateDataInspector(bool) override {}
  int DataInspectorMaxTypeSize() override { return 16; }
  void SearchResultsChanged(TFormHexView*) override {}
  void ShowErrorMessage(const String&) override {}
  const THexViewSettings& ViewSettings() override { return settings_; }
  TDocumentWindowSettings& WindowSettings() override { return windowSettings_; }
  void SetStatusText(int panel, const String& text) override { host_.SetStatusText(panel, text); }
  void ShowDriveToolbar(bool) override {}
  void ShowSectorNumber(int64_t) override {}
  void ShowSectorCount(int64_t) override {}

  std::vector<String> TabCaptions() {
    std::vector<String> captions;
    for (int i = 0; i < Tabs->Tabs().Count(); ++i) captions.push_back(Tabs->Tabs().Get(i));
    return captions;
  }
  TPanel* TabPanel;
  TXmTabControl* Tabs;
  TImageList TabImages;
  std::unique_ptr<TDocumentTabStrip> Strip;
  TColor ClientBackground = clAppWorkSpace;

 private:
  TTestHost& host_;
  THexViewSettings settings_;
  TDocumentWindowSettings windowSettings_;
};

class StatisticsWindow : public ::testing::Test {
 protected:
  TFormStatistics* Open(TDocument* doc) {
    host_.Activate(doc);
    TFormStatistics* f = ShowStatistics(main_.Roles());
    Settle();
    return f;
  }
  // The chart painted into a bitmap through the control's own painting.
  std::unique_ptr<TBitmap> Chart(TFormStatistics* f) { return Paint(f->PaintBox); }
  TTestHost host_;
  TStatisticsMainWindow main_{host_};
  TExceptionCatcher catcher_;
};

}  // namespace

TEST_F(StatisticsWindow, CountsTheDocumentOrItsSelection) {
  std::string data(1000, 'x');
  for (int i = 200; i < 300; ++i) data[static_cast<size_t>(i)] = static_cast<char>(i % 4);
  TDocument* doc = host_.AddDocument(L"data.bin", data);
  TFormStatistics* whole = Open(doc);
  EXPECT_EQ(whole->GetSelectedDocument(), doc);
  EXPECT_EQ(whole->Chart().Statistics.Total, 1000);
  EXPECT_EQ(whole->Chart().Statistics.Counts['x'], 900);
  host_.Edit(doc)->SetSelStart(200);
  host_.Edit(doc)->SetSelLength(100);
  TFormStatistics* selection = Open(doc);
  EXPECT_EQ(selection->Chart().Statistics.Total, 100);
  EXPECT_EQ(selection->Chart().Statistics.Counts[3], 25);
  EXPECT_EQ(selection->Chart().Statistics.Counts['x'], 0);
  EXPECT_TRUE(selection->Enabled());
  delete whole;
  delete selection;
}

TEST_F(StatisticsWindow, OneRepeatedByteIsOneFullBarThatHidingTheMaximumRemoves) {
  TDocument* doc = host_.AddDocument(L"same.bin", std::string(5000, '\x40'));
  TFormStatistics* f = Open(doc);
  const TBarRect bar = f->Chart().Bar(0x40);
  auto shot = Chart(f);
  const COLORREF back = ColorToRGB(clWindow);
  const COLORREF barColor = f->Chart().BarColor(0x40);
  const RECT column{bar.Left, 0, bar.Right, f->PaintBox->Height()};
  const int columnPixels = (bar.Right - bar.Left) * f->PaintBox->Height();
  EXPECT_GT(columnPixels, 0);
  EXPECT_EQ(CountColor(shot.get(), column, barColor), columnPixels);  // full height
  // Everything else is background.
  const RECT all{0, 0, f->PaintBox->Width(), f->PaintBox->Height()};
  EXPECT_EQ(CountColor(shot.get(), all, back), f->PaintBox->Width() * f->PaintBox->Height() - columnPixels);
  f->TBTItemHideMax1->Click();  // checks itself
  EXPECT_TRUE(f->TBTItemHideMax1->Checked());
  shot = Chart(f);
  EXPECT_EQ(CountColor(shot.get(), all, back), f->PaintBox->Width() * f->PaintBox->Height());
  delete f;
}

TEST_F(StatisticsWindow, TheMouseShowsTheValueInTheStatusBarAndHighlightsItsBar) {
  TDocument* doc = host_.AddDocument(L"text.bin", "AAAbcdefghij");
  TFormStatistics* f = Open(doc);
  ASSERT_EQ(host_.Frame->ActiveMDIChild(), f);
  const TBarRect a = f->Chart().Bar('A');
  SendMessageW(f->PaintBox->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((a.Left + a.Right) / 2, 10));
  EXPECT_EQ(f->Highlighted(), 'A');
  EXPECT_EQ(host_.Status[0], L" 41h (A)");
  EXPECT_EQ(host_.Status[1], L"25.00% (Maximum)");
  EXPECT_EQ(host_.Status[2], L"Count: 3");
  EXPECT_EQ(host_.Status[3], L"");
  // The highlighted bar is red on the screen.
  HDC dc = GetDC(f->PaintBox->Handle());
  const COLORREF pixel = GetPixel(dc, (a.Left + a.Right) / 2, f->PaintBox->Height() - 1);
  ReleaseDC(f->PaintBox->Handle(), dc);
  EXPECT_EQ(pixel, RGB(255, 0, 0));
  Settle();
  SaveScreenshot(host_.Frame->Handle(), L"Statistics");

  // A value whose character the view hides shows without it.
  TControlChars control{};
  for (int i = 0; i < 32; ++i) control[static_cast<size_t>(i)] = true;
  host_.Edit(doc)->SetCharFilter(control);
  const TBarRect low = f->Chart().Bar(0x1F);
  // A bar's left edge is rounded to the nearest pixel and may lie under the
  // value before it: aim at its middle.
  SendMessageW(f->PaintBox->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((low.Left + low.Right) / 2, 10));
  EXPECT_EQ(host_.Status[0], L" 1Fh");
  EXPECT_EQ(host_.Status[2], L"Count: 0");
  // The right edge, and beyond it while the mouse is captured, is 255.
  for (int x : {f->PaintBox->Width() - 1, f->PaintBox->Width() + 500, 30000}) {
    SendMessageW(f->PaintBox->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 10));
    EXPECT_EQ(f->Highlighted(), 255) << x;
    EXPECT_EQ(host_.Status[0].substr(0, 4), L" FFh") << x;
  }
  delete f;
}

TEST_F(StatisticsWindow, AChartWithoutWidthIgnoresTheMouse) {
  TDocument* doc = host_.AddDocument(L"text.bin", "abc");
  TFormStatistics* f = Open(doc);
  f->PaintBox->SetAlign(alNone);
  f->PaintBox->SetWidth(0);
  f->SetClientWidth(f->ClientWidth() + 1);  // a resize takes the chart's new width
  host_.Status[0] = L"before";
  f->PaintBoxMouseMove(10);
  EXPECT_EQ(host_.Status[0], L"before");
  delete f;
}

TEST_F(StatisticsWindow, ACancelledAnalysisChoosesNoDocumentAndClearsTheChart) {
  TDocument* doc = host_.AddDocument(L"big.bin", std::string(600000, 'q'));
  TScriptedProgress progress;
  progress.CancelAt = 2;
  TProgressScope scope(&progress);
  TFormStatistics* f = Open(doc);
  EXPECT_EQ(f->ComboBoxHexViewList->ItemIndex(), -1);
  EXPECT_EQ(f->GetSelectedDocument(), nullptr);
  EXPECT_TRUE(f->Enabled());
  auto shot = Chart(f);
  const RECT all{0, 0, f->PaintBox->Width(), f->PaintBox->Height()};
  EXPECT_EQ(CountColor(shot.get(), all, ColorToRGB(clWindow)), f->PaintBox->Width() * f->PaintBox->Height());
  // Choosing the document again counts it all.
  progress.CancelAt = 0;
  f->ComboBoxHexViewList->SetItemIndex(0);
  f->ComboBoxHexViewListSelect();
  EXPECT_EQ(f->Chart().Statistics.Total, 600000);
  delete f;
}

TEST_F(StatisticsWindow, ADocumentThatGoesIsNoLongerChosen) {
  TDocument* doc = host_.AddDocument(L"gone.bin", "abc");
  TFormStatistics* f = Open(doc);
  EXPECT_EQ(f->GetSelectedDocument(), doc);
  host_.Close(doc);
  EXPECT_EQ(f->GetSelectedDocument(), nullptr);
  f->PaintBoxMouseMove(5);  // the status bar is emptied
  EXPECT_EQ(host_.Status[0], L"");
  delete f;
}

TEST_F(StatisticsWindow, ComesOnTopOfAMaximisedDocumentWindowWithATabAndGoesWithIt) {
  TDocument* doc = host_.AddDocument(L"data.bin", "AAAbcd");
  auto* maximised = new TFormMDIChild(Application, main_.Roles());
  maximised->SetCaption(L"maximised");
  maximised->AfterConstruction();
  maximised->Show();
  maximised->SetWindowState(wsMaximized);
  Settle();
  ASSERT_TRUE(IsZoomed(maximised->Handle()));
  HWND client = host_.Frame->ClientHandle();

  TFormStatistics* f = Open(doc);
  // The client is drawn again once the statistics window is active:
  // switching its redrawing off hides it.
  EXPECT_TRUE(GetWindowLongPtrW(client, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(IsWindowVisible(f->Handle()));
  EXPECT_EQ(GetWindow(client, GW_CHILD), f->Handle());
  EXPECT_TRUE(IsZoomed(f->Handle()));
  EXPECT_EQ(host_.Frame->ActiveMDIChild(), f);
  EXPECT_EQ(main_.TabCaptions(), (std::vector<String>{L"maximised", L"Statistics"}));
  EXPECT_EQ(main_.Tabs->TabIndex(), f->TabIndex());
  // The chart is on the window's background panel, filling it below the
  // document list.
  EXPECT_EQ(f->PaintBox->Parent(), f->PanelBackground);
  EXPECT_EQ(f->PaintBox->Width(), f->PanelBackground->ClientWidth());
  EXPECT_EQ(f->PaintBox->Height(), f->PanelBackground->ClientHeight() - 33);
  SaveScreenshot(host_.Frame->Handle(), L"StatisticsMaximised");

  // Closing frees it (the command opens a new one each time) and takes its
  // tab away.
  bool destroyed = false;
  f->OnDestroy = [&](TObject*) { destroyed = true; };
  f->Close();
  EXPECT_TRUE(WaitFor([&] { return destroyed; }, 2000));
  EXPECT_EQ(main_.TabCaptions(), std::vector<String>{L"maximised"});
  EXPECT_TRUE(GetWindowLongPtrW(client, GWL_STYLE) & WS_VISIBLE);
  delete maximised;
}
