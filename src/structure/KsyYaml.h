#pragma once
// The YAML of a .ksy description as a plain node tree with the position of
// every node, read through libyaml. Anchors, aliases and tags are refused:
// descriptions do not use them, and aliases would let a small file expand
// without bound.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtl/SysUtils.h"

// A description that cannot be used: the file, the line and column (1-based)
// and the key or construct at fault.
class EKsyDescriptionError : public Exception {
 public:
  EKsyDescriptionError(const String& file, int line, int column, const String& what);
  String File;
  int Line = 0;
  int Column = 0;
};

struct TKsyYamlEntry;

struct TKsyYamlNode {
  enum TKind : uint8_t { Null, Scalar, Map, Seq };
  TKind Kind = Null;
  bool Quoted = false;  // a quoted scalar is always text, never a number
  int Line = 0;
  int Column = 0;
  int KeyLine = 0;  // of the key, for a map's value
  int KeyColumn = 0;
  std::string Text;  // scalar, UTF-8
  // Map entries in file order (a struct, not std::pair: a pair of a type
  // not yet complete cannot be named here).
  std::vector<TKsyYamlEntry> Items;
  std::vector<TKsyYamlNode> Elements;                        // sequence

  const TKsyYamlNode* Find(std::string_view key) const;
  bool IsScalar() const { return Kind == Scalar; }
};

struct TKsyYamlEntry {
  TKsyYamlEntry(std::string key, TKsyYamlNode value) : first(std::move(key)), second(std::move(value)) {}
  std::string first;
  TKsyYamlNode second;
};

// Parses one YAML document; raises EKsyDescriptionError naming `file`.
TKsyYamlNode LoadKsyYaml(std::string_view text, const String& file);
