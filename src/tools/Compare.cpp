/*
 * Lets the user pick two sources, turns each text into a document with a view, and starts a
 * comparison of the pair. OK resolves both texts, hands the result to comparison_ and posts a
 * message to the form itself, whose handler tiles the windows and runs the first search. Later
 * searches go through GotoDifference and use the pair comparison_ still holds. The arrangement and
 * scope choices come from the host on show and go back to it on close. The MDI tiling at the end
 * uses no state of the form.
 */
#include "tools/Compare.h"

#include "document/DocumentOpen.h"
#include "foundation/XmMessageBoxes.h"
#include "foundation/XmSystem.h"
#include "tools/ToolsDialogsStrings.h"
#include "tools/ToolsHost.h"

using namespace tooldialogs;

namespace {
constexpr UINT WM_STARTCOMPARISON = WM_USER + 1;
}

// ---------------------------------------------------------------------------
TFormCompare::TFormCompare(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormCompare");
  SetCaption(LoadStr(SCompareCaption));
  SetResizableDialog(true);
  SavePosition = true;
  Position = poMainFormCenter;
  SetClientSize(420, 198);

  // Fills the three members through reference parameters, so one lambda builds both rows. With top
  // 52 the label sits at 52, the combo box at 68 and the button at 67.
  auto sourceRow = [this](int top, int label, const wchar_t* labelName, const wchar_t* comboName,
                          const wchar_t* buttonName, TLabel*& l, TComboBox*& c, TButton*& b) {
    l = Add<TLabel>(this, this, labelName, 8, top, 300, 13);
    l->SetCaption(LoadStr(label));
    c = Add<TComboBox>(this, this, comboName, 8, top + 16, 370, 21);
    c->SetAnchors(akLeft | akTop | akRight);
    l->FocusControl = c;
    b = Add<TButton>(this, this, buttonName, 384, top + 15, 28, 23);
    b->SetCaption(L"...");
    b->SetAnchors(akTop | akRight);
    // Capturing c copies the pointer it refers to at this moment, so the handler keeps working
    // after sourceRow has returned.
    b->OnClick = [this, c](TObject*) { Browse(c); };
  };
  sourceRow(8, SCompareFirstSource, L"LabelFirstSource", L"ComboBoxFirstSource", L"ButtonBrowseFirst",
            LabelFirstSource, ComboBoxFirstSource, ButtonBrowseFirst);
  sourceRow(52, SCompareSecondSource, L"LabelSecondSource", L"ComboBoxSecondSource", L"ButtonBrowseSecond",
            LabelSecondSource, ComboBoxSecondSource, ButtonBrowseSecond);

  GroupBoxWindowArrangement = Add<TXmRadioGroup>(this, this, L"GroupBoxWindowArrangement", 8, 98, 200, 62);
  GroupBoxWindowArrangement->SetCaption(LoadStr(SCompareArrangement));
  // The order of the items fixes their meaning: StartComparison takes index 1 as horizontal.
  GroupBoxWindowArrangement->Items().Add(LoadStr(SCompareTileVertically));
  GroupBoxWindowArrangement->Items().Add(LoadStr(SCompareTileHorizontally));
  GroupBoxWindowArrangement->ItemsChanged();
  GroupBoxWindowArrangement->SetItemIndex(0);
  RadioGroupScope = Add<TXmRadioGroup>(this, this, L"RadioGroupScope", 216, 98, 196, 62);
  RadioGroupScope->SetCaption(LoadStr(SChecksumGenScope));
  RadioGroupScope->Items().Add(LoadStr(SCompareScopeAll));
  RadioGroupScope->Items().Add(LoadStr(SCompareScopeSelected));
  RadioGroupScope->ItemsChanged();
  RadioGroupScope->SetItemIndex(0);

  AddOkCancel(this, 238, 168, ButtonOK, ButtonCancel);
  ButtonOK->SetAnchors(akRight | akBottom);
  ButtonCancel->SetAnchors(akRight | akBottom);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
  SizeGrip = Add<TXmSizeGrip>(this, this, L"SizeGrip", 0, 0, 0, 0);

  OpenDialog = new TOpenDialog(this);
  OpenDialog->Filter = LoadStr(SAllFilesFilter);
  OpenDialog->Options |= ofFileMustExist;

  // A file dropped on a combo box becomes its text.
  auto dropOn = [this](TComboBox* combo) {
    auto* drop = new TXmDropFiles(this);
    drop->SetTarget(combo);
    drop->OnDropFiles = [combo](TObject*, const std::vector<String>& files, int, int) {
      // When several files are dropped together only the first counts; an empty list leaves the
      // text alone.
      if (!files.empty()) combo->SetText(files.front());
    };
    return drop;
  };
  dropFirst_ = dropOn(ComboBoxFirstSource);
  dropSecond_ = dropOn(ComboBoxSecondSource);
}

TFormCompare::~TFormCompare() { Forget(this); }

void TFormCompare::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_GETMINMAXINFO:
      // The base class goes first, so the limits written below replace the ones it sets.
      TXmForm::WndProc(m);
      // Only the width can grow.
      if (designWidth_ > 0) {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize.x = designWidth_;
        // Equal minimum and maximum heights pin the height. Until the first DoShow the design size
        // is 0 and this block is skipped.
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = designHeight_;
      }
      return;
    case WM_STARTCOMPARISON:
      StartComparison();
      return;
  }
  TXmForm::WndProc(m);
}

void TFormCompare::DoShow() {
  // Taken once, on the first show; zero marks it as not yet taken.
  if (designWidth_ == 0) {
    designWidth_ = DesignBounds().right - DesignBounds().left;
    designHeight_ = DesignBounds().bottom - DesignBounds().top;
  }
  TToolsHost& host = Host();
  // The lists are filled again on each show, as documents may have been opened or closed since the
  // last one.
  FillDocumentList(host, ComboBoxFirstSource, true, true, FileBackedKindsSet);
  FillDocumentList(host, ComboBoxSecondSource, true, true, FileBackedKindsSet);
  SelectDocumentInList(ComboBoxFirstSource, host.ActiveDocument());
  SelectDocumentInList(ComboBoxSecondSource, host.PreviousDocument());
  // A stored value outside the two choices is pulled to the nearest: 5 becomes 1, -1 becomes 0.
  GroupBoxWindowArrangement->SetItemIndex(std::clamp(host.CompareArrangement(), 0, 1));
  RadioGroupScope->SetItemIndex(std::clamp(host.CompareScope(), 0, 1));
  SetActiveControl(ComboBoxFirstSource);
  TXmForm::DoShow();
}

void TFormCompare::DoClose(TCloseAction& action) {
  // The host hands out references, so these assignments change its stored choices. The modal
  // result is not consulted.
  Host().CompareArrangement() = GroupBoxWindowArrangement->ItemIndex();
  Host().CompareScope() = RadioGroupScope->ItemIndex();
  TXmForm::DoClose(action);
}

void TFormCompare::Browse(TComboBox* combo) {
  OpenDialog->FileName = combo->GetText();
  if (OpenDialog->Execute()) combo->SetText(OpenDialog->FileName);
}

// Returns with both pointers set or throws, so callers need no null check. The lookups run in
// order, each only if the one before found nothing.
TFormCompare::TSource TFormCompare::ResolveSource(const String& text) {
  const String name = Trim(text);
  if (name.empty()) throw ECompareError(LoadStr(SCompareNameEmpty));
  // Documents are found by their files and their windows' captions.
  TToolsHost& host = Host();
  TDocument* doc = FindDocumentByFileName(host.Documents(), name);
  // Only a text with a folder part is opened from disk; a bare "a.bin" can match nothing but a
  // document that is already open.
  if (!doc && !ExtractFolderPart(name).empty()) doc = host.OpenFileDocument(name);
  if (!doc) doc = FindDocumentByCaption(host, name, KindBit(dkFile));
  // A document without a selectable view is treated like one that was not found.
  TSelectableView* view = doc ? host.SelectableViewOf(doc) : nullptr;
  if (!view) throw EFOpenError(Format(LoadStr(SCompareNoFileNamed), {name}));
  return {doc, view};
}

void TFormCompare::ButtonOKClick() {
  // An error leaves the dialog open (the application shows it).
  SetModalResult(mrNone);
  const TSource first = ResolveSource(ComboBoxFirstSource->GetText());
  const TSource second = ResolveSource(ComboBoxSecondSource->GetText());
  // Compared after resolving, so two different texts that lead to one document are caught too.
  // Until this check passes, comparison_ keeps its former pair.
  if (first.Document == second.Document) throw ECompareError(LoadStr(SCompareSameDocument));
  comparison_.SetDocuments(first.Document, first.View, second.Document, second.View);
  // Posted, not sent: sending would tile and search inside this click handler, before the modal
  // result is set.
  PostMessageW(Handle(), WM_STARTCOMPARISON, 0, 0);
  SetModalResult(mrOk);
}

void TFormCompare::StartComparison() {
  // A document may have gone between the posting of the message and its arrival.
  if (!FirstDocument() || !SecondDocument()) return;
  Host().TileTwoDocuments(FirstDocument(), SecondDocument(), GroupBoxWindowArrangement->ItemIndex() == 1);
  // Handles the messages the tiling left in the queue before the search starts. Any of them may
  // close a document, hence the second check.
  Application->ProcessMessages();
  if (!FirstDocument() || !SecondDocument()) return;  // closed meanwhile
  comparison_.Restart();
  if (comparison_.FindDifference(false)) return;
  ShowMessageBox(comparison_.NothingFoundAtStartMessage(), L"", MB_ICONINFORMATION | MB_OK);
}

bool TFormCompare::CanFindDifference() { return comparison_.CanFindDifference(); }

// False has two causes: no pair that can be searched, which is silent, and a search without a
// result, which shows a message.
bool TFormCompare::GotoDifference(bool backward) {
  if (!CanFindDifference()) return false;
  if (comparison_.FindDifference(backward)) return true;
  ShowMessageBox(comparison_.NoFurtherDifferencesMessage(), L"", MB_ICONINFORMATION | MB_OK);
  return false;
}

TFormCompare* GetFormCompare(TToolsHost& host) { return Get<TFormCompare>(host); }
TFormCompare* FormCompareInstance() { return Instance<TFormCompare>(); }

void TileTwoMDIChildren(TCustomForm* mainForm, TCustomForm* first, TCustomForm* second, bool horizontally) {
  HWND client = mainForm->ClientHandle();
  // Painting of the client is off while the children change state, which avoids flicker from the
  // intermediate steps.
  SendMessageW(client, WM_SETREDRAW, FALSE, 0);
  // A maximised child is restored through the client: it ends the
  // maximised mode of every child, which showing one window does not.
  BOOL maximized = FALSE;
  // Returns the active child and writes through the last parameter whether it is maximised.
  const auto active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  if (active && maximized) SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(active), 0);
  // Minimised windows have to be normal as well before they can take their tiles.
  first->SetWindowState(wsNormal);
  second->SetWindowState(wsNormal);
  SendMessageW(client, WM_SETREDRAW, TRUE, 0);
  RECT r{};
  GetClientRect(client, &r);
  TTileRect a, b;
  TileTwoRects(r.right - r.left, r.bottom - r.top, horizontally, a, b);
  first->SetBounds(a.Left, a.Top, a.Width, a.Height);
  second->SetBounds(b.Left, b.Top, b.Width, b.Height);
  // What changed while redrawing was off has not been painted, so the client and all its children
  // are invalidated, frames included.
  RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
  // Raising the second and then the first leaves the second directly beneath it, above the other
  // children.
  second->BringToFront();
  first->BringToFront();
}
