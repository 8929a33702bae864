#pragma once
// The interpreter: parses a byte source with a description into a tree of
// fields, lazily. A struct's fields are read when first asked for; a child
// whose size the description gives is a window of its own, read when it is
// opened; an array at the end of a struct grows as its elements are asked
// for. Errors never leave a partial tree behind in an inconsistent state:
// the fields read before an error stay, the field that failed keeps the
// error (field path and offset), and the call that hit it raises
// EKsyParseError. A failure of the seq also marks every struct from its own
// up to the root; an instance's failure stays with the instance.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "structure/KsyDescription.h"
#include "structure/KsyStream.h"

class TKsyStruct;
class TKsyArray;
class TKsyField;
class TKsyInterpreter;

class EKsyParseError : public Exception {
 public:
  EKsyParseError(const std::string& path, int64_t offset, const String& message);
  std::string Path;
  int64_t Offset;  // in the document; -1 where the bytes are not the document's
  String Detail;
};

struct TKsyValue {
  enum TKind : uint8_t { None, Int, Float, Bool, Str, Bytes, Struct, Array, Io, Enum };
  TKind Kind = None;
  bool Unsigned = false;  // a u8 above the signed range
  int64_t IntVal = 0;  // Int, Bool, Enum
  double FloatVal = 0;
  std::string Text;  // Str (UTF-8), Bytes (raw)
  // Bytes not read yet: Text stays empty until needed.
  std::shared_ptr<TKsyIo> LazyIo;
  int64_t LazyStart = 0, LazyLength = 0;
  std::shared_ptr<TKsyStruct> StructRef;
  std::shared_ptr<TKsyArray> ArrayRef;
  std::shared_ptr<TKsyIo> IoRef;
  const TKsyEnum* EnumType = nullptr;

  static TKsyValue MakeInt(int64_t v, bool isUnsigned = false) {
    TKsyValue r;
    r.Kind = Int;
    r.IntVal = v;
    r.Unsigned = isUnsigned;
    return r;
  }
  static TKsyValue MakeBool(bool v) {
    TKsyValue r;
    r.Kind = Bool;
    r.IntVal = v;
    return r;
  }
  static TKsyValue MakeFloat(double v) {
    TKsyValue r;
    r.Kind = Float;
    r.FloatVal = v;
    return r;
  }
  static TKsyValue MakeText(TKind kind, std::string s) {
    TKsyValue r;
    r.Kind = kind;
    r.Text = std::move(s);
    return r;
  }
  bool IsLazyBytes() const { return Kind == Bytes && LazyIo != nullptr; }
  int64_t BytesLength() const { return IsLazyBytes() ? LazyLength : static_cast<int64_t>(Text.size()); }
};

// One field, array element or instance.
class TKsyField {
 public:
  const TKsyAttr* Attr = nullptr;
  TKsyStruct* Owner = nullptr;
  std::string Name;
  int64_t Index = -1;  // an array element's index
  TKsyField* ArrayHolder = nullptr;  // the array field an element belongs to
  // The type that was read (a switch's chosen case); null for contents,
  // value instances and raw bytes.
  const TKsyTypeSpec* Spec = nullptr;
  std::shared_ptr<TKsyIo> Io;
  int64_t Start = -1, End = -1;  // in Io; End -1 while not known
  TKsyValue Value;
  bool Present = true;  // false when `if` was false
  bool Failed = false;
  String Error;

  std::string Path() const;
  // The field's first byte in the document, or -1.
  int64_t AbsoluteStart() const { return Io && Start >= 0 ? Io->Absolute(Start) : -1; }
  bool IsArray() const { return Value.Kind == TKsyValue::Array; }
  bool IsStruct() const { return Value.Kind == TKsyValue::Struct; }
};

class TKsyArray {
 public:
  TKsyField* Holder = nullptr;
  std::vector<std::unique_ptr<TKsyField>> Items;
  bool Done = true;
  bool Failed = false;
  String Error;

  // Parses elements until there are n (or the array ends); raises on error.
  // Items keeps the element that failed, with its error.
  void ParseUpTo(size_t n);
  void ParseAll() { ParseUpTo(SIZE_MAX); }
  // The array as expressions see it: its good elements (a failed
  // element is not one, as the reference has no such element).
  size_t Size() {
    ParseAll();
    return GoodCount();
  }
  TKsyField* At(size_t i);  // null past the good elements
  size_t GoodCount() const;

 private:
  friend class TKsyInterpreter;
  friend class TKsyStruct;
  TKsyInterpreter* interp_ = nullptr;
  TKsyStruct* owner_ = nullptr;
  const TKsyAttr* attr_ = nullptr;
  std::shared_ptr<TKsyIo> io_;
  TKsyIo::TState state_;  // the next element's start; after a failure, where its read stopped
  int64_t count_ = -1;    // repeat-expr
  bool parsing_ = false;
  void ParseUpToInner(size_t n);
  // The array, its field and, for a seq field, the structs above it failed.
  void Fail(const String& error);
};

class TKsyStruct {
 public:
  TKsyStruct(TKsyInterpreter* interp, const TKsyType* type, TKsyStruct* parent, std::shared_ptr<TKsyIo> io,
             int64_t start);

  const TKsyType* Type;
  TKsyStruct* Parent;
  TKsyStruct* Root;
  TKsyField* Holder = nullptr;  // the field whose value this is; null for the root
  std::shared_ptr<TKsyIo> Io;
  int64_t Start;
  std::vector<TKsyValue> Params;
  // A field of this struct failed, or one of a struct it holds: the first
  // error. Its fields stay readable.
  bool Failed = false;
  String Error;

  // The seq fields read so far (those with a false `if` included, Present
  // false); ParseSeq reads the rest. complete: also every element of a
  // trailing array (the struct's end is then known).
  const std::vector<std::unique_ptr<TKsyField>>& SeqFields() const { return seq_; }
  void ParseSeq(bool complete);
  bool SeqDone() const { return seqDone_; }
  // Instance i of Type->Instances, evaluated on first use; raises on error.
  TKsyField* Instance(size_t i);
  // An instance already evaluated, or null.
  TKsyField* InstanceIfEvaluated(size_t i) const { return i < inst_.size() ? inst_[i].get() : nullptr; }
  // The struct's end in Io (ParseSeq(true) first).
  int64_t End();
  bool LittleEndian();
  std::string Path() const;
  // A member by name: a parameter, seq field (read up to it) or instance.
  TKsyValue Member(const std::string& name);
  // The seq field (read up to it) or instance of that name; null for a
  // parameter or an unknown name.
  TKsyField* MemberField(const std::string& name);
  // The seq field or instance of that name in the description, or null.
  const TKsyAttr* AttrNamed(const std::string& name) const;
  // The type's `to-string` text for this struct, or none when the type has
  // none; raises EKsyParseError.
  std::optional<std::string> TextForm();
  int Depth() const { return depth_; }

 private:
  friend class TKsyInterpreter;
  friend class TKsyArray;
  TKsyInterpreter* interp_;
  std::vector<std::unique_ptr<TKsyField>> seq_;
  size_t seqNext_ = 0;
  TKsyIo::TState seqState_;
  bool seqDone_ = false;
  bool parsing_ = false;
  std::shared_ptr<EKsyParseError> seqError_;  // the seq field that failed
  std::vector<std::unique_ptr<TKsyField>> inst_;
  std::vector<uint8_t> instState_;  // 0 not yet, 1 in progress, 2 done
  int endian_ = -1;                  // -1 not decided, 0 big, 1 little
  int depth_ = 0;
  void ParseUpToIndex(size_t index);
  void ParseSeqInner(bool complete);
  // Reads the last seq field's array to its end; the stream rests after it,
  // or where its failing element's read stopped.
  void EndTrailingArray();
  // Seq field i while its own read asks for it (an array's elements for the
  // earlier ones, `valid` for the value just read); null otherwise.
  TKsyField* FieldBeingRead(size_t i) const;
  // Seq field i as an expression reads it (read up to it); null when it is
  // not read.
  TKsyField* SeqFieldForExpression(size_t i);
  // Marks this struct and every struct holding it up to the nearest
  // instance failed (the first error each meets): the parse of the seq
  // failed. An instance is read on demand, and its failure stays its own.
  // What they read stays readable.
  void MarkFailed(const String& error);
  // The struct is the one its stream was made for: the stream rests at the
  // end of its fields.
  void OwnIo();
};

struct TKsyLimits {
  int64_t MaxElements = 50'000'000;        // array elements parsed in all
  int64_t MaxProcessedBytes = 256 << 20;   // one `process` output
  int MaxDepth = 200;                      // nested structs
};

class TKsyInterpreter {
 public:
  TKsyInterpreter(const TKsyDescription& description, std::shared_ptr<TKsyByteSource> source,
                  TKsyLimits limits = {});
  TKsyStruct* Root() const { return root_.get(); }
  const TKsyDescription& Description() const { return description_; }
  const std::shared_ptr<TKsyByteSource>& Source() const { return source_; }

  // For the parts of the struct and array classes.
  struct TScope {
    TKsyStruct* Self = nullptr;
    const TKsyValue* Underscore = nullptr;
    int64_t Index = -1;
  };
  TKsyValue Eval(const TKsyExpr& e, const TScope& scope);
  // Eval's longer kinds of expression.
  TKsyValue EvalName(const TKsyExpr& e, const TScope& scope);
  TKsyValue EvalMember(const TKsyExpr& e, const TScope& scope);
  TKsyValue EvalCall(const TKsyExpr& e, const TScope& scope);
  TKsyValue EvalBinary(const TKsyExpr& e, const TScope& scope);
  void ParseAttr(TKsyField& f, const TKsyAttr& a, const std::shared_ptr<TKsyIo>& io, TKsyStruct* owner,
                 bool allowLazyArray);
  void ParseElement(TKsyField& f, const TKsyAttr& a, const std::shared_ptr<TKsyIo>& io, const TScope& scope);
  // ParseElement's steps: the type a switch chooses (null: none), a number
  // read in place, the bytes' processing, the value's validation.
  const TKsyTypeSpec* ChooseSwitchCase(const TKsyTypeSpec& spec, const TScope& scope);
  TKsyValue ReadScalar(const TKsyTypeSpec& spec, TKsyIo& io, const TScope& scope);
  void ProcessBytes(const TKsyAttr& a, const TScope& scope, std::string& bytes);
  void ValidateElement(TKsyField& f, const TKsyAttr& a, const TScope& scope);
  void CountElement();
  // The bytes of a value (reads lazy bytes).
  const std::string& Bytes(TKsyValue& v);
  const TKsyLimits& Limits() const { return limits_; }

 private:
  const TKsyDescription& description_;
  std::shared_ptr<TKsyByteSource> source_;
  TKsyLimits limits_;
  std::shared_ptr<TKsyStruct> root_;
  int64_t elements_ = 0;
};
