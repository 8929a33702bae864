/*
 * Extends the find dialog with a replacement text and carries out the replacing. ButtonOKClick
 * checks the sizes and hands over to the find dialog, PrepareSearch turns the texts into settings
 * and bytes, and Run does the work under a write lock. Run takes one of three ways: a prompt at
 * each hit, all hits at once, or a single hit. The searcher reports hits to a callback, which
 * edits the stream and returns in `delta` how far the data behind the hit has moved. The search
 * controller is held only while Run is active.
 */
#include "app/Replace.h"

#include "app/EditDialogControls.h"
#include "app/SearchStrings.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmProgress.h"
#include "gui/Dialogs.h"
#include "hexedit/HexView.h"
#include "hexedit/XmHexEditCaret.h"

// Shared by all instances: Run records whether a replacement text was given, and FillPatternBoxes
// uses it to decide whether to preset the box.
bool TFormReplace::ReplaceTextGiven = false;

namespace {

// The hex edit's replace bracket: one write lock, one size question and one
// undo group, closed on every way out.
class TReplaceBracket {
 public:
  TReplaceBracket(TXmHexEdit* edit, int64_t searchLength, int32_t replaceLength)
      : edit_(edit), open_(edit->BeginReplace(searchLength, replaceLength)) {}
  ~TReplaceBracket() {
    // A refused BeginReplace opened nothing, so there is nothing to end.
    if (open_) edit_->EndReplace();
  }
  bool Open() const { return open_; }

 private:
  TXmHexEdit* edit_;
  bool open_;
};

// A frozen picture of the hex edit and held-back updates while many
// replacements are made.
class TFrozenEdit {
 public:
  explicit TFrozenEdit(TXmHexEdit* edit) : edit_(edit) {
    edit_->FreezeDisplay();
    edit_->BeginUpdate();
  }
  ~TFrozenEdit() {
    // Undone in the reverse order of the constructor: updates resume while the picture is still
    // frozen, and only then is the display released.
    edit_->EndUpdate();
    edit_->UnfreezeDisplay();
  }

 private:
  TXmHexEdit* edit_;
};

class TUpdateScope {
 public:
  explicit TUpdateScope(TXmHexEdit* edit) : edit_(edit) { edit_->BeginUpdate(); }
  ~TUpdateScope() { edit_->EndUpdate(); }

 private:
  TXmHexEdit* edit_;
};

}  // namespace

TFormReplace::~TFormReplace() { ForgetDialog(this); }

TFormReplace::TFormReplace(TComponent* owner) : TFormSearch(owner, L"FormReplace") {
  SetCaption(LoadStr(SReplaceCaption));
  ButtonFindOrReplaceAll->SetCaption(LoadStr(SReplaceAllButton));

  LabelReplace = new TLabel(this);
  LabelReplace->SetName(L"LabelReplace");
  LabelReplace->SetParent(this);
  LabelReplace->SetCaption(LoadStr(SReplaceWith));
  LabelReplace->SetBounds(8, 86, 362, 15);
  ComboBoxReplace = new TComboBox(this);
  ComboBoxReplace->SetName(L"ComboBoxReplace");
  ComboBoxReplace->SetParent(this);
  ComboBoxReplace->SetBounds(8, 102, 362, 21);
  ComboBoxReplace->DropDownCount = 10;
  LabelReplace->FocusControl = ComboBoxReplace;

  CheckBoxPromptOnReplace = new TCheckBox(this);
  CheckBoxPromptOnReplace->SetName(L"CheckBoxPromptOnReplace");
  CheckBoxPromptOnReplace->SetParent(this);
  CheckBoxPromptOnReplace->SetCaption(LoadStr(SPromptOnReplace));
  // The replace box ends at 102 + 21 = 123, so the options start 9 pixels below it. The layout
  // call needs this value and the check box, so it comes last.
  optionsTop_ = 132;
  TabControlDatatypeChange();
}

void TFormReplace::TabControlDatatypeChange() {
  TFormSearch::TabControlDatatypeChange();
  if (!CheckBoxPromptOnReplace) return;  // during the find dialog's construction
  // The check box stands 8 pixels below the shown frame; the rest moves down.
  const int y = PanelOptions->Top() + PanelOptions->Height() + 8;
  CheckBoxPromptOnReplace->SetBounds(8, y, 362, 17);
  LayoutBelow(optionsTop_);
  // The check box's 17 pixels plus the gap of 8. The shift is relative to the positions
  // LayoutBelow has just set, so it must follow that call.
  const int shift = 25;
  for (TControl* c : {static_cast<TControl*>(RadioGroupSearchDirection), static_cast<TControl*>(ButtonOK),
                      static_cast<TControl*>(ButtonFindOrReplaceAll), static_cast<TControl*>(ButtonCancel)})
    c->SetTop(c->Top() + shift);
  SetClientHeight(ClientHeight() + shift);
}

void TFormReplace::FillPatternBoxes() {
  TFormSearch::FillPatternBoxes();
  FillHistoryBox(ComboBoxReplace, ReplaceHistory);
  // After a run with an empty replacement the box is not preset, so an old replacement is not
  // offered in place of a deletion.
  if (ReplaceTextGiven) {
    if (ComboBoxReplace->Items().Count() == 0)
      ComboBoxReplace->SetText(L"");
    else
      ComboBoxReplace->SetItemIndex(0);
  }
}

void TFormReplace::DoClose(TCloseAction& action) {
  TFormSearch::DoClose(action);
  if (ReplaceHistory) {
    ReplaceHistory->Clear();
    // Append keeps the box's order and leaves out empty texts, repeats in another letter case and
    // anything beyond the capacity.
    for (int i = 0; i < ComboBoxReplace->Items().Count(); ++i) ReplaceHistory->Append(ComboBoxReplace->Items()[i]);
  }
}

void TFormReplace::UpdateHistories() {
  TFormSearch::UpdateHistories();
  std::vector<String> items;
  for (int i = 0; i < ComboBoxReplace->Items().Count(); ++i) items.push_back(ComboBoxReplace->Items()[i]);
  // Copied before the box is refilled, as the text decides afterwards whether the first entry is
  // selected.
  const String text = ComboBoxReplace->GetText();
  AddToHistory(items, text);
  // Passing the items through a temporary history applies its limit of ten and its
  // case-insensitive uniqueness to the box; ReplaceHistory itself is updated in DoClose.
  TPatternHistory history;
  for (const auto& item : items) history.Append(item);
  FillHistoryBox(ComboBoxReplace, &history);
  if (!text.empty()) ComboBoxReplace->SetItemIndex(0);
}

TSearchSettings TFormReplace::PrepareSearch() {
  TSearchSettings settings = Settings();
  settings.ProgressCaption = LoadStr(SReplacing);
  // An empty replacement is allowed here and means that hits are deleted.
  ReplacePattern = GetPattern(ComboBoxReplace->GetText(), true);
  return settings;
}

void TFormReplace::ButtonOKClick(TSearchButton button) {
  TFormHexView* window = ActiveWindow();
  if (!window) return;
  TXmHexEdit* edit = window->HexEdit;
  try {
    // A stream of fixed size takes only replacements as long as the pattern: 3 bytes for 4 raises
    // the error. An empty replacement is refused as well, since it would shorten the data.
    if (!edit->AllowStreamResize()) {
      const auto search = GetPattern(ComboBoxPattern->GetText(), false);
      const auto replace = GetPattern(ComboBoxReplace->GetText(), false);
      if (search.size() != replace.size())
        throw EPatternError(LoadStr(SPatternSizesDiffer),
                            {static_cast<int64_t>(search.size()), static_cast<int64_t>(replace.size())});
    }
  } catch (...) {
    // Clearing the modal result keeps the dialog open, so the user can correct the input once the
    // error has been shown.
    SetModalResult(mrNone);
    throw;
  }
  // Stays hidden beyond this method on success; Run shows the caret again when it ends.
  edit->SetCaretVisible(false);
  try {
    TFormSearch::ButtonOKClick(button);
  } catch (...) {
    // The run that would show it again does not come.
    edit->SetCaretVisible(true);
    throw;
  }
}

void TFormReplace::Run(TDocumentRegistry& documents, TSearchController& search, TSearchButton button) {
  // The prompts and message boxes of a run process messages, so a second run could otherwise start
  // inside the first.
  if (ReplaceBusy) return;
  TBusyScope busy(ReplaceBusy);
  const TDocumentsScope scope(*this, documents);
  TFormHexView* window = ActiveWindow();
  if (!window) return;
  TDocument* doc = window->Document;
  search_ = &search;
  TScopeExit forget([this] { search_ = nullptr; });
  TXmHexEdit* edit = window->HexEdit;
  // The replace asked about a change of size once, above: the document
  // window's question stays silent for the run.
  TScopeExit restore([edit, question = edit->OnConfirmStreamResize] {
    edit->SetCaretVisible(true);
    edit->OnConfirmStreamResize = question;
  });
  ReplaceTextGiven = !ComboBoxReplace->GetText().empty();
  ReplaceCount = 0;
  edit->OnConfirmStreamResize = nullptr;
  // The lengths decide, not the typed texts: 4 bytes replaced by 4 others asks nothing, while 4 by
  // 6 or by none asks once.
  if (ReplacePattern.size() != search_->Pattern().size() &&
      ShowMessageBox(LoadStr(SReplaceChangesFileSize), L"", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    Abort();
  TStreamLock lock(doc->Data(), true, loReportInDialog);
  lock.RequireGranted();
  // The searcher was prepared for this pattern; the callbacks are this run's alone.
  TSearchRunCallbacks callbacks(doc->Searcher.get(), nullptr);
  if (CheckBoxPromptOnReplace->Checked()) {
    ReplaceAllRest = false;
    // With the OK button the prompt handles one hit and stops; with the other button it goes on
    // from hit to hit.
    SingleStep = button == sbOK;
    {
      TScopeExit collapse([edit] { edit->CollapseSelectionToEnd(); });
      doc->Searcher->SetOnFound([this](TStreamSearchResult& hit, int64_t& delta) { return PromptHitFound(hit, delta); });
      search_->FindFromReplaceStart(doc, edit->Selection());
    }
    if (ReplaceAllRest) ReplaceAll();
  } else if (button == sbAll) {
    ReplaceAll();
  } else {
    ReplaceOnce();
  }
}

// Replaces hits from `start` on within one search run: the callback writes each replacement and
// returns true to continue. The result holds the count, the position of the last hit and the final
// search status.
TReplaceAllResult ReplaceEveryHit(TDocument* doc, TXmHexEdit* edit, int64_t start, int64_t patternLength,
                                  const std::vector<uint8_t>& replacement) {
  TReplaceAllResult done;
  const auto replaceLength = static_cast<int32_t>(replacement.size());
  // The callback refers to local variables and parameters of this function, so the searcher must
  // not call it after the return.
  doc->Searcher->SetOnFound([&](TStreamSearchResult& hit, int64_t& delta) {
    edit->WriteBytes(hit.Position, hit.Length, replacement.data(), replaceLength);
    // Tells the searcher how far the following data moved. A 4-byte hit at 100 replaced by 6 bytes
    // gives +2, so data that began at 104 now begins at 106.
    delta = replaceLength - hit.Length;
    ++done.Count;
    done.LastOffset = hit.Position;
    return true;
  });
  TReplaceBracket bracket(edit, patternLength, replaceLength);
  // When the edit refuses the replace, the search never starts and the count stays 0.
  if (!bracket.Open()) return done;
  // Created after the bracket and so destroyed before it: the display is released first, then the
  // replace is ended.
  TFrozenEdit frozen(edit);
  TStreamSearchResult result;
  ReadyToRun(doc)->FindFirst(result, start);
  done.Status = result.Status;
  return done;
}

void TFormReplace::ReplaceAll() {
  TFormHexView* window = ActiveWindow();
  TDocument* doc = window->Document;
  TXmHexEdit* edit = window->HexEdit;
  const TReplaceAllResult done = ReplaceEveryHit(doc, edit, search_->ReplaceStartOf(edit->Selection()),
                                                 static_cast<int64_t>(search_->Pattern().size()), ReplacePattern);
  ReplaceCount = done.Count;
  if (ReplaceCount > 0) {
    // The caret goes behind the last replacement: a last hit at 100 with 6 new bytes puts it at
    // 106.
    edit->SetSelStart(done.LastOffset + static_cast<int64_t>(ReplacePattern.size()));
    edit->ScrollToCaretCentered();
    ShowSearchInformation(Format(LoadStr(SReplacedOccurrences), {ReplaceCount, doc->LastSearchText}));
  } else {
    ReportNotFound(doc, done.Status);
  }
}

void TFormReplace::ReplaceOnce() {
  TFormHexView* window = ActiveWindow();
  TDocument* doc = window->Document;
  TXmHexEdit* edit = window->HexEdit;
  // Without a callback the search returns its hit in the result, and the replacing is done here
  // after it has ended.
  doc->Searcher->SetOnFound(nullptr);
  const TStreamSearchResult result = search_->FindFromReplaceStart(doc, edit->Selection());
  if (result.Status != ssFound) {
    ReportNotFound(doc, result.Status);
    return;
  }
  // Groups the write and both caret moves into one update, ended on leaving the method even by an
  // exception.
  TUpdateScope update(edit);
  edit->SetSelStart(result.Position);
  edit->WriteBytes(result.Position, result.Length, ReplacePattern.data(), static_cast<int32_t>(ReplacePattern.size()));
  edit->SetSelStart(result.Position + static_cast<int64_t>(ReplacePattern.size()));
  edit->ScrollToCaretCentered();
}

bool TFormReplace::PromptHitFound(TStreamSearchResult& hit, int64_t& delta) {
  // Stays 0 for the answers that leave the data alone, so the search continues at unchanged
  // offsets.
  delta = 0;
  TXmHexEdit* edit = ActiveWindow()->HexEdit;
  edit->SetSelStart(hit.Position);
  edit->SetSelLength(hit.Length);
  // Scrolling must come before the corners are computed, because they depend on the top row shown.
  edit->ScrollToCaretCentered();
  POINT hitTop{}, belowHit{};
  SelectionScreenCorners(edit, hitTop, belowHit);
  CloseProgress();
  const int answer = ShowReplacePrompt(
      Format(LoadStr(SReplaceThisOccurrence), {ComboBoxPattern->GetText(), ComboBoxReplace->GetText()}), hitTop,
      belowHit);
  switch (answer) {
    case mrYes:
      if (ReplacePattern.empty())
        edit->DeleteSelection();
      else
        edit->SetSelBytes(ReplacePattern);
      // Deleting a 4-byte hit gives -4, and equal lengths give 0.
      delta = static_cast<int64_t>(ReplacePattern.size()) - static_cast<int64_t>(search_->Pattern().size());
      return !SingleStep;
    case mrNo: return !SingleStep;
    case mrCancel: return false;
    case mrAll: ReplaceAllRest = true; return false;
    default: return true;
  }
}

// Finds the screen points at the start of the selection and just below its end, between which the
// prompt should not cover the hit. Both are taken in the caret's current region and relative to
// the top row.
void SelectionScreenCorners(TXmHexEdit* edit, POINT& hitTop, POINT& belowHit) {
  TStreamSections& sections = edit->Sections();
  const TCaretRegion region = edit->CaretRegion();
  const int64_t start = edit->SelStart(), length = edit->SelLength();
  const TCaretCell first{sections.OffsetToColumn(start), sections.OffsetToRow(start)};
  const TCaretCell end = CaretCellOfOffset(sections, start + length, length > 0);
  int x = 0, y = 0;
  GetCellPositionInColumn(edit->Layout(), first.Column, first.Row, region, edit->TopRow(), x, y);
  hitTop = edit->ClientToScreen({x, y});
  // The top of the following row is the lower edge of the selection's last row: a hit ending in
  // row 4 asks for row 5.
  GetCellPositionInColumn(edit->Layout(), end.Column, end.Row + 1, region, edit->TopRow(), x, y);
  belowHit = edit->ClientToScreen({x, y});
}

int ShowReplacePrompt(const String& text, POINT hitTop, POINT belowHit) {
  std::unique_ptr<TForm> box(
      CreateMessageDialog(text, mtConfirmation, MsgBtn(mbYes) | MsgBtn(mbNo) | MsgBtn(mbCancel) | MsgBtn(mbAll)));
  // Keeps the form from choosing its own position, so the bounds set below hold when it is shown.
  box->Position = poDesigned;
  // The nearest monitor is used when the point lies outside every screen, so there is a work area
  // to place the box in even if the hit is partly off screen.
  const HMONITOR monitor = MonitorFromPoint(belowHit, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const TScreenRect work{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  const TScreenPoint p =
      PromptPosition({hitTop.x, hitTop.y}, {belowHit.x, belowHit.y}, box->Width(), box->Height(), work);
  box->SetBounds(p.X, p.Y, box->Width(), box->Height());
  return box->ShowModal();
}

TFormReplace* GetFormReplace() { return GetDialog<TFormReplace>(); }

TFormReplace* FormReplaceInstance() { return DialogInstance<TFormReplace>(); }
