// The main window's edit and view commands: go to, select block, fill,
// insert, copy offset, bytes per row, fit rows, the character set, offset
// base, column and group-size choices, the options dialog with this window
// as its host, and the clicks on the offset and selection panels.
#include <windows.h>

#include <commctrl.h>

#include "app/BytesPerRow.h"
#include "app/CharFilter.h"
#include "app/ExportLineLimits.h"
#include "app/FillSelection.h"
#include "app/GotoOffset.h"
#include "app/InsertBytes.h"
#include "app/MainForm.h"
#include "app/Options.h"
#include "app/SelectBlock.h"
#include "data/XmCharFilter.h"
#include "data/XmEncodings.h"
#include "foundation/XmAppOptions.h"
#include "foundation/XmStatusBar.h"
#include "hexedit/HexView.h"
#include "inspector/DataInspector.h"
#include "inspector/DataInspectorPluginLoader.h"
#include "tools/WinXmClipboard.h"

namespace {

// The options dialog's view of the main window.
class TMainOptionsHost : public TOptionsHost {
 public:
  TMainOptionsHost(TFormMain* main, TSettingsStore& store) : main_(main), store_(store) {}
  TCustomForm* OptionsOwner() override { return main_; }
  const TMainSettings& Settings() override { return main_->Settings; }
  void ApplySettings(const TMainSettings& settings) override { main_->ApplyOptions(settings); }
  bool MultipleInstances() override { return GetMultipleInstances(store_); }
  void SetMultipleInstances(bool value) override { ::SetMultipleInstances(store_, value); }
  TXmPersistenceType PersistenceType() override { return GetAppOptions().PersistenceType; }
  void SetPersistenceType(TXmPersistenceType type) override { GetAppOptions().SetPersistenceType(type); }
  TSettingsStore& Store() override { return store_; }
  void SetDataInspectorConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) override {
    if (main_->OnDataInspectorConverters) main_->OnDataInspectorConverters(converters);
  }
  bool PortableSettings() override { return GetAppOptions().StorageLocation == slPortableSingleUserSettings; }
  // The default data-type list includes the plug-ins' types.
  const TPluginManager* Plugins() override { return PluginManager; }
  // What the record exporters take: a line length they refuse is not accepted.
  TLineLengthLimits SRecordLimits() override { return SRecordLineLimits(); }
  TLineLengthLimits IntelHexLimits() override { return IntelHexLineLimits(); }

 private:
  TFormMain* main_;
  TSettingsStore& store_;
};

}  // namespace

void TFormMain::CreateEditParts() {
  optionsHost_ = std::make_shared<TMainOptionsHost>(this, *store_);
}

void TFormMain::DestroyEditParts() {
  // The dialog goes with its host and writes its data-type list while the
  // store is still there.
  ReleaseOptionsDialog(*optionsHost_);
}

void TFormMain::ApplyOptions(const TMainSettings& settings) {
  // Without a running theme system the dialog knows no theme name; the
  // stored one stays.
  const String theme = settings.Theme.empty() ? Settings.Theme : settings.Theme;
  Settings = settings;
  Settings.Theme = theme;
  ApplyCharFilterSettings();
  for (TFormHexView* view : DocumentWindows()) view->ApplyViewSettings(Settings.View);
}

void TFormMain::ApplyCharFilterSettings() {
  for (int i = 0; i < CharFilterSets; ++i) {
    if (const auto& f = Settings.CharFilters[static_cast<size_t>(i)]) SetUserCharFilter(i, *f);
    else ClearUserCharFilter(i);
  }
}

void TFormMain::FilterCharacters() {
  TFormHexView* view = FrontDocumentWindow();
  std::array<TControlChars, CharFilterSets> hidden;
  for (int i = 0; i < CharFilterSets; ++i) {
    TCharMap map;
    if (!UserCharFilter(i, hidden[static_cast<size_t>(i)])) GetCharSetTables(i, map, hidden[static_cast<size_t>(i)]);
  }
  std::array<bool, CharFilterSets> changed{};
  if (!ExecuteCharFilter(view ? view->Document->CharSet() : Settings.View.Charset, hidden, changed)) return;
  for (int i = 0; i < CharFilterSets; ++i)
    if (changed[static_cast<size_t>(i)]) Settings.CharFilters[static_cast<size_t>(i)] = hidden[static_cast<size_t>(i)];
  ApplyCharFilterSettings();
  for (TFormHexView* view : DocumentWindows()) view->ApplyCharFilter();
}

void TFormMain::CopyOffset() {
  TXmHexEdit* edit = FrontHexEdit();
  if (!edit) return;
  PutClipboardText(CopyOffsetText(edit->SelStart(), edit->OffsetBase(), edit->LowerCaseHexLetters()));
}

bool TFormMain::StatusPanelCommand(int panel) {
  TCommand c = TCommand::None;
  if (panel == spOffset) c = TCommand::SearchGoto1;
  if (panel == spBlock || panel == spLength) c = TCommand::EditSelectBlock1;
  if (c == TCommand::None) return false;
  RunCommand(c);
  return true;
}

bool TFormMain::EditWindowMessage(TMessage& m) {
  if (m.Msg != WM_NOTIFY || !StatusBar1 || !StatusBar1->HandleAllocated()) return false;
  auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
  if (hdr->hwndFrom != StatusBar1->Handle() || hdr->code != static_cast<UINT>(NM_RCLICK)) return false;
  // Only the offset panel has a menu of its own.
  if (reinterpret_cast<NMMOUSE*>(m.LParam)->dwItemSpec != spOffset) return false;
  POINT pt;
  GetCursorPos(&pt);
  PopupCommandMenu(std::array{TCommand::EditCopyOffset1}, pt);
  m.Result = TRUE;
  return true;
}
