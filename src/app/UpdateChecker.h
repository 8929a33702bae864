#pragma once
// "Find updates...": the dialog that fetches the version files from the
// update server, compares the newest version with this program's and shows
// the changes with a download button.
#include <functional>

#include "foundation/XmForms.h"
#include "foundation/XmRichEdit.h"
#include "gui/ExtCtrls.h"
#include "gui/StdCtrls.h"

// Fetches one text file (the default is HttpDownloadTextFile).
using TUpdateDownloader = std::function<String(HWND parent, const String& agent, const String& url)>;
void SetUpdateDownloader(TUpdateDownloader downloader);
// The server address the "/updates/..." paths are appended to; the build
// setting KOV_UPDATE_BASE_URL by default, the settings value
// Updates\TestBaseAddress where a test set one. Empty: every check fails with a
// message that says so.
void SetUpdateBaseAddress(const String& address);
String UpdateBaseAddress();

class TFormUpdateChecker : public TXmForm {
 public:
  explicit TFormUpdateChecker(TComponent* owner);
  ~TFormUpdateChecker() override;

  TPanel* PanelRetrieval;
  TLabel* LabelStatus;
  TMemo* MemoError;
  TPanel* PanelVersion;
  TLabel* LabelInstalled;
  TLabel* LabelInstalledVersion;
  TLabel* LabelCurrent;
  TLabel* LabelCurrentVersion;
  TLabel* LabelUpdateAvailable;
  TXmRichEdit* RichEditChanges;
  TButton* ButtonDownload;
  TButton* ButtonClose;

  // Cleared by "Find updates..." before each showing.
  bool IncludeBetaVersions = false;
  bool UpdateAvailable() const { return updateAvailable_; }

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;
  void WndProc(TMessage& m) override;

 private:
  void CheckVersions();
  void ShowChanges(const std::vector<String>& lines, size_t first);
  String downloadAddress_;
  bool updateAvailable_ = false;
  bool waitingForFirstPaint_ = true;
};

// The dialog, created on first use (owner the application); it frees
// itself when closed.
TFormUpdateChecker* GetFormUpdateChecker();
// The handler of "Find &updates...".
void FindUpdates();
