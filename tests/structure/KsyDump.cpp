// ksy_dump FORMATS DESCRIPTION FILE: parses FILE with FORMATS/DESCRIPTION.ksy
// and prints every field as one JSON object a line: path, start and end in
// the field's own stream, value (and a note where the walk stops: data that
// leads round in a circle or too deep). The differential test compares this
// with the reference runtime's view of the same file.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "structure/KsyFieldTree.h"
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

// Long byte arrays as their length and first 32 bytes, as reference.js
// writes them. Bytes not read yet are read only as far as shown: a section's
// body may be megabytes, and is reached again through every reference to it.
std::string Hex(TKsyInterpreter& interp, TKsyValue& v) {
  static const char* d = "0123456789abcdef";
  const int64_t length = v.BytesLength();
  const std::string b = KsyShownBytes(interp, v, static_cast<size_t>(length <= 64 ? length : 32));
  std::string out;
  if (length > 64) out = std::to_string(length) + ":";
  for (unsigned char c : b) out += d[c >> 4], out += d[c & 15];
  return out;
}

// A plain scalar as YAML's core schema types it: null, booleans, integers
// (decimal, 0x, 0o, 0b) and floats are JSON values, the rest text.
std::string JsonScalar(const TKsyYamlNode& n) {
  const std::string& t = n.Text;
  if (n.Quoted) return JsonString(t);
  if (t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL") return "null";
  if (t == "true" || t == "True" || t == "TRUE") return "true";
  if (t == "false" || t == "False" || t == "FALSE") return "false";
  static const std::regex decimal("[-+]?[0-9]+"), hex("0x[0-9a-fA-F]+"), octal("0o[0-7]+"),
      number("[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?");
  if (std::regex_match(t, decimal)) {
    const std::string digits = t[0] == '+' || t[0] == '-' ? t.substr(1) : t;
    const std::string sign = t[0] == '-' ? "-" : "";
    const size_t first = digits.find_first_not_of('0');
    return sign + (first == std::string::npos ? "0" : digits.substr(first));
  }
  if (std::regex_match(t, number)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", std::stod(t));
    return buf;
  }
  if (std::regex_match(t, hex)) return std::to_string(std::stoull(t.substr(2), nullptr, 16));
  if (std::regex_match(t, octal)) return std::to_string(std::stoull(t.substr(2), nullptr, 8));
  return JsonString(t);
}

std::string YamlJson(const TKsyYamlNode& n) {
  switch (n.Kind) {
    case TKsyYamlNode::Null: return "null";
    case TKsyYamlNode::Scalar: return JsonScalar(n);
    case TKsyYamlNode::Seq: {
      std::string out = "[";
      for (const auto& e : n.Elements) out += (out.size() > 1 ? "," : "") + YamlJson(e);
      return out + "]";
    }
    case TKsyYamlNode::Map: {
      std::string out = "{";
      for (const auto& [k, v] : n.Items) out += (out.size() > 1 ? "," : "") + JsonString(k) + ":" + YamlJson(v);
      return out + "}";
    }
  }
  return "null";
}

}  // namespace

int main(int argc, char** argv) {
  // ksy_dump --json FILE: the YAML of a description as JSON, read through the
  // same library the interpreter uses (the reference compiler takes the
  // description as an object).
  if (argc == 3 && std::string(argv[1]) == "--json") {
    try {
      std::cout << YamlJson(LoadKsyYaml(ReadAll(argv[2]), Utf8ToString(argv[2]))) << "\n";
      return 0;
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s\n", StringToUtf8(e.Message).c_str());
      return 1;
    }
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: ksy_dump FORMATS DESCRIPTION FILE | ksy_dump --json FILE\n");
    return 2;
  }
  const std::string root = argv[1];
  try {
    TKsyLoader loader([&](const std::string& path) { return ReadAll(root + "/" + path + ".ksy"); });
    const TKsyDescription* d = loader.Load(argv[2]);
    auto source = std::make_shared<TKsyMemorySource>(ReadAll(argv[3]));
    TKsyInterpreter interp(*d, source);
    KsyWalkStruct(*interp.Root(), [&](const TKsyWalkItem& item) {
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
        case TKsyValue::Bytes: line += ",\"v\":\"" + Hex(interp, v) + "\""; break;
        default: break;
      }
      if (f.Failed) line += ",\"err\":" + JsonString(StringToUtf8(f.Error));
      if (!item.Note.empty()) line += ",\"note\":" + JsonString(item.Note);
      std::cout << line << "}\n";
    });
    if (interp.Root()->Failed) std::cout << "{\"error\":" << JsonString(StringToUtf8(interp.Root()->Error)) << "}\n";
  } catch (const Exception& e) {
    std::cout << "{\"error\":" << JsonString(StringToUtf8(e.Message)) << "}\n";
    return 1;
  }
  return 0;
}
