/*
 * Builds and runs the options dialog. The constructor creates the controls and loads the data
 * types, DoShow copies the host's settings into the controls, and ButtonOKClick checks the entries
 * and hands them back. On the format page the preview HexEdit1 is itself the working copy:
 * colours, styles and font are changed in it and read from it at OK. Data types are edited in
 * rows_ and kept in snapshot_ once accepted. A chosen theme is active at once, and DoClose takes
 * it back unless OK was pressed. One object serves repeated showings.
 */
#include "app/Options.h"

#include <commctrl.h>

#include <algorithm>

#include "app/EditDialogRules.h"
#include "app/ExplorerAboutStrings.h"
#include "app/ExplorerEntries.h"
#include "app/OptionsStrings.h"
#include "foundation/XmAdmin.h"
#include "foundation/XmApplication.h"
#include "foundation/XmStartupTools.h"
#include "gui/Dialogs.h"
#include "hexedit/HexView.h"
#include "hexedit/XmHexEdit.h"
#include "inspector/DataInspectorPlugins.h"
#include "themes/TBTThemes.h"

namespace {

constexpr const wchar_t* kDefaultTheme = L"Default";
// Bytes per row of the preview; the row arithmetic in BuildFormatPage depends on it, so DoShow
// sets it again after applying the user's settings.
constexpr int kPreviewRow = 8;

TXmGroupBox* AddGroup(TXmForm* form, TWinControl* parent, const wchar_t* name, int caption, int left, int top,
                      int width, int height) {
  auto* g = AddControl<TXmGroupBox>(form, parent, name, left, top, width, height);
  g->SetCaption(LoadStr(caption));
  return g;
}

TCheckBox* AddCheck(TXmForm* form, TWinControl* parent, const wchar_t* name, int caption, int left, int top,
                    int width) {
  auto* c = AddControl<TCheckBox>(form, parent, name, left, top, width, 17);
  c->SetCaption(LoadStr(caption));
  return c;
}

TLabel* AddLabel(TXmForm* form, TWinControl* parent, const wchar_t* name, int caption, int left, int top,
                 int width) {
  auto* l = AddControl<TLabel>(form, parent, name, left, top, width, 13);
  l->SetCaption(LoadStr(caption));
  return l;
}

// The order of `items` matters: DoShow and ButtonOKClick turn settings into item indexes and back,
// so a new or moved entry changes what an index means.
TComboBox* AddList(TXmForm* form, TWinControl* parent, const wchar_t* name, int left, int top, int width,
                   std::initializer_list<int> items) {
  auto* c = AddControl<TComboBox>(form, parent, name, left, top, width, 21);
  c->SetStyle(csDropDownList);
  for (int id : items) c->Items().Add(LoadStr(id));
  return c;
}

// A sheet's place follows the order of these calls, and Execute picks the page by that index.
TTabSheet* AddPage(TXmForm* form, TPageControl* pages, const wchar_t* name, int caption) {
  auto* p = new TTabSheet(form);
  p->SetName(name);
  p->SetPageControl(pages);
  p->SetCaption(LoadStr(caption));
  return p;
}

// The word in the system's ANSI code page.
std::vector<uint8_t> AnsiBytes(const String& text) {
  // The first call only measures, the second fills the buffer. The length is passed explicitly, so
  // no terminating zero is counted or written. Empty text gives 0 and therefore an empty vector.
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 0)));
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<char*>(bytes.data()),
                        n, nullptr, nullptr);
  return bytes;
}

// Copies all but the colour, which ButtonOKClick stores on its own as DataForeColor. The mask
// drops the style bits that the view's font does not keep.
void ReadHexViewFont(const TFont& font, THexViewFont& f) {
  f.Name = font.Name();
  f.Size = font.Size();
  f.Charset = static_cast<uint8_t>(font.Charset());
  f.Pitch = static_cast<uint8_t>(font.Pitch());
  f.Style = static_cast<uint8_t>(font.Style() & ViewFontStyleMask);
}

// Font style bits of the modified-data attributes.
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

// Clones the converters instead of sharing them: RenameDataType writes into a converter, and a
// shared one would carry the new name into the snapshot before OK.
TDataTypeRows CopyRows(const TDataTypeRows& rows) {
  TDataTypeRows copy;
  for (const TDataTypeRow& r : rows) copy.push_back({r.Converter->Clone(), r.Checked, r.DefaultName});
  return copy;
}

// A line of text asked in a small dialog; false when cancelled.
bool InputQuery(const String& caption, const String& prompt, String& value) {
  // The form lives on the stack and owns its controls, so both return paths release them. `value`
  // supplies the first text and is written only after OK.
  TXmForm form(nullptr);
  form.SetCaption(caption);
  form.SetBorderStyle(bsDialog);
  form.Position = poScreenCenter;
  form.SetClientSize(320, 96);
  auto* label = AddControl<TLabel>(&form, &form, L"LabelPrompt", 8, 8, 304, 13);
  label->SetCaption(prompt);
  auto* edit = AddControl<TEdit>(&form, &form, L"EditValue", 8, 26, 304, 21);
  edit->SetText(value);
  label->FocusControl = edit;
  TButton *ok, *cancel;
  AddOkCancelButtons(&form, 156, 62, ok, cancel);
  ok->ModalResult = mrOk;
  form.SetActiveControl(edit);
  if (form.ShowModal() != mrOk) return false;
  value = edit->GetText();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
TFormOptions::TFormOptions(TComponent* owner, TOptionsHost* host) : TXmForm(owner), host_(host) {
  SetName(L"FormOptions");
  SetCaption(LoadStr(SOptionsCaption));
  SetBorderStyle(bsDialog);
  Position = poScreenCenter;
  SetClientSize(496, 490);

  PageControlOptions = AddControl<TPageControl>(this, this, L"PageControlOptions", 8, 8, 480, 438);
  TabSheetGeneral = AddPage(this, PageControlOptions, L"TabSheetGeneral", SOptionsPageGeneral);
  TabSheetFormat = AddPage(this, PageControlOptions, L"TabSheetFormat", SOptionsPageFormat);
  TabSheetView = AddPage(this, PageControlOptions, L"TabSheetView", SOptionsPageView);
  TabSheetDataInspector = AddPage(this, PageControlOptions, L"TabSheetDataInspector", SOptionsPageDataInspector);
  TabSheetExport = AddPage(this, PageControlOptions, L"TabSheetExport", SOptionsPageExport);
  // The builders put their controls on the tab sheets, so the sheets have to exist by now. The
  // builders set no settings values; those come with DoShow.
  BuildGeneralPage();
  BuildFormatPage();
  BuildViewPage();
  BuildDataInspectorPage();
  BuildExportPage();

  AddOkCancelButtons(this, 332, 456, ButtonOK, ButtonCancel);
  ButtonOK->OnClick = [this](TObject*) { ButtonOKClick(); };
  // Comes after BuildDataInspectorPage because it fills ListBoxDatatypes. It also takes the first
  // snapshot, which DoShow restores and the destructor writes.
  LoadDataTypes(false);
}

TFormOptions::~TFormOptions() {
  // The list as last accepted goes to the settings.
  if (host_) {
    // Destructors are noexcept by default, so an exception that got out of here would end the
    // program.
    try {
      WriteStoredDataTypes(host_->Store(), snapshot_);
    } catch (const Exception&) {
      // A store that refuses writes keeps its list.
    }
  }
  // Clears the pointer that GetFormOptions and ReleaseOptionsDialog look up; otherwise they would
  // go on using a deleted dialog.
  ForgetDialog(this);
}

void TFormOptions::BuildGeneralPage() {
  TTabSheet* page = TabSheetGeneral;
  auto* notes = AddGroup(this, page, L"GroupBoxNotifications", SOptionsNotifications, 8, 6, 456, 106);
  CheckBoxDiskWriteWarning = AddCheck(this, notes, L"CheckBoxDiskWriteWarning", SOptionsDiskWriteWarning, 12, 20, 430);
  CheckBoxConfirmResize = AddCheck(this, notes, L"CheckBoxConfirmResize", SOptionsConfirmResize, 12, 41, 430);
  CheckBoxWarnFilteredCopy = AddCheck(this, notes, L"CheckBoxWarnFilteredCopy", SOptionsWarnFilteredCopy, 12, 62, 430);
  CheckBoxWarnFilteredSelText =
      AddCheck(this, notes, L"CheckBoxWarnFilteredSelText", SOptionsWarnFilteredSelText, 12, 83, 430);

  auto* security = AddGroup(this, page, L"GroupBoxSecurity", SOptionsSecurity, 8, 118, 456, 46);
  CheckBoxDiskReadOnly = AddCheck(this, security, L"CheckBoxDiskReadOnly", SOptionsDiskReadOnly, 12, 20, 220);
  CheckBoxMakeBackups = AddCheck(this, security, L"CheckBoxMakeBackups", SOptionsMakeBackups, 244, 20, 200);

  // As wide as the page: an installed copy's caption ends in "(not portable)".
  GroupBoxExplorer = AddGroup(this, page, L"GroupBoxExplorer", SOptionsExplorer, 8, 170, 456, 70);
  CheckBoxExplorerOpen = AddCheck(this, GroupBoxExplorer, L"CheckBoxExplorerOpen", SOptionsExplorerOpen, 12, 20, 220);
  CheckBoxExplorerOpenReadOnly =
      AddCheck(this, GroupBoxExplorer, L"CheckBoxExplorerOpenReadOnly", SOptionsExplorerOpenReadOnly, 12, 43, 220);
  ButtonCustomizeExplorer = AddControl<TButton>(this, GroupBoxExplorer, L"ButtonCustomizeExplorer", 244, 30, 200, 23);
  ButtonCustomizeExplorer->SetCaption(LoadStr(SOptionsCustomizeExplorer));
  ButtonCustomizeExplorer->OnClick = [this](TObject*) { ButtonCustomizeExplorerClick(); };

  auto* misc = AddGroup(this, page, L"GroupBoxMisc", SOptionsMisc, 8, 246, 456, 70);
  CheckBoxFirstMaximized = AddCheck(this, misc, L"CheckBoxFirstMaximized", SOptionsFirstMaximized, 12, 20, 250);
  CheckBoxMultipleInstances =
      AddCheck(this, misc, L"CheckBoxMultipleInstances", SOptionsMultipleInstances, 12, 43, 250);
  auto* themeLabel = AddLabel(this, misc, L"LabelTheme", SOptionsTheme, 272, 20, 170);
  ComboBoxTheme = AddControl<TComboBox>(this, misc, L"ComboBoxTheme", 272, 38, 170, 21);
  ComboBoxTheme->SetStyle(csDropDownList);
  themeLabel->FocusControl = ComboBoxTheme;
  // The choice takes effect immediately and not at OK, which is why DoClose has something to undo.
  ComboBoxTheme->OnChange = [this](TObject*) { ThemeChosen(); };

  RadioGroupPersistence = AddControl<TRadioGroup>(this, page, L"RadioGroupPersistence", 8, 322, 456, 82);
  RadioGroupPersistence->SetCaption(LoadStr(SOptionsPersistence));
  // The button's index is cast to TXmPersistenceType and back in DoShow and ButtonOKClick, so this
  // order has to match the enumeration's values.
  for (int id : {SOptionsPreserve, SOptionsPreserveThenReadOnly, SOptionsDiscard})
    RadioGroupPersistence->Items().Add(LoadStr(id));
  RadioGroupPersistence->ItemsChanged();
}

void TFormOptions::BuildFormatPage() {
  TTabSheet* page = TabSheetFormat;
  HexEdit1 = AddControl<TXmHexEdit>(this, page, L"HexEdit1", 8, 8, 456, 122);
  HexEdit1->SetBytesPerRow(kPreviewRow);
  {
    // One row per word; the second written over the base so that it shows
    // as modified, the third selected.
    const std::vector<uint8_t> data = AnsiBytes(LoadStr(SOptionsPreviewData));
    const std::vector<uint8_t> modified = AnsiBytes(LoadStr(SOptionsPreviewModified));
    const std::vector<uint8_t> selection = AnsiBytes(LoadStr(SOptionsPreviewSelection));
    // The longest word decides how many rows each of the three parts gets, rounded up. With words
    // of 5, 12 and 9 bytes this is (12 + 7) / 8 = 2 rows, so width is 16 and the whole preview 48
    // bytes.
    const size_t rows = (std::max({data.size(), modified.size(), selection.size()}) + kPreviewRow - 1) / kPreviewRow;
    const size_t width = rows * kPreviewRow;
    // The zeros pad the shorter words to full rows, which makes the parts equally large.
    // PreviewElementAt and the mouse handler rely on that when they get width back as DataSize() /
    // 3.
    std::vector<uint8_t> base(width * 3, 0);
    std::copy(data.begin(), data.end(), base.begin());
    std::copy(selection.begin(), selection.end(), base.begin() + static_cast<ptrdiff_t>(2 * width));
    auto* m = new TMemoryStream();
    m->WriteBuffer(base.data(), static_cast<int32_t>(base.size()));
    m->SetPosition(0);
    HexEdit1->SetDataStream(m, eaRead | eaWrite);
    // The second word goes through the control's own edit stream and not through `m`; that is what
    // makes it a modification of the base data.
    TEditStream* s = HexEdit1->DataStream();
    s->SetPosition(static_cast<int64_t>(width));
    if (!modified.empty()) s->WriteBuffer(modified.data(), static_cast<int32_t>(modified.size()));
    HexEdit1->SetSelStart(static_cast<int64_t>(2 * width));
    HexEdit1->SetSelLength(static_cast<int64_t>(selection.size()));
    HexEdit1->SetReadOnly(true);
  }
  // A click on the preview picks the matching entry in the element list; -1 means the point
  // belongs to no element and leaves the list alone.
  HexEdit1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
    int element = PreviewElementAt(x, y);
    if (element >= 0) SelectElement(element);
  };
  // A click must not move the preview's selection.
  HexEdit1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
    // Puts back the selection made when the preview was filled: with 48 bytes it starts at 2 * (48
    // / 3) = 32.
    HexEdit1->SetSelStart(2 * (HexEdit1->DataSize() / 3));
    HexEdit1->SetSelLength(PreviewSelectionLength());
  };

  auto* elementLabel = AddLabel(this, page, L"LabelElement", SOptionsElement, 8, 138, 180);
  ListBoxElement = AddControl<TListBox>(this, page, L"ListBoxElement", 8, 154, 180, 96);
  // The entries stand in the order of the el constants, since ShowElement, ElementColorChanged and
  // SelectElement use the list index as one of them.
  for (int id : {SOptionsElementOffsets, SOptionsElementHexText, SOptionsElementOddColumns, SOptionsElementModified,
                 SOptionsElementSelection})
    ListBoxElement->Items().Add(LoadStr(id));
  elementLabel->FocusControl = ListBoxElement;
  ListBoxElement->OnClick = [this](TObject*) { ShowElement(); };

  auto* foreLabel = AddLabel(this, page, L"LabelForeground", SOptionsForegroundColor, 200, 138, 130);
  ColorBoxForeground = AddControl<TColorBox>(this, page, L"ColorBoxForeground", 200, 154, 130, 22);
  foreLabel->FocusControl = ColorBoxForeground;
  auto* backLabel = AddLabel(this, page, L"LabelBackground", SOptionsBackgroundColor, 200, 184, 130);
  ColorBoxBackground = AddControl<TColorBox>(this, page, L"ColorBoxBackground", 200, 200, 130, 22);
  backLabel->FocusControl = ColorBoxBackground;
  for (TColorBox* b : {ColorBoxForeground, ColorBoxBackground})
    b->SetColorStyle(cbStandardColors | cbExtendedColors | cbSystemColors | cbCustomColor | cbPrettyNames);
  ColorBoxForeground->OnChange = [this](TObject*) { ElementColorChanged(true); };
  ColorBoxBackground->OnChange = [this](TObject*) { ElementColorChanged(false); };

  auto* attributes = AddGroup(this, page, L"GroupBoxTextAttributes", SOptionsTextAttributes, 340, 134, 124, 88);
  CheckBoxBold = AddCheck(this, attributes, L"CheckBoxBold", SOptionsBold, 12, 20, 100);
  CheckBoxItalic = AddCheck(this, attributes, L"CheckBoxItalic", SOptionsItalic, 12, 41, 100);
  CheckBoxUnderlined = AddCheck(this, attributes, L"CheckBoxUnderlined", SOptionsUnderlined, 12, 62, 100);
  // The three boxes share a handler that rebuilds the whole style, so it need not know which box
  // was clicked.
  for (TCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderlined})
    c->OnClick = [this](TObject*) { ElementStyleChanged(); };

  auto* font = AddGroup(this, page, L"GroupBoxFont", SOptionsFont, 8, 260, 456, 60);
  PanelFontSample = AddControl<TPanel>(this, font, L"PanelFontSample", 12, 22, 340, 26);
  PanelFontSample->BevelOuter = bvLowered;
  ButtonChooseFont = AddControl<TButton>(this, font, L"ButtonChooseFont", 362, 22, 82, 25);
  ButtonChooseFont->SetCaption(LoadStr(SOptionsChooseFont));
  ButtonChooseFont->OnClick = [this](TObject*) { ChooseFont(); };
}

void TFormOptions::BuildViewPage() {
  TTabSheet* page = TabSheetView;
  auto* layout = AddGroup(this, page, L"GroupBoxLayout", SOptionsLayout, 8, 6, 456, 90);
  LabelBytesPerRow = AddLabel(this, layout, L"LabelBytesPerRow", SOptionsBytesPerRow, 12, 24, 140);
  ComboBoxBytesPerRow = AddControl<TComboBox>(this, layout, L"ComboBoxBytesPerRow", 160, 20, 100, 21);
  // The numbers are suggestions. The field is read as text, and ButtonOKClick has
  // ParseBytesPerRowText decide whether it is acceptable.
  for (const wchar_t* n : {L"8", L"16", L"24", L"32", L"48", L"64", L"128", L"256", L"512", L"1024", L"4096"})
    ComboBoxBytesPerRow->Items().Add(n);
  LabelBytesPerRow->FocusControl = ComboBoxBytesPerRow;
  CheckBoxFitRows = AddCheck(this, layout, L"CheckBoxFitRows", SOptionsFitRows, 272, 22, 170);
  CheckBoxFitRows->OnClick = [this](TObject*) { UpdateFitRows(); };
  auto* groupLabel = AddLabel(this, layout, L"LabelByteGroupSize", SOptionsByteGroupSize, 12, 58, 140);
  // The entry at index i stands for groups of 1 << i bytes, from 1 at index 0 to 16 at index 4;
  // DoShow and ButtonOKClick convert on that basis.
  ComboBoxByteGroupSize = AddList(this, layout, L"ComboBoxByteGroupSize", 160, 54, 100,
                                  {SOptionsGroup1, SOptionsGroup2, SOptionsGroup4, SOptionsGroup8, SOptionsGroup16});
  groupLabel->FocusControl = ComboBoxByteGroupSize;

  auto* encodingLabel = AddLabel(this, page, L"LabelEncoding", SOptionsTextEncoding, 20, 126, 240);
  // The index is stored directly as the view's Charset. The offset bases below are likewise cast
  // to TOffsetBase, and index 1 of the last list means lower case.
  ComboBoxEncoding = AddList(this, page, L"ComboBoxEncoding", 20, 142, 240,
                             {SOptionsEncodingAnsi, SOptionsEncodingOem, SOptionsEncodingMac, SOptionsEncodingEbcdic});
  encodingLabel->FocusControl = ComboBoxEncoding;
  auto* baseLabel = AddLabel(this, page, L"LabelOffsetBase", SOptionsOffsetBase, 20, 176, 240);
  ComboBoxOffsetBase = AddList(this, page, L"ComboBoxOffsetBase", 20, 192, 240,
                               {SOptionsBaseHex, SOptionsBaseDec, SOptionsBaseOct});
  baseLabel->FocusControl = ComboBoxOffsetBase;
  auto* caseLabel = AddLabel(this, page, L"LabelHexCase", SOptionsHexCase, 20, 226, 240);
  ComboBoxHexCase = AddList(this, page, L"ComboBoxHexCase", 20, 242, 240, {SOptionsUpperCase, SOptionsLowerCase});
  caseLabel->FocusControl = ComboBoxHexCase;
}

void TFormOptions::BuildDataInspectorPage() {
  auto* group =
      AddGroup(this, TabSheetDataInspector, L"GroupBoxDataTypes", SOptionsDataTypes, 8, 6, 456, 396);
  ListBoxDatatypes = AddControl<TCheckListBox>(this, group, L"ListBoxDatatypes", 12, 20, 320, 364);
  auto button = [&](const wchar_t* name, int caption, int top) {
    auto* b = AddControl<TButton>(this, group, name, 344, top, 100, 25);
    b->SetCaption(LoadStr(caption));
    return b;
  };
  ButtonMoveUp = button(L"ButtonMoveUp", SOptionsMoveUp, 20);
  ButtonMoveDown = button(L"ButtonMoveDown", SOptionsMoveDown, 50);
  ButtonRename = button(L"ButtonRename", SOptionsRename, 90);
  ButtonReset = button(L"ButtonReset", SOptionsReset, 130);
  ButtonMoveUp->OnClick = [this](TObject*) { MoveDataType(-1); };
  ButtonMoveDown->OnClick = [this](TObject*) { MoveDataType(1); };
  // AskNewName, when set, replaces the input dialog. Both start from the current name and change
  // it in place, and a false result leaves the row as it was.
  ButtonRename->OnClick = [this](TObject*) {
    if (ListBoxDatatypes->ItemIndex() < 0) return;
    String name = rows_[static_cast<size_t>(ListBoxDatatypes->ItemIndex())].Converter->TypeName;
    if (AskNewName ? AskNewName(name) : InputQuery(LoadStr(SOptionsRenameCaption), LoadStr(SOptionsRenamePrompt), name))
      RenameDataType(name);
  };
  ButtonReset->OnClick = [this](TObject*) { ResetDataTypes(); };
  // Copies the state of the whole list, which works because list index and rows_ index are kept
  // the same by FillDataTypeList and MoveDataType.
  ListBoxDatatypes->OnClickCheck = [this](TObject*) {
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].Checked = ListBoxDatatypes->Checked(static_cast<int>(i));
  };
}

void TFormOptions::BuildExportPage() {
  // Builds one group with a label and a number field. The label's name is derived from the
  // field's, for example EditIntelHexBytesPerLineLabel. The permitted range is left to DoShow, as
  // it comes from the host.
  auto edit = [&](const wchar_t* group, const wchar_t* name, int caption, int top) {
    auto* g = AddGroup(this, TabSheetExport, group, caption, 8, top, 456, 56);
    auto* label = AddLabel(this, g, (String(name) + L"Label").c_str(), SOptionsBytesPerLine, 12, 26, 140);
    auto* e = AddControl<TXmNumEdit>(this, g, name, 160, 22, 80, 21);
    e->SetValueType(vtDec);
    label->FocusControl = e;
    return e;
  };
  EditSRecordBytesPerLine = edit(L"GroupBoxSRecord", L"EditSRecordBytesPerLine", SOptionsSRecord, 6);
  EditIntelHexBytesPerLine = edit(L"GroupBoxIntelHex", L"EditIntelHexBytesPerLine", SOptionsIntelHex, 70);
  // The same for a group with a single check box; `caption` titles the group and `text` the box.
  auto check = [&](const wchar_t* group, const wchar_t* name, int caption, int text, int top) {
    auto* g = AddGroup(this, TabSheetExport, group, caption, 8, top, 456, 48);
    return AddCheck(this, g, name, text, 12, 20, 420);
  };
  CheckBoxHexValuesOffsets =
      check(L"GroupBoxHexValues", L"CheckBoxHexValuesOffsets", SOptionsHexValues, SOptionsHexValuesOffsets, 134);
  CheckBoxDecodedTextLineBreaks = check(L"GroupBoxDecodedText", L"CheckBoxDecodedTextLineBreaks",
                                        SOptionsDecodedText, SOptionsDecodedTextLineBreaks, 190);
}

// ----- Showing ---------------------------------------------------------------

bool TFormOptions::Execute(int page, bool standAlone) {
  // The same dialog object may be shown stand-alone once and owned the next time, so border,
  // extended style and owner are set afresh at each call, in both directions.
  standAlone_ = standAlone;
  // An index outside the pages is moved to the nearest one: -1 shows the first page, 99 the last.
  PageControlOptions->SetActivePageIndex(std::clamp(page, 0, PageControlOptions->PageCount() - 1));
  SetBorderStyle(standAlone ? bsSingle : bsDialog);
  // The calls below change an existing window, so the handle has to be created before them.
  HandleNeeded();
  // Stand-alone the dialog is a window of its own with a task-bar button;
  // otherwise it belongs to the main window.
  LONG_PTR ex = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, standAlone ? ex | WS_EX_APPWINDOW : ex & ~WS_EX_APPWINDOW);
  // For a top-level window GWLP_HWNDPARENT sets the owner, not a parent. An owner form that has no
  // window yet counts as none, so that asking for its handle does not create one.
  TCustomForm* owner = host_ && !standAlone ? host_->OptionsOwner() : nullptr;
  SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT,
                    reinterpret_cast<LONG_PTR>(owner && owner->HandleAllocated() ? owner->Handle() : nullptr));
  return ShowModal() == mrOk;
}

// Runs at each showing and loads the controls from the host, which discards entries left from a
// cancelled showing. Without a host only the Explorer boxes, the shield and the data types are
// refreshed.
void TFormOptions::DoShow() {
  if (host_) {
    const TMainSettings& s = host_->Settings();
    const THexViewSettings& v = s.View;
    RadioGroupPersistence->SetItemIndex(static_cast<int>(host_->PersistenceType()));
    GroupBoxExplorer->SetCaption(LoadStr(SOptionsExplorer) +
                                 (host_->PortableSettings() ? String() : L" " + LoadStr(SOptionsNotPortable)));

    // Remembered before the user can try another theme; DoClose compares with it and returns to
    // it.
    shownTheme_ = ActiveThemeName();
    TStringList themes;
    GetAvailableThemes(&themes);
    ComboBoxTheme->Items().Clear();
    // The default theme appears under a translated name, so an item's text is not always a theme
    // name. Items keep the order of the theme list, and ThemeChosen goes by index.
    for (int i = 0; i < themes.Count(); ++i)
      ComboBoxTheme->Items().Add(themes[i] == kDefaultTheme ? LoadStr(SOptionsDefaultTheme) : themes[i]);
    ComboBoxTheme->SetItemIndex(themes.IndexOf(shownTheme_));

    // The user's settings go in first and the preview's fixed layout over them. In the other order
    // a stored row length or fitted rows would break up the one-word-per-part arrangement.
    // ButtonOKClick takes these layout values from the view page, so the overrides are not saved.
    ApplyHexViewSettings(*HexEdit1, v);
    HexEdit1->SetBytesPerRow(kPreviewRow);
    HexEdit1->SetFitRows(false);
    HexEdit1->SetOffsetBase(obHex);
    HexEdit1->SetByteGroupSize(1);
    ListBoxElement->SetItemIndex(0);
    ShowElement();
    ShowFontSample();

    // These four run opposite to the stored answers: the box is checked while the answer is 0,
    // meaning the question is still asked.
    CheckBoxDiskWriteWarning->SetChecked(s.DocumentWindows.Answers.DiskWriteAccessWarning == 0);
    CheckBoxConfirmResize->SetChecked(s.DocumentWindows.Answers.AllowStreamResize == 0);
    CheckBoxWarnFilteredCopy->SetChecked(s.DocumentWindows.Answers.FilteredCopiedTextToClipboard == 0);
    CheckBoxWarnFilteredSelText->SetChecked(s.DocumentWindows.Answers.FilteredSelText == 0);
    CheckBoxDiskReadOnly->SetChecked(s.DiskReadOnlyByDefault);
    CheckBoxMakeBackups->SetChecked(s.MakeBackupFiles);
    CheckBoxFirstMaximized->SetChecked(v.FirstHexViewMaximized);
    CheckBoxMultipleInstances->SetChecked(host_->MultipleInstances());

    ComboBoxBytesPerRow->SetText(IntToStr(v.BytesPerRow));
    CheckBoxFitRows->SetChecked(v.FitRows);
    // Finds the smallest power of two that is not below the group size: 4 stops at index 2, since
    // 1 << 2 = 4. Sizes above 16 stop at 4, the last entry.
    int group = 0;
    while (group < 4 && (1 << group) < v.ByteGroupSize) ++group;
    ComboBoxByteGroupSize->SetItemIndex(group);
    ComboBoxEncoding->SetItemIndex(std::min<int>(v.Charset, 3));
    ComboBoxOffsetBase->SetItemIndex(static_cast<int>(v.OffsetBase));
    ComboBoxHexCase->SetItemIndex(v.LowerCaseHexLetters ? 1 : 0);
    // Brings the row-length field in line with the box just set, without counting on SetChecked to
    // call OnClick.
    UpdateFitRows();

    // The same host limits are tested again in ButtonOKClick, which reads the field's text and not
    // its value.
    auto limits = [](TXmNumEdit* e, const TLineLengthLimits& l, int value) {
      e->SetMinValue(l.Min);
      e->SetMaxValue(l.Max);
      e->SetIntValue(value);
    };
    limits(EditSRecordBytesPerLine, host_->SRecordLimits(), s.SRecordBytesPerLine);
    limits(EditIntelHexBytesPerLine, host_->IntelHexLimits(), s.IntelHexBytesPerLine);
    CheckBoxHexValuesOffsets->SetChecked(s.HexValuesWithOffsets);
    CheckBoxDecodedTextLineBreaks->SetChecked(s.DecodedTextLineBreaks);
  }
  // The Explorer entries are the registry's, whatever the settings say; the
  // button asks for elevation when this copy cannot write them itself.
  CheckBoxExplorerOpen->SetChecked(HasExplorerOpenEntry());
  CheckBoxExplorerOpenReadOnly->SetChecked(HasExplorerOpenReadOnlyEntry());
  SendMessageW(ButtonCustomizeExplorer->Handle(), BCM_SETSHIELD, 0, !IsAdministrator());
  // Rows changed and not accepted last time are gone.
  RestoreSnapshot();
  TXmForm::DoShow();
}

void TFormOptions::DoClose(TCloseAction& action) {
  // A theme tried and not accepted is taken back.
  if (ModalResult() != mrOk && ActiveThemeName() != shownTheme_ && !shownTheme_.empty()) SetActiveTheme(shownTheme_);
  TXmForm::DoClose(action);
}

// Leaves the registry work to a separate program that gets the two wanted states on its command
// line, and waits for it. This takes effect independently of OK and Cancel.
void TFormOptions::ButtonCustomizeExplorerClick() {
  const String params =
      BuildExplorerContextMenuCommand(CheckBoxExplorerOpen->Checked(), CheckBoxExplorerOpenReadOnly->Checked());
  const String program = ExplorerProgramPath();
  uint32_t exitCode = 0, error = 0;
  // The form stays disabled while the other program is waited for. Both this and the cursor have
  // to be undone on the normal path and on the exception path, hence the catch that rethrows.
  SetEnabled(false);
  const TCursor cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  try {
    // The same test decides whether the button wears the shield in DoShow. `error` tells that the
    // program could not be run, exitCode how it ended; success needs both to be 0.
    error = IsAdministrator()
                ? XmStartup::ShellOpenAndWait(program, params, L"", Handle(), SW_SHOWNORMAL, nullptr, exitCode)
                : XmStartup::RunElevatedAndWait(program, params, L"", Handle(), SW_SHOWNORMAL, nullptr, exitCode);
  } catch (...) {
    Screen->SetCursor(cursor);
    SetEnabled(true);
    throw;
  }
  // Restored before the result is judged, so the exception below meets an enabled form and the old
  // cursor.
  Screen->SetCursor(cursor);
  SetEnabled(true);
  // A copy that could not start (elevation refused) changed nothing either.
  if (error != 0 || exitCode != 0) throw Exception(LoadStr(SExplorerFailed));
}

// Fetches the theme list again and uses the chosen index in it. The upper bound is checked because
// the list may be shorter now than when DoShow filled the box.
void TFormOptions::ThemeChosen() {
  int i = ComboBoxTheme->ItemIndex();
  if (i < 0) return;
  TStringList themes;
  GetAvailableThemes(&themes);
  if (i < themes.Count()) SetActiveTheme(themes[i]);
}

// A disabled row-length field keeps its text, and ButtonOKClick still parses and stores it.
void TFormOptions::UpdateFitRows() {
  const bool free = !CheckBoxFitRows->Checked();
  LabelBytesPerRow->SetEnabled(free);
  ComboBoxBytesPerRow->SetEnabled(free);
}

// ----- Format page -----------------------------------------------------------

int TFormOptions::PreviewElementAt(int x, int y) {
  int64_t column, row;
  bool low;
  THitTestState state;
  // The hit test needs the current scroll position to turn y into a row.
  state.TopRow = HexEdit1->TopRow();
  const THitRegion region = HitTest(HexEdit1->Layout(), HexEdit1->Sections(), state, x, y, column, row, low, false);
  if (region == hrOffsetArea || region == hrSectionHeader) return elOffsets;
  // Whatever else lies above the first data row counts as part of the offsets element too.
  if (y < HexEdit1->Layout().RowsTop) return elOffsets;
  if (region != hrHex && region != hrText) return -1;
  // The preview's own selection, not the control's: its mouse handling has
  // moved that to the click already.
  const int64_t offset = row * HexEdit1->BytesPerRow() + column;
  // The order of the tests decides: the selected and modified parts win over the odd columns. With
  // width 16 and a 9-byte selection, offsets 32 to 40 are the selection and 16 to 31 modified. In
  // the first part, offset 3 is an odd column when hit in the hex section and plain text when hit
  // in the text section.
  const int64_t width = HexEdit1->DataSize() / 3;
  if (offset >= 2 * width && offset < 2 * width + PreviewSelectionLength()) return elSelection;
  if (offset >= width && offset < 2 * width) return elModified;
  if (region == hrHex && column % 2 == 1) return elOddColumns;
  return elHexText;
}

// Measures the word itself, so the zeros that pad its rows are not included.
int64_t TFormOptions::PreviewSelectionLength() const {
  return static_cast<int64_t>(AnsiBytes(LoadStr(SOptionsPreviewSelection)).size());
}

void TFormOptions::SelectElement(int element) {
  ListBoxElement->SetItemIndex(element);
  ShowElement();
}

void TFormOptions::ShowElement() {
  // Filling the boxes may call their change handlers. While this flag is set, those return at once
  // and do not write half-loaded values back into the preview.
  showingElement_ = true;
  TColor fore = clNone, back = clNone;
  bool hasFore = true, hasBack = true;
  switch (ListBoxElement->ItemIndex()) {
    case elOffsets: fore = HexEdit1->OffsetForeColor; back = HexEdit1->OffsetBackColor; break;
    case elHexText: fore = HexEdit1->Font()->Color(); back = HexEdit1->Color(); break;
    // Odd columns have a text colour of their own but no background, so the background box is
    // disabled for them.
    case elOddColumns: fore = HexEdit1->OddHexColForeColor; hasBack = false; break;
    case elModified:
      fore = HexEdit1->ModifiedAttributes.ForeColor();
      back = HexEdit1->ModifiedAttributes.BackColor();
      break;
    case elSelection: fore = HexEdit1->SelTextColor; back = HexEdit1->SelColor; break;
    default: hasFore = hasBack = false; break;
  }
  ColorBoxForeground->SetEnabled(hasFore);
  ColorBoxBackground->SetEnabled(hasBack);
  // A disabled box shows no colour.
  ColorBoxForeground->SetSelected(hasFore ? fore : clNone);
  if (!hasFore) ColorBoxForeground->SetItemIndex(-1);
  ColorBoxBackground->SetSelected(hasBack ? back : clNone);
  if (!hasBack) ColorBoxBackground->SetItemIndex(-1);
  const bool modified = ListBoxElement->ItemIndex() == elModified;
  // Only modified data has text attributes; for other elements 0 clears the three boxes as they
  // are disabled. A style of 5 is 1 + 4 and checks bold and underlined.
  const uint8_t style = modified ? static_cast<uint8_t>(HexEdit1->ModifiedAttributes.Style()) : 0;
  for (auto [box, bit] : {std::pair{CheckBoxBold, kBold}, {CheckBoxItalic, kItalic}, {CheckBoxUnderlined, kUnderline}}) {
    box->SetEnabled(modified);
    box->SetChecked((style & bit) != 0);
  }
  showingElement_ = false;
}

// Writes the chosen colour into the preview alone. The documents get it when ButtonOKClick reads
// the preview, so Cancel needs no undoing here.
void TFormOptions::ElementColorChanged(bool foreground) {
  if (showingElement_) return;
  const TColor c = (foreground ? ColorBoxForeground : ColorBoxBackground)->Selected();
  switch (ListBoxElement->ItemIndex()) {
    case elOffsets: foreground ? HexEdit1->SetOffsetForeColor(c) : HexEdit1->SetOffsetBackColor(c); break;
    case elHexText: foreground ? HexEdit1->Font()->SetColor(c) : HexEdit1->SetColor(c); break;
    // `foreground` is not looked at because ShowElement disables the background box for this
    // element.
    case elOddColumns: HexEdit1->SetOddHexColForeColor(c); break;
    case elModified:
      foreground ? HexEdit1->ModifiedAttributes.SetForeColor(c) : HexEdit1->ModifiedAttributes.SetBackColor(c);
      break;
    case elSelection: foreground ? HexEdit1->SetSelTextColor(c) : HexEdit1->SetSelColor(c); break;
    default: break;
  }
  HexEdit1->Invalidate();
}

// Builds the style from nothing out of the three boxes, so unchecking one removes its bit.
void TFormOptions::ElementStyleChanged() {
  if (showingElement_ || ListBoxElement->ItemIndex() != elModified) return;
  uint8_t style = 0;
  if (CheckBoxBold->Checked()) style |= kBold;
  if (CheckBoxItalic->Checked()) style |= kItalic;
  if (CheckBoxUnderlined->Checked()) style |= kUnderline;
  HexEdit1->ModifiedAttributes.SetStyle(style);
  HexEdit1->Invalidate();
}

void TFormOptions::ChooseFont() {
  TFontDialog dialog(nullptr);
  dialog.Font()->Assign(*HexEdit1->Font());
  if (!dialog.Execute(Handle())) return;
  // The font's colour is also the foreground of the hex text element. It is kept aside and set
  // again, so that choosing a font changes name and size but not that colour.
  const TColor color = HexEdit1->Font()->Color();
  HexEdit1->Font()->SetName(dialog.Font()->Name());
  HexEdit1->Font()->SetSize(dialog.Font()->Size());
  HexEdit1->Font()->SetColor(color);
  ShowFontSample();
}

// Shows name and size in the chosen font itself; the colour is left out of the sample.
void TFormOptions::ShowFontSample() {
  const TFont& f = *HexEdit1->Font();
  PanelFontSample->Font()->SetName(f.Name());
  PanelFontSample->Font()->SetSize(f.Size());
  PanelFontSample->SetCaption(Format(LoadStr(SOptionsFontSample), {f.Name(), f.Size()}));
}

// ----- Data-type page --------------------------------------------------------

void TFormOptions::LoadDataTypes(bool reset) {
  std::vector<TStoredDataType> stored;
  // On a reset nothing is read, so the merge below gets an empty list and yields the default
  // converters alone. The store itself is not touched.
  if (!reset && host_) stored = ReadStoredDataTypes(host_->Store());
  // The handler reports an error that arises while the converters are created, without an
  // exception having to pass through this function.
  auto onError = [](const Exception& e) { Application->HandleException(&e); };
  rows_ = MergeDataTypes(CreateDefaultConverters(host_ ? host_->Plugins() : nullptr, onError), stored);
  FillDataTypeList(0);
  // After a reset the old snapshot stays, so Cancel also takes back the reset; OK makes it final
  // by taking a new one.
  if (!reset) TakeSnapshot();
}

// Rebuilds the list from rows_, item i for row i.
void TFormOptions::FillDataTypeList(int selected) {
  ListBoxDatatypes->Items().Clear();
  for (size_t i = 0; i < rows_.size(); ++i) {
    ListBoxDatatypes->Items().Add(rows_[i].Converter->TypeName);
    ListBoxDatatypes->SetChecked(static_cast<int>(i), rows_[i].Checked);
  }
  // The test for an empty list is needed: std::clamp is undefined when its upper bound, here -1,
  // is below the lower one.
  if (!rows_.empty()) ListBoxDatatypes->SetItemIndex(std::clamp(selected, 0, static_cast<int>(rows_.size()) - 1));
}

void TFormOptions::TakeSnapshot() { snapshot_ = CopyRows(rows_); }

// Copies the snapshot and does not move it out, because it must survive for the next cancelled
// showing, for ApplyDataInspectorConverters and for the destructor.
void TFormOptions::RestoreSnapshot() {
  rows_ = CopyRows(snapshot_);
  FillDataTypeList(0);
}

// Swaps the selected row with its neighbour. At the top, -1 gives j = -1 and nothing happens. With
// no selection, +1 would give the valid-looking j = 0, which is why i is tested as well.
void TFormOptions::MoveDataType(int delta) {
  const int i = ListBoxDatatypes->ItemIndex();
  const int j = i + delta;
  if (i < 0 || j < 0 || j >= static_cast<int>(rows_.size())) return;
  std::swap(rows_[static_cast<size_t>(i)], rows_[static_cast<size_t>(j)]);
  ListBoxDatatypes->Items().Exchange(i, j);
  // Both check marks are set again from rows_, which holds the true state whatever Exchange does
  // with them.
  for (int k : {i, j}) ListBoxDatatypes->SetChecked(k, rows_[static_cast<size_t>(k)].Checked);
  ListBoxDatatypes->SetItemIndex(j);
}

// Changes the name in rows_ only; the snapshot has its own converter and keeps the old name until
// OK. DefaultName is left as it is.
void TFormOptions::RenameDataType(const String& name) {
  const int i = ListBoxDatatypes->ItemIndex();
  if (i < 0) return;
  rows_[static_cast<size_t>(i)].Converter->TypeName = name;
  FillDataTypeList(i);
}

void TFormOptions::ResetDataTypes() { LoadDataTypes(true); }

// Hands over the checked types of the snapshot, not of rows_, so edits not yet accepted stay out.
// They are cloned because the snapshot keeps its own converters.
void TFormOptions::ApplyDataInspectorConverters() {
  if (!host_) return;
  std::vector<std::unique_ptr<TDataTypeConverter>> shown;
  for (const TDataTypeConverter* c : CheckedConverters(snapshot_)) shown.push_back(c->Clone());
  host_->SetDataInspectorConverters(shown);
}

// ----- OK --------------------------------------------------------------------

void TFormOptions::ButtonOKClick() {
  if (!host_) {
    SetModalResult(mrOk);
    return;
  }
  // Every entry is checked before anything changes: a refused OK leaves the
  // main window, the documents and the store as they were.
  int bytesPerRow = 0;
  // The throw leaves before SetModalResult, so the dialog stays open with the page and field in
  // question in front.
  if (!ParseBytesPerRowText(ComboBoxBytesPerRow->GetText(), bytesPerRow)) {
    PageControlOptions->SetActivePage(TabSheetView);
    // With fitted rows the field is disabled, and a disabled window cannot take the focus.
    if (ComboBoxBytesPerRow->Enabled()) ComboBoxBytesPerRow->SetFocus();
    throw EConvertError(Format(LoadStr(SOptionsBadBytesPerRow), {MinBytesPerRow, MaxBytesPerRow}));
  }
  // In these arrays index 0 is the S-record format and index 1 Intel HEX; the results are stored
  // by the same indexes further down.
  int lineLengths[2] = {};
  const TLineLengthLimits limits[2] = {host_->SRecordLimits(), host_->IntelHexLimits()};
  TXmNumEdit* const lineEdits[2] = {EditSRecordBytesPerLine, EditIntelHexBytesPerLine};
  for (int i = 0; i < 2; ++i) {
    int32_t n;
    // The number is compared only after the conversion succeeded, so `n` is not read unset. The
    // limits themselves are allowed values.
    if (!TryStrToInt(Trim(lineEdits[i]->GetText()), n) || n < limits[i].Min || n > limits[i].Max) {
      PageControlOptions->SetActivePage(TabSheetExport);
      lineEdits[i]->SetFocus();
      throw EConvertError(Format(LoadStr(SOptionsBadBytesPerLine), {limits[i].Min, limits[i].Max}));
    }
    lineLengths[i] = n;
  }

  // Starts from a copy of the current settings, so those without a control in this dialog pass
  // through unchanged.
  TMainSettings s = host_->Settings();
  THexViewSettings& v = s.View;
  ReadHexViewFont(*HexEdit1->Font(), v.Font);
  v.OffsetBackColor = HexEdit1->OffsetBackColor;
  v.OffsetForeColor = HexEdit1->OffsetForeColor;
  v.DataForeColor = HexEdit1->Font()->Color();
  v.DataBackColor = HexEdit1->Color();
  v.OddHexColForeColor = HexEdit1->OddHexColForeColor;
  v.ModifiedBackColor = HexEdit1->ModifiedAttributes.BackColor();
  v.ModifiedForeColor = HexEdit1->ModifiedAttributes.ForeColor();
  v.ModifiedStyle = static_cast<uint8_t>(HexEdit1->ModifiedAttributes.Style());
  v.SelColor = HexEdit1->SelColor;
  v.SelTextColor = HexEdit1->SelTextColor;
  s.DiskReadOnlyByDefault = CheckBoxDiskReadOnly->Checked();
  s.MakeBackupFiles = CheckBoxMakeBackups->Checked();
  v.FirstHexViewMaximized = CheckBoxFirstMaximized->Checked();
  // Checked: the question is asked (0); unchecked: OK is taken without asking (1).
  s.DocumentWindows.Answers.DiskWriteAccessWarning = CheckBoxDiskWriteWarning->Checked() ? 0 : 1;
  s.DocumentWindows.Answers.AllowStreamResize = CheckBoxConfirmResize->Checked() ? 0 : 1;
  s.DocumentWindows.Answers.FilteredCopiedTextToClipboard = CheckBoxWarnFilteredCopy->Checked() ? 0 : 1;
  s.DocumentWindows.Answers.FilteredSelText = CheckBoxWarnFilteredSelText->Checked() ? 0 : 1;
  v.BytesPerRow = bytesPerRow;
  v.FitRows = CheckBoxFitRows->Checked();
  // A list with nothing selected has index -1; std::max turns that into the first entry here and
  // below. It also keeps the shift valid: index 3 gives 1 << 3 = 8 bytes, and -1 becomes 0 and
  // gives 1.
  v.Charset = static_cast<uint8_t>(std::max(ComboBoxEncoding->ItemIndex(), 0));
  v.OffsetBase = static_cast<TOffsetBase>(std::max(ComboBoxOffsetBase->ItemIndex(), 0));
  v.ByteGroupSize = 1 << std::max(ComboBoxByteGroupSize->ItemIndex(), 0);
  v.LowerCaseHexLetters = ComboBoxHexCase->ItemIndex() == 1;
  s.SRecordBytesPerLine = lineLengths[0];
  s.IntelHexBytesPerLine = lineLengths[1];
  s.HexValuesWithOffsets = CheckBoxHexValuesOffsets->Checked();
  s.DecodedTextLineBreaks = CheckBoxDecodedTextLineBreaks->Checked();
  // Taken from the active theme and not from the combo box, whose text may be the translated
  // default name.
  s.Theme = ActiveThemeName();

  host_->SetPersistenceType(static_cast<TXmPersistenceType>(std::max(RadioGroupPersistence->ItemIndex(), 0)));
  host_->SetMultipleInstances(CheckBoxMultipleInstances->Checked());
  host_->ApplySettings(s);
  shownTheme_ = s.Theme;
  // Has to come before the next call, which reads the snapshot.
  TakeSnapshot();
  ApplyDataInspectorConverters();
  SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
TFormOptions* GetFormOptions(TOptionsHost* host) {
  // A reference to the stored pointer, so the assignment below registers the new dialog. After
  // Free the destructor has set it back, and the second test then creates a dialog for the new
  // host.
  TFormOptions*& instance = DialogInstance<TFormOptions>();
  // Its destructor forgets it.
  if (instance && instance->Host() != host) instance->Free();
  if (!instance) instance = new TFormOptions(Application, host);
  return instance;
}

bool ExecuteOptions(TOptionsHost& host, int page, bool standAlone) {
  return GetFormOptions(&host)->Execute(page, standAlone);
}

// To be called while the host is still alive, because freeing the dialog writes the data types to
// the host's store. A dialog that belongs to another host is left alone.
void ReleaseOptionsDialog(TOptionsHost& host) {
  TFormOptions* f = DialogInstance<TFormOptions>();
  if (f && f->Host() == &host) f->Free();
}

void ApplyConfigCreationSwitch(TOptionsHost& host, const TConfigCreationSwitch& option) {
  // Set before the dialog opens, since DoShow reads the persistence type from the host to
  // preselect the button.
  host.SetPersistenceType(option.PersistenceType);
  if (option.ShowOptions) ExecuteOptions(host, TFormOptions::pgGeneral, true);
}
