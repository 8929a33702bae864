#pragma once
// The expression language of .ksy descriptions: parsed once when the
// description loads into a tree of nodes the interpreter evaluates.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TKsyExpr;
using TKsyExprPtr = std::shared_ptr<const TKsyExpr>;

struct TKsyExpr {
  enum TOp : uint8_t {
    IntLit,    // Int
    FloatLit,  // Float
    StrLit,    // Text
    BoolLit,   // Int 0/1
    Name,      // Text: a field, parameter, instance or _io, _parent, _root, _index, _
    EnumLit,   // Path: enum path, then the value's name last
    Member,    // Args[0].Text
    Call,      // Args[0].Text(Args[1..])
    Index,     // Args[0][Args[1]]
    Unary,     // Text: "-", "+", "~", "not"; Args[0]
    Binary,    // Text: the operator; Args[0], Args[1]
    Ternary,   // Args[0] ? Args[1] : Args[2]
    Cast,      // Args[0].as<Path>
    SizeOf,    // Text "sizeof" or "bitsizeof", Path the type
    ArrayLit,  // [Args...]
  };
  TOp Op = IntLit;
  bool Unsigned = false;  // an integer literal above the signed 64-bit range
  int64_t Int = 0;
  double Float = 0;
  std::string Text;
  std::vector<std::string> Path;
  std::vector<TKsyExprPtr> Args;
};

// Raised for an expression that does not parse; Column is 1-based within it.
struct TKsyExprSyntaxError {
  int Column = 0;
  std::string Message;
};

// Parses an expression; throws TKsyExprSyntaxError.
TKsyExprPtr ParseKsyExpression(std::string_view text);
// A type name as `type:` and `.as<>` write it ("u4", "foo::bar"), split at "::".
std::vector<std::string> SplitKsyPath(std::string_view name);
// The integer an expression of integer literals always gives ("4 * 2 - 1"),
// as the description alone fixes a size or a count; none for anything else.
std::optional<int64_t> KsyConstInt(const TKsyExpr& e);
