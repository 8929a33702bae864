/*
 * Turns the text of an expression into a tree of shared nodes by recursive descent. Each
 * precedence level is a method that reads its operands through the next tighter level, from
 * Ternary down to Primary, which starts again at Ternary inside brackets. All of them share one
 * position in the text, so a method must leave it just past what it consumed. Errors are thrown
 * with a column, so a caller gets a whole tree or none. Names are kept as text and not looked up
 * here. Two helpers split "::" names and compute constant integers from a finished tree.
 */
#include "structure/KsyExpression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Bounds the recursion, so that hostile or broken nesting ends in an error instead of a stack
// overflow. It counts guarded calls, not brackets: one pair of parentheses passes through Ternary,
// Not and UnaryOp and costs three, so 32 pairs around a name still parse and 33 do not.
constexpr int kMaxExprDepth = 100;

// Holds a view of the text, which must outlive the parse; the nodes own copies of their strings
// and do not depend on it.
class TExprParser {
 public:
  explicit TExprParser(std::string_view s) : s_(s) {}

  TKsyExprPtr ParseAll() {
    // Ternary stops at the first token it cannot use, so "a b" would pass as "a" if the rest were
    // not checked.
    auto e = Ternary();
    SkipSpace();
    if (p_ < s_.size()) Fail("unexpected '" + std::string(1, s_[p_]) + "'");
    return e;
  }

 private:
  std::string_view s_;
  size_t p_ = 0;
  int depth_ = 0;

  // Counts one level for as long as its scope lasts. If the constructor throws, the destructor
  // does not run and the count stays one too high, which does not matter because the exception
  // ends the parse.
  struct TDepth {
    explicit TDepth(TExprParser* p) : p_(p) {
      if (++p_->depth_ > kMaxExprDepth) p_->Fail("expression nested too deeply");
    }
    ~TDepth() { --p_->depth_; }
    TExprParser* p_;
  };

  // The offset becomes a column counted from 1. A method that wants the error at the start of a
  // token must move p_ back first.
  [[noreturn]] void Fail(const std::string& msg) { throw TKsyExprSyntaxError{static_cast<int>(p_) + 1, msg}; }

  void SkipSpace() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r')) ++p_;
  }
  static bool IsIdStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
  static bool IsIdChar(char c) { return IsIdStart(c) || (c >= '0' && c <= '9'); }

  // Moves past white space even when the token does not match, so after a match p_ is on the token
  // itself. Callers that add the token's length to p_ rely on this. The boundary test keeps "or"
  // from matching the start of "order".
  bool Peek(std::string_view tok) {
    SkipSpace();
    if (s_.substr(p_, tok.size()) != tok) return false;
    // Word operators end at a word boundary.
    if (IsIdChar(tok.back()) && p_ + tok.size() < s_.size() && IsIdChar(s_[p_ + tok.size()])) return false;
    return true;
  }
  bool Accept(std::string_view tok) {
    if (!Peek(tok)) return false;
    p_ += tok.size();
    return true;
  }
  void Expect(std::string_view tok) {
    if (!Accept(tok)) Fail("expected '" + std::string(tok) + "'");
  }

  static TKsyExprPtr Make(TKsyExpr::TOp op, std::string text, std::vector<TKsyExprPtr> args) {
    auto e = std::make_shared<TKsyExpr>();
    e->Op = op;
    e->Text = std::move(text);
    e->Args = std::move(args);
    return e;
  }

  // Both branches recurse, so the operator groups to the right: "a ? b : c ? d : e" is "a ? b : (c
  // ? d : e)".
  TKsyExprPtr Ternary() {
    TDepth d(this);
    auto cond = Or();
    if (Accept("?")) {
      auto a = Ternary();
      Expect(":");
      auto b = Ternary();
      return Make(TKsyExpr::Ternary, "", {cond, a, b});
    }
    return cond;
  }
  // The loop wraps what it has so far as the left operand, so "a or b or c" is "(a or b) or c".
  // The other binary levels group the same way.
  TKsyExprPtr Or() {
    auto l = And();
    while (Accept("or")) l = Make(TKsyExpr::Binary, "or", {l, And()});
    return l;
  }
  TKsyExprPtr And() {
    auto l = Not();
    while (Accept("and")) l = Make(TKsyExpr::Binary, "and", {l, Not()});
    return l;
  }
  // Sits above the comparisons, so "not a == b" negates the whole comparison.
  TKsyExprPtr Not() {
    TDepth d(this);
    if (Accept("not")) return Make(TKsyExpr::Unary, "not", {Not()});
    return Compare();
  }
  // Unlike in C, comparisons bind looser than the bit operators: "a & 1 == 0" is "(a & 1) == 0".
  TKsyExprPtr Compare() {
    auto l = BitOr();
    for (;;) {
      std::string op;
      // The two-character operators come first, or "<=" would be taken as "<" with a stray "="
      // behind it.
      for (const char* o : {"==", "!=", "<=", ">=", "<", ">"}) {
        // "<<" and ">>" are shifts, not comparisons.
        if (Peek(o) && !((o[0] == '<' || o[0] == '>') && o[1] == 0 && p_ + 1 < s_.size() && s_[p_ + 1] == o[0])) {
          op = o;
          break;
        }
      }
      if (op.empty()) return l;
      p_ += op.size();
      l = Make(TKsyExpr::Binary, op, {l, BitOr()});
    }
  }
  TKsyExprPtr BitOr() {
    auto l = BitXor();
    while (Peek("|")) {
      ++p_;
      l = Make(TKsyExpr::Binary, "|", {l, BitXor()});
    }
    return l;
  }
  TKsyExprPtr BitXor() {
    auto l = BitAnd();
    while (Accept("^")) l = Make(TKsyExpr::Binary, "^", {l, BitAnd()});
    return l;
  }
  TKsyExprPtr BitAnd() {
    auto l = Shift();
    while (Accept("&")) l = Make(TKsyExpr::Binary, "&", {l, Shift()});
    return l;
  }
  // Sums bind tighter than shifts, so "1 << 2 + 1" shifts by 3.
  TKsyExprPtr Shift() {
    auto l = Additive();
    for (;;) {
      if (Accept("<<")) l = Make(TKsyExpr::Binary, "<<", {l, Additive()});
      else if (Accept(">>")) l = Make(TKsyExpr::Binary, ">>", {l, Additive()});
      else return l;
    }
  }
  TKsyExprPtr Additive() {
    auto l = Multiplicative();
    for (;;) {
      if (Accept("+")) l = Make(TKsyExpr::Binary, "+", {l, Multiplicative()});
      else if (Accept("-")) l = Make(TKsyExpr::Binary, "-", {l, Multiplicative()});
      else return l;
    }
  }
  TKsyExprPtr Multiplicative() {
    auto l = UnaryOp();
    for (;;) {
      if (Accept("*")) l = Make(TKsyExpr::Binary, "*", {l, UnaryOp()});
      else if (Accept("/")) l = Make(TKsyExpr::Binary, "/", {l, UnaryOp()});
      else if (Accept("%")) l = Make(TKsyExpr::Binary, "%", {l, UnaryOp()});
      else return l;
    }
  }
  // A sign applies after the postfix steps: "-a.b" negates the member b of a.
  TKsyExprPtr UnaryOp() {
    TDepth d(this);
    if (Accept("-")) {
      auto operand = UnaryOp();
      // A negative literal folds, so that -9223372036854775808 fits.
      if (operand->Op == TKsyExpr::IntLit && operand->Unsigned && static_cast<uint64_t>(operand->Int) == (1ULL << 63)) {
        // Changes a copy, as nodes are shared. The stored bits are already those of the smallest
        // int64, so clearing the flag is enough.
        auto e = std::make_shared<TKsyExpr>(*operand);
        e->Unsigned = false;
        return e;
      }
      return Make(TKsyExpr::Unary, "-", {operand});
    }
    if (Accept("~")) return Make(TKsyExpr::Unary, "~", {UnaryOp()});
    if (Accept("+")) {
      auto operand = UnaryOp();
      // A sign on a literal is the literal: enum keys and contents read it whole.
      if (operand->Op == TKsyExpr::IntLit || operand->Op == TKsyExpr::FloatLit) return operand;
      return Make(TKsyExpr::Unary, "+", {operand});
    }
    return Postfix();
  }
  std::string Identifier() {
    SkipSpace();
    if (p_ >= s_.size() || !IsIdStart(s_[p_])) Fail("expected a name");
    size_t b = p_;
    while (p_ < s_.size() && IsIdChar(s_[p_])) ++p_;
    return std::string(s_.substr(b, p_ - b));
  }
  std::vector<std::string> TypePath() {
    std::vector<std::string> path{Identifier()};
    while (Accept("::")) path.push_back(Identifier());
    return path;
  }
  TKsyExprPtr Postfix() {
    auto e = Primary();
    for (;;) {
      TDepth d(this);
      if (Accept(".")) {
        std::string name = Identifier();
        // "as" is a cast only when "<" follows; otherwise it goes on as an ordinary member or
        // method name.
        if (name == "as" && Accept("<")) {
          auto c = Make(TKsyExpr::Cast, "", {e});
          std::const_pointer_cast<TKsyExpr>(c)->Path = TypePath();
          Expect(">");
          e = c;
          continue;
        }
        if (Accept("(")) {
          // The receiver is the first argument: "a.f(1)" becomes a call with the arguments a and
          // 1.
          std::vector<TKsyExprPtr> args{e};
          if (!Accept(")")) {
            // A comma here must be followed by another argument, unlike in a list literal.
            do args.push_back(Ternary());
            while (Accept(","));
            Expect(")");
          }
          e = Make(TKsyExpr::Call, name, std::move(args));
        } else {
          e = Make(TKsyExpr::Member, name, {e});
        }
      } else if (Accept("[")) {
        auto idx = Ternary();
        Expect("]");
        e = Make(TKsyExpr::Index, "", {e, idx});
      } else {
        return e;
      }
    }
  }
  // Reads an integer in base 10, 16, 2 or 8, or a decimal float. A minus sign is not part of it;
  // UnaryOp handles that.
  TKsyExprPtr Number() {
    size_t b = p_;
    auto e = std::make_shared<TKsyExpr>();
    int base = 10;
    if (s_.substr(p_, 2) == "0x" || s_.substr(p_, 2) == "0X") base = 16, p_ += 2;
    else if (s_.substr(p_, 2) == "0b" || s_.substr(p_, 2) == "0B") base = 2, p_ += 2;
    else if (s_.substr(p_, 2) == "0o" || s_.substr(p_, 2) == "0O") base = 8, p_ += 2;
    std::string digits;
    auto isDigit = [&](char c) {
      if (base == 16) return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      if (base == 2) return c == '0' || c == '1';
      if (base == 8) return c >= '0' && c <= '7';
      return c >= '0' && c <= '9';
    };
    // Underscores are separators and are left out of the digits, so "1_000" is 1000.
    while (p_ < s_.size() && (isDigit(s_[p_]) || s_[p_] == '_')) {
      if (s_[p_] != '_') digits += s_[p_];
      ++p_;
    }
    // "24000." is a float too; "1.to_s" a method of an integer.
    const bool pointEnds = base == 10 && !digits.empty() && p_ < s_.size() && s_[p_] == '.' &&
                           (p_ + 1 >= s_.size() || (!IsIdStart(s_[p_ + 1]) && s_[p_ + 1] != '.'));
    // The exponent form needs a digit or sign after the "e", so "1e5" is a float. Other bases do
    // not come here: in "0x1e5" the "e" is a digit.
    if (pointEnds ||
        (base == 10 && p_ < s_.size() && (s_[p_] == '.' || s_[p_] == 'e' || s_[p_] == 'E') && p_ + 1 < s_.size() &&
         (std::isdigit(static_cast<unsigned char>(s_[p_ + 1])) || s_[p_ + 1] == '-' || s_[p_ + 1] == '+'))) {
      if (s_[p_] == '.') {
        ++p_;
        digits += '.';
        while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_'))
          if (s_[p_++] != '_') digits += s_[p_ - 1];
      }
      if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
        digits += s_[p_++];
        if (p_ < s_.size() && (s_[p_] == '-' || s_[p_] == '+')) digits += s_[p_++];
        while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) digits += s_[p_++];
      }
      e->Op = TKsyExpr::FloatLit;
      e->Float = std::strtod(digits.c_str(), nullptr);
      return e;
    }
    if (digits.empty()) {
      // Back to the start, so the error names the number's first column rather than the place
      // after its prefix.
      p_ = b;
      Fail("bad number");
    }
    uint64_t v = 0;
    for (char c : digits) {
      // Setting bit 0x20 makes a letter lower case: "F" becomes "f" and gives 15.
      unsigned d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      // Tests before multiplying, as the product could wrap unnoticed. 18446744073709551615 just
      // fits; with a last digit of 6 the limit drops to 1844674407370955160, one below v, and the
      // number is refused.
      if (v > (UINT64_MAX - d) / base) {
        p_ = b;
        Fail("number out of range");
      }
      v = v * base + d;
    }
    e->Op = TKsyExpr::IntLit;
    e->Int = static_cast<int64_t>(v);
    // Values above INT64_MAX keep their bits in the signed field, so a reader must look at this
    // flag before using Int.
    e->Unsigned = v > static_cast<uint64_t>(INT64_MAX);
    return e;
  }
  TKsyExprPtr StringLit(char q) {
    ++p_;
    std::string out;
    for (;;) {
      if (p_ >= s_.size()) Fail("unterminated string");
      char c = s_[p_++];
      if (c == q) break;
      // Escapes work in double quotes only; in single quotes a backslash is an ordinary character,
      // so '\n' has two.
      if (c == '\\' && q == '"') {
        if (p_ >= s_.size()) Fail("unterminated string");
        char x = s_[p_++];
        switch (x) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case '0': out += '\0'; break;
          case 'a': out += '\a'; break;
          case 'b': out += '\b'; break;
          case 'e': out += '\x1b'; break;
          case 'f': out += '\f'; break;
          case 'v': out += '\v'; break;
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          case '\'': out += '\''; break;
          default: Fail(std::string("unknown escape \\") + x);
        }
      } else {
        out += c;
      }
    }
    auto e = std::make_shared<TKsyExpr>();
    e->Op = TKsyExpr::StrLit;
    e->Text = std::move(out);
    return e;
  }
  TKsyExprPtr Primary() {
    SkipSpace();
    if (p_ >= s_.size()) Fail("unexpected end of expression");
    char c = s_[p_];
    if (c == '(') {
      ++p_;
      auto e = Ternary();
      Expect(")");
      return e;
    }
    if (c == '[') {
      ++p_;
      std::vector<TKsyExprPtr> items;
      // A comma may end the list: [1, 2,]
      while (!Accept("]")) {
        items.push_back(Ternary());
        if (!Accept(",")) {
          Expect("]");
          break;
        }
      }
      return Make(TKsyExpr::ArrayLit, "", std::move(items));
    }
    if (c == '"' || c == '\'') return StringLit(c);
    if (std::isdigit(static_cast<unsigned char>(c))) return Number();
    if (IsIdStart(c)) {
      std::vector<std::string> path = TypePath();
      if (path.size() == 1) {
        if (path[0] == "true" || path[0] == "false") {
          auto e = Make(TKsyExpr::BoolLit, "", {});
          std::const_pointer_cast<TKsyExpr>(e)->Int = path[0] == "true";
          return e;
        }
        // Without "<" these words are plain names, so a field may be called "sizeof".
        if ((path[0] == "sizeof" || path[0] == "bitsizeof") && Accept("<")) {
          auto e = Make(TKsyExpr::SizeOf, path[0], {});
          std::const_pointer_cast<TKsyExpr>(e)->Path = TypePath();
          Expect(">");
          return e;
        }
        return Make(TKsyExpr::Name, path[0], {});
      }
      // A name with "::" in it is an enum literal, and its whole path is kept for a later lookup.
      auto e = Make(TKsyExpr::EnumLit, "", {});
      std::const_pointer_cast<TKsyExpr>(e)->Path = std::move(path);
      return e;
    }
    Fail(std::string("unexpected '") + c + "'");
  }
};

}  // namespace

TKsyExprPtr ParseKsyExpression(std::string_view text) { return TExprParser(text).ParseAll(); }

// Empty parts are kept: "a::b" gives two parts, "::a" an empty one and "a", and an empty name
// gives one empty part.
std::vector<std::string> SplitKsyPath(std::string_view name) {
  std::vector<std::string> out;
  size_t b = 0;
  for (;;) {
    size_t e = name.find("::", b);
    out.emplace_back(name.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) return out;
    b = e + 2;
  }
}

// Computes an expression made only of integer literals and a few operators; none for anything
// else, such as names, shifts, comparisons, or a literal above INT64_MAX. One operand without a
// value leaves the whole without one.
std::optional<int64_t> KsyConstInt(const TKsyExpr& e) {
  if (e.Op == TKsyExpr::IntLit) return e.Unsigned ? std::nullopt : std::optional<int64_t>(e.Int);
  if (e.Op == TKsyExpr::Unary) {
    const auto v = KsyConstInt(*e.Args[0]);
    if (!v || e.Text == "not") return std::nullopt;
    // Negating in unsigned arithmetic avoids signed overflow; the smallest int64 stays itself.
    if (e.Text == "-") return static_cast<int64_t>(0ULL - static_cast<uint64_t>(*v));
    return e.Text == "~" ? ~*v : *v;
  }
  if (e.Op != TKsyExpr::Binary) return std::nullopt;
  const auto l = KsyConstInt(*e.Args[0]), r = KsyConstInt(*e.Args[1]);
  if (!l || !r) return std::nullopt;
  // Sums, differences and products also wrap in unsigned arithmetic, where signed overflow would
  // be undefined.
  const uint64_t a = static_cast<uint64_t>(*l), b = static_cast<uint64_t>(*r);
  const std::string& op = e.Text;
  if (op == "+") return static_cast<int64_t>(a + b);
  if (op == "-") return static_cast<int64_t>(a - b);
  if (op == "*") return static_cast<int64_t>(a * b);
  // Division by zero and INT64_MIN / -1, whose result does not fit, have no value here.
  if ((op == "/" || op == "%") && *r != 0 && !(*l == INT64_MIN && *r == -1)) {
    // Rounded down, as the language divides.
    int64_t q = *l / *r;
    // C++ cuts toward zero, so a remainder with differing signs means one less: -7 / 2 gives -3,
    // then -4. The remainder follows from that quotient: -7 - (-4 * 2) = 1.
    if (*l % *r != 0 && ((*l < 0) != (*r < 0))) --q;
    return op == "/" ? q : static_cast<int64_t>(a - static_cast<uint64_t>(q) * b);
  }
  return std::nullopt;
}
