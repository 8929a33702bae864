#pragma once
// Open and save dialogs with a caption of one's own for the OK button and an
// options button whose click the owner handles while the dialog stays open;
// and a colour box whose item height follows its font.
#include "gui/Dialogs.h"

// The file dialog with a caption of one's own for the OK button and the
// customisation events as methods; TBase is TOpenDialog or TSaveDialog.
template <class TBase>
class TXmHackFileDialog : public TBase {
 public:
  explicit TXmHackFileDialog(TComponent* owner) : TBase(owner) {}
  String OkButtonLabel;
  virtual void CustomizeFileDialog(IFileDialog* fileDialog) = 0;
  virtual HRESULT OnItemSelected(IFileDialogCustomize* fdc, DWORD controlId, DWORD itemId) = 0;
  virtual HRESULT OnButtonClicked(IFileDialogCustomize* fdc, DWORD controlId) = 0;
  virtual HRESULT OnCheckButtonToggled(IFileDialogCustomize* fdc, DWORD controlId, BOOL checked) = 0;
  virtual HRESULT OnControlActivating(IFileDialogCustomize* fdc, DWORD controlId) = 0;

 protected:
  void CustomizeDialog(IFileDialog* dialog) override {
    // The customisable dialog takes the OK caption through its own interface.
    if (!OkButtonLabel.empty()) dialog->SetOkButtonLabel(OkButtonLabel.c_str());
    CustomizeFileDialog(dialog);
  }
  HRESULT DoItemSelected(IFileDialogCustomize* f, DWORD c, DWORD i) override { return OnItemSelected(f, c, i); }
  HRESULT DoButtonClicked(IFileDialogCustomize* f, DWORD c) override { return OnButtonClicked(f, c); }
  HRESULT DoCheckButtonToggled(IFileDialogCustomize* f, DWORD c, BOOL b) override {
    return OnCheckButtonToggled(f, c, b);
  }
  HRESULT DoControlActivating(IFileDialogCustomize* f, DWORD c) override { return OnControlActivating(f, c); }
};

using TXmHackOpenDialog = TXmHackFileDialog<TOpenDialog>;
using TXmHackSaveDialog = TXmHackFileDialog<TSaveDialog>;

constexpr DWORD kOptionsButtonId = 1900;
constexpr DWORD kOptionsSpacerId = 1901;

// The options button and the OK caption, for both dialogs.
template <class Base>
class TXmFileDialogT : public Base {
 public:
  explicit TXmFileDialogT(TComponent* owner) : Base(owner) {}
  String OptionsButtonLabel;
  bool OptionsButtonVisible = false;
  TNotifyEvent OnOptionsButtonClick;

  void CustomizeFileDialog(IFileDialog* fileDialog) override;
  HRESULT OnItemSelected(IFileDialogCustomize*, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT OnButtonClicked(IFileDialogCustomize*, DWORD controlId) override;
  HRESULT OnCheckButtonToggled(IFileDialogCustomize*, DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT OnControlActivating(IFileDialogCustomize*, DWORD) override { return E_NOTIMPL; }
};

using TXmOpenDialog = TXmFileDialogT<TXmHackOpenDialog>;
using TXmSaveDialog = TXmFileDialogT<TXmHackSaveDialog>;

class TXmColorBox : public TColorBox {
 public:
  explicit TXmColorBox(TComponent* owner) : TColorBox(owner) { autoSize_ = true; }
  void SetAutoSize(bool v) override;

 protected:
  void WndProc(TMessage& m) override;
  void ApplyAutoSize();
};
