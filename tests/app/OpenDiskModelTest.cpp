// The open-disk dialog's rules over a scripted machine: the row texts, the
// sort a header click leads to, and the read-only box a disk without write
// access forces.
#include <gtest/gtest.h>

#include "app/OpenDiskModel.h"
#include "data/FakeDeviceMachine.h"

namespace {

// Two hard disks, an optical drive; C: on the first, D: on both.
struct OpenDiskMachine : ::testing::Test {
  TFakeMachine M;
  void SetUp() override {
    M.AddHardDisk(0, int64_t(1) << 40, "Samsung ", "SSD 850");
    M.AddHardDisk(1, int64_t(1) << 41, "WDC ", "WD10EZEX");
    M.AddCdRom(0, int64_t(1) << 32);
    M.AddVolume(L'C', L"c", {{0, int64_t(1) << 30}});
    M.AddVolume(L'D', L"d", {{0, 1048576}, {1, int64_t(1) << 35}});
    M.Root(L'D').Label = L"Data";
    M.Device(L"\\\\.\\PhysicalDrive1").WriteOpenError = devio::ErrorAccessDenied;
  }
};

TEST_F(OpenDiskMachine, RowsShowCaptionTypeSizeAndHardware) {
  TDiskInfoList list(false, M);
  ASSERT_EQ(list.GetPhysicalDiskCount(), 3);
  ASSERT_EQ(list.GetLogicalDiskCount(), 2);
  struct Row {
    TDiskInfo* disk;
    const wchar_t *name, *type, *size, *hardware;
  } rows[] = {
      {list.GetPhysicalDisks(0), L"Hard disk 1", L"Hard disk", L"1.00 TiB", L"Samsung SSD 850"},
      {list.GetPhysicalDisks(1), L"Hard disk 2", L"Hard disk", L"2.00 TiB", L"WDC WD10EZEX"},
      {list.GetPhysicalDisks(2), L"Optical disc 1", L"Optical disc", L"4.00 GiB", L"HL-DT-STDVDRAM"},
      {list.GetLogicalDisk(0), L"Untitled (C:)", L"Hard disk", nullptr, L"Hard disk 1"},
      {list.GetLogicalDisk(1), L"Data (D:)", L"Hard disk", nullptr, L"Hard disk 1, Hard disk 2"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DiskCellText(*r.disk, dcName), r.name);
    EXPECT_EQ(DiskCellText(*r.disk, dcType), r.type) << r.name;
    if (r.size) {
      EXPECT_EQ(DiskCellText(*r.disk, dcSize), r.size) << r.name;
    }
    EXPECT_EQ(DiskCellText(*r.disk, dcHardware), r.hardware) << r.name;
  }
  // A disk without hardware names shows an empty cell, as does a column
  // the list does not have.
  TDiskInfo bare;
  bare.DiskType = dtHardDisk;
  EXPECT_EQ(DiskCellText(bare, dcHardware), L"");
  EXPECT_EQ(DiskCellText(bare, 7), L"");
}

TEST(OpenDiskSort, ANewColumnAscendsSizeDescendsTheSameColumnFlips) {
  struct Case {
    int clicked;
    TDiskSort before, after;
  } cases[] = {
      {dcType, {dcName, false}, {dcType, false}},
      {dcHardware, {dcName, true}, {dcHardware, false}},
      {dcSize, {dcName, false}, {dcSize, true}},
      {dcSize, {dcSize, true}, {dcSize, false}},
      {dcSize, {dcSize, false}, {dcSize, true}},
      {dcName, {dcName, false}, {dcName, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiskSortAfterClick(c.clicked, c.before), c.after) << c.clicked << " from " << c.before.Column;
}

TEST_F(OpenDiskMachine, ADiskWithoutWriteAccessForcesReadOnlyUntilAWritableOneGivesTheChoiceBack) {
  TDiskInfoList list(false, M);
  TDiskInfo* writable = list.GetPhysicalDisks(0);
  TDiskInfo* readOnly = list.GetPhysicalDisks(1);
  ASSERT_TRUE(writable->Writable);
  ASSERT_FALSE(readOnly->Writable);
  using S = TReadOnlyCoupling::TState;
  TReadOnlyCoupling c;
  EXPECT_EQ(c.Start(true), (S{true, true}));
  // The user unchecks the box on a writable disk: that is the choice.
  EXPECT_EQ(c.FocusChanged(writable, false), (S{false, true}));
  EXPECT_EQ(c.FocusChanged(readOnly, false), (S{true, false}));
  EXPECT_TRUE(c.Forced());
  // Another forced disk keeps it forced; a root node gives the choice back.
  EXPECT_EQ(c.FocusChanged(readOnly, true), (S{true, false}));
  EXPECT_EQ(c.FocusChanged(nullptr, true), (S{false, true}));
  EXPECT_FALSE(c.Forced());
  EXPECT_EQ(c.FocusChanged(readOnly, false), (S{true, false}));
  EXPECT_EQ(c.FocusChanged(writable, true), (S{false, true}));
  // A new showing starts from the default again.
  EXPECT_EQ(c.Start(true), (S{true, true}));
  EXPECT_EQ(c.FocusChanged(writable, true), (S{true, true}));
}

}  // namespace
