// Copying a file between open handles: block edges, sparse sources (the
// allocated ranges given by a stand-in where the file system cannot tell,
// as under Wine), and failures that must be reported.
#include <gtest/gtest.h>
#include <windows.h>

#include "data/XmFileCopy.h"
#include "rtl/SysUtils.h"

namespace {

constexpr int64_t kBlock = kFileCopyBlockSize;
constexpr int64_t kPiece = kFileCopyPieceSize;

String TempName(const wchar_t* tag) {
  static int counter = 0;
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return String(dir) + L"kov_copy_" + tag + IntToStr(GetCurrentProcessId()) + L"_" + IntToStr(++counter) + L".bin";
}

// A file opened for the test, deleted at the end.
struct TFile {
  String Name;
  HANDLE Handle;
  TFile(const wchar_t* tag, DWORD access) : Name(TempName(tag)) {
    Handle = CreateFileW(Name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  ~TFile() {
    CloseHandle(Handle);
    DeleteFileW(Name.c_str());
  }
  void Put(int64_t offset, const std::string& bytes) const {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    SetFilePointerEx(Handle, at, nullptr, FILE_BEGIN);
    DWORD put = 0;
    WriteFile(Handle, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  }
  void Resize(int64_t size) const {
    LARGE_INTEGER at;
    at.QuadPart = size;
    SetFilePointerEx(Handle, at, nullptr, FILE_BEGIN);
    SetEndOfFile(Handle);
  }
  std::string All() const {
    LARGE_INTEGER size{}, zero{};
    GetFileSizeEx(Handle, &size);
    SetFilePointerEx(Handle, zero, nullptr, FILE_BEGIN);
    std::string out(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!out.empty()) ReadFile(Handle, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    out.resize(got);
    return out;
  }
  int64_t Position() const {
    LARGE_INTEGER zero{}, here{};
    SetFilePointerEx(Handle, zero, &here, FILE_CURRENT);
    return here.QuadPart;
  }
  int64_t Allocated() const {
    FILE_STANDARD_INFO info{};
    GetFileInformationByHandleEx(Handle, FileStandardInfo, &info, sizeof info);
    return info.AllocationSize.QuadPart;
  }
};

std::string Pattern(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
  return s;
}

// Answers with fixed ranges in the system's place while it lives.
class TRangesStandIn {
 public:
  explicit TRangesStandIn(std::optional<std::vector<TFileRange>> ranges)
      : previous_(SetAllocatedRangesQuery([this](HANDLE, int64_t) {
          ++Queries;
          return ranges_;
        })),
        ranges_(std::move(ranges)) {}
  ~TRangesStandIn() { SetAllocatedRangesQuery(previous_); }
  int Queries = 0;

 private:
  TAllocatedRangesQuery previous_;
  std::optional<std::vector<TFileRange>> ranges_;
};

TEST(FileCopy, EverySizeAroundTheBlockEdgesIsCopiedWholeWithProgressToTheEnd) {
  for (int64_t size :
       {int64_t(0), int64_t(1), kPiece - 1, kPiece + 1, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 17}) {
    SCOPED_TRACE(size);
    TFile source(L"src", GENERIC_READ | GENERIC_WRITE), target(L"dst", GENERIC_READ | GENERIC_WRITE);
    std::string bytes = Pattern(static_cast<size_t>(size), 1);
    // Zeros over a whole block and into its neighbours: that block is not
    // written, the rest of the neighbours is.
    if (size > 2 * kBlock) std::fill(bytes.begin() + (kBlock - 5), bytes.begin() + (2 * kBlock + 3), '\0');
    source.Put(0, bytes);
    // The owner's place in the file is kept.
    LARGE_INTEGER keep;
    keep.QuadPart = size / 2;
    SetFilePointerEx(source.Handle, keep, nullptr, FILE_BEGIN);
    std::vector<int64_t> reports;
    CopyFileData(source.Handle, target.Handle, size, [&](int64_t done) { reports.push_back(done); });
    EXPECT_EQ(source.Position(), size / 2);
    EXPECT_TRUE(target.All() == bytes);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), size);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.size(), size_t(std::max<int64_t>(1, (size + kBlock - 1) / kBlock)));
  }
}

TEST(FileCopy, PiecesOfZerosWithinABlockAreLeftUnwrittenAndTheirNeighboursWritten) {
  // Two blocks: in the first, zeros over whole pieces with data on both sides
  // of them (a byte just before and just after); the second ends in a piece
  // of zeros and a short piece of data.
  const int64_t size = 2 * kBlock + 3;
  std::string bytes = Pattern(static_cast<size_t>(size), 6);
  std::fill(bytes.begin() + kPiece, bytes.begin() + 3 * kPiece, '\0');
  bytes[size_t(kPiece - 1)] = bytes[size_t(3 * kPiece)] = 'x';
  std::fill(bytes.begin() + (2 * kBlock - kPiece), bytes.begin() + 2 * kBlock, '\0');
  TFile source(L"src", GENERIC_READ | GENERIC_WRITE), target(L"dst", GENERIC_READ | GENERIC_WRITE);
  source.Put(0, bytes);
  std::vector<int64_t> reports;
  CopyFileData(source.Handle, target.Handle, size, [&](int64_t done) { reports.push_back(done); });
  EXPECT_TRUE(target.All() == bytes);
  EXPECT_LE(target.Allocated(), size - 3 * kPiece + 4096);
  // Progress still comes a block at a time.
  EXPECT_EQ(reports, (std::vector<int64_t>{kBlock, 2 * kBlock, size}));
}

TEST(FileCopy, ASparseSourceGivesTheSameBytesWithItsHolesLeftUnwritten) {
  // Holes at the start, in the middle (data across a block edge) and at the end.
  const int64_t size = 6 * kBlock;
  const std::vector<TFileRange> data{{kBlock + 7, 5000}, {3 * kBlock - 3, kBlock / 2}};
  TFile source(L"src", GENERIC_READ | GENERIC_WRITE), target(L"dst", GENERIC_READ | GENERIC_WRITE);
  source.Resize(size);
  unsigned seed = 0;
  for (const TFileRange& r : data) source.Put(r.Offset, Pattern(static_cast<size_t>(r.Length), ++seed));
  const std::string expected = source.All();
  // Bytes where the stand-in says there is a hole: a range not reported is
  // not read, so they do not come across.
  source.Put(2 * kBlock + 100, "not read");
  TRangesStandIn standIn(data);
  std::vector<int64_t> reports;
  CopyFileData(source.Handle, target.Handle, size, [&](int64_t done) { reports.push_back(done); });
  EXPECT_EQ(standIn.Queries, 1);
  EXPECT_TRUE(target.All() == expected);
  // Written: the two ranges (in blocks), nothing of the holes.
  EXPECT_LE(target.Allocated(), 2 * kBlock);
  EXPECT_EQ(reports.back(), size);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(FileCopy, AnswersThatCannotBeTrustedGiveAPlainCopy) {
  const int64_t size = 2 * kBlock + 5;
  const std::vector<std::optional<std::vector<TFileRange>>> answers{
      std::nullopt,                                   // the file system cannot tell
      std::vector<TFileRange>{{0, size}},             // no holes
      std::vector<TFileRange>{{100, 50}, {120, 10}},  // overlapping
      std::vector<TFileRange>{{900, 50}, {100, 10}},  // out of order
  };
  for (size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(i);
    TFile source(L"src", GENERIC_READ | GENERIC_WRITE), target(L"dst", GENERIC_READ | GENERIC_WRITE);
    const std::string bytes = Pattern(static_cast<size_t>(size), 3);
    source.Put(0, bytes);
    TRangesStandIn standIn(answers[i]);
    CopyFileData(source.Handle, target.Handle, size, nullptr);
    EXPECT_TRUE(target.All() == bytes);
  }
}

TEST(FileCopy, ReadAndWriteFailuresRaiseTheSystemsErrorAndTouchNoSource) {
  TFile data(L"src", GENERIC_READ | GENERIC_WRITE);
  const std::string bytes = Pattern(size_t(kBlock + 9), 4);
  data.Put(0, bytes);
  // A source that cannot be read.
  HANDLE attributesOnly = CreateFileW(data.Name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(attributesOnly, INVALID_HANDLE_VALUE);
  TFile target(L"dst", GENERIC_READ | GENERIC_WRITE);
  EXPECT_THROW(CopyFileData(attributesOnly, target.Handle, kBlock + 9, nullptr), EOSError);
  CloseHandle(attributesOnly);
  // A target that cannot be written.
  TFile readOnly(L"ro", GENERIC_READ);
  EXPECT_THROW(CopyFileData(data.Handle, readOnly.Handle, kBlock + 9, nullptr), EOSError);
  // A source shorter than asked: its end is reported, not copied as zeros.
  TFile other(L"dst", GENERIC_READ | GENERIC_WRITE);
  try {
    CopyFileData(data.Handle, other.Handle, 2 * kBlock, nullptr);
    ADD_FAILURE() << "a short source was copied";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, DWORD(ERROR_HANDLE_EOF));
  }
  EXPECT_TRUE(data.All() == bytes);
}

TEST(FileCopy, StoppedByItsProgressItStopsAtOnce) {
  TFile source(L"src", GENERIC_READ | GENERIC_WRITE), target(L"dst", GENERIC_READ | GENERIC_WRITE);
  source.Put(0, Pattern(size_t(4 * kBlock), 5));
  const int64_t position = source.Position();
  int reports = 0;
  EXPECT_THROW(CopyFileData(source.Handle, target.Handle, 4 * kBlock,
                            [&](int64_t) {
                              if (++reports == 2) Abort();
                            }),
               EAbort);
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(source.Position(), position);
}

}  // namespace
