/*
 * Builds the command table from KOV_COMMANDS and answers questions about a command from that table
 * and a TCommandState passed in, keeping no changing state of its own. CommandEnabled reduces the
 * snapshot to a few conditions and picks one per command, while CommandChecked mostly compares the
 * snapshot with the entry's tag. ShortCutTarget walks the table and asks CommandEnabled, so keys
 * and menu items follow the same rules. The caption functions turn string ids into plain text.
 */
#include "app/CommandTable.h"

#include "app/AppStrings.h"
#include "app/EditCommandsStrings.h"
#include "hexedit/XmHexEditText.h"

// Both this table and TCommand expand KOV_COMMANDS, so entry i belongs to enumerator i.
// CommandInfo depends on that when it indexes by the enum value.
const std::array<TCommandInfo, CommandCount> CommandTable = {{
#define KOV_COMMAND_INFO(name, id, caption, shortCut, tag) \
  {TCommand::name, L## #name, caption, static_cast<uint16_t>(shortCut), tag},
    KOV_COMMANDS(KOV_COMMAND_INFO)
#undef KOV_COMMAND_INFO
}};

String CommandCaption(TCommand c) {
  const int id = CommandInfo(c).Caption;
  // Id 0 means no caption, as with ActivateMDIChild1, and must not reach LoadStr.
  return id ? LoadStr(id) : String();
}

// A command without a case falls through to the default and is enabled in every state, so a new
// command that depends on a document or a selection needs its own case.
bool CommandEnabled(TCommand c, const TCommandState& s) {
  using enum TCommand;
  if (CommandHasNoHandler(c)) return false;
  const bool doc = s.DocumentActive;
  // Each condition includes the one before: selection implies focused, and focused implies doc.
  // The document fields therefore count only while a document window is active.
  const bool focused = doc && s.Focus == TCommandFocus::HexEdit;
  const bool selection = focused && s.SelLength > 0;
  const bool writable = doc && !s.ReadOnly;
  const bool resizable = doc && s.Resizable;
  const bool drive = doc && (s.Kind == dkDisk || s.Kind == dkDiskImage);
  const bool checksumList = s.Focus == TCommandFocus::ChecksumList;
  const bool anyChild = s.MDIChildCount > 0;
  const bool anyDocument = s.DocumentCount > 0;
  switch (c) {
    case FileSave1: return doc && s.Modified;
    case FileSaveAs1: return doc;
    case FileSaveAll1: return anyDocument;
    case FileCloseAll1: return anyChild;
    case FilePrint1: return doc;
    case FileExportAsPascal1: case FileExportAsC1: case FileExportAsCSharp1: case FileExportAsJava1:
    case FileExportAsVBNET1: case FileExportAsPureBasic1: case FileExportAsEditView1: case FileExportAsHTML1:
    case FileExportAsRTF1: case FileExportAsTeX1: case FileExportAsS19: case FileExportAsS28:
    case FileExportAsS37: case FileExportAs16BitIntelHex: case FileExportAs20BitIntelHex:
    case FileExportAs32BitIntelHex: case FileExportAsRawData1: case FileExportAsHexValues1:
    case FileExportAsDecodedText1:
      return doc;
    // Asks for any MDI child, not a document, because a statistics window can be closed too.
    case FileClose1: return anyChild;
    case FileSaveSelection1: return selection;

    // The editing commands need the focus in the hex edit. While a toolbar box has it they are
    // disabled, and ShortCutTarget leaves keys such as Ctrl+Z to that box.
    case EditUndo1: return focused && s.Modified;
    case EditRedo1: return focused && s.CanRedo;
    case EditCut1: return selection && writable && resizable;
    case EditCopy1: return selection;
    case EditPasteInsert1: return focused && s.CanPasteInsert;
    case EditPasteWrite1: return focused && s.CanPasteOverwrite;
    case EditDelete1: return selection && writable && resizable;
    case EditSelectAll1: return focused;
    case EditCopyAsPascal1: case EditCopyAsC1: case EditCopyAsCSharp1: case EditCopyAsJava:
    case EditCopyAsVBNET: case EditCopyAsPureBasic: case EditCopyAsEditView1: case EditCopyAsHTML1:
    case EditCopyAsRTF1: case EditCopyAsTeX1:
      return selection;
    case EditSelectBlock1: return focused;
    // Unlike cut and delete, this does not ask for Resizable.
    case EditFillSelection1: return selection && writable;
    case EditInsertBytes1: return focused && writable && resizable;
    case EditCopyOffset1: return doc;

    case SearchGoto1: case SearchFind1: case SearchFindAgain1: case SearchFindAgainReversed1: return doc;
    case SearchReplace1: return writable;
    case CompareNextDiff1: case ComparePrevDiff1: return s.CanFindDifference;

    case EncodingWindowsAnsi1: case EncodingOEM: case EncodingMacintosh1: case EncodingEBCDIC1:
    case ViewFitRows1: case ViewRefresh1:
    case OffsetBaseHexadecimal1: case OffsetBaseDecimal1: case OffsetBaseOctal1: case ViewSetOffsetBase1:
    case ViewHexAndText1: case ViewText1: case ViewHex1:
    case SetByteGroupSizeTo1: case SetByteGroupSizeTo2: case SetByteGroupSizeTo4: case SetByteGroupSizeTo8:
    case SetByteGroupSizeTo16: case ViewSetEncoding1:
      return doc;
    // The bytes-per-row box takes a value only while the rows do not follow the window.
    case ViewSetBytesPerRow1: return doc && !s.FitRows;

    case WindowTileVertically1: case WindowTileHorizontally1: case WindowCascade1: return anyChild;
    case AnalyseStatistics1: return anyDocument;
    case AnalyseDataStructure1: return doc;
    case AnalyseChecksum1: return doc;

    // Ctrl+C and Del belong to the checksum list only while it has the focus.
    case ChecksumCopy1: case ChecksumDelete1: return checksumList && s.ChecksumRowsSelected > 0;
    case ChecksumCopyDetailed1: return checksumList;
    case DriveFirstSector1: case DrivePrevSector1: case DriveNextSector1: case DriveLastSector1:
    case DriveSetSectorPosition1: case DriveSetSectorSize1:
      return drive;
    case ViewSetBytesPerRow2: return doc;
    // Each command tests one bit. With ArrayNavigation 12 (4 + 8), next and last are enabled,
    // first and previous are not.
    case DataInspectorFirstArrayItem1: return (s.ArrayNavigation & anFirst) != 0;
    case DataInspectorPrevArrayItem1: return (s.ArrayNavigation & anPrevious) != 0;
    case DataInspectorNextArrayItem1: return (s.ArrayNavigation & anNext) != 0;
    case DataInspectorLastArrayItem1: return (s.ArrayNavigation & anLast) != 0;

    default:
      // New, open, exit, imports, file tools, compare, options, about,
      // updates, open disk/image/memory, clone, window keys, donate, the
      // toolbar menu and lock, the inspector's options, the character
      // filter (without a document it sets the filter new ones take).
      return true;
  }
}

bool CommandChecked(TCommand c, const TCommandState& s) {
  using enum TCommand;
  switch (c) {
    case ToolbarsLock1: return s.ToolbarsLocked;
    default: break;
  }
  // The lock is answered above because it does not depend on a document. The remaining marks
  // describe the active document and are all off without one.
  if (!s.DocumentActive) return false;
  // The tag is the value the command stands for: with ByteGroupSize 4 only SetByteGroupSizeTo4 is
  // checked. The command must not be None here, since CommandInfo's at() throws for it.
  const int tag = CommandInfo(c).Tag;
  switch (c) {
    case EncodingWindowsAnsi1: case EncodingOEM: case EncodingMacintosh1: case EncodingEBCDIC1:
      return s.Charset == tag;
    case OffsetBaseHexadecimal1: case OffsetBaseDecimal1: case OffsetBaseOctal1:
      return s.OffsetBase == tag;
    case ViewHexAndText1: case ViewText1: case ViewHex1:
      return s.VisibleColumns == tag;
    case SetByteGroupSizeTo1: case SetByteGroupSizeTo2: case SetByteGroupSizeTo4: case SetByteGroupSizeTo8:
    case SetByteGroupSizeTo16:
      return s.ByteGroupSize == tag;
    case ViewFitRows1: return s.FitRows;
    default: return false;
  }
}

uint16_t SecondaryShortCut(TCommand c) {
  for (const TSecondaryShortCut& k : SecondaryShortCuts)
    if (k.Command == c) return k.ShortCut;
  return 0;
}

TCommand ShortCutTarget(uint16_t shortCut, const TCommandState& s) {
  // Zero means "no shortcut" in the table and in SecondaryShortCut, so without this test it would
  // match the first enabled command lacking one.
  if (shortCut == 0) return TCommand::None;
  // Table order decides if several matches are enabled. For Ctrl+C with the focus in the checksum
  // list, EditCopy1 matches but is disabled, so the search goes on to ChecksumCopy1. Ctrl+Y finds
  // EditRedo1 through its secondary shortcut.
  for (const TCommandInfo& info : CommandTable)
    if ((info.ShortCut == shortCut || SecondaryShortCut(info.Id) == shortCut) && CommandEnabled(info.Id, s))
      return info.Id;
  return TCommand::None;
}

String GetCharsetName(int index) {
  static constexpr TCommand kCharsets[] = {TCommand::EncodingWindowsAnsi1, TCommand::EncodingOEM,
                                           TCommand::EncodingMacintosh1, TCommand::EncodingEBCDIC1};
  // The array order follows the tags 0 to 3 of these commands; a further character set must extend
  // both the array and this bound.
  if (index < 0 || index > 3) return {};
  return CaptionToHint(CommandCaption(kCharsets[index]));
}

String CaptionToHint(const String& caption) {
  String text;
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skips the mark and copies the character after it, so "Save &As..." becomes "Save As..." here
    // and "Save As" below. A lone "&" at the very end is kept.
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;  // "&&" stands for one "&"
    text += caption[i];
  }
  // Only one ending is removed: "Size:..." would become "Size:".
  if (text.size() >= 3 && text.compare(text.size() - 3, 3, L"...") == 0)
    text.resize(text.size() - 3);
  else if (!text.empty() && text.back() == L':')
    text.pop_back();
  return text;
}

String CopyOffsetText(int64_t selStart, TOffsetBase base, bool lowerCaseHexLetters) {
  TXmHexTextFormats formats;
  formats.LowerCaseHexLetters = lowerCaseHexLetters;
  return formats.FormatOffset(selStart, base, 0);
}
