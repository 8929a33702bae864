#pragma once
// The main window's command table: every command with its caption, shortcut
// and tag, and the rules that enable and check it, as pure functions of a
// small snapshot of the user interface taken at idle time. The main window
// makes one action per entry and applies the rules to it; shortcuts that two
// commands share go to the one the focus decides (ShortCutTarget).
#include <array>
#include <cstdint>
#include <string_view>

#include "document/DocumentKind.h"
#include "hexedit/XmHexEditTypes.h"
#include "rtl/SysUtils.h"

// Key codes and modifier bits as the GUI library's TShortCut encodes them.
namespace cmdkey {
constexpr uint16_t Shift = 0x2000, Ctrl = 0x4000, Alt = 0x8000;
constexpr uint16_t Ins = 0x2D, Del = 0x2E, Home = 0x24, End = 0x23, Left = 0x25, Up = 0x26, Right = 0x27,
                   Down = 0x28, F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75;
}  // namespace cmdkey

// X(name, command id, caption string id or 0, shortcut or 0, tag), in the
// order of the menus: file, edit, search and compare, view, tools and
// windows, navigator, panels and toolbars. The command id is what a
// WM_COMMAND to the main window carries (other programs and the end-to-end
// tests post them): it stays with its command for good, so a new command
// takes a new number wherever it is listed.
#define KOV_COMMANDS(X)                                                                     \
  X(FileNew1, 100, SCmdNew, cmdkey::Ctrl | 'N', 0)                                          \
  X(FileOpen1, 101, SCmdOpen, cmdkey::Ctrl | 'O', 0)                                        \
  X(FileSave1, 102, SCmdSave, cmdkey::Ctrl | 'S', 0)                                        \
  X(FileSaveAs1, 103, SCmdSaveAs, 0, 0)                                                     \
  X(FileSaveAll1, 104, SCmdSaveAll, 0, 0)                                                   \
  X(FileCloseAll1, 105, SCmdCloseAll, 0, 0)                                                 \
  X(FilePrint1, 106, SCmdPrint, cmdkey::Ctrl | 'P', 0)                                      \
  X(Exit1, 107, SCmdExit, 0, 0)                                                             \
  X(FileImportAsSRecord, 108, SCmdImportSRecord, 0, 1)                                      \
  X(FileImportAsIntelHex, 109, SCmdImportIntelHex, 0, 2)                                    \
  X(FileImportAsETLExtended, 110, SCmdImportETLExtended, 0, 3)                              \
  X(FileExportAsPascal1, 111, SCmdPascal, 0, 1)                                             \
  X(FileExportAsC1, 112, SCmdC, 0, 2)                                                       \
  X(FileExportAsCSharp1, 113, SCmdCSharp, 0, 3)                                             \
  X(FileExportAsJava1, 114, SCmdJava, 0, 4)                                                 \
  X(FileExportAsVBNET1, 115, SCmdVBNET, 0, 5)                                               \
  X(FileExportAsPureBasic1, 116, SCmdPureBasic, 0, 6)                                       \
  X(FileExportAsEditView1, 117, SCmdEditView, 0, 1)                                         \
  X(FileExportAsHTML1, 118, SCmdHTML, 0, 2)                                                 \
  X(FileExportAsRTF1, 119, SCmdRTF, 0, 3)                                                   \
  X(FileExportAsTeX1, 120, SCmdTeX, 0, 4)                                                   \
  X(FileExportAsS19, 121, SCmdS19, 0, 1)                                                    \
  X(FileExportAsS28, 122, SCmdS28, 0, 2)                                                    \
  X(FileExportAsS37, 123, SCmdS37, 0, 3)                                                    \
  X(FileExportAs16BitIntelHex, 124, SCmdIntelHex16, 0, 4)                                   \
  X(FileExportAs20BitIntelHex, 125, SCmdIntelHex20, 0, 5)                                   \
  X(FileExportAs32BitIntelHex, 126, SCmdIntelHex32, 0, 6)                                   \
  X(FileClose1, 127, SCmdClose, cmdkey::Ctrl | cmdkey::F4, 0)                               \
  X(FileOpConcat1, 128, SCmdConcat, 0, 0)                                                   \
  X(FileOpSplit1, 129, SCmdSplit, 0, 0)                                                     \
  X(FileOpShredder1, 130, SCmdShredder, 0, 0)                                               \
  X(FileExportAsRawData1, 131, SCmdRawData, 0, 0)                                           \
  X(FileExportAsHexValues1, 132, SCmdHexValues, 0, 0)                                       \
  X(FileExportAsDecodedText1, 133, SCmdDecodedText, 0, 0)                                   \
  X(FileSaveSelection1, 134, SCmdSaveSelection, 0, 0)                                       \
  X(EditUndo1, 135, SCmdUndo, cmdkey::Ctrl | 'Z', 0)                                        \
  X(EditRedo1, 136, SCmdRedo, cmdkey::Shift | cmdkey::Ctrl | 'Z', 0)                        \
  X(EditCut1, 137, SCmdCut, cmdkey::Ctrl | 'X', 0)                                          \
  X(EditCopy1, 138, SCmdCopy, cmdkey::Ctrl | 'C', 0)                                        \
  X(EditPasteInsert1, 139, SCmdPasteInsert, cmdkey::Ctrl | 'V', 0)                          \
  X(EditPasteWrite1, 140, SCmdPasteWrite, cmdkey::Ctrl | 'B', 0)                            \
  X(EditDelete1, 141, SCmdDelete, cmdkey::Del, 0)                                           \
  X(EditSelectAll1, 142, SCmdSelectAll, cmdkey::Ctrl | 'A', 0)                              \
  X(EditCopyAsPascal1, 143, SCmdPascal, 0, 0)                                               \
  X(EditCopyAsC1, 144, SCmdC, 0, 0)                                                         \
  X(EditCopyAsCSharp1, 145, SCmdCSharp, 0, 0)                                               \
  X(EditCopyAsJava, 146, SCmdJava, 0, 0)                                                    \
  X(EditCopyAsVBNET, 147, SCmdVBNET, 0, 0)                                                  \
  X(EditCopyAsPureBasic, 148, SCmdPureBasic, 0, 0)                                          \
  X(EditCopyAsEditView1, 149, SCmdEditView, 0, 0)                                           \
  X(EditCopyAsHTML1, 150, SCmdHTML, 0, 0)                                                   \
  X(EditCopyAsRTF1, 151, SCmdRTF, 0, 0)                                                     \
  X(EditCopyAsTeX1, 152, SCmdTeX, 0, 0)                                                     \
  X(EditSelectBlock1, 153, SCmdSelectBlock, cmdkey::Ctrl | 'E', 0)                          \
  X(EditFillSelection1, 154, SCmdFillSelection, 0, 0)                                       \
  X(EditInsertBytes1, 155, SCmdInsertBytes, 0, 0)                                           \
  X(EditCopyOffset1, 156, SCmdCopyOffset, cmdkey::Alt | cmdkey::Ins, 0)                     \
  X(SearchGoto1, 157, SCmdGoto, cmdkey::Ctrl | 'G', 0)                                      \
  X(SearchFind1, 158, SCmdFind, cmdkey::Ctrl | 'F', 0)                                      \
  X(SearchFindAgain1, 159, SCmdFindAgain, cmdkey::F3, 0)                                    \
  X(SearchFindAgainReversed1, 160, SCmdFindAgainReversed, cmdkey::Shift | cmdkey::F3, 0)    \
  X(SearchReplace1, 161, SCmdReplace, cmdkey::Ctrl | 'R', 0)                                \
  X(CompareFiles1, 162, SCmdCompare, cmdkey::Ctrl | 'K', 0)                                 \
  X(CompareNextDiff1, 163, SCmdNextDifference, cmdkey::F6, 0)                               \
  X(ComparePrevDiff1, 164, SCmdPreviousDifference, cmdkey::Shift | cmdkey::F6, 0)           \
  X(ViewActionCharFilter, 165, SCmdCharFilter, 0, 0)                                        \
  X(EncodingWindowsAnsi1, 166, SCmdCharsetAnsi, 0, 0)                                       \
  X(EncodingOEM, 167, SCmdCharsetOem, 0, 1)                                                 \
  X(EncodingMacintosh1, 168, SCmdCharsetMacintosh, 0, 2)                                    \
  X(EncodingEBCDIC1, 169, SCmdCharsetEbcdic, 0, 3)                                          \
  X(ViewFitRows1, 170, SCmdFitRows, 0, 0)                                                   \
  X(ViewSetBytesPerRow1, 171, SCmdBytesPerRow, 0, 0)                                        \
  X(ViewRefresh1, 172, SCmdRefresh, cmdkey::F5, 0)                                          \
  X(OffsetBaseHexadecimal1, 173, SCmdOffsetHex, 0, obHex)                                   \
  X(OffsetBaseDecimal1, 174, SCmdOffsetDec, 0, obDec)                                       \
  X(OffsetBaseOctal1, 175, SCmdOffsetOct, 0, obOct)                                         \
  X(ViewSetOffsetBase1, 176, SCmdOffsetBase, 0, 0)                                          \
  X(ViewHexAndText1, 177, SCmdHexAndText, 0, vcHexAndText)                                  \
  X(ViewText1, 178, SCmdText, 0, vcText)                                                    \
  X(ViewHex1, 179, SCmdHex, 0, vcHex)                                                       \
  X(SetByteGroupSizeTo1, 180, SCmdGroup1, 0, 1)                                             \
  X(SetByteGroupSizeTo2, 181, SCmdGroup2, 0, 2)                                             \
  X(SetByteGroupSizeTo4, 182, SCmdGroup4, 0, 4)                                             \
  X(SetByteGroupSizeTo8, 183, SCmdGroup8, 0, 8)                                             \
  X(SetByteGroupSizeTo16, 184, SCmdGroup16, 0, 16)                                          \
  X(ViewSetEncoding1, 185, SCmdTextEncoding, 0, 0)                                          \
  X(HelpFindUpdates1, 186, SCmdFindUpdates, 0, 0)                                           \
  X(WindowTileVertically1, 187, SCmdTileVertically, 0, 0)                                   \
  X(ExtrasOpenRAM1, 188, SCmdOpenRAM, cmdkey::Shift | cmdkey::Ctrl | 'M', 0)                \
  X(ExtrasOptions1, 189, SCmdOptions, 0, 0)                                                 \
  X(HelpInfo1, 190, SCmdAbout, 0, 0)                                                        \
  X(AnalyseStatistics1, 191, SCmdStatistics, 0, 0)                                          \
  X(AnalyseDataStructure1, 192, SCmdDataStructure, 0, 0)                                    \
  X(WindowTileHorizontally1, 193, SCmdTileHorizontally, 0, 0)                               \
  X(WindowCascade1, 194, SCmdCascade, 0, 0)                                                 \
  X(ExtrasOpenDisk1, 195, SCmdOpenDisk, cmdkey::Shift | cmdkey::Ctrl | 'D', 0)              \
  X(AnalyseChecksum1, 196, SCmdChecksums, 0, 0)                                             \
  X(ExtrasOpenDiskImage1, 197, SCmdOpenDiskImage, cmdkey::Shift | cmdkey::Ctrl | 'I', 0)    \
  X(CloneDisk1, 198, SCmdCloneDisk, 0, 0)                                                   \
  X(ActivateMDIChild1, 199, 0, cmdkey::Alt | '1', 1)                                        \
  X(ActivateMDIChild2, 200, 0, cmdkey::Alt | '2', 2)                                        \
  X(ActivateMDIChild3, 201, 0, cmdkey::Alt | '3', 3)                                        \
  X(ActivateMDIChild4, 202, 0, cmdkey::Alt | '4', 4)                                        \
  X(ActivateMDIChild5, 203, 0, cmdkey::Alt | '5', 5)                                        \
  X(ActivateMDIChild6, 204, 0, cmdkey::Alt | '6', 6)                                        \
  X(ActivateMDIChild7, 205, 0, cmdkey::Alt | '7', 7)                                        \
  X(ActivateMDIChild8, 206, 0, cmdkey::Alt | '8', 8)                                        \
  X(ActivateMDIChild9, 207, 0, cmdkey::Alt | '9', 9)                                        \
  X(ActivateMDIChild10, 208, 0, cmdkey::Alt | '0', 10)                                      \
  X(HelpDonate1, 209, SCmdDonate, 0, 0)                                                     \
  X(ChecksumCopy1, 210, SCmdCopy, cmdkey::Ctrl | 'C', 0)                                    \
  X(ChecksumCopyDetailed1, 211, SCmdCopyDetailed, 0, 0)                                     \
  X(ChecksumDelete1, 212, SCmdDelete, cmdkey::Del, 0)                                       \
  X(DriveFirstSector1, 213, SCmdFirstSector, cmdkey::Alt | cmdkey::Home, 0)                 \
  X(DrivePrevSector1, 214, SCmdPreviousSector, cmdkey::Alt | cmdkey::Up, 0)                 \
  X(DriveNextSector1, 215, SCmdNextSector, cmdkey::Alt | cmdkey::Down, 0)                   \
  X(DriveLastSector1, 216, SCmdLastSector, cmdkey::Alt | cmdkey::End, 0)                    \
  X(DriveSetSectorPosition1, 217, SCmdSectorPosition, 0, 0)                                 \
  X(DriveSetSectorSize1, 218, SCmdSectorSize, 0, 0)                                         \
  X(ViewSetBytesPerRow2, 219, SCmdBytesPerRowDialog, 0, 0)                                  \
  X(ToggleToolbarVisibility1, 220, 0, 0, 0)                                                 \
  X(DataInspectorOptions1, 221, SCmdOptions, 0, 0)                                          \
  X(ToolbarsCustomize1, 222, SCmdCustomize, 0, 0)                                           \
  X(ToolbarsLock1, 223, SCmdLock, 0, 0)                                                     \
  X(DataInspectorFirstArrayItem1, 224, SCmdFirstArrayItem, 0, 0)                            \
  X(DataInspectorPrevArrayItem1, 225, SCmdPreviousArrayItem, cmdkey::Alt | cmdkey::Left, 0) \
  X(DataInspectorNextArrayItem1, 226, SCmdNextArrayItem, cmdkey::Alt | cmdkey::Right, 0)    \
  X(DataInspectorLastArrayItem1, 227, SCmdLastArrayItem, 0, 0)

enum class TCommand : uint8_t {
#define KOV_COMMAND_ENUM(name, id, caption, shortCut, tag) name,
  KOV_COMMANDS(KOV_COMMAND_ENUM)
#undef KOV_COMMAND_ENUM
  None
};
constexpr size_t CommandCount = static_cast<size_t>(TCommand::None);

// Command ids and names need no texts: programs that only post commands
// (the end-to-end tests) use them without the rest of the table.
namespace commandkeys {
inline constexpr std::array<uint16_t, CommandCount> Ids = {{
#define KOV_COMMAND_ID(name, id, caption, shortCut, tag) id,
    KOV_COMMANDS(KOV_COMMAND_ID)
#undef KOV_COMMAND_ID
}};
inline constexpr std::array<std::wstring_view, CommandCount> Names = {{
#define KOV_COMMAND_NAME(name, id, caption, shortCut, tag) L## #name,
    KOV_COMMANDS(KOV_COMMAND_NAME)
#undef KOV_COMMAND_NAME
}};
// Ids below 100 and from 0xFF00 on are the system's and the MDI frame's.
constexpr bool IdsAreValid() {
  for (size_t i = 0; i < CommandCount; ++i) {
    if (Ids[i] < 100 || Ids[i] >= 0xFF00) return false;
    for (size_t j = 0; j < i; ++j)
      if (Ids[i] == Ids[j]) return false;
  }
  return true;
}
static_assert(IdsAreValid(), "every command needs its own id from 100 to 0xFEFF");
}  // namespace commandkeys

// The id a WM_COMMAND carries for the command.
constexpr uint16_t CommandId(TCommand c) { return commandkeys::Ids.at(static_cast<size_t>(c)); }
// The command of that id, or TCommand::None.
constexpr TCommand CommandOfId(unsigned id) {
  for (size_t i = 0; i < CommandCount; ++i)
    if (commandkeys::Ids[i] == id) return static_cast<TCommand>(i);
  return TCommand::None;
}
// The command of that name, or TCommand::None.
constexpr TCommand FindCommand(std::wstring_view name) {
  for (size_t i = 0; i < CommandCount; ++i)
    if (commandkeys::Names[i] == name) return static_cast<TCommand>(i);
  return TCommand::None;
}

struct TCommandInfo {
  TCommand Id;
  const wchar_t* Name;
  int Caption;  // string id; 0 for a command without caption
  uint16_t ShortCut;
  int Tag;
};

extern const std::array<TCommandInfo, CommandCount> CommandTable;

inline const TCommandInfo& CommandInfo(TCommand c) { return CommandTable.at(static_cast<size_t>(c)); }
// The caption's text (empty without one).
String CommandCaption(TCommand c);
// A caption as a hint says it: without "&" accelerator marks ("&&" stands for
// one "&") and without a trailing ":" or "...".
String CaptionToHint(const String& caption);

// Where the keyboard focus is, as far as the commands care.
enum class TCommandFocus : uint8_t {
  Other,         // anywhere else (a toolbar box, the inspector, no window of ours)
  HexEdit,       // the active document's hex edit
  ChecksumList,  // the list of the checksum panel
};

// Bits of TCommandState::ArrayNavigation: what the data inspector's selected
// row can step to.
constexpr uint8_t anFirst = 1, anPrevious = 2, anNext = 4, anLast = 8;

// What the rules look at. The Document fields describe the active MDI child
// when it is a document window (DocumentActive) and are ignored otherwise.
struct TCommandState {
  int MDIChildCount = 0;        // document windows and other MDI children (statistics)
  int DocumentCount = 0;        // open document windows
  bool DocumentActive = false;  // the active MDI child is a document window
  TCommandFocus Focus = TCommandFocus::Other;

  TDocumentKind Kind = dkFile;
  int64_t SelLength = 0;
  bool ReadOnly = false;
  bool Resizable = true;  // the hex edit's AllowStreamResize
  bool Modified = false;
  bool CanRedo = false;  // an undone step can be applied again
  bool CanPasteInsert = false;
  bool CanPasteOverwrite = false;
  bool FitRows = false;
  int Charset = 0;
  TOffsetBase OffsetBase = obHex;
  TVisibleColumns VisibleColumns = vcHexAndText;
  int ByteGroupSize = 1;

  int ChecksumRowsSelected = 0;
  bool CanFindDifference = false;
  uint8_t ArrayNavigation = 0;
  bool ToolbarsLocked = false;
};

// Commands that have no handler at all: present in their menus and never
// enabled (none today). The main window's handler table marks exactly these
// "not yet" and checks so when it is compiled.
constexpr bool CommandHasNoHandler(TCommand c) {
  (void)c;
  return false;
}
// Keys a command answers to beside the shortcut its menu item shows.
struct TSecondaryShortCut {
  TCommand Command;
  uint16_t ShortCut;
};
inline constexpr TSecondaryShortCut SecondaryShortCuts[] = {{TCommand::EditRedo1, cmdkey::Ctrl | 'Y'}};
// The secondary shortcut of a command, 0 for none.
uint16_t SecondaryShortCut(TCommand c);
bool CommandEnabled(TCommand c, const TCommandState& s);
// The check mark of the tag commands (character set, offset base, visible
// columns, byte group size), fit rows and the toolbar lock.
bool CommandChecked(TCommand c, const TCommandState& s);
// The command a key combination runs: among the commands with that shortcut
// the one enabled in this state (the focus makes the shared Ctrl+C and Del
// exclusive); TCommand::None leaves the key to the focused control.
TCommand ShortCutTarget(uint16_t shortCut, const TCommandState& s);

// "Windows (ANSI)", "DOS/IBM-ASCII (OEM)", "Macintosh", "EBCDIC" for 0 to 3,
// empty otherwise (the character-set box's entries).
String GetCharsetName(int index);
// The text "Copy offset" puts on the clipboard: the selection start in the
// offset base, without minimum digit count.
String CopyOffsetText(int64_t selStart, TOffsetBase base, bool lowerCaseHexLetters);
