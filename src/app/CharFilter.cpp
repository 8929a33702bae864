/*
 * Lets the user choose which byte values of four character sets are hidden. The form owns the
 * character maps and the hidden flags, and the grid draws them through pointers into those arrays.
 * Clicks, typed ranges and presets each change the flags of the current set, mark that set as
 * changed and end in ShowValues, which brings the edit and the grid back in step.
 * ExecuteCharFilter fills in the form before showing it and copies the results out after OK.
 */
#include "app/CharFilter.h"

#include <algorithm>

#include "app/CharFilterStrings.h"
#include "data/XmCharFilter.h"
#include "data/XmEncodings.h"
#include "gui/GdiGuards.h"

TCharFilterGrid::TCharFilterGrid(TComponent* owner) : TCustomControl(owner) {}

void TCharFilterGrid::Paint() {
  HDC dc = Canvas()->Handle();
  const COLORREF window = static_cast<COLORREF>(ColorToRGB(clWindow));
  const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  const COLORREF text = static_cast<COLORREF>(ColorToRGB(clWindowText));
  const COLORREF grey = static_cast<COLORREF>(ColorToRGB(clGrayText));
  const COLORREF line = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
  const int c = Metrics.Cell;
  // The whole area gets the line colour first; the cells painted over it leave one pixel free
  // between them, and those gaps are the grid lines. With a Cell of 22 the corner covers pixels 1
  // to 21, pixel 22 stays a line and the next cell starts at 23.
  FillSolidRect(dc, RECT{0, 0, Width(), Height()}, line);
  SetBkMode(dc, TRANSPARENT);
  // The parent may answer null when it uses the system font, hence the stock font as a fallback.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(Handle()), WM_GETFONT, 0, 0));
  TSelectedObject keepFont(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  auto cell = [&](RECT r, COLORREF back, COLORREF fore, const wchar_t* s, int n) {
    FillSolidRect(dc, r, back);
    SetTextColor(dc, fore);
    // Without DT_NOPREFIX an "&" would be taken as a mnemonic mark and not drawn.
    if (n > 0) DrawTextW(dc, s, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  };
  static const wchar_t digits[] = L"0123456789ABCDEF";
  cell(RECT{1, 1, c, c}, face, text, nullptr, 0);
  // Column headers show the low digit and row headers the high digit followed by 0, so value 0x41
  // lies in row "40", column "1".
  for (int i = 0; i < 16; ++i) {
    wchar_t h[2] = {digits[i], 0};
    cell(RECT{(i + 1) * c + 1, 1, (i + 2) * c, c}, face, text, h, 1);
    wchar_t v[3] = {digits[i], L'0', 0};
    cell(RECT{1, (i + 1) * c + 1, c, (i + 2) * c}, face, text, v, 2);
  }
  for (int value = 0; value < 256; ++value) {
    int l, t, rt, b;
    Metrics.CellBounds(value, l, t, rt, b);
    const RECT r{l, t, rt, b};
    const bool hidden = Hidden && (*Hidden)[static_cast<size_t>(value)];
    // The test below looks at the mapped character, not the byte: a byte 0x80 mapped to U+20AC is
    // drawn, one mapped to U+0080 stays blank.
    wchar_t ch = Map ? (*Map)[static_cast<size_t>(value)] : L' ';
    // A control code has no picture of its own.
    const int n = ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0) ? 1 : 0;
    cell(r, hidden ? face : window, hidden ? grey : text, &ch, n);
  }
}

void TCharFilterGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  // Headers and lines give -1 and are ignored. With a Cell of 22, a click at (50, 100) hits column
  // 1 of row 3, which is value 49.
  const int value = Metrics.ValueAt(x, y);
  if (value >= 0 && OnToggle) OnToggle(value);
}

// ---------------------------------------------------------------------------
TFormCharFilter::TFormCharFilter(TComponent* owner) : TXmForm(owner) {
  SetName(L"FormCharFilter");
  SetCaption(LoadStr(SCharFilterCaption));
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;

  const TCharFilterGridMetrics m;
  // The layout follows from the grid's size: a Cell of 22 makes the grid 375 pixels wide, so it
  // ends at 383 and the presets start at 395.
  const int gridRight = 8 + m.Width();
  const int right = gridRight + 12;
  SetClientSize(right + 190, 36 + m.Height() + 80);

  LabelCharset = AddControl<TLabel>(this, this, L"LabelCharset", 8, 11, 100, 13);
  LabelCharset->SetCaption(LoadStr(SCharFilterCharset));
  ComboBoxCharset = AddControl<TComboBox>(this, this, L"ComboBoxCharset", 110, 7, gridRight - 110, 21);
  ComboBoxCharset->SetStyle(csDropDownList);
  for (int i = 0; i < 4; ++i) ComboBoxCharset->Items().Add(CharSetDisplayName(i));
  // An item index of -1, no selection, falls back to the first set.
  ComboBoxCharset->OnSelect = [this](TObject*) { SelectCharset(std::max(0, ComboBoxCharset->ItemIndex())); };
  LabelCharset->FocusControl = ComboBoxCharset;

  Grid = AddControl<TCharFilterGrid>(this, this, L"Grid", 8, 36, m.Width(), m.Height());
  Grid->Metrics = m;
  Grid->Hint = LoadStr(SCharFilterGridHint);
  Grid->ShowHint = true;
  Grid->OnToggle = [this](int value) { Toggle(value); };

  const int below = 36 + m.Height() + 10;
  LabelValues = AddControl<TLabel>(this, this, L"LabelValues", 8, below, m.Width(), 13);
  LabelValues->SetCaption(LoadStr(SCharFilterValues));
  EditValues = AddControl<TEdit>(this, this, L"EditValues", 8, below + 18, m.Width() - 86, 21);
  LabelValues->FocusControl = EditValues;
  ButtonApply = AddControl<TButton>(this, this, L"ButtonApply", gridRight - 80, below + 16, 80, 25);
  ButtonApply->SetCaption(LoadStr(SCharFilterApply));
  ButtonApply->OnClick = [this](TObject*) { ApplyTypedValues(); };

  GroupBoxPresets = AddControl<TXmGroupBox>(this, this, L"GroupBoxPresets", right, 30, 180, 122);
  GroupBoxPresets->SetCaption(LoadStr(SCharFilterPresets));
  auto preset = [&](const wchar_t* name, int caption, int top, int which) {
    auto* b = AddControl<TButton>(this, GroupBoxPresets, name, 10, top, 160, 25);
    b->SetCaption(LoadStr(caption));
    // The handler runs long after this constructor has returned, so it takes the preset's number
    // by value.
    b->OnClick = [this, which](TObject*) { ApplyPreset(which); };
    return b;
  };
  ButtonPrintableAscii = preset(L"ButtonPrintableAscii", SCharFilterPrintableAscii, 22,
                                static_cast<int>(TCharFilterPreset::PrintableAscii));
  ButtonAllButControl = preset(L"ButtonAllButControl", SCharFilterAllButControl, 54,
                               static_cast<int>(TCharFilterPreset::AllButControlChars));
  ButtonAll = preset(L"ButtonAll", SCharFilterAll, 86, static_cast<int>(TCharFilterPreset::All));

  AddOkCancelButtons(this, right + 180 - 156, 36 + m.Height() + 44, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };

  // Filled once here; SelectCharset then hands out pointers into maps_, which hold as long as the
  // form lives.
  for (int i = 0; i < 4; ++i) GetCharSetTables(i, maps_[static_cast<size_t>(i)], controls_[static_cast<size_t>(i)]);
}

TFormCharFilter::~TFormCharFilter() { ForgetDialog(this); }

void TFormCharFilter::DoShow() {
  // Clears the marks of an earlier showing, so that Changed reports this one alone.
  Changed = {};
  SelectCharset(Charset);
  SetActiveControl(ComboBoxCharset);
  TXmForm::DoShow();
}

void TFormCharFilter::SelectCharset(int charset) {
  // Charset is a public field that callers set freely; the methods below index the arrays with it
  // unchecked and rely on this clamp.
  Charset = std::clamp(charset, 0, 3);
  ComboBoxCharset->SetItemIndex(Charset);
  Grid->Map = &maps_[static_cast<size_t>(Charset)];
  Grid->Hidden = &Hidden[static_cast<size_t>(Charset)];
  ShowValues();
}

void TFormCharFilter::ShowValues() {
  // Leaves the edit with exactly the formatted text of the flags, which ButtonOKClick later
  // compares against to detect typing.
  EditValues->SetText(FormatByteRanges(Hidden[static_cast<size_t>(Charset)]));
  Grid->Invalidate();
}

// The value indexes the flags unchecked, so it must be within 0 to 255. Toggling a value twice
// restores its flag, but the set stays marked as changed.
void TFormCharFilter::Toggle(int value) {
  bool& v = Hidden[static_cast<size_t>(Charset)][static_cast<size_t>(value)];
  v = !v;
  Changed[static_cast<size_t>(Charset)] = true;
  ShowValues();
}

void TFormCharFilter::ApplyTypedValues() {
  // Parsed into a local first: if the text is bad, the raise leaves the flags and the changed mark
  // as they were.
  const TControlChars typed = ParseByteRanges(EditValues->GetText());
  Hidden[static_cast<size_t>(Charset)] = typed;
  Changed[static_cast<size_t>(Charset)] = true;
  ShowValues();
}

void TFormCharFilter::ApplyPreset(int preset) {
  const auto i = static_cast<size_t>(Charset);
  // Replaces the set's flags as a whole; earlier clicks and typed values are not merged in.
  Hidden[i] = CharFilterPreset(static_cast<TCharFilterPreset>(preset), maps_[i], controls_[i]);
  Changed[i] = true;
  ShowValues();
}

void TFormCharFilter::ButtonOKClick() {
  // Values typed but not applied count: OK takes what the edit says.
  if (EditValues->GetText() != FormatByteRanges(Hidden[static_cast<size_t>(Charset)])) ApplyTypedValues();
  // Reached after the typed text has been accepted; a raise above leaves the modal result unset.
  SetModalResult(mrOk);
}

TFormCharFilter* GetFormCharFilter() { return GetDialog<TFormCharFilter>(); }

bool ExecuteCharFilter(int charset, std::array<TControlChars, 4>& hidden, std::array<bool, 4>& changed) {
  TFormCharFilter* form = GetFormCharFilter();
  form->Charset = charset;
  form->Hidden = hidden;
  // On any other result the caller's arrays keep their contents, `changed` included.
  if (form->ShowModal() != mrOk) return false;
  hidden = form->Hidden;
  changed = form->Changed;
  return true;
}
