// A description and the bytes it parses, both from anywhere (a downloaded
// .ksy, any file): the description loads or is refused with its position;
// every field of the parse is then read, and a bad file may only end in the
// parse error that names a field. The input is the description's text, a
// line "---", then the bytes.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "../structure/KsyWalk.h"

using kovfuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find("\n---\n");
  const std::string_view text = input.substr(0, cut);
  const std::string bytes(cut == std::string_view::npos ? std::string_view() : input.substr(cut + 5));
  // Imports name other files: a few small ones, so that imports are tried.
  TKsyLoader loader([](const std::string& path) -> std::string {
    if (path == "common/u2") return "meta: {id: u2, endian: le}\nseq:\n  - {id: v, type: u2}\n";
    throw EFOpenError(L"no description " + Utf8ToString(path));
  });
  const TKsyDescription* d = nullptr;
  try {
    d = loader.LoadText("fuzz/main", text);
  } catch (const EKsyDescriptionError& e) {
    Check(e.Line >= 0 && e.Column >= 0, "description error position", e.Message);
    return 0;
  }
  Check(d != nullptr, "a loaded description");
  // Small limits keep each input quick; they are the interpreter's own
  // guard against runaway descriptions, so they are tried too.
  const TKsyLimits limits{20000, 1 << 20, 64};
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(bytes), limits);
  size_t fields = 0;
  TKsyWalkOptions walk;
  walk.MaxDepth = limits.MaxDepth;
  walk.MaxFields = limits.MaxElements;
  KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
    const TKsyField& f = *item.Field;
    ++fields;
    if (f.Start >= 0 && f.End >= 0 && !f.Failed) Check(f.Start <= f.End, "a field ends before its start");
    if (f.Io && f.End >= 0 && !f.Failed) Check(f.End <= f.Io->Size(), "a field ends past its stream");
    TKsyValue v = f.Value;
    if (v.Kind == TKsyValue::Bytes) {
      try {
        (void)interp.Bytes(v);
      } catch (const EKsyParseError&) {
      }
    }
  }, walk);
  (void)fields;
  return 0;
}
