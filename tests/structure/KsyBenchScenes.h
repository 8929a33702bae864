#pragma once
// The scenes of the structure view's first-screen figures, shared by the
// in-process benchmark and the one that drives Kov.exe: a 1 GiB ZIP of
// 100,000 stored entries made on the fly by a byte source (written to a
// file for Kov.exe), and what the tree shows first.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "structure/KsyInterpreter.h"

class TCountedSource : public TKsyByteSource {
 public:
  int64_t BytesRead = 0;
};

// Stored entries "f000000.bin".. of 10,700 bytes each: 100,000 of them make
// 1,074,100,000 bytes.
class TZipSource : public TCountedSource {
 public:
  static constexpr int64_t kEntries = 100'000, kData = 10'700, kName = 11, kEntry = 30 + kName + kData;
  int64_t Size() override { return kEntries * kEntry; }
  void Read(int64_t position, uint8_t* buffer, size_t count) override {
    BytesRead += static_cast<int64_t>(count);
    for (size_t i = 0; i < count; ++i) buffer[i] = At(position + static_cast<int64_t>(i));
  }

 private:
  static uint8_t At(int64_t pos) {
    const int64_t entry = pos / kEntry, off = pos % kEntry;
    if (off >= 30 + kName) return static_cast<uint8_t>(off * 31);
    if (off >= 30) {
      // Room for any entry number, which the compiler cannot bound.
      char name[24];
      std::snprintf(name, sizeof name, "f%06lld.bin", static_cast<long long>(entry));
      return static_cast<uint8_t>(name[off - 30]);
    }
    // Version 10, no flags, stored, a DOS time, a CRC, both sizes 10,700
    // (0x29cc), the name's length, no extra field.
    static const uint8_t header[30] = {'P', 'K', 3, 4, 10, 0, 0, 0, 0, 0, 0x21, 0x5a, 0x8e, 0x5b, 1,
                                       2,   3,   4, 0xcc, 0x29, 0, 0, 0xcc, 0x29, 0, 0, kName, 0, 0, 0};
    return header[off];
  }
};

// A file's bytes read once and shared: a sample copies nothing (a copy of
// Kov.exe's 10 MB was most of the in-process figure under Wine).
class TBytesSource : public TCountedSource {
 public:
  explicit TBytesSource(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_->size()); }
  void Read(int64_t position, uint8_t* buffer, size_t count) override {
    BytesRead += static_cast<int64_t>(count);
    std::memcpy(buffer, bytes_->data() + position, count);
  }

 private:
  std::shared_ptr<const std::string> bytes_;
};

// What the tree shows first: the root's fields, and of each struct or array
// among them the first rows with their fields. Returns the fields made.
inline int64_t KsyFirstScreen(TKsyInterpreter& interp) {
  int64_t fields = 0;
  TKsyStruct& root = *interp.Root();
  try {
    root.ParseSeq(false);
  } catch (const EKsyParseError&) {
  }
  for (const auto& f : root.SeqFields()) {
    ++fields;
    if (f->IsStruct()) {
      try {
        f->Value.StructRef->ParseSeq(false);
      } catch (const EKsyParseError&) {
      }
      fields += static_cast<int64_t>(f->Value.StructRef->SeqFields().size());
    } else if (f->IsArray()) {
      TKsyArray& arr = *f->Value.ArrayRef;
      try {
        arr.ParseUpTo(50);
      } catch (const EKsyParseError&) {
      }
      for (size_t i = 0; i < arr.Items.size() && i < 50; ++i) {
        ++fields;
        if (arr.Items[i]->IsStruct()) {
          try {
            arr.Items[i]->Value.StructRef->ParseSeq(false);
          } catch (const EKsyParseError&) {
          }
          fields += static_cast<int64_t>(arr.Items[i]->Value.StructRef->SeqFields().size());
        }
      }
    }
  }
  return fields;
}
