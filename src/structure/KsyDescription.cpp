/*
 * Turns the YAML text of a .ksy description into a linked tree of types, fields, enums and
 * expressions. TKsyLoader::LoadText drives the work: TDescriptionReader fills a TKsyDescription
 * from the YAML, the imports are loaded, defaults pass down to nested types, TKsyResolver binds
 * names to types and enums, and TFixedBits works out which sizes the description alone decides.
 * The order matters, as names may refer to imported files and sizes need the resolved types. The
 * reader and the resolver report errors as EKsyDescriptionError with a line and a column, and a
 * file that fails is dropped from the loader's map.
 */
#include "structure/KsyDescription.h"

#include <algorithm>
#include <set>

// Searches the direct children only; climbing to the enclosing types is left to FindTypeFrom.
const TKsyType* TKsyType::FindNested(const std::string& name) const {
  for (const auto& t : Types)
    if (t->Name == name) return t.get();
  return nullptr;
}

const TKsyEnum* TKsyType::FindOwnEnum(const std::string& name) const {
  for (const auto& e : Enums)
    if (e->Name == name) return e.get();
  return nullptr;
}

bool KsyBuiltinType(const std::string& t, TKsyTypeSpec& spec) {
  auto suffix = [&](size_t at) {
    std::string rest = t.substr(at);
    if (rest.empty()) return true;
    if (rest == "le") spec.Endian = TKsyEndian::Little;
    else if (rest == "be") spec.Endian = TKsyEndian::Big;
    else return false;
    return true;
  };
  if (t.size() >= 2 && (t[0] == 'u' || t[0] == 's') && std::string("1248").find(t[1]) != std::string::npos &&
      suffix(2)) {
    spec.Kind = TKsyTypeSpec::Int;
    spec.Width = t[1] - '0';
    spec.Signed = t[0] == 's';
    return true;
  }
  if (t.size() >= 2 && t[0] == 'f' && (t[1] == '4' || t[1] == '8') && suffix(2)) {
    spec.Kind = TKsyTypeSpec::Float;
    spec.Width = t[1] - '0';
    return true;
  }
  if (t.size() >= 2 && t[0] == 'b' && std::isdigit(static_cast<unsigned char>(t[1]))) {
    size_t i = 1;
    // Counting stops once the value reaches 100, so a long run of digits cannot overflow the int.
    // "b1000" stops at 100, fails the 1 to 64 test below and ends up as a user type name.
    int bits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && bits < 100) bits = bits * 10 + (t[i++] - '0');
    const TKsyEndian endian = spec.Endian;
    if (bits >= 1 && bits <= 64 && suffix(i)) {
      spec.Kind = TKsyTypeSpec::Bits;
      spec.Width = bits;
      return true;
    }
    spec.Endian = endian;
  }
  if (t == "str") {
    spec.Kind = TKsyTypeSpec::Str;
    return true;
  }
  if (t == "strz") {
    spec.Kind = TKsyTypeSpec::Strz;
    return true;
  }
  if (t == "bytes") {
    spec.Kind = TKsyTypeSpec::Bytes;
    return true;
  }
  return false;
}

namespace {

using TNode = TKsyYamlNode;

// Keys that begin with a dash are passed over by CheckKeys, so a description may carry extra keys
// without being refused.
bool IsExtensionKey(const std::string& key) { return !key.empty() && key[0] == '-'; }

// Walks the YAML tree once and fills the description it was given. Type and enum names stay as
// text here, because they may refer to something further down the file or in an import;
// TKsyResolver binds them later.
class TDescriptionReader {
 public:
  TDescriptionReader(TKsyDescription& d) : d_(d) {}

  [[noreturn]] void Fail(int line, int column, const std::string& what) {
    throw EKsyDescriptionError(d_.FileName, line, column, Utf8ToString(what));
  }
  [[noreturn]] void FailAt(const TNode& n, const std::string& what) { Fail(n.Line, n.Column, what); }
  // Points the error at the key rather than at its value. A KeyLine of 0 means that the node has
  // no key position, and then the node's own place is used.
  [[noreturn]] void FailKey(const TNode& value, const std::string& key, const std::string& what) {
    Fail(value.KeyLine ? value.KeyLine : value.Line, value.KeyLine ? value.KeyColumn : value.Column,
         what + " '" + key + "'");
  }

  // Every key of a map must be one the interpreter knows.
  void CheckKeys(const TNode& map, std::initializer_list<const char*> known, const char* where) {
    if (map.Kind != TNode::Map) FailAt(map, std::string("expected a map for ") + where);
    for (const auto& [k, v] : map.Items) {
      if (IsExtensionKey(k)) continue;
      bool ok = false;
      for (const char* name : known) ok = ok || k == name;
      if (!ok) FailKey(v, k, std::string("unsupported key in ") + where + ":");
    }
  }

  const std::string& Scalar(const TNode& n, const char* what) {
    if (n.Kind != TNode::Scalar) FailAt(n, std::string("expected a scalar for ") + what);
    return n.Text;
  }

  // Only the exact words are accepted: "yes" or "True" is an error, not a boolean.
  bool Bool(const TNode& n, const char* what) {
    const std::string& t = Scalar(n, what);
    if (t == "true") return true;
    if (t == "false") return false;
    FailAt(n, std::string("expected true or false for ") + what);
  }

  // Goes through the expression parser, so an integer may take the literal forms that expressions
  // know. A minus sign arrives as a Unary node around the literal, hence the second test. Nothing
  // is computed: "1 + 1" is refused.
  int64_t Integer(const TNode& n, const char* what) {
    auto e = Expr(n, what);
    if (e->Op == TKsyExpr::IntLit) return e->Int;
    if (e->Op == TKsyExpr::Unary && e->Text == "-" && e->Args[0]->Op == TKsyExpr::IntLit) return -e->Args[0]->Int;
    FailAt(n, std::string("expected an integer for ") + what);
  }

  TKsyExprPtr Expr(const TNode& n, const char* what) {
    std::string text;
    if (n.Kind == TNode::Scalar) text = n.Text;
    else FailAt(n, std::string("expected an expression for ") + what);
    if (n.Quoted) {
      // A quoted YAML scalar is still an expression in these keys ('endian::le').
    }
    try {
      return ParseKsyExpression(text);
    } catch (const TKsyExprSyntaxError& err) {
      // Column 1 of the expression is the node's own column, hence the minus one: an error at
      // column 4 of an expression that starts at column 10 is reported at column 13.
      Fail(n.Line, n.Column + err.Column - 1, std::string("bad expression in ") + what + ": " + err.Message);
    }
  }

  void ReadFile(const TNode& root) {
    if (root.Kind != TNode::Map) FailAt(root, "a description must be a map");
    CheckKeys(root, {"meta", "seq", "types", "instances", "enums", "doc", "doc-ref", "params", "to-string"},
              "the description");
    const TNode* meta = root.Find("meta");
    if (!meta) FailAt(root, "missing key 'meta'");
    CheckKeys(*meta,
              {"id", "title", "application", "file-extension", "xref", "license", "ks-version", "ks-debug",
               "ks-opaque-types", "imports", "encoding", "endian", "bit-endian", "tags"},
              "meta");
    const TNode* id = meta->Find("id");
    if (!id) FailAt(*meta, "missing key 'id' in meta");
    d_.Id = Scalar(*id, "meta/id");
    // The root type is nested in no other type, so it needs a name of its own for FindTypeFrom to
    // match, both from inside this file and from files that import it.
    d_.Root.Name = d_.Id;
    if (const TNode* t = meta->Find("title")) d_.Title = Scalar(*t, "meta/title");
    // Either a single extension or a list of them; both end up in the same vector.
    if (const TNode* ext = meta->Find("file-extension")) {
      if (ext->Kind == TNode::Seq)
        for (const auto& e : ext->Elements) d_.FileExtensions.push_back(Scalar(e, "meta/file-extension"));
      else
        d_.FileExtensions.push_back(Scalar(*ext, "meta/file-extension"));
    }
    // An explicit false is accepted because it asks for nothing; true is reported as unsupported.
    if (const TNode* o = meta->Find("ks-opaque-types"))
      if (Bool(*o, "meta/ks-opaque-types")) FailKey(*o, "ks-opaque-types", "unsupported key in meta:");
    if (const TNode* imports = meta->Find("imports")) {
      if (imports->Kind != TNode::Seq) FailAt(*imports, "expected a list for meta/imports");
      // Imports are only gathered here, and LoadText loads them after the whole file has been
      // read. The node is kept with the name so that a failed import can be reported at its place.
      for (const auto& i : imports->Elements) importNames_.push_back({Scalar(i, "meta/imports"), i});
    }
    // The root's meta is read here and not in ReadType, which skips it for the root because a
    // file's meta allows more keys than a type's.
    ReadMeta(*meta, d_.Root);
    ReadType(root, d_.Root, true);
  }

  // endian, bit-endian and encoding, of the file's meta or a type's.
  void ReadMeta(const TNode& meta, TKsyType& t) {
    if (const TNode* e = meta.Find("endian")) {
      if (e->Kind == TNode::Map) {
        CheckKeys(*e, {"switch-on", "cases"}, "endian");
        const TNode* on = e->Find("switch-on");
        const TNode* cases = e->Find("cases");
        if (!on || !cases || cases->Kind != TNode::Map) FailAt(*e, "endian needs switch-on and cases");
        t.EndianSwitch = Expr(*on, "endian/switch-on");
        // The "_" case keeps a null key, which marks the default. Other keys are plain map keys,
        // so each is wrapped in a scalar node for Expr to parse, with the key's position so that a
        // syntax error points at it.
        for (const auto& [k, v] : cases->Items) {
          TKsyExprPtr key;
          if (k != "_") {
            TNode kn;
            kn.Kind = TNode::Scalar;
            kn.Text = k;
            kn.Line = v.KeyLine;
            kn.Column = v.KeyColumn;
            key = Expr(kn, "endian/cases");
          }
          t.EndianCases.push_back({key, EndianWord(v)});
        }
      } else {
        t.Endian = EndianWord(*e);
      }
    }
    if (const TNode* b = meta.Find("bit-endian")) {
      // Records that the order was stated at all. Without this flag, InheritDefaults could not
      // tell an explicit "be" from a type that says nothing.
      t.HasBitEndian = true;
      t.BitLittleEndian = EndianWord(*b) == TKsyEndian::Little;
    }
    if (const TNode* enc = meta.Find("encoding")) t.Encoding = Scalar(*enc, "encoding");
  }

  TKsyEndian EndianWord(const TNode& n) {
    const std::string& w = Scalar(n, "endian");
    if (w == "le") return TKsyEndian::Little;
    if (w == "be") return TKsyEndian::Big;
    FailAt(n, "endian must be le or be");
  }

  // Fills one type and calls itself for the types nested in it. The type must not move afterwards:
  // its enums and nested types keep pointers to it, and name lookup climbs through them.
  void ReadType(const TNode& n, TKsyType& t, bool isRoot) {
    t.Description = &d_;
    t.Pos = {n.Line, n.Column};
    if (!isRoot) {
      CheckKeys(n, {"meta", "seq", "types", "instances", "enums", "doc", "doc-ref", "params", "to-string"}, "a type");
      if (const TNode* meta = n.Find("meta")) {
        CheckKeys(*meta, {"endian", "bit-endian", "encoding"}, "a type's meta");
        ReadMeta(*meta, t);
      }
    }
    if (const TNode* text = n.Find("to-string")) t.ToString = Expr(*text, "to-string");
    if (const TNode* params = n.Find("params")) {
      if (params->Kind != TNode::Seq) FailAt(*params, "expected a list for params");
      for (const auto& p : params->Elements) {
        CheckKeys(p, {"id", "type", "enum", "doc", "doc-ref"}, "a parameter");
        TKsyParam param;
        const TNode* id = p.Find("id");
        if (!id) FailAt(p, "a parameter needs an id");
        param.Id = Scalar(*id, "id");
        if (const TNode* ty = p.Find("type")) {
          param.HasType = true;
          param.Type.Name = Scalar(*ty, "type");
        }
        if (const TNode* en = p.Find("enum")) param.EnumName = Scalar(*en, "enum");
        t.Params.push_back(std::move(param));
      }
    }
    if (const TNode* seq = n.Find("seq")) {
      if (seq->Kind != TNode::Seq) FailAt(*seq, "expected a list for seq");
      for (const auto& a : seq->Elements) t.Seq.push_back(ReadAttr(a, false, "", t));
    }
    if (const TNode* inst = n.Find("instances")) {
      if (inst->Kind != TNode::Map) FailAt(*inst, "expected a map for instances");
      for (const auto& [k, v] : inst->Items) t.Instances.push_back(ReadAttr(v, true, k, t));
    }
    if (const TNode* enums = n.Find("enums")) {
      if (enums->Kind != TNode::Map) FailAt(*enums, "expected a map for enums");
      for (const auto& [k, v] : enums->Items) t.Enums.push_back(ReadEnum(k, v, t));
    }
    if (const TNode* types = n.Find("types")) {
      if (types->Kind != TNode::Map) FailAt(*types, "expected a map for types");
      for (const auto& [k, v] : types->Items) {
        // Nested types are held by pointer, so their addresses stay the same while the vector
        // grows. Parent is set before the type is read, as the types inside it will in turn point
        // to this one.
        auto nested = std::make_unique<TKsyType>();
        nested->Name = k;
        nested->Parent = &t;
        ReadType(v, *nested, false);
        t.Types.push_back(std::move(nested));
      }
    }
  }

  // Builds both directions of the mapping, number to name and name to number. If two keys come to
  // the same number, the later name stands in Names, while both names remain in Values.
  std::unique_ptr<TKsyEnum> ReadEnum(const std::string& name, const TNode& n, const TKsyType& owner) {
    auto e = std::make_unique<TKsyEnum>();
    e->Name = name;
    e->Owner = &owner;
    if (n.Kind != TNode::Map) FailAt(n, "expected a map for an enum");
    for (const auto& [k, v] : n.Items) {
      TNode kn;
      kn.Kind = TNode::Scalar;
      kn.Text = k;
      kn.Line = v.KeyLine;
      kn.Column = v.KeyColumn;
      // The key is text in the YAML map and goes through Integer, so negative enum keys work too.
      int64_t key = Integer(kn, "an enum key");
      std::string id;
      if (v.Kind == TNode::Map) {
        CheckKeys(v, {"id", "doc", "doc-ref"}, "an enum value");
        const TNode* idn = v.Find("id");
        if (!idn) FailAt(v, "an enum value needs an id");
        id = Scalar(*idn, "id");
      } else {
        id = Scalar(v, "an enum value");
      }
      e->Names[key] = id;
      e->Values[id] = key;
    }
    return e;
  }

  // "foo", "foo(1, bar)": the type's name and its arguments.
  void ReadUserTypeRef(const TNode& n, const std::string& text, TKsyTypeSpec& spec) {
    auto open = text.find('(');
    spec.Kind = TKsyTypeSpec::User;
    if (open == std::string::npos) {
      spec.Name = text;
      return;
    }
    if (text.back() != ')') FailAt(n, "bad type arguments in '" + text + "'");
    spec.Name = text.substr(0, open);
    // The text between the parentheses is put in brackets and parsed as one list expression, whose
    // elements become the arguments. For "foo(1, bar)" the parenthesis is at 3 and the length is
    // 11, so 6 characters from index 4 are taken, giving "[1, bar]".
    TNode args = n;
    args.Text = "[" + text.substr(open + 1, text.size() - open - 2) + "]";
    auto list = Expr(args, "type arguments");
    spec.Args = list->Args;
  }

  // A map is a switch over several types; a scalar is a builtin name or a reference to a user
  // type. Case types go through this same method, so they may take arguments as well, but a switch
  // among them is refused.
  TKsyTypeSpec ReadTypeSpec(const TNode& n) {
    TKsyTypeSpec spec;
    spec.Pos = {n.Line, n.Column};
    if (n.Kind == TNode::Map) {
      CheckKeys(n, {"switch-on", "cases"}, "a switch type");
      const TNode* on = n.Find("switch-on");
      const TNode* cases = n.Find("cases");
      if (!on || !cases || cases->Kind != TNode::Map) FailAt(n, "a switch type needs switch-on and cases");
      spec.Kind = TKsyTypeSpec::Switch;
      spec.SwitchOn = Expr(*on, "switch-on");
      for (const auto& [k, v] : cases->Items) {
        TKsyTypeSpec::TCase c;
        // As with a switched byte order, the "_" case keeps a null key as the mark of the default.
        if (k != "_") {
          TNode kn;
          kn.Kind = TNode::Scalar;
          kn.Text = k;
          kn.Line = v.KeyLine;
          kn.Column = v.KeyColumn;
          c.Key = Expr(kn, "a case");
        }
        c.Type = std::make_shared<TKsyTypeSpec>(ReadTypeSpec(v));
        if (c.Type->Kind == TKsyTypeSpec::Switch) FailAt(v, "a switch inside a switch");
        spec.Cases.push_back(std::move(c));
      }
      return spec;
    }
    // A block scalar (`type: |`) keeps its line's end; the name is the line.
    std::string t = Scalar(n, "type");
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    spec.Name = t;
    // Builtin names are tried first, so a user type with such a name, say "str", is not reached by
    // it.
    if (KsyBuiltinType(t, spec)) return spec;
    ReadUserTypeRef(n, t, spec);
    return spec;
  }

  // A plain scalar is taken as text, even when it is all digits. In a list, an unquoted item that
  // starts with a digit is one byte and any other item is literal text: [137, PNG] gives four
  // bytes, while a quoted '1' gives the character and not the byte 1.
  std::string ContentsBytes(const TNode& n) {
    if (n.Kind == TNode::Scalar) return n.Text;
    if (n.Kind != TNode::Seq) FailAt(n, "expected a string or a list for contents");
    std::string out;
    for (const auto& e : n.Elements) {
      const std::string& t = Scalar(e, "contents");
      if (!e.Quoted && !t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
        int64_t v = Integer(e, "contents");
        if (v < 0 || v > 255) FailAt(e, "a contents byte must be 0 to 255");
        out += static_cast<char>(v);
      } else {
        out += t;
      }
    }
    return out;
  }

  // Reads one seq field or one instance. Instances take their name from the map key and may also
  // have pos, io and value, which are refused in a seq field. The rules on which keys go together
  // are checked last, when all of them have been read.
  TKsyAttr ReadAttr(const TNode& n, bool instance, const std::string& name, TKsyType& owner) {
    TKsyAttr a;
    a.IsInstance = instance;
    // An instance is known by its map key, so errors point there; a seq field is a list element
    // and has only its own position.
    a.Pos = {instance && n.KeyLine ? n.KeyLine : n.Line, instance && n.KeyLine ? n.KeyColumn : n.Column};
    if (instance)
      CheckKeys(n, {"type", "size", "size-eos", "contents", "terminator", "include", "consume", "eos-error",
                    "pad-right", "encoding", "enum", "repeat", "repeat-expr", "repeat-until", "if", "process",
                    "doc", "doc-ref", "valid", "pos", "io", "value"},
                "an instance");
    else
      CheckKeys(n, {"id", "type", "size", "size-eos", "contents", "terminator", "include", "consume", "eos-error",
                    "pad-right", "encoding", "enum", "repeat", "repeat-expr", "repeat-until", "if", "process",
                    "doc", "doc-ref", "valid"},
                "a seq field");
    if (instance) {
      a.Id = name;
    } else if (const TNode* id = n.Find("id")) {
      a.Id = Scalar(*id, "id");
    } else {
      // The field is pushed after it has been read, so the size is its index: a third field
      // without an id becomes "_unnamed2".
      a.Id = "_unnamed" + std::to_string(owner.Seq.size());
    }
    if (const TNode* t = n.Find("type")) {
      a.HasType = true;
      a.Type = ReadTypeSpec(*t);
    }
    if (const TNode* s = n.Find("size")) a.Size = Expr(*s, "size");
    if (const TNode* s = n.Find("size-eos")) a.SizeEos = Bool(*s, "size-eos");
    if (const TNode* c = n.Find("contents")) a.Contents = ContentsBytes(*c);
    // The mask keeps a given terminator within 0 to 255. That leaves negative values free to mean
    // that there is none, which the tests for a.Terminator < 0 rely on.
    if (const TNode* t = n.Find("terminator")) a.Terminator = static_cast<int>(Integer(*t, "terminator") & 0xFF);
    if (const TNode* t = n.Find("include")) a.Include = Bool(*t, "include");
    if (const TNode* t = n.Find("consume")) a.Consume = Bool(*t, "consume");
    if (const TNode* t = n.Find("eos-error")) a.EosError = Bool(*t, "eos-error");
    if (const TNode* t = n.Find("pad-right")) a.PadRight = static_cast<int>(Integer(*t, "pad-right") & 0xFF);
    if (const TNode* t = n.Find("encoding")) a.Encoding = Scalar(*t, "encoding");
    if (const TNode* t = n.Find("enum")) a.EnumName = Scalar(*t, "enum");
    if (const TNode* r = n.Find("repeat")) {
      const std::string& w = Scalar(*r, "repeat");
      if (w == "eos") a.Repeat = TKsyAttr::RepeatEos;
      else if (w == "expr") a.Repeat = TKsyAttr::RepeatExpr;
      else if (w == "until") a.Repeat = TKsyAttr::RepeatUntil;
      else FailAt(*r, "repeat must be eos, expr or until");
      // The key for "until" is also chosen for "eos", but it is used only when the repeat needs an
      // argument.
      const char* argKey = a.Repeat == TKsyAttr::RepeatExpr ? "repeat-expr" : "repeat-until";
      if (a.Repeat != TKsyAttr::RepeatEos) {
        const TNode* arg = n.Find(argKey);
        if (!arg) FailAt(*r, std::string("missing key '") + argKey + "'");
        a.RepeatArg = Expr(*arg, argKey);
      }
    }
    if (const TNode* t = n.Find("if")) a.If = Expr(*t, "if");
    if (const TNode* p = n.Find("process")) {
      const std::string& w = Scalar(*p, "process");
      auto open = w.find('(');
      // Without a parenthesis, open is npos and substr returns the whole text. That is how plain
      // "zlib" matches, while xor, rol and ror are accepted only with an argument.
      std::string fn = w.substr(0, open);
      if (fn == "zlib" && open == std::string::npos) a.Process = TKsyAttr::Zlib;
      else if (fn == "xor" && open != std::string::npos) a.Process = TKsyAttr::Xor;
      else if (fn == "rol" && open != std::string::npos) a.Process = TKsyAttr::Rol;
      else if (fn == "ror" && open != std::string::npos) a.Process = TKsyAttr::Ror;
      else FailKey(*p, w, "unsupported process:");
      if (open != std::string::npos) {
        if (w.back() != ')') FailAt(*p, "bad process arguments");
        TNode arg = *p;
        // Cuts out what stands between the parentheses: "xor(0x5f)" has 9 characters with the
        // parenthesis at 3, so 4 characters from index 4 give "0x5f".
        arg.Text = w.substr(open + 1, w.size() - open - 2);
        a.ProcessArg = Expr(arg, "process");
      }
    }
    if (const TNode* t = n.Find("pos")) a.PosExpr = Expr(*t, "pos");
    if (const TNode* t = n.Find("io")) a.IoExpr = Expr(*t, "io");
    if (const TNode* t = n.Find("value")) a.Value = Expr(*t, "value");
    if (const TNode* t = n.Find("doc")) a.Doc = t->Kind == TNode::Scalar ? t->Text : std::string();
    if (const TNode* v = n.Find("valid")) ReadValid(*v, a);
    // A value instance is computed from an expression and takes nothing from the stream, so keys
    // that describe data contradict it.
    if (a.Value && (a.HasType || a.Size || a.PosExpr || a.Contents))
      FailAt(n, "a value instance cannot also read data");
    if (a.Contents && a.HasType) FailAt(n, "contents cannot have a type");
    // A str has no end of its own, so one of these keys must say where it stops. Number types are
    // the reverse case below: their width already fixes the size, and a second one could disagree
    // with it.
    if (a.HasType && a.Type.Kind == TKsyTypeSpec::Str && !a.Size && !a.SizeEos && a.Terminator < 0)
      FailAt(n, "a str field needs size, size-eos or terminator");
    if (a.HasType && (a.Type.Kind == TKsyTypeSpec::Int || a.Type.Kind == TKsyTypeSpec::Float ||
                      a.Type.Kind == TKsyTypeSpec::Bits) && (a.Size || a.SizeEos))
      FailAt(n, "a number type cannot have a size");
    // With none of these keys there is nothing to tell how many bytes the field covers.
    if (!a.HasType && !a.Contents && !a.Value && !a.Size && !a.SizeEos && a.Terminator < 0)
      FailAt(n, "a field needs a type, a size, contents or a terminator");
    return a;
  }

  // A bare scalar is the short form of eq. In the map form min and max share the Range kind, so
  // either may be given alone and the other bound stays unset.
  void ReadValid(const TNode& v, TKsyAttr& a) {
    if (v.Kind == TNode::Scalar) {
      a.Valid.Kind = TKsyValid::Eq;
      a.Valid.EqValue = Expr(v, "valid");
      return;
    }
    CheckKeys(v, {"eq", "min", "max", "any-of", "expr", "in-enum"}, "valid");
    if (const TNode* e = v.Find("eq")) {
      a.Valid.Kind = TKsyValid::Eq;
      a.Valid.EqValue = Expr(*e, "valid/eq");
    }
    if (const TNode* e = v.Find("min")) {
      a.Valid.Kind = TKsyValid::Range;
      a.Valid.MinValue = Expr(*e, "valid/min");
    }
    if (const TNode* e = v.Find("max")) {
      a.Valid.Kind = TKsyValid::Range;
      a.Valid.MaxValue = Expr(*e, "valid/max");
    }
    if (const TNode* e = v.Find("any-of")) {
      if (e->Kind != TNode::Seq) FailAt(*e, "expected a list for valid/any-of");
      a.Valid.Kind = TKsyValid::AnyOf;
      for (const auto& x : e->Elements) a.Valid.AnyOfValues.push_back(Expr(x, "valid/any-of"));
    }
    if (const TNode* e = v.Find("expr")) {
      a.Valid.Kind = TKsyValid::Expr;
      a.Valid.Check = Expr(*e, "valid/expr");
    }
    // "in-enum: false" leaves the kind as it is. Whether the field has an enum at all is checked
    // by the resolver, once the enum's name has been looked up.
    if (const TNode* e = v.Find("in-enum"))
      if (Bool(*e, "valid/in-enum")) a.Valid.Kind = TKsyValid::InEnum;
  }

  const std::vector<std::pair<std::string, TNode>>& Imports() const { return importNames_; }

 private:
  std::vector<std::pair<std::string, TNode>> importNames_;
  TKsyDescription& d_;
};

}  // namespace

// Name resolution: a type or enum name is looked up in the type that uses it,
// then in the types around it, then among the roots of the imported files.
namespace {

// Only the first part of the path is searched for outwards, and the innermost match wins; the
// remaining parts must then nest directly inside one another. The path must have at least one
// part. A null `from` gives null.
const TKsyType* FindTypeFrom(const TKsyType* from, const std::vector<std::string>& path) {
  const TKsyType* found = nullptr;
  for (const TKsyType* t = from; t && !found; t = t->Parent) {
    if (const TKsyType* n = t->FindNested(path[0])) found = n;
    else if (!t->Parent && t->Name == path[0]) found = t;
  }
  if (!found && from) {
    // Files may import each other in a circle, and the set keeps the walk from going round for
    // ever. The list is used as a stack, so the last import listed is tried first, and imports of
    // imports count as well.
    std::set<const TKsyDescription*> seen;
    std::vector<const TKsyDescription*> todo(from->Description->Imports.begin(), from->Description->Imports.end());
    while (!todo.empty() && !found) {
      const TKsyDescription* d = todo.back();
      todo.pop_back();
      if (!seen.insert(d).second) continue;
      if (d->Root.Name == path[0]) found = &d->Root;
      // One by one: GCC 12 at -O3 took the range insert for a bad free.
      for (const TKsyDescription* import : d->Imports) todo.push_back(import);
    }
  }
  // If a later part is missing the result is null; the search does not go back to try another
  // match for the first part.
  for (size_t i = 1; found && i < path.size(); ++i) found = found->FindNested(path[i]);
  return found;
}

// A single name is looked up in the enclosing types only, not in imported files. With more parts,
// all but the last name a type, found by the type rules and so possibly imported: {"header",
// "kind"} finds the type header and then the enum kind declared directly in it.
const TKsyEnum* FindEnumFrom(const TKsyType* from, const std::vector<std::string>& path) {
  if (path.size() == 1) {
    for (const TKsyType* t = from; t; t = t->Parent)
      if (const TKsyEnum* e = t->FindOwnEnum(path[0])) return e;
    return nullptr;
  }
  std::vector<std::string> typePath(path.begin(), path.end() - 1);
  const TKsyType* t = FindTypeFrom(from, typePath);
  return t ? t->FindOwnEnum(path.back()) : nullptr;
}

}  // namespace

const TKsyType* KsyFindType(const TKsyType* from, const std::vector<std::string>& path) {
  return FindTypeFrom(from, path);
}
const TKsyEnum* KsyFindEnum(const TKsyType* from, const std::vector<std::string>& path) {
  return FindEnumFrom(from, path);
}

namespace {

// Keeps the trailing slash so that a name can be appended as it is: "image/png" gives "image/" and
// "png" gives an empty text.
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes "a/../" and "./" so that one file loads once whatever path names it.
std::string NormalisePath(const std::string& path) {
  // Empty parts are skipped, so leading and doubled slashes vanish, and a ".." with nothing before
  // it is ignored. "/image/../common/./x" becomes "common/x".
  std::vector<std::string> parts;
  size_t b = 0;
  while (b <= path.size()) {
    size_t e = path.find('/', b);
    if (e == std::string::npos) e = path.size();
    std::string part = path.substr(b, e - b);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    b = e + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

// Works from the outside in: a type's own values are settled before its children copy them, so a
// default set at the root reaches any depth unless a type in between states its own.
void InheritDefaults(TKsyType& t) {
  for (auto& nested : t.Types) {
    TKsyType& n = *nested;
    // Fixed byte order passes to nested types; a switched one is decided
    // per parsed object and passes on at run time.
    if (n.Endian == TKsyEndian::Default && !n.EndianSwitch) n.Endian = t.Endian;
    if (!n.HasBitEndian) {
      n.HasBitEndian = t.HasBitEndian;
      n.BitLittleEndian = t.BitLittleEndian;
    }
    if (n.Encoding.empty()) n.Encoding = t.Encoding;
    InheritDefaults(n);
  }
}

}  // namespace

// Binds the type and enum names left as text by the reader. It needs a description whose types
// have all been read and whose imports are in place, since FindTypeFrom searches both.
class TKsyResolver {
 public:
  explicit TKsyResolver(TKsyDescription& d) : d_(d) {}
  [[noreturn]] void Fail(const TKsyPos& p, const std::string& what) {
    throw EKsyDescriptionError(d_.FileName, p.Line, p.Column, Utf8ToString(what));
  }
  void Spec(TKsyTypeSpec& s, const TKsyType& in, TKsyPos p) {
    // A spec that knows its own place is reported there; otherwise the position handed down from
    // the field or the enclosing switch is used.
    if (s.Pos.Line) p = s.Pos;
    if (s.Kind == TKsyTypeSpec::User) {
      s.Resolved = FindTypeFrom(&in, SplitKsyPath(s.Name));
      if (!s.Resolved) Fail(p, "unknown type '" + s.Name + "'");
      // Only the number of arguments is compared here, not what they are.
      if (s.Args.size() != s.Resolved->Params.size())
        Fail(p, "type '" + s.Name + "' takes " + std::to_string(s.Resolved->Params.size()) + " arguments");
    }
    for (auto& c : s.Cases) Spec(*c.Type, in, p);
  }
  void Attr(TKsyAttr& a, const TKsyType& t) {
    if (a.HasType) Spec(a.Type, t, a.Pos);
    if (!a.EnumName.empty()) {
      a.Enum = FindEnumFrom(&t, SplitKsyPath(a.EnumName));
      if (!a.Enum) Fail(a.Pos, "unknown enum '" + a.EnumName + "'");
    }
    // This has to come after the lookup above, which is what sets a.Enum.
    if (a.Valid.Kind == TKsyValid::InEnum && !a.Enum) Fail(a.Pos, "valid/in-enum needs an enum");
  }
  void Type(TKsyType& t) {
    for (auto& a : t.Seq) Attr(a, t);
    for (auto& a : t.Instances) Attr(a, t);
    for (auto& p : t.Params) {
      if (!p.EnumName.empty()) {
        // A parameter enum is looked up from the type that declares the parameter, and a failure
        // is reported at that type's position.
        p.Enum = FindEnumFrom(&t, SplitKsyPath(p.EnumName));
        if (!p.Enum) Fail(t.Pos, "unknown enum '" + p.EnumName + "'");
      }
    }
    for (auto& n : t.Types) Type(*n);
  }

 private:
  TKsyDescription& d_;
};

namespace {

// Each type once: a type used many times over is summed once.
class TFixedBits {
 public:
  // Gives the field's size in bits when the description alone decides it, or nothing when the data
  // has a say. A field with `if` may be absent and one with size-eos takes whatever is left, so
  // neither has a fixed size.
  std::optional<int64_t> Attr(const TKsyAttr& a) {
    if (a.If || a.Value || a.SizeEos) return std::nullopt;
    std::optional<int64_t> one;
    if (a.Contents) {
      one = static_cast<int64_t>(a.Contents->size()) * 8;
    } else if (a.Size) {
      // Whatever the type, the field spans its size.
      one = KsyConstInt(*a.Size);
      // The upper limit keeps the multiplication by 8 from overflowing. A size that is not a
      // constant has no fixed value either.
      if (!one || *one < 0 || *one > INT64_MAX / 8) return std::nullopt;
      *one *= 8;
    } else if (a.HasType) {
      // Widths of Int and Float are in bytes and those of Bits in bits, so a u4 comes to 32 and a
      // b12 to 12. A user type counts only if no terminator or process stands between it and the
      // stream. Kinds not listed leave the size open.
      switch (a.Type.Kind) {
        case TKsyTypeSpec::Int:
        case TKsyTypeSpec::Float: one = a.Type.Width * 8; break;
        case TKsyTypeSpec::Bits: one = a.Type.Width; break;
        case TKsyTypeSpec::User:
          if (a.Terminator < 0 && a.Process == TKsyAttr::NoProcess && a.Type.Resolved) one = Type(*a.Type.Resolved);
          break;
        default: break;
      }
    }
    if (!one || a.Repeat == TKsyAttr::NoRepeat) return one;
    if (a.Repeat != TKsyAttr::RepeatExpr) return std::nullopt;
    const auto count = KsyConstInt(*a.RepeatArg);
    // Tests for overflow by division before multiplying; the check of *one first avoids dividing
    // by zero for an empty element. A u2 repeated 3 times gives 16 * 3 = 48 bits.
    if (!count || *count < 0 || (*one && *count > INT64_MAX / *one)) return std::nullopt;
    return *one * *count;
  }

  // Adds up the seq fields and gives up at the first one without a fixed size. Instances are left
  // out of the sum. A u2 followed by 6 bytes of contents gives 16 + 48 = 64 bits.
  std::optional<int64_t> Type(const TKsyType& t) {
    if (auto known = done_.find(&t); known != done_.end()) return known->second;
    // A type within itself has no end the description fixes.
    if (!open_.insert(&t).second) return std::nullopt;
    std::optional<int64_t> bits = 0;
    for (const auto& a : t.Seq) {
      const auto one = Attr(a);
      if (!one || *one > INT64_MAX - *bits) {
        bits.reset();
        break;
      }
      *bits += *one;
    }
    // Reached after the break as well, so open_ holds just the types being summed at the moment.
    // Both outcomes are remembered, including the lack of a fixed size.
    open_.erase(&t);
    done_[&t] = bits;
    return bits;
  }

 private:
  std::set<const TKsyType*> open_;
  std::map<const TKsyType*, std::optional<int64_t>> done_;
};

// Once, when a file is loaded: its types' and fields' fixed sizes.
void SetFixedBits(TFixedBits& bits, TKsyType& t) {
  t.FixedBits = bits.Type(t);
  for (auto& a : t.Seq) a.FixedBits = bits.Attr(a);
  for (auto& a : t.Instances) a.FixedBits = bits.Attr(a);
  for (auto& n : t.Types) SetFixedBits(bits, *n);
}

}  // namespace

// The normalised path is the key, so "a/../b" and "b" share one description. A file still being
// loaded is in the map too: in a circle of imports the inner file gets the outer one with its
// types read but its names perhaps not yet resolved.
const TKsyDescription* TKsyLoader::Load(const std::string& path) {
  const std::string key = NormalisePath(path);
  if (auto it = files_.find(key); it != files_.end()) return it->second.get();
  return LoadText(key, readFile_(key));
}

// The loader owns the description, and the returned pointer is good only while its entry stays in
// files_. Loading a text under a path that already has a finished description replaces that one,
// so pointers to the old one must not be used afterwards.
const TKsyDescription* TKsyLoader::LoadText(const std::string& pathIn, std::string_view text) {
  const std::string path = NormalisePath(pathIn);
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
    return files_.count(path) ? files_[path].get() : nullptr;
  auto d = std::make_unique<TKsyDescription>();
  d->FileName = Utf8ToString(path + ".ksy");
  TKsyDescription* raw = d.get();
  // Entered before parsing, so that an import leading back to this file finds it instead of
  // loading it again without end.
  files_[path] = std::move(d);
  loading_.push_back(path);
  // Takes the path off loading_ however the function is left, by return or by exception.
  struct TPop {
    std::vector<std::string>& v;
    ~TPop() { v.pop_back(); }
  } pop{loading_};
  try {
    TKsyYamlNode root = LoadKsyYaml(text, raw->FileName);
    TDescriptionReader reader(*raw);
    reader.ReadFile(root);
    // Imports: "/x/y" from the root of the formats folder, "y" beside this file.
    for (const auto& [name, where] : reader.Imports()) {
      // While loading "image/png", the import "/common/x" becomes "common/x" and plain "x" becomes
      // "image/x". Load then normalises any ".." in the result.
      std::string target = name.empty() || name[0] != '/' ? FolderOf(path) + name : name.substr(1);
      const TKsyDescription* imported = nullptr;
      try {
        imported = Load(target);
      } catch (const EKsyDescriptionError&) {
        throw;
      } catch (const Exception& e) {
        throw EKsyDescriptionError(raw->FileName, where.Line, where.Column,
                                   L"cannot import '" + Utf8ToString(name) + L"': " + e.Message);
      }
      if (imported) raw->Imports.push_back(const_cast<TKsyDescription*>(imported));
    }
    InheritDefaults(raw->Root);
    TKsyResolver(*raw).Type(raw->Root);
    TFixedBits bits;
    SetFixedBits(bits, raw->Root);
  } catch (...) {
    // Erasing the entry destroys the half-built description, so a later Load starts afresh rather
    // than returning it.
    files_.erase(path);
    throw;
  }
  return raw;
}

// Gives the bytes a document must start with, or an empty string. A first field that is
// conditional or repeated is not used, as its bytes need not stand at the start exactly once.
std::string KsyLeadingContents(const TKsyDescription& d) {
  if (d.Root.Seq.empty()) return {};
  const TKsyAttr& a = d.Root.Seq.front();
  if (!a.Contents || a.If || a.Repeat != TKsyAttr::NoRepeat) return {};
  return *a.Contents;
}
