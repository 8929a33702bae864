// The structure view's first screen: the description chosen, the root's
// fields and the first 50 rows of its arrays with their own fields, as the
// tree shows them. Over a 1 GiB ZIP of 100,000 stored entries (made on the
// fly by a byte source, so no such file is needed) and over Kov.exe
// (KOV_STRUCTURE_BENCH_PE, default the win64 build's). The counters give the
// bytes read and the fields made: they follow what is shown, not the file.
// The full parse of Kov.exe's headers and sections is timed beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "structure/KsyWalk.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kFormats = KOV_SOURCE_DIR "/res/Formats";

std::string PePath() {
  const char* p = std::getenv("KOV_STRUCTURE_BENCH_PE");
  return p ? p : KOV_SOURCE_DIR "/build/win64/bin/Kov.exe";
}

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
      char name[16];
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

class TFileSource : public TCountedSource {
 public:
  explicit TFileSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  void Read(int64_t position, uint8_t* buffer, size_t count) override {
    BytesRead += static_cast<int64_t>(count);
    std::memcpy(buffer, bytes_.data() + position, count);
  }

 private:
  std::string bytes_;
};

// What the tree shows first: the root's fields, and of each struct or array
// among them the first rows with their fields.
int64_t FirstScreen(TKsyInterpreter& interp) {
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

template <class MakeSource>
void RunFirstScreen(benchmark::State& state, const char* description, MakeSource make) {
  int64_t fields = 0, bytes = 0;
  for (auto _ : state) {
    // The description is loaded when chosen: part of the first screen.
    TKsyLoader fresh([](const std::string& path) { return ReadFile(kFormats + "/" + path + ".ksy"); });
    const TKsyDescription* d = fresh.Load(description);
    auto source = make();
    TKsyInterpreter interp(*d, source);
    fields = FirstScreen(interp);
    bytes = source->BytesRead;
  }
  state.counters["fields"] = static_cast<double>(fields);
  state.counters["bytes_read"] = static_cast<double>(bytes);
}

void BM_FirstScreenZip1GiB(benchmark::State& state) {
  RunFirstScreen(state, "archive/zip", [] { return std::make_shared<TZipSource>(); });
}
BENCHMARK(BM_FirstScreenZip1GiB)->Unit(benchmark::kMillisecond);

void BM_FirstScreenKovExe(benchmark::State& state) {
  const std::string pe = ReadFile(PePath());
  if (pe.empty()) return state.SkipWithError("no Kov.exe: build win64 or set KOV_STRUCTURE_BENCH_PE");
  RunFirstScreen(state, "executable/microsoft_pe", [&] { return std::make_shared<TFileSource>(pe); });
}
BENCHMARK(BM_FirstScreenKovExe)->Unit(benchmark::kMillisecond);

// Every field of the headers and the section table; the symbol table (an
// instance) is not read: the comparison is with the reference runtime on the
// same fields.
void WalkSkippingSymbols(TKsyStruct& s, const std::string& prefix, int64_t& fields);
void VisitSkippingSymbols(TKsyField& f, const std::string& path, int64_t& fields) {
  if (path.find("symbol_table") != std::string::npos) return;
  ++fields;
  if (f.IsArray()) {
    try {
      f.Value.ArrayRef->ParseAll();
    } catch (const EKsyParseError&) {
    }
    for (size_t i = 0; i < f.Value.ArrayRef->Items.size(); ++i)
      VisitSkippingSymbols(*f.Value.ArrayRef->Items[i], path + "[" + std::to_string(i) + "]", fields);
  } else if (f.IsStruct()) {
    WalkSkippingSymbols(*f.Value.StructRef, path + ".", fields);
  } else if (f.Value.Kind == TKsyValue::Bytes) {
    benchmark::DoNotOptimize(f.Value.BytesLength());
  }
}
void WalkSkippingSymbols(TKsyStruct& s, const std::string& prefix, int64_t& fields) {
  try {
    s.ParseSeq(true);
  } catch (const EKsyParseError&) {
  }
  for (const auto& f : s.SeqFields())
    if (f->Present) VisitSkippingSymbols(*f, prefix + f->Name, fields);
  for (size_t i = 0; i < s.Type->Instances.size(); ++i) {
    if (prefix.find("symbol_table") != std::string::npos || s.Type->Instances[i].Id == "symbol_table") continue;
    TKsyField* f = nullptr;
    try {
      f = s.Instance(i);
    } catch (const EKsyParseError&) {
      f = s.InstanceIfEvaluated(i);
    }
    if (f && f->Present) VisitSkippingSymbols(*f, prefix + f->Name, fields);
  }
}

void BM_FullParseKovExeHeaders(benchmark::State& state) {
  const std::string pe = ReadFile(PePath());
  if (pe.empty()) return state.SkipWithError("no Kov.exe: build win64 or set KOV_STRUCTURE_BENCH_PE");
  TKsyLoader loader([](const std::string& path) { return ReadFile(kFormats + "/" + path + ".ksy"); });
  const TKsyDescription* d = loader.Load("executable/microsoft_pe");
  int64_t fields = 0;
  for (auto _ : state) {
    TKsyInterpreter interp(*d, std::make_shared<TFileSource>(pe));
    fields = 0;
    WalkSkippingSymbols(*interp.Root(), "", fields);
  }
  state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_FullParseKovExeHeaders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
