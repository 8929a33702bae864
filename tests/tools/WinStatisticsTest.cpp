// The statistics window as an MDI child of a stand-in main window: what it
// counts, its bars in pixels, "Hide maximum", the value under the mouse in
// the status bar, and a cancelled analysis.
#include "ToolsDialogsFixture.h"

#include "toolbar/TBItem.h"
#include "tools/Statistics.h"

using namespace toolsdialogstest;

namespace {

class StatisticsWindow : public ::testing::Test {
 protected:
  TFormStatistics* Open(TCustomForm* doc) {
    host_.Activate(doc);
    TFormStatistics* f = ShowStatistics();
    Settle();
    return f;
  }
  // The chart painted into a bitmap through the control's own painting.
  std::unique_ptr<TBitmap> Chart(TFormStatistics* f) { return Paint(f->PaintBox); }
  TTestHost host_;
  TExceptionCatcher catcher_;
};

}  // namespace

TEST_F(StatisticsWindow, CountsTheDocumentOrItsSelection) {
  std::string data(1000, 'x');
  for (int i = 200; i < 300; ++i) data[static_cast<size_t>(i)] = static_cast<char>(i % 4);
  TCustomForm* doc = host_.AddDocument(L"data.bin", data);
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
  TCustomForm* doc = host_.AddDocument(L"same.bin", std::string(5000, '\x40'));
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
  TCustomForm* doc = host_.AddDocument(L"text.bin", "AAAbcdefghij");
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
  SendMessageW(f->PaintBox->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(low.Left, 10));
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
  TCustomForm* doc = host_.AddDocument(L"text.bin", "abc");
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
  TCustomForm* doc = host_.AddDocument(L"big.bin", std::string(600000, 'q'));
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
  TCustomForm* doc = host_.AddDocument(L"gone.bin", "abc");
  TFormStatistics* f = Open(doc);
  EXPECT_EQ(f->GetSelectedDocument(), doc);
  host_.Close(doc);
  EXPECT_EQ(f->GetSelectedDocument(), nullptr);
  f->PaintBoxMouseMove(5);  // the status bar is emptied
  EXPECT_EQ(host_.Status[0], L"");
  delete f;
}
