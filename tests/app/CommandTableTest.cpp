/*
 * Holds the command table to its rules: which commands are enabled or checked in which state of
 * the program, and how shortcuts, names, ids and captions lead to them. StateOf builds a sample
 * state for each column, Digits asks the table about one command in all of them, and the resulting
 * string of ones and zeros is compared with the handwritten row in kRows. The later tests start
 * from the same states and change single fields to reach what the columns leave out, such as redo,
 * array navigation and locked toolbars. Nothing is shared between tests but these constant tables
 * and helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "app/CommandTable.h"
#include "app/EditCommandsStrings.h"

using enum TCommand;

namespace {

// The states of the table's columns.
enum Column { cNone, cUnfocused, cFocused, cSelection, cReadOnly, cFixedSize, cModified, cDiskImage, cOtherChild,
              // Closing the list, cColumns equals the number of states before it, 11, which is
              // also the length of every digit string below. A new state goes in front of it and
              // needs one more digit in all those strings, at the same position.
              cChecksumList, cFitRows, cColumns };

// One active document with the focus outside the hex edit and nothing selected. Character set,
// offset base, columns and group size decide which command of each group is checked: here
// EncodingOEM, OffsetBaseDecimal1, ViewText1 and SetByteGroupSizeTo4, the rows with kDoc as their
// second string.
TCommandState Document() {
  TCommandState s;
  s.MDIChildCount = 1;
  s.DocumentCount = 1;
  s.DocumentActive = true;
  s.CanPasteInsert = true;
  s.CanPasteOverwrite = true;
  s.Charset = 1;
  s.OffsetBase = obDec;
  s.VisibleColumns = vcText;
  s.ByteGroupSize = 4;
  return s;
}

// The states build on each other: focused is the document with the focus in the hex edit,
// selection is focused with 4 bytes selected. Each case then changes what its column is about, so
// a digit that differs from the base column points to that change.
TCommandState StateOf(Column c) {
  TCommandState s = Document();
  TCommandState focused = s;
  focused.Focus = TCommandFocus::HexEdit;
  TCommandState selection = focused;
  selection.SelLength = 4;
  switch (c) {
    // A default state, not Document(): no window is open at all.
    case cNone: return TCommandState{};
    case cUnfocused: return s;
    case cFocused: return focused;
    case cSelection: return selection;
    case cReadOnly:
      selection.ReadOnly = true;
      // Nothing can be pasted into a read-only document, so both flags go off together with the
      // change of mode.
      selection.CanPasteInsert = selection.CanPasteOverwrite = false;
      return selection;
    case cFixedSize:
      selection.Resizable = false;
      // Pasting over existing bytes keeps the size, so CanPasteOverwrite stays on. That is why
      // EditPasteWrite1 has a 1 in this column and EditPasteInsert1 a 0.
      selection.CanPasteInsert = false;
      return selection;
    case cModified: focused.Modified = true; return focused;
    case cDiskImage: focused.Kind = dkDiskImage; return focused;
    case cOtherChild:
      // A statistics window is active: what is known of the document behind it counts for nothing.
      selection.DocumentActive = false;
      // Two windows but still one document. Commands that need any window stay enabled, those that
      // need an active document do not, although focus and selection are still set.
      selection.MDIChildCount = 2;
      return selection;
    case cChecksumList:
      s.Focus = TCommandFocus::ChecksumList;
      s.ChecksumRowsSelected = 2;
      // The hex selection is kept on purpose: with the focus in the list, EditCopy1 must stay
      // disabled in spite of it, leaving the key to ChecksumCopy1.
      s.SelLength = 4;
      return s;
    case cFitRows: focused.FitRows = true; return focused;
    default: return s;
  }
}

// One command with its expected answers; the digit at position n belongs to the column with value
// n.
struct Row {
  TCommand Command;
  const char* Enabled;  // one digit per column
  const char* Checked;  // "" for commands never checked in these states
};

// The patterns that recur in the table. Rows with a rule of their own spell out their digits
// instead.
constexpr const char* kAll = "11111111111";
constexpr const char* kNever = "00000000000";
// Differs from kChild in a single digit, the ninth, for cOtherChild: these commands need the
// active window to be a document, while those of kChild are content with any window.
constexpr const char* kDoc = "01111111011";
constexpr const char* kChild = "01111111111";
// Off in cUnfocused and cChecksumList too, because the hex edit itself must have the focus.
constexpr const char* kFocused = "00111111001";
// Copying and saving a selection change nothing in the document, so read-only and fixed-size ones
// allow them. EditCut1 and EditDelete1 are stricter and have their own digits.
constexpr const char* kSelection = "00011100000";

//                                      none unf foc sel ro fix mod img oth chk fit
const Row kRows[] = {
    {FileNew1, kAll, ""},
    {FileOpen1, kAll, ""},
    {FileSave1, "00000010000", ""},
    {FileSaveAs1, kDoc, ""},
    {FileSaveAll1, kChild, ""},
    {FileCloseAll1, kChild, ""},
    {FilePrint1, kDoc, ""},
    {Exit1, kAll, ""},
    {FileImportAsSRecord, kAll, ""},
    {FileImportAsIntelHex, kAll, ""},
    {FileImportAsETLExtended, kAll, ""},
    {FileExportAsPascal1, kDoc, ""},
    {FileExportAsC1, kDoc, ""},
    {FileExportAsCSharp1, kDoc, ""},
    {FileExportAsJava1, kDoc, ""},
    {FileExportAsVBNET1, kDoc, ""},
    {FileExportAsPureBasic1, kDoc, ""},
    {FileExportAsEditView1, kDoc, ""},
    {FileExportAsHTML1, kDoc, ""},
    {FileExportAsRTF1, kDoc, ""},
    {FileExportAsTeX1, kDoc, ""},
    {FileExportAsS19, kDoc, ""},
    {FileExportAsS28, kDoc, ""},
    {FileExportAsS37, kDoc, ""},
    {FileExportAs16BitIntelHex, kDoc, ""},
    {FileExportAs20BitIntelHex, kDoc, ""},
    {FileExportAs32BitIntelHex, kDoc, ""},
    {FileClose1, kChild, ""},
    {FileOpConcat1, kAll, ""},
    {FileOpSplit1, kAll, ""},
    {FileOpShredder1, kAll, ""},
    {FileExportAsRawData1, kDoc, ""},
    {FileExportAsHexValues1, kDoc, ""},
    {FileExportAsDecodedText1, kDoc, ""},
    {FileSaveSelection1, kSelection, ""},
    {EditUndo1, "00000010000", ""},
    {EditRedo1, kNever, ""},
    {EditCut1, "00010000000", ""},
    {EditCopy1, kSelection, ""},
    {EditPasteInsert1, "00110011001", ""},
    {EditPasteWrite1, "00110111001", ""},
    {EditDelete1, "00010000000", ""},
    {EditSelectAll1, kFocused, ""},
    {EditCopyAsPascal1, kSelection, ""},
    {EditCopyAsC1, kSelection, ""},
    {EditCopyAsCSharp1, kSelection, ""},
    {EditCopyAsJava, kSelection, ""},
    {EditCopyAsVBNET, kSelection, ""},
    {EditCopyAsPureBasic, kSelection, ""},
    {EditCopyAsEditView1, kSelection, ""},
    {EditCopyAsHTML1, kSelection, ""},
    {EditCopyAsRTF1, kSelection, ""},
    {EditCopyAsTeX1, kSelection, ""},
    {EditSelectBlock1, kFocused, ""},
    {EditFillSelection1, "00010100000", ""},
    {EditInsertBytes1, "00110011001", ""},
    {EditCopyOffset1, kDoc, ""},
    {SearchGoto1, kDoc, ""},
    {SearchFind1, kDoc, ""},
    {SearchFindAgain1, kDoc, ""},
    {SearchFindAgainReversed1, kDoc, ""},
    {SearchReplace1, "01110111011", ""},
    {CompareFiles1, kAll, ""},
    {CompareNextDiff1, kNever, ""},
    {ComparePrevDiff1, kNever, ""},
    {ViewActionCharFilter, kAll, ""},
    {EncodingWindowsAnsi1, kDoc, kNever},
    {EncodingOEM, kDoc, kDoc},
    {EncodingMacintosh1, kDoc, kNever},
    {EncodingEBCDIC1, kDoc, kNever},
    {ViewFitRows1, kDoc, "00000000001"},
    {ViewSetBytesPerRow1, "01111111010", ""},
    {ViewRefresh1, kDoc, ""},
    {OffsetBaseHexadecimal1, kDoc, kNever},
    {OffsetBaseDecimal1, kDoc, kDoc},
    {OffsetBaseOctal1, kDoc, kNever},
    {ViewSetOffsetBase1, kDoc, ""},
    {ViewHexAndText1, kDoc, kNever},
    {ViewText1, kDoc, kDoc},
    {ViewHex1, kDoc, kNever},
    {SetByteGroupSizeTo1, kDoc, kNever},
    {SetByteGroupSizeTo2, kDoc, kNever},
    {SetByteGroupSizeTo4, kDoc, kDoc},
    {SetByteGroupSizeTo8, kDoc, kNever},
    {SetByteGroupSizeTo16, kDoc, kNever},
    {ViewSetEncoding1, kDoc, ""},
    {HelpFindUpdates1, kAll, ""},
    {WindowTileVertically1, kChild, ""},
    {ExtrasOpenRAM1, kAll, ""},
    {ExtrasOptions1, kAll, ""},
    {HelpInfo1, kAll, ""},
    {AnalyseStatistics1, kChild, ""},
    {AnalyseDataStructure1, kDoc, ""},
    {WindowTileHorizontally1, kChild, ""},
    {WindowCascade1, kChild, ""},
    {ExtrasOpenDisk1, kAll, ""},
    {AnalyseChecksum1, kDoc, ""},
    {ExtrasOpenDiskImage1, kAll, ""},
    {CloneDisk1, kAll, ""},
    {ActivateMDIChild1, kAll, ""},
    {ActivateMDIChild2, kAll, ""},
    {ActivateMDIChild3, kAll, ""},
    {ActivateMDIChild4, kAll, ""},
    {ActivateMDIChild5, kAll, ""},
    {ActivateMDIChild6, kAll, ""},
    {ActivateMDIChild7, kAll, ""},
    {ActivateMDIChild8, kAll, ""},
    {ActivateMDIChild9, kAll, ""},
    {ActivateMDIChild10, kAll, ""},
    {HelpDonate1, kAll, ""},
    {ChecksumCopy1, "00000000010", ""},
    {ChecksumCopyDetailed1, "00000000010", ""},
    {ChecksumDelete1, "00000000010", ""},
    {DriveFirstSector1, "00000001000", ""},
    {DrivePrevSector1, "00000001000", ""},
    {DriveNextSector1, "00000001000", ""},
    {DriveLastSector1, "00000001000", ""},
    {DriveSetSectorPosition1, "00000001000", ""},
    {DriveSetSectorSize1, "00000001000", ""},
    {ViewSetBytesPerRow2, kDoc, ""},
    {ToggleToolbarVisibility1, kAll, ""},
    {DataInspectorOptions1, kAll, ""},
    {ToolbarsCustomize1, kAll, ""},
    {ToolbarsLock1, kAll, kNever},
    {DataInspectorFirstArrayItem1, kNever, ""},
    {DataInspectorPrevArrayItem1, kNever, ""},
    {DataInspectorNextArrayItem1, kNever, ""},
    {DataInspectorLastArrayItem1, kNever, ""},
};

// Asks for one command in every column, in enum order, so the result lines up with the strings in
// kRows. For FileSave1 with checked false it is "00000010000", the 1 standing at position 6,
// cModified.
String Digits(TCommand c, bool checked) {
  String s;
  for (int col = 0; col < cColumns; ++col) {
    TCommandState state = StateOf(static_cast<Column>(col));
    s += (checked ? CommandChecked(c, state) : CommandEnabled(c, state)) ? L'1' : L'0';
  }
  return s;
}

// Converts character by character, which is enough for the plain digits it is given.
String Widen(const char* s) { return String(s, s + std::strlen(s)); }

}  // namespace

TEST(CommandTable, EveryCommandIsEnabledAndCheckedAsItsRuleSays) {
  // Catches a command listed twice at the insertion, and one without a row by the final comparison
  // with CommandCount. A new command therefore needs a row in kRows before this test passes.
  std::set<TCommand> seen;
  for (const Row& r : kRows) {
    const wchar_t* name = CommandInfo(r.Command).Name;
    EXPECT_TRUE(seen.insert(r.Command).second) << name;
    EXPECT_EQ(Digits(r.Command, false), Widen(r.Enabled)) << name;
    // An empty string is compared as kNever, so a command that is never checked is still tested in
    // all columns.
    EXPECT_EQ(Digits(r.Command, true), *r.Checked ? Widen(r.Checked) : Widen(kNever)) << name;
  }
  EXPECT_EQ(seen.size(), CommandCount);
}

// Covers fields that the column states leave at their defaults, which is why these commands have
// kNever rows in the table.
TEST(CommandTable, PanelStatesDriveTheirCommands) {
  TCommandState s = StateOf(cUnfocused);
  s.CanFindDifference = true;
  EXPECT_TRUE(CommandEnabled(CompareNextDiff1, s));
  EXPECT_TRUE(CommandEnabled(ComparePrevDiff1, s));
  const std::pair<uint8_t, TCommand> arrays[] = {{anFirst, DataInspectorFirstArrayItem1},
                                                 {anPrevious, DataInspectorPrevArrayItem1},
                                                 {anNext, DataInspectorNextArrayItem1},
                                                 {anLast, DataInspectorLastArrayItem1}};
  // Sets one navigation bit at a time and asks all four commands, so a bit that enabled a
  // neighbour's command as well would show up.
  for (auto [bit, command] : arrays) {
    s.ArrayNavigation = bit;
    for (auto [otherBit, other] : arrays) EXPECT_EQ(CommandEnabled(other, s), other == command) << int(bit);
  }
  s.ToolbarsLocked = true;
  EXPECT_TRUE(CommandChecked(ToolbarsLock1, s));
  // The lock mark does not depend on a document: it shows with no window open, too.
  EXPECT_TRUE(CommandChecked(ToolbarsLock1, TCommandState{.ToolbarsLocked = true}));
  // The checksum list with no row selected: only "Copy with details" stays.
  TCommandState list = StateOf(cChecksumList);
  list.ChecksumRowsSelected = 0;
  EXPECT_FALSE(CommandEnabled(ChecksumCopy1, list));
  EXPECT_FALSE(CommandEnabled(ChecksumDelete1, list));
  EXPECT_TRUE(CommandEnabled(ChecksumCopyDetailed1, list));
  // Process memory and files have no sectors to step through.
  for (auto kind : {dkFile, dkProcessMemory, dkDisk}) {
    // Starts from the focused document and varies nothing but the kind. A real disk enables the
    // sector commands just as the disk image of the cDiskImage column does.
    TCommandState d = StateOf(cFocused);
    d.Kind = kind;
    EXPECT_EQ(CommandEnabled(DriveNextSector1, d), kind == dkDisk);
  }
}

// Ctrl+C and Del each belong to two commands, and ShortCutTarget returns the one that is enabled
// in the given state, or None if neither is. Ctrl+C thus means EditCopy1 with a hex selection and
// ChecksumCopy1 in the checksum list.
TEST(CommandTable, TheFocusDecidesSharedShortcuts) {
  const uint16_t ctrlC = cmdkey::Ctrl | 'C', del = cmdkey::Del, altIns = cmdkey::Alt | cmdkey::Ins;
  struct Case {
    uint16_t Key;
    Column State;
    TCommand Target;
  };
  // The last case guards the key value 0, which means "no shortcut": it must not find a command
  // that merely has none.
  const Case cases[] = {
      {ctrlC, cSelection, EditCopy1},
      {ctrlC, cFocused, None},  // nothing selected: the key goes to the hex edit
      {ctrlC, cChecksumList, ChecksumCopy1},
      {ctrlC, cUnfocused, None},  // a toolbar box has the focus
      {ctrlC, cOtherChild, None},
      {del, cSelection, EditDelete1},
      {del, cReadOnly, None},
      {del, cFixedSize, None},
      {del, cChecksumList, ChecksumDelete1},
      {del, cUnfocused, None},
      {altIns, cUnfocused, EditCopyOffset1},
      {altIns, cNone, None},
      {cmdkey::Ctrl | 'N', cNone, FileNew1},
      {cmdkey::F3, cUnfocused, SearchFindAgain1},
      {cmdkey::Shift | cmdkey::F3, cUnfocused, SearchFindAgainReversed1},
      {0, cSelection, None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortCutTarget(c.Key, StateOf(c.State)), c.Target) << c.Key << " in state " << c.State;
}

// Redo: enabled in the hex edit while an undone step waits, by its own key
// and by Ctrl+Y.
TEST(CommandTable, RedoIsEnabledExactlyWhenThereIsSomethingToRedo) {
  const uint16_t shiftCtrlZ = cmdkey::Shift | cmdkey::Ctrl | 'Z', ctrlY = cmdkey::Ctrl | 'Y';
  EXPECT_EQ(CommandInfo(EditRedo1).ShortCut, shiftCtrlZ);
  EXPECT_EQ(SecondaryShortCut(EditRedo1), ctrlY);
  EXPECT_EQ(SecondaryShortCut(EditUndo1), 0);
  // CanRedo alone is not enough. With the focus elsewhere, another window active or no document
  // open the command stays disabled, and then neither of its two keys may lead to it.
  struct Case {
    Column State;
    bool CanRedo, Enabled;
  } cases[] = {
      {cFocused, true, true},    {cFocused, false, false},   {cSelection, true, true},
      {cUnfocused, true, false}, {cOtherChild, true, false}, {cNone, true, false},
  };
  for (const Case& c : cases) {
    TCommandState s = StateOf(c.State);
    s.CanRedo = c.CanRedo;
    EXPECT_EQ(CommandEnabled(EditRedo1, s), c.Enabled) << c.State << " " << c.CanRedo;
    for (uint16_t key : {shiftCtrlZ, ctrlY})
      EXPECT_EQ(ShortCutTarget(key, s), c.Enabled ? EditRedo1 : None) << key << " in state " << c.State;
  }
}

// Makes sure that a key never has two possible targets, since ShortCutTarget can return just one.
TEST(CommandTable, NoStateEnablesTwoCommandsOfOneShortcut) {
  std::map<uint16_t, std::vector<TCommand>> byKey;
  for (const TCommandInfo& info : CommandTable) {
    // Commands without a shortcut hold 0 and are left out, or they would all seem to share one
    // key. Secondary keys go into the same map, so a clash between a first and a second shortcut
    // is found as well.
    if (info.ShortCut) byKey[info.ShortCut].push_back(info.Id);
    if (const uint16_t second = SecondaryShortCut(info.Id)) byKey[second].push_back(info.Id);
  }
  // Only Ctrl+C and Del are shared.
  for (const auto& [key, commands] : byKey)
    EXPECT_EQ(commands.size(), key == (cmdkey::Ctrl | 'C') || key == cmdkey::Del ? 2u : 1u) << key;
  for (int col = 0; col < cColumns; ++col) {
    TCommandState s = StateOf(static_cast<Column>(col));
    // The focus is tried separately from the column, giving 33 combinations. They include ones
    // StateOf never builds, such as the hex edit focused while checksum rows are still selected,
    // where Ctrl+C could have two takers.
    for (TCommandFocus focus : {TCommandFocus::Other, TCommandFocus::HexEdit, TCommandFocus::ChecksumList}) {
      s.Focus = focus;
      for (const auto& [key, commands] : byKey) {
        int enabled = 0;
        // Each true adds one, so the sum is the number of commands this key could start in the
        // state.
        for (TCommand c : commands) enabled += CommandEnabled(c, s);
        EXPECT_LE(enabled, 1) << key << " in state " << col;
      }
    }
  }
}

// Names must be unique for FindCommand to lead from each one back to its own command. An unknown
// name gives None.
TEST(CommandTable, NamesCaptionsAndTags) {
  std::set<String> names;
  for (const TCommandInfo& info : CommandTable) {
    EXPECT_TRUE(names.insert(info.Name).second) << info.Name;
    EXPECT_EQ(FindCommand(info.Name), info.Id);
    // The range comparison relies on the ten ActivateMDIChild commands standing next to each other
    // in the enum. Like the toolbar toggle they have no fixed caption, and all other commands must
    // have one.
    const bool captionless = info.Id == ToggleToolbarVisibility1 ||
                             (info.Id >= ActivateMDIChild1 && info.Id <= ActivateMDIChild10);
    EXPECT_EQ(CommandCaption(info.Id).empty(), captionless) << info.Name;
  }
  EXPECT_EQ(FindCommand(L"NoSuchCommand1"), None);
  EXPECT_EQ(CommandCaption(EditCopyOffset1), L"Copy &offset");
  EXPECT_EQ(CommandCaption(ChecksumDelete1), L"&Delete");
  // Tag carries the value that tells apart commands of one family: the window number, the group
  // size, or the columns to show.
  EXPECT_EQ(CommandInfo(FileExportAsS37).Tag, 3);
  EXPECT_EQ(CommandInfo(ActivateMDIChild10).Tag, 10);
  EXPECT_EQ(CommandInfo(ActivateMDIChild10).ShortCut, cmdkey::Alt | '0');
  EXPECT_EQ(CommandInfo(SetByteGroupSizeTo16).Tag, 16);
  EXPECT_EQ(CommandInfo(ViewHex1).Tag, vcHex);
}

// Marks are resolved from left to right: in "&&&Both..." the first two give a literal "&" and the
// third marks the B, which leaves "&Both". A lone "&" at the end stays, and of two colons just the
// last one goes.
TEST(CommandTable, AHintIsTheCaptionWithoutMarksColonOrDots) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"&First array item", L"First array item"}, {L"Save &as...", L"Save as"},
      {L"Byte &order:", L"Byte order"},           {L"Copy && paste", L"Copy & paste"},
      {L"&&&Both...", L"&Both"},                  {L"Ends with &", L"Ends with &"},
      {L"", L""},                                  {L"Two::", L"Two:"}};
  for (auto [caption, hint] : cases) EXPECT_EQ(CaptionToHint(caption), hint) << StringToUtf8(caption);
}

// The ids other programs post stay those the commands have always had,
// wherever a command stands in the list; every id finds its command back.
TEST(CommandTable, CommandIdsStayWithTheirCommands) {
  const std::pair<TCommand, int> kept[] = {
      {FileNew1, 100},        {FileOpen1, 101},         {FileSave1, 102},        {FileSaveAs1, 103},
      {FileClose1, 127},      {FileSaveSelection1, 134}, {EditUndo1, 135},       {EditSelectAll1, 142},
      {SearchFind1, 158},     {ViewRefresh1, 172},      {ActivateMDIChild1, 199}, {ActivateMDIChild10, 208},
      {ToolbarsLock1, 223},   {DataInspectorLastArrayItem1, 227}};
  for (auto [command, id] : kept) {
    EXPECT_EQ(CommandId(command), id) << CommandInfo(command).Name;
    EXPECT_EQ(CommandOfId(id), command) << id;
  }
  for (const TCommandInfo& info : CommandTable) EXPECT_EQ(CommandOfId(CommandId(info.Id)), info.Id) << info.Name;
  // 99 and 228 lie directly beside the lowest and highest ids pinned above, 100 and 227. Ids
  // outside must give None, as they arrive from other programs.
  for (unsigned id : {0u, 99u, 228u, 0xFF00u, 0xFFFFu}) EXPECT_EQ(CommandOfId(id), None) << id;
}

TEST(CommandTable, CharsetNamesAndTheCopiedOffset) {
  // The index is the character set number also used in TCommandState, so Charset 1 in Document()
  // is the OEM set. A number outside 0 to 3, negative ones included, gives an empty name.
  EXPECT_EQ(GetCharsetName(0), L"Windows (ANSI)");
  EXPECT_EQ(GetCharsetName(1), L"DOS/IBM-ASCII (OEM)");
  EXPECT_EQ(GetCharsetName(2), L"Macintosh");
  EXPECT_EQ(GetCharsetName(3), L"EBCDIC");
  EXPECT_EQ(GetCharsetName(4), L"");
  EXPECT_EQ(GetCharsetName(-1), L"");

  struct Case {
    int64_t Offset;
    TOffsetBase Base;
    bool Lower;
    const wchar_t* Text;
  };
  // The copied text is bare digits without prefix or padding: 8 in octal is "10", and 0xABC is
  // "ABC" or "abc" depending on Lower. The largest 64-bit offset must come out whole.
  const Case cases[] = {{0, obHex, false, L"0"},        {0xABC, obHex, false, L"ABC"},
                        {0xABC, obHex, true, L"abc"},    {4660, obDec, false, L"4660"},
                        {8, obOct, false, L"10"},        {0x7FFFFFFFFFFFFFFF, obHex, false, L"7FFFFFFFFFFFFFFF"}};
  for (const Case& c : cases) EXPECT_EQ(CopyOffsetText(c.Offset, c.Base, c.Lower), c.Text) << c.Offset;
}
