/*
 * Turns the find dialog's controls into search settings; the search itself runs elsewhere. Edit
 * sets the document registry for its duration, shows the form modally and returns request_, which
 * ButtonOKClick fills while the form is still open. The frame of the selected tab supplies the
 * options, converts the pattern text to bytes and determines the form's height. Patterns travel
 * from SearchHistory into the combo box on showing, are updated there on OK, and go back on
 * closing. A derived dialog extends these steps through the virtual methods.
 */
#include "app/Search.h"

#include "app/EditDialogControls.h"
#include "app/SearchStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "gui/GuiStrings.h"
#include "hexedit/HexView.h"
#include "hexedit/DocumentWindowRoles.h"

TDocument* ActiveDocumentOf(TDocumentRegistry& documents) {
  TFormHexView* view = documents.ActiveDocumentWindow();
  return view ? view->Document : nullptr;
}

// Remembers the registry that was set before, so a nested scope gives the outer one back instead
// of leaving null.
TFormSearch::TDocumentsScope::TDocumentsScope(TFormSearch& form, TDocumentRegistry& documents)
    : form_(form), outer_(form.documents_) {
  form_.documents_ = &documents;
}

TFormSearch::TDocumentsScope::~TDocumentsScope() { form_.documents_ = outer_; }

TDocument* TFormSearch::ActiveDocument() const { return documents_ ? ActiveDocumentOf(*documents_) : nullptr; }

TFormHexView* TFormSearch::ActiveWindow() const { return documents_ ? documents_->ActiveDocumentWindow() : nullptr; }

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

  RadioGroupSearchDirection = new TRadioGroup(this);
  RadioGroupSearchDirection->SetName(L"RadioGroupSearchDirection");
  RadioGroupSearchDirection->SetParent(this);
  RadioGroupSearchDirection->SetCaption(LoadStr(SSearchDirection));
  // The order must match the values of TSearchDirection, because Direction() casts the item index
  // straight to it.
  for (int id : {SDirectionAll, SDirectionForward, SDirectionBackward})
    RadioGroupSearchDirection->Items().Add(LoadStr(id));
  RadioGroupSearchDirection->SetColumns(3);
  RadioGroupSearchDirection->ItemsChanged();
  RadioGroupSearchDirection->SetItemIndex(1);

  // Placed by LayoutBelow.
  AddOkCancelButtons(this, 0, 0, ButtonOK, ButtonCancel);
  ButtonOK->ModalResult = mrOk;
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(sbOK); };
  ButtonFindOrReplaceAll = AddControl<TButton>(this, this, L"ButtonFindOrReplaceAll", 0, 0, 80, 25);
  ButtonFindOrReplaceAll->SetCaption(LoadStr(SSearchAllButton));
  ButtonFindOrReplaceAll->ModalResult = mrAll;
  ButtonFindOrReplaceAll->OnClick = [this](TObject*) { ButtonOKClick(sbAll); };
  // Tab goes from OK to the "all" button, then to Cancel.
  ButtonFindOrReplaceAll->SetTabOrder(ButtonCancel->TabOrder());

  // Tabs are added in the order of this list, and CurrentFrame uses the tab index as an index into
  // it, so both must stay in step.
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
  // The pattern box ends at 58 + 21 = 79, so the options start 9 pixels below it. This must be set
  // before the next call, whose layout reads it.
  optionsTop_ = 88;
  // Inside this constructor the call reaches TFormSearch's own version even for a derived form,
  // whose override has not run when construction gets here.
  TabControlDatatypeChange();
}

TFormSearch::~TFormSearch() { ForgetDialog(this); }

// Stacks options, direction and buttons downwards. With top 88 and a frame 100 high, the direction
// group lands at 88 + 100 + 8 = 196, the buttons at 246, and the client height becomes 279, which
// leaves 8 pixels under the buttons.
void TFormSearch::LayoutBelow(int top) {
  TFrameOptionsTemplate* frame = CurrentFrame();
  const int frameHeight = frame ? frame->Height() : 0;
  PanelOptions->SetBounds(8, top, 330, frameHeight);
  int y = top + frameHeight + 8;
  RadioGroupSearchDirection->SetBounds(8, y, 362, 42);
  y += 50;
  ButtonOK->SetBounds(116, y, 80, 25);
  ButtonFindOrReplaceAll->SetBounds(202, y, 80, 25);
  ButtonCancel->SetBounds(288, y, 80, 25);
  SetClientSize(378, y + 33);
}

// Gives null when no tab is selected (index -1), so callers have to check.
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
  // Frames may differ in height, so everything below them is placed again after each switch.
  LayoutBelow(optionsTop_);
}

TSearchDirection TFormSearch::Direction() {
  const int i = RadioGroupSearchDirection->ItemIndex();
  // With no item selected the index is -1; Abort raises, so the cast never sees a value outside 0
  // to 2.
  if (i < 0 || i > 2) Abort();
  return static_cast<TSearchDirection>(i);
}

std::vector<uint8_t> TFormSearch::GetPattern(const String& text, bool allowEmpty) {
  TFrameOptionsTemplate* frame = CurrentFrame();
  if (!frame) Abort();
  TDocument* doc = ActiveDocument();
  // Without an active document the frame gets a null encoding.
  return frame->GetPattern(text, allowEmpty, doc ? &doc->Encoding() : nullptr);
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
  // Selects the whole text, from 0 to -1, so that typing replaces the old pattern. The message
  // needs an existing window handle.
  if (ComboBoxPattern->HandleAllocated())
    SendMessageW(ComboBoxPattern->Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  ComboBoxPatternChange();
  TXmForm::DoShow();
}

// Before the first search the box keeps the text it had, since FillHistoryBox preserves it.
// Afterwards the newest entry replaces it, or an empty text when the history has none.
void TFormSearch::FillPatternBoxes() {
  FillHistoryBox(ComboBoxPattern, SearchHistory);
  if (searchStarted_) {
    if (ComboBoxPattern->Items().Count() == 0)
      ComboBoxPattern->SetText(L"");
    else
      ComboBoxPattern->SetItemIndex(0);
  }
}

// Writes the box's list back in its order, after a cancel too. The edit text is not saved here; it
// reaches the list only through UpdateHistories.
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

std::optional<TSearchRequest> TFormSearch::Edit(bool started, TDocumentRegistry& documents) {
  const TDocumentsScope scope(*this, documents);
  searchStarted_ = started;
  request_.reset();
  const TModalResult result = ShowModal();
  std::optional<TSearchRequest> request = std::move(request_);
  // Moving from an optional leaves it engaged, so it is emptied explicitly. OK without a document
  // also ends with nothing here, although the modal result is mrOk.
  request_.reset();
  if (result != mrOk && result != mrAll) return std::nullopt;
  return request;
}

void TFormSearch::ButtonOKClick(TSearchButton button) {
  request_.reset();
  // Without a document the dialog closes and nothing is searched.
  if (!ActiveDocument()) return;
  try {
    // The order matters: a pattern that raises here never enters the history, and request_ is set
    // only when both steps have succeeded.
    TSearchRequest request{PrepareSearch(), button};
    UpdateHistories();
    request_ = std::move(request);
  } catch (...) {
    // The button carries a modal result that would close the form; mrNone keeps it open, and the
    // rethrow lets the error be shown.
    SetModalResult(mrNone);
    throw;
  }
}

TSearchSettings TFormSearch::Settings() {
  TFrameOptionsTemplate* frame = CurrentFrame();
  if (!frame) Abort();
  TSearchSettings settings;
  settings.Text = ComboBoxPattern->GetText();
  settings.CaseSensitive = frame->CaseSensitive();
  settings.UseCharMap = frame->UseCharMap();
  settings.AlternateSearchMode = frame->AlternateSearchMode();
  settings.Direction = Direction();
  settings.Pattern = GetPattern(settings.Text, false);
  auto* text = dynamic_cast<TFrameTextOptions*>(frame);
  // True only on the text tab with the first encoding entry chosen; for the other frames the cast
  // gives null.
  settings.InDocumentEncoding = text && text->ComboBoxEncodings->ItemIndex() == 0;
  settings.ProgressCaption = LoadStr(SSearching);
  return settings;
}

TSearchSettings TFormSearch::PrepareSearch() { return Settings(); }

// Works on a copy of the box's list and refills the box from it. SearchHistory itself changes only
// in DoClose. Selecting item 0 at the end relies on AddToHistory putting the text first.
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

TFormSearch* GetFormSearch() { return GetDialog<TFormSearch>(); }

TFormSearch* FormSearchInstance() { return DialogInstance<TFormSearch>(); }
