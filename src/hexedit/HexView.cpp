#include "hexedit/HexView.h"

#include <commctrl.h>
#include <windowsx.h>

#include "data/XmCharFilter.h"
#include "data/XmEncodings.h"
#include "data/XmFileStreams.h"
#include "data/XmProcessMemory.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmSystem.h"
#include "hexedit/HexEditStrings.h"
#include "hexedit/DocumentWindowRoles.h"

namespace {

// A lock error of a later operation, delivered to the window as WM_APP+1.
constexpr UINT WM_LOCKERROR = WM_APP + 1;
// Tries again, once a second, a refresh that could not read the file.
constexpr UINT_PTR kRefreshRetryTimer = 0x4B52;
struct TLockErrorRecord {
  String Msg;
  bool ForWrite;
  TLockOptions Options;
  uint64_t ReadsGranted;  // the window's count when the lock failed
};

// Document icons by kind: file, process, disk, disk image.
constexpr int kKindImage[] = {0, 1, 2, 0};

String OffsetLetter(TOffsetBase base) { return base == obDec ? L"d" : base == obOct ? L"o" : L"h"; }

}  // namespace

TErrorMessageHandler LockErrorToErrorBox(TDocumentStatus& status) {
  return [&status](const String& msg, bool, TLockOptions) { status.ShowErrorMessage(msg); };
}

void AssignHexViewFont(TFont& font, const THexViewFont& f) {
  font.SetName(f.Name);
  font.SetCharset(f.Charset);
  font.SetPitch(static_cast<TFontPitch>(f.Pitch));
  font.SetSize(f.Size);
  font.SetStyle(f.Style);
}

// ---------------------------------------------------------------------------
TFormHexView::TFormHexView(TComponent* owner, const TDocumentWindowRoles& roles, TDocument& document)
    : TFormMDIChild(owner, roles) {
  KOV_ASSERT(roles.Registry && roles.Parts);
  Constructing = true;
  SetCaption(L"FormHexView");
  SetClientSize(857, 741);
  SetColor(clInactiveCaptionText);
  ShowHint = true;

  HexEdit = new TXmHexEdit(this);
  HexEdit->SetName(L"HexEdit");
  HexEdit->SetAlign(alClient);
  HexEdit->SetAllowStreamResize(true);
  HexEdit->SetBorderStyle(TBorderStyle::bsNone);
  HexEdit->Font()->SetName(L"Courier New");
  HexEdit->Font()->SetHeight(-13);
  HexEdit->Font()->SetCharset(ANSI_CHARSET);
  HexEdit->Font()->SetColor(clWindowText);
  HexEdit->SetLowerCaseHexLetters(false);
  // Parented last: its window is made there, with its border and font
  // already chosen (a border chosen later makes the window again).
  HexEdit->SetParent(PanelBackground);
  HexEdit->OnStatusChange = [this](TObject* s, TStatusChanges c) { HexEditStatusChange(s, c); };
  EnableStreamResizeConfirmation(true);
  HexEdit->OnFilteredCopiedTextToClipboard = [this](TObject* s, const String& m) {
    HexEditFilteredCopiedTextToClipboard(s, m);
  };
  HexEdit->OnFilteredSelText = [this](TObject* s, const String& m) { HexEditFilteredSelText(s, m); };
  HexEdit->OnTriedToModify = [this](TObject* s) { HexEditTriedToModify(s); };

  MessageBarPanel = new TPanel(this);
  MessageBarPanel->SetName(L"MessageBarPanel");
  MessageBarPanel->ShowCaption = false;
  MessageBarPanel->SetVisible(false);
  MessageBarPanel->SetParent(PanelBackground);
  MessageBarPanel->SetAlign(alBottom);
  MessageBarPanel->DoubleBuffered = true;
  MessageBarImage = new TImage(this);
  MessageBarImage->SetName(L"MessageBarImage");
  MessageBarImage->SetParent(MessageBarPanel);
  MessageBarImage->SetBounds(8, 8, 16, 16);
  MessageBarMessageLabel = new TLabel(this);
  MessageBarMessageLabel->SetName(L"MessageBarMessageLabel");
  MessageBarMessageLabel->SetParent(MessageBarPanel);
  MessageBarMessageLabel->SetBounds(44, 8, 200, 13);
  MessageBarMessageLabel->SetShowAccelChar(false);
  MessageBarMessageLabel->SetWordWrap(true);
  MessageBarToolBarPanel = new TPanel(this);
  MessageBarToolBarPanel->SetName(L"MessageBarToolBarPanel");
  MessageBarToolBarPanel->ShowCaption = false;
  MessageBarToolBarPanel->BevelOuter = bvNone;
  MessageBarToolBarPanel->SetParent(MessageBarPanel);
  MessageBarToolBarPanel->SetBounds(0, 4, 46, 22);
  MessageBarToolBar = new TToolBar(this);
  MessageBarToolBar->SetName(L"MessageBarToolBar");
  MessageBarToolBar->SetParent(MessageBarToolBarPanel);
  MessageBarToolBar->SetImages(Parts().ImageListActions());
  RefreshToolButton = new TToolButton(this);
  RefreshToolButton->SetName(L"RefreshToolButton");
  Parts().LinkRefreshButton(*RefreshToolButton);
  RefreshToolButton->SetToolBar(MessageBarToolBar);
  CloseToolButton = new TToolButton(this);
  CloseToolButton->SetName(L"CloseToolButton");
  CloseToolButton->Caption = LoadStr(SMessageBarClose);
  CloseToolButton->OnClick = [this](TObject* s) { CloseToolButtonClick(s); };
  CloseToolButton->SetToolBar(MessageBarToolBar);
  // Hooked last: a constructor that fails earlier runs no destructor, and
  // would leave the document's events reaching a freed window.
  Document = &document;
  HexEdit->ShowData(Document);
  HookDocumentEvents();
  documents_ = &Registry().DocumentList();
}

TFormHexView::~TFormHexView() { ReleaseDocument(); }

void TFormHexView::HookDocumentEvents() {
  Document->OnSourceChanged = [this](TObject* s) { StreamChanged(s); };
  Document->OnLockError = [this](const String& msg, bool forWrite, TLockOptions options) {
    StreamMessage(msg, forWrite, options);
  };
  Document->OnRefreshed = [this](bool granted) {
    if (granted) {
      ++readsGranted_;
      HideMessageBar();
    }
    // Another program holding the file (writing it, most likely) sends no
    // notice when it lets go: the file is read once it can be.
    if (Document->RefreshPending && dynamic_cast<TLockableFileStream*>(Document->SourceStream) && HandleAllocated())
      SetTimer(Handle(), kRefreshRetryTimer, 1000, nullptr);
  };
  Document->OnFileNameChanged = [this](TObject*) { FileNameChanged(); };
  Document->OnMemoryRegionsChanged = [this] { MarkMemoryRegions(true); };
  Document->OnChange = [this] { DocumentChange(); };
  Document->OnModifiedChanged = [this](bool) { DocumentModifiedChanged(); };
}

void TFormHexView::ReleaseDocument() {
  if (!Document) return;
  // The control outlives this body (its owner frees it later): nothing it
  // or the document reports may reach this window from now on.
  HexEdit->OnStatusChange = nullptr;
  TDocument* doc = Document;
  Document = nullptr;
  doc->OnChange = nullptr;
  doc->OnModifiedChanged = nullptr;
  doc->OnMemoryRegionsChanged = nullptr;
  doc->SearchResults->OnChange = nullptr;
  documents_->Remove(doc);
}

TFormHexView* TFormHexView::CreateShowing(const TDocumentWindowRoles& roles, TDocument& document,
                                          bool foldInaccessible) {
  TFormHexView* form = nullptr;
  try {
    form = new TFormHexView(Application, roles, document);
  } catch (...) {
    // No window took the document: it is let go of here.
    roles.Registry->DocumentList().Remove(&document);
    throw;
  }
  try {
    form->ShowSource(foldInaccessible);
    form->Constructing = false;
    // Showing the window shows the tab row and, as it becomes active, may
    // show or hide the drive toolbar: the frame is laid out once for both,
    // not after each (every layout moves the docked panels and all their
    // windows).
    TAlignHold frameLayout(roles.Tabs->MainForm());
    form->AfterConstruction();
    form->DoCreate();
    form->SetVisible(true);
  } catch (...) {
    if (form->registered_) {
      form->registered_ = false;
      roles.Registry->UnregisterDocumentWindow(form);
    }
    // Gives the document back.
    form->Free();
    throw;
  }
  form->ShowWriteRefusal();
  return form;
}

void TFormHexView::ShowSource(bool foldInaccessible) {
  const TDocument& doc = *Document;
  SetIconByKind();
  SetCaption(doc.DisplayName());
  HexEdit->SetReadOnly(doc.ReadOnly());
  if (doc.IsSectored()) {
    HexEdit->SetSectorSize(doc.SectorSize);
    HexEdit->SetSectorSeparatorsVisible(true);
  }
  MarkMemoryRegions(foldInaccessible);
}

void TFormHexView::ShowWriteRefusal() {
  if (!Document->WriteRefusal.empty())
    ShowMessageBar(Format(LoadStr(SOpenedReadOnlyRefused), {Document->WriteRefusal}));
}

void TFormHexView::MarkMemoryRegions(bool foldInaccessible) {
  if (Document->Kind != dkProcessMemory || !dynamic_cast<TForeignMemoryStream*>(Document->SourceStream)) return;
  HexEdit->BeginUpdate();
  try {
    const int64_t size = HexEdit->DataSize();
    if (size > 0) HexEdit->Sections().AddRawSection(0, size - 1, false);
    for (const TMemoryRegion& r : Document->MemoryRegions())
      HexEdit->Sections().AddRawSection(r.Start, r.Last, foldInaccessible && !IsReadableProtection(r.Protection));
  } catch (...) {
    HexEdit->EndUpdate();
    throw;
  }
  HexEdit->EndUpdate();
}

void TFormHexView::SetIconByKind() {
  if (HICON icon = Parts().NewDocumentIcon(kKindImage[Document->Kind])) SetIcon(icon);
}

void TFormHexView::DoCreate() {
  // The form's own creation asks too early: the source is not attached yet.
  if (Constructing || created_) return;
  created_ = true;
  TFormMDIChild::DoCreate();
}

void TFormHexView::FormCreate() {
  // A document opened while another program or dialog is in front stays
  // behind the active document.
  HWND owner = GetPopupOwnerWindow();
  TCustomForm* main = Roles().Tabs->MainForm();
  CreatedInBackground = !(main->HandleAllocated() && owner == main->Handle()) && owner != Application->Handle() &&
                        owner != Parts().CompareFormHandle();
  TFormMDIChild::FormCreate();
  Document->SearchResults->OnChange = [this](TObject* s) { SearchResultsChanged(s); };
  LastSelStart = -1;
  LastSelLength = -1;

  const THexViewSettings& v = Roles().View->ViewSettings();
  ApplyViewSettings(v);
  Document->LastSearchHitOffset = -1;
  SetWindowState(!main->Showing() && v.FirstHexViewMaximized ? wsMaximized : wsNormal);
  Registry().RegisterDocumentWindow(this);
  registered_ = true;
  RefreshToolButton->SetHint(Parts().ViewRefreshHint());
  CloseToolButton->SetImageIndex(Parts().CloseButtonImageIndex());
}

void ApplyHexViewSettings(TXmHexEdit& edit, const THexViewSettings& v) {
  edit.SetOddHexColForeColor(v.OddHexColForeColor);
  edit.SetOffsetBackColor(v.OffsetBackColor);
  edit.SetOffsetForeColor(v.OffsetForeColor);
  AssignHexViewFont(*edit.Font(), v.Font);
  edit.Font()->SetColor(v.DataForeColor);
  edit.SetColor(v.DataBackColor);
  edit.ModifiedAttributes.Assign(TAttributes(v.ModifiedBackColor, v.ModifiedForeColor, v.ModifiedStyle));
  edit.SetSelColor(v.SelColor);
  edit.SetSelTextColor(v.SelTextColor);
  edit.SetBytesPerRow(v.BytesPerRow);
  edit.SetFitRows(v.FitRows);
  edit.SetOffsetBase(v.OffsetBase);
  edit.SetByteGroupSize(v.ByteGroupSize);
  edit.SetLowerCaseHexLetters(v.LowerCaseHexLetters);
}

void TFormHexView::ApplyViewSettings(const THexViewSettings& v) {
  ApplyHexViewSettings(*HexEdit, v);
  SetEncoding(v.Charset);
  // A document in the set it started with is skipped by SetEncoding.
  ApplyCharFilter();
}

void TFormHexView::SetEncoding(uint8_t charset) {
  if (charset == Document->CharSet()) return;
  TCharMap map;
  TControlChars controls;
  if (!GetCharSetTables(charset, map, controls)) return;
  // The set's name goes with its map: messages about characters it lacks name it.
  Document->SetEncoding(charset, map, CharSetDisplayName(charset));
  HexEdit->SetCharFilter(controls);
  ApplyCharFilter();
}

void TFormHexView::ApplyCharFilter() {
  TCharMap map;
  TControlChars hidden;
  const uint8_t charset = Document->CharSet();
  const bool chosen = UserCharFilter(charset, hidden);
  HexEdit->CopyFollowsFilter = chosen;
  if (chosen || GetCharSetTables(charset, map, hidden)) HexEdit->SetCharFilter(hidden);
}

void TFormHexView::EnableStreamResizeConfirmation(bool enable) {
  if (enable)
    HexEdit->OnConfirmStreamResize = [this](TObject* s, bool& allow) { HexEditConfirmStreamResize(s, allow); };
  else
    HexEdit->OnConfirmStreamResize = nullptr;
}

// ----- Source events ---------------------------------------------------------

void TFormHexView::StreamChanged(TObject*) {
  if (Application->Active())
    RefreshData();
  else
    Document->RefreshPending = true;
}

void TFormHexView::RetryRefresh() {
  auto* file = dynamic_cast<TLockableFileStream*>(Document->SourceStream);
  if (!Document->RefreshPending || !file) {
    KillTimer(Handle(), kRefreshRetryTimer);
    return;
  }
  // While another program is in front, the activation reads it, as for a
  // change notice; until the file can be read, nothing is tried (and told).
  if (!Application->Active() || !file->ReadLockPossible()) return;
  KillTimer(Handle(), kRefreshRetryTimer);
  RefreshData();
}

void TFormHexView::StreamMessage(const String& msg, bool forWrite, TLockOptions options) {
  auto* record = new TLockErrorRecord{msg, forWrite, options, readsGranted_.load()};
  if (options & loReportAsync) {
    if (!HandleAllocated() || !PostMessageW(Handle(), WM_LOCKERROR, reinterpret_cast<WPARAM>(record), 0))
      delete record;
  } else {
    Perform(WM_LOCKERROR, reinterpret_cast<WPARAM>(record), 0);
  }
}

void TFormHexView::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_LOCKERROR: {
      std::unique_ptr<TLockErrorRecord> record(reinterpret_cast<TLockErrorRecord*>(m.WParam));
      // A read that failed while another program held the file, reported
      // after a refresh has read it whole since, is no longer true: shown
      // now, the bar would stay with nothing left to take it away.
      if (!record->ForWrite && record->ReadsGranted != readsGranted_.load()) {
        m.Result = 0;
        return;
      }
      if (record->Options & loReportInDialog)
        Status().ShowErrorMessage(record->Msg);
      else
        ShowMessageBar(record->Msg);
      m.Result = 0;
      return;
    }
    case WM_CONTEXTMENU:
      // From the control, passed up through its parents.
      if (HexEdit->HandleAllocated() && IsChild(Handle(), reinterpret_cast<HWND>(m.WParam))) {
        POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        if (m.LParam == -1) p = HexEdit->ClientToScreen({HexEdit->Width() / 2, HexEdit->Height() / 2});
        if (OnContextMenuAsked) OnContextMenuAsked(this, p);
        m.Result = 0;
        return;
      }
      break;
    case WM_TIMER:
      if (m.WParam == kRefreshRetryTimer) {
        RetryRefresh();
        m.Result = 0;
        return;
      }
      break;
    case WM_DESTROY:
      // Lock errors posted to a closing window are dropped with their texts.
      for (MSG msg; PeekMessageW(&msg, Handle(), WM_LOCKERROR, WM_LOCKERROR, PM_REMOVE);)
        delete reinterpret_cast<TLockErrorRecord*>(msg.wParam);
      break;
  }
  TFormMDIChild::WndProc(m);
}

// ----- Message bar -----------------------------------------------------------

void TFormHexView::ShowMessageBar(const String& text) {
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(L"user32.dll"), MAKEINTRESOURCEW(103), IMAGE_ICON,
                                             16, 16, LR_DEFAULTCOLOR | LR_SHARED));
  if (!icon) icon = LoadIconW(nullptr, IDI_WARNING);
  TBitmap* picture = MessageBarImage->Picture();
  picture->SetSize(16, 16);
  picture->Canvas()->Brush()->SetColor(MessageBarPanel->Color());
  picture->Canvas()->FillRect({0, 0, 16, 16});
  DrawIconEx(picture->Canvas()->Handle(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
  MessageBarImage->PictureChanged();
  MessageBarMessageLabel->SetCaption(text);
  MessageBarPanel->Show();
  LayoutMessageBar();
}

void TFormHexView::HideMessageBar() { MessageBarPanel->Hide(); }

void TFormHexView::CloseToolButtonClick(TObject*) { HideMessageBar(); }

void TFormHexView::LayoutMessageBar() {
  // The window is sized while it is being made, before the bar exists.
  if (!MessageBarPanel || !MessageBarPanel->Visible()) return;
  int width = PanelBackground->ClientWidth();
  // The buttons' own size, whatever the system makes of them.
  MessageBarToolBarPanel->SetBounds(width - MessageBarToolBar->Width() - 1, MessageBarToolBarPanel->Top(),
                                    MessageBarToolBar->Width(), MessageBarToolBar->Height());
  TLabel* label = MessageBarMessageLabel;
  const int room = std::max(1, width - label->Left() - MessageBarToolBarPanel->Width());
  label->SetWidth(room);
  label->AdjustBounds();
  // The width measured for one line can fall short of what drawing it takes
  // (its last character was cut off): the label keeps the room it has.
  label->SetWidth(room);
  // The label's bottom margin and the panel's bottom padding, 8 each.
  int height = std::max(label->Top() + label->Height(), MessageBarImage->Top() + MessageBarImage->Height()) + 16;
  MessageBarPanel->SetHeight(std::max(height, MessageBarToolBarPanel->Top() + MessageBarToolBarPanel->Height() + 8));
}

void TFormHexView::Resize() {
  TFormMDIChild::Resize();
  LayoutMessageBar();
}

// ----- Refresh and reload ------------------------------------------------------

void TFormHexView::RefreshData() {
  // The control keeps its selection within the data read; one the
  // document puts back is selected here.
  const TByteRange shown = Document->Refresh(HexEdit->Selection());
  if (shown != HexEdit->Selection()) HexEdit->Select(shown);
}

void TFormHexView::FileNameChanged() {
  // A disk or a process saved as a file is a document of that file now.
  SetIconByKind();
  SetCaption(Document->FileName);
  TDocumentTabStrip& strip = Roles().Tabs->TabStrip();
  strip.SetImage(this);
  strip.SetCaption(this, GetTabCaption());
  if (ShowsStatus()) {
    Status().ShowDriveToolbar(Document->IsSectored());
    UpdateSectorCount();
  }
  // What the bar said was about the old source; a new file that cannot be
  // written says why it is read-only.
  HideMessageBar();
  ShowWriteRefusal();
}

String TFormHexView::GetTabCaption() {
  String caption = Caption();
  if (Document && Document->IsFileBacked()) return ExtractNamePart(caption, false);
  return caption;
}

// ----- Status --------------------------------------------------------------

void TFormHexView::UpdateStatus(TStatusChanges changes, bool force) {
  const String letter = OffsetLetter(HexEdit->OffsetBase());
  const int64_t start = HexEdit->SelStart(), length = HexEdit->SelLength();
  bool notify = false;
  if (changes & (scCaretPos | scSelection)) {
    notify = force || start != LastSelStart ||
             (length != LastSelLength && std::min(length, LastSelLength) < Status().DataInspectorMaxTypeSize());
    LastSelStart = start;
    LastSelLength = length;
  }
  if (notify || (changes & scEncoding)) Status().UpdateDataInspector((changes & scEncoding) != 0);
  if (changes & (scCaretPos | scSelection | scOffsetBase)) {
    Status().SetStatusText(spOffset, Format(LoadStr(SStatusOffset), {letter, HexEdit->FormatOffset(start, 0)}));
    if (Document->IsSectored() && Document->SectorSize > 0) Status().ShowSectorNumber(start / Document->SectorSize);
  }
  if (changes & (scSelection | scOffsetBase)) {
    if (length > 0) {
      Status().SetStatusText(spBlock, Format(LoadStr(SStatusBlock), {letter, HexEdit->FormatOffset(start, 0),
                                                                 HexEdit->FormatOffset(start + length - 1, 0)}));
      Status().SetStatusText(spLength, Format(LoadStr(SStatusLength), {letter, HexEdit->FormatOffset(length, 0)}));
    } else {
      Status().SetStatusText(spBlock, String());
      Status().SetStatusText(spLength, String());
    }
  }
  if (changes & (scModified | scReadOnly))
    Status().SetStatusText(spReadOnly, HexEdit->ReadOnly()     ? LoadStr(SStatusReadOnly)
                                       : Document->Modified() ? LoadStr(SStatusModified)
                                                         : String());
  if (changes & scInsertMode)
    Status().SetStatusText(spInsertMode, LoadStr(HexEdit->InsertMode() ? SStatusInsert : SStatusOverwrite));
}

void TFormHexView::UpdateSectorCount() {
  if (!Document->IsSectored() || Document->SectorSize < 1) return;
  Status().ShowSectorCount(CeilDiv(HexEdit->DataSize(), Document->SectorSize));
}

void TFormHexView::SearchResultsChanged(TObject*) {
  // The list shows the active document's hits: another document's change
  // (closing a background document clears its hits) must not refill it.
  if (Registry().ActiveDocumentWindow() == this) Status().SearchResultsChanged(this);
}

// ----- Control events --------------------------------------------------------

bool TFormHexView::ShowsStatus() {
  // Visible is not enough: a background document is visible too (tiled, or
  // behind a maximised one) and its caret moves (a compare step, a refresh
  // after another program shortened its file). Activation shows the state
  // of the document that comes to the front in full.
  return created_ && HandleAllocated() && IsWindowVisible(Handle()) && Registry().ActiveDocumentWindow() == this;
}

void TFormHexView::HexEditStatusChange(TObject*, TStatusChanges changes) {
  // The modified state comes from the document (DocumentModifiedChanged).
  changes &= ~scModified;
  if (changes && ShowsStatus()) UpdateStatus(changes, false);
}

void TFormHexView::DocumentModifiedChanged() {
  if (ShowsStatus()) UpdateStatus(scModified, false);
}

void TFormHexView::DocumentChange() {
  if (!created_) return;
  Status().UpdateDataInspector(true);
  // A background image's new size is not the front one's sector count.
  if (ShowsStatus()) UpdateSectorCount();
}

void TFormHexView::HexEditTriedToModify(TObject*) {
  Status().FlashReadOnlyPanel();
  // Read-only because the file refuses writing: the bar says why again.
  if (!MessageBarPanel->Visible()) ShowWriteRefusal();
}

void TFormHexView::HexEditConfirmStreamResize(TObject*, bool& allow) {
  allow = AutoAnswerMessageDlg(LoadStr(SStreamResizeQuestion), mtConfirmation, mbOKCancel, 0,
                               View().WindowSettings().Answers.AllowStreamResize) == mrOk;
}

void TFormHexView::HexEditFilteredCopiedTextToClipboard(TObject*, const String&) {
  AutoAnswerMessageDlg(LoadStr(SNulReplaced), mtWarning, MsgBtn(mbOK), 0,
                       View().WindowSettings().Answers.FilteredCopiedTextToClipboard);
}

void TFormHexView::HexEditFilteredSelText(TObject*, const String&) {
  AutoAnswerMessageDlg(LoadStr(SSelTextFiltered), mtWarning, MsgBtn(mbOK), 0,
                       View().WindowSettings().Answers.FilteredSelText);
}

// ----- Activation and closing --------------------------------------------------

void TFormHexView::FormActivate() {
  TFormMDIChild::FormActivate();
  if (Registry().ActiveDocumentWindow() == this) return;
  Status().ShowDriveToolbar(Document->IsSectored());
  UpdateSectorCount();
  UpdateStatus(scCaretPos | scSelection | scInsertMode | scReadOnly | scBytesPerRow | scEncoding, true);
  Registry().DocumentActivated(this);
  SearchResultsChanged(Document->SearchResults.get());
}

bool TFormHexView::CloseQuery() {
  bool canClose = true;
  FormCloseQuery(canClose);
  return canClose && TFormMDIChild::CloseQuery();
}

void TFormHexView::FormCloseQuery(bool& canClose) {
  Document->CloseSaveFailed = false;
  if (!canClose) return;
  if (Document->Modified()) {
    int answer = ShowMessageBox(Format(LoadStr(SSaveChangesQuestion), {Caption()}), Application->Title(),
                                MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING);
    if (answer != IDYES && answer != IDNO) {
      canClose = false;
      return;
    }
    if (answer == IDYES) {
      // Nobody to save it: the window stays with its edits. Not a failed
      // save, so closing every window stops here instead of asking again.
      if (!OnSaveAsked) {
        canClose = false;
        return;
      }
      // Stays set when the save raises.
      Document->CloseSaveFailed = true;
      OnSaveAsked(this);
      // A save dialog cancelled or a save that did not complete keeps the
      // window and its edits.
      if (Document->Modified()) {
        canClose = false;
        return;
      }
      Document->CloseSaveFailed = false;
    }
  }
  if (Roles().Tabs->MainForm()->MDIChildCount() == 1 && Document->IsSectored())
    Status().ShowDriveToolbar(false);
}

void TFormHexView::FormClose(TCloseAction& action) {
  // No longer among the documents while the main window forgets it.
  registered_ = false;
  Registry().UnregisterDocumentWindow(this);
  TFormMDIChild::FormClose(action);
}

void TFormHexView::FormDestroy() {
  // A window freed without being closed (the program ends) is forgotten too.
  if (registered_) {
    registered_ = false;
    Registry().UnregisterDocumentWindow(this);
  }
  // The hits go with the window, as the main window's list expects.
  Document->SearchResults->Clear();
  TFormMDIChild::FormDestroy();
}

// ----- The windows of documents ----------------------------------------------

namespace {

// The frame's document windows that are made and not closing.
std::vector<TFormHexView*> RegisteredWindows(TCustomForm& frame) {
  std::vector<TFormHexView*> open;
  for (int i = 0; i < frame.MDIChildCount(); ++i)
    if (auto* view = dynamic_cast<TFormHexView*>(frame.MDIChildren(i)); view && view->IsRegistered())
      open.push_back(view);
  return open;
}

}  // namespace

TFormHexView* DocumentWindow(TCustomForm& frame, const TDocument* doc) {
  if (!doc) return nullptr;
  for (TFormHexView* view : RegisteredWindows(frame))
    if (view->Document == doc) return view;
  return nullptr;
}

std::vector<TFormHexView*> DocumentWindows(TCustomForm& frame, const TDocumentList& documents) {
  const std::vector<TFormHexView*> open = RegisteredWindows(frame);
  std::vector<TFormHexView*> ordered;
  ordered.reserve(open.size());
  for (TDocument* doc : documents.Items())
    for (TFormHexView* view : open)
      if (view->Document == doc) {
        ordered.push_back(view);
        break;
      }
  return ordered;
}

std::vector<TDocument*> ShownDocuments(TCustomForm& frame, const TDocumentList& documents) {
  std::vector<TDocument*> shown;
  for (TFormHexView* view : DocumentWindows(frame, documents)) shown.push_back(view->Document);
  return shown;
}
