/*
 * Finds the machine's physical disks and lettered volumes, describes them, links each volume to
 * the disks it lies on, and orders them for a list with columns. Refresh drives the work: physical
 * disks first, then the drive letters, which consult the physical list, then captions, and last
 * the links, where device paths give way to the captions of the disks found. Each candidate path
 * goes through the same steps: a query-only open, geometry, size and type, and later trial opens
 * that settle read and write access. The flag denied_ is shared between Probe, which sets it, and
 * the two enumerations, which clear it at their start and turn it into an administrator message if
 * nothing was found.
 */
#include "data/XmDiskInfo.h"

#include <cstring>

#include "data/DataStrings.h"

#ifdef _WIN32
#include <windows.h>
#endif

// Joins the names with the separator stored in this disk and a space: "X" and "Y" with ";" give
// "X; Y". An empty name still takes its place between separators.
String TDiskInfo::GetVolumeNamesText() const {
  String r;
  for (size_t i = 0; i < Names.size(); ++i) {
    if (i) r += ListSeparator + L" ";
    r += Names[i];
  }
  return r;
}

String LocaleListSeparator() {
#ifdef _WIN32
  wchar_t buf[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, buf, 8) > 0) return buf;
#endif
  return L",";
}

int CompareLocaleText(const String& a, const String& b) {
#ifdef _WIN32
  int r = CompareStringW(LOCALE_SYSTEM_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                         static_cast<int>(b.size()));
  // CompareStringW answers 1, 2 or 3, and CSTR_EQUAL is 2, so the difference is -1, 0 or 1. Its 0
  // means failure and falls through to the plain comparison.
  if (r != 0) return r - CSTR_EQUAL;
#endif
  return CompareStr(a, b);
}

int CompareDiskInfos(const TDiskInfo& a, const TDiskInfo& b, int column) {
  switch (column) {
    case 0:
      // Volume captions begin with the label, so comparing them would not give letter order; with
      // two letters the codes are subtracted, C against D giving 67 - 68 = -1. EnumeratePhysical
      // sets no letter, and such disks compare by caption.
      if (a.DriveLetter && b.DriveLetter) return static_cast<int>(a.DriveLetter) - static_cast<int>(b.DriveLetter);
      return CompareLocaleText(a.Caption, b.Caption);
    case 1:
      return CompareLocaleText(DiskTypeToText(a.DiskType), DiskTypeToText(b.DiskType));
    case 2:
      // Compared rather than subtracted, since a 64-bit difference need not fit the int result. An
      // unknown size of -1 sorts before all real sizes.
      return a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
    case 3:
      return CompareLocaleText(a.GetVolumeNamesText(), b.GetVolumeNamesText());
    default:
      KOV_ASSERT(!"no such column");
      return 0;
  }
}

// ---------------------------------------------------------------------------
// TDiskInfoList

namespace {

// Restores the error mode on every way out.
class TErrorModeGuard {
 public:
  // With this mode the system returns an error for an empty drive instead of showing a dialog that
  // waits for a disk. The mode belongs to the whole process, hence the need to put the old one
  // back.
  explicit TErrorModeGuard(TDeviceQuery& q) : q_(q), old_(q.SetErrorMode(devio::SemFailCriticalErrors)) {}
  ~TErrorModeGuard() { q_.SetErrorMode(old_); }

 private:
  TDeviceQuery& q_;
  uint32_t old_;
};

// catCount must stay last: it sizes the counter array in EnumeratePhysical.
enum TCategory { catUnknown, catFloppy, catHardDisk, catRAMDisk, catOptical, catRemovable, catCount };

// The three floppy sizes share a category and are therefore numbered in one sequence.
TCategory CategoryOf(TDiskType t) {
  switch (t) {
    case dtFloppy35: case dtFloppy525: case dtFloppy8: return catFloppy;
    case dtHardDisk: return catHardDisk;
    case dtRAMDisk: return catRAMDisk;
    case dtOptical: return catOptical;
    case dtRemovable: return catRemovable;
    default: return catUnknown;
  }
}

// An ANSI text of a descriptor at `offset`, ending at its NUL or at the end.
String DescriptorText(const std::vector<uint8_t>& d, uint32_t offset) {
  String r;
  // An offset of 0 marks a text the device does not supply. An offset beyond the data ends the
  // loop at once and also gives an empty text.
  if (offset == 0) return r;
  for (size_t i = offset; i < d.size() && d[i] != 0; ++i) r += static_cast<wchar_t>(d[i]);
  return r;
}

// The number at the start of `s` up to the next "\", or -1.
int64_t LeadingNumber(std::wstring_view s) {
  size_t end = s.find(L'\\');
  if (end != std::wstring_view::npos) s = s.substr(0, end);
  int64_t n = 0;
  // The test of the first character rejects signs, blanks and prefixes whatever the parser
  // accepts. "1\Partition2" gives 1, "Volume3" gives -1.
  if (!TryStrToInt64(s, n) || n < 0 || s.empty() || s[0] < L'0' || s[0] > L'9') return -1;
  return n;
}

}  // namespace

TDiskInfoList::TDiskInfoList(bool onlyAccessible, TDeviceQuery& query) : query_(query) { Refresh(onlyAccessible); }

// The list keeps ownership; the pointer is valid only until the next Refresh, which destroys every
// entry.
TDiskInfo* TDiskInfoList::GetLogicalDisk(int index) const {
  if (index < 0 || index >= GetLogicalDiskCount()) throw EListError(Format(LoadStr(1004), {index}));
  return logical_[static_cast<size_t>(index)].get();
}

TDiskInfo* TDiskInfoList::GetPhysicalDisks(int index) const {
  if (index < 0 || index >= GetPhysicalDiskCount()) throw EListError(Format(LoadStr(1004), {index}));
  return physical_[static_cast<size_t>(index)].get();
}

TDiskInfo* TDiskInfoList::FindPhysical(const String& devicePath) const {
  // "\\.\Floppy0" and "\\.\A:" name one drive.
  String p = NormalizeDevicePath(devicePath);
  for (const auto& d : physical_)
    if (SameText(NormalizeDevicePath(d->DevicePath), p)) return d.get();
  return nullptr;
}

// On true the caller owns the open handle and must close it; on false the handle is
// InvalidDeviceHandle and there is nothing to close.
bool TDiskInfoList::Probe(const String& path, TDeviceHandle& handle, TDiskGeometry& geometry) {
  uint32_t err = 0;
  handle = OpenDeviceForQuery(query_, path, &err);
  if (handle == InvalidDeviceHandle) {
    // Only a refusal is remembered, which lets the enumerations tell missing rights from a machine
    // that has no such devices.
    if (err == devio::ErrorAccessDenied) denied_ = true;
    return false;
  }
  if (!QueryDiskGeometry(query_, handle, geometry)) {
    query_.CloseHandle(handle);
    handle = InvalidDeviceHandle;
    return false;
  }
  return true;
}

bool TDiskInfoList::GeometrySize(TDeviceHandle handle, bool isDriveLetterPath, int64_t& size) {
  try {
    // Length may be -1 when the length queries fail; that still counts as success, so the device
    // is listed with an unknown size.
    size = QueryDriveGeometry(query_, handle, isDriveLetterPath).Length;
    return true;
  } catch (const EIntOverflow&) {
    // A geometry that does not add up is one that cannot be read: the device
    // is left out, the others are listed.
    return false;
  }
}

void TDiskInfoList::ProbeAccess(TDiskInfo& disk) {
  // The low two bits of 0x42 ask for reading and writing together, those of 0x40 for reading
  // alone, with the same sharing. A write-protected device fails the first open and passes the
  // second. The handle serves only as proof and is closed at the end.
  TDeviceHandle h = OpenDevice(query_, disk.DevicePath, 0x42);
  if (h != InvalidDeviceHandle) {
    disk.Readable = disk.Writable = true;
  } else {
    h = OpenDevice(query_, disk.DevicePath, 0x40);
    disk.Readable = h != InvalidDeviceHandle;
    disk.Writable = false;
  }
  if (h != InvalidDeviceHandle) query_.CloseHandle(h);
}

String TDiskInfoList::HardwareName(TDeviceHandle handle, TDiskType diskType) {
  if (!query_.IsWinXPOrLater()) return String();
  try {
    TStoragePropertyQuery q;  // the device property, standard query
    TStorageDescriptorHeader head;
    uint32_t returned = 0;
    // The descriptor has a variable length, so the first request fetches just the header to learn
    // the size, and the second asks for the whole of it.
    if (query_.IoControl(handle, devio::IoctlStorageQueryProperty, &q, sizeof(q), &head, sizeof(head), returned) !=
            0 ||
        returned < sizeof(head))
      return String();
    // The lower bound is 40 - 4 = 36 bytes, the descriptor without its trailing property bytes;
    // the upper one, 1 MiB, keeps a nonsensical size from driving the allocation.
    if (head.Size < sizeof(TStorageDeviceDescriptor) - 4 || head.Size > (1u << 20)) return String();
    std::vector<uint8_t> d(head.Size);
    if (query_.IoControl(handle, devio::IoctlStorageQueryProperty, &q, sizeof(q), d.data(),
                         static_cast<uint32_t>(d.size()), returned) != 0)
      return String();
    // Cut to what was really delivered, so that offsets are checked against real data. At least 20
    // bytes are needed because the product offset occupies bytes 16 to 19.
    d.resize(std::min<size_t>(d.size(), returned));
    if (d.size() < 20) return String();
    uint32_t vendor = 0, product = 0;
    std::memcpy(&vendor, d.data() + 12, 4);
    std::memcpy(&product, d.data() + 16, 4);
    return DescriptorText(d, vendor) + DescriptorText(d, product);
  } catch (const Exception&) {
    return LoadStr(IsFloppyDiskType(diskType) ? SFloppyDiskDrive : SUnknownDrive);
  }
}

// Tries three sources in turn: the volume's extents, which can name several disks, then the device
// number, which names one, then the text of the DOS device target. The results are device paths
// that Refresh later looks up with FindPhysical.
std::vector<String> TDiskInfoList::PhysicalDisksOf(TDeviceHandle volume, const String& driveName,
                                                   TDiskType diskType) {
  std::vector<String> r;
  if (diskType == dtUnknown) return r;
  // For A: this gives "\\.\A:", which FindPhysical matches with "\\.\Floppy0" because it
  // normalises both sides.
  if (IsFloppyDiskType(diskType)) return {L"\\\\.\\" + driveName};
  std::vector<TDiskExtent> extents;
  if (QueryVolumeExtents(query_, volume, extents)) {
    for (const TDiskExtent& e : extents)
      r.push_back((diskType == dtOptical ? L"\\\\.\\CdRom" : L"\\\\.\\PhysicalDrive") + UIntToStr(e.DiskNumber));
    return r;
  }
  TStorageDeviceNumber number;
  uint32_t returned = 0;
  if (query_.IoControl(volume, devio::IoctlStorageGetDeviceNumber, nullptr, 0, &number, sizeof(number),
                       returned) == 0 &&
      returned >= sizeof(number)) {
    if (diskType == dtHardDisk || diskType == dtRAMDisk || diskType == dtRemovable)
      r.push_back(L"\\\\.\\PhysicalDrive" + UIntToStr(number.DeviceNumber));
    else if (diskType == dtOptical)
      r.push_back(L"\\\\.\\CdRom" + UIntToStr(number.DeviceNumber));
    return r;
  }
  String target;
  if (query_.DosDeviceTarget(driveName, target) != 0) return r;
  auto after = [&](std::wstring_view prefix) -> int64_t {
    // "\Device\Harddisk1\Partition2" leaves "1\Partition2" and yields 1, while
    // "\Device\HarddiskVolume3" leaves "Volume3" and yields -1, so no disk is added.
    if (target.size() < prefix.size() || !SameText(target.substr(0, prefix.size()), prefix)) return -1;
    return LeadingNumber(std::wstring_view(target).substr(prefix.size()));
  };
  if (diskType == dtHardDisk || diskType == dtRAMDisk || diskType == dtRemovable) {
    int64_t n = after(L"\\Device\\Harddisk");
    if (n >= 0) r.push_back(L"\\\\.\\PhysicalDrive" + IntToStr(n));
  } else if (diskType == dtOptical) {
    int64_t n = after(L"\\Device\\CdRom");
    if (n >= 0) r.push_back(L"\\\\.\\CdRom" + IntToStr(n));
  }
  return r;
}

void TDiskInfoList::RaiseAdministratorMessage() {
  String msg = LoadStr(SAdminRequiredForDrives);
  if (query_.IsWinVistaOrLater()) msg += L"\r\n\r\n" + LoadStr(SAdminRequiredVista);
  throw EDiskInfoError(msg);
}

// Works in two passes: the first collects what answers, the second numbers the finds and tries
// their access. By then the guard in `take` has closed every query handle, so the trial opens do
// not compete with them.
void TDiskInfoList::EnumeratePhysical() {
  physical_.clear();
  denied_ = false;
  TErrorModeGuard errorMode(query_);
  struct TFound {
    String Path;
    TDiskType Type;
    String Name;
    int64_t Size;
  };
  std::vector<TFound> found;
  auto take = [&](const String& path, bool floppiesOnly, bool optical) {
    TDeviceHandle h;
    TDiskGeometry g;
    if (!Probe(path, h, g)) return;
    TDeviceHandleGuard guard(query_, h);
    TDiskType t = optical ? dtOptical : GetDiskType(query_, path, g.MediaType);
    if (floppiesOnly && !IsFloppyDiskType(t)) return;
    int64_t size;
    if (!GeometrySize(h, false, size)) return;
    found.push_back({path, t, HardwareName(h, t), size});
  };
  for (int i = 0; i < 2; ++i) take(L"\\\\.\\Floppy" + IntToStr(i), true, false);
  // All 256 numbers are tried, because a gap in the numbering does not mean that no disk follows.
  // The order of the three loops is also the order of the list.
  for (int i = 0; i < 256; ++i) take(L"\\\\.\\PhysicalDrive" + IntToStr(i), false, false);
  for (int i = 0; i < 256; ++i) take(L"\\\\.\\CdRom" + IntToStr(i), false, true);

  int counters[catCount] = {};
  for (TFound& f : found) {
    auto d = std::make_unique<TDiskInfo>();
    d->DevicePath = f.Path;
    d->DiskType = f.Type;
    d->Names = {f.Name};
    // Counts from 1 within each category: a floppy and two hard disks become 1, 1 and 2. The
    // number is therefore not the one in the device path.
    d->Number = ++counters[CategoryOf(f.Type)];
    d->Size = f.Size;
    d->ListSeparator = listSeparator_;
    ProbeAccess(*d);
    physical_.push_back(std::move(d));
  }
  // A single disk found is enough to suppress the message, even if others were refused.
  if (physical_.empty() && denied_) RaiseAdministratorMessage();
}

// Needs physical_ to be filled already, since the test for A: and B: looks there.
void TDiskInfoList::EnumerateLogical() {
  logical_.clear();
  denied_ = false;
  TErrorModeGuard errorMode(query_);
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    String drive = String(1, letter) + L":";
    String path = L"\\\\.\\" + drive;
    String root = drive + L"\\";
    TDeviceHandle h;
    TDiskGeometry g;
    if (!Probe(path, h, g)) continue;
    auto d = std::make_unique<TDiskInfo>();
    {
      TDeviceHandleGuard guard(query_, h);
      // Leaving through `continue` still closes the handle through the guard and discards the
      // half-filled entry.
      if (!GeometrySize(h, true, d->Size)) continue;
      d->DevicePath = path;
      d->DiskType = GetDiskType(query_, path, g.MediaType);
      d->Names = PhysicalDisksOf(h, drive, d->DiskType);
      d->DriveLetter = letter;
      d->ListSeparator = listSeparator_;
    }
    // The inner block has ended, so the query handle is closed before the drive is asked for free
    // space and opened for the access trial.
    bool present;
    if (letter <= L'B') {
      present = !FindPhysical(path) || query_.DiskFreeSpace(root) == 0;
    } else {
      uint32_t listing = query_.ListDirectory(String(1, static_cast<wchar_t>(letter - L'A' + L'a')) + L":\\*.*");
      // Only these two listing errors count against the drive; an empty root, which reports "file
      // not found", is still present. A drive that is not present stays in the list but skips the
      // access trial.
      present = query_.DiskFreeSpace(root) == 0 && listing != devio::ErrorNotReady &&
                listing != devio::ErrorPathNotFound;
    }
    if (present) ProbeAccess(*d);
    logical_.push_back(std::move(d));
  }
  if (logical_.empty() && denied_) RaiseAdministratorMessage();
}

// Both lists are emptied first, so that an exception from EnumeratePhysical leaves no outdated
// volumes behind. The separator is read before the enumerations because they copy it into each
// disk.
void TDiskInfoList::Refresh(bool onlyAccessible) {
  logical_.clear();
  physical_.clear();
  listSeparator_ = LocaleListSeparator();
  EnumeratePhysical();
  EnumerateLogical();
  // Runs backwards so that erasing an entry does not shift those still to be visited. Numbers were
  // given before this filter: if the first of two hard disks is dropped, the other remains number
  // 2.
  for (size_t i = physical_.size(); i-- > 0;) {
    TDiskInfo& d = *physical_[i];
    if (onlyAccessible && !d.Readable) {
      physical_.erase(physical_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    d.Caption = DiskTypeToText(d.DiskType) + L" " + IntToStr(d.Number);
  }
  for (auto& l : logical_) {
    String label = query_.VolumeLabel(String(1, l->DriveLetter) + L":\\");
    l->Caption = (label.empty() ? LoadStr(SUntitledVolume) : label) + L" (" + String(1, l->DriveLetter) + L":)";
    for (String& name : l->Names) {
      // Relies on the captions set in the loop above. A path finds no disk if its probe failed or
      // the filter just removed it; the name then becomes empty and the number -1.
      if (TDiskInfo* p = FindPhysical(name)) {
        name = p->Caption;
        l->Number = p->Number;
      } else {
        name.clear();
        l->Number = -1;
      }
    }
  }
}
