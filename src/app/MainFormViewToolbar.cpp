// The View toolbar: the bytes-per-row box with its list of widths, fit rows,
// and the character-set and offset-base lists. Each applies to the active
// document; at idle they show its values (without one: the stored defaults)
// and are enabled through the actions they are linked to.
#include <iterator>

#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"
#include "app/MainForm.h"
#include "app/MainToolbars.h"
#include "app/OptionsStrings.h"
#include "toolbar/TBCommon.h"
#include "hexedit/HexView.h"
#include "themes/TBTComboItems.h"
#include "themes/TBTItems.h"
#include "themes/TBTToolbar.h"
#include "tools/Statistics.h"

namespace {

constexpr const wchar_t* kBytesPerRowEntries[] = {L"8",   L"16",  L"24",  L"32",   L"48",  L"64",
                                                  L"128", L"256", L"512", L"1024", L"4096"};

// The list's entry as the box's text: the list follows the text only when
// the text is one of its entries.
void ShowEntry(TTBTComboBoxItem* box, int index) {
  if (index < 0 || index >= box->Strings()->Count()) index = -1;
  if (box->ItemIndex() != index) box->SetItemIndex(index);
  if (index < 0 && !box->Text().empty()) box->SetText(String());
}

void ShowText(TTBTComboBoxItem* box, const String& text) {
  if (box->Text() != text) box->SetText(text);
  const int index = box->Strings()->IndexOf(text);
  if (box->ItemIndex() != index && index >= 0) box->SetItemIndex(index);
}

}  // namespace

void TMainToolbars::CreateViewToolbarItems() {
  TFormMain* form = &main_;
  auto combo = [this, form](const wchar_t* name, TCommand command, int width, bool dropDownList) {
    auto* box = new TTBTComboBoxItem(this);
    box->SetName(name);
    box->SetAction(form->Action(command));
    box->SetHint(StripAccelChars(form->Action(command)->Caption()));
    box->SetEditWidth(width);
    box->SetDropDownList(dropDownList);
    ViewToolbar->Items()->Add(box);
    return box;
  };

  TBTComboBoxBytesPerRow = combo(L"TBTComboBoxBytesPerRow", TCommand::ViewSetBytesPerRow1, 56, false);
  for (const wchar_t* n : kBytesPerRowEntries) TBTComboBoxBytesPerRow->Strings()->Add(n);
  // The few widths show at once; a list of eight rows would need a scroll bar.
  TBTComboBoxBytesPerRow->SetMaxVisibleItems(static_cast<int>(std::size(kBytesPerRowEntries)));
  // A typed width counts only when it is one the hex edit can show; the
  // text stays as it was otherwise.
  TBTComboBoxBytesPerRow->SetOnAcceptText([form](TObject*, String& text, bool& accept) {
    int value = 0;
    if (!ParseBytesPerRowText(text, value)) {
      accept = false;
      form->ShowErrorMessage(Format(LoadStr(SOptionsBadBytesPerRow), {MinBytesPerRow, MaxBytesPerRow}));
      return;
    }
    text = IntToStr(value);
    if (TXmHexEdit* edit = form->FrontHexEdit()) edit->SetBytesPerRow(value);
  });
  TBTComboBoxBytesPerRow->OnItemClick = [form, box = TBTComboBoxBytesPerRow](TObject*) {
    int value = 0;
    TXmHexEdit* edit = form->FrontHexEdit();
    if (edit && ParseBytesPerRowText(box->Text(), value)) edit->SetBytesPerRow(value);
  };

  TBTItemFitRows = new TTBTItem(this);
  TBTItemFitRows->SetName(L"TBTItemFitRows");
  TBTItemFitRows->SetAction(form->Action(TCommand::ViewFitRows1));
  ViewToolbar->Items()->Add(TBTItemFitRows);
  ViewToolbar->Items()->Add(new TTBTSeparatorItem(this));

  TBTComboBoxCharset = combo(L"TBTComboBoxCharset", TCommand::ViewSetEncoding1, 136, true);
  TBTComboBoxCharset->Strings()->Clear();
  for (int i = 0; !GetCharsetName(i).empty(); ++i) TBTComboBoxCharset->Strings()->Add(GetCharsetName(i));
  TBTComboBoxCharset->OnItemClick = [form, box = TBTComboBoxCharset](TObject*) {
    const int i = box->ItemIndex();
    if (TFormHexView* v = form->FrontDocumentWindow(); v && i >= 0) v->SetEncoding(static_cast<uint8_t>(i));
  };
  ViewToolbar->Items()->Add(new TTBTSeparatorItem(this));

  TBTComboBoxOffsetBase = combo(L"TBTComboBoxOffsetBase", TCommand::ViewSetOffsetBase1, 48, true);
  for (int id : {SNumberFormatHex, SNumberFormatDec, SNumberFormatOct})
    TBTComboBoxOffsetBase->Strings()->Add(LoadStr(id));
  TBTComboBoxOffsetBase->OnItemClick = [form, box = TBTComboBoxOffsetBase](TObject*) {
    const int i = box->ItemIndex();
    if (TXmHexEdit* edit = form->FrontHexEdit(); edit && i >= obHex && i <= obOct)
      edit->SetOffsetBase(static_cast<TOffsetBase>(i));
  };
}

void TMainToolbars::UpdateViewToolbar() {
  if (!ViewToolbar || !TBTComboBoxBytesPerRow || !TBTComboBoxCharset || !TBTComboBoxOffsetBase) return;
  TFormHexView* view = main_.FrontDocumentWindow();
  if (view) {
    // With fitted rows the box shows the width the hex edit worked out.
    ShowText(TBTComboBoxBytesPerRow, IntToStr(view->HexEdit->BytesPerRow()));
    ShowEntry(TBTComboBoxCharset, view->Document->CharSet());
    ShowEntry(TBTComboBoxOffsetBase, static_cast<int>(view->HexEdit->OffsetBase()));
    return;
  }
  const THexViewSettings& defaults = main_.Settings.View;
  ShowText(TBTComboBoxBytesPerRow, IntToStr(defaults.BytesPerRow));
  ShowEntry(TBTComboBoxOffsetBase, static_cast<int>(defaults.OffsetBase));
  // An active statistics window lends its document's character set.
  int charset = defaults.Charset;
  if (auto* statistics = dynamic_cast<TFormStatistics*>(main_.ActiveMDIChild()))
    if (TDocument* chosen = statistics->GetSelectedDocument()) charset = chosen->CharSet();
  ShowEntry(TBTComboBoxCharset, charset);
}
