// The themed edit item: change notices while typing, the in-place control's
// setup and keys, and the viewer's size, box and painting through the theme.
#include "themes/TBTEditItems.h"

#include <algorithm>

#include "gui/GdiGuards.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTLayout.h"
#include "themes/TBTPopups.h"
#include "themes/TBTSpinEdit.h"
#include "toolbar/TBCommon.h"
#include "toolbar/TBCommonWin.h"
#include "toolbar/TBView.h"

namespace {

// Text extent and metrics of S in the view's font changed by Settings.
struct TTextMeasure {
  SIZE Extent{0, 0};
  TEXTMETRICW Metrics{};
};

// Only the metrics are filled for an empty S, which is how CalcSize() gets the height of a line.
// Without Settings, or when they yield no font, the view's font is measured; without a view font,
// the stock GUI font.
TTextMeasure MeasureInFont(TTBView* View, const TFontSettings* Settings, const String& S) {
  TTextMeasure m;
  const TScreenDC dc;
  HFONT base = View && View->GetFont() ? View->GetFont()->Handle()
                                       : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  TColor color = clNone;
  // Declared before "selected", so it is destroyed after it: a font must not be deleted while a DC
  // still has it selected.
  const TOwnedFont font = Settings ? Settings->CreateTransformedFont(base, color) : TOwnedFont();
  const TSelectedObject selected(dc, font ? font.Handle() : base);
  GetTextMetricsW(dc, &m.Metrics);
  if (!S.empty()) GetTextExtentPoint32W(dc, S.c_str(), static_cast<int>(S.size()), &m.Extent);
  return m;
}

// The view's font with Settings applied, on the canvas.
void SelectItemFont(TTBView* View, TCanvas* Canvas, TTBCustomItem* Item, const TFontSettings* Settings) {
  if (View) SelectViewFont(View, Canvas, Item);
  if (Settings) Settings->Apply(Canvas->Font());
  Canvas->SelectObjects();
}

bool SameTextInLocale(const String& a, const String& b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

// Takes virtual-key codes: space, digits and letters, the number pad, and the range from 0xBA to
// 0xF5 with the punctuation keys. Backspace (0x08) and Delete (0x2E) fall outside, so that
// removing text does not bring a completion straight back.
bool IsTypingKey(WPARAM vk) {
  return vk == 0x20 || (vk >= 0x30 && vk <= 0x5A) || (vk >= 0x60 && vk <= 0x6F) || (vk >= 0xBA && vk <= 0xF5);
}

// ---------------------------------------------------------------------------
// The item.

TTBTEditItem::TTBTEditItem(TComponent* AOwner)
    : TTBEditItem(AOwner), FEditorFontSettings(new TFontSettings), FFontSettings(new TFontSettings) {
  // The settings objects belong to the item, which deletes them in its destructor, so the captured
  // pointer stays valid as long as they do. A changed font can alter the item's size, hence
  // Change(true).
  FEditorFontSettings->OnChange = [this](TObject*) { Change(true); };
  FFontSettings->OnChange = [this](TObject*) { Change(true); };
}

TTBTEditItem::~TTBTEditItem() {
  delete FEditorFontSettings;
  delete FFontSettings;
}

void TTBTEditItem::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Change(true);
}

void TTBTEditItem::SetPasswordChar(wchar_t Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  Change(true);
}

void TTBTEditItem::SetShowImage(bool Value) {
  FShowImage = Value;
  Change(true);
}

TTBItemViewerClass TTBTEditItem::GetItemViewerClass(TTBView* AView) {
  if (TTBEditItem::GetItemViewerClass(AView) == ItemViewerClassOf<TTBEditItemViewer>())
    return ItemViewerClassOf<TTBTEditItemViewer>();
  return ItemViewerClassOf<TTBTItemViewer>();
}

void TTBTEditItem::GetPopupPosition(TTBView* ParentView, TTBPopupWindow* PopupWindow,
                                    TTBPopupPositionRec& PopupPositionRec) {
  ThemedPopupPosition(this, ParentView, PopupWindow, PopupPositionRec, true);
}

TTBPopupWindowClass TTBTEditItem::GetPopupWindowClass() { return PopupWindowClassOf<TTBTPopupWindow>(); }

// Prepares the in-place control in three stages: its look and keys, the base class's start of the
// edit, then the change notice and the message hook. Because OnChange is attached last, text set
// during the first two stages does not reach HandleEditChange() through this handler.
void TTBTEditItem::DoBeginEdit(TTBEditItemViewer* Viewer) {
  TEdit* edit = Viewer->EditControl();
  if (edit) {
    edit->SetAlignment(FAlignment);  // recreates the window when it changes
    // The case styles are set on the live window and would be lost if it were recreated, so this
    // has to follow SetAlignment(). Both bits are cleared first because only one of them may be
    // set.
    if (CharCase() != ecNormal && edit->HandleAllocated()) {
      const LONG_PTR style = GetWindowLongPtrW(edit->Handle(), GWL_STYLE);
      SetWindowLongPtrW(edit->Handle(), GWL_STYLE,
                        (style & ~(ES_UPPERCASE | ES_LOWERCASE)) |
                            (CharCase() == ecUpperCase ? ES_UPPERCASE : ES_LOWERCASE));
    }
    edit->SetPasswordChar(FPasswordChar);
    edit->SelectAll();
    edit->SetReadOnly(FReadOnly);
    edit->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { EditKeyDown(this, Key, Shift); };
    edit->OnKeyPress = [this](TObject*, wchar_t& Key) { EditKeyPress(this, Key); };
    edit->OnKeyUp = [this](TObject*, WORD& Key, TShiftState Shift) { EditKeyUp(this, Key, Shift); };
    FEditorFontSettings->Apply(edit->Font());
  }
  // Starts from zero, so a count left from an earlier edit cannot switch completion on.
  FAutoCompleteCounter = 0;
  TTBEditItem::DoBeginEdit(Viewer);
  if (auto* v = dynamic_cast<TTBTEditItemViewer*>(Viewer); v && edit) {
    edit->OnChange = [this, edit](TObject*) { HandleEditChange(edit); };
    v->HookEditControl(edit);
  }
}

void TTBTEditItem::EditKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TTBTEditItem::EditKeyPress(TObject*, wchar_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}
void TTBTEditItem::EditKeyUp(TObject*, WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TTBTEditItem::DoChange(const String& AText) {
  if (OnChange) OnChange(this, AText);
}

void TTBTEditItem::HandleEditChange(TEdit* Edit) {
  // SetText() below can raise the control's change event again; the flag stops that inner call.
  if (FIsChanging) return;
  FIsChanging = true;
  // The destructor clears the flag on every way out, also when a handler throws.
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{FIsChanging};
  String s = Edit->GetText();
  String completed = s;
  if (!s.empty() && FAutoCompleteCounter > 0 && DoAutoComplete(completed)) {
    // The added tail is left selected so that the next key replaces it: "ab" completed to "abcd"
    // gives start 2 and length 2. The completion has to begin with the typed text for this to
    // hold.
    Edit->SetText(completed);
    Edit->SetSelStart(static_cast<int>(s.size()));
    Edit->SetSelLength(static_cast<int>(completed.size()) - static_cast<int>(s.size()));
    s = completed;
  }
  // Letter case alone is no change worth reporting.
  if (!SameTextInLocale(s, FLastEditChange)) {
    // FLastEditChange is updated after the handler, so LastEditChange() still gives the previous
    // text while OnChange runs. A change of case alone is not stored; the exact comparison in
    // DoExecute() picks up what still differs at the end.
    DoChange(s);
    FLastEditChange = s;
  }
}

void TTBTEditItem::DoTextChanged(int Reason) {
  // Typing has reported the accepted text already.
  if (Reason == tcrEditControl && Text() == FLastEditChange) return;
  DoChange(Text());
}

// ---------------------------------------------------------------------------
// The viewer.

TTBTEditItem* TTBTEditItemViewer::ThemedItem() const { return dynamic_cast<TTBTEditItem*>(FItem); }

int TTBTEditItemViewer::CaptionWidth() {
  TTBTEditItem* item = ThemedItem();
  if (!item || item->EditCaption().empty()) return 0;
  return MeasureInFont(FView, item->FontSettings(), StripAccelChars(item->EditCaption())).Extent.cx;
}

// Includes the gap between caption and box: a caption of 40 with margins 3 and 4 and a gap of 5
// takes 52. ActiveTheme is used unchecked, so callers test it first, as CalcSize(),
// GetEditControlBounds() and Paint() do.
int TTBTEditItemViewer::MenuCaptionSpace() {
  const int w = CaptionWidth();
  if (w <= 0) return 0;
  TTBTTheme* t = ActiveTheme;
  return w + t->MenuLeftCaptionMargin() + t->MenuRightCaptionMargin() + t->MenuImageTextSpace();
}

bool TTBTEditItemViewer::IsToolbarStyle() { return TTBEditItemViewer::IsToolbarStyle() || IsToolboxView(FView); }

bool TTBTEditItemViewer::IsToolbarSize() { return TTBEditItemViewer::IsToolbarSize() || IsToolboxView(FView); }

int TTBTEditItemViewer::GetAccRole() {
  if (dynamic_cast<TTBTSpinEditViewer*>(this)) return 52;      // ROLE_SYSTEM_SPINBUTTON
  if (dynamic_cast<TTBTDropDownItemViewer*>(this)) return 46;  // ROLE_SYSTEM_COMBOBOX
  return TTBEditItemViewer::GetAccRole();
}

TTBEditControlClass TTBTEditItemViewer::GetEditControlClass() { return EditControlClassOf<TTBTEdit>(); }

bool TTBTEditItemViewer::ShowImage() {
  TTBTEditItem* item = ThemedItem();
  return item && item->ShowImage();
}

int TTBTEditItemViewer::GetIndentBefore() {
  TImageList* list = ShowImage() ? GetImageList() : nullptr;
  // The 2 keeps the image off the text: an image 16 wide reserves 18. A missing image list
  // reserves nothing.
  return list ? list->Width() + 2 : 0;
}

// On a toolbar the width is EditWidth() alone; in a menu the image column, the caption and the
// right indent are added to it. The height is that of one line of edit text with margins and
// frame, or the caption's if that is taller.
void TTBTEditItemViewer::CalcSize(TCanvas* Canvas, int& AWidth, int& AHeight) {
  TTBTEditItem* item = ThemedItem();
  TTBTTheme* theme = ActiveTheme;
  if (!item || !theme) {
    TTBEditItemViewer::CalcSize(Canvas, AWidth, AHeight);
    return;
  }
  AWidth = item->EditWidth();
  int captionHeight = 0;
  if (!IsToolbarStyle()) {
    AWidth += ImageColumnWidth(this) + theme->MenuImageTextSpace() + MenuCaptionSpace() + theme->EditMenuRightIndent();
    if (!item->EditCaption().empty()) {
      const TTextMeasure caption =
          MeasureInFont(FView, item->FontSettings(), StripAccelChars(item->EditCaption()));
      captionHeight = caption.Extent.cy + caption.Metrics.tmExternalLeading;
    }
  }
  const TTextMeasure edit = MeasureInFont(FView, item->EditorFontSettings(), String());
  const int editHeight = edit.Metrics.tmHeight + edit.Metrics.tmExternalLeading;
  AHeight = std::max(editHeight + 2 * theme->EditTextMarginVert() + 2 * theme->EditFrameWidth() + 1, captionHeight);
  // With a line height of 13, a margin of 1 and a frame of 1 the sum above is 13 + 2 + 2 + 1 = 18.
  // Both branches round up: 18 stays 18 when the theme wants even heights and becomes 19
  // otherwise.
  if (theme->EditHeightEven())
    AHeight = (AHeight + 1) & ~1;
  else
    AHeight |= 1;
}

// Gives the control's place inside the box that Paint() draws. With a frame of 1 and a horizontal
// margin of 2 the inflation is 0, and once the 3 comes off, the control starts 3 inside the box.
void TTBTEditItemViewer::GetEditControlBounds(TRect& R) {
  TTBTEditItem* item = ThemedItem();
  TTBTTheme* theme = ActiveTheme;
  if (!item || !theme) {
    TTBEditItemViewer::GetEditControlBounds(R);
    return;
  }
  R = FBoundsRect;
  if (!IsToolbarStyle()) {
    // Must add up to the same offset as the steps of r.left in Paint(), or the control would not
    // sit on the painted box.
    R.left += ImageColumnWidth(this) + theme->MenuImageTextSpace() + MenuCaptionSpace();
    R.right -= theme->EditMenuRightIndent();
  }
  // The 3 is taken off again when the control is placed.
  InflateRect(&R, 3 - theme->EditFrameWidth() - theme->EditTextMarginHorz(),
              3 - theme->EditFrameWidth() - theme->EditTextMarginVert());
  R.left += GetIndentBefore();
  R.right -= GetIndentAfter();
}

void TTBTEditItemViewer::GetItemInfo(TTBTItemInfo& ItemInfo, bool IsHoverItem, bool IsPushed) {
  ItemInfo = TTBTItemInfo{};
  const bool toolbarStyle = IsToolbarStyle();
  ItemInfo.ViewType = ViewTypeOf(FView);
  if (toolbarStyle) ItemInfo.ItemOptions |= ioToolbarStyle;
  if (FItem->ComponentState() & csDesigning) ItemInfo.ItemOptions |= ioDesigning;
  // While the view is being customized, a disabled item is shown as enabled.
  ItemInfo.Enabled = FItem->Enabled() || (FView && FView->Customizing());
  ItemInfo.Pushed = IsPushed;
  ItemInfo.Selected = FItem->Checked();
  ItemInfo.HoverKind = HoverKindOf(IsHoverItem, ItemInfo.Enabled, FView && FView->MouseOverSelected());
  if (!toolbarStyle) ItemInfo.PopupMargin = ImageColumnWidth(this);
}

void TTBTEditItemViewer::GetEditInfo(TTBTEditInfo& EditInfo, const TTBTItemInfo&) {
  EditInfo = TTBTEditInfo{};
  EditInfo.LeftBtnWidth = GetIndentBefore();
  EditInfo.RightBtnWidth = GetIndentAfter();
}

// Works from the outside in: in a menu the item frame and caption come first and r shrinks to the
// box, then the edit frame, the image and the text follow. Each step relies on r as the previous
// one left it.
void TTBTEditItemViewer::Paint(TCanvas* Canvas, const TRect& ClientAreaRect, bool IsSelected, bool IsPushed,
                               bool UseDisabledShadow) {
  TTBTEditItem* item = ThemedItem();
  TTBTTheme* theme = ActiveTheme;
  if (!item || !theme) {
    TTBEditItemViewer::Paint(Canvas, ClientAreaRect, IsSelected, IsPushed, UseDisabledShadow);
    return;
  }
  TTBTItemInfo info;
  GetItemInfo(info, IsSelected, IsPushed);
  TTBTEditInfo editInfo;
  GetEditInfo(editInfo, info);
  const int frame = theme->EditFrameWidth();
  RECT r = ClientAreaRect;

  if (!IsToolbarStyle()) {
    const int p = ImageColumnWidth(this);
    const String caption = item->EditCaption();
    const int captionWidth = CaptionWidth();
    const int w = captionWidth > 0 ? MenuCaptionSpace() : 0;
    // The item frame covers everything up to the right indent, or only the image column and
    // caption: with p 20 and w 52 it ends 72 from the left.
    if (theme->EditMenuFullSelect())
      r.right -= theme->EditMenuRightIndent();
    else
      r.right = r.left + w + p;
    theme->PaintMenuItemFrame(Canvas, r, info);
    r.left += p + theme->MenuImageTextSpace();
    r.right = ClientAreaRect.right - theme->EditMenuRightIndent();
    if (!caption.empty()) {
      r.left += theme->MenuLeftCaptionMargin();
      SelectItemFont(FView, Canvas, FItem, item->FontSettings());
      Canvas->Font()->SetColor(theme->GetItemTextColor(info));
      Canvas->SelectObjects();
      theme->PaintCaption(Canvas, r, info, caption, DT_SINGLELINE | DT_VCENTER, false);
      r.left += captionWidth + theme->MenuRightCaptionMargin() + theme->MenuImageTextSpace();
    }
  }

  theme->PaintEditFrame(Canvas, r, info, editInfo);
  InflateRect(&r, -(frame + theme->EditTextMarginHorz()), -(frame + theme->EditTextMarginVert()));

  if (ShowImage()) {
    if (TImageList* list = GetImageList()) {
      // Centres the image and rounds an odd remainder up: a box of height 21 with an image of 16
      // puts it 3 below the top.
      const int top = (r.top + r.bottom - list->Height() + 1) / 2;
      const int index = item->GetImageIndex();
      if (info.Enabled) {
        list->Draw(Canvas, r.left, top, index, true);
      } else {
        const RECT ir{r.left, top, r.left + list->Width(), top + list->Height()};
        PaintThemedImage(Canvas, ir, list, index, isfDisabled);
      }
    }
  }

  r.left += editInfo.LeftBtnWidth;
  r.right -= editInfo.RightBtnWidth + 1;
  if (item->Text().empty() && item->EditCaption().empty()) return;
  // An empty edit shows its caption as a hint, in grey by the colour choice below.
  String s = item->Text().empty() ? item->EditCaption() : item->Text();
  if (item->PasswordChar()) s.assign(s.size(), item->PasswordChar());
  SelectItemFont(FView, Canvas, FItem, item->EditorFontSettings());
  HDC dc = Canvas->Handle();
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor =
      SetTextColor(dc, GetSysColor(FItem->Enabled() && !item->Text().empty() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  UINT flags = DT_SINGLELINE | DT_NOPREFIX;
  if (item->Alignment() == taRightJustify)
    flags |= DT_RIGHT;
  else if (item->Alignment() == taCenter)
    flags |= DT_CENTER;
  DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, flags);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

bool TTBTEditItemViewer::DoExecute() {
  TTBTEditItem* item = ThemedItem();
  if (!item) return TTBEditItemViewer::DoExecute();
  // FLastEditChange holds text only during an edit, filled by HandleEditChange(); it is cleared
  // before, after and on an exception. If "abc" was typed over "x" and then cancelled, "x" is
  // reported at the end.
  item->FLastEditChange.clear();
  bool result;
  try {
    result = TTBEditItemViewer::DoExecute();
  } catch (...) {
    item->FLastEditChange.clear();
    throw;
  }
  // After Esc or a veto the last report must match the item's text.
  if (item->FLastEditChange != item->Text()) item->DoChange(item->Text());
  item->FLastEditChange.clear();
  return result;
}

void TTBTEditItemViewer::HookEditControl(TEdit* Edit) {
  // Must run only once per control: a second call would store the lambda itself as OldWndProc, and
  // it would then call itself without end. The lambda uses the viewer, which has to live as long
  // as the hook is called.
  OldWndProc = Edit->WindowProc;
  Edit->WindowProc = [this](TMessage& m) {
    if (!HandleEditMessage(m)) OldWndProc(m);
  };
}

// Runs ahead of the control's own procedure, so a key is counted before the text change it causes
// reaches HandleEditChange().
bool TTBTEditItemViewer::HandleEditMessage(TMessage& Message) {
  TTBTEditItem* item = ThemedItem();
  if (!item) return false;
  if (Message.Msg == WM_KEYDOWN && IsTypingKey(Message.WParam))
    ++item->FAutoCompleteCounter;
  else if (Message.Msg == WM_KEYUP && IsTypingKey(Message.WParam))
    --item->FAutoCompleteCounter;
  return false;
}
