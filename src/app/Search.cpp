#include "app/Search.h"

#include <optional>

#include "app/SearchStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "gui/GuiStrings.h"
#include "hexedit/HexView.h"
#include "hexedit/MainWindowServices.h"

bool TFormSearch::SearchStarted = false;

TFormHexView* ActiveSearchDocument() {
  TMainWindowServices* host = MainWindowServices();
  return host ? host->ActiveDocument() : nullptr;
}

namespace {

// Clears a flag when the scope ends.
class TBusyScope {
 public:
  explicit TBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusyScope() { flag_ = false; }

 private:
  bool& flag_;
};

void ShowInformation(const String& text) { ShowMessageBox(text, L"", MB_ICONINFORMATION); }

}  // namespace

TFormSearch::TFormSearch(TComponent* owner, const String& name) : TXmForm(owner) {
  SetName(name);
  SetCaption(LoadStr(SFindCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;

  TabControlDatatype = new TXmTabControl(this);
  TabControlDatatype->SetName(L"TabControlDatatype");
  TabControlDatatype->SetParent(this);
  TabControlDatatype->SetBounds(8, 8, 362, 24);

  LabelSearchFor = new TLabel(this);
  LabelSearchFor->SetName(L"LabelSearchFor");
  LabelSearchFor->SetParent(this);
  LabelSearchFor->SetCaption(LoadStr(SSearchFor));
  LabelSearchFor->SetBounds(8, 42, 362, 15);
  ComboBoxPattern = new TComboBox(this);
  ComboBoxPattern->SetName(L"ComboBoxPattern");
  ComboBoxPattern->SetParent(this);
  ComboBoxPattern->SetBounds(8, 58, 362, 21);
  ComboBoxPattern->DropDownCount = 10;
  ComboBoxPattern->OnChange = [this](TObject*) { ComboBoxPatternChange(); };
  LabelSearchFor->FocusControl = ComboBoxPattern;

  PanelOptions = new TPanel(this);
  PanelOptions->SetName(L"PanelOptions");
  PanelOptions->SetParent(this);
  PanelOptions->BevelOuter = bvNone;
  PanelOptions->ShowCaption = false;

  RadioGroupSerachDirection = new TRadioGroup(this);
  RadioGroupSerachDirection->SetName(L"RadioGroupSerachDirection");
  RadioGroupSerachDirection->SetParent(this);
  RadioGroupSerachDirection->SetCaption(LoadStr(SSearchDirection));
  for (int id : {SDirectionAll, SDirectionForward, SDirectionBackward})
    RadioGroupSerachDirection->Items().Add(LoadStr(id));
  RadioGroupSerachDirection->SetColumns(3);
  RadioGroupSerachDirection->ItemsChanged();
  RadioGroupSerachDirection->SetItemIndex(1);

  ButtonOK = new TButton(this);
  ButtonOK->SetName(L"ButtonOK");
  ButtonOK->SetParent(this);
  ButtonOK->SetCaption(LoadStr(SMsgDlgOK));
  ButtonOK->SetDefault(true);
  ButtonOK->ModalResult = mrOk;
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(sbOK); };
  ButtonFindOrReplaceAll = new TButton(this);
  ButtonFindOrReplaceAll->SetName(L"ButtonFindOrReplaceAll");
  ButtonFindOrReplaceAll->SetParent(this);
  ButtonFindOrReplaceAll->SetCaption(LoadStr(SSearchAllButton));
  ButtonFindOrReplaceAll->ModalResult = mrAll;
  ButtonFindOrReplaceAll->OnClick = [this](TObject*) { ButtonOKClick(sbAll); };
  ButtonCancel = new TButton(this);
  ButtonCancel->SetName(L"ButtonCancel");
  ButtonCancel->SetParent(this);
  ButtonCancel->SetCaption(LoadStr(SMsgDlgCancel));
  ButtonCancel->Cancel = true;
  ButtonCancel->ModalResult = mrCancel;

  Frames = {new TFrameTextOptions(PanelOptions), new TFrameHexOptions(PanelOptions),
            new TFrameIntegerOptions(PanelOptions), new TFrameFloatOptions(PanelOptions)};
  for (auto* frame : Frames) {
    frame->SetVisible(false);
    frame->SetParent(PanelOptions);
    frame->AfterConstruction();
    TabControlDatatype->Tabs().AddObject(frame->DataTypeName(), frame);
  }
  TabControlDatatype->SetTabIndex(0);
  TabControlDatatype->OnChange = [this](TObject*) { TabControlDatatypeChange(); };
  optionsTop_ = 88;
  TabControlDatatypeChange();
}

TFormSearch::~TFormSearch() = default;

void TFormSearch::LayoutBelow(int top) {
  TFrameOptionsTemplate* frame = CurrentFrame();
  const int frameHeight = frame ? frame->Height() : 0;
  PanelOptions->SetBounds(8, top, 330, frameHeight);
  int y = top + frameHeight + 8;
  RadioGroupSerachDirection->SetBounds(8, y, 362, 42);
  y += 50;
  ButtonOK->SetBounds(116, y, 80, 25);
  ButtonFindOrReplaceAll->SetBounds(202, y, 80, 25);
  ButtonCancel->SetBounds(288, y, 80, 25);
  SetClientSize(378, y + 33);
}

TFrameOptionsTemplate* TFormSearch::CurrentFrame() {
  const int i = TabControlDatatype->TabIndex();
  return i >= 0 && i < static_cast<int>(Frames.size()) ? Frames[i] : nullptr;
}

void TFormSearch::TabControlDatatypeChange() {
  TFrameOptionsTemplate* current = CurrentFrame();
  for (auto* frame : Frames) {
    if (frame == current) continue;
    frame->SetVisible(false);
  }
  if (current) {
    current->SetParent(PanelOptions);
    current->SetBounds(0, 0, current->Width(), current->Height());
    current->SetVisible(true);
  }
  LayoutBelow(optionsTop_);
}

TSearchDirection TFormSearch::Direction() {
  const int i = RadioGroupSerachDirection->ItemIndex();
  if (i < 0 || i > 2) Abort();
  return static_cast<TSearchDirection>(i);
}

std::vector<uint8_t> TFormSearch::GetPattern(const String& text, bool allowEmpty) {
  TFrameOptionsTemplate* frame = CurrentFrame();
  if (!frame) Abort();
  return frame->GetPattern(text, allowEmpty);
}

void TFormSearch::AttachDocument(TFormHexView* doc) {
  Searcher = doc ? doc->Searcher.get() : nullptr;
  PositionFromSelection = true;
}

void TFormSearch::ReverseDirection() {
  if (TFormHexView* doc = ActiveSearchDocument()) doc->Searcher->ReverseDirection();
  PositionFromSelection = true;
}

// Refills a combo box's list; its edit text stays (emptying the list would clear it).
void FillHistoryBox(TComboBox* box, const TPatternHistory* history) {
  const String text = box->GetText();
  box->Items().Clear();
  if (history)
    for (const auto& item : history->Items()) box->Items().Add(item);
  box->SetText(text);
}

void TFormSearch::DoShow() {
  FillPatternBoxes();
  SetActiveControl(ComboBoxPattern);
  if (ComboBoxPattern->HandleAllocated())
    SendMessageW(ComboBoxPattern->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  ComboBoxPatternChange();
  TXmForm::DoShow();
}

void TFormSearch::FillPatternBoxes() {
  FillHistoryBox(ComboBoxPattern, SearchHistory);
  if (SearchStarted) {
    if (ComboBoxPattern->Items().Count() == 0)
      ComboBoxPattern->SetText(L"");
    else
      ComboBoxPattern->SetItemIndex(0);
  }
}

void TFormSearch::DoClose(TCloseAction& action) {
  if (SearchHistory) {
    SearchHistory->Clear();
    for (int i = 0; i < ComboBoxPattern->Items().Count(); ++i) SearchHistory->Append(ComboBoxPattern->Items()[i]);
  }
  TXmForm::DoClose(action);
}

void TFormSearch::ComboBoxPatternChange() {
  const bool any = !ComboBoxPattern->GetText().empty();
  ButtonOK->SetEnabled(any);
  ButtonFindOrReplaceAll->SetEnabled(any);
}

void TFormSearch::ButtonOKClick(TSearchButton button) {
  TFormHexView* doc = ActiveSearchDocument();
  const bool visible = Visible();
  NewSearch = visible || (doc && doc->Searcher->Dirty());
  if (!doc) return;
  Searcher = doc->Searcher.get();
  if (NewSearch) {
    try {
      PositionFromSelection = false;
      PrepareSearch(button);
      UpdateHistories();
    } catch (...) {
      SetModalResult(mrNone);
      throw;
    }
  }
  SearchStarted = true;
  if (visible)
    PostMessageW(Handle(), WM_SEARCH_RUN, button, 0);
  else
    Run(button);
}

void TFormSearch::PrepareSearch(TSearchButton) {
  TFormHexView* doc = ActiveSearchDocument();
  TStreamSearcher* s = doc->Searcher.get();
  doc->LastSearchHitOffset = -1;
  doc->LastSearchText = ComboBoxPattern->GetText();
  TFrameOptionsTemplate* frame = CurrentFrame();
  if (!frame) Abort();
  s->SetCaseSensitive(frame->CaseSensitive());
  TCharMap map;
  // The plain map of the document's character set: the display map shows
  // filtered bytes as dots and would make them all alike.
  if (frame->UseCharMap())
    map = doc->HexEdit->Encoding().CharMap();
  else
    GetIdentityCharMap(map);
  s->SetCharMap(map);
  s->SetBackward(Direction() == TSearchDirection::Backward);
  Pattern = GetPattern(ComboBoxPattern->GetText(), false);
  s->KeepProgressOnMatch = false;
  s->SetPattern(Pattern);
  s->SetSearchMode(frame->UseCharMap() && frame->AlternateSearchMode() ? 1 : 0);
  s->ProgressCaption = LoadStr(SSearching);
  s->SetStream(doc->HexEdit->DataStream());
}

void TFormSearch::UpdateHistories() {
  std::vector<String> items;
  for (int i = 0; i < ComboBoxPattern->Items().Count(); ++i) items.push_back(ComboBoxPattern->Items()[i]);
  const String text = ComboBoxPattern->GetText();
  AddToHistory(items, text);
  TPatternHistory history;
  for (const auto& item : items) history.Append(item);
  FillHistoryBox(ComboBoxPattern, &history);
  if (!text.empty()) ComboBoxPattern->SetItemIndex(0);
}

void TFormSearch::WndProc(TMessage& m) {
  if (m.Msg == WM_SEARCH_RUN) {
    HandleExceptionsIn([&] { Run(static_cast<TSearchButton>(m.WParam)); });
    return;
  }
  TXmForm::WndProc(m);
}

void TFormSearch::Run(TSearchButton button) {
  if (Busy) return;
  TBusyScope busy(Busy);
  const TStreamSearchResult result = DoSearch(button == sbAll);
  TFormHexView* doc = ActiveSearchDocument();
  if (!doc) return;
  if (result.Status != ssFound) {
    ShowInformation(Format(LoadStr(SCantFind), {doc->LastSearchText}));
    return;
  }
  if (button == sbAll) {
    if (OnShowSearchResults) OnShowSearchResults();
    if (HitCapReached) ShowInformation(Format(LoadStr(SHitCapReached), {TSearchResults::MaxCount}));
  }
}

TStreamSearchResult TFormSearch::DoSearch(bool all) {
  TStreamSearchResult result;
  result.Status = ssNotFound;
  HitCapReached = false;
  TFormHexView* doc = ActiveSearchDocument();
  if (!doc) return result;
  TXmHexEdit* edit = doc->HexEdit;
  TStreamSearcher* s = doc->Searcher.get();
  // Every level taken is released, also when the lock is refused.
  TStreamLock lock(edit->DataStream(), false, loReportInDialog);
  lock.RequireGranted();
  TSearchResults* results = doc->SearchResults.get();
  std::optional<TSearchResultsUpdate> bracket;
  TStreamSearcher::TFoundEvent onFound;
  if (all) {
    bracket.emplace(results);
    onFound = [this, results](TStreamSearchResult& hit, int64_t& delta) {
      delta = 0;
      if (!results->Add(hit.Position, hit.Length)) {
        HitCapReached = true;
        return false;
      }
      return true;
    };
  }
  TSearchRunCallbacks callbacks(s, std::move(onFound));
  if (NewSearch) {
    NewSearch = false;
    s->FindFirst(result, NewSearchStart(Direction(), edit->SelStart(), edit->SelLength()));
  } else {
    s->FindNext(result, ContinuedSearchStart(edit->SelStart(), edit->SelLength(), doc->LastSearchHitOffset,
                                             PositionFromSelection, s->Backward()));
  }
  // A hit over the cap is not one of the list's: the last listed one is selected.
  if (HitCapReached && results->Count() > 0) {
    const TSearchResult last = results->Items(results->Count() - 1);
    result.Position = last.Offset;
    result.Length = last.Length;
  }
  if (result.Status == ssFound) {
    doc->LastSearchHitOffset = result.Position;
    edit->SetSelStart(result.Position);
    edit->SetSelLength(result.Length);
    edit->ScrollToCaretCentered();
  }
  return result;
}

namespace {
TFormSearch* formSearch = nullptr;
}  // namespace

TFormSearch* GetFormSearch() {
  if (!formSearch) {
    formSearch = new TFormSearch(Application);
    formSearch->OnDestroy = [](TObject*) { formSearch = nullptr; };
  }
  return formSearch;
}

TFormSearch* FormSearchInstance() { return formSearch; }
