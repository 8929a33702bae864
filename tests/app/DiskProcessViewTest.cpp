// The hex edit control over the disk and process streams: a bad sector shown
// as unreadable, the read-ahead while the scroll thumb is dragged, and the
// memory of a running process with its unreadable regions folded.
// Run with --show to look at both views.
#include <gtest/gtest.h>

#include <cstring>

#include "data/DriveSeam.h"
#include "data/MemoryTargetProcess.h"
#include "data/XmProcessMemory.h"
#include "hexedit/HexEditTestFixture.h"

using namespace hexedittest;

namespace {

std::unique_ptr<TMemoryStream> DiskImage(int64_t size) {
  auto m = std::make_unique<TMemoryStream>();
  m->SetSize(size);
  for (int64_t i = 0; i < size; ++i) m->Memory()[i] = static_cast<uint8_t>(i % 512 < 16 ? 0xEB : i * 3);
  return m;
}

// The regions of a process as sections, the unreadable ones folded.
void MarkRegions(TXmHexEdit* edit, TForeignMemoryStream* stream, bool fold) {
  edit->BeginUpdate();
  edit->Sections().AddRawSection(0, stream->GetSize() - 1, false);
  for (const TMemoryRegion& r : stream->MemoryRegions())
    edit->Sections().AddRawSection(r.Start, r.Last, fold && !IsReadableProtection(r.Protection));
  edit->EndUpdate();
}

class DiskView : public HexEditControl {
 protected:
  void OpenDisk(int64_t size) {
    dev_.Image = DiskImage(size);
    edit_->SetDataStream(new TLockableDriveStream(L"\\\\.\\PhysicalDrive3", SeamFactory(dev_)), eaRead);
    edit_->SetSectorSize(512);
  }
  int RowTop(int64_t row) { return L().RowsTop + static_cast<int>(row - edit_->TopRow()) * L().LineHeight; }
  TSeamDevice dev_;
};

TEST_F(DiskView, ABadSectorShowsQuestionMarksAndTheRestReads) {
  dev_.FailingSectors = {2};
  OpenDisk(65536);
  edit_->SetTopRow(1000 / edit_->BytesPerRow());
  auto shot = Paint(edit_);
  const int bpr = edit_->BytesPerRow();
  const int64_t first = 1024;  // the bad sector's first byte
  const int64_t row = first / bpr;
  auto unreadable = DrawReference(edit_, L"??", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(first % bpr, 0), RowTop(row), unreadable.get()));
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX((first + bpr + 2) % bpr, 0), RowTop(row + 1), unreadable.get()));
  // The byte before it is read: 1023 * 3 mod 256 = 0xFD, an odd column.
  auto before = DrawReference(edit_, L"FD", edit_->OddHexColForeColor, edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX((first - 1) % bpr, 0), RowTop(row - 1), before.get()));
  // The device was asked for the sector once with the window and once alone.
  int asked = 0;
  for (auto& r : dev_.ReadLog)
    if (r.first <= 2 && 2 < r.first + (r.second + 511) / 512) ++asked;
  EXPECT_EQ(asked, 2);
}

TEST_F(DiskView, TheThumbDragReadsAtMostFourSectorsOtherScrollsTheWholeWindow) {
  OpenDisk(512 << 10);
  edit_->SetBytesPerRow(16);  // few enough rows for the thumb's 16 bits
  Settle();
  auto readsSince = [&](size_t from) {
    return std::vector<std::pair<int64_t, int32_t>>(dev_.ReadLog.begin() + static_cast<ptrdiff_t>(from),
                                                    dev_.ReadLog.end());
  };
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(W(), SB_VERT, &si);
  size_t from = dev_.ReadLog.size();
  for (int step = 1; step <= 5; ++step) {
    int pos = si.nMin + (si.nMax - si.nMin) * step / 7;
    SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
    UpdateWindow(W());
  }
  auto dragged = readsSince(from);
  ASSERT_FALSE(dragged.empty());
  for (auto& r : dragged) EXPECT_LE(r.second, 4 * 512) << r.first;
  SendMessageW(W(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, si.nMin + (si.nMax - si.nMin) * 5 / 7), 0);
  SendMessageW(W(), WM_VSCROLL, SB_ENDSCROLL, 0);
  from = dev_.ReadLog.size();
  SendMessageW(W(), WM_VSCROLL, SB_PAGEDOWN, 0);
  for (int i = 0; i < 200; ++i) SendMessageW(W(), WM_VSCROLL, SB_PAGEDOWN, 0);
  UpdateWindow(W());
  auto paged = readsSince(from);
  ASSERT_FALSE(paged.empty());
  for (auto& r : paged) EXPECT_EQ(r.second, 65536) << r.first;
}

TEST_F(DiskView, TheMemoryOfARunningProcessWithUnreadableRegionsFolded) {
  TMemoryTarget target;
  ASSERT_TRUE(target.Started()) << target.Why();
  auto* stream = new TForeignMemoryStream(target.Pid, 1);
  edit_->SetDataStream(stream, eaRead);
  MarkRegions(edit_, stream, true);
  const int bpr = edit_->BytesPerRow();
  // The known bytes at their address: byte 2 of the region is 2 x 7 + 1.
  const int64_t rw = target.Address("rw");
  edit_->SetTopRow(edit_->Sections().OffsetToRow(rw));
  auto shot = Paint(edit_);
  auto known = DrawReference(edit_, L"0F", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(2, 0), L().RowsTop, known.get()));
  // Folded, the no-access and guard pages take a row each instead of 4096 / bpr.
  for (const char* name : {"noaccess", "guard"}) {
    const int64_t a = target.Address(name);
    EXPECT_LE(edit_->Sections().OffsetToRow(a + 4096) - edit_->Sections().OffsetToRow(a), 2) << name;
  }
  MarkRegions(edit_, stream, false);
  const int64_t a = target.Address("noaccess");
  EXPECT_GE(edit_->Sections().OffsetToRow(a + 4096) - edit_->Sections().OffsetToRow(a), 4096 / bpr);
  // The no-access region reads as "??".
  edit_->SetTopRow(edit_->Sections().OffsetToRow(target.Address("noaccess")));
  shot = Paint(edit_);
  auto unreadable = DrawReference(edit_, L"??", edit_->Font()->Color(), edit_->Color());
  EXPECT_TRUE(SameArea(shot.get(), L().HexColumnX(0, 0), L().RowsTop, unreadable.get()));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--show") {
      // Two windows for a look: the target's memory folded, a disk image
      // with sector separators and a bad sector.
      auto view = [](const wchar_t* caption, int left) {
        auto* form = new TForm(nullptr);
        form->SetCaption(caption);
        form->SetBounds(left, 0, 760, 560);
        auto* edit = new TXmHexEdit(form);
        edit->SetParent(form);
        edit->SetAlign(alClient);
        return std::make_pair(form, edit);
      };
      TMemoryTarget target;
      auto [memForm, mem] = view(L"Process memory, unreadable regions folded", 0);
      auto* stream = new TForeignMemoryStream(target.Pid, 1);
      mem->SetDataStream(stream, eaRead);
      MarkRegions(mem, stream, true);
      mem->SetSelStart(target.Address("rw") + 0x40);
      mem->ScrollToCaretCentered();
      memForm->Show();

      TSeamDevice dev;
      dev.Image = DiskImage(1 << 20);
      dev.FailingSectors = {3};
      auto [diskForm, disk] = view(L"Disk image, sectors of 512 bytes, sector 3 unreadable", 770);
      disk->SetDataStream(new TLockableDriveStream(L"\\\\.\\PhysicalDrive3", SeamFactory(dev)), eaRead);
      disk->SetSectorSize(512);
      disk->SetSectorSeparatorsVisible(true);  // shown, not tested: they cross the cells
      disk->SetTopRow(1400 / disk->BytesPerRow());
      diskForm->Show();
      double seconds = i + 1 < argc ? std::atof(argv[i + 1]) : 600;
      PumpMessagesUntil([] { return false; }, static_cast<unsigned>(seconds * 1000));
      delete diskForm;
      delete memForm;
      return 0;
    }
  return RUN_ALL_TESTS();
}
