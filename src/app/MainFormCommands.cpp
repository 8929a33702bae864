// The main window's commands: one action per command of the command table,
// each running its entry of the handler table (MainFormCommandHandlers.cpp),
// the menu layout, enabling at idle time, and the file commands' bodies.
#include <algorithm>
#include <memory>
#include <span>

#include "app/AboutWindow.h"
#include "app/AppStrings.h"
#include "app/DocumentFiles.h"
#include "app/MainForm.h"
#include "app/MainFormMenu.h"
#include "app/PrintCommand.h"
#include "data/XmFileStreams.h"
#include "gui/GdiGuards.h"
#include "foundation/XmSystem.h"
#include "foundation/XmTabControl.h"
#include "gui/Printers.h"
#include "hexedit/HexView.h"
#include "themes/TBTItems.h"
#include "themes/TBTPopups.h"

#include <commdlg.h>

// ----- Actions ---------------------------------------------------------------

void TFormMain::CreateActions() {
  ActionList1 = new TActionList(this);
  ActionList1->SetName(L"ActionList1");
  for (const TCommandInfo& info : CommandTable) {
    auto* a = new TAction(this);
    a->SetName(info.Name);
    if (info.Caption) a->SetCaption(LoadStr(info.Caption));
    a->SetShortCut(info.ShortCut);
    if (const uint16_t second = SecondaryShortCut(info.Id)) a->SecondaryShortCuts.push_back(second);
    a->Tag = info.Tag;
    a->SetActionList(ActionList1);
    a->SetEnabled(false);
    a->OnExecute = [this, c = info.Id](TObject*) { CommandHandlers()[static_cast<size_t>(c)](*this, c); };
    actions_[static_cast<size_t>(info.Id)] = a;
  }
  CreateEditParts();
  CreateToolsParts();
  panels_->HintArrayCommands();
  CreateSearchParts();
}

TCommandState TFormMain::CommandState() {
  TCommandState s;
  s.MDIChildCount = MDIChildCount();
  s.DocumentCount = static_cast<int>(DocumentWindows().size());
  s.ToolbarsLocked = Settings.ToolbarsLocked;
  ToolsCommandState(s);
  TFormHexView* view = FrontDocumentWindow();
  if (!view) return s;
  TXmHexEdit* edit = view->HexEdit;
  s.DocumentActive = true;
  s.ArrayNavigation = panels_->DataInspectorArrayNavigation();
  HWND focus = GetFocus();
  if (edit->HandleAllocated() && focus == edit->Handle()) s.Focus = TCommandFocus::HexEdit;
  s.Kind = view->Document->Kind;
  s.SelLength = edit->SelLength();
  s.ReadOnly = edit->ReadOnly();
  s.Resizable = edit->AllowStreamResize();
  s.Modified = view->Document->Modified();
  s.CanRedo = edit->CanRedo() && !edit->ReadOnly();
  s.FitRows = edit->FitRows();
  s.Charset = view->Document->CharSet();
  s.OffsetBase = edit->OffsetBase();
  s.VisibleColumns = edit->VisibleColumns();
  s.ByteGroupSize = edit->ByteGroupSize();
  s.CanPasteInsert = edit->CanPasteInsert();
  s.CanPasteOverwrite = edit->CanPaste();
  return s;
}

void TFormMain::UpdateActions() {
  if (destroying_) return;
  const TCommandState s = CommandState();
  for (const TCommandInfo& info : CommandTable) {
    TAction* a = Action(info.Id);
    a->SetEnabled(CommandEnabled(info.Id, s));
    a->SetChecked(CommandChecked(info.Id, s));
  }
  toolbars_->UpdateViewToolbar();
}

bool TFormMain::IsShortCut(WORD key, TShiftState shift) {
  const TShortCut sc = ::ShortCut(key, shift & (ssShift | ssCtrl | ssAlt));
  if (sc == scNone) return false;
  UpdateActions();
  const TCommand c = ShortCutTarget(static_cast<uint16_t>(sc), CommandState());
  if (c == TCommand::None) return false;
  TAction* a = Action(c);
  // A disabled command leaves the key to the focused control.
  if (!a->Enabled()) return false;
  a->Execute();
  return true;
}

// ----- Menus ------------------------------------------------------------------

void TFormMain::RunCommand(TCommand c) {
  try {
    UpdateActions();
    TAction* a = Action(c);
    if (a->Enabled()) a->Execute();
  } catch (const Exception& e) {
    Application->HandleException(&e);
  }
}

void TFormMain::PopupCommandMenu(std::span<const TCommand> commands, POINT screenPos) {
  UpdateActions();
  // A themed menu like the menu bar's; the command runs after it has closed,
  // so a command that opens a dialog or closes a window starts from no menu.
  auto menu = std::make_unique<TTBTPopupMenu>(this);
  menu->SetImages(ImageListActions());
  for (TCommand c : commands) {
    if (c == TCommand::None) {
      menu->Items()->Add(new TTBTSeparatorItem(menu.get()));
      continue;
    }
    auto* item = new TTBTItem(menu.get());
    item->SetAction(Action(c));
    item->Tag = static_cast<intptr_t>(c);
    menu->Items()->Add(item);
  }
  TTBCustomItem* clicked = menu->PopupEx(screenPos.x, screenPos.y, true);
  const auto command = clicked ? static_cast<TCommand>(clicked->Tag) : TCommand::None;
  menu.reset();
  if (command != TCommand::None) RunCommand(command);
}

// ----- File commands -----------------------------------------------------------

void TFormMain::FileNew() { OpenFileDocumentWindow(L"", false, -1); }

void TFormMain::FileOpen() {
  OpenDialog1->FileName.clear();
  if (!OpenDialog1->Execute(Handle())) return;
  const bool readOnly = (OpenDialog1->Options & ofReadOnly) != 0;
  std::vector<String> names;
  for (int i = 0; i < OpenDialog1->Files.Count(); ++i) names.push_back(OpenDialog1->Files[i]);
  if (names.empty()) names.push_back(OpenDialog1->FileName);
  // Opened from the message loop, after the dialog has gone.
  for (const String& name : names) OpenMessages.PostOpenFile(name, readOnly);
}

void TFormMain::FileSave() {
  if (TFormHexView* v = FrontDocumentWindow()) RunFileSave(v);
}

namespace {

// A failed save names its document: "Save all" runs over several, and the
// error alone may say only what went wrong, not where.
template <class Save>
void NamingTheDocumentOnFailure(TFormHexView* view, Save save) {
  try {
    save();
  } catch (const EAbort&) {
    throw;
  } catch (const EDocumentNotSwitched&) {
    // Saved: it says so itself.
    throw;
  } catch (const Exception& e) {
    const String& file = view->Document->FileName;
    throw EDocumentFileError(
        Format(LoadStr(SSaveFailedFor), {file.empty() ? view->Caption() : ExpandFileName(file), e.Message}));
  }
}

}  // namespace

void TFormMain::RunFileSave(TFormHexView* view) {
  bool saved = false;
  NamingTheDocumentOnFailure(view, [&] {
    saved = SaveToOriginOrAskName(view->Document, Settings.MakeBackupFiles, ShownDocuments(),
                                  [this](TDocument* d) { return AskSaveFileName(d); });
  });
  if (saved) AddToRecentLists(view);
}

String TFormMain::AskSaveFileName(TDocument* doc) {
  TFormHexView* view = WindowOf(doc);
  String proposal = doc->FileName.empty() && view ? view->Caption() : doc->FileName;
  SaveDialog1->FileName = MakeValidFileName(proposal, false);
  if (!SaveDialog1->Execute(Handle())) return L"";
  return SaveDialog1->FileName;
}

void TFormMain::SaveDocumentAs(TFormHexView* view, const String& fileName) {
  NamingTheDocumentOnFailure(
      view, [&] { ::SaveDocumentAs(view->Document, fileName, Settings.MakeBackupFiles, ShownDocuments()); });
  AddToRecentLists(view);
}

void TFormMain::FileSaveAs() {
  TFormHexView* v = FrontDocumentWindow();
  if (!v) return;
  String name = AskSaveFileName(v->Document);
  if (!name.empty()) SaveDocumentAs(v, name);
}

void TFormMain::FileSaveAll() {
  TCustomForm* active = ActiveMDIChild();
  for (TFormHexView* view : DocumentWindows()) {
    if (!HasDocumentWindow(view)) continue;
    view->BringToFront();
    if (!view->Document->Modified()) continue;
    // One document's failure (a cancelled backup, a refused lock, a write
    // error) is told and the others are still saved.
    try {
      RunFileSave(view);
    } catch (const Exception& e) {
      Application->HandleException(&e);
    }
  }
  // The window that was active comes back, unless it has gone meanwhile.
  if (active && HasMDIChild(active)) active->BringToFront();
}

void TFormMain::FileSaveSelection() {
  TFormHexView* v = FrontDocumentWindow();
  if (!v || v->HexEdit->SelLength() <= 0) return;
  String base = MakeValidFileName(v->Document->FileName.empty() ? v->Caption() : v->Document->FileName, false);
  // "data.bin" proposes "data - Selection.bin".
  size_t dot = base.find_last_of(L'.');
  size_t slash = base.find_last_of(L"\\/:");
  if (dot == String::npos || (slash != String::npos && dot < slash)) dot = base.size();
  SaveSelectionDialog->FileName = Format(LoadStr(SSelectionFileName), {base.substr(0, dot)}) + base.substr(dot);
  if (!SaveSelectionDialog->Execute(Handle())) return;
  SaveSelectionToFile(v->Document, v->HexEdit->Selection(), SaveSelectionDialog->FileName, ShownDocuments());
}

namespace {

// The printer the print dialog chose.
class TChosenPrinter : public TPrinter {
 public:
  TChosenPrinter(HGLOBAL devMode, HGLOBAL devNames) : devMode_(devMode), devNames_(devNames) {}
  ~TChosenPrinter() override {
    if (devMode_) GlobalFree(devMode_);
    if (devNames_) GlobalFree(devNames_);
  }

 protected:
  TOwnedDC CreatePrinterDC() override {
    if (!devNames_) return TPrinter::CreatePrinterDC();
    auto* names = static_cast<DEVNAMES*>(GlobalLock(devNames_));
    auto* mode = devMode_ ? static_cast<DEVMODEW*>(GlobalLock(devMode_)) : nullptr;
    const wchar_t* base = reinterpret_cast<const wchar_t*>(names);
    TOwnedDC dc(CreateDCW(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode));
    if (mode) GlobalUnlock(devMode_);
    GlobalUnlock(devNames_);
    return dc;
  }

 private:
  HGLOBAL devMode_, devNames_;
};

}  // namespace

void TFormMain::FilePrint() {
  TXmHexEdit* edit = FrontHexEdit();
  if (!edit) return;
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = Handle();
  // No page range: the print covers all data or the selection.
  pd.Flags = PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC;
  if (edit->SelLength() > 0)
    pd.Flags |= PD_SELECTION;
  else
    pd.Flags |= PD_NOSELECTION;
  if (!PrintDlgW(&pd)) return;
  // The dialog's DC is not what prints (the chosen printer makes its own);
  // it is freed on every way out.
  TOwnedDC dialogDC(pd.hDC);
  const bool selection = (pd.Flags & PD_SELECTION) != 0;
  delete SetPrinter(new TChosenPrinter(pd.hDevMode, pd.hDevNames));
  PrintHexEdit(edit, selection);
}

void TFormMain::FileClose() {
  if (TCustomForm* child = ActiveMDIChild()) child->Close();
}

TXmInfoDialog* TFormMain::InfoDialog() {
  if (!infoDialog_) infoDialog_ = CreateKovInfoDialog(this);
  return infoDialog_;
}
