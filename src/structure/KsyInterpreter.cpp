/*
 * Reads binary data by a parsed description into a tree of structs, fields and arrays, as far as
 * it is asked to. Asking for a field, an instance or an element leads through ParseAttr to
 * ParseElement, which uses Eval for sizes, conditions and switches; Eval may in turn ask for more
 * fields. Structs and arrays can share one stream, so they keep their own state (seqState_,
 * state_) and set it before reading. Failures start without a place and get a path, and an offset
 * where one is known, on the way out. Flags for reads in progress catch self-reference, and
 * counters bound nesting and elements.
 */
#include "structure/KsyInterpreter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "structure/KsyEncodings.h"

// A negative offset means that the place is unknown or not in the document, and the text then
// leaves it out. Detail keeps the bare message without path and offset.
EKsyParseError::EKsyParseError(const std::string& path, int64_t offset, const String& message)
    : Exception(offset >= 0 ? Format(L"%s at offset %d: %s", {Utf8ToString(path), offset, message})
                            : Format(L"%s: %s", {Utf8ToString(path), message})),
      Path(path),
      Offset(offset),
      Detail(message) {}

namespace {

// An error of an expression or a read, before the field it belongs to is
// known; the interpreter adds the path and offset.
struct EKsyFieldError {
  String Message;
};

// Being noreturn, it can end a function that must give a value, as IntegerArithmetic and Member
// do.
[[noreturn]] void FieldFail(const String& msg) { throw EKsyFieldError{msg}; }

}  // namespace

// Runs one field's read, turning whatever it raises into EKsyParseError
// with the field's path and the offset where it stopped.
template <class F>
void KsyGuardField(TKsyField& f, TKsyIo* io, F&& read) {
  try {
    read();
  } catch (const EKsyParseError&) {
    // This error already names the innermost field, so it passes unchanged. It is an Exception
    // itself, so this clause has to stand before the general one below.
    throw;
  } catch (const EKsyFieldError& e) {
    // A field that read and was found wrong (contents, valid, a failed
    // expression) is shown where it starts, not where the read stopped.
    throw EKsyParseError(f.Path(), f.Io && f.Start >= 0 ? f.Io->Absolute(f.Start) : io->Absolute(io->Pos()),
                         e.Message);
  } catch (const EKsyEof& eof) {
    throw EKsyParseError(f.Path(), io->Absolute(eof.Pos),
                         Format(L"end of stream: %d bytes wanted, %d left", {eof.Wanted, eof.Left}));
  } catch (const Exception& e) {
    throw EKsyParseError(f.Path(), io->Absolute(io->Pos()), e.Message);
  } catch (const std::bad_alloc&) {
    // A size taken from the data can ask for more memory than there is; that becomes an error of
    // the field like the others.
    throw EKsyParseError(f.Path(), io->Absolute(io->Pos()), L"out of memory");
  }
}

namespace {

// Restores a stream's position and bit state when a nested read (an
// instance, another struct's fields, an array's next elements) is done.
class TIoStateGuard {
 public:
  // A null stream is allowed and makes the guard do nothing. The state is taken before BeginRead
  // and put back before EndRead, so the two calls enclose the whole nested read.
  explicit TIoStateGuard(TKsyIo* io) : io_(io), state_(io ? io->State() : TKsyIo::TState{}) {
    if (io_) io_->BeginRead();
  }
  ~TIoStateGuard() {
    if (!io_) return;
    io_->SetState(state_);
    io_->EndRead();
  }
  TIoStateGuard(const TIoStateGuard&) = delete;
  TIoStateGuard& operator=(const TIoStateGuard&) = delete;

 private:
  TKsyIo* io_;
  TKsyIo::TState state_;
};

// Counts struct nesting for the depth limit.
class TDepthGuard {
 public:
  TDepthGuard(int& depth, int max) : depth_(depth) {
    // A constructor that throws gets no destructor call, so the count is taken back by hand before
    // failing. Otherwise each refused read would leave the depth one too high.
    if (++depth_ > max) {
      --depth_;
      FieldFail(L"structures nested too deeply");
    }
  }
  ~TDepthGuard() { --depth_; }

 private:
  int& depth_;
};

// Counts the reads now on this thread's stack, of structs and arrays together, and not the depth
// of the finished tree.
thread_local int gParseDepth = 0;

const char* KindName(TKsyValue::TKind k) {
  switch (k) {
    case TKsyValue::None: return "nothing";
    case TKsyValue::Int: return "integer";
    case TKsyValue::Float: return "float";
    case TKsyValue::Bool: return "boolean";
    case TKsyValue::Str: return "string";
    case TKsyValue::Bytes: return "bytes";
    case TKsyValue::Struct: return "struct";
    case TKsyValue::Array: return "array";
    case TKsyValue::Io: return "stream";
    case TKsyValue::Enum: return "enum";
  }
  return "?";
}

[[noreturn]] void TypeFail(const std::string& what, const TKsyValue& v) {
  FieldFail(Utf8ToString(what + " cannot take " + KindName(v.Kind)));
}

bool IsNumber(const TKsyValue& v) { return v.Kind == TKsyValue::Int || v.Kind == TKsyValue::Float; }
// An integer flagged Unsigned is converted from its unsigned bits: all 64 bits set gives about
// 1.8e19 and not -1.
double AsDouble(const TKsyValue& v) {
  if (v.Kind == TKsyValue::Float) return v.FloatVal;
  return v.Unsigned ? static_cast<double>(static_cast<uint64_t>(v.IntVal)) : static_cast<double>(v.IntVal);
}

// Integers are exact from the least s8 to the greatest u8, as the
// language's integers are: a u8 above the signed range stays positive
// through arithmetic. Only a result outside that range wraps to 64 bits
// (unsigned where an operand was).
__extension__ typedef __int128 TWideInt;

TWideInt Wide(const TKsyValue& v) {
  return v.Unsigned ? static_cast<TWideInt>(static_cast<uint64_t>(v.IntVal)) : static_cast<TWideInt>(v.IntVal);
}

// Brings a wide result back to 64 bits. 2^63 fits as unsigned and gets the flag; 2^64 + 5 keeps
// its low bits and becomes 5. The flag is set only together with the top bit, so a value in the
// signed range has one form.
TKsyValue FromWide(TWideInt w, bool wrapsUnsigned) {
  if (w >= INT64_MIN && w <= INT64_MAX) return TKsyValue::MakeInt(static_cast<int64_t>(w));
  const uint64_t bits = static_cast<uint64_t>(w);
  if (w > 0 && w <= static_cast<TWideInt>(UINT64_MAX)) return TKsyValue::MakeInt(static_cast<int64_t>(bits), true);
  return TKsyValue::MakeInt(static_cast<int64_t>(bits), wrapsUnsigned && (bits >> 63) != 0);
}

// Rounds toward minus infinity, where C++ rounds toward zero: for -7 / 2 C++ gives -3 with a
// remainder, the signs differ, and the result is -4.
TWideInt FloorDiv(TWideInt a, TWideInt b) {
  if (b == 0) FieldFail(L"division by zero");
  TWideInt q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
// The result takes the sign of the divisor and so matches FloorDiv: -7 % 2 is -1 in C++ and 1
// here, and 7 % -2 gives -1.
TWideInt FloorMod(TWideInt a, TWideInt b) {
  if (b == 0) FieldFail(L"division by zero");
  TWideInt r = a % b;
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

// Both operands are widened first, so sums and differences of 64-bit values cannot overflow on the
// way; FromWide alone decides what wraps.
TKsyValue IntegerArithmetic(const std::string& op, const TKsyValue& l, const TKsyValue& r) {
  const TWideInt a = Wide(l), b = Wide(r);
  const bool wrapsUnsigned = l.Unsigned || r.Unsigned;
  if (op == "+") return FromWide(a + b, wrapsUnsigned);
  if (op == "-") return FromWide(a - b, wrapsUnsigned);
  if (op == "*") {
    TWideInt p;
    // Two large unsigned factors can exceed even 128 signed bits. The low 64 bits are then
    // computed in unsigned arithmetic, which wraps by definition.
    if (!__builtin_mul_overflow(a, b, &p)) return FromWide(p, wrapsUnsigned);
    return FromWide(static_cast<TWideInt>(static_cast<uint64_t>(l.IntVal) * static_cast<uint64_t>(r.IntVal)),
                    wrapsUnsigned);
  }
  if (op == "/") return FromWide(FloorDiv(a, b), wrapsUnsigned);
  if (op == "%") return FromWide(FloorMod(a, b), wrapsUnsigned);
  if (op == "&") return FromWide(a & b, wrapsUnsigned);
  if (op == "|") return FromWide(a | b, wrapsUnsigned);
  if (op == "^") return FromWide(a ^ b, wrapsUnsigned);
  if (op == "<<") {
    // A shift count that is negative or 64 and above moves out the whole value, so the result is
    // 0. An Unsigned count is at least 2^63, though its IntVal looks negative. Within the limits
    // the product is below 2^127 and fits.
    if (r.IntVal < 0 || r.IntVal >= 64 || r.Unsigned) return TKsyValue::MakeInt(0);
    // A product, not a shift: a negative value shifts too.
    return FromWide(a * (static_cast<TWideInt>(1) << r.IntVal), wrapsUnsigned);
  }
  if (op == ">>") {
    // Shifting right past the width leaves the sign alone: -1 for a negative value, 0 otherwise.
    // Since the operand is widened, a u8 with its top bit set shifts in zeros.
    if (r.IntVal < 0 || r.IntVal >= 64 || r.Unsigned) return TKsyValue::MakeInt(a < 0 ? -1 : 0);
    return FromWide(a >> r.IntVal, wrapsUnsigned);
  }
  FieldFail(Utf8ToString("unknown operator " + op));
}

// Unpacks a zlib stream in pieces of 16384 bytes. FieldFail throws, so inflateEnd must come before
// it on the ways out of the loop, or zlib's state would leak. Input after the end of the stream is
// ignored.
std::string ZlibInflate(const std::string& in, int64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) FieldFail(L"zlib: cannot start");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      FieldFail(Utf8ToString(std::string("zlib: ") + (z.msg ? z.msg : "bad data")));
    }
    out.append(buf, sizeof buf - z.avail_out);
    // Checked after each piece, so small data that unpacks to a huge size is stopped at most one
    // piece above the limit. A result of exactly the limit is accepted.
    if (static_cast<int64_t>(out.size()) > limit) {
      inflateEnd(&z);
      FieldFail(L"zlib: the unpacked data is larger than the limit");
    }
    // No input left while the output still had room means that the stream was cut short. With a
    // full buffer zlib may hold more output, so the loop goes on.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      FieldFail(L"zlib: the data ends early");
    }
  }
  inflateEnd(&z);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths

std::string TKsyStruct::Path() const {
  // The root has no holder and gives its type's name; another struct is named by the field that
  // holds it.
  if (!Holder) return Type->Name;
  return Holder->Path();
}

std::string TKsyField::Path() const {
  // An element is named by its array and index, and the array's path already has the owner in it:
  // "png.chunks[3]", and for a field within it "png.chunks[3].len".
  if (ArrayHolder) return ArrayHolder->Path() + "[" + std::to_string(Index) + "]";
  std::string base = Owner ? Owner->Path() : std::string();
  return base.empty() ? Name : base + "." + Name;
}

// ---------------------------------------------------------------------------
// Structs

TKsyStruct::TKsyStruct(TKsyInterpreter* interp, const TKsyType* type, TKsyStruct* parent,
                       std::shared_ptr<TKsyIo> io, int64_t start)
    : Type(type),
      Parent(parent),
      Root(parent ? parent->Root : this),
      Io(std::move(io)),
      Start(start),
      interp_(interp),
      inst_(type->Instances.size()),
      instState_(type->Instances.size(), 0),
      depth_(parent ? parent->depth_ + 1 : 0) {
  // seqState_ is where the next seq field begins. A child that shares its parent's stream starts
  // in the middle of it, while one with a sub-stream starts at 0.
  seqState_.Pos = start;
}

// A switch's case key against the value switched on, as `==` compares them
// (a u8 above the signed range is not a negative key). Bytes may not be
// read yet (a sized field is read when first needed), so they are compared
// through the interpreter.
static bool KsyCaseMatches(TKsyInterpreter& in, TKsyValue& on, TKsyValue key) {
  // Values of different kinds do not raise an error here as they do in Compare3; a string against
  // a number is merely no match.
  if (on.Kind == TKsyValue::Str || key.Kind == TKsyValue::Str) return on.Kind == key.Kind && on.Text == key.Text;
  if (on.Kind == TKsyValue::Bytes || key.Kind == TKsyValue::Bytes)
    return on.Kind == key.Kind && in.Bytes(on) == in.Bytes(key);
  if (on.Kind == TKsyValue::Float || key.Kind == TKsyValue::Float) return AsDouble(on) == AsDouble(key);
  // A value that is not there matches no case, which leaves the default one.
  if (on.Kind == TKsyValue::None || key.Kind == TKsyValue::None) return false;
  if (on.Kind == TKsyValue::Int && key.Kind == TKsyValue::Int) return Wide(on) == Wide(key);
  // An enum value against a plain integer key comes down to here and is compared by number.
  return on.IntVal == key.IntVal;
}

// endian_ is negative while unknown, 0 for big and 1 for little, so a switch or a walk up the
// parents is done once per struct. A failure leaves it unknown.
bool TKsyStruct::LittleEndian() {
  if (endian_ >= 0) return endian_ == 1;
  if (Type->Endian != TKsyEndian::Default) {
    endian_ = Type->Endian == TKsyEndian::Little;
  } else if (Type->EndianSwitch) {
    // The switch is evaluated in this struct's own scope, so it may read one of its fields to
    // decide.
    TKsyInterpreter::TScope scope{this};
    TKsyValue on = interp_->Eval(*Type->EndianSwitch, scope);
    for (const auto& [key, endian] : Type->EndianCases) {
      bool match = !key;
      if (key) {
        match = KsyCaseMatches(*interp_, on, interp_->Eval(*key, scope));
      }
      if (match) {
        endian_ = endian == TKsyEndian::Little;
        break;
      }
    }
    if (endian_ < 0) FieldFail(L"no case of the endian switch matches");
  } else if (Parent) {
    // A type that says nothing takes the order of the struct it was read in, up to the root.
    endian_ = Parent->LittleEndian();
  } else {
    FieldFail(L"the description does not say the byte order");
  }
  return endian_ == 1;
}

// Reads seq fields in order until the one at `index` is read; fields already read are not touched
// again. A failure is stored and thrown again at later calls for unread fields.
void TKsyStruct::ParseUpToIndex(size_t index) {
  if (index < seqNext_) return;
  // A field that failed stays failed: reading it again would add it again.
  if (seqError_) throw *seqError_;
  // While a field is read, its expressions may name other fields. One that is not read yet leads
  // back here and is refused, as reading it now would start at the wrong place.
  if (parsing_) FieldFail(L"refers to a field that is not read yet");
  // The caller may be in the middle of a read of the same stream. Its position comes back on
  // return, while this struct's own progress is kept in seqState_.
  TIoStateGuard ioGuard(Io.get());
  TDepthGuard depth(gParseDepth, interp_->Limits().MaxDepth);
  parsing_ = true;
  // Clears parsing_ on a throw too; left set, it would make later reads fail as self-reference.
  struct TDone {
    bool& f;
    ~TDone() { f = false; }
  } done{parsing_};
  const auto& attrs = Type->Seq;
  while (seqNext_ <= index && seqNext_ < attrs.size()) {
    // A trailing array left open must end before the next field starts.
    if (!seq_.empty() && seq_.back()->IsArray() && !seq_.back()->Value.ArrayRef->Done) EndTrailingArray();
    const TKsyAttr& a = attrs[seqNext_];
    // The field joins the list before it is read, so its own expressions can reach what it has so
    // far and a failed field can still be shown.
    seq_.push_back(std::make_unique<TKsyField>());
    TKsyField& f = *seq_.back();
    f.Attr = &a;
    f.Owner = this;
    f.Name = a.Id;
    // Evaluating expressions or reading a sibling may have moved the shared stream, so the state
    // is set anew for each field.
    Io->SetState(seqState_);
    try {
      // Just the last field may leave its array unread, because no other field needs to know where
      // that array ends.
      interp_->ParseAttr(f, a, Io, this, seqNext_ + 1 == attrs.size());
    } catch (const EKsyParseError& e) {
      f.Failed = true;
      if (f.Error.empty()) f.Error = e.Message;
      // seqNext_ is not moved on here, so the failed field stays at that index;
      // SeqFieldForExpression relies on this to find it.
      MarkFailed(e.Message);
      seqError_ = std::make_shared<EKsyParseError>(e);
      // Where the failing read stopped: the stream rests there.
      seqState_ = Io->State();
      throw;
    }
    seqState_ = Io->State();
    ++seqNext_;
  }
  // With a lazy array at the end the fields are there but the seq is not done, and seqState_ is
  // not yet its end.
  if (seqNext_ == attrs.size())
    seqDone_ = seq_.empty() || !seq_.back()->IsArray() || seq_.back()->Value.ArrayRef->Done;
}

// Errors raised outside a single field's read, such as the nesting limit, get the struct's path
// here. They are not kept in seqError_, so a later call may try again. With `complete` a trailing
// array is read to its end as well.
void TKsyStruct::ParseSeq(bool complete) {
  try {
    ParseSeqInner(complete);
  } catch (const EKsyFieldError& e) {
    EKsyParseError error(Path(), Io->Absolute(seqState_.Pos), e.Message);
    MarkFailed(error.Message);
    throw error;
  }
}

// Called for the root and for a child with a sub-stream of its own, not for one that goes on in
// its parent's stream, whose resting place depends on other fields too.
void TKsyStruct::OwnIo() {
  // The reference reads a struct's fields when it is made, so its stream
  // rests where they end. Raw `this`: every user of the stream belongs to
  // the interpreter's tree, as this struct does, and nothing reads the tree
  // while it is torn down.
  Io->SetRest([this] {
    try {
      ParseSeq(true);
    } catch (const EKsyParseError&) {
      // The stream rests after the last field read well.
    }
    return seqState_;
  });
}

// Climbs from the struct through the fields that hold it and stops below an instance, since a
// failed instance does not fail the struct it belongs to. A struct marked before keeps its first
// error.
void TKsyStruct::MarkFailed(const String& error) {
  for (TKsyStruct* s = this; s; s = s->Holder && !s->Holder->Attr->IsInstance ? s->Holder->Owner : nullptr)
    if (!s->Failed) s->Failed = true, s->Error = error;
}

void TKsyStruct::ParseSeqInner(bool complete) {
  // Without this the index below would be 0 - 1 and wrap to the greatest size_t.
  if (Type->Seq.empty()) {
    seqDone_ = true;
    return;
  }
  ParseUpToIndex(Type->Seq.size() - 1);
  if (complete && !seqDone_) {
    EndTrailingArray();
    seqDone_ = true;
  }
}

// The last field must be an array. Its end state becomes the struct's, on failure as well, because
// that is where the next field or the resting position is taken from.
void TKsyStruct::EndTrailingArray() {
  TKsyArray& arr = *seq_.back()->Value.ArrayRef;
  try {
    arr.ParseAll();
  } catch (const EKsyParseError&) {
    seqState_ = arr.state_;
    throw;
  }
  seqState_ = arr.state_;
}

// The position is within the struct's stream and not in the document. Knowing it takes the whole
// seq, so this reads what is left and throws if that fails.
int64_t TKsyStruct::End() {
  ParseSeq(true);
  return seqState_.Pos;
}

// instState_ is 0 before the first use, 1 while evaluating and 2 when finished, well or not. An
// instance is evaluated once; later calls give the stored field or throw the stored error again.
// An index out of range gives null.
TKsyField* TKsyStruct::Instance(size_t i) {
  if (i >= inst_.size()) return nullptr;
  if (instState_[i] == 2) {
    // An array that failed gives its good elements, as a seq field does.
    if (inst_[i]->Failed && !inst_[i]->IsArray())
      throw EKsyParseError(inst_[i]->Path(), inst_[i]->AbsoluteStart(), inst_[i]->Error);
    return inst_[i].get();
  }
  if (instState_[i] == 1) {
    // Its own `valid` sees the value just read.
    if (inst_[i] && inst_[i]->Value.Kind != TKsyValue::None) return inst_[i].get();
    FieldFail(Utf8ToString("instance '" + Type->Instances[i].Id + "' depends on itself"));
  }
  // Set before evaluation starts, so an expression that leads back to this instance is met by the
  // test above instead of recursing for ever.
  instState_[i] = 1;
  const TKsyAttr& a = Type->Instances[i];
  inst_[i] = std::make_unique<TKsyField>();
  TKsyField& f = *inst_[i];
  f.Attr = &a;
  f.Owner = this;
  f.Name = a.Id;
  try {
    try {
      TKsyInterpreter::TScope scope{this};
      // The condition is evaluated here, ahead of `io` and `pos`, so that these are not touched
      // when it is false; ParseAttr skips it for instances.
      if (a.If && !interp_->Eval(*a.If, scope).IntVal) {
        f.Present = false;
      } else if (a.Value) {
        f.Value = interp_->Eval(*a.Value, scope);
        // An enum gives its names to integers; a computed value of another kind keeps its kind.
        if (a.Enum && f.Value.Kind == TKsyValue::Int) {
          f.Value.Kind = TKsyValue::Enum;
          f.Value.EnumType = a.Enum;
        }
      } else {
        std::shared_ptr<TKsyIo> io = Io;
        if (a.IoExpr) {
          TKsyValue v = interp_->Eval(*a.IoExpr, scope);
          if (v.Kind != TKsyValue::Io) TypeFail("io", v);
          io = v.IoRef;
        }
        // The guard is for the stream chosen above, which may be another struct's. Reading an
        // instance must not move that stream for whoever is using it.
        TIoStateGuard ioGuard(io.get());
        if (a.PosExpr) {
          TKsyValue p = interp_->Eval(*a.PosExpr, scope);
          if (p.Kind != TKsyValue::Int) TypeFail("pos", p);
          if (p.IntVal < 0) FieldFail(Format(L"the position is negative (%d)", {p.IntVal}));
          io->Seek(p.IntVal);
        } else {
          // Without a position the instance is read where the seq has got to so far.
          io->SetState(seqState_);
        }
        // Nothing follows an instance in its stream, so an array may stay lazy whether or not the
        // struct has more fields.
        interp_->ParseAttr(f, a, io, this, true);
      }
    } catch (const EKsyFieldError& e) {
      // A failed `if`, value or position has no bytes to point at, so the offset is left unknown.
      throw EKsyParseError(f.Path(), -1, e.Message);
    }
  } catch (const EKsyParseError& e) {
    // The instance failed, not the struct holding it: its fields read well.
    f.Failed = true;
    if (f.Error.empty()) f.Error = e.Message;
    instState_[i] = 2;
    throw;
  }
  instState_[i] = 2;
  return &f;
}

// Gives the field now being read once it has a value, for its own `valid` and for a child that
// refers back through _parent. Null says that there is nothing to use yet.
TKsyField* TKsyStruct::FieldBeingRead(size_t i) const {
  if (!parsing_ || i != seqNext_ || i >= seq_.size()) return nullptr;
  TKsyField* f = seq_[i].get();
  return f->Value.Kind != TKsyValue::None ? f : nullptr;
}

// Stands behind names in expressions, so evaluating a name can read the seq up to that field. The
// field being read and the failed one are looked at first, because ParseUpToIndex would throw for
// both.
TKsyField* TKsyStruct::SeqFieldForExpression(size_t i) {
  if (TKsyField* f = FieldBeingRead(i)) return f;
  // The field that failed keeps what it read (an array's good elements, a
  // struct's fields before its error), and expressions use that, as the
  // reference does; the fields after it stay unread.
  if (i == seqNext_ && i < seq_.size() && seq_[i]->Failed && seq_[i]->Value.Kind != TKsyValue::None)
    return seq_[i].get();
  if (i >= seqNext_) ParseUpToIndex(i);
  return i < seq_.size() ? seq_[i].get() : nullptr;
}

// Looks in the description and reads nothing, so a size that is fixed can be answered before the
// field is reached.
const TKsyAttr* TKsyStruct::AttrNamed(const std::string& name) const {
  for (const auto& a : Type->Seq)
    if (a.Id == name) return &a;
  for (const auto& a : Type->Instances)
    if (a.Id == name) return &a;
  return nullptr;
}

// No value means that the type has no text form, which is not an error. An expression that fails
// is reported at the start of the struct.
std::optional<std::string> TKsyStruct::TextForm() {
  if (!Type->ToString) return std::nullopt;
  try {
    TKsyValue v = interp_->Eval(*Type->ToString, TKsyInterpreter::TScope{this});
    if (v.Kind != TKsyValue::Str) TypeFail("to-string", v);
    return v.Text;
  } catch (const EKsyFieldError& e) {
    throw EKsyParseError(Path(), Io->Absolute(Start), e.Message);
  }
}

// Parameters are searched first, then seq fields, then instances, so the first of equal names
// wins. A field whose `if` was false gives the empty value, which a size expression takes as 0.
// Reading a member may read the stream.
TKsyValue TKsyStruct::Member(const std::string& name) {
  for (size_t i = 0; i < Type->Params.size(); ++i)
    if (Type->Params[i].Id == name) return i < Params.size() ? Params[i] : TKsyValue();
  for (size_t i = 0; i < Type->Seq.size(); ++i) {
    if (Type->Seq[i].Id != name) continue;
    TKsyField* f = SeqFieldForExpression(i);
    if (!f) FieldFail(Utf8ToString("'" + name + "' is not read"));
    return f->Present ? f->Value : TKsyValue();
  }
  for (size_t i = 0; i < Type->Instances.size(); ++i) {
    if (Type->Instances[i].Id != name) continue;
    TKsyField* f = Instance(i);
    return f->Present ? f->Value : TKsyValue();
  }
  FieldFail(Utf8ToString("'" + name + "' is not a member of " + Type->Name));
}

// Gives the field where Member gives its value, for callers that need the bytes it spans.
// Parameters have no field and end in null.
TKsyField* TKsyStruct::MemberField(const std::string& name) {
  for (size_t i = 0; i < Type->Seq.size(); ++i) {
    if (Type->Seq[i].Id != name) continue;
    return SeqFieldForExpression(i);
  }
  for (size_t i = 0; i < Type->Instances.size(); ++i)
    if (Type->Instances[i].Id == name) return Instance(i);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Arrays

TKsyField* TKsyArray::At(size_t i) {
  // An array is read just far enough: index 3 needs 4 elements. Null means that the array ended
  // earlier or that the element failed.
  ParseUpTo(i + 1);
  return i < GoodCount() ? Items[i].get() : nullptr;
}

// A failed element can only be the last, as Fail ends the array: 5 items with a bad last one count
// as 4.
size_t TKsyArray::GoodCount() const {
  return Items.size() - (!Items.empty() && Items.back()->Failed ? 1 : 0);
}

// Setting Done keeps the elements read so far usable, since later calls return at once and do not
// throw again.
void TKsyArray::Fail(const String& error) {
  Failed = true;
  if (Error.empty()) Error = error;
  Done = true;
  if (Holder && !Holder->Failed) Holder->Failed = true, Holder->Error = error;
  // An array of the seq failing fails the parse of the structs above it;
  // an instance's array is read on demand, and its failure is its own.
  if (owner_ && !attr_->IsInstance) owner_->MarkFailed(error);
}

// Does for arrays what ParseSeq does for structs: errors from outside an element's read, such as
// the nesting limit, get the array's path and its current position.
void TKsyArray::ParseUpTo(size_t n) {
  try {
    ParseUpToInner(n);
  } catch (const EKsyFieldError& e) {
    EKsyParseError error(Holder ? Holder->Path() : std::string(), io_ ? io_->Absolute(state_.Pos) : -1, e.Message);
    if (owner_ && !attr_->IsInstance) owner_->MarkFailed(error.Message);
    throw error;
  }
}

void TKsyArray::ParseUpToInner(size_t n) {
  if (Done || Items.size() >= n) return;
  // An element may refer to earlier ones, which the test above lets through; asking for one not
  // read yet would start a second read within the first.
  if (parsing_) FieldFail(L"an array refers to its own later elements");
  parsing_ = true;
  struct TDone {
    bool& f;
    ~TDone() { f = false; }
  } doneGuard{parsing_};
  TIoStateGuard ioGuard(io_.get());
  TDepthGuard depth(gParseDepth, interp_->Limits().MaxDepth);
  while (!Done && Items.size() < n) {
    // state_ is the array's own place in the stream, so reading can go on later even though other
    // reads have moved the stream since.
    io_->SetState(state_);
    // Tested before each element, so a stream that is already at its end gives an empty array and
    // not a failed read.
    if (attr_->Repeat == TKsyAttr::RepeatEos && io_->Eof()) {
      Done = true;
      break;
    }
    // For a count of 3 the elements 0, 1 and 2 are read, and the fourth pass sets Done. Stopping
    // exactly at n = 3 leaves Done unset until more is asked for. `repeat-until` has no test here,
    // so it reads at least one element.
    if (attr_->Repeat == TKsyAttr::RepeatExpr && static_cast<int64_t>(Items.size()) >= count_) {
      Done = true;
      break;
    }
    Items.push_back(std::make_unique<TKsyField>());
    TKsyField& e = *Items.back();
    e.Attr = attr_;
    e.Owner = owner_;
    e.Name = attr_->Id;
    e.Index = static_cast<int64_t>(Items.size()) - 1;
    e.ArrayHolder = Holder;
    try {
      KsyGuardField(e, io_.get(), [&] {
        // Counted within the guard, so that the limit's error names the element at which it was
        // reached.
        interp_->CountElement();
        TKsyInterpreter::TScope scope{owner_, nullptr, e.Index};
        interp_->ParseElement(e, *attr_, io_, scope);
        if (attr_->Repeat == TKsyAttr::RepeatUntil) {
          // The condition sees the element just read as `_`; the element that fulfils it stays in
          // the array.
          scope.Underscore = &e.Value;
          if (interp_->Eval(*attr_->RepeatArg, scope).IntVal) Done = true;
        }
      });
    } catch (const EKsyParseError& err) {
      e.Failed = true;
      if (e.Error.empty()) e.Error = err.Message;
      // The stream rests where the failing read stopped, as the reference's does.
      state_ = io_->State();
      Fail(err.Message);
      throw;
    }
    const TKsyIo::TState after = io_->State();
    // An element that reads nothing would repeat for ever at the end.
    if (attr_->Repeat == TKsyAttr::RepeatEos && after.Pos == state_.Pos && after.BitsLeft == state_.BitsLeft &&
        Items.size() > 1) {
      state_ = after;
      Error = Utf8ToString(e.Path() + ": an element reads no bytes; repeat: eos stops");
      EKsyParseError error(e.Path(), io_->Absolute(after.Pos), L"an element reads no bytes");
      Fail(error.Message);
      throw error;
    }
    state_ = after;
  }
  // The field's end is set only now; until then it stays unset, which tells that the array is
  // still open.
  if (Done && Holder) Holder->End = state_.Pos;
}

// ---------------------------------------------------------------------------
// The interpreter

TKsyInterpreter::TKsyInterpreter(const TKsyDescription& description, std::shared_ptr<TKsyByteSource> source,
                                 TKsyLimits limits)
    : description_(description), source_(std::move(source)), limits_(limits) {
  // The root's stream covers the whole source from 0, so its positions are offsets in the
  // document. No field is read here; that begins with the first request.
  auto io = std::make_shared<TKsyIo>(source_, 0, source_->Size(), 0);
  root_ = std::make_shared<TKsyStruct>(this, &description.Root, nullptr, io, 0);
  root_->OwnIo();
}

// The count runs over all arrays this interpreter reads, so many small nested arrays meet the same
// limit as a single long one.
void TKsyInterpreter::CountElement() {
  if (++elements_ > limits_.MaxElements) FieldFail(L"too many array elements");
}

// Loads a lazy value in place, so the value passed changes and the reference lasts as long as it
// does. A copy made earlier stays lazy and reads again for itself.
const std::string& TKsyInterpreter::Bytes(TKsyValue& v) {
  if (v.IsLazyBytes()) {
    v.Text.resize(static_cast<size_t>(v.LazyLength));
    if (v.LazyLength) v.LazyIo->ReadAt(v.LazyStart, reinterpret_cast<uint8_t*>(v.Text.data()), v.Text.size());
    v.LazyIo.reset();
  }
  return v.Text;
}

// Reads a whole attribute, its condition and repetition included. The stream must stand at the
// field and is left behind it, except for a lazy array, which leaves it at the start of the array.
void TKsyInterpreter::ParseAttr(TKsyField& f, const TKsyAttr& a, const std::shared_ptr<TKsyIo>& io,
                                TKsyStruct* owner, bool allowLazyArray) {
  TScope scope{owner};
  KsyGuardField(f, io.get(), [&] {
      f.Io = io;
      f.Start = io->Pos();
      if (a.If && !a.IsInstance) {
        TKsyValue c = Eval(*a.If, scope);
        if (c.Kind != TKsyValue::Bool && c.Kind != TKsyValue::Int) TypeFail("if", c);
        if (!c.IntVal) {
          f.Present = false;
          // An absent field takes no bytes, so its end is its start and the next field begins at
          // the same place.
          f.End = f.Start;
          return;
        }
      }
      if (a.Repeat == TKsyAttr::NoRepeat) {
        ParseElement(f, a, io, scope);
        return;
      }
      auto arr = std::make_shared<TKsyArray>();
      arr->Holder = &f;
      arr->interp_ = this;
      arr->owner_ = owner;
      arr->attr_ = &a;
      arr->io_ = io;
      arr->state_ = io->State();
      if (a.Repeat == TKsyAttr::RepeatExpr) {
        // The count is evaluated once, before the first element, so elements cannot change it.
        TKsyValue n = Eval(*a.RepeatArg, scope);
        if (n.Kind != TKsyValue::Int) TypeFail("repeat-expr", n);
        if (n.IntVal < 0) FieldFail(L"repeat-expr is negative");
        arr->count_ = n.IntVal;
      }
      arr->Done = false;
      f.Value.Kind = TKsyValue::Array;
      // Set before the elements are read, so that an element's expressions can use earlier ones,
      // as in `chunks[_index - 1]`.
      f.Value.ArrayRef = arr;
      if (!allowLazyArray) {
        try {
          arr->ParseAll();
        } catch (const EKsyParseError&) {
          io->SetState(arr->state_);  // where its failing read stopped
          throw;
        }
        // ParseAll puts the stream back where it found it, so the field has to move it past the
        // array itself.
        io->SetState(arr->state_);
      }
  });
}

namespace {

// Removes just the run at the end: with pad 0, "ab" and six zero bytes become "ab", and a pad byte
// between others stays.
std::string StripRight(std::string s, int pad) {
  while (!s.empty() && static_cast<uint8_t>(s.back()) == pad) s.pop_back();
  return s;
}
// Cuts at the first terminator, kept only with `include`. Where there is none the text fills its
// whole size and stays as it is.
std::string Terminate(std::string s, int term, bool include) {
  auto p = s.find(static_cast<char>(term));
  if (p != std::string::npos) s.resize(include ? p + 1 : p);
  return s;
}

}  // namespace

// Reads one value, a plain field's or an array element's. Numbers are read directly; other kinds
// first settle which bytes they span and then become bytes, a string or a struct over those bytes.
void TKsyInterpreter::ParseElement(TKsyField& f, const TKsyAttr& a, const std::shared_ptr<TKsyIo>& io,
                                   const TScope& scope) {
  f.Io = io;
  f.Start = io->Pos();
  if (a.Contents) {
    std::string got = io->ReadBytes(static_cast<int64_t>(a.Contents->size()));
    f.End = io->Pos();
    // Stored before the comparison, so a field with wrong contents still shows what was found.
    f.Value = TKsyValue::MakeText(TKsyValue::Bytes, got);
    if (got != *a.Contents) FieldFail(L"the bytes are not the expected contents");
    return;
  }
  const TKsyTypeSpec* spec = a.HasType ? &a.Type : nullptr;
  if (spec && spec->Kind == TKsyTypeSpec::Switch) {
    // No case and no default: raw bytes when the size is known; otherwise
    // nothing is read and the field has no value (as a false `if`).
    spec = ChooseSwitchCase(*spec, scope);
    if (!spec && !a.Size && !a.SizeEos) {
      f.End = f.Start;
      f.Present = false;
      return;
    }
  }
  // The chosen case is kept in the field, because the attribute itself still says just that there
  // is a switch.
  f.Spec = spec;
  const TKsyTypeSpec::TKind kind = spec ? spec->Kind : TKsyTypeSpec::Bytes;
  TKsyValue v;
  switch (kind) {
    case TKsyTypeSpec::Int:
    case TKsyTypeSpec::Float:
    case TKsyTypeSpec::Bits: v = ReadScalar(*spec, *io, scope); break;
    default: {
      // Bytes, strings and user types: first the bytes the field spans, when
      // the description bounds them.
      int terminator = a.Terminator;
      if (kind == TKsyTypeSpec::Strz && terminator < 0) terminator = 0;
      const bool bounded = a.Size || a.SizeEos;
      // A user type whose bytes are bounded or processed gets a stream of its own, so its
      // positions count from 0 and its reads end with those bytes.
      const bool userSized = kind == TKsyTypeSpec::User && (bounded || a.Process != TKsyAttr::NoProcess);
      if (kind == TKsyTypeSpec::User && !userSized && terminator < 0) {
        // Not sized: the child continues in this stream and must be read
        // whole to know where the next field starts.
        auto child = std::make_shared<TKsyStruct>(this, spec->Resolved, scope.Self, io, io->Pos());
        child->Holder = &f;
        // Arguments are evaluated in the scope of the struct that holds the field, not in the
        // child's.
        for (const auto& arg : spec->Args) child->Params.push_back(Eval(*arg, scope));
        v.Kind = TKsyValue::Struct;
        v.StructRef = child;
        // The value is set before the child is read, since its fields may refer back to this one
        // through _parent.
        f.Value = v;
        try {
          child->ParseSeq(true);
        } catch (const EKsyParseError&) {
          io->SetState(child->seqState_);  // where its failing read stopped
          throw;
        }
        // The child's reads restored the stream when they ended, so its end has to be set here for
        // the next field to begin there.
        io->SetState(child->seqState_);
        f.End = io->Pos();
        break;
      }
      if (!bounded && terminator < 0) FieldFail(L"the field has no size");
      int64_t start = io->Pos();
      int64_t length = 0;
      std::string bytes;
      bool haveBytes = false;
      if (a.Size) {
        TKsyValue n = Eval(*a.Size, scope);
        // A size taken from a field that is not there (its `if` false) is
        // nothing to read, as the reference runtime reads it.
        if (n.Kind == TKsyValue::None) n = TKsyValue::MakeInt(0);
        if (n.Kind != TKsyValue::Int) TypeFail("size", n);
        if (n.IntVal < 0) FieldFail(L"the size is negative");
        // Bit fields before may have left the stream within a byte; sized data begins at the next
        // whole one, and the start is taken after that.
        io->AlignToByte();
        start = io->Pos();
        io->Need(n.IntVal);
        length = n.IntVal;
      } else if (a.SizeEos) {
        io->AlignToByte();
        start = io->Pos();
        // Never negative, even if a seek has put the position behind the stream's end; there is
        // then nothing to read.
        length = std::max<int64_t>(0, io->Size() - start);
      } else {
        bytes = io->ReadBytesTerm(static_cast<uint8_t>(terminator), a.Include, a.Consume, a.EosError);
        haveBytes = true;
        length = static_cast<int64_t>(bytes.size());
      }
      if (!haveBytes) {
        // The stream moves over the full size at once, so the next field begins in the right place
        // however little of these bytes is used.
        io->Seek(start + length);
        // Large raw bytes stay in the document until something needs them.
        const bool lazy = kind == TKsyTypeSpec::Bytes && a.Process == TKsyAttr::NoProcess && a.PadRight < 0 &&
                          terminator < 0 && length > 256 && !a.Valid.Kind;
        // A sized user type reads from the source itself later, so its bytes are not copied here.
        // Plain bytes are lazy from a length of 257; up to 256 they are read at once.
        if (lazy || userSized) {
          bytes.clear();
        } else {
          bytes.resize(static_cast<size_t>(length));
          if (length) io->ReadAt(start, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
          haveBytes = true;
        }
        if (lazy) {
          v.Kind = TKsyValue::Bytes;
          v.LazyIo = io;
          v.LazyStart = start;
          v.LazyLength = length;
          f.Start = start;
          break;
        }
      }
      f.Start = start;
      // Bytes found by their terminator were cut by ReadBytesTerm already. For sized ones the
      // padding goes first and then what follows the terminator, while the field still spans its
      // full size.
      if (bounded && haveBytes) {
        if (a.PadRight >= 0) bytes = StripRight(std::move(bytes), a.PadRight);
        if (terminator >= 0) bytes = Terminate(std::move(bytes), terminator, a.Include);
      }
      if (a.Process != TKsyAttr::NoProcess) {
        if (!haveBytes) {
          bytes.resize(static_cast<size_t>(length));
          if (length) io->ReadAt(start, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
          haveBytes = true;
        }
        ProcessBytes(a, scope, bytes);
      }
      if (kind == TKsyTypeSpec::User) {
        std::shared_ptr<TKsyIo> sub;
        // Taken before the bytes are moved into the memory source. Unpacked data may differ in
        // length from the bytes the field spans.
        const int64_t subSize = haveBytes ? static_cast<int64_t>(bytes.size()) : length;
        if (haveBytes && a.Process != TKsyAttr::NoProcess)
          // Processed bytes are not the document's: they have no offsets there.
          sub = std::make_shared<TKsyIo>(std::make_shared<TKsyMemorySource>(std::move(bytes)), 0, subSize, -1);
        else
          sub = std::make_shared<TKsyIo>(io->Source(), io->SourceStart() + start, subSize, io->Absolute(start));
        // The child is only made here; its fields are read when asked for, so an error within it
        // does not stop the fields after this one.
        auto child = std::make_shared<TKsyStruct>(this, spec->Resolved, scope.Self, sub, 0);
        child->OwnIo();
        child->Holder = &f;
        for (const auto& arg : spec->Args) child->Params.push_back(Eval(*arg, scope));
        v.Kind = TKsyValue::Struct;
        v.StructRef = child;
        break;
      }
      if (kind == TKsyTypeSpec::Str || kind == TKsyTypeSpec::Strz) {
        // The field's encoding comes first, then that of the type it stands in.
        std::string enc = a.Encoding.empty() ? scope.Self->Type->Encoding : a.Encoding;
        if (enc.empty()) FieldFail(L"the string has no encoding");
        v = TKsyValue::MakeText(TKsyValue::Str, KsyDecode(bytes, enc));
      } else {
        v = TKsyValue::MakeText(TKsyValue::Bytes, std::move(bytes));
      }
      break;
    }
  }
  if (a.Enum && v.Kind == TKsyValue::Int) {
    v.Kind = TKsyValue::Enum;
    v.EnumType = a.Enum;
  }
  f.Value = std::move(v);
  if (f.End < 0 || f.End < io->Pos()) f.End = io->Pos();
  // Comes last, so a value found not valid is already stored with its span and can be shown with
  // the error.
  if (a.Valid.Kind != TKsyValid::None) ValidateElement(f, a, scope);
}

// A case without a key is the default and is used only after the keyed ones have failed, wherever
// it stands. Null means that no case fits, which ParseElement handles.
const TKsyTypeSpec* TKsyInterpreter::ChooseSwitchCase(const TKsyTypeSpec& spec, const TScope& scope) {
  TKsyValue on = Eval(*spec.SwitchOn, scope);
  for (const auto& c : spec.Cases)
    if (c.Key && KsyCaseMatches(*this, on, Eval(*c.Key, scope))) return c.Type.get();
  const TKsyTypeSpec* byDefault = nullptr;
  for (const auto& c : spec.Cases)
    if (!c.Key) byDefault = c.Type.get();
  return byDefault;
}

TKsyValue TKsyInterpreter::ReadScalar(const TKsyTypeSpec& spec, TKsyIo& io, const TScope& scope) {
  if (spec.Kind == TKsyTypeSpec::Int) {
    // A single byte has no order, so the struct is not asked for one; asking would fail where the
    // description gives none.
    const bool le = spec.Endian == TKsyEndian::Default ? (spec.Width == 1 || scope.Self->LittleEndian())
                                                        : spec.Endian == TKsyEndian::Little;
    uint64_t u = io.ReadUnsigned(spec.Width, le);
    if (spec.Signed && spec.Width < 8) {
      // Moves the sign bit to the top and shifts back to spread it: for two bytes the shift is 48,
      // and 0xFFFE becomes -2.
      const int shift = 64 - 8 * spec.Width;
      return TKsyValue::MakeInt(static_cast<int64_t>(u << shift) >> shift);
    }
    // The flag is needed only for eight unsigned bytes with the top bit set; smaller values fit
    // the signed range.
    return TKsyValue::MakeInt(static_cast<int64_t>(u), !spec.Signed && spec.Width == 8 && (u >> 63));
  }
  if (spec.Kind == TKsyTypeSpec::Float) {
    const bool le =
        spec.Endian == TKsyEndian::Default ? scope.Self->LittleEndian() : spec.Endian == TKsyEndian::Little;
    return TKsyValue::MakeFloat(io.ReadFloat(spec.Width, le));
  }
  // Bit fields take their default order from a setting of their own on the type, not from its byte
  // order.
  const bool le =
      spec.Endian == TKsyEndian::Default ? scope.Self->Type->BitLittleEndian : spec.Endian == TKsyEndian::Little;
  const uint64_t u = le ? io.ReadBitsLe(spec.Width) : io.ReadBitsBe(spec.Width);
  return spec.IsBool() ? TKsyValue::MakeBool(u != 0) : TKsyValue::MakeInt(static_cast<int64_t>(u), (u >> 63) != 0);
}

void TKsyInterpreter::ProcessBytes(const TKsyAttr& a, const TScope& scope, std::string& bytes) {
  if (a.Process == TKsyAttr::Zlib) {
    bytes = ZlibInflate(bytes, limits_.MaxProcessedBytes);
    return;
  }
  TKsyValue arg = Eval(*a.ProcessArg, scope);
  if (a.Process == TKsyAttr::Xor) {
    std::string key;
    // A number as key is one byte, its low 8 bits, and is repeated over the data as a longer key
    // is.
    if (arg.Kind == TKsyValue::Int) key.assign(1, static_cast<char>(arg.IntVal));
    else if (arg.Kind == TKsyValue::Bytes) key = Bytes(arg);
    else TypeFail("xor", arg);
    // An empty key leaves the data as it is; the test also keeps the modulo from dividing by zero.
    if (!key.empty())
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return;
  }
  if (arg.Kind != TKsyValue::Int) TypeFail("rol", arg);
  // Brings the amount into 0 to 7, negative ones included: rol by -1 is rol by 7.
  int amount = static_cast<int>(FloorMod(Wide(arg), 8));
  // A turn to the right is the rest of a turn to the left: ror by 3 is rol by 5. The second modulo
  // keeps 0 at 0 instead of 8.
  if (a.Process == TKsyAttr::Ror) amount = (8 - amount) % 8;
  for (auto& c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    c = static_cast<char>(amount ? static_cast<uint8_t>((b << amount) | (b >> (8 - amount))) : b);
  }
}

void TKsyInterpreter::ValidateElement(TKsyField& f, const TKsyAttr& a, const TScope& scope) {
  // With `_` the value just read.
  TScope vs = scope;
  vs.Underscore = &f.Value;
  // Builds the expression `_ op e` and evaluates it, so that a check compares by the same rules as
  // an expression in the description.
  auto cmp = [&](const TKsyExprPtr& e, const char* op) {
    TKsyExpr bin;
    bin.Op = TKsyExpr::Binary;
    bin.Text = op;
    auto self = std::make_shared<TKsyExpr>();
    self->Op = TKsyExpr::Name;
    self->Text = "_";
    bin.Args = {self, e};
    return Eval(bin, vs).IntVal != 0;
  };
  bool ok = true;
  switch (a.Valid.Kind) {
    case TKsyValid::Eq: ok = cmp(a.Valid.EqValue, "=="); break;
    case TKsyValid::Range:
      // A bound that is not given is not checked, so a range may be open on one side.
      ok = (!a.Valid.MinValue || cmp(a.Valid.MinValue, ">=")) && (!a.Valid.MaxValue || cmp(a.Valid.MaxValue, "<="));
      break;
    case TKsyValid::AnyOf:
      ok = false;
      for (const auto& e : a.Valid.AnyOfValues) ok = ok || cmp(e, "==");
      break;
    case TKsyValid::Expr: ok = Eval(*a.Valid.Check, vs).IntVal != 0; break;
    case TKsyValid::InEnum: ok = f.Value.EnumType && f.Value.EnumType->Names.count(f.Value.IntVal); break;
    case TKsyValid::None: break;
  }
  if (!ok) FieldFail(L"the value is not valid");
}

// ---------------------------------------------------------------------------
// Expressions

namespace {

// Gives -1, 0 or 1. Two integers are compared exactly, a mix with a float goes through double, and
// kinds that do not belong together are an error.
int Compare3(TKsyInterpreter& in, TKsyValue& l, TKsyValue& r) {
  if (IsNumber(l) && IsNumber(r)) {
    if (l.Kind == TKsyValue::Int && r.Kind == TKsyValue::Int) return Wide(l) < Wide(r) ? -1 : Wide(l) != Wide(r);
    const double a = AsDouble(l), b = AsDouble(r);
    return a < b ? -1 : a > b ? 1 : 0;
  }
  if ((l.Kind == TKsyValue::Str && r.Kind == TKsyValue::Str) ||
      (l.Kind == TKsyValue::Bytes && r.Kind == TKsyValue::Bytes)) {
    const std::string& a = l.Kind == TKsyValue::Bytes ? in.Bytes(l) : l.Text;
    const std::string& b = r.Kind == TKsyValue::Bytes ? in.Bytes(r) : r.Text;
    // Compared byte by byte as unsigned over the common length; if that is equal the shorter one
    // comes first, so "ab" is less than "abc".
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size();
  }
  if ((l.Kind == TKsyValue::Enum || l.Kind == TKsyValue::Bool) && l.Kind == r.Kind)
    return l.IntVal < r.IntVal ? -1 : l.IntVal != r.IntVal;
  FieldFail(Utf8ToString(std::string("cannot compare ") + KindName(l.Kind) + " with " + KindName(r.Kind)));
}

TKsyValue ArrayLiteral(TKsyInterpreter& in, std::vector<TKsyValue> items) {
  // A literal of small integers is a byte array, as the language reads it.
  bool bytes = !items.empty();
  // One item outside 0 to 255 makes the whole literal an array: [1, 255] is two bytes, [1, 256] an
  // array of two integers. An empty literal is an empty array.
  for (const auto& v : items) bytes = bytes && v.Kind == TKsyValue::Int && v.IntVal >= 0 && v.IntVal <= 255;
  if (bytes) {
    std::string s;
    for (const auto& v : items) s += static_cast<char>(v.IntVal);
    return TKsyValue::MakeText(TKsyValue::Bytes, s);
  }
  auto arr = std::make_shared<TKsyArray>();
  for (auto& v : items) {
    arr->Items.push_back(std::make_unique<TKsyField>());
    arr->Items.back()->Value = std::move(v);
  }
  TKsyValue r;
  r.Kind = TKsyValue::Array;
  r.ArrayRef = arr;
  return r;
}

}  // namespace

// Evaluates one node, first the parts it depends on. Names and members may read fields, instances
// or array elements, so evaluation can move through the data and throw parse errors of other
// fields.
TKsyValue TKsyInterpreter::Eval(const TKsyExpr& e, const TScope& scope) {
  switch (e.Op) {
    case TKsyExpr::IntLit: return TKsyValue::MakeInt(e.Int, e.Unsigned);
    case TKsyExpr::FloatLit: return TKsyValue::MakeFloat(e.Float);
    case TKsyExpr::StrLit: return TKsyValue::MakeText(TKsyValue::Str, e.Text);
    case TKsyExpr::BoolLit: return TKsyValue::MakeBool(e.Int != 0);
    case TKsyExpr::ArrayLit: {
      std::vector<TKsyValue> items;
      for (const auto& a : e.Args) items.push_back(Eval(*a, scope));
      return ArrayLiteral(*this, std::move(items));
    }
    case TKsyExpr::EnumLit: {
      // The last part of the path is the value's name and what stands before it names the enum, so
      // the path needs at least one part.
      std::vector<std::string> enumPath(e.Path.begin(), e.Path.end() - 1);
      const TKsyEnum* en = KsyFindEnum(scope.Self->Type, enumPath);
      if (!en) FieldFail(Utf8ToString("unknown enum '" + enumPath.back() + "'"));
      auto it = en->Values.find(e.Path.back());
      if (it == en->Values.end()) FieldFail(Utf8ToString("enum " + en->Name + " has no '" + e.Path.back() + "'"));
      TKsyValue v = TKsyValue::MakeInt(it->second);
      v.Kind = TKsyValue::Enum;
      v.EnumType = en;
      return v;
    }
    case TKsyExpr::Name: return EvalName(e, scope);
    case TKsyExpr::Member: return EvalMember(e, scope);
    case TKsyExpr::Call: return EvalCall(e, scope);
    case TKsyExpr::Index: {
      TKsyValue base = Eval(*e.Args[0], scope);
      TKsyValue idx = Eval(*e.Args[1], scope);
      if (idx.Kind != TKsyValue::Int) TypeFail("an index", idx);
      if (idx.IntVal < 0) FieldFail(L"negative index");
      if (base.Kind == TKsyValue::Array) {
        // Reads the array just as far as this index; the rest stays unread.
        TKsyField* f = base.ArrayRef->At(static_cast<size_t>(idx.IntVal));
        if (!f) FieldFail(L"index out of range");
        return f->Value;
      }
      if (base.Kind == TKsyValue::Bytes) {
        const std::string& b = Bytes(base);
        if (static_cast<uint64_t>(idx.IntVal) >= b.size()) FieldFail(L"index out of range");
        return TKsyValue::MakeInt(static_cast<uint8_t>(b[static_cast<size_t>(idx.IntVal)]));
      }
      TypeFail("[]", base);
    }
    case TKsyExpr::Cast: {
      TKsyValue v = Eval(*e.Args[0], scope);
      // A cast converts nothing. For a struct it checks that the value has the named type, and the
      // value itself is passed on.
      if (v.Kind == TKsyValue::Struct && e.Path.size() >= 1) {
        const TKsyType* want = KsyFindType(scope.Self->Type, e.Path);
        if (want && v.StructRef->Type != want)
          FieldFail(Utf8ToString("the value is a " + v.StructRef->Type->Name + ", not a " + want->Name));
      }
      return v;
    }
    case TKsyExpr::Unary: {
      TKsyValue v = Eval(*e.Args[0], scope);
      if (e.Text == "not") {
        if (v.Kind != TKsyValue::Bool) TypeFail("not", v);
        return TKsyValue::MakeBool(!v.IntVal);
      }
      if (e.Text == "-") {
        if (v.Kind == TKsyValue::Float) return TKsyValue::MakeFloat(-v.FloatVal);
        if (v.Kind != TKsyValue::Int) TypeFail("-", v);
        // Negated in the wide type, so 2^63 held as unsigned becomes the least signed value.
        return FromWide(-Wide(v), v.Unsigned);
      }
      if (e.Text == "+") {
        if (!IsNumber(v)) TypeFail("+", v);
        return v;
      }
      if (v.Kind != TKsyValue::Int) TypeFail("~", v);
      return FromWide(~Wide(v), v.Unsigned);
    }
    case TKsyExpr::Ternary: {
      TKsyValue c = Eval(*e.Args[0], scope);
      if (c.Kind != TKsyValue::Bool && c.Kind != TKsyValue::Int) TypeFail("?:", c);
      // Only the chosen branch is evaluated, so the other may name a field that does not exist in
      // this data.
      return Eval(*e.Args[c.IntVal ? 1 : 2], scope);
    }
    case TKsyExpr::Binary: return EvalBinary(e, scope);
    case TKsyExpr::SizeOf: {
      std::optional<int64_t> bits;
      TKsyTypeSpec builtin;
      if (const TKsyType* t = KsyFindType(scope.Self->Type, e.Path)) bits = t->FixedBits;
      else if (e.Path.size() == 1 && KsyBuiltinType(e.Path[0], builtin) && builtin.Width)
        bits = builtin.Kind == TKsyTypeSpec::Bits ? builtin.Width : builtin.Width * 8;
      else FieldFail(Utf8ToString("unknown type '" + e.Path.back() + "'"));
      if (!bits) FieldFail(Utf8ToString("the size of '" + e.Path.back() + "' depends on the data"));
      // Bits are rounded up to whole bytes: a type of 12 bits has a sizeof of 2 and a bitsizeof of
      // 12.
      return TKsyValue::MakeInt(e.Text == "bitsizeof" ? *bits : (*bits + 7) / 8);
    }
  }
  FieldFail(L"bad expression");
}

// The special names are tested first, and what is left is looked up as a member of the current
// struct. `_` and `_index` have a value only where the scope was given one.
TKsyValue TKsyInterpreter::EvalName(const TKsyExpr& e, const TScope& scope) {
  const std::string& n = e.Text;
  if (n == "_") {
    if (!scope.Underscore) FieldFail(L"'_' has no value here");
    return *scope.Underscore;
  }
  if (n == "_index") {
    if (scope.Index < 0) FieldFail(L"'_index' has no value here");
    return TKsyValue::MakeInt(scope.Index);
  }
  if (n == "_io") {
    TKsyValue v;
    v.Kind = TKsyValue::Io;
    v.IoRef = scope.Self->Io;
    return v;
  }
  if (n == "_root" || n == "_parent") {
    TKsyStruct* s = n == "_root" ? scope.Self->Root : scope.Self->Parent;
    if (!s) FieldFail(L"'_parent' has no value here");
    TKsyValue v;
    v.Kind = TKsyValue::Struct;
    // Non-owning: the tree owns every struct for the interpreter's life.
    v.StructRef = std::shared_ptr<TKsyStruct>(std::shared_ptr<TKsyStruct>(), s);
    return v;
  }
  if (n == "_is_le") return TKsyValue::MakeBool(scope.Self->LittleEndian());
  return scope.Self->Member(n);
}

TKsyValue TKsyInterpreter::EvalMember(const TKsyExpr& e, const TScope& scope) {
  if (e.Text == "_sizeof") {
    // The size of a field (of any type, a number's too) is the bytes it
    // spans, so the field is looked up rather than its value; a size the
    // description fixes is known before the field is read (a field's size
    // may depend on a later field's).
    const TKsyExpr& of = *e.Args[0];
    TKsyStruct* owner = nullptr;
    TKsyValue ownerValue;
    // Names that begin with an underscore are not fields; they go on to the general way below.
    if (of.Op == TKsyExpr::Name && !of.Text.empty() && of.Text[0] != '_') {
      owner = scope.Self;
    } else if (of.Op == TKsyExpr::Member && !of.Text.empty() && of.Text[0] != '_') {
      ownerValue = Eval(*of.Args[0], scope);
      if (ownerValue.Kind == TKsyValue::Struct) owner = ownerValue.StructRef.get();
    }
    TKsyField* f = nullptr;
    if (owner) {
      if (const TKsyAttr* a = owner->AttrNamed(of.Text); a && a->FixedBits)
        return TKsyValue::MakeInt((*a->FixedBits + 7) / 8);
      f = owner->MemberField(of.Text);
    }
    // Structs and arrays are left out here. A struct is measured further down by reading it to its
    // end.
    if (f && f->Present && !f->IsStruct() && !f->IsArray() && f->Start >= 0 && f->End >= f->Start)
      return TKsyValue::MakeInt(f->End - f->Start);
  }
  TKsyValue base = Eval(*e.Args[0], scope);
  const std::string& n = e.Text;
  if (base.Kind == TKsyValue::Struct) {
    TKsyStruct* s = base.StructRef.get();
    if (n == "_io") {
      TKsyValue v;
      v.Kind = TKsyValue::Io;
      v.IoRef = s->Io;
      return v;
    }
    if (n == "_parent" || n == "_root") {
      TKsyStruct* t = n == "_root" ? s->Root : s->Parent;
      if (!t) FieldFail(L"'_parent' has no value here");
      TKsyValue v;
      v.Kind = TKsyValue::Struct;
      v.StructRef = std::shared_ptr<TKsyStruct>(std::shared_ptr<TKsyStruct>(), t);
      return v;
    }
    // Needs the end of the struct, so this reads the whole of it.
    if (n == "_sizeof") return TKsyValue::MakeInt(s->End() - s->Start);
    return s->Member(n);
  }
  if (base.Kind == TKsyValue::Io) {
    if (n == "size") return TKsyValue::MakeInt(base.IoRef->Size());
    if (n == "pos") return TKsyValue::MakeInt(base.IoRef->VisibleState().Pos);
    if (n == "eof") return TKsyValue::MakeBool(base.IoRef->Eof(base.IoRef->VisibleState()));
    FieldFail(Utf8ToString("a stream has no '" + n + "'"));
  }
  if (n == "to_i") {
    if (base.Kind == TKsyValue::Int) return base;
    if (base.Kind == TKsyValue::Enum) return TKsyValue::MakeInt(base.IntVal, base.Unsigned);
    if (base.Kind == TKsyValue::Bool) return TKsyValue::MakeInt(base.IntVal);
    if (base.Kind == TKsyValue::Float) {
      // The limit lies just below 2^63, about 9.22e18, so the conversion cannot overflow. It drops
      // the fraction toward zero.
      if (!std::isfinite(base.FloatVal) || std::fabs(base.FloatVal) >= 9.2e18) FieldFail(L"the float is out of range");
      return TKsyValue::MakeInt(static_cast<int64_t>(base.FloatVal));
    }
    if (base.Kind == TKsyValue::Str) {
      // Without brackets `to_i` on a string is a call without arguments, so it is handed to
      // EvalCall, which takes radix 10.
      TKsyExpr call;
      call.Op = TKsyExpr::Call;
      call.Text = "to_i";
      call.Args = {e.Args[0]};
      return Eval(call, scope);
    }
  }
  if (n == "to_s" && base.Kind == TKsyValue::Int)
    return TKsyValue::MakeText(TKsyValue::Str, base.Unsigned ? std::to_string(static_cast<uint64_t>(base.IntVal))
                                                             : std::to_string(base.IntVal));
  if (n == "to_s" && base.Kind == TKsyValue::Str) return base;
  // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
  // skipped, so a letter stored as C3 A9 counts once.
  if ((n == "length" || n == "size") && base.Kind == TKsyValue::Str)
    return TKsyValue::MakeInt(static_cast<int64_t>(std::count_if(base.Text.begin(), base.Text.end(), [](char c) {
      return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    })));
  // Takes whole characters from the end, going back over continuation bytes to the first byte of
  // each; reversing single bytes would break the UTF-8.
  if (n == "reverse" && base.Kind == TKsyValue::Str) {
    std::string out;
    size_t end = base.Text.size();
    while (end > 0) {
      size_t b = end - 1;
      while (b > 0 && (static_cast<uint8_t>(base.Text[b]) & 0xC0) == 0x80) --b;
      out += base.Text.substr(b, end - b);
      end = b;
    }
    return TKsyValue::MakeText(TKsyValue::Str, out);
  }
  if (base.Kind == TKsyValue::Bytes) {
    // Answered before the bytes are loaded, so asking for the size of a large lazy value reads
    // nothing.
    if (n == "length" || n == "size") return TKsyValue::MakeInt(base.BytesLength());
    const std::string& b = Bytes(base);
    if (b.empty() && (n == "first" || n == "last" || n == "min" || n == "max")) FieldFail(L"the bytes are empty");
    if (n == "first") return TKsyValue::MakeInt(static_cast<uint8_t>(b.front()));
    if (n == "last") return TKsyValue::MakeInt(static_cast<uint8_t>(b.back()));
    // Compared as unsigned, because char may be signed and 0x80 would then count as less than 0.
    if (n == "min") return TKsyValue::MakeInt(static_cast<uint8_t>(*std::min_element(b.begin(), b.end(), [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); })));
    if (n == "max") return TKsyValue::MakeInt(static_cast<uint8_t>(*std::max_element(b.begin(), b.end(), [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); })));
  }
  if (base.Kind == TKsyValue::Array) {
    TKsyArray& arr = *base.ArrayRef;
    if (n == "size" || n == "length") return TKsyValue::MakeInt(static_cast<int64_t>(arr.Size()));
    if (n == "first") {
      TKsyField* f = arr.At(0);
      if (!f) FieldFail(L"the array is empty");
      return f->Value;
    }
    if (n == "last" || n == "min" || n == "max") {
      const size_t size = arr.Size();
      if (size == 0) FieldFail(L"the array is empty");
      if (n == "last") return arr.Items[size - 1]->Value;
      TKsyValue best = arr.Items.front()->Value;
      for (size_t i = 1; i < size; ++i) {
        TKsyValue v = arr.Items[i]->Value;
        const int c = Compare3(*this, v, best);
        // Strict comparison keeps the first of equal elements.
        if ((n == "min" && c < 0) || (n == "max" && c > 0)) best = v;
      }
      return best;
    }
  }
  if (base.Kind == TKsyValue::None) FieldFail(Utf8ToString("'." + n + "' of a field that is not there"));
  FieldFail(Utf8ToString(std::string("a ") + KindName(base.Kind) + " has no '" + n + "'"));
}

TKsyValue TKsyInterpreter::EvalCall(const TKsyExpr& e, const TScope& scope) {
  TKsyValue base = Eval(*e.Args[0], scope);
  std::vector<TKsyValue> args;
  for (size_t i = 1; i < e.Args.size(); ++i) args.push_back(Eval(*e.Args[i], scope));
  const std::string& n = e.Text;
  if (n == "to_s" && base.Kind == TKsyValue::Bytes && args.size() == 1 && args[0].Kind == TKsyValue::Str)
    return TKsyValue::MakeText(TKsyValue::Str, KsyDecode(Bytes(base), args[0].Text));
  // An optional sign, then digits of the radix in either case: "ff" with radix 16 is 255. A prefix
  // such as "0x" is not taken, since "x" is no hexadecimal digit, and a sign alone is refused.
  if (n == "to_i" && base.Kind == TKsyValue::Str && args.size() <= 1) {
    int radix = args.empty() ? 10 : static_cast<int>(args[0].IntVal);
    if (radix < 2 || radix > 36) FieldFail(L"bad radix");
    const std::string& s = base.Text;
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    if (i >= s.size()) FieldFail(L"the string is not a number");
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : 99;
      if (d >= radix) FieldFail(L"the string is not a number");
      v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    return TKsyValue::MakeInt(neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  if (n == "substring" && base.Kind == TKsyValue::Str && args.size() == 2) {
    // Character positions, as the language counts them.
    std::vector<size_t> starts;
    for (size_t i = 0; i < base.Text.size(); ++i)
      if ((static_cast<uint8_t>(base.Text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(base.Text.size());
    const int64_t count = static_cast<int64_t>(starts.size()) - 1;
    // Positions outside the text are brought into it, and the end is never before the start, so a
    // range out of bounds gives a shorter or empty text. From 1 to 3, "hello" gives "el".
    const int64_t from = std::clamp<int64_t>(args[0].IntVal, 0, count);
    const int64_t to = std::clamp<int64_t>(args[1].IntVal, from, count);
    return TKsyValue::MakeText(TKsyValue::Str, base.Text.substr(starts[from], starts[to] - starts[from]));
  }
  FieldFail(Utf8ToString("unknown method '" + n + "'"));
}

TKsyValue TKsyInterpreter::EvalBinary(const TKsyExpr& e, const TScope& scope) {
  const std::string& op = e.Text;
  if (op == "and" || op == "or") {
    TKsyValue l = Eval(*e.Args[0], scope);
    if (l.Kind != TKsyValue::Bool) TypeFail(op, l);
    // `and` with a false left side and `or` with a true one are decided, and the right side is not
    // evaluated; it may name a field that is not there.
    if ((op == "and") != (l.IntVal != 0)) return l;
    TKsyValue r = Eval(*e.Args[1], scope);
    if (r.Kind != TKsyValue::Bool) TypeFail(op, r);
    return r;
  }
  TKsyValue l = Eval(*e.Args[0], scope);
  TKsyValue r = Eval(*e.Args[1], scope);
  if (op == "==" || op == "!=") {
    bool eq;
    // Two structs are equal when they are the same one in the tree, not when their fields agree.
    if (l.Kind == TKsyValue::Struct && r.Kind == TKsyValue::Struct) eq = l.StructRef.get() == r.StructRef.get();
    else eq = Compare3(*this, l, r) == 0;
    return TKsyValue::MakeBool(op == "==" ? eq : !eq);
  }
  if (op == "<" || op == "<=" || op == ">" || op == ">=") {
    const int c = Compare3(*this, l, r);
    return TKsyValue::MakeBool(op == "<" ? c < 0 : op == "<=" ? c <= 0 : op == ">" ? c > 0 : c >= 0);
  }
  if (op == "+" && l.Kind == TKsyValue::Str && r.Kind == TKsyValue::Str)
    return TKsyValue::MakeText(TKsyValue::Str, l.Text + r.Text);
  if (!IsNumber(l)) TypeFail(op, l);
  if (!IsNumber(r)) TypeFail(op, r);
  // One float makes the whole operation a float one, and dividing by zero then follows
  // floating-point rules, while for integers it is an error.
  if (l.Kind == TKsyValue::Float || r.Kind == TKsyValue::Float) {
    const double a = AsDouble(l), b = AsDouble(r);
    if (op == "+") return TKsyValue::MakeFloat(a + b);
    if (op == "-") return TKsyValue::MakeFloat(a - b);
    if (op == "*") return TKsyValue::MakeFloat(a * b);
    if (op == "/") return TKsyValue::MakeFloat(a / b);
    TypeFail(op, TKsyValue::MakeFloat(0));
  }
  return IntegerArithmetic(op, l, r);
}
