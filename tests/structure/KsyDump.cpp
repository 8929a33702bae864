// ksy_dump FORMATS DESCRIPTION FILE: parses FILE with FORMATS/DESCRIPTION.ksy
// and prints every field as one JSON object a line: path, start and end in
// the field's own stream, value. The differential test compares this with
// the reference runtime's view of the same file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "structure/KsyWalk.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError(L"cannot open " + Utf8ToString(path));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

std::string Hex(const std::string& b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) out += d[c >> 4], out += d[c & 15];
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ksy_dump FORMATS DESCRIPTION FILE\n");
    return 2;
  }
  const std::string root = argv[1];
  try {
    TKsyLoader loader([&](const std::string& path) { return ReadAll(root + "/" + path + ".ksy"); });
    const TKsyDescription* d = loader.Load(argv[2]);
    auto source = std::make_shared<TKsyMemorySource>(ReadAll(argv[3]));
    TKsyInterpreter interp(*d, source);
    KsyWalkStruct(*interp.Root(), "", [&](const TKsyWalkItem& item) {
      const TKsyField& f = *item.Field;
      std::string line = "{\"p\":" + JsonString(item.Path);
      if (f.Start >= 0 && f.Io) line += ",\"s\":" + std::to_string(f.Start) + ",\"e\":" + std::to_string(f.End);
      TKsyValue v = f.Value;
      switch (v.Kind) {
        case TKsyValue::Int:
        case TKsyValue::Enum:
          line += ",\"v\":" + (v.Unsigned ? std::to_string(static_cast<uint64_t>(v.IntVal)) : std::to_string(v.IntVal));
          break;
        case TKsyValue::Bool: line += std::string(",\"v\":") + (v.IntVal ? "true" : "false"); break;
        case TKsyValue::Float: {
          char buf[64];
          if (std::isfinite(v.FloatVal)) std::snprintf(buf, sizeof buf, ",\"v\":%.17g", v.FloatVal);
          else std::snprintf(buf, sizeof buf, ",\"v\":\"%s\"", std::isnan(v.FloatVal) ? "NaN" : v.FloatVal > 0 ? "Infinity" : "-Infinity");
          line += buf;
          break;
        }
        case TKsyValue::Str: line += ",\"v\":" + JsonString(v.Text); break;
        case TKsyValue::Bytes: line += ",\"v\":\"" + Hex(interp.Bytes(v)) + "\""; break;
        default: break;
      }
      if (f.Failed) line += ",\"err\":" + JsonString(StringToUtf8(f.Error));
      std::cout << line << "}\n";
    });
    if (interp.Root()->Failed) std::cout << "{\"error\":" << JsonString(StringToUtf8(interp.Root()->Error)) << "}\n";
  } catch (const Exception& e) {
    std::cout << "{\"error\":" << JsonString(StringToUtf8(e.Message)) << "}\n";
    return 1;
  }
  return 0;
}
