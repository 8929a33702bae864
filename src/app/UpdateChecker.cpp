/*
 * Shows the update dialog and runs the check inside it. Showing the form resets it, its first
 * paint posts a message, and that message starts CheckVersions, which downloads two files, has
 * EvaluateUpdate choose between them and fills the controls. An exception on the way becomes text
 * in the dialog instead of leaving the handler. The downloader and the base address can be
 * replaced for the whole process, and must be replaced before the check runs to have an effect on
 * it.
 */
#include "app/UpdateChecker.h"

#include <richedit.h>

#include <optional>

#include "KovBuildSettings.h"
#include "app/EditDialogControls.h"
#include "app/ExplorerAboutStrings.h"
#include "app/ShellOpen.h"
#include "app/UpdateCheck.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmApplication.h"
#include "foundation/XmHttp.h"

namespace {

constexpr UINT WM_CHECKVERSIONS = WM_USER + 1;

TUpdateDownloader g_downloader;
// Unset and empty differ: an empty address set here still overrides the settings and the build's
// address, and makes the check fail with SUpdateNoServer.
std::optional<String> g_baseAddress;

String Download(HWND parent, const String& url) {
  const String agent = L"Kov update checker";
  return g_downloader ? g_downloader(parent, agent, url) : HttpDownloadTextFile(parent, agent, url);
}

String LanguageSuffix() {
  uint16_t lang = TXmApplication::GetLanguageID();
  wchar_t name[16] = {};
  // Windows gives a short name such as "ENU" here; UpdateLanguageSuffix makes the file ending from
  // it.
  if (!GetLocaleInfoW(MAKELCID(lang, SORT_DEFAULT), LOCALE_SABBREVLANGNAME, name, 16)) RaiseLastOSError();
  return UpdateLanguageSuffix(lang, name);
}

}  // namespace

void SetUpdateDownloader(TUpdateDownloader downloader) { g_downloader = std::move(downloader); }
void SetUpdateBaseAddress(const String& address) { g_baseAddress = address; }
// The settings key lets end-to-end tests point the real program at a server
// they start; users have no reason to set it.
String UpdateBaseAddress() {
  // The order decides: an address set in the process, then the settings value, then the build
  // setting.
  if (g_baseAddress) return *g_baseAddress;
  const String tested = GetAppOptions().ReadStringDef(L"\\Updates", L"TestBaseAddress", L"");
  return tested.empty() ? String(KOV_UPDATE_BASE_URL) : tested;
}

TFormUpdateChecker::TFormUpdateChecker(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormUpdateChecker");
  SetCaption(LoadStr(SUpdateCaption));
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  SetClientSize(440, 320);

  PanelRetrieval = AddControl<TPanel>(this, this, L"PanelRetrieval", 8, 8, 424, 64);
  PanelRetrieval->BevelOuter = bvNone;
  PanelRetrieval->ShowCaption = false;
  LabelStatus = AddControl<TLabel>(this, PanelRetrieval, L"LabelStatus", 0, 4, 424, 16);
  MemoError = AddControl<TMemo>(this, PanelRetrieval, L"MemoError", 0, 24, 424, 40);
  MemoError->SetReadOnly(true);

  // Lies on the same rectangle as PanelRetrieval, so one of the two has to be hidden whenever the
  // other is visible.
  PanelVersion = AddControl<TPanel>(this, this, L"PanelVersion", 8, 8, 424, 64);
  PanelVersion->BevelOuter = bvNone;
  PanelVersion->ShowCaption = false;
  PanelVersion->SetVisible(false);
  LabelInstalled = AddControl<TLabel>(this, PanelVersion, L"LabelInstalled", 0, 4, 120, 16);
  LabelInstalled->SetCaption(LoadStr(SUpdateInstalled));
  LabelInstalledVersion = AddControl<TLabel>(this, PanelVersion, L"LabelInstalledVersion", 128, 4, 180, 16);
  LabelCurrent = AddControl<TLabel>(this, PanelVersion, L"LabelCurrent", 0, 24, 120, 16);
  LabelCurrent->SetCaption(LoadStr(SUpdateCurrent));
  LabelCurrentVersion = AddControl<TLabel>(this, PanelVersion, L"LabelCurrentVersion", 128, 24, 180, 16);
  LabelUpdateAvailable = AddControl<TLabel>(this, PanelVersion, L"LabelUpdateAvailable", 0, 46, 300, 16);
  LabelUpdateAvailable->SetCaption(LoadStr(SUpdateAvailable));
  LabelUpdateAvailable->Font()->SetStyle(fsBold);

  RichEditChanges = AddControl<TXmRichEdit>(this, this, L"RichEditChanges", 8, 80, 424, 196);
  RichEditChanges->SetReadOnly(true);
  RichEditChanges->WordWrap = true;
  RichEditChanges->SetAutoDetectURLs(true);
  RichEditChanges->OnURLClick = [](TObject*, const String& url) { ShellOpenAddress(url); };

  ButtonDownload = AddControl<TButton>(this, this, L"ButtonDownload", 268, 288, 80, 25);
  ButtonDownload->SetCaption(LoadStr(SUpdateDownload));
  // The address is read at the click, not when the handler is set, so it is the one the last check
  // stored.
  ButtonDownload->OnClick = [this](TObject*) { ShellOpenAddress(downloadAddress_); };
  ButtonClose = AddControl<TButton>(this, this, L"ButtonClose", 352, 288, 80, 25);
  ButtonClose->SetCaption(LoadStr(SUpdateClose));
  ButtonClose->Cancel = true;
  ButtonClose->OnClick = [this](TObject*) { Close(); };
}

TFormUpdateChecker::~TFormUpdateChecker() { ForgetDialog(this); }

// Puts the form back into its loading state, so that no result of an earlier check can be seen or
// clicked while the new one runs. The download button stays disabled until CheckVersions has an
// address for it.
void TFormUpdateChecker::DoShow() {
  RichEditChanges->Clear();
  PanelVersion->SetVisible(false);
  PanelRetrieval->SetVisible(true);
  LabelStatus->SetCaption(LoadStr(SUpdateLoading));
  MemoError->SetVisible(false);
  ButtonDownload->SetEnabled(false);
  updateAvailable_ = false;
  downloadAddress_.clear();
  SetActiveControl(ButtonClose);
  TXmForm::DoShow();
}

void TFormUpdateChecker::DoClose(TCloseAction& action) {
  // Arms the first-paint step again, without which a later showing of this form would never start
  // a check.
  waitingForFirstPaint_ = true;
  action = caFree;
  TXmForm::DoClose(action);
}

void TFormUpdateChecker::WndProc(TMessage& m) {
  if (m.Msg == WM_PAINT && waitingForFirstPaint_) {
    // The download blocks: the window is painted first, then it starts.
    waitingForFirstPaint_ = false;
    // The flag is already cleared at this point, so a further WM_PAINT, such as one UpdateWindow
    // sends, takes the normal path and can't post a second check. Posting rather than calling lets
    // this paint finish before the blocking download begins.
    TXmForm::WndProc(m);
    UpdateWindow(Handle());
    PostMessageW(Handle(), WM_CHECKVERSIONS, 0, 0);
    return;
  }
  if (m.Msg == WM_CHECKVERSIONS) {
    CheckVersions();
    return;
  }
  TXmForm::WndProc(m);
}

// Runs the whole check in one go on the window's thread. Everything that can fail in downloading
// or parsing comes before the panels are switched, so on such a failure PanelRetrieval is still
// visible and its label and memo can show the error.
void TFormUpdateChecker::CheckVersions() {
  try {
    String base = UpdateBaseAddress();
    if (base.empty()) throw Exception(LoadStr(SUpdateNoServer));
    while (!base.empty() && base.back() == L'/') base.pop_back();
    // Trailing slashes are gone from the base by now, because the paths appended below bring their
    // own leading slash.
    const String suffix = LanguageSuffix();
    // Both files are downloaded; a failure of either is shown.
    String stable = Download(Handle(), base + L"/updates/KovStableVersionInfo" + suffix);
    std::optional<String> beta = Download(Handle(), base + L"/updates/KovBetaVersionInfo" + suffix);
    TUpdateCheckResult r = EvaluateUpdate(TXmApplication::GetFileVersion(), stable, beta, IncludeBetaVersions);
    // Set only after EvaluateUpdate has returned, so a malformed version leaves no half-taken
    // result in the fields.
    updateAvailable_ = r.UpdateAvailable;
    downloadAddress_ = r.Info.DownloadAddress;

    LabelInstalledVersion->SetCaption(TXmApplication::GetVersionText());
    LabelCurrentVersion->SetCaption(r.Info.Version + (r.Beta ? LoadStr(SUpdateBeta) : String()));
    LabelUpdateAvailable->SetVisible(r.UpdateAvailable);
    PanelRetrieval->SetVisible(false);
    PanelVersion->SetVisible(true);
    // The changes come from the file that was chosen, stable or beta. Without an update, a single
    // line saying so goes through the same path.
    if (r.UpdateAvailable)
      ShowChanges(r.Info.Lines, r.Info.FirstChangeLine);
    else
      ShowChanges({LoadStr(SUpdateNoNewVersion)}, 0);
    // A download address that is not a web address opens nothing.
    ButtonDownload->SetEnabled(r.UpdateAvailable && IsShellOpenableAddress(downloadAddress_));
  } catch (const Exception& e) {
    updateAvailable_ = false;
    ButtonDownload->SetEnabled(false);
    LabelStatus->SetCaption(LoadStr(SUpdateError));
    String text = e.Message;
    if (!text.empty() && text.back() != L'.') text += L'.';
    MemoError->SetText(text);
    MemoError->SetVisible(!text.empty());
  }
}

// Works in two passes: the parsed texts are joined and set at once, then each paragraph is
// formatted by its character position. `first` may equal lines.size(), which leaves the box empty.
void TFormUpdateChecker::ShowChanges(const std::vector<String>& lines, size_t first) {
  std::vector<TChangeLine> paragraphs;
  String text;
  for (size_t i = first; i < lines.size(); ++i) {
    paragraphs.push_back(ParseChangeLine(lines[i]));
    if (i > first) text += L"\r\n";
    text += paragraphs.back().Text;
  }
  RichEditChanges->SetText(text);
  HWND edit = RichEditChanges->Handle();
  // Rich edit paragraphs end with a single CR.
  LONG pos = 0;
  for (const TChangeLine& p : paragraphs) {
    // An empty selection is enough, since paragraph formatting applies to the whole paragraph
    // holding the caret.
    SendMessageW(edit, EM_SETSEL, pos, pos);
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;
    pf.wNumbering = p.BulletIndent ? PFN_BULLET : 0;
    // An inch has 1440 twips and 96 pixels, so a pixel is 15 twips: indents 3, 12 and 21 become
    // 45, 180 and 315.
    pf.dxStartIndent = p.BulletIndent * 15;  // pixels at 96 dpi in twips
    pf.dxOffset = p.BulletIndent ? 240 : 0;
    SendMessageW(edit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
    // The extra 1 is the CR, although the text was set with CR LF. After "ab" the next paragraph
    // starts at 3; counting 2 for the line end would push every later position further off.
    pos += static_cast<LONG>(p.Text.size()) + 1;
  }
  // The formatting left the caret in the last paragraph; this brings the view back to the first
  // change.
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SetActiveControl(RichEditChanges);
}

TFormUpdateChecker* GetFormUpdateChecker() { return GetDialog<TFormUpdateChecker>(); }

void FindUpdates() {
  TFormUpdateChecker* form = GetFormUpdateChecker();
  // Must be set before the check runs, as CheckVersions reads it when it evaluates the files.
  form->IncludeBetaVersions = false;
  form->Show();
}
