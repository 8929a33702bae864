// The main window's data inspector: the inspector frame on a page of the
// "Special editors" panel, its array-step toolbar and context menu, fed with
// the active document's hex edit.
#include <algorithm>

#include "app/DrawnImages.h"
#include "app/MainForm.h"
#include "app/MainPanels.h"
#include "app/Options.h"
#include "app/OptionsDataTypes.h"
#include "app/StartTrace.h"
#include "foundation/XmApplication.h"
#include "gui/ComCtrls.h"
#include "gui/ComCtrlsToolBar.h"
#include "gui/GdiGuards.h"
#include "gui/PopupMenus.h"
#include "hexedit/HexView.h"
#include "inspector/DataInspectorFrame.h"
#include "inspector/DataInspectorPluginLoader.h"
#include "inspector/InspectorStrings.h"
#include "themes/TBTDkPanels.h"

namespace {

// The grid's context menu: a Windows popup menu of the main window's
// commands, shown and run by the main window (which outlives the menu, a
// component of the panels part).
class TDataInspectorPopup : public TCustomPopupMenu {
 public:
  TDataInspectorPopup(TComponent* owner, TFormMain* form) : TCustomPopupMenu(owner), form_(form) {}
  void Popup(int x, int y) override {
    TCustomPopupMenu::Popup(x, y);
    DoPopup(this);
    form_->PopupCommandMenu(std::array{TCommand::DataInspectorOptions1}, {x, y});
  }

 private:
  TFormMain* form_;
};

// An arrow of the array steps: a bar before the first, after the last.
void DrawArrowImage(HDC dc, bool right, bool bar) {
  const TOwnedBrush ink = SolidBrush(RGB(30, 80, 160));
  // A triangle of vertical strokes, 7 wide, pointing left or right.
  for (int i = 0; i < 7; ++i) {
    const int x = right ? 5 + i : 10 - i;
    RECT stroke{x, 4 + i, x + 1, 12 - i};
    if (stroke.top < stroke.bottom) FillRect(dc, &stroke, ink);
  }
  if (bar) {
    RECT b = right ? RECT{12, 3, 14, 13} : RECT{2, 3, 4, 13};
    FillRect(dc, &b, ink);
  }
}

constexpr TCommand kArrayCommands[] = {TCommand::DataInspectorFirstArrayItem1, TCommand::DataInspectorPrevArrayItem1,
                                       TCommand::DataInspectorNextArrayItem1, TCommand::DataInspectorLastArrayItem1};
constexpr TItemNavigation kArraySteps[] = {inFirst, inPrevious, inNext, inLast};

}  // namespace

void TMainPanels::StepInspectorArray(TCommand c) {
  for (size_t i = 0; i < std::size(kArrayCommands); ++i)
    if (kArrayCommands[i] == c && DataInspectorFrame) DataInspectorFrame->StepArray(kArraySteps[i]);
}

void TMainPanels::ActivateFirstInspectorRow() {
  if (!DataInspectorFrame) return;
  TXmPropertyGrid* grid = DataInspectorFrame->DataInspectorGrid;
  if (grid->RowCount() > 0) grid->SetActiveRow(0);
}

void TMainPanels::HintArrayCommands() {
  // The toolbar buttons show no caption: their hints say what they do.
  for (TCommand c : kArrayCommands) main_.Action(c)->SetHint(CaptionToHint(main_.Action(c)->Caption()));
}

void TMainPanels::CreateDataInspectorPanel(TSettingsStore& store) {
  // First, previous, next, last.
  inspectorImageBase_ = AddDrawnImages(*main_.ImageListActions(), 4, [](HDC dc, const RECT&, int i) {
    DrawArrowImage(dc, i >= 2, i == 0 || i == 3);
  });

  StartTraceStage(L"      inspector images");
  SpecialEditorsPageControl = new TPageControl(this);
  SpecialEditorsPageControl->SetName(L"SpecialEditorsPageControl");
  SpecialEditorsPageControl->SetParent(SpecialEditorsPanel);
  SpecialEditorsPageControl->SetAlign(alClient);
  TabSheetDatainspector = new TTabSheet(this);
  TabSheetDatainspector->SetName(L"TabSheetDatainspector");
  TabSheetDatainspector->SetPageControl(SpecialEditorsPageControl);
  TabSheetDatainspector->SetCaption(LoadStr(SInspectorPage));

  StartTraceStage(L"      page control");
  DataInspectorToolbar = new TToolBar(this);
  DataInspectorToolbar->SetName(L"DataInspectorToolbar");
  DataInspectorToolbar->SetAlign(alTop);
  DataInspectorToolbar->SetImages(main_.ImageListActions());
  for (size_t i = 0; i < std::size(kArrayCommands); ++i) {
    auto* button = new TToolButton(this);
    button->SetToolBar(DataInspectorToolbar);
    button->SetAction(main_.Action(kArrayCommands[i]));
    button->SetImageIndex(inspectorImageBase_ + static_cast<int>(i));
  }
  // Its window is made with every button in it: in place already, it was
  // emptied, filled and sized again at each button and each of its changes.
  DataInspectorToolbar->SetParent(TabSheetDatainspector);

  StartTraceStage(L"      inspector toolbar");
  DataInspectorFrame = new TDataInspectorFrame(this, TabSheetDatainspector);
  DataInspectorFrame->SetName(L"DataInspectorFrame");
  DataInspectorFrame->SetAlign(alClient);
  DataInspectorContextMenu = new TDataInspectorPopup(this, &main_);
  DataInspectorFrame->DataInspectorGrid->SetPopupMenu(DataInspectorContextMenu);
  if (StartTraceOn()) {
    DataInspectorFrame->WindowProc =
        StartTraceCountingProc(DataInspectorFrame->WindowProc, TStartCount::InspectorLayouts, TStartCount::Count_);
    TXmPropertyGrid* grid = DataInspectorFrame->DataInspectorGrid;
    grid->WindowProc = StartTraceCountingProc(grid->WindowProc, TStartCount::Count_, TStartCount::InspectorPaints);
  }
  ApplyInspectorHexLetters();
  StartTraceStage(L"      inspector frame");

  // The rows as the options dialog last left them: the stored list over
  // the built-in and plug-in converters.
  auto onError = [](const Exception& e) { Application->HandleException(&e); };
  const TDataTypeRows rows =
      MergeDataTypes(CreateDefaultConverters(PluginManager, onError), ReadStoredDataTypes(store));
  StartTraceStage(L"      inspector rows read");
  std::vector<std::unique_ptr<TDataTypeConverter>> shown;
  for (const TDataTypeConverter* c : CheckedConverters(rows)) shown.push_back(c->Clone());
  SetDataInspectorConverters(shown);
}

void TMainPanels::SetDataInspectorConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) {
  if (DataInspectorFrame) DataInspectorFrame->SetConverters(converters);
}

void TMainPanels::ApplyInspectorHexLetters() {
  if (!DataInspectorFrame) return;
  const bool lower = main_.Settings.View.LowerCaseHexLetters;
  if (DataInspectorFrame->LowerCaseHexLetters == lower) return;
  DataInspectorFrame->LowerCaseHexLetters = lower;
  // A hexadecimal display takes the new letters at once.
  if (DataInspectorFrame->IntsAsHexCheckBox->Checked())
    DataInspectorFrame->Inspector()->SetIntegerDisplay(lower ? idHexLowerCase : idHexUpperCase);
}

void TMainPanels::DataInspectorDocumentChanged() {
  if (!DataInspectorFrame) return;
  TXmHexEdit* edit = main_.ActiveDocumentWindow() ? main_.ActiveDocumentWindow()->HexEdit : nullptr;
  if (inspectedDocument_ && inspectedDocument_->HexEdit() == edit) return;
  // The frame lets go of the old document before it is freed.
  DataInspectorFrame->SetDocument(nullptr);
  inspectedDocument_.reset();
  if (edit) {
    inspectedDocument_ = std::make_shared<THexEditInspectedDocument>(edit);
    DataInspectorFrame->SetDocument(inspectedDocument_.get());
  }
}

void TMainPanels::UpdateDataInspector(bool encodingChanged) {
  if (!DataInspectorFrame) return;
  ApplyInspectorHexLetters();
  DataInspectorDocumentChanged();
  DataInspectorFrame->UpdateDataInspector(encodingChanged);
  // The document's bytes changing is told as an encoding change too.
  StructureDocumentNotice(encodingChanged);
}

int TMainPanels::DataInspectorMaxTypeSize() {
  return DataInspectorFrame ? DataInspectorFrame->Inspector()->MaxTypeSize() : 16;
}

uint8_t TMainPanels::DataInspectorArrayNavigation() {
  if (!DataInspectorFrame) return 0;
  constexpr uint8_t bits[] = {anFirst, anPrevious, anNext, anLast};
  uint8_t result = 0;
  for (size_t i = 0; i < std::size(kArraySteps); ++i)
    if (DataInspectorFrame->CanStepArray(kArraySteps[i])) result |= bits[i];
  return result;
}

bool TMainPanels::InspectorRefreshPending() const {
  return DataInspectorFrame && DataInspectorFrame->RefreshLimiter->Pending();
}

void TMainPanels::DataInspectorActivationChanged(bool active) {
  if (!DataInspectorFrame) return;
  // The outline marks what the panel shows; with the program in the
  // background it would only hide the bytes under it.
  if (active)
    DataInspectorFrame->GridActiveRowChange();
  else if (TXmHexEdit* edit = main_.FrontHexEdit())
    edit->SetHighlightLength(0);
}

// ----- The window's roles, answered by its panels ---------------------------

void TFormMain::UpdateDataInspector(bool encodingChanged) { panels_->UpdateDataInspector(encodingChanged); }

int TFormMain::DataInspectorMaxTypeSize() { return panels_->DataInspectorMaxTypeSize(); }
