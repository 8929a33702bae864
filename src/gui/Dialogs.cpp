/*
 * Runs the platform's modal file, font and print-setup dialogs and builds message dialogs from the
 * library's own controls. Each wrapper copies its properties into the system dialog, shows it over
 * the window picked by OwnerWindow, and copies the user's choices back. The file dialog also calls
 * back while it is open: an event object registered with it forwards control events to the
 * TOpenDialog handlers. Message dialogs are laid out as a form from the measured text and font
 * height, and the clicked button's modal result becomes the answer.
 */
#include "gui/Dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "gui/ComObject.h"
#include "gui/GdiGuards.h"
#include "gui/GuiStrings.h"
#include "rtl/ScopeExit.h"

// Falls back from the caller's window to the active form, then to the application's own window.
// Without an Application the result is null and the dialog has no owner.
HWND TCommonDialog::OwnerWindow(HWND owner) {
  if (owner) return owner;
  if (Application) {
    if (HWND a = Application->ActiveFormHandle()) return a;
    return Application->Handle();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
namespace {

// Receives the file dialog's events and passes the control events on.
class TFileDialogEvents : public TComObject<IFileDialogEvents, IFileDialogControlEvents> {
 public:
  explicit TFileDialogEvents(TOpenDialog* owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // The casts matter: the two interfaces are separate bases, so each has its own address within
    // the object and a caller must get the matching one.
    return QueryFrom(riid, ppv,
                     {{&IID_IFileDialogEvents, static_cast<IFileDialogEvents*>(this)},
                      {&IID_IFileDialogControlEvents, static_cast<IFileDialogControlEvents*>(this)}});
  }
  // IFileDialogEvents
  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override {
    // These events have no "shown" notification, so the first folder change stands in for it. The
    // flag is set before the handler runs, so a folder change made by the handler doesn't fire
    // OnShow again.
    if (!shown_) {
      shown_ = true;
      Guard([&] { owner_->OnShow ? owner_->OnShow(owner_) : void(); return S_OK; });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
    // E_NOTIMPL leaves the sharing conflict to the dialog's default handling; OnOverwrite does the
    // same for its prompt.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override {
    return E_NOTIMPL;
  }
  // IFileDialogControlEvents
  HRESULT STDMETHODCALLTYPE OnItemSelected(IFileDialogCustomize* c, DWORD id, DWORD item) override {
    return Guard([&] { return owner_->DoItemSelected(c, id, item); });
  }
  HRESULT STDMETHODCALLTYPE OnButtonClicked(IFileDialogCustomize* c, DWORD id) override {
    return Guard([&] { return owner_->DoButtonClicked(c, id); });
  }
  HRESULT STDMETHODCALLTYPE OnCheckButtonToggled(IFileDialogCustomize* c, DWORD id, BOOL checked) override {
    return Guard([&] { return owner_->DoCheckButtonToggled(c, id, checked); });
  }
  HRESULT STDMETHODCALLTYPE OnControlActivating(IFileDialogCustomize* c, DWORD id) override {
    return Guard([&] { return owner_->DoControlActivating(c, id); });
  }

 private:
  template <class F>
  HRESULT Guard(F f) {
    // C++ exceptions must not cross the COM boundary into the dialog. The result starts as E_FAIL,
    // so a handler that throws before returning reports failure.
    HRESULT hr = E_FAIL;
    HandleExceptionsIn([&] { hr = f(); });
    return hr;
  }
  TOpenDialog* owner_;
  bool shown_ = false;
};

template <class T>
struct TComPtr {
  // Holds one reference and releases it at the end of the scope.
  T* p = nullptr;
  ~TComPtr() {
    if (p) p->Release();
  }
  // Hands out the raw slot for COM output parameters. It doesn't release a pointer already held,
  // so use it only while the slot is empty.
  T** operator&() { return &p; }
  T* operator->() { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace

bool TOpenDialog::Execute(HWND owner) { return RunDialog(OwnerWindow(owner)); }

// Returns true with Files and FileName filled, or false when the user cancels or no chosen item
// yields a file path. Other failures to create or show the dialog raise an OS error.
bool TOpenDialog::RunDialog(HWND owner) {
  HRESULT coInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // A successful CoInitializeEx, S_FALSE included, needs one matching CoUninitialize; a failed one
  // must have none. Declared before the interface pointers, this guard is destroyed after them, so
  // they are released while COM is still up.
  struct TCoUninit {
    HRESULT hr;
    ~TCoUninit() {
      if (SUCCEEDED(hr)) CoUninitialize();
    }
  } coGuard{coInit};
  TComPtr<IFileDialog> fd;
  HRESULT hr = CoCreateInstance(IsSave() ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IFileDialog, reinterpret_cast<void**>(&fd));
  if (FAILED(hr)) RaiseOSError(static_cast<uint32_t>(hr));
  FILEOPENDIALOGOPTIONS fos = 0;
  fd->GetOptions(&fos);
  // Limits the choice to file system items, because the results are read back as file system
  // paths.
  fos |= FOS_FORCEFILESYSTEM;
  if (Options & ofAllowMultiSelect) fos |= FOS_ALLOWMULTISELECT;
  if (Options & ofFileMustExist) fos |= FOS_FILEMUSTEXIST;
  if (Options & ofPathMustExist) fos |= FOS_PATHMUSTEXIST;
  // The platform's save dialog has this flag on by default, so it must be cleared explicitly when
  // the option is off.
  if (Options & ofOverwritePrompt) fos |= FOS_OVERWRITEPROMPT;
  else fos &= ~FOS_OVERWRITEPROMPT;
  if (Options & ofCreatePrompt) fos |= FOS_CREATEPROMPT;
  if (Options & ofNoChangeDir) fos |= FOS_NOCHANGEDIR;
  if (Options & ofNoDereferenceLinks) fos |= FOS_NODEREFERENCELINKS;
  if (Options & ofForceShowHidden) fos |= FOS_FORCESHOWHIDDEN;
  if (Options & ofDontAddToRecent) fos |= FOS_DONTADDTORECENT;
  fd->SetOptions(fos);
  // Filter: pairs of name and pattern separated by "|".
  std::vector<String> parts;
  size_t start = 0;
  // "Text files|*.txt|All files|*.*" splits into four parts and so two specs. An empty Filter
  // gives none, and a last name without a pattern is dropped by the pairing loop below.
  while (start <= Filter.size() && !Filter.empty()) {
    size_t bar = Filter.find(L'|', start);
    parts.push_back(Filter.substr(start, bar == String::npos ? String::npos : bar - start));
    if (bar == String::npos) break;
    start = bar + 1;
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  // The specs point into the strings in parts, so parts must not change or go away while specs is
  // in use.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) specs.push_back({parts[i].c_str(), parts[i + 1].c_str()});
  if (!specs.empty()) {
    fd->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
    // File type indexes start at 1. With two specs, a FilterIndex of 0 becomes 1 and 5 becomes 2.
    fd->SetFileTypeIndex(static_cast<UINT>(std::clamp<int>(FilterIndex, 1, static_cast<int>(specs.size()))));
  }
  if (!Title.empty()) fd->SetTitle(Title.c_str());
  if (!DefaultExt.empty()) fd->SetDefaultExtension(DefaultExt.c_str());
  String dir = InitialDir;
  String name = FileName;
  // A path in FileName is split at its last separator: "C:\docs\a.txt" gives the name "a.txt" and
  // the folder "C:\docs". The folder part is used only when InitialDir is empty.
  size_t slash = name.find_last_of(L"\\/");
  if (slash != String::npos) {
    if (dir.empty()) dir = name.substr(0, slash);
    name.erase(0, slash + 1);
  }
  if (!name.empty()) fd->SetFileName(name.c_str());
  if (!dir.empty()) {
    TComPtr<IShellItem> folder;
    // A folder that can't be resolved is skipped, and the dialog picks its own starting folder.
    if (SUCCEEDED(SHCreateItemFromParsingName(dir.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder))))
      fd->SetFolder(folder.p);
  }
  auto* events = new TFileDialogEvents(this);
  DWORD cookie = 0;
  bool advised = SUCCEEDED(fd->Advise(static_cast<IFileDialogEvents*>(events), &cookie));
  // Borrowed from fd without a reference of its own; the cleanup below resets it on every way out,
  // exceptions included.
  dialog_ = fd.p;
  // Declared after fd, so it runs while the dialog is still alive. Unadvise comes first, to end
  // the dialog's use of the event object before the reference held here is given up.
  TScopeExit cleanup{[&] {
    if (advised) fd->Unadvise(cookie);
    events->Release();
    dialog_ = nullptr;
  }};
  // The read-only box the classic dialog had, unless hidden.
  constexpr DWORD kReadOnlyBox = 0x524F;
  TComPtr<IFileDialogCustomize> customize;
  // The checks run in order, so nothing is added for a save dialog or when ofHideReadOnly is set.
  // Toggling the box also reaches DoCheckButtonToggled under this id, so controls added by
  // subclasses need other ids.
  const bool readOnlyBox = !IsSave() && !(Options & ofHideReadOnly) &&
                           SUCCEEDED(fd->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize))) &&
                           SUCCEEDED(customize->AddCheckButton(kReadOnlyBox, LoadStr(SOpenReadOnly).c_str(),
                                                               (Options & ofReadOnly) != 0));
  // Runs after the settings above, so a subclass can still override them, and before Show, so its
  // controls are there from the start.
  CustomizeDialog(fd.p);
  TTaskWindowList disabled = DisableTaskWindows(owner);
  hr = fd->Show(owner);
  EnableTaskWindows(disabled);
  // Fires on confirm, cancel and failure alike. Files, FileName and FilterIndex still hold their
  // earlier values here.
  DoClose();
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  if (FAILED(hr)) RaiseOSError(static_cast<uint32_t>(hr));
  if (readOnlyBox) {
    BOOL checked = FALSE;
    if (SUCCEEDED(customize->GetCheckButtonState(kReadOnlyBox, &checked)))
      Options = checked ? (Options | ofReadOnly) : (Options & ~ofReadOnly);
  }
  UINT type = 1;
  if (SUCCEEDED(fd->GetFileTypeIndex(&type))) FilterIndex = static_cast<int>(type);
  Files.Clear();
  // GetDisplayName allocates the path, which must be freed with CoTaskMemFree once it has been
  // added. Items without a file system path are left out.
  auto addItem = [&](IShellItem* item) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      Files.Add(path);
      CoTaskMemFree(path);
    }
  };
  // Several results can be read only through IFileOpenDialog; the other branch reads the single
  // result that open and save dialogs share.
  if (!IsSave() && (Options & ofAllowMultiSelect)) {
    TComPtr<IFileOpenDialog> fod;
    TComPtr<IShellItemArray> arr;
    if (SUCCEEDED(fd->QueryInterface(IID_IFileOpenDialog, reinterpret_cast<void**>(&fod))) &&
        SUCCEEDED(fod->GetResults(&arr))) {
      DWORD n = 0;
      arr->GetCount(&n);
      for (DWORD i = 0; i < n; ++i) {
        TComPtr<IShellItem> it;
        if (SUCCEEDED(arr->GetItemAt(i, &it))) addItem(it.p);
      }
    }
  } else {
    TComPtr<IShellItem> it;
    if (SUCCEEDED(fd->GetResult(&it))) addItem(it.p);
  }
  if (Files.Count() == 0) return false;
  FileName = Files.Get(0);
  return true;
}

// ---------------------------------------------------------------------------
bool TFontDialog::Execute(HWND owner) {
  LOGFONTW lf{};
  // The LOGFONT serves both ways: it preselects the current font and receives the chosen one. On a
  // false return font_ is left untouched.
  GetObjectW(font_.Handle(), sizeof lf, &lf);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = OwnerWindow(owner);
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCREENFONTS | (FixedPitchOnly ? CF_FIXEDPITCHONLY : 0);
  // The dialog wants a plain RGB value, and that is also what is stored back on confirm, even if
  // the user didn't change the colour.
  cf.rgbColors = ColorToRGB(font_.Color());
  TTaskWindowList disabled = DisableTaskWindows(cf.hwndOwner);
  BOOL ok = ChooseFontW(&cf);
  EnableTaskWindows(disabled);
  if (!ok) return false;
  font_.SetHandle(TOwnedFont(CreateFontIndirectW(&lf)));
  font_.SetColor(static_cast<TColor>(cf.rgbColors));
  return true;
}

// The handles from DevMode and DevNames belong to this object, so callers must not free them or
// keep them beyond its lifetime.
TPrinterSetupDialog::~TPrinterSetupDialog() {
  if (devMode_) GlobalFree(devMode_);
  if (devNames_) GlobalFree(devNames_);
}

bool TPrinterSetupDialog::Execute(HWND owner) {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = OwnerWindow(owner);
  pd.Flags = PD_PRINTSETUP;
  pd.hDevMode = devMode_;
  pd.hDevNames = devNames_;
  BOOL ok = PrintDlgW(&pd);
  // PrintDlgW may replace the memory blocks passed in, so the handles are taken back whatever the
  // outcome. They also carry the settings over to the next Execute.
  devMode_ = pd.hDevMode;
  devNames_ = pd.hDevNames;
  return ok != FALSE;
}

// ---------------------------------------------------------------------------
TModalResult MsgDlgButtonResult(TMsgDlgBtn b) {
  // Indexed by TMsgDlgBtn, so the order must match the enum: mbNoToAll is 8 and picks mrNoToAll.
  // The value isn't range-checked.
  static const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry,
                                         mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrHelp, mrClose};
  return results[b];
}

namespace {
// String ids in TMsgDlgBtn order, as are the names below. Captions are loaded as resources, while
// the component names stay fixed.
const int kButtonCaptions[] = {SMsgDlgYes, SMsgDlgNo, SMsgDlgOK, SMsgDlgCancel, SMsgDlgAbort, SMsgDlgRetry,
                               SMsgDlgIgnore, SMsgDlgAll, SMsgDlgNoToAll, SMsgDlgYesToAll, SMsgDlgHelp, SMsgDlgClose};
const wchar_t* const kButtonNames[] = {L"Yes", L"No", L"OK", L"Cancel", L"Abort", L"Retry",
                                       L"Ignore", L"All", L"NoToAll", L"YesToAll", L"Help", L"Close"};
}  // namespace

TForm* CreateMessageDialog(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  // The unique_ptr frees the half-built form if a later step throws; release() at the end passes
  // it to the caller.
  auto form = std::make_unique<TForm>(Application);
  form->SetBorderStyle(bsDialog);
  form->Position = poScreenCenter;
  form->Font()->Assign(*Screen->MessageFont());
  // In TMsgDlgType order. The 0 is for mtCustom, which takes the application title and never loads
  // an id.
  static const int titles[] = {SMsgDlgWarning, SMsgDlgError, SMsgDlgInformation, SMsgDlgConfirm, 0};
  form->SetCaption(type == mtCustom ? Application->Title() : LoadStr(titles[static_cast<int>(type)]));
  // All distances scale with the font height. A height of 13 gives buttons of 75 by 25, a margin
  // of 13, a spacing of 16 and a gap of 10, since MulDiv rounds to the nearest integer.
  int h = FontTextHeight(form->Font());
  int margin = MulDiv(8, h, 8), spacing = MulDiv(10, h, 8);
  int buttonW = MulDiv(75, h, 13), buttonH = MulDiv(25, h, 13), buttonGap = MulDiv(6, h, 8);

  static const wchar_t* const icons[] = {IDI_WARNING, IDI_ERROR, IDI_INFORMATION, IDI_QUESTION, nullptr};
  int iconSize = GetSystemMetrics(SM_CXICON);
  int textLeft = margin;
  TImage* image = nullptr;
  if (const wchar_t* icon = icons[static_cast<int>(type)]) {
    image = new TImage(form.get());
    image->SetName(L"Image");
    image->SetParent(form.get());
    image->SetBounds(margin, margin, iconSize, iconSize);
    TBitmap* pic = image->Picture();
    pic->SetSize(iconSize, iconSize);
    // The bitmap is filled with the button face colour first, so the icon's transparent parts show
    // that colour.
    pic->Canvas()->Brush()->SetColor(clBtnFace);
    pic->Canvas()->FillRect({0, 0, iconSize, iconSize});
    DrawIconEx(pic->Canvas()->Handle(), 0, 0, LoadIconW(nullptr, icon), iconSize, iconSize, 0, nullptr, DI_NORMAL);
    textLeft = margin + iconSize + spacing;
  }
  auto* label = new TLabel(form.get());
  label->SetName(L"Message");
  label->SetParent(form.get());
  label->SetWordWrap(true);
  label->SetShowAccelChar(false);
  // The text may take up to half the screen width before it wraps; DT_CALCRECT draws nothing and
  // shrinks or grows the rectangle to the size needed. DT_NOPREFIX matches the label's
  // SetShowAccelChar(false), so an "&" is measured and shown as is.
  RECT tr{0, 0, Screen->Width() / 2, 0};
  {
    const TScreenDC dc;
    const TSelectedObject selectedFont(dc, form->Font()->Handle());
    DrawTextW(dc, msg.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  }
  label->SetAutoSize(false);
  label->SetBounds(textLeft, margin, tr.right, tr.bottom);
  label->SetCaption(msg);

  std::vector<TMsgDlgBtn> list;
  // Buttons appear in enum order, whatever order the caller combined the flags in.
  for (int b = mbYes; b <= mbClose; ++b)
    if (buttons & (1u << b)) list.push_back(static_cast<TMsgDlgBtn>(b));
  int buttonsWidth = static_cast<int>(list.size()) * buttonW + (static_cast<int>(list.size()) - 1) * buttonGap;
  // The button row goes below the taller of text and icon, and the form is as wide as the wider of
  // content and button row.
  int contentBottom = std::max<int>(margin + static_cast<int>(tr.bottom), image ? margin + iconSize : 0);
  int clientW = std::max<int>(textLeft + static_cast<int>(tr.right) + margin, buttonsWidth + 2 * margin);
  int buttonTop = contentBottom + spacing;
  form->SetClientSize(clientW, buttonTop + buttonH + margin);
  int x = (clientW - buttonsWidth) / 2;
  bool haveDefault = false;
  TMsgDlgBtn cancelBtn = mbHelp;
  // The first of these that is present becomes the cancel button: Cancel for mbYesNoCancel, No for
  // mbYesNo.
  for (TMsgDlgBtn c : {mbCancel, mbNo, mbClose, mbOK}) {
    if (buttons & (1u << c)) {
      cancelBtn = c;
      break;
    }
  }
  for (TMsgDlgBtn b : list) {
    auto* btn = new TButton(form.get());
    btn->SetName(kButtonNames[b]);
    btn->SetParent(form.get());
    btn->SetCaption(LoadStr(kButtonCaptions[b]));
    btn->ModalResult = b == mbHelp ? 0 : MsgDlgButtonResult(b);
    // Help asks for the dialog's help context (in its help file) and
    // leaves the dialog open.
    if (b == mbHelp) btn->OnClick = [f = form.get()](TObject*) { Application->HelpContext(f->HelpContext); };
    btn->SetBounds(x, buttonTop, buttonW, buttonH);
    // The first OK or Yes, or else a lone button, becomes the default and gets the focus.
    // mbAbortRetryIgnore has neither, so no default is set.
    if (!haveDefault && (b == mbOK || b == mbYes || list.size() == 1)) {
      btn->SetDefault(true);
      form->SetActiveControl(btn);
      haveDefault = true;
    }
    if (b == cancelBtn) btn->Cancel = true;
    x += buttonW + buttonGap;
  }
  return form.release();
}

int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  std::unique_ptr<TForm> f(CreateMessageDialog(msg, type, buttons));
  return f->ShowModal();
}

// mtCustom gives the application title as caption and no icon.
void ShowMessage(const String& msg) { MessageDlg(msg, mtCustom, MsgBtn(mbOK)); }
