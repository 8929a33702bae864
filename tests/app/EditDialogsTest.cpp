// The go-to, select-block, bytes-per-row and sector-size dialogs on a real
// hex edit, driven through their controls while they are shown.
#include "EditDialogsTestFixture.h"

#include <cstdio>

#include "app/BytesPerRow.h"
#include "app/CommandTable.h"
#include "app/EditCommandsStrings.h"
#include "app/EditDialogRules.h"
#include "app/GotoOffset.h"
#include "app/SectorSize.h"
#include "app/SelectBlock.h"
#include "gui/ActnList.h"
#include "rtl/FreshProcess.h"
#include "document/DocumentStrings.h"
#include "foundation/FormsStrings.h"

using namespace editdialogstest;

// The portable command table's key codes are the GUI library's.
static_assert(cmdkey::Shift == scShift && cmdkey::Ctrl == scCtrl && cmdkey::Alt == scAlt);
// Compared at compile time, so a key code that differs stops the build.
static_assert(cmdkey::Ins == VK_INSERT && cmdkey::Del == VK_DELETE && cmdkey::Home == VK_HOME &&
              cmdkey::End == VK_END && cmdkey::Left == VK_LEFT && cmdkey::Up == VK_UP &&
              cmdkey::Right == VK_RIGHT && cmdkey::Down == VK_DOWN && cmdkey::F3 == VK_F3 &&
              cmdkey::F4 == VK_F4 && cmdkey::F5 == VK_F5 && cmdkey::F6 == VK_F6);


namespace {

// The offset goes into the message as given, so callers must write it in the base and letter case
// the dialog is expected to show.
String FileDoesNotContain(const wchar_t* offset) { return Format(LoadStr(SOffsetNotInFile), {String(offset)}); }

}  // namespace

// ---------------------------------------------------------------------------
// Go to

TEST_F(EditDialogs, GotoMovesTheCaretOrRefusesTargetsPastTheEnd) {
  struct Case {
    TOffsetBase Base;
    TGotoRelation Relation;
    int64_t Caret;
    const wchar_t* Text;
    int64_t Expected;  // the caret afterwards
    String Message;    // "" when the dialog closes
  };
  // With 256 bytes, hex 10 from the end is 255 - 16 = 0xEF. Octal 400 is 256, one more than the
  // 255 steps back to the first byte; that case closes the dialog with success although the caret
  // does not move.
  const Case cases[] = {
      {obHex, grEnd, 0, L"10", 0xEF, L""},
      {obHex, grBegin, 5, L"100", 256, L""},  // behind the last byte
      {obHex, grBegin, 5, L"101", 5, FileDoesNotContain(L"101")},
      {obDec, grBegin, 5, L"257", 5, FileDoesNotContain(L"257")},
      {obHex, grCurrent, 0x10, L"20", 0x30, L""},
      {obHex, grCurrent, 100, L"7FFFFFFFFFFFFFFF", 100, FileDoesNotContain(L"8000000000000063")},
      {obOct, grEnd, 7, L"400", 7, L""},  // before the first byte: the caret stays
  };
  for (const Case& c : cases) {
    edit_->SetOffsetBase(c.Base);
    edit_->SetSelStart(c.Caret);
    TFormGotoOffset* f = GetFormGotoOffset();
    String seen, radio;
    TScript script;
    // Steps are queued before ExecuteGotoOffset is called, because that call returns only once the
    // dialog is closed. What a step finds is kept in locals and compared afterwards.
    script.Do([&] {
            radio = f->GroupBoxNumberFormat->Base() == c.Base ? L"follows" : L"differs";
            // The relation is used as the item index, so the radio items must stand in the order
            // of the TGotoRelation values.
            f->RadioGroupRelativeOffset->SetItemIndex(c.Relation);
            TypeText(f->NumEditOffset, c.Text);
            ClickButton(f->ButtonOK);
          });
    // A refusal leaves the dialog open behind the message box. The box has to be answered first
    // and the dialog cancelled after it, which is why ExecuteGotoOffset then returns false.
    if (!c.Message.empty()) script.Then(AnswerMessageBox(seen)).Do([&] { ClickButton(f->ButtonCancel); });
    const bool ok = ExecuteGotoOffset(edit_);
    EXPECT_FALSE(script.TimedOut()) << c.Text;
    EXPECT_EQ(ok, c.Message.empty()) << c.Text;
    EXPECT_EQ(seen, c.Message) << c.Text;
    EXPECT_EQ(edit_->SelStart(), c.Expected) << c.Text;
    // The text starts out empty, so this also fails when the first step never ran.
    EXPECT_EQ(radio, L"follows") << c.Text;
  }
  // Refused targets are told in a message box and not by an exception, so the catcher must have
  // nothing.
  EXPECT_TRUE(catcher_.Messages.empty());
}

// G is no hex digit, so OK raises an exception that ends up in the catcher while the dialog stays
// open. The script waits for that message before it types a valid offset, and Enter in the edit
// then acts like OK.
TEST_F(EditDialogs, GotoKeepsTheDialogOpenOnAnInvalidEntry) {
  edit_->SetSelStart(3);
  TFormGotoOffset* f = GetFormGotoOffset();
  TScript script;
  script.Do([&] {
          SaveScreenshot(f->Handle(), L"GotoOffset");
          TypeText(f->NumEditOffset, L"1G");
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return !catcher_.Messages.empty(); })
      .Do([&] {
        EXPECT_TRUE(f->Showing());
        TypeText(f->NumEditOffset, L"20");
        PressKey(f->NumEditOffset, VK_RETURN);
      });
  // Set before the dialog is shown, so the result does not hang on an earlier choice: 20 from the
  // beginning is 0x20, while from the caret at 3 it would be 0x23.
  f->RadioGroupRelativeOffset->SetItemIndex(grBegin);
  EXPECT_TRUE(ExecuteGotoOffset(edit_));
  // Exactly one message shows that the second entry raised none; the assertion also guards the
  // index below.
  ASSERT_EQ(catcher_.Messages.size(), 1u);
  EXPECT_EQ(catcher_.Messages[0], LoadStr(SNumInvalidDigit));
  EXPECT_EQ(edit_->SelStart(), 0x20);
}

// No script is queued here, so a dialog that did appear would have nothing to close it.
TEST_F(EditDialogs, GotoWithoutAHexEditShowsNothing) { EXPECT_FALSE(ExecuteGotoOffset(nullptr)); }

// ---------------------------------------------------------------------------
// Select block

TEST_F(EditDialogs, SelectBlockProposesTheSelectionInTheOffsetBase) {
  // In decimal the selection of 0x10 bytes at 0x20 reads as start 32, length 16 and end 32 + 16 -
  // 1 = 47.
  edit_->SetOffsetBase(obDec);
  edit_->SetSelStart(0x20);
  edit_->SetSelLength(0x10);
  TFormSelectBlock* f = GetFormSelectBlock();
  // The dialog lives as long as the program and keeps the choice of the
  // last time: the end is chosen here.
  f->RadioButtonEndOffset->SetChecked(true);
  String start, end, length;
  bool endChosen = false;
  TScript script;
  script.Do([&] {
    SaveScreenshot(f->Handle(), L"SelectBlock");
    start = f->NumEditStartOffset->GetText();
    end = f->NumEditEndOffset->GetText();
    length = f->NumEditLength->GetText();
    // The choice decides which edit takes input: the chosen one is writable and the other is
    // read-only, as its value is derived.
    endChosen = f->RadioButtonEndOffset->Checked() && !f->NumEditEndOffset->ReadOnly() &&
                f->NumEditLength->ReadOnly() && f->GroupBoxNumberFormat->RadioButtonDec->Checked();
    ClickButton(f->ButtonCancel);
  });
  EXPECT_FALSE(ExecuteSelectBlock(edit_));
  EXPECT_EQ(start, L"32");
  EXPECT_EQ(end, L"47");
  EXPECT_EQ(length, L"16");
  EXPECT_TRUE(endChosen);
  EXPECT_EQ(edit_->SelStart(), 0x20);
  EXPECT_EQ(edit_->SelLength(), 0x10);
}

// What a fresh dialog proposes, in a process of its own: the program keeps
// one select-block dialog for its life, with the choice of the last time,
// so an earlier test's choice would stay.
TEST_F(EditDialogs, SelectBlockFirstProposesTheEndThenKeepsTheLastChoice) {
  rtltest::InAProcessOfItsOwn([&] {
    edit_->SetSelStart(0);
    TFormSelectBlock* f = GetFormSelectBlock();
    bool endProposed = false, lengthKept = false;
    {
      // The block ends this script's life before the second one is made for the next showing.
      TScript script;
      script.Do([&] {
              endProposed = f->RadioButtonEndOffset->Checked() && !f->RadioButtonLength->Checked() &&
                            !f->NumEditEndOffset->ReadOnly() && f->NumEditLength->ReadOnly();
              TypeText(f->NumEditLength, L"4");  // entering the length chooses it
            })
          .Do([&] { ClickButton(f->ButtonCancel); });
      EXPECT_FALSE(ExecuteSelectBlock(edit_));
      EXPECT_FALSE(script.TimedOut());
    }
    TScript script;
    script.Do([&] {
      // The first showing was cancelled, yet its choice of the length is still there: Cancel does
      // not take it back.
      lengthKept = f->RadioButtonLength->Checked() && !f->RadioButtonEndOffset->Checked() &&
                   !f->NumEditLength->ReadOnly() && f->NumEditEndOffset->ReadOnly();
      ClickButton(f->ButtonCancel);
    });
    EXPECT_FALSE(ExecuteSelectBlock(edit_));
    EXPECT_FALSE(script.TimedOut());
    EXPECT_TRUE(endProposed);
    EXPECT_TRUE(lengthKept);
  });
}

TEST_F(EditDialogs, SelectBlockTakesATypedLengthWhenEnterIsPressedInIt) {
  edit_->SetOffsetBase(obHex);
  edit_->SetSelStart(0);
  TFormSelectBlock* f = GetFormSelectBlock();
  TScript script;
  script.Do([&] { TypeText(f->NumEditStartOffset, L"8"); })
      .Do([&] { TypeText(f->NumEditLength, L"4"); })
      .Do([&] {
        EXPECT_TRUE(f->RadioButtonLength->Checked());
        EXPECT_TRUE(f->NumEditEndOffset->ReadOnly());
        // Enter is pressed while the focus is still in the length edit, so the typed length must
        // count without the edit being left first. Start 8 and length 4 select the bytes 8 to 0xB.
        PressKey(f->NumEditLength, VK_RETURN);
      });
  EXPECT_TRUE(ExecuteSelectBlock(edit_));
  EXPECT_EQ(edit_->SelStart(), 8);
  EXPECT_EQ(edit_->SelLength(), 4);
}

TEST_F(EditDialogs, SelectBlockWithTheLengthChosenFollowsALaterStart) {
  edit_->SetSelStart(0);
  TFormSelectBlock* f = GetFormSelectBlock();
  String endShown;
  TScript script;
  // With start 0 a length of 4 gives the end 3. The later start of 40 makes that end stale, and OK
  // has to work it out again from the length: 0x40 + 4 - 1 = 0x43.
  script.Do([&] { TypeText(f->NumEditLength, L"4"); })
      .Do([&] { TypeText(f->NumEditStartOffset, L"40"); })  // leaves the end at 3 until OK
      .Do([&] { ClickButton(f->ButtonOK); });
  EXPECT_TRUE(ExecuteSelectBlock(edit_));
  EXPECT_EQ(edit_->SelStart(), 0x40);
  EXPECT_EQ(edit_->SelLength(), 4);
  // The form outlives its showing, so its edits can still be read after the dialog has closed.
  EXPECT_EQ(f->NumEditEndOffset->GetText(), L"43");
}

TEST_F(EditDialogs, SelectBlockRefusesEmptyAndOutsideBlocksAndClampsOverflow) {
  struct Case {
    const wchar_t* Start;
    const wchar_t* End;     // typed into the end edit (nullptr: type Length)
    const wchar_t* Length;
    String Message;
    const wchar_t* EndAfterLeavingLength;
  };
  // The end F lies before the start 10, which makes the block empty, and 101 is 257, past the 256
  // bytes of the file. In the last case the end is checked as well, since it is derived from the
  // length.
  const Case cases[] = {
      {L"10", L"F", nullptr, LoadStr(SSelectBlockEmpty), nullptr},
      {L"101", L"200", nullptr, FileDoesNotContain(L"101"), nullptr},
      // Start + Length - 1 past Int64 is clamped, never wrapped to a small end.
      {L"7FFFFFFFFFFFFFF0", nullptr, L"7FFFFFFFFFFFFFFF", FileDoesNotContain(L"7FFFFFFFFFFFFFF0"),
       L"7FFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    // With the caret at 2 and nothing selected the dialog proposes the block 2..2. The wait for an
    // end other than "2" below relies on this.
    edit_->SetSelStart(2);
    TFormSelectBlock* f = GetFormSelectBlock();
    String seen, endAfter;
    TScript script;
    script.Do([&] { TypeText(f->NumEditStartOffset, c.Start); });
    if (c.End) {
      script.Do([&] { TypeText(f->NumEditEndOffset, c.End); });
    } else {
      // The end is recalculated when the length edit loses the focus, so the step moves the focus
      // away and waits for the new text before reading it.
      script.Do([&] { TypeText(f->NumEditLength, c.Length); })
          .Do([&] { f->NumEditStartOffset->SetFocus(); })  // leaving the length edit
          .Then([&] { return f->NumEditEndOffset->GetText() != L"2"; })
          .Do([&] { endAfter = f->NumEditEndOffset->GetText(); });
    }
    script.Do([&] { ClickButton(f->ButtonOK); })
        .Then(AnswerMessageBox(seen))
        .Do([&] { ClickButton(f->ButtonCancel); });
    EXPECT_FALSE(ExecuteSelectBlock(edit_)) << c.Start;
    EXPECT_FALSE(script.TimedOut()) << c.Start;
    EXPECT_EQ(seen, c.Message) << c.Start;
    if (c.EndAfterLeavingLength) {
      EXPECT_EQ(endAfter, c.EndAfterLeavingLength);
    }
    // A refused block followed by Cancel must leave the caret and the empty selection as they
    // were.
    EXPECT_EQ(edit_->SelStart(), 2);
    EXPECT_EQ(edit_->SelLength(), 0);
  }
}

// ---------------------------------------------------------------------------
// Bytes per row

TEST_F(EditDialogs, BytesPerRowRefuses4097AndTakes1) {
  // A known count to start from: the dialog must show 8, and the edit must still have 8 after 4097
  // was refused.
  edit_->SetBytesPerRow(8);
  TFormBytesPerRow* f = GetFormBytesPerRow();
  String shown;
  TScript script;
  script.Do([&] {
          SaveScreenshot(f->Handle(), L"BytesPerRow");
          shown = f->NumEditBytesPerRow->GetText();
          TypeText(f->NumEditBytesPerRow, L"4097");
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return !catcher_.Messages.empty(); })
      .Do([&] {
        // The refused entry has changed nothing in the edit, and the dialog is still open to take
        // another one.
        EXPECT_EQ(edit_->BytesPerRow(), 8);
        TypeText(f->NumEditBytesPerRow, L"1");
        ClickButton(f->ButtonOK);
      });
  EXPECT_TRUE(ExecuteBytesPerRow(edit_));
  EXPECT_EQ(shown, L"8");
  ASSERT_EQ(catcher_.Messages.size(), 1u);
  EXPECT_EQ(catcher_.Messages[0], Format(LoadStr(SNumTooLarge), {String(L"4096")}));
  EXPECT_EQ(edit_->BytesPerRow(), 1);
  // Once a fixed count is taken, the edit must not be fitting its rows.
  EXPECT_FALSE(edit_->FitRows());
}

// Freeing the form must also clear the pointer that DialogInstance returns, or the next use would
// get a dead form. The new form is registered in its place, and showing it once proves that it
// works.
TEST_F(EditDialogs, AFreedDialogIsMadeAgainOnItsNextUse) {
  GetFormBytesPerRow()->Free();
  EXPECT_EQ(DialogInstance<TFormBytesPerRow>(), nullptr);
  TFormBytesPerRow* f = GetFormBytesPerRow();
  EXPECT_EQ(DialogInstance<TFormBytesPerRow>(), f);
  TScript script;
  script.Do([&] { ClickButton(f->ButtonCancel); });
  EXPECT_FALSE(ExecuteBytesPerRow(edit_));
}

// ---------------------------------------------------------------------------
// Sector size

namespace {

// Copies the items, so that a list read while the dialog is shown can be compared as a whole after
// it has closed.
std::vector<String> ComboItems(TFormSectorSize* f) {
  std::vector<String> v;
  for (int i = 0; i < f->ComboBoxSectorSize->Items().Count(); ++i) v.push_back(f->ComboBoxSectorSize->Items()[i]);
  return v;
}

}  // namespace

// Showing the dialog fills an empty history with the five presets, even when it is left with
// Escape. The default size picks the preset shown at first, and the typed 1024 reaches neither the
// history nor the default.
TEST_F(EditDialogs, SectorSizeEscapeChoosesNothing) {
  std::vector<TSectorSizeHistoryEntry> history;
  int defaultSize = 2048;
  TFormSectorSize* f = GetFormSectorSize();
  String selected;
  TScript script;
  script.Do([&] {
    SaveScreenshot(f->Handle(), L"SectorSize");
    selected = f->ComboBoxSectorSize->GetText();
    TypeText(f->ComboBoxSectorSize, L"1024");
    PressKey(f->ComboBoxSectorSize, VK_ESCAPE);
  });
  EXPECT_FALSE(ExecuteSectorSize(history, defaultSize));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(selected, L"2048 (CD/DVD)");
  EXPECT_EQ(defaultSize, 2048);
  EXPECT_EQ(history.size(), 5u);  // the presets, nothing typed
  for (const auto& e : history) EXPECT_FALSE(e.UserDefined);
}

TEST_F(EditDialogs, SectorSizeRefusesBadSizesAndKeepsATypedOne) {
  std::vector<TSectorSizeHistoryEntry> history;
  int defaultSize = 512;
  TFormSectorSize* f = GetFormSectorSize();
  TScript script;
  // Each refused text adds three steps to the same script. They run after this loop has ended, so
  // bad is captured by value.
  for (const wchar_t* bad : {L"3000000000", L"0", L"abc"}) {
    script.Do([&f, bad] {
            TypeText(f->ComboBoxSectorSize, bad);
            ClickButton(f->ButtonOK);
          })
        .Then([&] { return !catcher_.Messages.empty(); })
        .Do([&, bad] {
          EXPECT_TRUE(f->Showing()) << bad;
          EXPECT_EQ(catcher_.Messages, (std::vector<String>{LoadStr(SSectorSizeRange)})) << bad;
          // Without this the wait for the next refused text would be met at once by the old
          // message.
          catcher_.Messages.clear();
        });
  }
  script.Do([&] {
    // None of the refused texts may have left a size behind.
    EXPECT_EQ(f->SelectedSectorSize, 0);
    // The number at the front gives the size, and the whole text is kept as the label of the new
    // entry.
    TypeText(f->ComboBoxSectorSize, L"1024 my disk");
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteSectorSize(history, defaultSize));
  EXPECT_EQ(f->SelectedSectorSize, 1024);
  EXPECT_EQ(defaultSize, 1024);
  ASSERT_EQ(history.size(), 6u);
  // Entries are ordered by size, so 1024 lands at index 2, behind 256 and 512. The last field
  // marks it as typed by the user.
  EXPECT_EQ(history[2], (TSectorSizeHistoryEntry{L"1024 my disk", 1024, true}));

  // Shown again: between the 512 and 2048 presets, and chosen as the default.
  std::vector<String> items;
  String chosen;
  TScript again;
  // The same history and default are passed again, so this showing proves that the typed entry is
  // offered and preselected. Typing the bare 512 then adds a second entry of a size that a preset
  // already has.
  again.Do([&] {
    items = ComboItems(f);
    chosen = f->ComboBoxSectorSize->GetText();
    TypeText(f->ComboBoxSectorSize, L"512");
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteSectorSize(history, defaultSize));
  EXPECT_EQ(items, (std::vector<String>{L"256 (some old floppy disks)", L"512 (hard disks/floppy disks)",
                                        L"1024 my disk", L"2048 (CD/DVD)", L"2352 (RAW-CD/DVD)",
                                        L"4096 (some modern hard disks)"}));
  EXPECT_EQ(chosen, L"1024 my disk");
  EXPECT_EQ(defaultSize, 512);
  // The typed "512" is kept for now, and dropped at the next showing beside the preset.
  EXPECT_EQ(history.size(), 7u);
  // Cancel is enough here, as the list is cleaned up on showing: seven entries go in, six items
  // are offered, and the one left for 512 is the preset with its label.
  TScript third;
  third.Do([&] {
    items = ComboItems(f);
    ClickButton(f->ButtonCancel);
  });
  EXPECT_FALSE(ExecuteSectorSize(history, defaultSize));
  EXPECT_EQ(items.size(), 6u);
  EXPECT_EQ(items[1], L"512 (hard disks/floppy disks)");
}
