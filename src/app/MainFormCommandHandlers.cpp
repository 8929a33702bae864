// What each command does: one handler per command, indexed by command, the
// only place handlers are bound. A menu item, toolbar button or shortcut
// runs its action; every action's OnExecute calls the entry here for its
// command (TFormMain::CreateActions). Whether a command is enabled is the
// command table's rule alone (CommandEnabled), not whether a handler exists.
#include "app/AboutWindow.h"
#include "app/BytesPerRow.h"
#include "app/FillSelection.h"
#include "app/GotoOffset.h"
#include "app/InsertBytes.h"
#include "app/MainForm.h"
#include "app/OpenDiskCommand.h"
#include "app/Options.h"
#include "app/SafeDeletion.h"
#include "app/SearchCommands.h"
#include "app/SectorNavigator.h"
#include "app/SelectBlock.h"
#include "app/UpdateChecker.h"
#include "hexedit/HexView.h"
#include "hexedit/XmHexEdit.h"
#include "tools/Compare.h"
#include "tools/Concat.h"
#include "tools/SplitFile.h"
#include "tools/Statistics.h"
#include "tools/XmExportCommands.h"

namespace {

using THandler = TFormMain::TCommandHandler;

// The marker of a command the program cannot run yet: its menu item is
// there and the rule never enables it (CommandHasNoHandler).
void NotYet(TFormMain&, TCommand) {}
// The toolbar boxes and labels apply their own values through their own
// events; the command only carries their enabled state.
void ActsThroughItsItem(TFormMain&, TCommand) {}

struct TBinding {
  std::initializer_list<TCommand> Commands;
  THandler Handler;
};

using THandlerTable = std::array<THandler, CommandCount>;

// Adds a menu's bindings to the table; a command bound twice does not compile.
consteval void Bind(THandlerTable& table, std::initializer_list<TBinding> bindings) {
  for (const TBinding& b : bindings)
    for (TCommand c : b.Commands) {
      if (table[static_cast<size_t>(c)]) throw "a command is bound twice";
      table[static_cast<size_t>(c)] = b.Handler;
    }
}

// The first command without a handler, or one whose "not yet" marker and
// the rule's list of commands without handler disagree; CommandCount when
// every command is in order.
constexpr size_t FirstUnboundCommand(const THandlerTable& table) {
  for (size_t i = 0; i < CommandCount; ++i)
    if (!table[i] || (table[i] == &NotYet) != CommandHasNoHandler(static_cast<TCommand>(i))) return i;
  return CommandCount;
}

// Place (from 1) of a command in a list, the format number of the copy-as
// commands that carry no tag.
constexpr int PlaceIn(std::initializer_list<TCommand> list, TCommand c) {
  int place = 0;
  for (TCommand e : list) {
    ++place;
    if (e == c) return place;
  }
  return 0;
}

constexpr std::initializer_list<TCommand> kCopyAsSourceCode = {
    TCommand::EditCopyAsPascal1, TCommand::EditCopyAsC1,    TCommand::EditCopyAsCSharp1,
    TCommand::EditCopyAsJava,    TCommand::EditCopyAsVBNET, TCommand::EditCopyAsPureBasic};
constexpr std::initializer_list<TCommand> kCopyAsView = {TCommand::EditCopyAsEditView1, TCommand::EditCopyAsHTML1,
                                                         TCommand::EditCopyAsRTF1, TCommand::EditCopyAsTeX1};

int CommandTag(TCommand c) { return CommandInfo(c).Tag; }

// A search command (SearchCommands.h) over the window's search session and
// documents, its dialogs given the window's pattern histories.
template <auto Run, auto... Arguments>
void RunSearch(TFormMain& m, TCommand) {
  m.LendSearchHistories();
  Run(m.SearchSession, m, Arguments...);
}

}  // namespace

// The handlers by menu, each a part of the table (nested in the window:
// the handlers reach its private commands and parts).
struct TFormMain::TCommandBindings {
  using M = TFormMain;

  // File.
  static consteval void File(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{FileNew1}, [](M& m, TCommand) { m.FileNew(); }},
      {{FileOpen1}, [](M& m, TCommand) { m.FileOpen(); }},
      {{FileSave1}, [](M& m, TCommand) { m.FileSave(); }},
      {{FileSaveAs1}, [](M& m, TCommand) { m.FileSaveAs(); }},
      {{FileSaveAll1}, [](M& m, TCommand) { m.FileSaveAll(); }},
      {{FileSaveSelection1}, [](M& m, TCommand) { m.FileSaveSelection(); }},
      {{FilePrint1}, [](M& m, TCommand) { m.FilePrint(); }},
      {{FileClose1}, [](M& m, TCommand) { m.FileClose(); }},
      {{FileCloseAll1}, [](M& m, TCommand) { m.CloseAll(); }},
      {{Exit1}, [](M& m, TCommand) { m.Close(); }},
      {{FileImportAsSRecord, FileImportAsIntelHex, FileImportAsETLExtended},
       [](M& m, TCommand c) { m.RunImport(CommandTag(c)); }},
      {{FileExportAsPascal1, FileExportAsC1, FileExportAsCSharp1, FileExportAsJava1, FileExportAsVBNET1,
        FileExportAsPureBasic1},
       [](M& m, TCommand c) { m.RunExportToFile(TExportGroup::SourceCode, CommandTag(c)); }},
      {{FileExportAsEditView1, FileExportAsHTML1, FileExportAsRTF1, FileExportAsTeX1},
       [](M& m, TCommand c) { m.RunExportToFile(TExportGroup::View, CommandTag(c)); }},
      {{FileExportAsS19, FileExportAsS28, FileExportAsS37, FileExportAs16BitIntelHex, FileExportAs20BitIntelHex,
        FileExportAs32BitIntelHex},
       [](M& m, TCommand c) { m.RunExportToFile(TExportGroup::Records, CommandTag(c)); }},
      {{FileExportAsRawData1}, [](M& m, TCommand) { m.RunExportPlain(TPlainExport::RawData); }},
      {{FileExportAsHexValues1}, [](M& m, TCommand) { m.RunExportPlain(TPlainExport::HexValues); }},
      {{FileExportAsDecodedText1}, [](M& m, TCommand) { m.RunExportPlain(TPlainExport::DecodedText); }},
      {{FileOpConcat1}, [](M& m, TCommand) { ExecuteConcat(m.Tools()); }},
      {{FileOpSplit1}, [](M& m, TCommand) { ExecuteSplitFile(m.Tools()); }},
      {{FileOpShredder1}, [](M& m, TCommand) { ExecuteSafeDeletion(m.Tools()); }},
    });
  }

  // Edit.
  static consteval void Edit(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{EditUndo1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->Undo();
       }},
      {{EditRedo1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->Redo();
       }},
      {{EditCut1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->CutToClipboard();
       }},
      {{EditCopy1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->CopyToClipboard();
       }},
      {{EditPasteInsert1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->PasteFromClipboard(false);
       }},
      {{EditPasteWrite1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->PasteFromClipboard(true);
       }},
      {{EditDelete1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->DeleteSelection();
       }},
      {{EditSelectAll1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->SelectAll();
       }},
      {kCopyAsSourceCode, [](M& m, TCommand c) { m.RunCopyAs(TExportGroup::SourceCode, PlaceIn(kCopyAsSourceCode, c)); }},
      {kCopyAsView, [](M& m, TCommand c) { m.RunCopyAs(TExportGroup::View, PlaceIn(kCopyAsView, c)); }},
      // The dialogs act on the active document's hex edit; without one they
      // show nothing.
      {{EditSelectBlock1}, [](M& m, TCommand) { ExecuteSelectBlock(m.FrontHexEdit()); }},
      {{EditFillSelection1}, [](M& m, TCommand) { ExecuteFillSelection(m.FrontHexEdit()); }},
      {{EditInsertBytes1}, [](M& m, TCommand) { ExecuteInsertBytes(m.FrontHexEdit()); }},
      {{EditCopyOffset1}, [](M& m, TCommand) { m.CopyOffset(); }},
    });
  }

  // Search and compare.
  static consteval void Search(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{SearchGoto1}, [](M& m, TCommand) { ExecuteGotoOffset(m.FrontHexEdit()); }},
      {{SearchFind1}, RunSearch<ExecuteSearchFind>},
      {{SearchFindAgain1}, RunSearch<ExecuteSearchFindAgain, false>},
      {{SearchFindAgainReversed1}, RunSearch<ExecuteSearchFindAgain, true>},
      {{SearchReplace1}, RunSearch<ExecuteSearchReplace>},
      {{CompareFiles1}, [](M& m, TCommand) { GetFormCompare(m.Tools())->ShowModal(); }},
      {{CompareNextDiff1}, [](M& m, TCommand) { m.GotoDifference(false); }},
      {{ComparePrevDiff1}, [](M& m, TCommand) { m.GotoDifference(true); }},
    });
  }

  // View.
  static consteval void View(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{ViewActionCharFilter}, [](M& m, TCommand) { m.FilterCharacters(); }},
      {{EncodingWindowsAnsi1, EncodingOEM, EncodingMacintosh1, EncodingEBCDIC1}, [](M& m, TCommand c) {
         if (TFormHexView* v = m.FrontDocumentWindow()) v->SetEncoding(static_cast<uint8_t>(CommandTag(c)));
       }},
      {{ViewFitRows1}, [](M& m, TCommand) {
         if (TXmHexEdit* e = m.FrontHexEdit()) e->SetFitRows(!e->FitRows());
       }},
      {{ViewSetBytesPerRow1, ViewSetOffsetBase1, ViewSetEncoding1}, ActsThroughItsItem},
      {{ViewSetBytesPerRow2}, [](M& m, TCommand) { ExecuteBytesPerRow(m.FrontHexEdit()); }},
      {{ViewRefresh1}, [](M& m, TCommand) {
         if (TFormHexView* v = m.FrontDocumentWindow()) v->RefreshData();
       }},
      {{OffsetBaseHexadecimal1, OffsetBaseDecimal1, OffsetBaseOctal1}, [](M& m, TCommand c) {
         if (TFormHexView* v = m.FrontDocumentWindow())
           v->HexEdit->SetOffsetBase(static_cast<TOffsetBase>(CommandTag(c)));
       }},
      {{ViewHexAndText1, ViewText1, ViewHex1}, [](M& m, TCommand c) {
         if (TFormHexView* v = m.FrontDocumentWindow())
           v->HexEdit->SetVisibleColumns(static_cast<TVisibleColumns>(CommandTag(c)));
       }},
      {{SetByteGroupSizeTo1, SetByteGroupSizeTo2, SetByteGroupSizeTo4, SetByteGroupSizeTo8, SetByteGroupSizeTo16},
       [](M& m, TCommand c) {
         if (TFormHexView* v = m.FrontDocumentWindow()) v->HexEdit->SetByteGroupSize(CommandTag(c));
       }},
    });
  }

  // Tools, analysis, disks.
  static consteval void Tools(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{ExtrasOpenRAM1}, [](M& m, TCommand) { m.Disks.OpenProcessMemory(); }},
      {{ExtrasOpenDisk1}, [](M& m, TCommand) { m.Disks.OpenDisk(); }},
      {{ExtrasOpenDiskImage1}, [](M& m, TCommand) { m.Disks.OpenDiskImage(m.Handle()); }},
      {{CloneDisk1}, [](M&, TCommand) { ExecuteCloneDisk(); }},
      {{ExtrasOptions1}, [](M& m, TCommand) { ExecuteOptions(m.OptionsHost(), TFormOptions::pgGeneral); }},
      {{AnalyseStatistics1}, [](M& m, TCommand) { ShowStatistics(m.Roles(), m.Tools()); }},
      {{AnalyseDataStructure1}, [](M& m, TCommand) { m.Panels().ShowStructurePanel(); }},
      {{AnalyseChecksum1}, [](M& m, TCommand) { m.RunAnalyseChecksum(); }},
      {{ChecksumCopy1, ChecksumCopyDetailed1, ChecksumDelete1}, [](M& m, TCommand c) { m.RunChecksumListCommand(c); }},
    });
  }

  // Windows and help.
  static consteval void WindowAndHelp(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{WindowCascade1}, [](M& m, TCommand) { m.Cascade(); }},
      {{WindowTileHorizontally1}, [](M& m, TCommand) {
         if (m.ClientHandle()) SendMessageW(m.ClientHandle(), WM_MDITILE, MDITILE_HORIZONTAL, 0);
       }},
      {{WindowTileVertically1}, [](M& m, TCommand) {
         if (m.ClientHandle()) SendMessageW(m.ClientHandle(), WM_MDITILE, MDITILE_VERTICAL, 0);
       }},
      {{ActivateMDIChild1, ActivateMDIChild2, ActivateMDIChild3, ActivateMDIChild4, ActivateMDIChild5,
        ActivateMDIChild6, ActivateMDIChild7, ActivateMDIChild8, ActivateMDIChild9, ActivateMDIChild10},
       [](M& m, TCommand c) { m.ActivateTab(CommandTag(c)); }},
      {{HelpFindUpdates1}, [](M&, TCommand) { FindUpdates(); }},
      {{HelpInfo1}, [](M& m, TCommand) { ShowAbout(m.InfoDialog()); }},
      {{HelpDonate1}, [](M& m, TCommand) { Donate(m.InfoDialog()); }},
    });
  }

  // Navigator: sector steps and the sector box.
  static consteval void Navigator(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{DriveFirstSector1}, [](M& m, TCommand) { m.sectorNavigator_->Step(TSectorStep::First); }},
      {{DrivePrevSector1}, [](M& m, TCommand) { m.sectorNavigator_->Step(TSectorStep::Previous); }},
      {{DriveNextSector1}, [](M& m, TCommand) { m.sectorNavigator_->Step(TSectorStep::Next); }},
      {{DriveLastSector1}, [](M& m, TCommand) { m.sectorNavigator_->Step(TSectorStep::Last); }},
      {{DriveSetSectorPosition1, DriveSetSectorSize1}, ActsThroughItsItem},
    });
  }

  // Panels and toolbars.
  static consteval void PanelsAndToolbars(THandlerTable& t) {
    using enum TCommand;
    Bind(t, {
      {{DataInspectorOptions1}, [](M& m, TCommand) { ExecuteOptions(m.OptionsHost(), TFormOptions::pgDataInspector); }},
      {{DataInspectorFirstArrayItem1, DataInspectorPrevArrayItem1, DataInspectorNextArrayItem1,
        DataInspectorLastArrayItem1},
       [](M& m, TCommand c) { m.Panels().StepInspectorArray(c); }},
      {{ToggleToolbarVisibility1}, [](M& m, TCommand) { m.Toolbars().ToggleToolbarOfMenuItem(); }},
      {{ToolbarsCustomize1}, [](M& m, TCommand) { m.Toolbars().CustomizeToolbars(); }},
      {{ToolbarsLock1}, [](M& m, TCommand) { m.Toolbars().SetToolbarsLocked(!m.Settings.ToolbarsLocked); }},
    });
  }
};

const std::array<TFormMain::TCommandHandler, CommandCount>& TFormMain::CommandHandlers() {
  // The edit commands act on the active document's hex edit, the view
  // commands on the active document window; without one they do nothing.
  static constexpr THandlerTable table = []() consteval {
    THandlerTable t{};
    TCommandBindings::File(t);
    TCommandBindings::Edit(t);
    TCommandBindings::Search(t);
    TCommandBindings::View(t);
    TCommandBindings::Tools(t);
    TCommandBindings::WindowAndHelp(t);
    TCommandBindings::Navigator(t);
    TCommandBindings::PanelsAndToolbars(t);
    return t;
  }();
  static_assert(FirstUnboundCommand(table) == CommandCount,
                "every command needs a handler here, or NotYet exactly when the command table's rule lists it "
                "among the commands without handler");
  return table;
}

bool TFormMain::CommandIsNotYetBuilt(TCommand c) { return CommandHandlers().at(static_cast<size_t>(c)) == &NotYet; }
