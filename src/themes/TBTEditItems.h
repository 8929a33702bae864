#pragma once
// The themed edit item: the edit item drawn and measured through the active
// theme, with an image in the box, alignment, a password character, read-only
// editing, font settings for caption and typed text, a change notice while
// the user types (with completion for subclasses) and the key events of the
// in-place control. Its viewer keeps room at the ends of the box for the
// buttons of the drop-down, combo and spin items.
#include <windows.h>

#include <functional>

#include "themes/TBExtItems.h"
#include "themes/TBTItems.h"
#include "themes/TBTThemeTypes.h"

// The in-place control of the themed viewers; it aligns its text by the
// item's Alignment (a new alignment recreates the window).
class TTBTEdit : public TEdit {
 public:
  explicit TTBTEdit(TComponent* AOwner) : TEdit(AOwner) {}
};

using TTBTEditChange = std::function<void(TObject* Sender, const String& Text)>;

class TTBTEditItemViewer;

class TTBTEditItem : public TTBEditItem {
 public:
  explicit TTBTEditItem(TComponent* AOwner);
  ~TTBTEditItem() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TFontSettings* EditorFontSettings() const { return FEditorFontSettings; }
  void SetEditorFontSettings(const TFontSettings& Value) { FEditorFontSettings->Assign(Value); }
  TFontSettings* FontSettings() const { return FFontSettings; }
  void SetFontSettings(const TFontSettings& Value) { FFontSettings->Assign(Value); }
  wchar_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(wchar_t Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool ShowImage() const { return FShowImage; }
  // Asks the views to lay the item out again even when unchanged.
  void SetShowImage(bool Value);

  TTBTEditChange OnChange;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  TTBItemViewerClass GetItemViewerClass(TTBView* AView) override;
  void GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                        TTBPopupPositionRec& PopupPositionRec) override;
  TTBPopupWindowClass GetPopupWindowClass() override;
  void DoBeginEdit(TTBEditItemViewer* Viewer) override;
  void DoTextChanged(int Reason) override;

  // Completes typed text; true when AText was changed. Nothing here.
  virtual bool DoAutoComplete(String& AText) { return false; }
  virtual void DoChange(const String& AText);
  virtual int GetImageIndex() { return ImageIndex(); }
  // The in-place control's text changed (typing, completion).
  virtual void HandleEditChange(TEdit* Edit);

  // The in-place control's keys, passed on with the item as Sender.
  virtual void EditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  virtual void EditKeyPress(TObject* Sender, wchar_t& Key);
  virtual void EditKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);

  // The text last reported while editing (empty outside an edit).
  const String& LastEditChange() const { return FLastEditChange; }

 protected:
  friend class TTBTEditItemViewer;
  TAlignment FAlignment = taLeftJustify;
  // Typing keys held down: completion is tried only while one is.
  int FAutoCompleteCounter = 0;
  TFontSettings* FEditorFontSettings = nullptr;
  TFontSettings* FFontSettings = nullptr;
  bool FIsChanging = false;
  String FLastEditChange;
  wchar_t FPasswordChar = 0;
  bool FReadOnly = false;
  bool FShowImage = false;
};

class TTBTEditItemViewer : public TTBEditItemViewer {
 public:
  using TTBEditItemViewer::TTBEditItemViewer;

  void CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) override;
  bool DoExecute() override;
  // A spin button (52) for the spin edit's viewer, a combo box (46) for the
  // drop-down's and the combo box's, else the edit item's text (42).
  int GetAccRole() override;
  bool IsToolbarSize() override;
  void Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
             bool UseDisabledShadow) override;
  bool IsToolbarStyle() override;
  TTBEditControlClass GetEditControlClass() override;
  void GetEditControlBounds(TRect& R) override;

  // True keeps the message from the in-place control. Counts typing keys.
  virtual bool HandleEditMessage(TMessage& Message);
  virtual void GetItemInfo(TTBTItemInfo& ItemInfo, bool IsHoverItem, bool IsPushed);
  virtual void GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo& ItemInfo);
  // Widths kept free at the two ends of the box.
  virtual int GetIndentBefore();
  virtual int GetIndentAfter() { return 0; }
  virtual bool ShowImage();

  // Installed by the item when editing starts.
  void HookEditControl(TEdit* Edit);

 protected:
  // The item when it is a themed edit item (nullptr otherwise).
  TTBTEditItem* ThemedItem() const;
  // Caption width without "&" in the caption font, 0 when empty.
  int CaptionWidth();
  // The menu caption's share of the width: caption + margins, 0 without.
  int MenuCaptionSpace();
  std::function<void(TMessage&)> OldWndProc;
};

// The typing keys: those that may complete the text.
bool IsTypingKey(WPARAM vk);
