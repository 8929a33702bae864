#pragma once
// Parses bytes with a description given as text and flattens the result to
// "path" -> value text and span, so that tests state what a reader of the
// bytes expects field by field.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "structure/KsyWalk.h"

#if defined(__SANITIZE_ADDRESS__)
#define KOV_KSY_TEST_HEAP_KNOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOV_KSY_TEST_HEAP_KNOWN 1
#endif
#endif
#ifdef KOV_KSY_TEST_HEAP_KNOWN
// The sanitizer's public interface (GCC ships no header of it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the program holds on the heap, where its allocator says
// (AddressSanitizer's); -1 elsewhere.
inline int64_t KsyTestHeapInUse() {
#ifdef KOV_KSY_TEST_HEAP_KNOWN
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  return -1;
#endif
}

struct TKsyTestField {
  std::string Value;
  int64_t Start = -1, End = -1;  // in the field's own stream
  int64_t Absolute = -1;         // the first byte in the document
  bool Failed = false;
  std::string Note;  // where the walk stopped
};

struct TKsyTestParse {
  std::map<std::string, TKsyTestField> Fields;
  std::string RootError;  // empty when the root parsed whole

  std::string operator[](const std::string& path) const {
    auto it = Fields.find(path);
    return it == Fields.end() ? "<missing>" : it->second.Value;
  }
  bool Has(const std::string& path) const { return Fields.count(path) != 0; }
};

inline std::string KsyTestHex(const std::string& b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) out += d[c >> 4], out += d[c & 15];
  return out;
}

// Values: integers in decimal, enums as their name (the number when it has
// none), booleans "true"/"false", floats as %.17g, strings as their UTF-8,
// bytes in hex, structs and arrays empty.
inline std::string KsyTestValue(TKsyInterpreter& interp, TKsyValue v) {
  switch (v.Kind) {
    case TKsyValue::Int:
      return v.Unsigned ? std::to_string(static_cast<uint64_t>(v.IntVal)) : std::to_string(v.IntVal);
    case TKsyValue::Enum: {
      if (v.EnumType) {
        auto it = v.EnumType->Names.find(v.IntVal);
        if (it != v.EnumType->Names.end()) return it->second;
      }
      return std::to_string(v.IntVal);
    }
    case TKsyValue::Bool: return v.IntVal ? "true" : "false";
    case TKsyValue::Float: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v.FloatVal);
      return buf;
    }
    case TKsyValue::Str: return v.Text;
    case TKsyValue::Bytes: return KsyTestHex(interp.Bytes(v));
    default: return "";
  }
}

inline TKsyTestParse KsyTestFlatten(TKsyInterpreter& interp) {
  TKsyTestParse out;
  KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
    const TKsyField& f = *item.Field;
    TKsyTestField t;
    t.Value = KsyTestValue(interp, f.Value);
    t.Start = f.Start;
    t.End = f.End;
    t.Absolute = f.AbsoluteStart();
    t.Failed = f.Failed;
    t.Note = item.Note;
    out.Fields[item.Path] = t;
  });
  if (interp.Root()->Failed) out.RootError = StringToUtf8(interp.Root()->Error);
  return out;
}

// A set of description files in memory, as the loader reads them.
struct TKsyTestFiles {
  std::map<std::string, std::string> Files;
  TKsyLoader Loader{[this](const std::string& path) {
    auto it = Files.find(path);
    if (it == Files.end()) throw EFOpenError(L"no description " + Utf8ToString(path));
    return it->second;
  }};
};

inline TKsyTestParse KsyTestParse(const std::string& ksy, const std::string& bytes) {
  TKsyTestFiles files;
  const TKsyDescription* d = files.Loader.LoadText("test", ksy);
  TKsyInterpreter interp(*d, std::make_shared<TKsyMemorySource>(bytes));
  return KsyTestFlatten(interp);
}
