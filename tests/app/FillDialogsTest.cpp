// The fill-selection and insert-bytes dialogs on a real hex edit: what they
// write, their undo step, the pass list, cancels and refused locks.
#include "EditDialogsTestFixture.h"

#include "app/EditCommandsStrings.h"
#include "app/FillSelection.h"
#include "app/InsertBytes.h"
#include "data/XmFileStreams.h"
#include "foundation/FormsStrings.h"

using namespace editdialogstest;

namespace {

// Copies the list's captions into a plain vector, so a test can compare the numbering as a whole,
// also after the dialog has closed.
std::vector<String> PassItems(TFormFillSelection* f) {
  std::vector<String> v;
  for (int i = 0; i < f->ListBoxPasses->Items().Count(); ++i) v.push_back(f->ListBoxPasses->Items()[i]);
  return v;
}

// The dialog with its one pass "00" again, as after its creation.
void ResetPasses(TFormFillSelection* f) { f->ButtonZeroBytesClick(); }

}  // namespace

// ---------------------------------------------------------------------------
// Fill selection

TEST_F(EditDialogs, FillWritesThePatternOverTheSelectionAndOneUndoRestoresIt) {
  // Taken before the fill, as the base for both the expected bytes and the check after the undo.
  const std::vector<uint8_t> before = Data();
  edit_->SetSelStart(4);
  edit_->SetSelLength(10);
  TFormFillSelection* f = GetFormFillSelection();
  ResetPasses(f);
  // ExecuteFillSelection returns only when the dialog closes, so the clicks are queued here first
  // and run while that call waits.
  TScript script;
  script.Do([&] {
    SaveScreenshot(f->Handle(), L"FillSelection");
    TypeText(f->EditHexValues, L"01 02 03 04");
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteFillSelection(edit_));
  std::vector<uint8_t> expected = before;
  // The selection is ten bytes long, so the four-byte pattern fits twice and its third copy is cut
  // after two bytes (4 + 4 + 2).
  const uint8_t pattern[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
  std::copy(std::begin(pattern), std::end(pattern), expected.begin() + 4);
  EXPECT_EQ(Data(), expected);
  // The caret ends behind the filled range, 4 + 10 = 14, with nothing selected.
  EXPECT_EQ(edit_->SelStart(), 14);
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_TRUE(edit_->Modified());
  // The lock taken for the fill must be given back, or the count would stay above zero.
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  edit_->Undo();
  EXPECT_EQ(Data(), before);
  // The pass was stored: it is there at the next showing.
  EXPECT_EQ(f->Passes(), (TPasses{{L"01 02 03 04", false, 0, 255}}));
}

// The selection covers offsets 100 to 1099. Three passes over 1000 bytes make one progress run of
// 3000, and each pass is small enough to report once, at its end. The positions add up over the
// passes and do not restart at zero.
TEST_F(EditDialogs, DoDOver1000BytesRunsProgressTo3000AndOneUndoRestores) {
  Open(Sequence(1200), eaRead | eaWrite | eaResize);
  const std::vector<uint8_t> before = Data();
  edit_->SetSelStart(100);
  edit_->SetSelLength(1000);
  TFormFillSelection* f = GetFormFillSelection();
  TRecordingProgress progress;
  std::vector<String> items;
  TScript script;
  script.Do([&] {
    f->ButtonDoDSanitizingClick();
    // Read inside the script, while the three passes are still shown in the open dialog.
    items = PassItems(f);
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteFillSelection(edit_));
  EXPECT_EQ(items, (std::vector<String>{L"1. pass", L"2. pass", L"3. pass"}));
  EXPECT_EQ(progress.Caption, LoadStr(SFilling));
  EXPECT_EQ(progress.Max, 3000);
  EXPECT_EQ(progress.Positions, (std::vector<int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(progress.Closed, 1);
  const std::vector<uint8_t> after = Data();
  // The bytes on both sides of the selection, 0 to 99 and 1100 to 1199, must not change.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 100, before.begin()));
  EXPECT_TRUE(std::equal(after.begin() + 1100, after.end(), before.begin() + 1100));
  edit_->Undo();
  EXPECT_EQ(Data(), before);
  // With nothing left to undo after one step, the three passes were recorded as a single change.
  EXPECT_FALSE(edit_->CanUndo());
}

// The dialog is never shown here: the handlers are called directly. Pass numbers in the captions
// start at 1, while CurrentPass and the indexes into Passes start at 0.
TEST_F(EditDialogs, APassListHoldsOneToFivePasses) {
  TFormFillSelection* f = GetFormFillSelection();
  ResetPasses(f);
  // A single pass cannot be deleted with the button, which keeps the lower limit of one.
  EXPECT_FALSE(f->ButtonDelete->Enabled());
  f->RadioButtonRandomBytes->SetChecked(true);
  f->NumEditMin->SetIntValue(7);
  f->NumEditMax->SetIntValue(9);
  // The list starts with one pass, so the first four clicks fill it up to five and the remaining
  // two add nothing.
  for (int i = 0; i < 6; ++i) f->ButtonAddClick();  // the sixth is ignored
  EXPECT_EQ(f->Passes().size(), 5u);
  EXPECT_FALSE(f->ButtonAdd->Enabled());
  EXPECT_TRUE(f->ButtonDelete->Enabled());
  // The first pass took the controls when the second was added.
  EXPECT_EQ(f->Passes()[0], (TPass{L"", true, 7, 9}));
  EXPECT_EQ(PassItems(f).back(), L"5. pass");
  // Deleting the third renumbers and shows the pass now at its place.
  f->ListBoxPasses->SetItemIndex(2);
  // Setting the index in code does not count as a click, so the handler is called to move the
  // controls to the third pass.
  f->ListBoxPassesClick();
  f->ButtonDeleteClick();
  EXPECT_EQ(f->Passes().size(), 4u);
  // Index 2 now holds what was the fourth pass, and the controls show that one.
  EXPECT_EQ(f->CurrentPass(), 2);
  EXPECT_EQ(PassItems(f), (std::vector<String>{L"1. pass", L"2. pass", L"3. pass", L"4. pass"}));
  EXPECT_TRUE(f->ButtonAdd->Enabled());
  // Deleting before the shown pass keeps the controls bound to that pass.
  f->DeletePass(0);
  // The shown pass moved from index 2 to 1 when the one before it went, and the index must follow
  // it. Otherwise later edits in the controls would land in the wrong pass.
  EXPECT_EQ(f->CurrentPass(), 1);
  // Clearing goes below the limit the buttons keep. CurrentPass is then -1, and a reset must work
  // from that state as well.
  f->ClearPasses();
  EXPECT_TRUE(f->Passes().empty());
  EXPECT_EQ(f->CurrentPass(), -1);
  ResetPasses(f);
  EXPECT_EQ(f->Passes(), (TPasses{{L"00", false, 0, 255}}));
}

// The pattern is checked at two points, when another pass is chosen and at OK, and each refusal
// gives one message.
TEST_F(EditDialogs, AnInvalidPassKeepsTheDialogOpenWithThatPassSelected) {
  TFormFillSelection* f = GetFormFillSelection();
  ResetPasses(f);
  // A second, valid pass is needed so that there is somewhere to switch to from the invalid one.
  f->InsertPass(1, L"FF", false, 0, 0);
  f->ListBoxPasses->SetItemIndex(0);
  f->ListBoxPassesClick();
  edit_->SetSelStart(0);
  edit_->SetSelLength(4);
  const std::vector<uint8_t> before = Data();
  TScript script;
  script.Do([&] {
          TypeText(f->EditHexValues, L"12 zz");
          f->ListBoxPasses->SetItemIndex(1);
          f->ListBoxPassesClick();  // refused: the selection goes back
        })
      .Then([&] { return !catcher_.Messages.empty(); })
      .Do([&] {
        // The refused switch put the selection back on the first pass, whose bad text is still in
        // the controls. OK therefore meets the same text and gives the second message.
        EXPECT_EQ(f->ListBoxPasses->ItemIndex(), 0);
        ClickButton(f->ButtonOK);
      })
      .Then([&] { return catcher_.Messages.size() == 2; })
      .Do([&] { ClickButton(f->ButtonCancel); });
  // False comes from the final Cancel, which is what ends the call after the two refusals.
  EXPECT_FALSE(ExecuteFillSelection(edit_));
  const String invalid = Format(LoadStr(SFillPatternInvalid), {String(L"12 zz")});
  EXPECT_EQ(catcher_.Messages, (std::vector<String>{invalid, invalid}));
  EXPECT_EQ(Data(), before);
  EXPECT_FALSE(edit_->CanUndo());
}

// 400000 bytes are more than three blocks of 131072, so a cancel at the second report leaves part
// of the selection unwritten. The start value 0xEE differs from the fill value 0x00, which lets
// written and unwritten bytes be told apart.
TEST_F(EditDialogs, ACancelledFillKeepsTheWrittenBlocksUnderOneUndo) {
  Open(std::vector<uint8_t>(400000, 0xEE), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(0);
  edit_->SetSelLength(400000);
  TFormFillSelection* f = GetFormFillSelection();
  ResetPasses(f);
  TRecordingProgress progress(2);  // cancelled at the second block
  bool stayed = false;
  TScript script;
  script.Do([&] { ClickButton(f->ButtonOK); })
      .Then([&] { return progress.Closed == 1; })
      .Do([&] {
        // A cancelled fill leaves the dialog open. The script has to click Cancel itself, or
        // ExecuteFillSelection would never return.
        stayed = f->Showing();
        ClickButton(f->ButtonCancel);
      });
  EXPECT_FALSE(ExecuteFillSelection(edit_));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(catcher_.Messages.empty());  // the cancel is silent
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  const std::vector<uint8_t> after = Data();
  // Two blocks are 262144 bytes. The byte at exactly that offset is the first one the fill did not
  // reach.
  EXPECT_EQ(std::count(after.begin(), after.end(), 0x00), 2 * 131072);
  EXPECT_EQ(after[2 * 131072], 0xEE);
  edit_->Undo();
  EXPECT_EQ(Data(), std::vector<uint8_t>(400000, 0xEE));
}

TEST_F(EditDialogs, AFillRefusedByAnotherWriterTellsOnceAndLeavesTheFileUsable) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"kfl", 0, path);
  {
    // GetTempFileNameW has already created the file, so CREATE_ALWAYS truncates it. The handle
    // shares nothing and must be closed before the stream opens the same path.
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::vector<uint8_t> bytes = Sequence(64);
    DWORD n;
    WriteFile(h, bytes.data(), 64, &n, nullptr);
    CloseHandle(h);
  }
  auto* file = new TLockableFileStream(path);
  int reports = 0;
  file->OnLockError = [&](TObject*, const String&, bool, TLockOptions) { ++reports; };
  // The lock is held only while the edit takes over the stream. Releasing it afterwards lets the
  // lock counts checked below start from zero.
  file->Lock(0, -1, false, loInternal);
  edit_->SetDataStream(file, eaRead | eaWrite | eaResize);
  file->Unlock();
  edit_->SetSelStart(8);
  edit_->SetSelLength(8);

  // Sharing only reads means no other handle can be opened for writing while this one exists, so
  // the fill cannot get its write access, though reading goes on working.
  HANDLE writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  TFormFillSelection* f = GetFormFillSelection();
  ResetPasses(f);
  bool stayed = false;
  TScript script;
  script.Do([&] {
          TypeText(f->EditHexValues, L"AA");
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return reports > 0; })
      .Do([&] { stayed = f->Showing(); })
      .Do([&] { ClickButton(f->ButtonCancel); });
  EXPECT_FALSE(ExecuteFillSelection(edit_));
  EXPECT_TRUE(stayed);
  // The refusal is told through OnLockError alone. A message in the catcher as well would mean the
  // user is told twice.
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(catcher_.Messages.empty());
  EXPECT_EQ(file->LockCount(), 0);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  EXPECT_FALSE(edit_->Modified());

  // Once the other writer is gone, an edit and a save work.
  CloseHandle(writer);
  edit_->SetSelStart(0);
  SetFocus(edit_->Handle());
  Type(L"7");
  edit_->SaveChanges();
  EXPECT_FALSE(edit_->Modified());
  // Writing has to be shared too, or this open would fail if the edit's stream still held a handle
  // with write access.
  HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  uint8_t first = 0;
  DWORD n = 0;
  ReadFile(reader, &first, 1, &n, nullptr);
  CloseHandle(reader);
  // One typed digit replaces the high nibble of the first byte, so 0x00 becomes 0x70.
  EXPECT_EQ(first, 0x70);
  // The stream is detached before the deletion, since an open handle can keep Windows from
  // deleting the file.
  edit_->SetDataStream(nullptr, eaRead);
  DeleteFileW(path);
}

// ---------------------------------------------------------------------------
// Insert bytes

TEST_F(EditDialogs, InsertTwoOverAFourByteSelectionAndUndoItInOneStep) {
  const std::vector<uint8_t> before = Data();
  edit_->SetOffsetBase(obHex);
  edit_->SetSelStart(10);
  edit_->SetSelLength(4);
  TFormInsertBytes* f = GetFormInsertBytes();
  TRecordingProgress progress;
  TScript script;
  script.Do([&] {
    SaveScreenshot(f->Handle(), L"InsertBytes");
    f->RadioButtonHexValues->SetChecked(true);
    TypeText(f->EditHexValues, L"AB");
    TypeText(f->NumEditByteCount, L"2");
    ClickButton(f->ButtonOK);
  });
  EXPECT_TRUE(ExecuteInsertBytes(edit_));
  std::vector<uint8_t> expected = before;
  // The four selected bytes at 10 to 13 go and two take their place, so the data shrinks by two
  // and the caret ends at 10 + 2 = 12.
  expected.erase(expected.begin() + 10, expected.begin() + 14);
  expected.insert(expected.begin() + 10, {0xAB, 0xAB});
  EXPECT_EQ(Data(), expected);
  EXPECT_EQ(edit_->SelStart(), 12);
  EXPECT_EQ(progress.Caption, LoadStr(SInsertingBytes));
  // The progress counts the two inserted bytes, not the four removed ones.
  EXPECT_EQ(progress.Max, 2);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  edit_->Undo();
  EXPECT_EQ(Data(), before);
  // Removing the selection and inserting the bytes must form one step, with nothing left to undo.
  EXPECT_FALSE(edit_->CanUndo());
}

TEST_F(EditDialogs, InsertRefusesCountsThatAreZeroOrTooLarge) {
  const std::vector<uint8_t> before = Data();
  // The count is typed in hex digits and the limit is expected back in hex, so the base is set
  // explicitly.
  edit_->SetOffsetBase(obHex);
  edit_->SetSelStart(3);
  TFormInsertBytes* f = GetFormInsertBytes();
  TScript script;
  script.Do([&] {
          TypeText(f->NumEditByteCount, L"0");
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return catcher_.Messages.size() == 1; })
      .Do([&] {
        // The new size must fit a signed 64-bit number. With 256 bytes present, the largest count
        // is 7FFFFFFFFFFFFFFF - 100 = 7FFFFFFFFFFFFEFF in hex, and the typed one is 2 above it.
        TypeText(f->NumEditByteCount, L"7FFFFFFFFFFFFF01");
        ClickButton(f->ButtonOK);
      })
      .Then([&] { return catcher_.Messages.size() == 2; })
      .Do([&] { ClickButton(f->ButtonCancel); });
  EXPECT_FALSE(ExecuteInsertBytes(edit_));
  EXPECT_EQ(catcher_.Messages,
            (std::vector<String>{LoadStr(SInsertCountTooSmall),
                                 Format(LoadStr(SInsertCountTooLarge), {String(L"7FFFFFFFFFFFFEFF")})}));
  EXPECT_EQ(Data(), before);
  EXPECT_FALSE(edit_->CanUndo());
}

TEST_F(EditDialogs, InsertAsksBeforeTheSizeChangesAndNoLeavesEverything) {
  const std::vector<uint8_t> before = Data();
  int asked = 0;
  // The handler reads this at each question, so the script can answer no to the first OK and yes
  // to the second.
  bool allow = false;
  edit_->OnConfirmStreamResize = [&](TObject*, bool& a) {
    ++asked;
    a = allow;
  };
  edit_->SetSelStart(5);
  TFormInsertBytes* f = GetFormInsertBytes();
  TScript script;
  script.Do([&] {
          f->RadioButtonRandomBytes->SetChecked(true);
          // With equal limits the random bytes can only be 7, which makes the result predictable.
          f->NumEditMin->SetIntValue(7);
          f->NumEditMax->SetIntValue(7);
          TypeText(f->NumEditByteCount, L"3");
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return asked == 1; })
      .Do([&] {
        // A refused resize leaves the dialog open with its input, so a second OK needs no
        // retyping.
        EXPECT_TRUE(f->Showing());
        allow = true;
        ClickButton(f->ButtonOK);
      });
  EXPECT_TRUE(ExecuteInsertBytes(edit_));
  EXPECT_EQ(asked, 2);  // once per OK
  std::vector<uint8_t> expected = before;
  expected.insert(expected.begin() + 5, {7, 7, 7});
  EXPECT_EQ(Data(), expected);
  EXPECT_EQ(edit_->SelStart(), 8);
  EXPECT_EQ(f->Pass(), (TPass{L"", true, 7, 7}));
  edit_->Undo();
  EXPECT_EQ(Data(), before);
}

// Room for all the bytes is made before the filling starts. A cancel after the first block
// therefore leaves the full new size, 256 + 262144, with only the first 131072 bytes filled, and
// one undo takes out the whole insertion.
TEST_F(EditDialogs, ACancelledInsertKeepsTheInsertedBytesAndTheirUndo) {
  edit_->SetSelStart(0);
  TFormInsertBytes* f = GetFormInsertBytes();
  TRecordingProgress progress(1);
  bool stayed = false;
  TScript script;
  script.Do([&] {
          f->RadioButtonHexValues->SetChecked(true);
          TypeText(f->EditHexValues, L"5A");
          TypeText(f->NumEditByteCount, L"40000");  // hex: 262,144 bytes, two blocks
          ClickButton(f->ButtonOK);
        })
      .Then([&] { return progress.Closed == 1; })
      .Do([&] {
        stayed = f->Showing();
        ClickButton(f->ButtonCancel);
      });
  EXPECT_FALSE(ExecuteInsertBytes(edit_));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(edit_->DataSize(), 256 + 0x40000);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
  const std::vector<uint8_t> after = Data();
  EXPECT_EQ(after[0], 0x5A);
  EXPECT_EQ(after[131071], 0x5A);
  EXPECT_EQ(after[131072], 0x00);  // reserved, not filled before the cancel
  edit_->Undo();
  EXPECT_EQ(Data(), Sequence(256));
}
