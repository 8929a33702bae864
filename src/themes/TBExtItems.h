#pragma once
// The edit item: a one-line text box inside a toolbar or a popup menu.
// Clicking the box, or running the item from the keyboard, places a
// temporary edit control over it and runs a nested message loop until Enter,
// Tab or Esc, a click elsewhere or the loss of the focus; the typed text is
// then offered to the item, which may veto it. Also the action that carries
// the edit values and the action link that keeps an item in step with it.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "gui/ActnList.h"
#include "gui/StdCtrls.h"
#include "toolbar/TBItem.h"
#include "toolbar/TBViewer.h"

enum class TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
using enum TEditCharCase;

enum TTBEditItemOption : uint8_t { tboUseEditWhenVertical = 1 };
using TTBEditItemOptions = uint8_t;

// Why a text changed (DoTextChanging, DoTextChanged).
constexpr int tcrSetProperty = 0, tcrActionLink = 1, tcrEditControl = 2;

class TTBEditItem;
class TTBEditItemViewer;

using TTBAcceptTextEvent = std::function<void(TObject* Sender, String& NewText, bool& Accept)>;
using TTBBeginEditEvent = std::function<void(TTBEditItem* Sender, TTBEditItemViewer* Viewer, TEdit* EditControl)>;

// A class of in-place edit controls (the themed viewers use their own).
struct TTBEditControlClass {
  TEdit* (*Create)(TComponent* AOwner) = nullptr;
};
template <class T>
TTBEditControlClass EditControlClassOf() {
  TTBEditControlClass c;
  c.Create = [](TComponent* o) -> TEdit* { return new T(o); };
  return c;
}

class TTBEditItem : public TTBCustomItem {
 public:
  explicit TTBEditItem(TComponent* AOwner);

  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  const String& EditCaption() const { return FEditCaption; }
  void SetEditCaption(const String& Value);
  TTBEditItemOptions EditOptions() const { return FEditOptions; }
  void SetEditOptions(TTBEditItemOptions Value);
  int EditWidth() const { return FEditWidth; }
  void SetEditWidth(int Value);
  bool ExtendedAccept() const { return FExtendedAccept; }
  void SetExtendedAccept(bool Value) { FExtendedAccept = Value; }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value) { SetTextEx(Value, tcrSetProperty); }
  // The text through DoTextChanging; a real change repaints and reports.
  void SetTextEx(String Value, int Reason);
  void Clear() { SetText(String()); }
  const TTBAcceptTextEvent& OnAcceptText() const { return FOnAcceptText; }
  void SetOnAcceptText(const TTBAcceptTextEvent& Value) {
    FOnAcceptText = Value;
    FOnAcceptTextSource = nullptr;
  }
  TTBBeginEditEvent OnBeginEdit;

  // What a form stream would write.
  bool IsEditCaptionStored();
  bool IsEditOptionsStored();
  bool IsEditWidthStored();
  bool IsTextStored();

  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  bool NeedToRecreateViewer(TTBItemViewer* AViewer) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  TTBActionLinkClass GetActionLinkClass() override;

  // Accept starts true; OnAcceptText may change the text and veto it.
  virtual bool DoAcceptText(String& NewText);
  virtual void DoBeginEdit(TTBEditItemViewer* Viewer);
  // Applies CharCase to every new text.
  virtual void DoTextChanging(const String& OldText, String& NewText, int Reason);
  virtual void DoTextChanged(int Reason) {}

 protected:
  friend class TTBEditItemActionLink;
  TEditCharCase FCharCase = ecNormal;
  String FEditCaption;
  TTBEditItemOptions FEditOptions = 0;
  int FEditWidth = 64;
  bool FExtendedAccept = false;
  int FMaxLength = 0;
  TTBAcceptTextEvent FOnAcceptText;
  // Handlers cannot be compared: the action whose handler FOnAcceptText
  // holds, when it was copied from one.
  const TBasicAction* FOnAcceptTextSource = nullptr;
  String FText;
};

// Bits of the in-place editing status.
enum TTBEditStatusFlag : uint8_t { esKeepLooping = 1, esAccept = 2, esClose = 4 };

class TTBEditItemViewer : public TTBItemViewer {
 public:
  using TTBItemViewer::TTBItemViewer;

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  bool DoExecute() override;
  int GetAccRole() override;
  bool GetAccValue(String& Value) override;
  String GetCaptionText() override;
  void GetCursor(const TPoint& Pt, HCURSOR& ACursor) override;
  void MouseDown(TShiftState Shift, int X, int Y, bool& MouseDownOnMenu) override;
  void MouseUp(int X, int Y, bool MouseWasDownOnMenu) override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool UsesSameWidth() override { return false; }
  bool CaptionShown() override;

  virtual TTBEditControlClass GetEditControlClass();
  // The box in the coordinates of the view's window.
  virtual void GetEditControlBounds(TRect& R);

  // Only while in-place editing runs.
  TEdit* EditControl() const { return FEditControl; }
  uint8_t EditControlStatus() const { return FEditControlStatus; }
  // Runs in-place editing; true when it asks the menu to close.
  bool EditLoop(HWND CapHandle);
  void EditWndProc(TMessage& Message);
  void MouseBeginEdit();

 protected:
  TTBEditItem* EditItem() const;
  // The caption's width without "&" markers in the view's font.
  int MeasureEditCaption();
  TEdit* FEditControl = nullptr;
  uint8_t FEditControlStatus = 0;

 private:
  void AcceptEditText();
  std::function<void(TMessage&)> FEditOldWindowProc;
};

class TTBEditItemActionLink : public TTBCustomItemActionLink {
 public:
  void AssignClient(TObject* AClient) override;
  virtual bool IsEditCaptionLinked();
  virtual bool IsEditOptionsLinked();
  virtual bool IsEditWidthLinked();
  virtual bool IsOnAcceptTextLinked();
  virtual bool IsTextLinked();
  virtual void SetEditCaption(const String& Value);
  virtual void SetEditOptions(TTBEditItemOptions Value);
  virtual void SetEditWidth(int Value);
  virtual void SetOnAcceptText(const TTBAcceptTextEvent& Value);
  virtual void SetText(const String& Value);

 protected:
  TTBEditItem* EditClient() const;
};

// An action that carries the edit values to its items.
class TTBEditAction : public TAction {
 public:
  explicit TTBEditAction(TComponent* AOwner);
  const String& EditCaption() const { return FEditCaption; }
  void SetEditCaption(const String& Value);
  TTBEditItemOptions EditOptions() const { return FEditOptions; }
  void SetEditOptions(TTBEditItemOptions Value);
  int EditWidth() const { return FEditWidth; }
  void SetEditWidth(int Value);
  const TTBAcceptTextEvent& OnAcceptText() const { return FOnAcceptText; }
  // Handlers cannot be compared: every assignment counts as a change.
  void SetOnAcceptText(const TTBAcceptTextEvent& Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  bool DisableIfNoHandler = true;

 private:
  template <class F>
  void ForEachEditLink(F f);
  TTBEditItemOptions FEditOptions = 0;
  String FEditCaption;
  int FEditWidth = 64;
  TTBAcceptTextEvent FOnAcceptText;
  String FText;
};
