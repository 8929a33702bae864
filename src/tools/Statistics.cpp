/*
 * Counts the byte values of a chosen document and draws them as bars, one for each of the 256
 * values. Choosing a document runs the count into chart_, which then supplies the geometry,
 * colours and texts for painting and for the status bar. Mouse movement redraws just two bars
 * directly, the one highlighted before and the one now under the mouse. The status bar belongs to
 * the main window, so mouse handling writes to it only while this window is the active MDI child.
 */
#include "tools/Statistics.h"

#include "gui/GdiGuards.h"
#include "toolbar/TBPopup.h"
#include "tools/ToolForms.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"
#include "tools/XmToolDataStream.h"

using namespace tooldialogs;

void TStatisticsPaintBox::Paint() {
  if (OnPaint) OnPaint();
}

TFormStatistics::TFormStatistics(TComponent* owner, const TDocumentWindowRoles& roles, TToolsHost& host)
    : TFormMDIChild(owner, roles), host_(host) {
  // No name: the command opens a new window each time, all owned by the
  // application. Shown (and filled) by ShowStatistics once set up.
  SetCaption(LoadStr(SStatisticsCaption));
  SetColor(clWindow);
  SetClientSize(560, 320);

  PanelTop = Add<TPanel>(this, PanelBackground, L"PanelTop", 0, 0, 560, 33);
  PanelTop->BevelOuter = bvNone;
  PanelTop->ShowCaption = false;
  PanelTop->SetAlign(alTop);
  PanelTop->SetColor(clWindow);
  ComboBoxHexViewList = Add<TComboBox>(this, PanelTop, L"ComboBoxHexViewList", 8, 6, 544, 21);
  ComboBoxHexViewList->SetStyle(csDropDownList);
  ComboBoxHexViewList->OnSelect = [this](TObject*) { ComboBoxHexViewListSelect(); };

  PaintBox = Add<TStatisticsPaintBox>(this, PanelBackground, L"PaintBox", 0, 33, 560, 287);
  PaintBox->SetAlign(alClient);
  PaintBox->SetColor(clWindow);
  PaintBox->OnPaint = [this] { PaintBoxPaint(); };
  PaintBox->OnMouseMove = [this](TObject*, TShiftState, int x, int) { PaintBoxMouseMove(x); };

  PopupMenu = new TTBPopupMenu(this);
  TBTItemHideMax1 = new TTBCustomItem(this);
  TBTItemHideMax1->SetName(L"TBTItemHideMax1");
  TBTItemHideMax1->SetCaption(LoadStr(SStatisticsHideMaximum));
  // The item flips its own tick on a click, so the handler only reads the new state.
  TBTItemHideMax1->SetAutoCheck(true);
  TBTItemHideMax1->OnClick = [this](TObject*) { TBTItemHideMax1Click(); };
  PopupMenu->Items()->Add(TBTItemHideMax1);
  PaintBox->SetPopupMenu(PopupMenu);
}

void TFormStatistics::FormCreate() {
  TFormMDIChild::FormCreate();
  // The margin of 16 pixels is meant for 96 dpi and is scaled: at 144 dpi it is 16 * 144 / 96 =
  // 24. Multiplying first avoids losing the fraction in the integer division.
  ComboBoxHexViewList->SetWidth(ClientWidth() - 16 * Screen->PixelsPerInch() / 96);
  chart_.SetSize(PaintBox->Width(), PaintBox->Height());
}

TDocument* TFormStatistics::GetSelectedDocument() { return SelectedDocument(host_, ComboBoxHexViewList); }

bool TFormStatistics::IsActiveChild() {
  return host_.MainForm() && host_.MainForm()->ActiveMDIChild() == this;
}

void TFormStatistics::FormShow() {
  TFormMDIChild::FormShow();
  chart_.ShowMaximum = true;
  // The item says "hide" and the chart's flag says "show", so unticked goes with ShowMaximum being
  // true.
  TBTItemHideMax1->SetChecked(false);
  chart_.SetSize(PaintBox->Width(), PaintBox->Height());
  chart_.CountsChanged();
  highlighted_ = 0;
  FillDocumentList(host_, ComboBoxHexViewList, true, false, AllKindsSet);
  // Selecting from code does not fire OnSelect, so the count is started by hand. If the active
  // document is not in the list, nothing is counted.
  if (SelectDocumentInList(ComboBoxHexViewList, host_.ActiveDocument())) ComboBoxHexViewListSelect();
}

void TFormStatistics::FormActivate() {
  TFormMDIChild::FormActivate();
  // Documents may have been opened or closed while another window was active, so the list is built
  // again.
  FillDocumentList(host_, ComboBoxHexViewList, true, false, AllKindsSet);
  // Puts this window's values in the shared status bar, as if the mouse were at the left edge.
  if (IsActiveChild()) PaintBoxMouseMove(0);
  PaintBox->Invalidate();
}

void TFormStatistics::Resize() {
  TFormMDIChild::Resize();
  // The constructor sets the client size before it creates these controls, so a resize can arrive
  // while they are still null.
  if (!ComboBoxHexViewList || !PaintBox) return;
  ComboBoxHexViewList->SetWidth(ClientWidth() - 16);
  chart_.SetSize(PaintBox->Width(), PaintBox->Height());
}

void TFormStatistics::ComboBoxHexViewListSelect() {
  // The disabled form doubles as a busy flag: a second call during a count returns at once instead
  // of clearing the statistics being filled.
  if (!Enabled()) return;
  SetEnabled(false);
  // Enables the form again on every way out, including the early returns and an exception.
  struct TEnable {
    TFormStatistics* form;
    ~TEnable() { form->SetEnabled(true); }
  } enable{this};
  chart_.Statistics.Clear();
  TDocument* doc = GetSelectedDocument();
  if (!doc) {
    chart_.CountsChanged();
    PaintBox->Invalidate();
    return;
  }
  const TByteRange selection = host_.SelectionSnapshotOf(doc).Range;
  // The end is exclusive: a selection at 16 of length 32 counts from 16 up to 48. Without a
  // selection the range is 0 to the data's size.
  const int64_t start = selection.Length > 0 ? selection.Start : 0;
  const int64_t end = selection.Length > 0 ? selection.Start + selection.Length : doc->Data()->GetSize();
  TLockableToolSource source(doc->Data());
  if (!AnalyzeBytes(&source, start, end, chart_.Statistics)) {
    // Cancelled: no document, and no chart of counts that stopped halfway.
    ComboBoxHexViewList->SetItemIndex(-1);
    PaintBox->Invalidate();
    return;
  }
  chart_.CountsChanged();
  PaintBox->Invalidate();
}

// Paints the column in two pieces that do not overlap. With a top of 40 and a bottom of 100, rows
// 0 to 39 get the background and rows 40 to 99 the bar's colour, so a bar can be redrawn without
// clearing it first.
void TFormStatistics::DrawBar(HDC dc, int v, uint32_t color) {
  const TBarRect bar = chart_.Bar(v);
  const COLORREF back = static_cast<COLORREF>(ColorToRGB(PaintBox->Color()));
  auto fill = [dc](int l, int t, int r, int b, COLORREF c) {
    if (r <= l || b <= t) return;
    RECT rect{l, t, r, b};
    SetBkColor(dc, c);
    // An opaque text output with no text fills the rectangle with the background colour, which
    // saves creating and deleting a brush for each bar.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  };
  fill(bar.Left, 0, bar.Right, bar.Top, back);
  fill(bar.Left, bar.Top, bar.Right, bar.Bottom, color);
}

void TFormStatistics::PaintBoxPaint() {
  // The form's resize comes before its controls are aligned: take the
  // chart's size from the box itself.
  if (chart_.Width != PaintBox->Width() || chart_.Height != PaintBox->Height())
    chart_.SetSize(PaintBox->Width(), PaintBox->Height());
  HDC dc = PaintBox->Canvas()->Handle();
  const COLORREF back = static_cast<COLORREF>(ColorToRGB(PaintBox->Color()));
  if (!GetSelectedDocument()) {
    RECT all{0, 0, PaintBox->Width(), PaintBox->Height()};
    SetBkColor(dc, back);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    return;
  }
  chart_.SetSize(PaintBox->Width(), PaintBox->Height());
  // Hidden bars are painted in the background colour, not skipped, so nothing of an earlier
  // drawing remains in their columns.
  for (int v = 0; v < 256; ++v) DrawBar(dc, v, chart_.BarVisible(v) ? chart_.BarColor(v) : back);
}

void TFormStatistics::ShowValue(int v) {
  TDocument* doc = GetSelectedDocument();
  if (!doc) {
    for (int i = 0; i < host_.StatusPanelCount(); ++i) host_.SetStatusText(i, String());
    return;
  }
  const uint8_t byte = static_cast<uint8_t>(v);
  bool hidden = false;
  const String shown = host_.DisplayedChars(doc, &byte, 1, &hidden);
  // When the document yields no character a space stands in, so shown[0] is never read from an
  // empty string.
  host_.SetStatusText(0, TStatisticsChart::ValueText(v, shown.empty() ? L' ' : shown[0], hidden));
  host_.SetStatusText(1, chart_.PercentText(v));
  host_.SetStatusText(2, chart_.CountText(v));
  // Panels from 3 on are blanked, or they would keep text that another window put there.
  for (int i = 3; i < host_.StatusPanelCount(); ++i) host_.SetStatusText(i, String());
}

void TFormStatistics::PaintBoxMouseMove(int x) {
  if (!IsActiveChild()) return;
  if (!GetSelectedDocument()) {
    for (int i = 0; i < host_.StatusPanelCount(); ++i) host_.SetStatusText(i, String());
    return;
  }
  if (chart_.Width != PaintBox->Width() || chart_.Height != PaintBox->Height())
    chart_.SetSize(PaintBox->Width(), PaintBox->Height());
  // Without width there is no bar under the mouse (and nothing to divide by).
  const int v = chart_.ValueAtX(x);
  if (v < 0) return;
  // Drawing outside a paint pass needs an existing window handle; without one only the highlighted
  // value and the status bar change.
  if (PaintBox->HandleAllocated()) {
    const TWindowDC dc(PaintBox->Handle());
    const COLORREF back = static_cast<COLORREF>(ColorToRGB(PaintBox->Color()));
    // The old bar is restored before the new one is drawn. If both are the same value, the
    // highlight is drawn last and stays visible.
    DrawBar(dc, highlighted_, chart_.BarVisible(highlighted_) ? chart_.BarColor(highlighted_) : back);
    DrawBar(dc, v, TStatisticsChart::HighlightColor);
  }
  highlighted_ = v;
  ShowValue(v);
}

void TFormStatistics::TBTItemHideMax1Click() {
  chart_.SetShowMaximum(!TBTItemHideMax1->Checked());
  PaintBox->Invalidate();
}

TFormStatistics* ShowStatistics(const TDocumentWindowRoles& roles, TToolsHost& host) {
  auto* f = new TFormStatistics(Application, roles, host);
  // Called separately because virtual calls made inside a constructor do not reach overrides of
  // classes derived from the one being built. The window is not modal, so it is still open on
  // return, and Application owns it.
  f->AfterConstruction();
  f->Show();
  return f;
}
