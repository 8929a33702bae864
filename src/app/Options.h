#pragma once
// The options dialog: the main window's settings on five pages (General,
// Format with a live preview, View, Data inspector, Export). OK checks every
// entry first and only then applies them, through TOptionsHost, to the main
// window, every open document and the data inspector.
#include <functional>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/EditDialogControls.h"
#include "app/MainSettings.h"
#include "app/OptionsDataTypes.h"
#include "foundation/XmPersistentConfig.h"
#include "gui/ComCtrls.h"
#include "gui/ExtCtrls.h"

class TXmHexEdit;
class TPluginManager;

// What the dialog needs of the main window.
class TOptionsHost {
 public:
  virtual ~TOptionsHost() = default;
  // The window the dialog belongs to when not stand-alone (may be nullptr).
  virtual TCustomForm* OptionsOwner() = 0;
  virtual const TMainSettings& Settings() = 0;
  // OK: the main window keeps the values and applies the view values to
  // every open document (TFormHexView::ApplyViewSettings).
  virtual void ApplySettings(const TMainSettings& settings) = 0;
  virtual bool MultipleInstances() = 0;
  virtual void SetMultipleInstances(bool value) = 0;
  // The configuration's persistence type (the options store).
  virtual TXmPersistenceType PersistenceType() = 0;
  virtual void SetPersistenceType(TXmPersistenceType type) = 0;
  // The store of the data-type list.
  virtual TSettingsStore& Store() = 0;
  // The converters the data inspector shows, in order (empties it first;
  // TDataInspectorFrame::SetConverters does just that).
  virtual void SetDataInspectorConverters(const std::vector<std::unique_ptr<TDataTypeConverter>>& converters) = 0;
  // Where the converter plug-ins come from (nullptr: none).
  virtual const TPluginManager* Plugins() { return nullptr; }
  virtual TLineLengthLimits SRecordLimits() { return {1, 255, 16}; }
  virtual TLineLengthLimits IntelHexLimits() { return {1, 255, 16}; }
  // True when the settings are stored beside the program (portable copy).
  // An installed copy marks its Explorer entries "(not portable)".
  virtual bool PortableSettings() { return false; }
};

class TFormOptions : public TXmForm {
 public:
  // The dialog of one host, which reads its data-type list from the host's
  // store now and writes it back there at its end; nullptr: no main window
  // (the dialog shows its defaults and OK only closes it).
  TFormOptions(TComponent* owner, TOptionsHost* host);
  ~TFormOptions() override;
  TOptionsHost* Host() const { return host_; }

  enum TPage { pgGeneral = 0, pgFormat = 1, pgView = 2, pgDataInspector = 3, pgExport = 4 };
  // Shows the page; stand-alone: its own task-bar button, no owner. True
  // when closed with OK.
  bool Execute(int page, bool standAlone);
  // The checked rows' converters into the data inspector, in list order.
  void ApplyDataInspectorConverters();
  // Runs this program (elevated unless already so) with the Explorer
  // command of the two boxes and waits; raises when it failed.
  void ButtonCustomizeExplorerClick();

  TPageControl* PageControlOptions;
  TTabSheet* TabSheetGeneral;
  TTabSheet* TabSheetFormat;
  TTabSheet* TabSheetView;
  TTabSheet* TabSheetDataInspector;
  TTabSheet* TabSheetExport;
  // General
  TCheckBox* CheckBoxDiskWriteWarning;
  TCheckBox* CheckBoxConfirmResize;
  TCheckBox* CheckBoxWarnFilteredCopy;
  TCheckBox* CheckBoxWarnFilteredSelText;
  TCheckBox* CheckBoxDiskReadOnly;
  TCheckBox* CheckBoxMakeBackups;
  TGroupBox* GroupBoxExplorer;
  TCheckBox* CheckBoxExplorerOpen;
  TCheckBox* CheckBoxExplorerOpenReadOnly;
  TButton* ButtonCustomizeExplorer;
  TCheckBox* CheckBoxFirstMaximized;
  TCheckBox* CheckBoxMultipleInstances;
  TComboBox* ComboBoxTheme;
  TRadioGroup* RadioGroupPersistence;
  // Format
  TXmHexEdit* HexEdit1;
  TListBox* ListBoxElement;
  TColorBox* ColorBoxForeground;
  TColorBox* ColorBoxBackground;
  TCheckBox* CheckBoxBold;
  TCheckBox* CheckBoxItalic;
  TCheckBox* CheckBoxUnderlined;
  TPanel* PanelFontSample;
  TButton* ButtonChooseFont;
  // View
  TLabel* LabelBytesPerRow;
  TComboBox* ComboBoxBytesPerRow;
  TCheckBox* CheckBoxFitRows;
  TComboBox* ComboBoxByteGroupSize;
  TComboBox* ComboBoxEncoding;
  TComboBox* ComboBoxOffsetBase;
  TComboBox* ComboBoxHexCase;
  // Data inspector
  TCheckListBox* ListBoxDatatypes;
  TButton* ButtonMoveUp;
  TButton* ButtonMoveDown;
  TButton* ButtonRename;
  TButton* ButtonReset;
  // Export
  TXmNumEdit* EditSRecordBytesPerLine;
  TXmNumEdit* EditIntelHexBytesPerLine;
  TCheckBox* CheckBoxHexValuesOffsets;
  TCheckBox* CheckBoxDecodedTextLineBreaks;
  TButton* ButtonOK;
  TButton* ButtonCancel;

  // The rows as listed (the check list's items follow them).
  const TDataTypeRows& DataTypeRows() const { return rows_; }
  // Preview elements.
  enum TElement { elOffsets = 0, elHexText = 1, elOddColumns = 2, elModified = 3, elSelection = 4 };
  // The element under a client point of the preview (-1: none).
  int PreviewElementAt(int x, int y);
  void SelectElement(int element);
  void MoveDataType(int delta);
  void RenameDataType(const String& name);
  // Asks for the new name (nullptr: the input box); the hook lets tests answer.
  std::function<bool(String& name)> AskNewName;
  void ResetDataTypes();
  void ButtonOKClick();

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& action) override;

 private:
  void BuildGeneralPage();
  void BuildFormatPage();
  void BuildViewPage();
  void BuildDataInspectorPage();
  void BuildExportPage();
  void LoadDataTypes(bool reset);
  void FillDataTypeList(int selected);
  void TakeSnapshot();
  void RestoreSnapshot();
  void ShowElement();
  void ElementColorChanged(bool foreground);
  void ElementStyleChanged();
  void ChooseFont();
  void ShowFontSample();
  void ThemeChosen();
  void UpdateFitRows();
  int64_t PreviewSelectionLength() const;

  // Not owned: a host ends only after freeing its dialog (ReleaseOptionsDialog).
  TOptionsHost* host_;
  TDataTypeRows rows_;
  // Per row at the last OK or load: its converter and check.
  TDataTypeRows snapshot_;
  String shownTheme_;
  bool standAlone_ = false;
  bool showingElement_ = false;
};

// The main window hands its host to each use, as it hands the tools theirs.
// The one dialog, of this host: a dialog of another host is freed first
// (writing its list into that host's store).
TFormOptions* GetFormOptions(TOptionsHost* host);
// The main window's "Options" actions: the dialog on a page, owned by the
// host's window (stand-alone: a window of its own).
bool ExecuteOptions(TOptionsHost& host, int page, bool standAlone = false);
// A host's end, before its store goes: its dialog is freed and writes its
// data-type list. Nothing when the dialog is another host's or not made.
void ReleaseOptionsDialog(TOptionsHost& host);

// What the start's configuration switches do (the callback of
// ProcessConfigCreationSwitches): the persistence type into the host's
// store, and for "/createconfig:" the dialog on its first page, stand-alone.
void ApplyConfigCreationSwitch(TOptionsHost& host, const TConfigCreationSwitch& option);
