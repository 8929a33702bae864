#pragma once
// Common dialogs (open and save through the customisable file dialog, font,
// print setup) and message dialogs.
#include <windows.h>
#include <shobjidl.h>

#include <functional>

#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "gui/ExtCtrls.h"

class TCommonDialog : public TComponent {
 public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  // Shows the dialog modally; true when the user confirmed.
  virtual bool Execute(HWND owner = nullptr) = 0;
  TNotifyEvent OnShow, OnClose;

 protected:
  virtual void DoShow() {
    if (OnShow) OnShow(this);
  }
  virtual void DoClose() {
    if (OnClose) OnClose(this);
  }
  HWND OwnerWindow(HWND owner);
};

enum TOpenOption : uint32_t {
  ofReadOnly = 1, ofOverwritePrompt = 2, ofHideReadOnly = 4, ofAllowMultiSelect = 8, ofPathMustExist = 16,
  ofFileMustExist = 32, ofCreatePrompt = 64, ofNoChangeDir = 128, ofNoValidate = 256, ofNoDereferenceLinks = 512,
  ofForceShowHidden = 1024, ofDontAddToRecent = 2048
};
using TOpenOptions = uint32_t;

// The open dialog over the platform's customisable file dialog. Subclasses
// add controls in CustomizeDialog and hear of their events in the handlers.
class TOpenDialog : public TCommonDialog {
 public:
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
  bool Execute(HWND owner = nullptr) override;
  String FileName;
  // "Text files|*.txt|All files|*.*"
  String Filter;
  int FilterIndex = 1;
  String InitialDir;
  String DefaultExt;
  String Title;
  TOpenOptions Options = ofHideReadOnly | ofPathMustExist;
  TStringList Files;
  // The platform dialog while it is shown, else nullptr.
  IFileDialog* Dialog() const { return dialog_; }

  // Called before the dialog is shown.
  virtual void CustomizeDialog(IFileDialog* dialog) {}
  virtual HRESULT DoItemSelected(IFileDialogCustomize* fdc, DWORD controlId, DWORD itemId) { return E_NOTIMPL; }
  virtual HRESULT DoButtonClicked(IFileDialogCustomize* fdc, DWORD controlId) { return E_NOTIMPL; }
  virtual HRESULT DoCheckButtonToggled(IFileDialogCustomize* fdc, DWORD controlId, BOOL checked) { return E_NOTIMPL; }
  virtual HRESULT DoControlActivating(IFileDialogCustomize* fdc, DWORD controlId) { return E_NOTIMPL; }

 protected:
  virtual bool IsSave() const { return false; }
  bool RunDialog(HWND owner);
  IFileDialog* dialog_ = nullptr;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) { Options |= ofOverwritePrompt; }

 protected:
  bool IsSave() const override { return true; }
};

class TFontDialog : public TCommonDialog {
 public:
  explicit TFontDialog(TComponent* owner) : TCommonDialog(owner) {}
  bool Execute(HWND owner = nullptr) override;
  TFont* Font() { return &font_; }
  bool FixedPitchOnly = false;

 private:
  TFont font_;
};

class TPrinterSetupDialog : public TCommonDialog {
 public:
  explicit TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}
  ~TPrinterSetupDialog() override;
  bool Execute(HWND owner = nullptr) override;
  HGLOBAL DevMode() const { return devMode_; }
  HGLOBAL DevNames() const { return devNames_; }

 private:
  HGLOBAL devMode_ = nullptr, devNames_ = nullptr;
};

// ---------------------------------------------------------------------------
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
                  mbClose };
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgBtn(TMsgDlgBtn b) { return 1u << b; }
constexpr TMsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | (1u << mbCancel);
constexpr TMsgDlgButtons mbOKCancel = (1u << mbOK) | (1u << mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = (1u << mbAbort) | (1u << mbRetry) | (1u << mbIgnore);

// The modal result a message-dialog button gives.
TModalResult MsgDlgButtonResult(TMsgDlgBtn b);

// A message dialog: an icon named "Image", the text label "Message" and one
// button per requested kind (named "OK", "Cancel", "Yes"...). Owned by the
// caller, who shows and frees it.
TForm* CreateMessageDialog(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons);
int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
void ShowMessage(const String& msg);
