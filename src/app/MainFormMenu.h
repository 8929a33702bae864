/*
 * Describes the menus as constant data, so that code building a menu can walk a list from top to
 * bottom instead of naming each item. The main layout is flat: nesting is expressed by a depth
 * number and by order, and small helper functions fill in the fields that a kind of entry does not
 * use. The two context menus have no nesting and are plain command lists, in which TCommand::None
 * marks a separator. Moving an entry can therefore change its parent as well as its position.
 */
#pragma once
// The main window's menu layout: one table of menus, submenus, commands and
// separators, and the commands of the documents' context menu.
#include <array>
#include <cstdint>

#include "app/AppStrings.h"
#include "app/CommandTable.h"

// The kind tells which other fields count: Command entries use the command, Submenu entries the
// caption, and separators neither. The two recent-list kinds carry a caption but no command.
enum class TMenuEntryKind : uint8_t { Command, Separator, Submenu, RecentFiles, RecentDiskImages };

// Depth 0 entries are the menu bar's menus; an entry belongs to the nearest
// submenu above it whose depth is one less.
struct TMenuEntry {
  // FileExportAsPascal1 has depth 3: it belongs to SMenuExportSource at 2, which is in SMenuExport
  // at 1, under SMenuFile at 0. Depth can fall by several steps at once, but an entry needs a
  // submenu exactly one level up somewhere above it.
  uint8_t Depth;
  TMenuEntryKind Kind;
  // TCommand::None for every kind except Command, so test the kind before using it.
  TCommand Command;
  // Zero in commands and separators; the recent-list entries set it as well.
  int Caption;  // of menus and submenus
};

namespace menulayout {
// Fixes the depth at 0, so each call starts a new menu on the bar and the depth 1 entries after it
// belong to that menu.
constexpr TMenuEntry Menu(int caption) { return {0, TMenuEntryKind::Submenu, TCommand::None, caption}; }
// The default depth puts the submenu directly in a menu. The depth is the submenu's own, so its
// items need one more: Sub(SMenuImport) at 1 is followed by commands at 2.
constexpr TMenuEntry Sub(int caption, uint8_t depth = 1) {
  return {depth, TMenuEntryKind::Submenu, TCommand::None, caption};
}
// Leaving out the depth inside a submenu puts the command in the enclosing menu instead. That is
// intended for EditCopyOffset1, which follows the depth 2 items of SMenuCopyAs but belongs to
// SMenuEdit.
constexpr TMenuEntry Cmd(TCommand c, uint8_t depth = 1) { return {depth, TMenuEntryKind::Command, c, 0}; }
// Inside a submenu the depth must be given too: Sep(2) divides the items of SMenuCopyAs, while
// Sep() would add a line to the Edit menu.
constexpr TMenuEntry Sep(uint8_t depth = 1) { return {depth, TMenuEntryKind::Separator, TCommand::None, 0}; }
}  // namespace menulayout

// The lambda is called on the spot during compilation, which keeps the short helper names and the
// alias C out of every file that includes this header. Being inline, the table is one object
// shared by all of them.
inline constexpr auto MainMenuLayout = [] {
  using namespace menulayout;
  using C = TCommand;
  // The array's length is deduced from the list, so adding an entry needs no count to be updated.
  // Deduction needs every element to be a TMenuEntry already, which is why the recent-list
  // entries, having no helper, name the type before their braces.
  return std::array{
      Menu(SMenuFile),
      Cmd(C::FileNew1), Cmd(C::FileOpen1),
      TMenuEntry{1, TMenuEntryKind::RecentFiles, C::None, SMenuRecentFiles},
      Sep(), Cmd(C::FileSave1), Cmd(C::FileSaveAs1), Cmd(C::FileSaveAll1), Cmd(C::FileSaveSelection1),
      Sep(),
      Sub(SMenuImport), Cmd(C::FileImportAsSRecord, 2), Cmd(C::FileImportAsIntelHex, 2),
      Cmd(C::FileImportAsETLExtended, 2),
      Sub(SMenuExport), Sub(SMenuExportSource, 2), Cmd(C::FileExportAsPascal1, 3), Cmd(C::FileExportAsC1, 3),
      Cmd(C::FileExportAsCSharp1, 3), Cmd(C::FileExportAsJava1, 3), Cmd(C::FileExportAsVBNET1, 3),
      Cmd(C::FileExportAsPureBasic1, 3),
      Sub(SMenuExportView, 2), Cmd(C::FileExportAsEditView1, 3), Cmd(C::FileExportAsHTML1, 3),
      Cmd(C::FileExportAsRTF1, 3), Cmd(C::FileExportAsTeX1, 3),
      Sub(SMenuExportRecords, 2), Cmd(C::FileExportAsS19, 3), Cmd(C::FileExportAsS28, 3),
      Cmd(C::FileExportAsS37, 3), Cmd(C::FileExportAs16BitIntelHex, 3), Cmd(C::FileExportAs20BitIntelHex, 3),
      Cmd(C::FileExportAs32BitIntelHex, 3),
      Cmd(C::FileExportAsRawData1, 2), Cmd(C::FileExportAsHexValues1, 2), Cmd(C::FileExportAsDecodedText1, 2),
      Sub(SMenuFileTools), Cmd(C::FileOpConcat1, 2), Cmd(C::FileOpSplit1, 2), Cmd(C::FileOpShredder1, 2),
      Sep(), Cmd(C::FilePrint1), Sep(), Cmd(C::FileClose1), Cmd(C::FileCloseAll1), Sep(), Cmd(C::Exit1),

      Menu(SMenuEdit),
      Cmd(C::EditUndo1), Cmd(C::EditRedo1), Sep(), Cmd(C::EditCut1), Cmd(C::EditCopy1),
      Sub(SMenuCopyAs), Cmd(C::EditCopyAsPascal1, 2), Cmd(C::EditCopyAsC1, 2), Cmd(C::EditCopyAsCSharp1, 2),
      Cmd(C::EditCopyAsJava, 2), Cmd(C::EditCopyAsVBNET, 2), Cmd(C::EditCopyAsPureBasic, 2), Sep(2),
      Cmd(C::EditCopyAsEditView1, 2), Cmd(C::EditCopyAsHTML1, 2), Cmd(C::EditCopyAsRTF1, 2),
      Cmd(C::EditCopyAsTeX1, 2),
      Cmd(C::EditCopyOffset1), Cmd(C::EditPasteInsert1), Cmd(C::EditPasteWrite1), Cmd(C::EditDelete1), Sep(),
      Cmd(C::EditSelectAll1), Cmd(C::EditSelectBlock1), Sep(), Cmd(C::EditFillSelection1),
      Cmd(C::EditInsertBytes1),

      Menu(SMenuSearch),
      Cmd(C::SearchFind1), Cmd(C::SearchFindAgain1), Cmd(C::SearchFindAgainReversed1), Cmd(C::SearchReplace1),
      Sep(), Cmd(C::SearchGoto1), Sep(), Cmd(C::CompareFiles1), Cmd(C::CompareNextDiff1),
      Cmd(C::ComparePrevDiff1),

      Menu(SMenuView),
      Sub(SMenuTextEncoding), Cmd(C::EncodingWindowsAnsi1, 2), Cmd(C::EncodingOEM, 2),
      Cmd(C::EncodingMacintosh1, 2), Cmd(C::EncodingEBCDIC1, 2),
      Sub(SMenuOffsetBase), Cmd(C::OffsetBaseHexadecimal1, 2), Cmd(C::OffsetBaseDecimal1, 2),
      Cmd(C::OffsetBaseOctal1, 2),
      Sub(SMenuColumns), Cmd(C::ViewHexAndText1, 2), Cmd(C::ViewHex1, 2), Cmd(C::ViewText1, 2),
      Sub(SMenuByteGroupSize), Cmd(C::SetByteGroupSizeTo1, 2), Cmd(C::SetByteGroupSizeTo2, 2),
      Cmd(C::SetByteGroupSizeTo4, 2), Cmd(C::SetByteGroupSizeTo8, 2), Cmd(C::SetByteGroupSizeTo16, 2),
      Cmd(C::ViewSetBytesPerRow2), Cmd(C::ViewFitRows1), Sep(), Cmd(C::ViewActionCharFilter), Sep(),
      Cmd(C::ViewRefresh1), Sep(),
      Sub(SMenuToolbars), Cmd(C::ToolbarsCustomize1, 2), Cmd(C::ToolbarsLock1, 2),

      Menu(SMenuAnalysis),
      Cmd(C::AnalyseChecksum1), Cmd(C::AnalyseStatistics1), Cmd(C::AnalyseDataStructure1),

      Menu(SMenuExtras),
      Cmd(C::ExtrasOpenDisk1), Cmd(C::ExtrasOpenDiskImage1),
      TMenuEntry{1, TMenuEntryKind::RecentDiskImages, C::None, SMenuRecentDiskImages},
      Cmd(C::ExtrasOpenRAM1), Sep(),
      Sub(SMenuSector), Cmd(C::DriveFirstSector1, 2), Cmd(C::DrivePrevSector1, 2), Cmd(C::DriveNextSector1, 2),
      Cmd(C::DriveLastSector1, 2),
      Sub(SMenuDataInspector), Cmd(C::DataInspectorFirstArrayItem1, 2), Cmd(C::DataInspectorPrevArrayItem1, 2),
      Cmd(C::DataInspectorNextArrayItem1, 2), Cmd(C::DataInspectorLastArrayItem1, 2), Sep(2),
      Cmd(C::DataInspectorOptions1, 2),
      Sep(), Cmd(C::ExtrasOptions1),

      Menu(SMenuWindow),
      Cmd(C::WindowCascade1), Cmd(C::WindowTileHorizontally1), Cmd(C::WindowTileVertically1),

      Menu(SMenuHelp),
      Cmd(C::HelpFindUpdates1), Cmd(C::HelpDonate1), Sep(), Cmd(C::HelpInfo1),
  };
}();

// The documents' context menu.
inline constexpr std::array DocumentMenuCommands{
    TCommand::EditUndo1,        TCommand::EditRedo1,       TCommand::None,
    TCommand::EditCut1,         TCommand::EditCopy1,       TCommand::EditPasteInsert1, TCommand::EditPasteWrite1,
    TCommand::EditDelete1,      TCommand::None,
    TCommand::EditFillSelection1, TCommand::None,
    TCommand::EditSelectBlock1, TCommand::EditSelectAll1,  TCommand::EditCopyOffset1};

// The checksum results' context menu.
inline constexpr std::array ChecksumMenuCommands{TCommand::ChecksumCopy1, TCommand::ChecksumCopyDetailed1,
                                                 TCommand::None, TCommand::ChecksumDelete1};
