#pragma once
// A loaded .ksy description: its types, attributes, instances and enums,
// checked against the language the interpreter supports. Anything else is
// refused when loading, with the file, line and column of the key.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "structure/KsyExpression.h"
#include "structure/KsyYaml.h"

struct TKsyType;
struct TKsyEnum;
struct TKsyDescription;

enum class TKsyEndian : uint8_t { Default, Little, Big };

struct TKsyPos {
  int Line = 0;
  int Column = 0;
};

struct TKsyTypeSpec {
  enum TKind : uint8_t { Bytes, Int, Float, Bits, Str, Strz, User, Switch };
  TKind Kind = Bytes;
  int Width = 0;  // bytes of Int and Float, bits of Bits
  bool Signed = false;
  TKsyEndian Endian = TKsyEndian::Default;  // explicit "le"/"be" suffix
  std::string Name;                          // as written
  const TKsyType* Resolved = nullptr;        // User
  std::vector<TKsyExprPtr> Args;             // User: the parameters' values
  TKsyExprPtr SwitchOn;                      // Switch
  struct TCase {
    TKsyExprPtr Key;  // null for "_"
    std::shared_ptr<TKsyTypeSpec> Type;
  };
  std::vector<TCase> Cases;
  TKsyPos Pos;  // of the type's text, for errors found when names are resolved
  bool IsBool() const { return Kind == Bits && Width == 1; }
};

struct TKsyValid {
  enum TKind : uint8_t { None, Eq, Range, AnyOf, Expr, InEnum };
  TKind Kind = None;
  TKsyExprPtr EqValue, MinValue, MaxValue, Check;
  std::vector<TKsyExprPtr> AnyOfValues;
};

struct TKsyAttr {
  std::string Id;
  TKsyPos Pos;
  bool IsInstance = false;
  bool HasType = false;
  TKsyTypeSpec Type;
  TKsyExprPtr Size;
  bool SizeEos = false;
  std::optional<std::string> Contents;
  int Terminator = -1;
  bool Include = false, Consume = true, EosError = true;
  int PadRight = -1;
  std::string Encoding;
  std::string EnumName;
  const TKsyEnum* Enum = nullptr;
  enum TRepeat : uint8_t { NoRepeat, RepeatEos, RepeatExpr, RepeatUntil };
  TRepeat Repeat = NoRepeat;
  TKsyExprPtr RepeatArg;
  TKsyExprPtr If;
  enum TProcess : uint8_t { NoProcess, Xor, Rol, Ror, Zlib };
  TProcess Process = NoProcess;
  TKsyExprPtr ProcessArg;
  TKsyExprPtr PosExpr, IoExpr, Value;  // instances
  TKsyValid Valid;
  std::string Doc;
  // The bits the field spans whatever the data (a number, a fixed size or
  // count, contents, a type made only of such fields), as `_sizeof` and
  // `sizeof` derive them from the description alone; none when the data
  // decides.
  std::optional<int64_t> FixedBits;
};

struct TKsyEnum {
  std::string Name;
  const TKsyType* Owner = nullptr;
  std::map<int64_t, std::string> Names;
  std::map<std::string, int64_t> Values;
};

struct TKsyParam {
  std::string Id;
  TKsyTypeSpec Type;
  bool HasType = false;
  std::string EnumName;
  const TKsyEnum* Enum = nullptr;
};

struct TKsyType {
  std::string Name;
  TKsyType* Parent = nullptr;  // the type this one is nested in
  TKsyDescription* Description = nullptr;
  TKsyPos Pos;
  TKsyEndian Endian = TKsyEndian::Default;
  TKsyExprPtr EndianSwitch;
  std::vector<std::pair<TKsyExprPtr, TKsyEndian>> EndianCases;  // key null: "_"
  bool HasBitEndian = false;
  bool BitLittleEndian = false;
  std::string Encoding;
  std::vector<TKsyParam> Params;
  std::vector<TKsyAttr> Seq;
  std::vector<TKsyAttr> Instances;
  TKsyExprPtr ToString;  // `to-string`: the type's own text form
  std::optional<int64_t> FixedBits;  // of its seq, as a field's
  std::vector<std::unique_ptr<TKsyType>> Types;
  std::vector<std::unique_ptr<TKsyEnum>> Enums;

  const TKsyType* FindNested(const std::string& name) const;
  const TKsyEnum* FindOwnEnum(const std::string& name) const;
};

// One .ksy file; imports are other files of the same loader.
struct TKsyDescription {
  String FileName;
  std::string Id;
  std::string Title;
  std::vector<std::string> FileExtensions;
  std::vector<TKsyDescription*> Imports;
  TKsyType Root;
};

// Reads description files: `load` returns the text of a path ("/" separated,
// relative to the formats root, ".ksy" added) or raises when there is none.
class TKsyLoader {
 public:
  using TReadFile = std::function<std::string(const std::string& path)>;
  explicit TKsyLoader(TReadFile readFile) : readFile_(std::move(readFile)) {}

  // Loads a description and its imports; raises EKsyDescriptionError.
  // `path` as TReadFile takes it, e.g. "image/png".
  const TKsyDescription* Load(const std::string& path);
  // Loads a description from text (its imports through TReadFile, relative
  // to `path`'s folder).
  const TKsyDescription* LoadText(const std::string& path, std::string_view text);

 private:
  TReadFile readFile_;
  std::map<std::string, std::unique_ptr<TKsyDescription>> files_;
  std::vector<std::string> loading_;
};

// Looks a type or enum name up from the type that uses it.
const TKsyType* KsyFindType(const TKsyType* from, const std::vector<std::string>& path);
const TKsyEnum* KsyFindEnum(const TKsyType* from, const std::vector<std::string>& path);

// A built-in type's name ("u4be", "b3", "f8", "strz"): fills the spec's
// kind, width, sign and byte order; false for any other name.
bool KsyBuiltinType(const std::string& name, TKsyTypeSpec& spec);

// The contents a description's first seq field expects (its magic), when the
// first field is a `contents` field; empty otherwise.
std::string KsyLeadingContents(const TKsyDescription& d);
