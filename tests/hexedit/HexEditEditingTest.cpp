/*
 * Tests the editing commands of a hex edit control: copy, cut, paste, delete, undo, replace and
 * the write calls beneath them. A test typically opens a byte sequence, fills the store or the
 * Windows clipboard, sets a selection, runs a command, then compares data, caret, undo stack and
 * clipboard with worked-out values. Failures are provoked through helpers: a progress handler that
 * cancels, a stream with an unreadable range, a base stream that refuses locks, and change
 * listeners that throw. The store, the Windows clipboard and the progress handler are shared
 * beyond a single test, so tests set up the contents they rely on and leave the store closed.
 */
#include <cstring>
#include <functional>
#include <memory>

#include "data/TestStreams.h"
#include "data/XmClipboard.h"
#include "foundation/XmProgress.h"
#include "hexedit/HexEditStrings.h"
#include "gui/ClipboardText.h"
#include "hexedit/HexEditTestFixture.h"

using namespace hexedittest;

namespace {

// Block size for opening and filling the store. A 200,000-byte store takes four blocks: three of
// 61,440 make 184,320, and the last holds the remaining 15,680.
constexpr int64_t kChunk = 61440;

// A progress display that records its runs and cancels at a chosen update.
class TRecordingProgress : public TProgressHandler {
 public:
  // Installs itself as the current handler and remembers the one it displaced, which the
  // destructor puts back. Two recorders must therefore end in reverse order of creation, which
  // block scope ensures. With 0 it records without cancelling.
  explicit TRecordingProgress(int cancelAtUpdate = 0) : cancelAt_(cancelAtUpdate) {
    previous_ = SetProgressHandler(this);
  }
  ~TRecordingProgress() override { SetProgressHandler(previous_); }

  // Captions gathers one entry per run, while Max and AllowCancel keep just the values of the
  // latest run.
  void InitProgressUI(const String& caption, const String&, int64_t, int64_t max, bool allowCancel) override {
    ++Inits;
    Captions.push_back(caption);
    Max = max;
    AllowCancel = allowCancel;
  }
  // Both overloads end in Update, so the count and the cancel point are the same whichever one an
  // operation calls.
  int UpdateProgressUI(const String&, const String&, int64_t position, int64_t, int64_t, bool) override {
    return Update(position);
  }
  int UpdateProgressUI(const String&, const String&, int64_t position, bool) override { return Update(position); }
  void CloseProgressUI() override { ++Closes; }

  int Inits = 0, Updates = 0, Closes = 0;
  std::vector<String> Captions;
  int64_t Max = 0, LastPosition = 0;
  bool AllowCancel = false;

 private:
  // Counts before comparing, so a cancelAt_ of 1 cancels at the very first update. Later updates
  // also answer prCancelled, because Updates keeps growing.
  int Update(int64_t position) {
    ++Updates;
    LastPosition = position;
    return cancelAt_ > 0 && Updates >= cancelAt_ ? prCancelled : prContinue;
  }
  int cancelAt_;
  TProgressHandler* previous_;
};

// Repeatable test bytes: the same n and seed give the same vector, so a test can rebuild what it
// expects. With seed 5, byte 1 is (7919 + 5) >> 3 = 990, cut to eight bits as 222.
std::vector<uint8_t> Pattern(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7919 + seed) >> 3);
  return v;
}

// Makes a new store holding `bytes`, owned by this process's store window.
void PutInStore(const std::vector<uint8_t>& bytes) {
  TXmClipboard* clip = GetXmClipboard();
  // Passing true starts a new store; StoreClosed passes false, which keeps the contents. The
  // returned pointer is the transfer block that each Write takes its bytes from, so it has to be
  // filled before the call.
  auto* buffer = static_cast<uint8_t*>(clip->Open(static_cast<int32_t>(kChunk), true));
  clip->SetSize(static_cast<int64_t>(bytes.size()));
  clip->SetPosition(0);
  for (size_t done = 0; done < bytes.size();) {
    // The cap keeps the memcpy within the block that was asked for, and lets the last round move
    // just the remainder. Empty input skips the loop and leaves a store of size 0.
    auto n = static_cast<int32_t>(std::min<size_t>(kChunk, bytes.size() - done));
    std::memcpy(buffer, bytes.data() + done, static_cast<size_t>(n));
    clip->Write(n);
    done += static_cast<size_t>(n);
  }
  // This is the text the Windows clipboard shows while the store is there, so a test can tell from
  // "store" that no command has replaced it.
  clip->SetText(L"store");
  clip->Close();
}

// Puts text on the Windows clipboard as another program would (the store ends).
void PutWindowsText(const wchar_t* text) { ASSERT_TRUE(guitest::PutClipboardText(text)); }

// The store is free again: a copy or paste that left it open would make this fail.
bool StoreClosed() {
  // Finds out by opening the store itself. It must close it again at once, or the probe would be
  // the holder that the next command fails on.
  TXmClipboard* clip = GetXmClipboard();
  try {
    clip->Open(static_cast<int32_t>(kChunk), false);
  } catch (const EClipboardError&) {
    return false;
  }
  clip->Close();
  return true;
}

// Runs f once and returns the message of the Exception it raised. The fixed text for the case
// without one makes a comparison with an expected message fail readably; other exception types
// pass through to the test.
String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message;
  }
  return L"<nothing raised>";
}

// A source whose bytes [100, 200) cannot be read or written, like bad sectors.
class TGappyStream : public TSectionStream {
 public:
  explicit TGappyStream(int64_t size) : TSectionStream(false), size_(size) {}
  // Reports the full count even when part of it lies in the gap: the failure shows only in the
  // sections, which describe the latest call. With size 300, a read of 20 at 90 returns 20, fills
  // ten bytes, leaves the other ten of the buffer untouched and marks 100 to 109.
  int32_t Read(void* buffer, int32_t count) override {
    sections_.clear();
    // Cuts the request at the end of the data, and to 0 if the position is already past it. At 290
    // of 300, a request for 61,440 becomes 10.
    count = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, size_ - pos_)));
    auto* out = static_cast<uint8_t*>(buffer);
    for (int32_t i = 0; i < count; ++i)
      if (!Gap(pos_ + i)) out[i] = static_cast<uint8_t>(pos_ + i);
    Mark(pos_, count);
    pos_ += count;
    return count;
  }
  // Discards the bytes and just moves the position, so tests with this stream judge a write by
  // messages, undo state and the Modified flag, not by reading data back.
  int32_t Write(const void*, int32_t count) override {
    pos_ += count;
    return count;
  }
  // The last branch counts from the end of the data. The result is not limited to the data, which
  // is why Read has to clamp.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size_ + offset;
    return pos_;
  }
  int64_t GetSize() override { return size_; }
  // Finds the gap without moving any bytes, but advances the position as a read of the same length
  // would. A caller that wants to transfer the range afterwards has to seek back first.
  void DetermineUnAccessibleSections(bool, bool, int64_t count) override {
    sections_.clear();
    count = std::min(count, size_ - pos_);
    Mark(pos_, count);
    pos_ += count;
  }

 private:
  // Half-open: 100 is the first bad byte and 200 the first good one again.
  static bool Gap(int64_t p) { return p >= 100 && p < 200; }
  // Adds the overlap of [from, from + count) with the gap, if there is one. Four bytes from 98
  // give a = 100 and b = 102, a section of two; fifty bytes from 200 give a = b and add nothing.
  void Mark(int64_t from, int64_t count) {
    int64_t a = std::max<int64_t>(from, 100), b = std::min<int64_t>(from + count, 200);
    if (a < b) AddSection(a, b - a);
  }
  int64_t size_, pos_ = 0;
};

// Fixture for the tests below. It adds selection, a scripted answer to the size question and a
// check for leftover locks, undo groups and store sessions to the control the base class provides.
class HexEditEditing : public HexEditControl {
 protected:
  void SetUp() override {
    HexEditControl::SetUp();
    // The base SetUp has to run first, as the handler is set on edit_. Messages land in shown_
    // when a command started by a key fails; the same command called directly lets its exception
    // reach the test.
    edit_->OnShowError = [this](const Exception& e) { shown_.push_back(e.Message); };
  }
  // Makes a forward selection: undoing a change over it puts the caret behind the range, at 2 + 3
  // = 5 for Select(2, 3). A backward selection needs Shift with the arrow keys.
  void Select(int64_t start, int64_t length) {
    edit_->SetSelStart(start);
    edit_->SetSelLength(length);
  }
  // Replaces an earlier handler, so a test can switch from consent to refusal midway. It does not
  // reset asked_; a test that loops over cases clears the count itself.
  void CountSizeQuestions(bool allow = true) {
    edit_->OnConfirmStreamResize = [this, allow](TObject*, bool& a) {
      ++asked_;
      a = allow;
    };
  }
  // Everything a finished or abandoned operation must have given back.
  void ExpectReleased() {
    EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
    EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 0);
    // The probe opens the store without starting a new one, so calling this between other checks
    // leaves the store's contents as they were.
    EXPECT_TRUE(StoreClosed());
  }
  int asked_ = 0;
  std::vector<String> shown_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Copy

TEST_F(HexEditEditing, CopyWithoutSelectionLeavesStoreAndClipboard) {
  // Known contents on both sides make an unwanted change visible: a copy would alter the size of 3
  // or the text "store".
  PutInStore({1, 2, 3});
  edit_->SetSelStart(10);
  edit_->CopyToClipboard();
  EXPECT_EQ(GetXmClipboard()->GetSize(), 3);
  EXPECT_EQ(guitest::ClipboardUnicodeText(), L"store");
}

TEST_F(HexEditEditing, LargeCopyPutsTwoMiBAsHexTextAndEverythingInTheStore) {
  // The selection is larger than the limit for hex text, so the text has to stop at 2 MiB while
  // the store takes every selected byte.
  const size_t size = 3 * 1024 * 1024, limit = 2 * 1024 * 1024;
  const std::vector<uint8_t> bytes = Pattern(size, 5);
  Open(bytes, eaRead | eaWrite | eaResize);
  edit_->SetByteGroupSize(4);
  Select(2, static_cast<int64_t>(size) - 2);  // starts inside a group of four
  TRecordingProgress progress;
  edit_->CopyToClipboard();
  EXPECT_EQ(GetXmClipboard()->GetSize(), static_cast<int64_t>(size) - 2);
  EXPECT_EQ(progress.Captions, std::vector<String>{L"Copying..."});
  EXPECT_EQ(progress.Closes, 1);
  EXPECT_EQ(progress.LastPosition, progress.Max);
  // The hex text of the first 2 MiB, grouped as the view shows it from offset 2.
  String text = guitest::ClipboardUnicodeText();
  EXPECT_EQ(text, edit_->Formats().BytesToGroupedHexText(bytes.data() + 2, 2, static_cast<int>(limit), 0));
  // Two bytes complete the first group, then groups of four, then a tail of two.
  EXPECT_EQ(text.size(), 5u + (limit - 4) / 4 * 9 + 4u);
  const wchar_t* digits = L"0123456789ABCDEF";
  const String head{digits[bytes[2] >> 4], digits[bytes[2] & 15], digits[bytes[3] >> 4],
                    digits[bytes[3] & 15], L' ',   digits[bytes[4] >> 4], digits[bytes[4] & 15]};
  EXPECT_EQ(text.substr(0, 7), head);
  ExpectReleased();
  // Every byte reaches a paste through the store.
  Open({}, eaRead | eaWrite | eaResize);
  edit_->PasteFromClipboard(false);
  // The document was emptied first, so its whole content is what the paste brought: 3 MiB less the
  // two bytes before the selection, far more than the clipboard text holds.
  EXPECT_EQ(Data(), std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
  EXPECT_EQ(edit_->SelStart(), static_cast<int64_t>(size) - 2);
}

TEST_F(HexEditEditing, TextColumnCopyReplacesNulAndReportsItOnce) {
  Open({0x41, 0x00, 0x42, 0x00}, eaRead | eaWrite | eaResize);
  edit_->SetCaretRegion(crText);
  // Leaves out the second NUL, so the text has three characters and just one of them is replaced.
  Select(0, 3);
  std::vector<String> reports;
  // With a handler set, the notice arrives here and no message box opens; the box is covered by
  // the test without a handler.
  edit_->OnFilteredCopiedTextToClipboard = [&](TObject* sender, const String& message) {
    EXPECT_EQ(sender, edit_);
    reports.push_back(message);
  };
  edit_->CopyToClipboard();
  EXPECT_EQ(guitest::ClipboardUnicodeText(), String(L"A\uFFFDB"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], LoadStr(SNulReplaced));
  EXPECT_NE(reports[0].find(L"replaced by \uFFFD."), String::npos);
  // The store never filters.
  Open({}, eaRead | eaWrite | eaResize);
  edit_->PasteFromClipboard(false);
  // The 0x00 comes back although the clipboard text holds U+FFFD in its place, which shows that
  // the paste took the store and not the text.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x41, 0x00, 0x42}));
  // Text without NUL is not reported.
  Select(0, 1);
  edit_->CopyToClipboard();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(HexEditEditing, TextColumnCopyFollowsAChosenFilter) {
  Open({0x41, 0x00, 0x09, 0x7E, 0x42}, eaRead | eaWrite | eaResize);
  // A table indexed by byte value, where true hides that value. NUL stays unhidden at first, so
  // that hiding and NUL replacement can be told apart.
  TControlChars hidden{};
  hidden[0x09] = hidden[0x7E] = true;
  edit_->SetCharFilter(hidden);
  edit_->SetCaretRegion(crText);
  Select(0, 5);
  std::vector<String> reports;
  edit_->OnFilteredCopiedTextToClipboard = [&](TObject*, const String& message) { reports.push_back(message); };
  // Without a chosen filter the copy holds every character.
  edit_->CopyToClipboard();
  EXPECT_EQ(guitest::ClipboardUnicodeText(), String(L"A\uFFFD\t~B"));
  EXPECT_EQ(reports.size(), 1u);
  // With one it shows the hidden values as the text column does; only the
  // NUL that stays a character is reported as replaced.
  edit_->CopyFollowsFilter = true;
  edit_->CopyToClipboard();
  EXPECT_EQ(guitest::ClipboardUnicodeText(), String(L"A\uFFFD..B"));
  EXPECT_EQ(reports.size(), 2u);
  // Once NUL is hidden too, it becomes a dot like the others. There is no NUL left to replace, so
  // the number of reports stays at 2.
  hidden[0x00] = true;
  edit_->SetCharFilter(hidden);
  edit_->CopyToClipboard();
  EXPECT_EQ(guitest::ClipboardUnicodeText(), String(L"A...B"));
  EXPECT_EQ(reports.size(), 2u);
  // The store keeps the bytes.
  Open({}, eaRead | eaWrite | eaResize);
  edit_->PasteFromClipboard(false);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0x41, 0x00, 0x09, 0x7E, 0x42}));
}

TEST_F(HexEditEditing, FilteredCopyWithoutHandlerWarnsInABoxAfterClosingTheStore) {
  Open({0x00, 0x41}, eaRead | eaWrite | eaResize);
  edit_->SetCaretRegion(crText);
  Select(0, 2);
  String message;
  int boxes = 0;
  bool storeFree = false;
  // CopyToClipboard does not return while its message box is open. The timer ticks inside the
  // box's own message loop, which is the one place where the test can look at the box and dismiss
  // it.
  TTimer timer(nullptr);
  timer.SetInterval(20);
  timer.OnTimer = [&](TObject*) {
    HWND box = FindThreadDialog();
    // No box yet: the next tick looks again.
    if (!box) return;
    ++boxes;
    wchar_t text[1024] = {};
    // 0xFFFF is the control id under which a message box keeps its text.
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    message = text;
    // While the user reads, other running copies can use the store.
    storeFree = StoreClosed();
    // Posted and not sent, so this handler returns before the box closes. Without it the copy
    // would wait for a user.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  edit_->CopyToClipboard();
  timer.SetEnabled(false);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(message, LoadStr(SNulReplaced));
  EXPECT_TRUE(storeFree);
  EXPECT_EQ(guitest::ClipboardUnicodeText(), String(L"\uFFFDA"));
}

TEST_F(HexEditEditing, CopyOfUndefinedBytesFailsAndEndsTheStore) {
  // Old contents that must not survive: a size of 0 afterwards shows that the failed copy ended
  // the store, where leaving it alone would give 2.
  PutInStore({9, 9});
  edit_->SetDataStream(new TGappyStream(300), eaRead);
  Select(0, 300);
  TRecordingProgress progress;
  EXPECT_EQ(MessageOf([&] { edit_->CopyToClipboard(); }),
            L"Copying is not possible, as a part of the selected data is undefined");
  EXPECT_EQ(GetXmClipboard()->GetSize(), 0);
  // Compared with each other and not with a number, so it holds whether or not the copy got as far
  // as showing progress.
  EXPECT_EQ(progress.Inits, progress.Closes);
  ExpectReleased();
  // Readable bytes copy.
  Select(200, 50);
  edit_->CopyToClipboard();
  EXPECT_EQ(GetXmClipboard()->GetSize(), 50);
}

TEST_F(HexEditEditing, CancelledCopyEndsTheStoreAndLeavesTheWindowsClipboard) {
  const std::vector<uint8_t> bytes = Pattern(200000, 1);
  Open(bytes, eaRead | eaWrite | eaResize);
  PutInStore({7});
  PutWindowsText(L"before");
  Select(0, 200000);
  {
    // Cancels at the first update. The inner block removes this recorder before the cut below
    // installs its own, which then counts from zero again.
    TRecordingProgress progress(1);
    edit_->CopyToClipboard();
    EXPECT_EQ(progress.Updates, 1);
    EXPECT_EQ(progress.Closes, 1);
  }
  EXPECT_EQ(GetXmClipboard()->GetSize(), 0);
  EXPECT_EQ(guitest::ClipboardUnicodeText(), L"before");
  ExpectReleased();
  // A cut whose copy is cancelled keeps the bytes.
  CountSizeQuestions();
  {
    TRecordingProgress progress(1);
    edit_->CutToClipboard();
  }
  // The size question comes before the copying, so it has been asked although the cut was then
  // cancelled. The deletion depends on a completed copy, hence the unchanged data and empty undo
  // stack.
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(Data(), bytes);
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_EQ(edit_->SelLength(), 200000);
  ExpectReleased();
}

TEST_F(HexEditEditing, CutAsksOnceCopiesThenDeletes) {
  Open(Sequence(10), eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  Select(2, 3);
  edit_->CutToClipboard();
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 5, 6, 7, 8, 9}));
  EXPECT_EQ(GetXmClipboard()->GetSize(), 3);
  // Bytes 2 to 4 as the hex column shows them, one byte per group here. The single question covers
  // the deletion as well, which must not ask a second time.
  EXPECT_EQ(guitest::ClipboardUnicodeText(), L"02 03 04");
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 0);
  // A refused question cuts nothing, not even to the clipboard.
  CountSizeQuestions(false);
  Select(0, 2);
  edit_->CutToClipboard();
  EXPECT_EQ(Data().size(), 7u);
  // Still the three bytes of the first cut: a copy made before the refusal would have left 2.
  EXPECT_EQ(GetXmClipboard()->GetSize(), 3);
  EXPECT_EQ(edit_->SelLength(), 2);
  ExpectReleased();
}

// ---------------------------------------------------------------------------
// Paste

TEST_F(HexEditEditing, CanPasteFollowsSourcesColumnsAndAccess) {
  // The clipboard keeps what earlier tests or programs put there, so it is emptied to get a state
  // with nothing to paste. EmptyClipboard needs the clipboard open.
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(edit_->CanPaste());
  // Valid in both columns: as two hex bytes or as five characters.
  PutWindowsText(L"12 34");
  EXPECT_TRUE(edit_->CanPaste());
  edit_->SetCaretRegion(crText);
  EXPECT_TRUE(edit_->CanPaste());
  EXPECT_TRUE(edit_->CanPasteInsert());
  // Without eaResize the data can be overwritten but not grown, so a paste remains possible while
  // an insert does not.
  Open(Sequence(4), eaRead | eaWrite);
  EXPECT_TRUE(edit_->CanPaste());
  EXPECT_FALSE(edit_->CanPasteInsert());
  Open(Sequence(4), eaRead);
  EXPECT_FALSE(edit_->CanPaste());
}

TEST_F(HexEditEditing, FixedSizeOverwritePasteThatDoesNotFitFailsWithAndWithoutSelection) {
  struct Case {
    int64_t selLength;
  } cases[] = {{0}, {2}, {3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selLength);
    Open(Sequence(10), eaRead | eaWrite);
    PutInStore({0xA0, 0xA1, 0xA2, 0xA3, 0xA4});
    // Five bytes from 7 would end at 12 in a document of 10. Selecting up to three bytes does not
    // help, since the selection does not make room in data of a fixed size.
    Select(7, c.selLength);
    EXPECT_EQ(MessageOf([&] { edit_->PasteFromClipboard(true); }),
              L"The clipboard content is to big to be inserted at this position");
    EXPECT_EQ(Data(), Sequence(10));
    EXPECT_FALSE(edit_->CanUndo());
    ExpectReleased();
  }
  // Where it fits it overwrites in place, one undo step.
  Select(5, 0);
  edit_->PasteFromClipboard(true);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(edit_->SelStart(), 10);
  edit_->Undo();
  EXPECT_EQ(Data(), Sequence(10));
}

TEST_F(HexEditEditing, ResizableSizeQuestionsOfInsertAndOverwritePaste) {
  struct Case {
    bool overwrite;
    int64_t selStart, selLength;
    int asks;
    std::vector<uint8_t> result;
  } cases[] = {
      // Insert paste over a selection of the same size replaces it and asks nothing.
      {false, 2, 4, 0, {0, 1, 0xA0, 0xA1, 0xA2, 0xA3, 6, 7}},
      {false, 2, 1, 1, {0, 1, 0xA0, 0xA1, 0xA2, 0xA3, 3, 4, 5, 6, 7}},
      {false, 2, 0, 1, {0, 1, 0xA0, 0xA1, 0xA2, 0xA3, 2, 3, 4, 5, 6, 7}},
      // Overwrite paste asks only when it grows the data.
      {true, 2, 0, 0, {0, 1, 0xA0, 0xA1, 0xA2, 0xA3, 6, 7}},
      {true, 2, 5, 0, {0, 1, 0xA0, 0xA1, 0xA2, 0xA3, 6, 7}},
      {true, 6, 0, 1, {0, 1, 2, 3, 4, 5, 0xA0, 0xA1, 0xA2, 0xA3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.overwrite << " " << c.selStart << " " << c.selLength);
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    PutInStore({0xA0, 0xA1, 0xA2, 0xA3});
    // The count runs on across cases, so each one has to start from zero.
    asked_ = 0;
    CountSizeQuestions();
    Select(c.selStart, c.selLength);
    edit_->PasteFromClipboard(c.overwrite);
    EXPECT_EQ(asked_, c.asks);
    EXPECT_EQ(Data(), c.result);
    EXPECT_EQ(edit_->SelStart(), c.selStart + 4);
    EXPECT_EQ(edit_->SelLength(), 0);
    ExpectReleased();
    edit_->Undo();  // a deletion plus an insertion, taken back in one step
    EXPECT_EQ(Data(), Sequence(8));
    EXPECT_FALSE(edit_->CanUndo());
  }
  // A refused question changes nothing.
  PutInStore({0xA0, 0xA1, 0xA2, 0xA3});
  CountSizeQuestions(false);
  // Four bytes for two selected ones would grow the data, so the question is asked and refused.
  // The selection must survive too, not just the data.
  Select(1, 2);
  edit_->PasteFromClipboard(false);
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 2);
}

TEST_F(HexEditEditing, PasteTextSourcesByColumn) {
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  PutWindowsText(L"41 42");
  // In the hex column "41 42" is read as two byte values; further down, the text column turns the
  // same clipboard text into five bytes, including 0x20 for the space.
  edit_->SetSelStart(1);
  edit_->PasteFromClipboard(false);
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0x41, 0x42, 1, 2, 3}));
  edit_->SetCaretRegion(crText);
  edit_->SetSelStart(0);
  edit_->PasteFromClipboard(false);  // the same text as characters
  EXPECT_EQ(Data(), (std::vector<uint8_t>{'4', '1', ' ', '4', '2', 0, 0x41, 0x42, 1, 2, 3}));
  PutWindowsText(L"zz");
  edit_->SetCaretRegion(crHex);
  EXPECT_EQ(MessageOf([&] { edit_->PasteFromClipboard(false); }),
            L"Pasting is not possible, as the text in the clipboard contains invalid hex-values.\r\nIf you want to "
            L"paste text, move to the text-column.");
  ExpectReleased();
}

TEST_F(HexEditEditing, PasteOverUnwritableBytesFailsAndChangesNothing) {
  edit_->SetDataStream(new TGappyStream(300), eaRead | eaWrite);
  PutInStore({1, 2, 3, 4});
  // Four bytes from 98 reach 101, and 100 and 101 lie in the gap. The paste has to refuse as a
  // whole, before 98 and 99 are written, or there would be an undo step and a modified document.
  edit_->SetSelStart(98);
  EXPECT_EQ(MessageOf([&] { edit_->PasteFromClipboard(true); }),
            L"Inserting at this position is not possible, as a region to has to be written to is protected or not "
            L"assigned");
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_FALSE(edit_->Modified());
  ExpectReleased();
}

TEST_F(HexEditEditing, CancelledPasteFromTheStoreLeavesTheDocumentAsItWas) {
  const std::vector<uint8_t> doc = Pattern(300000, 3), store = Pattern(200000, 11);
  struct Case {
    const char* name;
    TEditAccess access;
    bool overwrite;
    int64_t selStart, selLength;
  } cases[] = {
      {"insert over a selection", eaRead | eaWrite | eaResize, false, 10, 7},
      {"insert at the caret", eaRead | eaWrite | eaResize, false, 10, 0},
      {"overwrite growing the data", eaRead | eaWrite | eaResize, true, 299990, 0},
      {"overwrite of a fixed size", eaRead | eaWrite, true, 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(doc, c.access);
    // An earlier step that must stay undoable.
    edit_->SetSelStart(0);
    // One hex digit makes one undo step and turns the first byte from 0x00 into 0xF0. The data to
    // return to after the cancel is therefore not the data as opened.
    Type(L"f");
    ASSERT_EQ(edit_->UndoStack()->Count(), 1);
    std::vector<uint8_t> before = Data();
    PutInStore(store);
    Select(c.selStart, c.selLength);
    {
      TRecordingProgress progress(1);
      edit_->PasteFromClipboard(c.overwrite);
      ASSERT_FALSE(progress.Captions.empty());
      // Just the first caption is fixed. However many runs the operation shows, the counts below
      // require as many closes.
      EXPECT_EQ(progress.Captions[0], L"Pasting...");
      EXPECT_EQ(progress.Closes, progress.Inits);
    }
    EXPECT_EQ(Data(), before);
    // The cancelled paste must neither leave a step of its own nor use up the earlier one, which
    // the Undo below still has to take back.
    EXPECT_EQ(edit_->UndoStack()->Count(), 1);
    EXPECT_EQ(edit_->SelStart(), c.selStart);
    EXPECT_EQ(edit_->SelLength(), c.selLength);
    // Cancelling a paste keeps the store for another try, whereas cancelling a copy ends it.
    EXPECT_EQ(GetXmClipboard()->GetSize(), 200000);
    ExpectReleased();
    edit_->Undo();
    EXPECT_EQ(Data(), doc);
    EXPECT_FALSE(edit_->Modified());
  }
}

TEST_F(HexEditEditing, PasteFromTheStoreInChunksWithProgress) {
  const std::vector<uint8_t> store = Pattern(200000, 11);
  PutInStore(store);
  Open(Sequence(10), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(5);
  TRecordingProgress progress;
  edit_->PasteFromClipboard(false);
  // Progress is measured in bytes of the store, not in blocks, and the last update has to reach
  // the full size.
  EXPECT_EQ(progress.Max, 200000);
  EXPECT_EQ(progress.Updates, 4);  // 61,440-byte chunks
  EXPECT_EQ(progress.LastPosition, 200000);
  std::vector<uint8_t> want = Sequence(10);
  want.insert(want.begin() + 5, store.begin(), store.end());
  EXPECT_EQ(Data(), want);
  EXPECT_EQ(edit_->SelStart(), 200005);
}

TEST_F(HexEditEditing, StoreInUseElsewhereFailsCopyCutAndPasteAndStaysWithItsHolder) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  PutInStore({1, 2, 3});
  TXmClipboard* clip = GetXmClipboard();
  // Opened with false, so the three bytes stay in the store and can be checked after the failed
  // commands.
  clip->Open(static_cast<int32_t>(kChunk), false);  // another operation holds the store
  Select(2, 2);
  EXPECT_THROW(edit_->CopyToClipboard(), EClipboardError);
  EXPECT_THROW(edit_->CutToClipboard(), EClipboardError);
  EXPECT_THROW(edit_->PasteFromClipboard(false), EClipboardError);
  // A command that could not open the store must not close or empty it in its cleanup, as the
  // session belongs to the holder.
  EXPECT_TRUE(clip->IsOpen());
  EXPECT_EQ(clip->GetSize(), 3);
  // Has to come before ExpectReleased, whose probe would otherwise find the store held by this
  // test.
  clip->Close();
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_FALSE(edit_->CanUndo());
  EXPECT_EQ(edit_->SelLength(), 2);
  ExpectReleased();
}

TEST_F(HexEditEditing, RefusedLocksAbandonCommandsSilentlyAndReleaseTheStore) {
  struct Case {
    const char* name;
    bool refuseRead;
    WORD key;
    TShiftState shift;
    int64_t storeAfter;  // a copy's new store ends with it; a paste leaves the store alone
  } cases[] = {
      {"copy", true, 'C', ssCtrl, 0},
      {"cut", true, 'X', ssCtrl, 0},
      {"paste", false, 'V', ssCtrl, 2},
      {"delete", false, VK_DELETE, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* base = new TTestBase(Sequence(8));
    base->LockAll(false, loInternal);
    edit_->SetDataStream(base, eaRead | eaWrite | eaResize);
    base->Unlock();
    std::vector<String> reported;
    base->OnLockError = [&](TObject*, const String& message, bool, TLockOptions) { reported.push_back(message); };
    PutInStore({1, 2});
    Select(2, 3);
    // Copy and cut are stopped at the read lock, paste and delete at the write lock. The commands
    // go through Key so that an error they showed would end up in shown_.
    base->RefuseRead = c.refuseRead;
    base->RefuseWrite = true;
    Key(c.key, c.shift);
    // Lifted before the checks, so that reading the data back is not refused as well.
    base->RefuseRead = base->RefuseWrite = false;
    EXPECT_TRUE(shown_.empty());  // the lock reported it; the command adds nothing
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(Data(), Sequence(8));
    EXPECT_FALSE(edit_->CanUndo());
    EXPECT_EQ(GetXmClipboard()->GetSize(), c.storeAfter);
    EXPECT_EQ(base->LockCount(), 0);
    ExpectReleased();
    // The handler refers to the vector of this round, while the stream stays attached to the
    // control beyond it. Leaving it set would let a later lock error write to a vector that is
    // gone.
    base->OnLockError = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Delete, undo, bookmarks

TEST_F(HexEditEditing, DeleteAndBackspaceThenUndoPutTheCaretBeforeOrAfter) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<uint8_t> after;
    int64_t caretAfterUndo;
  } cases[] = {
      {"Delete", [this] { edit_->SetSelStart(3), Key(VK_DELETE); }, {0, 1, 2, 4, 5, 6, 7}, 3},
      {"Backspace", [this] { edit_->SetSelStart(4), Key(VK_BACK); }, {0, 1, 2, 4, 5, 6, 7}, 4},
      {"forward selection", [this] { Select(2, 3), edit_->DeleteSelection(); }, {0, 1, 5, 6, 7}, 5},
      {"backward selection",
       [this] {
         edit_->SetSelStart(5);
         // Three steps left from 5 select bytes 2 to 4 with the caret at 2. These are the same
         // bytes as in the forward case, but undo returns the caret to the front of the range
         // instead of the end.
         for (int i = 0; i < 3; ++i) Key(VK_LEFT, ssShift);
         Key(VK_SHIFT);  // released: the selection is no longer being extended
         edit_->DeleteSelection();
       },
       {0, 1, 5, 6, 7}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    c.act();
    EXPECT_EQ(Data(), c.after);
    edit_->Undo();
    EXPECT_EQ(Data(), Sequence(8));
    EXPECT_EQ(edit_->SelStart(), c.caretAfterUndo);
    EXPECT_EQ(edit_->SelLength(), 0);
  }
  // A refused size question leaves data and selection.
  CountSizeQuestions(false);
  Select(2, 3);
  edit_->DeleteSelection();
  // The handler is set after the loop, so this is the first question counted.
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_EQ(edit_->SelStart(), 2);
  EXPECT_EQ(edit_->SelLength(), 3);
}

TEST_F(HexEditEditing, UndoRestoresTheNibbleAndWorksWhileReadOnly) {
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  edit_->SetSelStart(1);
  // Each digit is a step of its own: byte 1 goes from 0x01 over 0xA1 to 0xAB, and undo passes
  // through the same values in reverse, including which nibble comes next.
  Type(L"ab");
  EXPECT_EQ(Data()[1], 0xAB);
  edit_->SetReadOnly(true);
  int tried = 0;
  edit_->OnTriedToModify = [&](TObject*) { ++tried; };
  edit_->Undo();  // the low digit
  EXPECT_EQ(Data()[1], 0xA1);
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_TRUE(edit_->LowNibble());
  edit_->Undo();
  EXPECT_EQ(Data(), Sequence(4));
  EXPECT_FALSE(edit_->LowNibble());
  // Undo is not treated as an attempt to edit, so a read-only control performs it without the
  // notification.
  EXPECT_EQ(tried, 0);
  edit_->Undo();  // nothing left
  EXPECT_EQ(Data(), Sequence(4));
}

TEST_F(HexEditEditing, UndoOfAReplaceGroupLaysTheViewOutForTheRestoredData) {
  // 300 bytes each replaced by three, as one step; its undo replays 600
  // records and lays the view out once, for the data as it is again.
  CountSizeQuestions();
  const int64_t rows = L().RowCount;
  ASSERT_TRUE(edit_->BeginReplace(1, 3));
  // Advances by 3, the length just written, so each round hits the next original byte and not its
  // own output. After 300 rounds the 1000 bytes have grown by 600.
  for (int64_t at = 0; at < 900; at += 3) edit_->WriteBytes(at, 1, "\x11\x22\x33", 3);
  edit_->EndReplace();
  EXPECT_GT(L().RowCount, rows);
  edit_->Undo();
  EXPECT_EQ(Data(), Sequence(1000));
  EXPECT_EQ(L().RowCount, rows);
  EXPECT_EQ(edit_->RowCount(), rows);
  ExpectReleased();
}

TEST_F(HexEditEditing, GoToBookmarkAndSelectAll) {
  edit_->SetSelStart(10);
  edit_->GoToBookmark(5);  // unset
  EXPECT_EQ(edit_->SelStart(), 10);
  edit_->SetBookmarks(5, 700);
  edit_->GoToBookmark(5);
  EXPECT_EQ(edit_->SelStart(), 700);
  // The two checks together say that the row of byte 700 lies between the first row and the last
  // fully visible one, whatever number of bytes a row holds.
  EXPECT_LE(edit_->TopRow(), 700 / edit_->BytesPerRow());
  EXPECT_GT(edit_->TopRow() + edit_->Layout().FullyVisibleRows, 700 / edit_->BytesPerRow());
  edit_->SelectAll();
  EXPECT_EQ(edit_->SelStart(), 0);
  EXPECT_EQ(edit_->SelLength(), 1000);
}

TEST_F(HexEditEditing, ReadOnlyEditsOnlyCallTriedToModify) {
  Open(Sequence(8), eaRead);
  PutInStore({1, 2});
  int tried = 0;
  edit_->OnTriedToModify = [&](TObject*) { ++tried; };
  Select(2, 2);
  const uint8_t b = 9;
  edit_->DeleteSelection();
  edit_->CutToClipboard();
  edit_->PasteFromClipboard(false);
  edit_->PasteFromClipboard(true);
  edit_->DeleteBytes(0, 1, 0);
  EXPECT_FALSE(edit_->WriteBytes(2, 2, &b, 1));
  EXPECT_FALSE(edit_->BeginReplace(1, 1));
  // One notification for each of the seven calls above, including the ones that also return false.
  EXPECT_EQ(tried, 7);
  EXPECT_EQ(Data(), Sequence(8));
  // The refused cut has not copied either, or the size would be that of a new store made from the
  // selection; the two selected bytes alone would not show it, but a notification per command
  // does.
  EXPECT_EQ(GetXmClipboard()->GetSize(), 2);
  ExpectReleased();
}

// ---------------------------------------------------------------------------
// Replace bracket and write primitives

TEST_F(HexEditEditing, EmptyReplaceBracketLeavesNoUndoStep) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  edit_->SetSelStart(3);
  // Gives byte 3 the value 0x13 as a real step below the bracket, so an empty step left on top of
  // it would show as an Undo without effect.
  Type(L"1");
  const int steps = edit_->UndoStack()->Count();
  // Without an open bracket there is nothing to end, and the call says so by returning false.
  EXPECT_FALSE(edit_->EndReplace());
  ASSERT_TRUE(edit_->BeginReplace(2, 3));
  EXPECT_FALSE(edit_->BeginReplace(2, 3));  // one bracket at a time
  edit_->Undo();                            // the open group is no step yet
  EXPECT_EQ(Data()[3], 0x13);
  EXPECT_TRUE(edit_->EndReplace());
  // Changing length 2 to 3 asks when the bracket opens. The refused second BeginReplace must not
  // ask again.
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(edit_->UndoStack()->Count(), steps);
  ExpectReleased();
  edit_->Undo();  // the typed digit, not an empty step
  EXPECT_EQ(Data(), Sequence(8));
  // The bracket ended its confirmation: the next resize asks again.
  edit_->DeleteBytes(0, 1, 0);
  EXPECT_EQ(asked_, 2);
}

TEST_F(HexEditEditing, ReplaceAllIsOneUndoStepWithOneSizeQuestion) {
  const std::vector<uint8_t> original{'a', 'b', '-', 'a', 'b', '-', 'a', 'b', '-', 'a', 'b'};
  Open(original, eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  ASSERT_TRUE(edit_->BeginReplace(2, 3));
  EXPECT_EQ(edit_->DataStream()->LockCount(), 1);  // one lock for the whole run
  const uint8_t xyz[] = {'x', 'y', 'z'};
  // Steps over "xyz" and the dash. DataSize is read anew each round because every write adds a
  // byte: the fourth match, at 12, fits only since the size has grown from 11 to 14 by then.
  for (int64_t at = 0; at + 2 <= edit_->DataSize(); at += 4) EXPECT_TRUE(edit_->WriteBytes(at, 2, xyz, 3));
  EXPECT_TRUE(edit_->EndReplace());
  EXPECT_EQ(asked_, 1);
  const std::vector<uint8_t> data = Data();
  const std::string got(data.begin(), data.end());
  EXPECT_EQ(got, "xyz-xyz-xyz-xyz");
  ExpectReleased();
  edit_->Undo();
  EXPECT_EQ(Data(), original);
  EXPECT_FALSE(edit_->CanUndo());
  // Equal lengths need no question and keep the size.
  ASSERT_TRUE(edit_->BeginReplace(1, 1));
  EXPECT_TRUE(edit_->WriteBytes(2, 1, xyz, 1));
  EXPECT_TRUE(edit_->EndReplace());
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(Data()[2], 'x');
  // A refused question opens no bracket.
  CountSizeQuestions(false);
  EXPECT_FALSE(edit_->BeginReplace(1, 2));
  EXPECT_FALSE(edit_->Replacing());
}

TEST_F(HexEditEditing, WriteBytesAndSelectionReplacement) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  // Over a forward selection: one step that puts the caret after the range.
  Select(2, 3);
  // Two bytes replace three, so the size changes and the question comes. The caret lands at 2 + 2
  // = 4, and undo puts it at 5, behind the restored range.
  edit_->SetSelBytes({0xEE, 0xFF});
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 1, 0xEE, 0xFF, 5, 6, 7}));
  EXPECT_EQ(edit_->SelStart(), 4);
  EXPECT_EQ(asked_, 1);
  edit_->Undo();
  EXPECT_EQ(Data(), Sequence(8));
  EXPECT_EQ(edit_->SelStart(), 5);
  // Same length: overwritten in place without a question.
  Select(1, 2);
  edit_->SetSelText(L"AB");
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 'A', 'B', 3, 4, 5, 6, 7}));
  EXPECT_EQ(asked_, 1);
  // No selection: inserted at the caret.
  edit_->SetSelStart(0);
  // The euro sign is one byte, 0x80, in the Windows character set, so the document grows from 8 to
  // 9 and the second question is asked.
  edit_->SetSelText(L"\u20AC");
  EXPECT_EQ(Data()[0], 0x80);
  EXPECT_EQ(Data().size(), 9u);
  EXPECT_EQ(asked_, 2);
  EXPECT_THROW(edit_->SetSelBytes({}), ERangeError);
  // With 9 bytes, offset 8 is the last one, so a range of two reaches one past the end. This
  // raises an error, while a refused size change just returns false.
  EXPECT_THROW(edit_->WriteBytes(8, 2, nullptr, 0), ERangeError);  // past the end
  // A refused size change writes nothing.
  CountSizeQuestions(false);
  const uint8_t b = 1;
  edit_->SetSelStart(0);
  EXPECT_FALSE(edit_->WriteBytes(0, 0, &b, 1));
  EXPECT_EQ(Data().size(), 9u);
  ExpectReleased();
}

TEST_F(HexEditEditing, TextToBytesUsesTheCharacterSetAndRefusesWhatItLacks) {
  struct Case {
    const wchar_t* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {L"", {}},
      {L"Kov", {'K', 'o', 'v'}},
      {L"\u20AC\u00E9", {0x80, 0xE9}},  // Windows ANSI
  };
  for (const Case& c : cases) EXPECT_EQ(edit_->TextToBytes(c.text), c.bytes) << static_cast<int>(c.text[0]);
  EXPECT_EQ(MessageOf([&] { edit_->TextToBytes(L"x\u4E00"); }),
            L"The character \"\u4E00\" (U+4E00) does not exist in the character set \"Windows (ANSI)\": no byte "
            L"stands for it.");
  // Replacing the selection with such a text changes nothing.
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  Select(1, 2);
  // The first two characters have bytes, the third has none. The text must be converted completely
  // before anything is written, or a part of it would replace the selection.
  EXPECT_THROW(edit_->SetSelText(L"ab\u4E00"), EEncodingError);
  EXPECT_EQ(Data(), Sequence(4));
  EXPECT_EQ(edit_->SelStart(), 1);
  EXPECT_EQ(edit_->SelLength(), 2);
  EXPECT_FALSE(edit_->CanUndo());
  ExpectReleased();
}

// Text pasted into the text column: a character the set lacks refuses the
// whole paste with the set's name, before anything is asked or changed.
TEST_F(HexEditEditing, PastedTextWithACharacterTheSetLacksIsRefused) {
  Open(Sequence(4), eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  edit_->SetCaretRegion(crText);
  for (bool overwrite : {false, true}) {
    PutWindowsText(L"line 1\u2713 done");
    Select(1, 2);
    EXPECT_EQ(MessageOf([&] { edit_->PasteFromClipboard(overwrite); }),
              L"The character \"\u2713\" (U+2713) does not exist in the character set \"Windows (ANSI)\": no "
              L"byte stands for it.");
    EXPECT_EQ(Data(), Sequence(4));
    EXPECT_EQ(edit_->SelStart(), 1);
    EXPECT_EQ(edit_->SelLength(), 2);
    EXPECT_FALSE(edit_->CanUndo());
    EXPECT_FALSE(edit_->Modified());
    // The conversion comes before the size question, so the user is not asked about a paste that
    // cannot happen.
    EXPECT_EQ(asked_, 0);
    ExpectReleased();
  }
  // Ctrl+V shows the same message and changes nothing.
  Key('V', ssCtrl);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].find(L"U+2713"), String::npos);
  EXPECT_EQ(Data(), Sequence(4));
  // A text the set can hold is pasted as its bytes.
  PutWindowsText(L"\u20ACx");
  edit_->PasteFromClipboard(false);
  // Two characters give two bytes for the two still selected ones, so the size remains 4.
  EXPECT_EQ(Data(), (std::vector<uint8_t>{0, 0x80, 'x', 3}));
  ExpectReleased();
}

TEST_F(HexEditEditing, AddUndoRecordMarksChangesOverAForwardSelection) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  Select(2, 2);
  TUndoRecord r;
  r.Kind = ukOverwrite;
  r.Position = 2;
  r.Count = 2;
  // The record is passed without flags; AddUndoRecord works them out from the current selection,
  // which covers exactly the two bytes of the change. The same range as a deletion gets no mark.
  edit_->AddUndoRecord(r);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Flags, 2);
  r.Kind = ukDelete;
  edit_->AddUndoRecord(r);
  EXPECT_EQ(edit_->UndoStack()->Peek()->Flags, 0);
  edit_->BeginUndoGroup(0, 1, 1);
  EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 1);
  edit_->EndUndoGroup();
  EXPECT_EQ(edit_->UndoStack()->GroupDepth(), 0);
}

TEST_F(HexEditEditing, FailedOperationsEndTheSizeConfirmationAndTheirUndoStep) {
  struct Case {
    const char* name;
    bool failBefore;  // the change is refused before it happens, or fails right after
    std::function<void(TXmHexEdit*)> act;
  } cases[] = {
      {"DeleteBytes", true, [](TXmHexEdit* e) { e->DeleteBytes(1, 2, 0); }},
      {"DeleteBytes", false, [](TXmHexEdit* e) { e->DeleteBytes(1, 2, 0); }},
      {"WriteBytes", true, [](TXmHexEdit* e) { e->SetSelBytes({1, 2}); }},
      {"WriteBytes", false, [](TXmHexEdit* e) { e->SetSelBytes({1, 2}); }},
      {"cut", false, [](TXmHexEdit* e) { e->CutToClipboard(); }},
      {"paste", true, [](TXmHexEdit* e) { e->PasteFromClipboard(false); }},
      {"paste", false, [](TXmHexEdit* e) { e->PasteFromClipboard(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.failBefore ? " before" : " after"));
    Open(Sequence(8), eaRead | eaWrite | eaResize);
    PutInStore({0xA0, 0xA1});
    asked_ = 0;
    CountSizeQuestions();
    Select(1, 3);
    // Fails once, at the first change of the operation.
    auto armed = std::make_shared<bool>(true);
    const bool failBefore = c.failBefore;
    edit_->DataStream()->AddChangeListener(
        [armed, failBefore](TEditStream*, bool before, TEditStreamChangeKind, int64_t, int64_t) {
          // Listeners are called both before and after a change. Matching the two flags picks
          // whether the data is still untouched or already altered when the exception comes.
          if (*armed && before == failBefore) {
            *armed = false;
            throw EHexEditError(L"listener failed");
          }
        });
    EXPECT_EQ(MessageOf([&] { c.act(edit_); }), L"listener failed");
    EXPECT_EQ(asked_, 1);
    ExpectReleased();
    // Whatever the step did is one undo step (or none), never one that replays a missing change.
    while (edit_->CanUndo()) edit_->Undo();
    EXPECT_EQ(Data(), Sequence(8));
    edit_->DeleteBytes(0, 1, 0);
    // A second question shows that the consent given for the failed operation ended with it. Had
    // it stayed in force, this deletion would go through unasked and the count would remain 1.
    EXPECT_EQ(asked_, 2);
  }
}

// An undo step that fails halfway has changed the size: the control follows
// the data it has, not the size before the step.
TEST_F(HexEditEditing, UndoThatFailsHalfwayLeavesTheSelectionInsideTheData) {
  Open(Sequence(8), eaRead | eaWrite | eaResize);
  CountSizeQuestions();
  Select(1, 3);
  // Ten bytes replace three: 8 - 3 + 10 = 15, with the caret at 1 + 10 = 11.
  edit_->SetSelBytes(std::vector<uint8_t>(10, 0xAB));
  ASSERT_EQ(Data().size(), 15u);
  ASSERT_EQ(edit_->SelStart(), 11);
  // The step's second change (putting the deleted bytes back) fails.
  auto changes = std::make_shared<int>(0);
  edit_->DataStream()->AddChangeListener([changes](TEditStream*, bool before, TEditStreamChangeKind, int64_t, int64_t) {
    // Counts only the calls before a change, as the left side of && stops the others. Undo first
    // removes the ten bytes, which succeeds, and fails when it is about to insert the three.
    if (before && ++*changes == 2) throw EHexEditError(L"listener failed");
  });
  EXPECT_EQ(MessageOf([&] { edit_->Undo(); }), L"listener failed");
  const int64_t size = static_cast<int64_t>(Data().size());
  // 15 - 10 = 5, as the three bytes did not come back. The old caret at 11 would now lie outside
  // the data, so the control has to bring caret, selection and anchor within 5.
  ASSERT_EQ(size, 5);
  EXPECT_LE(edit_->SelStart() + edit_->SelLength(), size);
  EXPECT_LE(edit_->SelAnchor(), size);
  EXPECT_EQ(edit_->DataStream()->LockCount(), 0);
}
