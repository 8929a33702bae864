// Device paths, disk types, geometry, volume extents and the disk list, on a
// scripted machine.
#include <gtest/gtest.h>

#include "FakeDeviceMachine.h"
#include "data/XmDiskInfo.h"

namespace {

// Floppy numbers count from 0, so 1 becomes B: and 25 would be the last with a letter. A path with
// no number, a number too high or text after the number comes back unchanged.
TEST(DevicePaths, FloppyNumbersBecomeDriveLettersOtherPathsStay) {
  struct {
    const wchar_t* In;
    const wchar_t* Out;
  } cases[] = {
      {L"\\\\.\\Floppy0", L"\\\\.\\A:"},
      {L"\\\\.\\Floppy1", L"\\\\.\\B:"},
      {L"\\\\.\\floppy1", L"\\\\.\\floppy1"},  // the prefix is compared case-sensitively
      {L"\\\\.\\Floppy", L"\\\\.\\Floppy"},
      {L"\\\\.\\Floppy26", L"\\\\.\\Floppy26"},  // no such drive letter
      {L"\\\\.\\Floppy1x", L"\\\\.\\Floppy1x"},
      {L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
  };
  for (auto& c : cases) EXPECT_EQ(NormalizeDevicePath(c.In), c.Out) << c.In;
}

TEST(DevicePaths, DriveLetterPathsHaveExactlySixCharacters) {
  struct {
    const wchar_t* Path;
    bool Normalize;
    bool Expected;
  } cases[] = {
      {L"\\\\.\\C:", false, true},      {L"\\\\.\\c:", false, true},     {L"\\\\.\\C:\\", false, false},
      {L"\\\\?\\C:", false, false},     {L"\\\\.\\1:", false, false},    {L"\\\\.\\CC", false, false},
      {L"\\\\.\\Floppy1", true, true},  {L"\\\\.\\Floppy1", false, false}, {L"\\\\.\\PhysicalDrive0", true, false},
  };
  for (auto& c : cases) EXPECT_EQ(IsDriveLetterPath(c.Path, c.Normalize), c.Expected) << c.Path;
}

// The low digit of the mode picks the access: 0 reads, 1 writes, 2 does both. The high digit picks
// what others may do: 4 read and write, 3 write, 2 read, 1 nothing. So 0x21 opens for writing
// while others may still read.
TEST(DevicePaths, OpenDeviceNormalisesAndMapsTheModeToAccessAndSharing) {
  TFakeMachine m;
  m.Device(L"\\\\.\\B:");
  struct {
    uint16_t Mode;
    uint32_t Access, Share;
  } cases[] = {
      {0x40, devio::AccessGenericRead, devio::ShareRead | devio::ShareWrite},
      {0x42, devio::AccessGenericRead | devio::AccessGenericWrite, devio::ShareRead | devio::ShareWrite},
      {0x21, devio::AccessGenericWrite, devio::ShareRead},
      {0x30, devio::AccessGenericRead, devio::ShareWrite},
      {0x10, devio::AccessGenericRead, 0},
  };
  for (auto& c : cases) {
    // Emptied per row, so that Opens[0] is the open of this row.
    m.Opens.clear();
    TDeviceHandle h = OpenDevice(m, L"\\\\.\\Floppy1", c.Mode);
    ASSERT_NE(h, InvalidDeviceHandle);
    ASSERT_EQ(m.Opens.size(), 1u);
    EXPECT_EQ(m.Opens[0].Path, L"\\\\.\\B:");
    EXPECT_EQ(m.Opens[0].Access, c.Access) << c.Mode;
    EXPECT_EQ(m.Opens[0].Share, c.Share) << c.Mode;
    EXPECT_EQ(m.Opens[0].Flags, devio::FlagWriteThrough | devio::FlagNoBuffering | devio::FlagRandomAccess);
    CloseHandleChecked(m, h);
  }
  // One control call for each of the five successful opens above.
  EXPECT_EQ(m.ControlCount(L"\\\\.\\B:", devio::FsctlAllowExtendedDasdIo), 5);
  // Lower case is no floppy path: passed on as it is, and not found.
  uint32_t err = 0;
  EXPECT_EQ(OpenDevice(m, L"\\\\.\\floppy1", 0x40, &err), InvalidDeviceHandle);
  EXPECT_EQ(m.Opens.back().Path, L"\\\\.\\floppy1");
  EXPECT_EQ(err, devio::ErrorFileNotFound);
  EXPECT_THROW(CloseHandleChecked(m, 12345), EOSError);
  EXPECT_EQ(m.OpenHandles(), 0);
}

// The query open tries generic read, execute, read attributes and at last no access at all, and
// stops at the first that succeeds. An error on reading alone therefore costs two opens, an error
// on the query opens all four, after which the caller gets the error code.
TEST(DevicePaths, OpenForQueryFallsBackToLesserAccess) {
  TFakeMachine m;
  m.Device(L"\\\\.\\PhysicalDrive0").ReadOpenError = devio::ErrorAccessDenied;
  TDeviceHandle h = OpenDeviceForQuery(m, L"\\\\.\\PhysicalDrive0");
  ASSERT_NE(h, InvalidDeviceHandle);
  ASSERT_EQ(m.Opens.size(), 2u);
  EXPECT_EQ(m.Opens[0].Access, devio::AccessGenericRead);
  EXPECT_EQ(m.Opens[1].Access, devio::AccessExecute);
  EXPECT_EQ(m.Opens[1].Flags, 0u);
  m.CloseHandle(h);

  m.Device(L"\\\\.\\PhysicalDrive1").QueryOpenError = devio::ErrorAccessDenied;
  uint32_t err = 0;
  m.Opens.clear();
  EXPECT_EQ(OpenDeviceForQuery(m, L"\\\\.\\PhysicalDrive1", &err), InvalidDeviceHandle);
  EXPECT_EQ(err, devio::ErrorAccessDenied);
  ASSERT_EQ(m.Opens.size(), 4u);
  EXPECT_EQ(m.Opens[2].Access, devio::AccessReadAttributes);
  EXPECT_EQ(m.Opens[3].Access, 0u);
}

// Three floppy types share one caption. Media numbers without a type of their own, negative ones
// included, give dtUnknown, while a disk type past the known ones raises an assertion.
TEST(DiskTypes, MediaTypesAndTheirCaptions) {
  struct {
    int32_t Media;
    TDiskType Type;
  } cases[] = {{1, dtFloppy525}, {6, dtFloppy525}, {19, dtFloppy525}, {2, dtFloppy35}, {13, dtFloppy35},
               {25, dtFloppy35},  {22, dtFloppy8},  {11, dtRemovable}, {12, dtHardDisk}, {0, dtUnknown},
               {26, dtUnknown},   {-1, dtUnknown}};
  for (auto& c : cases) EXPECT_EQ(MediaTypeToDiskType(c.Media), c.Type) << c.Media;
  EXPECT_EQ(DiskTypeToText(dtFloppy35), L"Floppy disk");
  EXPECT_EQ(DiskTypeToText(dtFloppy525), L"Floppy disk");
  EXPECT_EQ(DiskTypeToText(dtFloppy8), L"Floppy disk");
  EXPECT_EQ(DiskTypeToText(dtRemovable), L"Removeable disk");
  EXPECT_EQ(DiskTypeToText(dtOptical), L"Optical disc");
  EXPECT_EQ(DiskTypeToText(dtUnknown), L"Unknown disk");
  EXPECT_EQ(DiskTypeToText(dtRAMDisk), L"RAM disk");
  EXPECT_THROW(DiskTypeToText(static_cast<TDiskType>(8)), EAssertionFailed);
}

// Media 11 (removable) and 0 (unknown) are too vague, so the drive type of the letter decides,
// even when it yields dtUnknown as for the remote drive G:. Media 12 is taken at its word, and a
// physical path has no letter to ask about.
TEST(DiskTypes, UnknownOrRemovableMediaOnADriveLetterAskTheDriveType) {
  TFakeMachine m;
  m.Root(L'E').DriveType = devio::DriveFixed;
  m.Root(L'F').DriveType = devio::DriveCdrom;
  m.Root(L'G').DriveType = devio::DriveRemote;
  m.Root(L'H').DriveType = devio::DriveRamdisk;
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\E:", 11), dtHardDisk);
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\F:", 0), dtOptical);
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\G:", 11), dtUnknown);
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\H:", 0), dtRAMDisk);
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\Z:", 11), dtRemovable);  // no root: the media decides
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\E:", 12), dtHardDisk);
  EXPECT_EQ(GetDiskType(m, L"\\\\.\\PhysicalDrive3", 11), dtRemovable);
}

// The buffer holds two tracks: 2 * 63 sectors * 512 bytes = 64,512.
TEST(DriveGeometry, PhysicalDisksTakeTheLengthQueryAndTwoTracksAsBuffer) {
  TFakeMachine m;
  TFakeDevice& d = m.AddHardDisk(0, 500107862016, "ATA", "Disk");
  TDeviceHandle h = OpenDeviceForQuery(m, L"\\\\.\\PhysicalDrive0");
  TDriveGeometry g = QueryDriveGeometry(m, h, false);
  EXPECT_EQ(g.Length, 500107862016);
  EXPECT_EQ(g.BytesPerSector, 512u);
  EXPECT_EQ(g.BufferCapacity, 2u * 63 * 512);
  // Without the length and extended queries the cylinders give the length.
  d.Length.reset();
  d.GeometryEx.reset();
  d.Geometry->Cylinders = 1000;
  g = QueryDriveGeometry(m, h, false);
  // Cylinders * heads * sectors * bytes, here 8,225,280,000, which needs 64 bits.
  EXPECT_EQ(g.Length, 1000ll * 255 * 63 * 512);
  // A tiny track still gets eight sectors of buffer.
  d.Geometry->SectorsPerTrack = 1;
  // Two tracks of one sector would be 1024 bytes; the minimum of eight sectors makes it 4096.
  EXPECT_EQ(QueryDriveGeometry(m, h, false).BufferCapacity, 8u * 512);
  d.Geometry.reset();
  // Without any geometry the length is -1, which marks it as unknown instead of raising an error.
  EXPECT_EQ(QueryDriveGeometry(m, h, false).Length, -1);
  m.CloseHandle(h);
}

TEST(DriveGeometry, DriveLettersTakeTheFileSystemAndFloppiesDistrustTheLength) {
  TFakeMachine m;
  TFakeDevice& c = m.AddVolume(L'C', L"", {{0, 4096 * 1000}});
  // 1000 allocation units of 8 sectors of 512 bytes. The buffer follows the allocation unit: 4096
  // bytes here, 32,768 once a unit has 64 sectors.
  c.FsSize = TFsSizeInformation{1000, 0, 8, 512};
  TDeviceHandle h = OpenDeviceForQuery(m, L"\\\\.\\C:");
  TDriveGeometry g = QueryDriveGeometry(m, h, true);
  EXPECT_EQ(g.Length, 4096 * 1000);  // the length query answered
  EXPECT_EQ(g.BufferCapacity, 8u * 512);
  c.FsSize->SectorsPerAllocationUnit = 64;
  EXPECT_EQ(QueryDriveGeometry(m, h, true).BufferCapacity, 64u * 512);
  // A floppy: the file system's size even when the length query answers.
  c.Geometry->MediaType = 17;
  c.Length = 999;
  EXPECT_EQ(QueryDriveGeometry(m, h, true).Length, 1000ll * 64 * 512);
  c.FsSize.reset();
  EXPECT_EQ(QueryDriveGeometry(m, h, true).Length, -1);
  m.CloseHandle(h);
}

// Each case lets one product overflow: first the length in 64 bits, then the buffer in 32.
TEST(DriveGeometry, ProductsThatDoNotFitRaiseOverflow) {
  TFakeMachine m;
  TFakeDevice& d = m.AddHardDisk(0, 1 << 20, "A", "B");
  d.Length.reset();
  d.GeometryEx.reset();
  d.Geometry->Cylinders = INT64_MAX / 1000;
  TDeviceHandle h = OpenDeviceForQuery(m, L"\\\\.\\PhysicalDrive0");
  EXPECT_THROW(QueryDriveGeometry(m, h, false), EIntOverflow);
  // Ten cylinders keep the length within 64 bits, so that the two cases below can fail only on the
  // buffer.
  d.Geometry->Cylinders = 10;
  d.Geometry->BytesPerSector = 1u << 29;  // eight of them do not fit 32 bits
  EXPECT_THROW(QueryDriveGeometry(m, h, false), EIntOverflow);
  d.Geometry->BytesPerSector = 4096;
  // 2^20 sectors of 4096 bytes are 2^32 bytes, so a single track is already too large for 32 bits.
  d.Geometry->SectorsPerTrack = 1u << 20;  // two tracks of 4 GiB
  EXPECT_THROW(QueryDriveGeometry(m, h, false), EIntOverflow);
  m.CloseHandle(h);
}

// VolumeOffset is the running sum of the extents before: the second begins at 1,000,000, where the
// first ends. The disk type passed in chooses the path prefix, PhysicalDrive or CdRom; floppy and
// unknown types have none and give an empty list. An unknown volume raises an error.
TEST(VolumeExtents, AVolumeOnTwoDisksYieldsBothExtents) {
  TFakeMachine m;
  m.AddVolume(L'D', L"d1", {{0, 1000000}, {1, 3000000}});
  TVolumeDiskExtents e = GetVolumeDiskExtents(m, L"\\\\?\\Volume{d1}", dtHardDisk);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].DiskPath, L"\\\\.\\PhysicalDrive0");
  EXPECT_EQ(e[1].DiskPath, L"\\\\.\\PhysicalDrive1");
  EXPECT_EQ(e[0].VolumeOffset, 0);
  EXPECT_EQ(e[1].VolumeOffset, 1000000);
  EXPECT_EQ(e[1].ExtentLength, 3000000);
  EXPECT_EQ(e[1].VolumePath, L"\\\\?\\Volume{d1}");
  EXPECT_EQ(GetVolumeDiskExtents(m, L"\\\\?\\Volume{d1}", dtOptical)[0].DiskPath, L"\\\\.\\CdRom0");
  EXPECT_TRUE(GetVolumeDiskExtents(m, L"\\\\?\\Volume{d1}", dtFloppy35).empty());
  EXPECT_TRUE(GetVolumeDiskExtents(m, L"\\\\?\\Volume{d1}", dtUnknown).empty());
  EXPECT_THROW(GetVolumeDiskExtents(m, L"\\\\?\\Volume{none}", dtHardDisk), EOSError);
  EXPECT_EQ(m.OpenHandles(), 0);
}

// The volumes are walked and only their extents on the given disk are kept, with the path compared
// without regard to case. The extent of D: on disk 0 is its second, so its offset is the 7000
// bytes that lie on disk 1. E: adds nothing.
TEST(VolumeExtents, TheExtentsOnOneDiskComeFromEveryVolume) {
  TFakeMachine m;
  m.AddVolume(L'C', L"c", {{0, 5000}});
  m.AddVolume(L'D', L"d", {{1, 7000}, {0, 9000}});
  m.AddVolume(L'E', L"e", {{1, 100}});
  TVolumeDiskExtents e = GetDiskVolumeExtents(m, L"\\\\.\\physicaldrive0");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].VolumePath, L"\\\\?\\Volume{c}");
  EXPECT_EQ(e[1].VolumePath, L"\\\\?\\Volume{d}");
  EXPECT_EQ(e[1].VolumeOffset, 7000);
  m.VolumeEnumError = devio::ErrorAccessDenied;
  EXPECT_THROW(GetDiskVolumeExtents(m, L"\\\\.\\PhysicalDrive0"), EOSError);
}

// ---------------------------------------------------------------------------
// The disk list

// Two hard disks, an optical drive; C: on the first disk, D: spread over both.
struct DiskListFixture : ::testing::Test {
  TFakeMachine M;
  void SetUp() override {
    // The vendor text ends in the space that separates it from the product in the name.
    M.AddHardDisk(0, 256060514304, "Samsung ", "SSD 850");
    M.AddHardDisk(1, 1000204886016, "WDC ", "WD10EZEX");
    M.AddCdRom(0, 4700000000);
    M.AddVolume(L'C', L"c", {{0, 250000000000}});
    M.AddVolume(L'D', L"d", {{0, 1000000}, {1, 900000000000}});
    M.Root(L'D').Label = L"Data";
  }
};

// Captions count from 1 within each kind, while device paths count from 0: PhysicalDrive1 is "Hard
// disk 2", and CdRom0 starts again at 1. A physical disk has no drive letter, and an index past
// the end raises an error.
TEST_F(DiskListFixture, PhysicalDisksAreNumberedPerKind) {
  TDiskInfoList list(false, M);
  ASSERT_EQ(list.GetPhysicalDiskCount(), 3);
  EXPECT_EQ(list.GetPhysicalDisks(0)->Caption, L"Hard disk 1");
  EXPECT_EQ(list.GetPhysicalDisks(1)->Caption, L"Hard disk 2");
  EXPECT_EQ(list.GetPhysicalDisks(2)->Caption, L"Optical disc 1");
  EXPECT_EQ(list.GetPhysicalDisks(0)->Names, std::vector<String>{L"Samsung SSD 850"});
  EXPECT_EQ(list.GetPhysicalDisks(1)->Size, 1000204886016);
  EXPECT_EQ(list.GetPhysicalDisks(2)->DevicePath, L"\\\\.\\CdRom0");
  EXPECT_EQ(list.GetPhysicalDisks(2)->DiskType, dtOptical);
  EXPECT_EQ(list.GetPhysicalDisks(0)->DriveLetter, 0);
  EXPECT_TRUE(list.GetPhysicalDisks(0)->Readable);
  EXPECT_TRUE(list.GetPhysicalDisks(0)->Writable);
  EXPECT_THROW(list.GetPhysicalDisks(3), EListError);
  // Critical-error boxes are off while listing, and the mode comes back.
  ASSERT_GE(M.ErrorModes.size(), 2u);
  EXPECT_EQ(M.ErrorModes.front(), devio::SemFailCriticalErrors);
  EXPECT_EQ(M.ErrorMode, 0u);
  EXPECT_EQ(M.OpenHandles(), 0);
}

// The extents of a volume lead to the physical disks, whose captions become its names. Physical
// disks must therefore be listed before logical ones. A volume without a label is called
// "Untitled".
TEST_F(DiskListFixture, LogicalDisksNameThePhysicalDisksTheyLieOn) {
  TDiskInfoList list(false, M);
  ASSERT_EQ(list.GetLogicalDiskCount(), 2);
  TDiskInfo* c = list.GetLogicalDisk(0);
  EXPECT_EQ(c->Caption, L"Untitled (C:)");
  EXPECT_EQ(c->Names, std::vector<String>{L"Hard disk 1"});
  EXPECT_EQ(c->Number, 1);
  EXPECT_EQ(c->DriveLetter, L'C');
  EXPECT_EQ(c->DiskType, dtHardDisk);
  EXPECT_EQ(c->Size, 250000000000);
  TDiskInfo* d = list.GetLogicalDisk(1);
  EXPECT_EQ(d->Caption, L"Data (D:)");
  EXPECT_EQ(d->GetVolumeNamesText(), L"Hard disk 1, Hard disk 2");
  EXPECT_EQ(d->Number, 2);  // from the last disk it lies on
  // Whether a medium is present is found out by listing the root directory, with the letter in
  // lower case.
  EXPECT_EQ(M.ListedPatterns, (std::vector<String>{L"c:\\*.*", L"d:\\*.*"}));
}

// Dropping disk 1 moves the optical drive up to index 1. D: still has an extent there, so its name
// for that disk stays as an empty entry, and Number, taken from the last extent, becomes -1.
TEST_F(DiskListFixture, OnlyAccessibleDropsUnreadableDisksAndEmptiesTheirNames) {
  M.Device(L"\\\\.\\PhysicalDrive1").ReadOpenError = devio::ErrorAccessDenied;
  TDiskInfoList all(false, M);
  EXPECT_EQ(all.GetPhysicalDiskCount(), 3);
  EXPECT_FALSE(all.GetPhysicalDisks(1)->Readable);
  TDiskInfoList list(true, M);
  ASSERT_EQ(list.GetPhysicalDiskCount(), 2);
  EXPECT_EQ(list.GetPhysicalDisks(1)->Caption, L"Optical disc 1");
  TDiskInfo* d = list.GetLogicalDisk(1);
  EXPECT_EQ(d->Names, (std::vector<String>{L"Hard disk 1", L""}));
  EXPECT_EQ(d->Number, -1);
}

// Refused writing clears Writable alone, whereas a root that is not ready clears both flags.
TEST_F(DiskListFixture, ReadOnlyDisksAndAbsentMediaSetTheAccessFlags) {
  M.Device(L"\\\\.\\PhysicalDrive1").WriteOpenError = devio::ErrorAccessDenied;
  M.Root(L'D').ListError = devio::ErrorNotReady;
  TDiskInfoList list(false, M);
  EXPECT_TRUE(list.GetPhysicalDisks(1)->Readable);
  EXPECT_FALSE(list.GetPhysicalDisks(1)->Writable);
  // Listed (its geometry answers) but not present: neither readable nor writable.
  ASSERT_EQ(list.GetLogicalDiskCount(), 2);
  EXPECT_FALSE(list.GetLogicalDisk(1)->Readable);
  EXPECT_FALSE(list.GetLogicalDisk(1)->Writable);
  // A drive whose geometry cannot be read is not listed at all.
  M.Device(L"\\\\.\\D:").Geometry.reset();
  TDiskInfoList again(false, M);
  EXPECT_EQ(again.GetLogicalDiskCount(), 1);
}

// Without extents the device number is asked, then the DOS target. E: has device number 1 and F:
// the target Harddisk1, and both lead to "Hard disk 2" since captions count from 1. G: has
// "Volume3" where the number should stand, so it gets no name and Number stays 0.
TEST_F(DiskListFixture, LogicalDisksFallBackToTheDeviceNumberAndTheDosTarget) {
  M.AddVolume(L'E', L"", {});
  M.Device(L"\\\\.\\E:").Extents.reset();
  M.Device(L"\\\\.\\E:").DeviceNumber = TStorageDeviceNumber{7, 1, 2};
  M.AddVolume(L'F', L"", {}, devio::DriveRemovable, 11);
  M.Device(L"\\\\.\\F:").Extents.reset();
  M.Root(L'F').DosTarget = L"\\Device\\Harddisk1\\DP(1)0-0+5";
  M.AddVolume(L'G', L"", {}, devio::DriveFixed);
  M.Device(L"\\\\.\\G:").Extents.reset();
  M.Root(L'G').DosTarget = L"\\Device\\HarddiskVolume3";
  TDiskInfoList list(false, M);
  ASSERT_EQ(list.GetLogicalDiskCount(), 5);
  EXPECT_EQ(list.GetLogicalDisk(2)->Names, std::vector<String>{L"Hard disk 2"});
  EXPECT_EQ(list.GetLogicalDisk(3)->DiskType, dtRemovable);
  EXPECT_EQ(list.GetLogicalDisk(3)->Names, std::vector<String>{L"Hard disk 2"});
  EXPECT_TRUE(list.GetLogicalDisk(4)->Names.empty());  // no number after the prefix
  EXPECT_EQ(list.GetLogicalDisk(4)->Number, 0);
}

// Only \\.\B: exists, and it is reached as Floppy1 through the path translation. The caption
// counts the floppies found, hence "Floppy disk 1" and not 2.
TEST(DiskList, FloppiesAreFoundByNumberAndTheirDriveLetterNamesThem) {
  TFakeMachine m;
  TFakeDevice& b = m.Device(L"\\\\.\\B:");
  TDiskGeometry g;
  g.BytesPerSector = 512;
  g.SectorsPerTrack = 18;
  g.TracksPerCylinder = 2;
  g.Cylinders = 80;
  g.MediaType = 2;  // 3.5", 1.44 MB
  b.Geometry = g;
  b.FsSize = TFsSizeInformation{2847, 0, 1, 512};
  m.Root(L'B').DriveType = devio::DriveRemovable;
  TDiskInfoList list(false, m);
  ASSERT_EQ(list.GetPhysicalDiskCount(), 1);
  TDiskInfo* p = list.GetPhysicalDisks(0);
  EXPECT_EQ(p->DevicePath, L"\\\\.\\Floppy1");
  EXPECT_EQ(p->Caption, L"Floppy disk 1");
  // The geometry gives 1,474,560 bytes, the file system below 1,457,664; the physical and the
  // logical entry each keep their own figure.
  EXPECT_EQ(p->Size, 80 * 2 * 18 * 512);
  ASSERT_EQ(list.GetLogicalDiskCount(), 1);
  TDiskInfo* l = list.GetLogicalDisk(0);
  EXPECT_EQ(l->DriveLetter, L'B');
  EXPECT_EQ(l->Names, std::vector<String>{L"Floppy disk 1"});
  EXPECT_EQ(l->Number, 1);
  EXPECT_EQ(l->Size, 2847 * 512);  // the file system's, not the length query's
  EXPECT_TRUE(l->Readable);
  // Without a medium the drive is listed but not present.
  m.Root(L'B').FreeSpaceError = devio::ErrorNotReady;
  TDiskInfoList empty(false, m);
  EXPECT_FALSE(empty.GetLogicalDisk(0)->Readable);
}

// The only physical disk refuses access, so the constructor throws before it gets to the logical
// disks. From Vista on the message carries a hint after the first sentence; before Vista it is
// that sentence alone.
TEST(DiskList, WithoutRightsTheListRaisesTheAdministratorMessage) {
  TFakeMachine m;
  m.AddHardDisk(0, 1 << 30, "A", "B").QueryOpenError = devio::ErrorAccessDenied;
  m.AddVolume(L'C', L"c", {{0, 1 << 20}});
  const String first = L"Administrator privileges required to gain direct access to drives!";
  try {
    TDiskInfoList list(false, m);
    // FAIL leaves the test at once, so a list built without an exception cannot pass for success.
    FAIL() << "no exception";
  } catch (const EDiskInfoError& e) {
    EXPECT_EQ(e.Message.substr(0, first.size()), first);
    EXPECT_NE(e.Message.find(L"\r\n\r\nStarting with Windows Vista"), String::npos);
    EXPECT_NE(e.Message.find(L"\"Run as administrator\" entry"), String::npos);
  }
  // The error mode is restored on the way out through the exception as well.
  EXPECT_EQ(m.ErrorMode, 0u);
  // The logical disks were not asked.
  EXPECT_TRUE(std::none_of(m.Opens.begin(), m.Opens.end(), [](auto& o) { return o.Path == L"\\\\.\\C:"; }));
  m.Vista = false;
  try {
    TDiskInfoList list(false, m);
    FAIL() << "no exception";
  } catch (const EDiskInfoError& e) {
    EXPECT_EQ(e.Message, first);
  }
  // A refusal beside a disk that opens is no error.
  m.AddHardDisk(1, 1 << 30, "C", "D");
  TDiskInfoList list(false, m);
  EXPECT_EQ(list.GetPhysicalDiskCount(), 1);
  EXPECT_EQ(m.OpenHandles(), 0);
}

// The overflow raised for one disk is caught inside the listing: that disk is skipped, its handle
// closed, and the rest are still listed. D: keeps an empty name for it, which leaves the separator
// at the end of the text.
TEST_F(DiskListFixture, ADiskWhoseGeometryOverflowsIsLeftOut) {
  TFakeDevice& d = M.Device(L"\\\\.\\PhysicalDrive1");
  d.Length.reset();
  d.GeometryEx.reset();
  d.Geometry->Cylinders = INT64_MAX / 1000;
  TDiskInfoList list(false, M);
  ASSERT_EQ(list.GetPhysicalDiskCount(), 2);
  EXPECT_EQ(list.GetPhysicalDisks(0)->Caption, L"Hard disk 1");
  EXPECT_EQ(list.GetPhysicalDisks(1)->Caption, L"Optical disc 1");
  EXPECT_EQ(list.GetLogicalDisk(1)->GetVolumeNamesText(), L"Hard disk 1, ");
  EXPECT_EQ(M.OpenHandles(), 0);
}

// A disk without a descriptor, or a system before XP, still gets one entry in Names, an empty one,
// so Names[0] can be read.
TEST(DiskList, HardwareNamesEndAtTheirNulOrTheDescriptor) {
  TFakeMachine m;
  m.AddHardDisk(0, 1 << 30, "", "Virtual Disk");
  m.AddHardDisk(1, 1 << 30, "A", "B").VendorProduct.reset();
  TDiskInfoList list(false, m);
  EXPECT_EQ(list.GetPhysicalDisks(0)->Names[0], L"Virtual Disk");
  EXPECT_EQ(list.GetPhysicalDisks(1)->Names[0], L"");
  m.XP = false;
  TDiskInfoList old(false, m);
  EXPECT_EQ(old.GetPhysicalDisks(0)->Names[0], L"");
}

// The last argument picks the column: 0 caption, 1 type, 2 size, 3 names; any of the others, such
// as 4, raises an assertion. The captions run against the letters, so the sign in column 0 tells
// which of the two was compared.
TEST(DiskList, ComparingSortsByLetterTypeSizeAndNames) {
  TDiskInfo a, b;
  a.DriveLetter = L'C';
  b.DriveLetter = L'D';
  a.Caption = L"Zeta (C:)";
  b.Caption = L"Alpha (D:)";
  EXPECT_LT(CompareDiskInfos(a, b, 0), 0);  // by letter when both have one
  b.DriveLetter = 0;
  EXPECT_GT(CompareDiskInfos(a, b, 0), 0);  // else by caption
  a.DiskType = dtHardDisk;
  b.DiskType = dtOptical;
  EXPECT_LT(CompareDiskInfos(a, b, 1), 0);
  // Cut to 32 bits, 5,000,000,000 would become 705,032,704 and sort before 4,000,000,000, so the
  // sizes must be compared in full.
  a.Size = 5000000000;
  b.Size = 4000000000;
  EXPECT_GT(CompareDiskInfos(a, b, 2), 0);
  EXPECT_EQ(CompareDiskInfos(a, a, 2), 0);
  // The first name decides, although b has more of them.
  a.Names = {L"Hard disk 2"};
  b.Names = {L"Hard disk 1", L"Hard disk 3"};
  EXPECT_GT(CompareDiskInfos(a, b, 3), 0);
  EXPECT_THROW(CompareDiskInfos(a, b, 4), EAssertionFailed);
}

}  // namespace
