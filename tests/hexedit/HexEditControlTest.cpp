// The hex edit control in a real form under Wine: keyboard, mouse, wheel,
// scroll messages, painting into a memory bitmap, undo and the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "data/XmClipboard.h"
#include "data/XmEncodings.h"
#include "gui/Forms.h"
#include "gui/GuiTestUtil.h"
#include "hexedit/XmHexEdit.h"
#include "foundation/XmProgress.h"
#include "hexedit/HexEditTestFixture.h"
#include "rtl/Classes.h"
#include "rtl/WinClasses.h"

using namespace guitest;

using namespace hexedittest;

// Built with no parent, so the checks cover what the constructor alone leaves: an empty layer with
// read, write and resize access, and a row count of one even though there are no bytes to show.
TEST_F(HexEditControl, ControlWithoutDocumentEditsEmptyDataWithFullAccess) {
  TXmHexEdit fresh(nullptr);
  EXPECT_EQ(fresh.DataStream()->GetSize(), 0);
  EXPECT_EQ(fresh.DataStream()->Access(), eaRead | eaWrite | eaResize);
  EXPECT_EQ(fresh.RowCount(), 1);
  EXPECT_EQ(fresh.Layout().OffsetDigits, 8);
  EXPECT_FALSE(fresh.ReadOnly());
  EXPECT_TRUE(fresh.AllowStreamResize());
}

// A document its owner keeps (as the document window's is): the control
// edits and undoes in its layer, frees none of it, and once told to let go
// keeps no listener on it and shows empty data of its own.
TEST_F(HexEditControl, ALentDocumentIsShownEditedAndLetGoOfWithoutBeingFreed) {
  auto* base = new TMemoryStream();
  const std::vector<uint8_t> bytes = Sequence(20);
  base->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::unique_ptr<TDocument> doc = TDocument::OverStream(base, eaRead | eaWrite | eaResize);
  // Borrowed pointers, good only while doc lives. They are kept so that the test can compare
  // identities and still reach the layer after the control has let go of it.
  TEditStream* data = doc->Data();
  TUndoStack* undo = doc->Undo();
  int changes = 0;
  edit_->OnChange = [&](TObject*) { ++changes; };
  edit_->ShowData(doc.get());
  EXPECT_EQ(edit_->Document(), doc.get());
  EXPECT_EQ(edit_->DataStream(), data);
  EXPECT_EQ(edit_->UndoStack(), undo);
  EXPECT_EQ(edit_->DataSize(), 20);
  const uint8_t typed[] = {0xEE, 0xEF};
  edit_->SetSelStart(20);
  // Offset 20 is the end of the 20 bytes, so writing two bytes there grows the data to 22. The
  // whole write must leave a single undo record in the document's own stack, not in one that
  // belongs to the control.
  ASSERT_TRUE(edit_->WriteBytes(20, 0, typed, 2));
  EXPECT_EQ(data->GetSize(), 22);
  EXPECT_EQ(undo->Count(), 1);
  EXPECT_TRUE(edit_->Modified());
  const int changesWhileShown = changes;
  // The number of notifications one write gives is left open; the test needs at least one, to
  // prove that the handler was connected before the later check for silence.
  EXPECT_GE(changesWhileShown, 1);

  edit_->ShowData(nullptr);
  EXPECT_NE(edit_->DataStream(), data);
  EXPECT_NE(edit_->UndoStack(), undo);
  EXPECT_EQ(edit_->DataSize(), 0);
  EXPECT_FALSE(edit_->Modified());
  EXPECT_EQ(edit_->RowCount(), 1);
  // The lent layer is whole (not freed) and its changes reach the control no more.
  changes = 0;
  {
    // The lock lives only in this block, so it is released before the size and the change count
    // are checked. Deleting 5 of the 22 bytes leaves 17, while the control must stay at 0 bytes
    // and one row.
    TStreamLock lock(data, true, 0);
    data->SetPosition(0);
    data->Delete(5);
  }
  EXPECT_EQ(data->GetSize(), 17);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(edit_->DataSize(), 0);
  EXPECT_EQ(edit_->RowCount(), 1);
  // Its owner frees it; the control goes on with its own data.
  doc.reset();
  edit_->SetSelStart(0);
  // This write runs after the lent document is gone, so it works only if the control has switched
  // fully to a layer and undo stack of its own. One byte into empty data gives a size of 1.
  ASSERT_TRUE(edit_->WriteBytes(0, 0, typed, 1));
  EXPECT_EQ(edit_->DataSize(), 1);
  // The handler refers to a local counter and the fixture's control outlives this function, so the
  // handler is taken off before the counter disappears.
  edit_->OnChange = nullptr;
}

TEST_F(HexEditControl, ReadOnlyAccessCannotBeWidenedButIsStillReported) {
  Open(Sequence(10), eaRead);
  EXPECT_TRUE(edit_->ReadOnly());
  EXPECT_FALSE(edit_->AllowStreamResize());
  EXPECT_FALSE(edit_->InsertMode());
  TStatusChanges seen = 0;
  // Status flags arrive in separate calls, so they are gathered with OR. The handler is set after
  // Open, which keeps the flags of opening out of the result.
  edit_->OnStatusChange = [&](TObject*, TStatusChanges c) { seen |= c; };
  // The data was opened with eaRead alone, so clearing the flag cannot take effect. The call must
  // still report scReadOnly, so listeners are told even though the value stays the same.
  edit_->SetReadOnly(false);
  EXPECT_TRUE(edit_->ReadOnly());
  EXPECT_TRUE(seen & scReadOnly);
  edit_->SetInsertMode(true);
  EXPECT_FALSE(edit_->InsertMode());
}

TEST_F(HexEditControl, ByteGroupSizeOutsideItsRangeIsIgnored) {
  // A valid 4 is set first so that ignoring can be told from clamping: a setter that pulled 17 or
  // 0 back to the nearest limit would no longer return 4.
  edit_->SetByteGroupSize(4);
  for (int bad : {0, 17, -1}) {
    edit_->SetByteGroupSize(bad);
    EXPECT_EQ(edit_->ByteGroupSize(), 4) << bad;
  }
}

TEST_F(HexEditControl, BookmarksOutsideTheirIndexRangeRaise) {
  EXPECT_THROW(edit_->Bookmarks(10), ERangeError);
  EXPECT_THROW(edit_->SetBookmarks(-1, 0), ERangeError);
  // A valid index with no bookmark reads as -1, which can never be a real offset. Only an index
  // outside the range throws, so callers test for -1 and not for an exception.
  EXPECT_EQ(edit_->Bookmarks(3), -1);
}

// Movement keys from a caret at offset 40 (row 2, column 8 with 16 bytes a row).
TEST_F(HexEditControl, MovementKeysPlaceTheCaret) {
  const int64_t size = 1000, bpr = 16;
  // The number of whole rows depends on the window and line height, so it is read from the layout.
  // Page Down moves by that many rows: with 20 rows the caret would go from 40 to 40 + 20 * 16 =
  // 360.
  const int64_t n = L().FullyVisibleRows;
  ASSERT_GT(n, 2);
  // Offset 40 is 2 * 16 + 8. Down and Up give 56 and 24, Home the row's start 32. End gives 48,
  // one past the row's last byte 47, and Ctrl+End gives 1000, one past the last byte of the data.
  struct Case {
    WORD key;
    TShiftState shift;
    int64_t expected;
  } cases[] = {
      {VK_RIGHT, 0, 41},
      {VK_LEFT, 0, 39},
      {VK_DOWN, 0, 40 + bpr},
      {VK_UP, 0, 40 - bpr},
      {VK_HOME, 0, 32},
      {VK_END, 0, 48},
      {VK_HOME, ssCtrl, 0},
      {VK_END, ssCtrl, size},
      {VK_NEXT, 0, 40 + n * bpr},
  };
  for (const Case& c : cases) {
    // The caret goes back to 40 before each key, so the cases do not depend on their order.
    edit_->SetSelStart(40);
    Key(c.key, c.shift);
    EXPECT_EQ(edit_->SelStart(), c.expected) << "key " << c.key << " shift " << c.shift;
    EXPECT_EQ(edit_->SelLength(), 0) << "key " << c.key;
  }
}

TEST_F(HexEditControl, ShiftArrowsSelectFromTheAnchorInBothDirections) {
  edit_->SetSelStart(40);
  Key(VK_RIGHT, ssShift);
  Key(VK_RIGHT, ssShift);
  EXPECT_EQ(edit_->SelStart(), 40);
  EXPECT_EQ(edit_->SelLength(), 2);
  // Shift is reported as released between the two runs, so that the second one is a new selection
  // with its anchor at the offset set next.
  SendMessageW(W(), WM_KEYUP, VK_SHIFT, 0xC0000001);
  edit_->SetSelStart(40);
  Key(VK_LEFT, ssShift);
  Key(VK_LEFT, ssShift);
  Key(VK_LEFT, ssShift);
  // SelStart is the lower end of the selection whichever way it grew. Three steps left from 40
  // select 37 to 39, so the start is 37 and the length 3, while the anchor stays at 40.
  EXPECT_EQ(edit_->SelStart(), 37);
  EXPECT_EQ(edit_->SelLength(), 3);
  EXPECT_EQ(edit_->SelAnchor(), 40);
  SendMessageW(W(), WM_KEYUP, VK_SHIFT, 0xC0000001);
  Key(VK_RIGHT);  // a plain move collapses the selection
  EXPECT_EQ(edit_->SelLength(), 0);
}

// Counted in digits, byte 5 begins at digit 10. Ctrl+Right goes to 11, the low digit of byte 5,
// and two Ctrl+Left go to 10 and then 9, which is the low digit of byte 4. SelStart changes only
// when a byte boundary is crossed.
TEST_F(HexEditControl, CtrlLeftAndRightStepByHexDigits) {
  edit_->SetSelStart(5);
  Key(VK_RIGHT, ssCtrl);
  EXPECT_TRUE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 5);
  Key(VK_LEFT, ssCtrl);
  EXPECT_FALSE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 5);
  Key(VK_LEFT, ssCtrl);
  EXPECT_TRUE(edit_->LowNibble());
  EXPECT_EQ(edit_->SelStart(), 4);
}

TEST_F(HexEditControl, NibbleTypingInOverwriteAndInsertMode) {
  Open({0x11, 0x22, 0x33}, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  // Overwriting changes one digit at a time: a turns 0x22 into 0xA2 and leaves the caret on the
  // low digit, then b makes 0xAB and moves the caret to the next byte.
  Type(L"a");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x11, 0xA2, 0x33}));
  EXPECT_TRUE(edit_->LowNibble());
  Type(L"b");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x11, 0xAB, 0x33}));
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_FALSE(edit_->LowNibble());

  Key(VK_INSERT);
  ASSERT_TRUE(edit_->InsertMode());
  // In insert mode the first digit adds a new byte with a zero low digit, 0x40. The second digit
  // completes that same byte to 0x45 and must not insert another one, so two digits grow the data
  // by one byte.
  Type(L"4");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x11, 0xAB, 0x40, 0x33}));
  Type(L"5");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x11, 0xAB, 0x45, 0x33}));
  EXPECT_EQ(edit_->SelStart(), 3);
  Type(L"xz");  // not hex digits: nothing happens
  EXPECT_EQ(Data().size(), 4u);
  EXPECT_TRUE(edit_->Modified());
}

TEST_F(HexEditControl, TextColumnTypingUsesTheCharacterMap) {
  Open({0, 0, 0}, eaRead | eaWrite | eaResize);
  // Tab moves the caret from the hex column to the text column, where each typed character stands
  // for a whole byte and not for a digit.
  Key(VK_TAB);
  ASSERT_EQ(edit_->CaretRegion(), crText);
  Type(L"Hi");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{'H', 'i', 0}));
  EXPECT_EQ(edit_->SelStart(), 2);
  Type(L"!");
  Type(L"?");  // overwrite at the end appends
  EXPECT_EQ(Data(), (std::vector<uint8_t>{'H', 'i', '!', '?'}));
}

TEST_F(HexEditControl, ANewCharacterSetIsShownTypedAndReported) {
  Open({0x01, 0x41, 0x81}, eaRead | eaWrite | eaResize);
  TStatusChanges seen = 0;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges c) { seen |= c; };
  TCharMap oem;
  GetOemCharMap(oem);
  edit_->SetCharMap(oem);
  // Compared for equality and not by mask: a new character map must report scEncoding and nothing
  // else.
  EXPECT_EQ(seen, scEncoding);
  EXPECT_EQ(edit_->Formats().PlainMap()[0x01], oem[0x01]);
  // Without a filter of its own the new map shows every character.
  EXPECT_EQ(edit_->Formats().DisplayMap()[0x01], oem[0x01]);
  // The filter starts with no character marked, then marks 0x41 alone. A marked character is shown
  // as a dot although the plain map still holds it.
  TControlChars none{};
  none[0x41] = true;
  edit_->SetCharFilter(none);
  EXPECT_EQ(edit_->Formats().DisplayMap()[0x41], L'.');
  // Typing goes through the new map, and so does the encoding.
  Key(VK_TAB);
  // The character that the map gives for 0x81 is typed, so the control has to search the map
  // backwards to find the byte. The caret is at offset 0, so the 0x01 there becomes 0x81.
  Type(String(1, oem[0x81]).c_str());
  EXPECT_EQ(Data()[0], 0x81);
  uint8_t byte = 0;
  // The encoding must follow the same map in the same reverse direction: the character for 0x01
  // comes back as one byte, 0x01.
  EXPECT_EQ(edit_->Encoding().GetBytes(&oem[0x01], 1, &byte, 1), 1);
  EXPECT_EQ(byte, 0x01);
}

TEST_F(HexEditControl, BackspaceDeleteAndUndoRestoreDataAndCaret) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(4);
  // With the caret at 4, Backspace removes byte 3 before it and moves the caret to 3. Delete then
  // removes the byte at the caret, which is now the value 4, and the caret stays where it is.
  Key(VK_BACK);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 2, 4, 5, 6, 7}));
  EXPECT_EQ(edit_->SelStart(), 3);
  Key(VK_DELETE);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 2, 5, 6, 7}));
  EXPECT_EQ(edit_->SelStart(), 3);
  // Undo runs in reverse order, so the first Ctrl+Z gives back the 4 that Delete took and the
  // second the 3 that Backspace took. With both undone the data counts as unmodified again.
  Key('Z', ssCtrl);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 2, 4, 5, 6, 7}));
  EXPECT_EQ(edit_->SelStart(), 3);
  Key('Z', ssCtrl);
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_EQ(edit_->SelStart(), 4);  // Backspace's undo puts the caret after the restored byte
  EXPECT_FALSE(edit_->Modified());
}

TEST_F(HexEditControl, TypingOverASelectionInInsertModeIsOneUndoStep) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetInsertMode(true);
  edit_->SetSelStart(2);
  // Bytes 2 to 4 are selected, and the typed character takes their place: 8 - 3 + 1 = 6 bytes.
  edit_->SetSelLength(3);
  Key(VK_TAB);
  Type(L"A");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 'A', 5, 6, 7}));
  // The replacement deletes and then inserts inside an undo group. A depth of 0 shows that the
  // group was closed; if it stayed open, later edits would be drawn into it.
  EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 0);
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_EQ(Data(), Sequence(8));
}

TEST_F(HexEditControl, AnErrorWhileTypingOverASelectionClosesTheUndoGroupAndIsShown) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetInsertMode(true);
  edit_->SetSelStart(2);
  edit_->SetSelLength(3);
  // A status handler that fails once the selection has been deleted, midway
  // through the typed replacement.
  bool armed = true;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges) {
    // A size of 5 is 8 minus the 3 selected bytes, a state that exists only between the deletion
    // and the insertion. The armed flag is cleared before the throw, so the handler fails once and
    // cannot disturb the undo below.
    if (armed && edit_->DataStream()->GetSize() == 5) {
      armed = false;
      throw EHexEditError(L"status handler failed");
    }
  };
  String shown;
  // An error raised while a key is handled must end up in OnShowError instead of leaving the
  // window procedure. The message is copied because the exception object does not outlive the
  // handler.
  edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
  Type(L"7");
  EXPECT_EQ(shown, L"status handler failed");
  // Both the undo group and the stream lock were open when the handler threw, so both must be
  // released on the error path as well as on the normal one.
  EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 0);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  // Undo takes back whatever of the step was done.
  while (edit_->CanUndo()) Key('Z', ssCtrl);
  EXPECT_EQ(Data(), Sequence(8));
}

TEST_F(HexEditControl, ReadOnlyTypingCallsTriedToModifyAndChangesNothing) {
  Open(Sequence(4), eaRead);
  int tried = 0;
  // One refused character and one refused Delete give one call each, hence 2. The data is compared
  // too, because the event alone would not show that the edit was stopped.
  edit_->OnTriedToModify = [&](TObject*) { ++tried; };
  Type(L"f");
  Key(VK_DELETE);
  EXPECT_EQ(tried, 2);
  EXPECT_EQ(Data(), Sequence(4));
}

TEST_F(HexEditControl, BookmarksToggleAndJump) {
  edit_->SetSelStart(100);
  // Ctrl+Shift with a digit stores the caret's offset under that digit, and Ctrl with the digit
  // jumps there. After the jump the caret stands on the bookmark itself, so the same Ctrl+Shift
  // key clears it back to -1.
  Key('3', ssCtrl | ssShift);
  EXPECT_EQ(edit_->Bookmarks(3), 100);
  edit_->SetSelStart(0);
  Key('3', ssCtrl);
  EXPECT_EQ(edit_->SelStart(), 100);
  Key('3', ssCtrl | ssShift);
  EXPECT_EQ(edit_->Bookmarks(3), -1);
}

// A memory stream of the bytes as the control's data, every access given;
// the control owns it.
TMemoryStream* AttachMemory(TXmHexEdit* edit, const std::vector<uint8_t>& bytes) {
  auto* m = new TMemoryStream();
  m->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  edit->SetDataStream(m, eaRead | eaWrite | eaResize);
  edit->SetSelStart(0);
  // The pointer is handed back so that tests can look at the base beneath the edit layer. Callers
  // must not delete it, and may use it only while the control keeps it attached.
  return m;
}

TEST_F(HexEditControl, SaveChangesWritesTheBaseAndEmptiesTheUndoStack) {
  TMemoryStream* m = AttachMemory(edit_, Sequence(4));
  Type(L"ff");
  ASSERT_TRUE(edit_->CanUndo());
  edit_->SaveChanges();
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_FALSE(edit_->Modified());
  uint8_t first = 0;
  // The base is read directly, not through the control, to prove that the bytes were written down.
  // Its position is wherever the save left it, so it is set back to 0 first.
  m->SetPosition(0);
  m->ReadBuffer(&first, 1);
  EXPECT_EQ(first, 0xFF);
  Key('Z', ssCtrl);  // nothing left to undo: the saved data stays
  EXPECT_EQ(Data()[0], 0xFF);
}

// A save the user cancels before its first write leaves everything: the
// base, the edits, their undo records and the question when closing.
TEST_F(HexEditControl, ASaveCancelledBeforeItsFirstWriteKeepsTheEditsAndTheirUndo) {
  // Installs itself as the progress handler when it is constructed and puts the earlier handler
  // back when it is destroyed, so cancelling is limited to the block that holds the object, even
  // if a check throws.
  struct TCancelAtOnce : TProgressHandler {
    TProgressHandler* previous = SetProgressHandler(this);
    ~TCancelAtOnce() override { SetProgressHandler(previous); }
    void InitProgressUI(const String&, const String&, int64_t, int64_t, bool) override {}
    // The answer follows the last argument: prCancelled as soon as the caller passes true,
    // otherwise the work goes on. Both overloads do the same, so it does not matter which one the
    // save calls.
    int UpdateProgressUI(const String&, const String&, int64_t, int64_t, int64_t, bool cancel) override {
      return cancel ? prCancelled : prContinue;
    }
    int UpdateProgressUI(const String&, const String&, int64_t, bool cancel) override {
      return cancel ? prCancelled : prContinue;
    }
    void CloseProgressUI() override {}
  };
  const std::vector<uint8_t> bytes = Sequence(4);
  TMemoryStream* m = AttachMemory(edit_, bytes);
  Type(L"ff");
  {
    TCancelAtOnce cancel;
    // Cancelling surfaces as EAbort from SaveChanges, so the caller can tell a save that was given
    // up from one that finished.
    EXPECT_THROW(edit_->SaveChanges(), EAbort);
  }
  EXPECT_TRUE(edit_->Modified());
  EXPECT_TRUE(edit_->CanUndo());
  uint8_t first = 0;
  m->SetPosition(0);
  m->ReadBuffer(&first, 1);
  EXPECT_EQ(first, bytes[0]);
  // Both typed nibbles undo.
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_EQ(Data()[0], bytes[0]);
  // The undo records reach back to the state the data was opened in, so undoing both digits clears
  // the modified mark. This holds because the cancelled save wrote nothing to the base.
  EXPECT_FALSE(edit_->Modified());
}

// A save that fails after writing leaves the file neither old nor new: no
// undo may mark the document unmodified, or closing would lose the edits.
TEST_F(HexEditControl, AfterAFailedSaveUndoKeepsTheDocumentModified) {
  // A writable stream whose writes can be made to fail. Fail is on only around the first
  // SaveChanges, so filling the stream before it and the second save after it both work. It is
  // local to this test and unrelated to the read-failing class of the same name below.
  struct TFailingStream : TMemoryStream {
    bool Fail = false;
    int32_t Write(const void* buffer, int32_t count) override {
      if (Fail) throw EWriteError(L"The device is not ready");
      return TMemoryStream::Write(buffer, count);
    }
  };
  auto* m = new TFailingStream();
  std::vector<uint8_t> bytes = Sequence(8);
  m->WriteBuffer(bytes.data(), 8);
  edit_->SetDataStream(m, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  // Removing the first byte shifts all the others, so the save has to write to the base and runs
  // into the failure.
  Key(VK_DELETE);
  m->Fail = true;
  EXPECT_THROW(edit_->SaveChanges(), EStreamError);
  m->Fail = false;
  EXPECT_TRUE(edit_->Modified());
  edit_->SetSelStart(0);
  Type(L"ff");
  // Two Ctrl+Z take back the two digits typed since the failed save, and then nothing is left: the
  // Delete from before the save can no longer be undone. An empty undo stack must not be read as
  // unmodified here.
  Key('Z', ssCtrl);
  Key('Z', ssCtrl);
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_TRUE(edit_->Modified());
  // Only a save that succeeds clears the mark. It must write the edited data, which is the
  // original 8 bytes without the first, so 7 bytes.
  edit_->SaveChanges();
  EXPECT_FALSE(edit_->Modified());
  std::vector<uint8_t> saved(static_cast<size_t>(m->GetSize()));
  m->SetPosition(0);
  m->ReadBuffer(saved.data(), static_cast<int64_t>(saved.size()));
  EXPECT_EQ(saved, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
}

// Clicks at fractions of a cell: the left 0.6 of a byte's digits means the
// byte itself, 0.6 to 1.6 its second digit, from 1.6 the next byte.
TEST_F(HexEditControl, ClicksInTheHexColumnPickByteAndNibble) {
  struct Case {
    double cells;
    int64_t offset;
    bool low;
  } cases[] = {{0.3, 3, false}, {1.0, 3, true}, {1.8, 4, false}};
  for (const Case& c : cases) {
    POINT p = HexPoint(3, 1, c.cells);
    MouseDown(p);
    MouseUp(p);
    // Row 1 begins at offset 16. A click 1.8 cells into byte 3 therefore gives 16 + 4 = 20 on the
    // high digit, while 1.0 gives 19 on the low digit.
    EXPECT_EQ(edit_->SelStart(), 16 + c.offset) << c.cells;
    EXPECT_EQ(edit_->LowNibble(), c.low) << c.cells;
    EXPECT_EQ(edit_->SelLength(), 0);
  }
}

TEST_F(HexEditControl, DragAcrossRowsAndShiftClickSelect) {
  // The drag runs from offset 2 to column 5 of row 2, offset 2 * 16 + 5 = 37. The end is
  // exclusive, as the mouse is still at the left edge of that byte, so 35 bytes are selected.
  POINT a = HexPoint(2, 0, 0.1), b = HexPoint(5, 2, 0.1);
  MouseDown(a);
  MouseMoveTo(b);
  MouseUp(b);
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 32 + 3);
  POINT c = HexPoint(0, 1, 0.1);
  // A plain click first drops the old selection and puts the anchor at 2. The Shift click at
  // offset 16 then extends from there: 16 - 2 = 14 bytes.
  MouseDown(a);
  MouseUp(a);
  {
    // Shift is set both as the keyboard state and as the MK_SHIFT flag of the message, so the two
    // agree. The state lasts only for this block and is gone before the button comes up.
    TModifiers m(ssShift);
    MouseDown(c, MK_LBUTTON | MK_SHIFT);
  }
  MouseUp(c);
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 14);
}

TEST_F(HexEditControl, OffsetHeaderClickCyclesTheBase) {
  // A point one character into the offset column and one pixel below the top of the header. Three
  // clicks there go from hexadecimal through decimal and octal back to hexadecimal.
  POINT p{L().OffsetLeft + L().CharWidth, L().HeaderTop + 1};
  std::vector<TOffsetBase> seen;
  for (int i = 0; i < 3; ++i) {
    MouseDown(p);
    MouseUp(p);
    seen.push_back(edit_->OffsetBase());
  }
  EXPECT_EQ(seen, (std::vector<TOffsetBase>{obDec, obOct, obHex}));
}

TEST_F(HexEditControl, DoubleClickInTheTextColumnSelectsTheString) {
  std::vector<uint8_t> bytes(32, 0);
  const char* word = "hello";
  std::copy(word, word + 5, bytes.begin() + 6);
  Open(bytes, eaRead | eaWrite | eaResize);
  // The point is the middle of text cell 8 in the first row, an l inside the word at 6 to 10. The
  // selection must therefore grow in both directions until it meets the zero bytes.
  int x = L().TextLeft + 8 * L().CharWidth + L().CharWidth / 2;
  int y = L().RowsTop + L().LineHeight / 2;
  // Windows sends a full press and release before the double-click message, so all four messages
  // are sent. The first click also moves the caret into the text column.
  SendMessageW(W(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  SendMessageW(W(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(W(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  EXPECT_EQ(edit_->CaretRegion(), crText);
  EXPECT_EQ(edit_->SelStart(), 6);
  EXPECT_EQ(edit_->SelLength(), 5);
}

TEST_F(HexEditControl, DraggingBelowTheRowsAutoscrolls) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  POINT a = HexPoint(0, 0, 0.1);
  MouseDown(a);
  // The mouse stays two line heights below the window and does not move again. All further
  // scrolling has to come from the control's timer, which runs while WaitFor serves messages.
  POINT below{a.x, L().ClientHeight + 2 * L().LineHeight};
  MouseMoveTo(below);
  EXPECT_TRUE(WaitFor([&] { return edit_->TopRow() >= 3; }));
  MouseUp(below);
  EXPECT_GT(edit_->SelLength(), 0);
  const int64_t top = edit_->TopRow();
  Settle();
  EXPECT_EQ(edit_->TopRow(), top);  // the timer stopped with the button
}

TEST_F(HexEditControl, WheelScrollsByTheSystemLineCount) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  // The line count is a user setting, so it is asked for and not assumed; 3 stands if the call
  // leaves it untouched.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // The high word holds a signed distance, and a negative one scrolls down. Two notches in one
  // message must count twice: with 3 lines the top row becomes 6, and one notch back up makes it
  // 3.
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 2)), 0);
  EXPECT_EQ(edit_->TopRow(), 2 * static_cast<int64_t>(lines));
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(edit_->TopRow(), static_cast<int64_t>(lines));
  // With Ctrl a notch scrolls by the fully visible rows; the caret stays.
  const int64_t caret = edit_->SelStart();
  SendMessageW(W(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA), 0);
  EXPECT_EQ(edit_->TopRow(), static_cast<int64_t>(lines) + L().FullyVisibleRows);
  EXPECT_EQ(edit_->SelStart(), caret);
}

TEST_F(HexEditControl, ScrollMessagesMoveTheTopRow) {
  Open(Sequence(100000), eaRead | eaWrite | eaResize);
  const int64_t n = L().FullyVisibleRows;
  const int64_t maxTop = edit_->VertScroll().MaxTopRow;
  // The cases build on each other, since the top row is not reset between them: 0, then 1, then 1
  // + n, back one line to n, then the last possible top row and 0 again. Reordering them breaks
  // the expected values.
  struct Case {
    int code;
    int64_t expected;
  } cases[] = {{SB_LINEDOWN, 1}, {SB_PAGEDOWN, 1 + n}, {SB_LINEUP, n}, {SB_BOTTOM, maxTop}, {SB_TOP, 0}};
  for (const Case& c : cases) {
    SendMessageW(W(), WM_VSCROLL, c.code, 0);
    EXPECT_EQ(edit_->TopRow(), c.expected) << c.code;
  }
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(W(), SB_VERT, &si);
  EXPECT_EQ(si.nMax, edit_->VertScroll().RangeMax);
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
  // A thumb position is in scroll bar units, which need not be rows, so the expected row comes
  // from the control's own conversion.
  EXPECT_EQ(edit_->TopRow(), edit_->VertScroll().RowOfPosition(500));
}

// ---------------------------------------------------------------------------
// Painting


TEST_F(HexEditControl, PaintsOffsetsHexAndTextCells) {
  Open({0x41, 0x42, 0xC3, 0x00, 0x7F}, eaRead | eaWrite | eaResize);
  auto shot = Paint(edit_);
  const int y = L().RowsTop;
  // Even groups in the font colour, odd ones in the odd-group colour.
  auto even = DrawReference(edit_, L"41", edit_->Font()->Color(), edit_->Color());
  // With one byte per group, byte 0 is an even group and byte 1 an odd one. Each reference is the
  // same text drawn in the expected colours, and the areas are compared pixel by pixel.
  auto odd = DrawReference(edit_, L"42", edit_->OddHexColForeColor, edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(0, 0), y, even.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(1, 0), y, odd.get()));
  auto text = DrawReference(edit_, L"AB", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().TextLeft, y, text.get()));
  auto offset = DrawReference(edit_, L"00000000", edit_->OffsetForeColor, edit_->OffsetBackColor);
  EXPECT_TRUE(SameArea(shot.get(), L().OffsetLeft, y, offset.get()));
  // Control characters show as dots in the text column.
  auto dot = DrawReference(edit_, L".", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().TextLeft + 3 * L().CharWidth, y, dot.get()));
}

TEST_F(HexEditControl, SelectionIsFilledInTheCaretColumnAndOutlinedInTheOther) {
  Open(Sequence(64), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(2);
  edit_->SetSelLength(2);
  auto shot = Paint(edit_);
  const int y = L().RowsTop;
  auto selected = DrawReference(edit_, L"02", edit_->SelTextColor, edit_->SelColor);
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(2, 0), y, selected.get()));
  // The text column only outlines the selected cells: a one-pixel frame in
  // the selection colour, the inside in the derived inactive colours.
  const int c = L().CharWidth, h = L().LineHeight;
  const int tx = L().TextLeft + 2 * c;
  // Four probes, one for each side of the frame: the top and bottom lines in the middle of the
  // first cell, then the left and right edges at half the height. The frame encloses both selected
  // cells, so its right edge lies two characters along.
  EXPECT_EQ(static_cast<COLORREF>(shot->Canvas()->Pixel(tx + c / 2, y)), ColorToRGB(edit_->SelColor));
  EXPECT_EQ(static_cast<COLORREF>(shot->Canvas()->Pixel(tx + c / 2, y + h - 1)), ColorToRGB(edit_->SelColor));
  EXPECT_EQ(static_cast<COLORREF>(shot->Canvas()->Pixel(tx, y + h / 2)), ColorToRGB(edit_->SelColor));
  EXPECT_EQ(static_cast<COLORREF>(shot->Canvas()->Pixel(tx + 2 * c - 1, y + h / 2)), ColorToRGB(edit_->SelColor));
  // The rectangle leaves out the one-pixel frame on each side, and its right and bottom edges are
  // exclusive. Not one pixel of the selection colour may remain inside.
  EXPECT_EQ(CountColour(shot.get(), {tx + 1, y + 1, tx + 2 * c - 1, y + h - 1}, edit_->SelColor), 0);
  // Switching the active column swaps the renderings.
  Key(VK_TAB);
  shot = Paint(edit_);
  auto selectedText = DrawReference(edit_, L"\x02\x03", edit_->SelTextColor, edit_->SelColor);
  EXPECT_GT(CountColour(shot.get(), {tx + 1, y + 1, tx + 2 * c - 1, y + h - 1}, edit_->SelColor), 0);
  EXPECT_EQ(
      CountColour(shot.get(), {L().HexColumnX(2, 0) + 1, y + 1, L().HexColumnX(2, 2), y + h - 1}, edit_->SelColor),
      0);
}

TEST_F(HexEditControl, ModifiedBytesAreDrawnInTheModifiedColour) {
  Open(Sequence(16), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(4);
  Type(L"ee");
  // After two digits the caret stands on byte 5, the very cell that serves as the unmodified
  // comparison, so it is moved away before painting.
  edit_->SetSelStart(0);
  auto shot = Paint(edit_);
  auto modified = DrawReference(edit_, L"EE", edit_->ModifiedAttributes.ForeColor(), edit_->Color());
  auto plain = DrawReference(edit_, L"05", edit_->OddHexColForeColor, edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), L().RowsTop, modified.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(5, 0), L().RowsTop, plain.get()));
}

TEST_F(HexEditControl, SectorSeparatorsLineUpWithSectorStarts) {
  Open(Sequence(4096), eaRead | eaWrite | eaResize);
  edit_->SetSectorSize(64);
  edit_->SetSectorSeparatorsVisible(true);
  auto shot = Paint(edit_);
  // 64-byte sectors of 16-byte rows: a line above rows 4, 8, ... only.
  for (int row : {3, 4, 5, 8}) {
    // The separator is the last pixel line of the row above the sector, hence the - 1. The column
    // probed is just left of the first hex cell, where no digit can cover the line.
    int y = L().RowsTop + row * L().LineHeight - 1;
    int x = L().HexColumnX(0, 0) - 1;
    bool line = static_cast<COLORREF>(shot->Canvas()->Pixel(x, y)) == ColorToRGB(cl3DLight);
    EXPECT_EQ(line, row % 4 == 0) << row;
  }
}

TEST_F(HexEditControl, BookmarkGlyphIsDrawnInTheMarginOfItsRow) {
  Open(Sequence(256), eaRead | eaWrite | eaResize);
  auto before = Paint(edit_);
  edit_->SetBookmarks(2, 40);  // row 2
  auto after = Paint(edit_);
  const int h = L().LineHeight;
  // The margin reaches from the window's edge to the offset column. Offset 40 is in row 40 / 16 =
  // 2, so only that row's strip may change.
  RECT row2{0, L().RowsTop + 2 * h, L().OffsetLeft, L().RowsTop + 3 * h};
  RECT row1{0, L().RowsTop + h, L().OffsetLeft, L().RowsTop + 2 * h};
  // Before the bookmark is set the count equals the whole area of the strip, so any pixel of the
  // glyph lowers it. Row 1 must keep its full count afterwards.
  EXPECT_EQ(CountColour(before.get(), row2, edit_->OffsetBackColor), (row2.right - row2.left) * h);
  EXPECT_LT(CountColour(after.get(), row2, edit_->OffsetBackColor), (row2.right - row2.left) * h);
  EXPECT_EQ(CountColour(after.get(), row1, edit_->OffsetBackColor), (row1.right - row1.left) * h);
}

TEST_F(HexEditControl, EndUpdateReportsModifiedThenChangeThenEverything) {
  std::vector<String> log;
  edit_->OnStatusChange = [&](TObject*, TStatusChanges c) { log.push_back(L"status " + std::to_wstring(c)); };
  edit_->OnChange = [&](TObject*) { log.push_back(L"change"); };
  // While the update is open, the caret move and both typed digits stay silent. EndUpdate then
  // reports them together in a fixed order: modified first, then the change event, and the full
  // status last.
  edit_->BeginUpdate();
  edit_->SetSelStart(3);
  Type(L"ab");
  EXPECT_TRUE(log.empty());
  edit_->EndUpdate();
  std::vector<String> expected{L"status " + std::to_wstring(scModified), L"change",
                               L"status " + std::to_wstring(scAll)};
  EXPECT_EQ(log, expected);
}

TEST_F(HexEditControl, BytesPerRowIsWholeGroupsAndInvalidValuesAreIgnored) {
  edit_->SetByteGroupSize(4);
  // With groups of 4, a width of 10 is cut to 8, and 3 is raised to one whole group. The values 0
  // and 4097 are refused, so the 8 from the case before them remains, which makes the order of the
  // cases matter.
  struct Case {
    int set;
    int expected;
  } cases[] = {{10, 8}, {0, 8}, {4097, 8}, {3, 4}, {32, 32}};
  for (const Case& c : cases) {
    edit_->SetBytesPerRow(c.set);
    EXPECT_EQ(edit_->BytesPerRow(), c.expected) << c.set;
  }
  // Rounded up: 31 full rows hold 992 of the 1000 bytes and the last 8 need a row more, so there
  // are 32 rows.
  EXPECT_EQ(edit_->RowCount(), (1000 + 31) / 32);
}

TEST_F(HexEditControl, WideRowsScrollHorizontally) {
  edit_->SetBytesPerRow(256);
  ASSERT_TRUE(L().HorzShown);
  EXPECT_EQ(edit_->LeftCol(), 0);
  // The vertical and horizontal scroll codes share their values in Windows, so SB_LINEDOWN,
  // SB_BOTTOM and SB_TOP mean one step right, the far right and the far left here.
  SendMessageW(W(), WM_HSCROLL, SB_LINEDOWN, 0);
  const int afterLine = edit_->LeftCol();
  EXPECT_GT(afterLine, 0);
  SendMessageW(W(), WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(edit_->LeftCol(), L().MaxLeftCol);
  SendMessageW(W(), WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(edit_->LeftCol(), 0);
  // The first hex cell shows the byte at LeftCol after scrolling.
  SendMessageW(W(), WM_HSCROLL, SB_LINEDOWN, 0);
  auto shot = Paint(edit_);
  wchar_t digits[3];
  // In the first row each byte's value equals its offset, so the digits expected at the left edge
  // are LeftCol itself. Its parity selects the even or odd group colour.
  swprintf(digits, 3, L"%02X", edit_->LeftCol());
  auto ref = DrawReference(edit_, digits, edit_->LeftCol() % 2 ? edit_->OddHexColForeColor : edit_->Font()->Color(),
                           edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(edit_->LeftCol(), 0), L().RowsTop, ref.get()));
}

// A document hands its source again when it re-reads it: the old edit layer
// gives the source back, so the new one works on the same, living stream.
TEST_F(HexEditControl, AttachingTheAttachedSourceAgainKeepsIt) {
  auto* m = new TMemoryStream();
  std::vector<uint8_t> bytes = Sequence(4);
  m->WriteBuffer(bytes.data(), 4);
  edit_->SetDataStream(m, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  Type(L"ee");
  ASSERT_TRUE(edit_->Modified());
  // The control already owns this stream, so replacing the edit layer must not free it along the
  // way. The new access is eaRead alone, which is why the control ends up read-only.
  edit_->SetDataStream(m, eaRead);
  EXPECT_EQ(edit_->DataStream()->Base(), m);
  EXPECT_EQ(Data(), bytes) << "unsaved edits are dropped, the source is untouched";
  EXPECT_FALSE(edit_->Modified());
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_TRUE(edit_->ReadOnly());
  // The source is alive: what is written to it shows through the new layer.
  const uint8_t seven = 7;
  m->SetPosition(0);
  m->WriteBuffer(&seven, 1);
  // The check above has already read these bytes through the layer, and the new value was then
  // written straight to the source. The cached section is reset so that the next read sees it.
  edit_->DataStream()->CacheSection(0, 0);
  EXPECT_EQ(Data()[0], 7);
}

// ---------------------------------------------------------------------------
// Clipboard

TEST_F(HexEditControl, CopyAndPasteThroughTheStoreKeepAllBytes) {
  std::vector<uint8_t> bytes = Sequence(256);
  Open(bytes, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  edit_->SetSelLength(256);
  Key('C', ssCtrl);
  // The caret is at the end of the data, so the paste appends 256 bytes and leaves the caret
  // behind them at 512. A single Ctrl+Z must take back the whole paste.
  edit_->SetSelStart(256);
  Key('V', ssCtrl);
  std::vector<uint8_t> twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(Data(), twice);
  EXPECT_EQ(edit_->SelStart(), 512);
  Key('Z', ssCtrl);
  EXPECT_EQ(Data(), bytes);
}

namespace {
String ClipboardText() {
  // The text is fetched between Open and Close, and Close must follow so that other users of the
  // clipboard are not shut out.
  TXmClipboard* clip = GetXmClipboard();
  clip->Open(61440, false);
  String text = clip->GetText();
  clip->Close();
  return text;
}
}  // namespace

TEST_F(HexEditControl, CopyPutsHexTextOrCharactersOnTheWindowsClipboard) {
  Open({'K', 'o', 'v', 0xAB}, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  edit_->SetSelLength(4);
  // The column that holds the caret decides the text form: the hex column gives digit pairs
  // separated by blanks, the text column gives the characters themselves.
  Key('C', ssCtrl);
  EXPECT_EQ(ClipboardText(), L"4B 6F 76 AB");
  Key(VK_TAB);
  edit_->SetSelStart(0);
  edit_->SetSelLength(3);
  Key('C', ssCtrl);
  EXPECT_EQ(ClipboardText(), L"Kov");
}

TEST_F(HexEditControl, PasteOfHexTextFromAnotherProgram) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const wchar_t text[] = L"de ad be ef";
  // The clipboard needs movable memory, and sizeof(text) includes the terminating zero that
  // CF_UNICODETEXT requires.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
  std::memcpy(GlobalLock(g), text, sizeof(text));
  GlobalUnlock(g);
  // Once this succeeds the system owns the memory, so the block is not freed here.
  SetClipboardData(CF_UNICODETEXT, g);
  CloseClipboard();
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  Key('V', ssCtrl);
  // Paste inserts at the caret and overwrites nothing, although the control is not in insert mode:
  // the four bytes go in between 0 and 1, and 4 + 4 = 8 remain.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3}));
}

TEST_F(HexEditControl, PasteOfInvalidHexTextReportsAndChangesNothing) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const wchar_t text[] = L"not hex";
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
  std::memcpy(GlobalLock(g), text, sizeof(text));
  GlobalUnlock(g);
  SetClipboardData(CF_UNICODETEXT, g);
  CloseClipboard();
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  String shown;
  // The text cannot be read as hex digits, so the paste has to fail before it touches the data.
  // The error goes to this handler, and both the data and the caret stay as they were.
  edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
  edit_->SetSelStart(1);
  Key('V', ssCtrl);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(Data(), Sequence(4));
  EXPECT_EQ(edit_->SelStart(), 1);
}

TEST_F(HexEditControl, ConfirmStreamResizeRefusalStopsInsertion) {
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  int asked = 0;
  edit_->OnConfirmStreamResize = [&](TObject*, bool& allow) {
    ++asked;
    allow = false;
  };
  edit_->SetInsertMode(true);
  // Both the inserted digit and the Delete would change the size, so each one asks, which makes 2.
  // Refusing has to leave the data alone in both directions, growing and shrinking.
  Type(L"1");
  Key(VK_DELETE);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Data(), Sequence(4));
  // Between this call and EndConfirmedResize the answer is yes without asking, so the refusing
  // handler is not called and the count stays at 2. The two calls must be paired.
  edit_->BeginConfirmedResize();
  EXPECT_TRUE(edit_->ConfirmStreamResize());
  EXPECT_EQ(asked, 2);
  edit_->EndConfirmedResize();
}

TEST_F(HexEditControl, PasteOfBinaryDataFromAnotherProgramKeepsNulBytes) {
  const std::vector<uint8_t> payload{0x00, 0xFF, 0x00, 0x10, 0x20};
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The block holds a 4-byte count followed by the bytes. The count is needed because the system
  // may round the size of a memory block up, and a zero byte cannot mark the end of binary data.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 4 + payload.size());
  auto* p = static_cast<uint8_t*>(GlobalLock(g));
  const int32_t count = static_cast<int32_t>(payload.size());
  std::memcpy(p, &count, 4);
  std::memcpy(p + 4, payload.data(), payload.size());
  GlobalUnlock(g);
  SetClipboardData(RegisterClipboardFormatW(L"Binary Data"), g);
  CloseClipboard();
  Open(Sequence(2), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  Key('V', ssCtrl);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0x00, 0xFF, 0x00, 0x10, 0x20, 1}));
  // Ctrl+B overwrites instead, growing the data only past its end.
  edit_->SetSelStart(5);
  Key('B', ssCtrl);
  // Five bytes written at offset 5 of 7 replace the last two, 0x20 and 1, and add three, so the
  // size becomes 10.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0x00, 0xFF, 0x00, 0x10, 0x00, 0xFF, 0x00, 0x10, 0x20}));
}

// Lookups accept derived classes: the form is found as TForm and as TCustomForm, and the edit
// control as a TCustomControl. The control has no children, so even the broad TControl finds
// nothing below it.
TEST_F(HexEditControl, ClassLookupsUpAndDownTheControlTree) {
  EXPECT_EQ(edit_->FindParentOfClass<TForm>(), form_);
  EXPECT_TRUE(edit_->HasParentOfClass<TCustomForm>());
  EXPECT_EQ(edit_->FindParentOfClass<TXmHexEdit>(), nullptr);  // never the control itself
  EXPECT_EQ(form_->FindChildControlOfClass<TXmHexEdit>(), edit_);
  EXPECT_TRUE(form_->HasChildControlOfClass<TCustomControl>());
  EXPECT_FALSE(edit_->HasChildControlOfClass<TControl>());
}

TEST_F(HexEditControl, TextOutExactDrawsLikeTextOutAndLeavesThePenAtTheEnd) {
  TBitmap a(200, 30), b(200, 30);
  // Both bitmaps get the same white ground and the same font, so any difference in pixels can come
  // only from the two drawing calls.
  for (TBitmap* bmp : {&a, &b}) {
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect({0, 0, 200, 30});
    bmp->Canvas()->Font()->Assign(*edit_->Font());
  }
  a.Canvas()->TextOut(5, 4, L"Sector 12");
  b.Canvas()->TextOutExact(5, 4, L"Sector 12");
  EXPECT_TRUE(SameArea(&a, 0, 0, &b));
  EXPECT_EQ(b.Canvas()->PenPos().x, 5 + b.Canvas()->TextWidth(L"Sector 12"));
  EXPECT_EQ(b.Canvas()->PenPos().y, 4);
}

namespace {

// A source whose bytes from `failFrom` on cannot be read, like a bad sector.
class TFailingStream : public TStream {
 public:
  TFailingStream(int64_t size, int64_t failFrom) : size_(size), failFrom_(failFrom) {}
  int32_t Read(void* buffer, int32_t count) override {
    // A read that touches the bad part fails as a whole, with no short count and no change of
    // position. With a limit of 2048, reading 1024 bytes at 1024 still works, and one byte more
    // throws.
    if (position_ + count > failFrom_) throw EReadError(L"Sector not found");
    std::memset(buffer, 0x5A, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  int32_t Write(const void*, int32_t) override { throw EWriteError(L"read only"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (origin == soBeginning) position_ = offset;
    else if (origin == soCurrent) position_ += offset;
    else position_ = size_ + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_, failFrom_, position_ = 0;
};

}  // namespace

TEST_F(HexEditControl, FailedCopyReportsReleasesTheLockAndEndsTheStore) {
  // A good copy first: its store is ended by the next copy, its text stays.
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  edit_->SetSelLength(8);
  Key('C', ssCtrl);
  // Only the first 2048 of the 4096 bytes can be read, so the copy fails after it may already have
  // stored some of them. That is the case in which a half-filled store could be left behind.
  edit_->SetDataStream(new TFailingStream(4096, 2048), eaRead);
  String shown;
  edit_->OnShowError = [&](const Exception& e) { shown = e.Message; };
  edit_->SetSelStart(0);
  edit_->SetSelLength(4096);
  Key('C', ssCtrl);
  EXPECT_FALSE(shown.empty());
  // The copy holds a lock on the stream while it reads, and the exception must not leave it held.
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  EXPECT_EQ(edit_->SelLength(), 4096);  // the selection is put back
  // No partly filled store is left; a paste takes the earlier copy's hex text.
  EXPECT_EQ(GetXmClipboard()->GetSize(), 0);
  Open(std::vector<uint8_t>{}, eaRead | eaWrite | eaResize);
  Key('V', ssCtrl);
  EXPECT_EQ(Data(), Sequence(8));
}

namespace {

const wchar_t kPasteHelperSwitch[] = L"--paste-into=";

// Second process: pastes the store into an empty control and writes the
// result to the named file.
int RunPasteHelper(const String& outFile) {
  try {
    TXmHexEdit edit(nullptr);
    edit.PasteFromClipboard(false);
    TEditStream* s = edit.DataStream();
    std::vector<uint8_t> v(static_cast<size_t>(s->GetSize()));
    s->SetPosition(0);
    if (!v.empty()) s->ReadBuffer(v.data(), static_cast<int32_t>(v.size()));
    HANDLE f = CreateFileW(outFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    BOOL ok = WriteFile(f, v.data(), static_cast<DWORD>(v.size()), &written, nullptr);
    CloseHandle(f);
    return ok && written == v.size() ? 0 : 4;
  } catch (const Exception&) {
    return 2;
  }
}

}  // namespace

TEST_F(HexEditControl, PasteInAnotherProcessGetsTheBytesCopiedHere) {
  // More than one transfer buffer, with every byte value and NULs.
  std::vector<uint8_t> bytes(150000);
  // Since 7919 is odd, the product takes every value modulo 2048 before it repeats, and after the
  // shift each byte value occurs eight times in every 2048 bytes. For i = 1 the result is 989,
  // whose low byte is 0xDD.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7919) >> 3);
  Open(bytes, eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  edit_->SetSelLength(static_cast<int64_t>(bytes.size()));
  Key('C', ssCtrl);

  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps test runs that happen at the same time from sharing a file.
  String out = String(temp) + L"kov_paste_" + std::to_wstring(GetCurrentProcessId()) + L".bin";
  // The program's path is quoted because it may contain blanks. The switch and the file name
  // follow unquoted, as main takes everything after the switch as the name.
  String cmd = L"\"" + String(exe) + L"\" " + kPasteHelperSwitch + out;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line it is given, so it gets the string's own
  // writable buffer and not a constant.
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // The helper talks to this process's store window: keep serving messages.
  bool ended = WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000);
  // Starts at 99, which the helper never returns, so a failed query cannot pass for success.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Both handles are closed before this point because a failed ASSERT leaves the function at once.
  // The end is checked before the code, since a process that is still running has no real exit
  // code.
  ASSERT_TRUE(ended);
  ASSERT_EQ(code, 0u);
  TFileStream result(out, fmOpenRead);
  std::vector<uint8_t> got(static_cast<size_t>(result.GetSize()));
  if (!got.empty()) result.ReadBuffer(got.data(), static_cast<int32_t>(got.size()));
  DeleteFileW(out.c_str());
  EXPECT_EQ(got, bytes);
}

int main(int argc, char** argv) {
  // The helper's switch comes last on its command line and its file name has no blanks.
  String line = GetCommandLineW();
  // Looked up before the test framework starts, so that the second process only pastes and runs no
  // tests. Otherwise it would reach the same test and start yet another process.
  if (size_t at = line.find(kPasteHelperSwitch); at != String::npos)
    return RunPasteHelper(line.substr(at + wcslen(kPasteHelperSwitch)));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

// The defaulted comparison lets a test compare a whole list of ranges in one check, covering their
// number, order and bounds.
struct RangeSpan {
  int64_t start, length;
  bool operator==(const RangeSpan&) const = default;
};

std::vector<RangeSpan> Spans(const TFormats* formats) {
  std::vector<RangeSpan> out;
  for (int i = 0; i < formats->Count(); ++i)
    out.push_back({formats->GetItem(i)->GetStartOffset(), formats->GetItem(i)->GetLength()});
  return out;
}

}  // namespace

TEST_F(HexEditControl, ModifiedBytesTakeBothColoursOfTheirRange) {
  Open(Sequence(16), eaRead | eaWrite | eaResize);
  const TColor back = static_cast<TColor>(0x00C000), fore = clBlue;
  edit_->ModifiedAttributes.SetBackColor(back);
  edit_->ModifiedAttributes.SetForeColor(fore);
  edit_->SetSelStart(4);
  Type(L"ee");
  edit_->SetSelStart(0);
  auto shot = Paint(edit_);
  const int c = L().CharWidth, h = L().LineHeight, y = L().RowsTop;
  auto modified = DrawReference(edit_, L"EE", fore, back);
  auto plain = DrawReference(edit_, L"05", edit_->OddHexColForeColor, edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), y, modified.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(5, 0), y, plain.get()));
  // A range set by the caller colours its bytes; clNone keeps the usual text colour.
  const TColor rangeBack = static_cast<TColor>(0xC0C000);
  // The range covers bytes 8 and 9 and sets only a background. Byte 9 would normally have the
  // odd-group colour, so it shows that a coloured range switches that alternation off; byte 10 is
  // already outside.
  auto range = std::make_unique<TFormat>(8, 2, nullptr);
  range->GetAttributes()->SetBackColor(rangeBack);
  ASSERT_EQ(edit_->ColouredRanges()->SetFormat(range), 1);
  shot = Paint(edit_);
  auto eight = DrawReference(edit_, L"08", edit_->Font()->Color(), rangeBack);
  // A run with its own attributes is not coloured by odd groups.
  auto nine = DrawReference(edit_, L"09", edit_->Font()->Color(), rangeBack);
  auto ten = DrawReference(edit_, L"0A", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(8, 0), y, eight.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(9, 0), y, nine.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(10, 0), y, ten.get()));
  // Byte 4 is checked again after the second painting: adding a range elsewhere must not disturb
  // the colours of the modified byte.
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(4, 0), y, modified.get()));
  // The text cell of the changed byte has the range's background, its neighbours none of it.
  for (int64_t i : {3, 4, 5}) {
    // The first visible text byte is subtracted so that the cell is found even if the row is
    // scrolled sideways.
    const int tx = L().TextLeft + static_cast<int>(i - L().FirstTextByte()) * c;
    const int n = CountColour(shot.get(), {tx, y, tx + c, y + h}, back);
    // The glyph covers part of the cell, so more than half of its pixels in the background colour
    // is enough. The cells on either side must have none at all.
    if (i == 4) EXPECT_GT(n, c * h / 2) << i;
    else EXPECT_EQ(n, 0) << i;
  }
}

TEST_F(HexEditControl, ColouredRangesFollowInsertionsAndDeletions) {
  Open(Sequence(100), eaRead | eaWrite | eaResize);
  ASSERT_NE(edit_->ColouredRanges(), nullptr);
  EXPECT_EQ(Spans(edit_->ColouredRanges()), (std::vector<RangeSpan>{{0, 100}}));
  // The edits go straight to the layer and not through the control's own commands, so the ranges
  // must follow the changes of the stream itself.
  TEditStream* s = edit_->DataStream();
  const uint8_t three[3] = {1, 2, 3};
  s->SetPosition(10);
  s->InsertBuffer(three, 3);
  // The insertion at 10 splits the single range in two. The new bytes get a range of their own,
  // and the 90 bytes that followed move from 10 to 13.
  EXPECT_EQ(Spans(edit_->ColouredRanges()), (std::vector<RangeSpan>{{0, 10}, {10, 3}, {13, 90}}));
  // Bytes 0..11 go: the first range and two of the inserted bytes.
  s->SetPosition(0);
  s->Delete(12);
  EXPECT_EQ(s->GetSize(), 91);
  // Of the three inserted bytes only the one at offset 12 survives, and it moves to 0. The last
  // range moves from 13 to 1 with its 90 bytes, and ranges that became empty are dropped.
  EXPECT_EQ(Spans(edit_->ColouredRanges()), (std::vector<RangeSpan>{{0, 1}, {1, 90}}));
  s->SetPosition(0);
  s->Delete(91);
  EXPECT_TRUE(edit_->ColouredRanges()->IsEmpty());
}

TEST_F(HexEditControl, ChangingTheModifiedColoursRepaints) {
  // Any pending painting is done first. Without that, a leftover update area would make the checks
  // below pass or fail regardless of the colours.
  UpdateWindow(W());
  ASSERT_FALSE(GetUpdateRect(W(), nullptr, FALSE));
  // Sets the colour to the value it already has. GetUpdateRect reports whether any area waits to
  // be painted, so false means that the setter compared the values and did not invalidate the
  // window.
  edit_->ModifiedAttributes.SetForeColor(edit_->ModifiedAttributes.ForeColor());
  EXPECT_FALSE(GetUpdateRect(W(), nullptr, FALSE)) << "an unchanged colour needs no repaint";
  edit_->ModifiedAttributes.SetBackColor(clYellow);
  EXPECT_TRUE(GetUpdateRect(W(), nullptr, FALSE));
}
