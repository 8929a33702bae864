// Speed of the disk and process sources:
// - sequential 128 KiB reads of a 1 GiB disk image through the lockable
//   drive stream (the image standing in for the device, full read-ahead)
//   beside plain ReadFile of the same file, in the same run;
// - opening the memory of a process of 20,000 regions, and searching it all.
//   scripts/bench data_disk_process_bench [--filter=TEXT] [--samples=N]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DriveSeam.h"
#include "MemoryTargetProcess.h"
#include "bench/KovBench.h"
#include "data/XmProcessMemory.h"
#include "data/XmSearch.h"
#include "rtl/WinClasses.h"

namespace {

// An exact multiple of kBlock: 2^30 / 131072 = 8192 blocks, so the loops that step by kBlock end
// right at the end of the image, with no short last block.
constexpr int64_t kImageSize = int64_t{1} << 30;
constexpr int32_t kBlock = 128 * 1024;

// The image, made once in the temporary folder and kept for later runs.
String ImagePath() {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  String path = String(dir) + L"kov_bench_disk.img";
  WIN32_FILE_ATTRIBUTE_DATA a{};
  // Only the size decides whether an earlier image is reused. A file of another length, such as
  // one left by an interrupted run, is written again from the start.
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a) &&
      ((int64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow) == kImageSize)
    return path;
  TFileStream f(path, fmCreate);
  std::vector<uint8_t> block(kBlock);
  for (int64_t done = 0; done < kImageSize; done += kBlock) {
    // The byte depends on its offset in the whole image: offset 1 gives 131 >> 7 = 1, offset 100
    // gives 13100 >> 7 = 102. The product outgrows 32 bits towards the end of the image, so it
    // relies on `done` being 64 bits wide.
    for (int32_t i = 0; i < kBlock; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>((done + i) * 131 >> 7);
    f.WriteBuffer(block.data(), kBlock);
  }
  return path;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

// The order of the members matters. Device comes before Stream, so the stream is destroyed before
// the device it was built on, and Memory comes before Buffer, whose initial value points into it.
struct TDriveScene {
  TSeamDevice Device;
  std::unique_ptr<TLockableDriveStream> Stream;
  // Sector-aligned memory takes whole sectors straight from the device; the
  // other goes through the stream's block.
  TPageBuffer Memory = TPageBuffer(kBlock + 4096);
  // Points to the start of Memory, or one byte past it for the unaligned case. The 4096 spare
  // bytes keep a whole block in bounds there: 1 + 131072 is less than 135168.
  uint8_t* Buffer;
  uint64_t Sum = 0;
  TDriveScene(const String& path, bool aligned) : Buffer(Memory.Data() + (aligned ? 0 : 1)) {
    Device.Image = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyWrite);
    Stream = std::make_unique<TLockableDriveStream>(L"\\\\.\\PhysicalDrive9", SeamFactory(Device));
    Stream->SetBufferMode(sbmFull);
  }
  void Pass() {
    TStreamLock lock(Stream.get(), false, loInternal);
    Stream->SetPosition(0);
    for (int64_t done = 0; done < kImageSize; done += kBlock) {
      Stream->Read(Buffer, kBlock);
      // Takes one byte from each block, at the index of the block's number: byte 0 of block 0,
      // byte 8191 of the last. Both scenes do the same, so this small cost weighs equally on them.
      Sum += Buffer[done / kBlock % kBlock];
    }
  }
};

struct TReadFileScene {
  HANDLE File;
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(kBlock);
  uint64_t Sum = 0;
  explicit TReadFileScene(const String& path)
      : File(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~TReadFileScene() { CloseHandle(File); }
  void Pass() {
    SetFilePointer(File, 0, nullptr, FILE_BEGIN);
    DWORD n = 0;
    for (int64_t done = 0; done < kImageSize; done += kBlock) {
      ReadFile(File, Buffer.data(), kBlock, &n, nullptr);
      Sum += Buffer[done / kBlock % kBlock];
    }
  }
};

// The scene is built before Measure, so making the image and opening it stay out of the measured
// time.
void DriveStreamSequentialReads(kovbench::TRun& run) {
  TDriveScene scene(ImagePath(), true);
  run.Measure([&] { scene.Pass(); });
  run.Note("one operation: 1 GiB in 128 KiB reads into page-aligned memory through TLockableDriveStream (image as "
           "device, 64 KiB window, sbmFull), under one lock");
}

void DriveStreamSequentialReadsUnaligned(kovbench::TRun& run) {
  TDriveScene scene(ImagePath(), false);
  run.Measure([&] { scene.Pass(); });
  run.Note("the same into memory off the sector alignment (copied through the stream's block)");
}

void PlainReadFileSequentialReads(kovbench::TRun& run) {
  TReadFileScene scene(ImagePath());
  run.Measure([&] { scene.Pass(); });
  run.Note("one operation: 1 GiB in 128 KiB ReadFile calls of the same image");
}

// Both in turn, so that both see the same cache state; the rate of each.
void DriveStreamBesideReadFile(kovbench::TRun& run) {
  const String path = ImagePath();
  TDriveScene drive(path, true), unaligned(path, false);
  TReadFileScene plain(path);
  std::vector<double> d, u, p;
  // Four counter readings bound the three passes without gaps: a to b the aligned drive stream, b
  // to c ReadFile, c to e the unaligned one.
  run.Measure([&] {
    LARGE_INTEGER a, b, c, e;
    QueryPerformanceCounter(&a);
    drive.Pass();
    QueryPerformanceCounter(&b);
    plain.Pass();
    QueryPerformanceCounter(&c);
    unaligned.Pass();
    QueryPerformanceCounter(&e);
    d.push_back(Seconds(a, b));
    p.push_back(Seconds(b, c));
    u.push_back(Seconds(c, e));
  });
  // Takes the times by value, so sorting leaves the caller's order alone. The middle one is the
  // median (the upper of the two for an even count), and there must be at least one. A pass is
  // 2^30 bytes, or 1073.741824 MB, so a median of 0.5 s gives about 2147 MB/s.
  auto rate = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return 1073.741824 / v[v.size() / 2];  // MB (10^6 bytes) per second
  };
  const double rd = rate(d), ru = rate(u), rp = rate(p);
  char line[200];
  std::snprintf(line, sizeof line, "median: drive stream %.0f MB/s, ReadFile %.0f MB/s: %.0f %% (target: 80 %%)", rd,
                rp, 100.0 * rd / rp);
  run.Note(line);
  std::snprintf(line, sizeof line, "into unaligned memory: drive stream %.0f MB/s: %.0f %% of ReadFile", ru,
                100.0 * ru / rp);
  run.Note(line);
  run.Note("one operation: a pass of each, aligned drive stream, ReadFile, unaligned drive stream");
}

void ProcessOfManyRegions(kovbench::TRun& run) {
  TMemoryTarget target(L"many 20000");
  if (!target.Started() || !target.Regions.count("many"))
    return run.Fail("the target program did not start: " + target.Why());
  // Declared outside the lambda so that the last stream is still there for the region count. Each
  // assignment opens the new stream before it destroys the previous one, so from the second call
  // on the measured time includes that destruction.
  std::unique_ptr<TForeignMemoryStream> stream;
  run.Measure([&] { stream = std::make_unique<TForeignMemoryStream>(target.Pid, 1); });
  char line[200];
  std::snprintf(line, sizeof line, "one operation: opening the process (its region table: %d regions)",
                stream->GetMemoryRegionCount());
  run.Note(line);
}

void SearchProcessMemory(kovbench::TRun& run) {
  TMemoryTarget target(L"many 20000");
  if (!target.Started() || !target.Regions.count("many"))
    return run.Fail("the target program did not start: " + target.Why());
  auto* stream = new TForeignMemoryStream(target.Pid, 1);
  int64_t readable = 0;
  // Last is inclusive, hence the + 1: a region from 0x1000 to 0x1FFF counts 4096 bytes.
  for (const TMemoryRegion& r : stream->MemoryRegions())
    if (IsReadableProtection(r.Protection)) readable += r.Last - r.Start + 1;
  TEditStream doc(stream, eaRead);
  TStreamSearcher searcher;
  // Not in the target: the search reads every readable byte.
  searcher.SetPattern({'K', 'o', 'v', 0x00, 0xB7, 0x3E, 0x91, 'Z'});
  searcher.SetStream(&doc);
  // Keeps the outcome of the last search, whose status goes into the note as a number.
  TStreamSearchResult result;
  run.Measure([&] { searcher.FindFirst(result, 0); });
  char line[200];
  std::snprintf(line, sizeof line, "one operation: a search of all %d regions (%.1f MB readable), result %d",
                stream->GetMemoryRegionCount(), readable / 1e6, static_cast<int>(result.Status));
  run.Note(line);
}

}  // namespace

// The functions above are local to this file, so these lines are their only use, and a new
// benchmark needs its own line here.
KOV_BENCHMARK(DriveStreamSequentialReads);
KOV_BENCHMARK(DriveStreamSequentialReadsUnaligned);
KOV_BENCHMARK(PlainReadFileSequentialReads);
KOV_BENCHMARK(DriveStreamBesideReadFile);
KOV_BENCHMARK(ProcessOfManyRegions);
KOV_BENCHMARK(SearchProcessMemory);
