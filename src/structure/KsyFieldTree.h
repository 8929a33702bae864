#pragma once
// The structure view's rows over a parse: which fields a row's children
// are (made only when the row is opened; an array in chunks, with a last
// row that stands for the elements not read yet), the texts of the five
// columns, the innermost field under an offset, and the bytes a typed value
// becomes. Errors never pass out: a row that failed shows its error, and the
// rows read before it stay.
#include <cstdint>
#include <string>
#include <vector>

#include "structure/KsyInterpreter.h"

struct TKsyRow {
  enum TKind : uint8_t { Member, ElementRow, More };
  TKind Kind = Member;
  TKsyStruct* Owner = nullptr;  // Member: the struct it belongs to
  TKsyField* Field = nullptr;   // null while an instance is not evaluated
  int Instance = -1;            // Member: index in the owner's instances, or -1 for a seq field
  TKsyArray* Array = nullptr;   // Element and More
  size_t Element = 0;           // ElementRow: its index; More: the first index not shown
  std::string Key;              // the path, "chunks[3].len", kept across a re-parse
};

struct TKsyRowTexts {
  String Name, Offset, Size, Type, Value;
  int64_t Start = -1, Length = -1;  // in the document; -1 when the bytes are not the document's
  bool Failed = false;
};

class TKsyFieldTree {
 public:
  // Elements shown per chunk of an array.
  static constexpr size_t kChunk = 200;

  explicit TKsyFieldTree(TKsyInterpreter& interp) : interp_(interp) {}

  // The rows under the root (parent null) or under a row: a struct's present
  // seq fields then its instances, an array's first chunk of elements.
  std::vector<TKsyRow> Children(TKsyRow* parent);
  // The next chunk of an array after its More row (with a More row again
  // while elements remain).
  std::vector<TKsyRow> MoreElements(const TKsyRow& more);
  // Whether a row has children to show.
  bool HasChildren(TKsyRow& row);
  // The field behind a row (an instance evaluated now); null when it failed.
  TKsyField* Resolve(TKsyRow& row);
  // hexFirst: integers as "0x1A (26)", else "26 (0x1A)".
  TKsyRowTexts Texts(TKsyRow& row, bool hexFirst);
  // The chain of child indices from the root to the innermost field whose
  // bytes hold `offset` (seq fields and array elements; instances, which may
  // lie anywhere, are not looked into). Empty when no field holds it.
  std::vector<size_t> FindInnermost(int64_t offset);
  // The first error of the parse as the panel shows it: field path, offset
  // and message; empty when the rows read so far parsed.
  const String& FirstError() const { return firstError_; }
  // How many errors the rows met so far: a new one may have marked the
  // structs holding it failed, rows shown before it among them.
  size_t ErrorsMet() const { return errorsMet_; }

 private:
  TKsyInterpreter& interp_;
  String firstError_;
  size_t errorsMet_ = 0;
  void NoteError(const EKsyParseError& e);
  std::vector<TKsyRow> Members(TKsyStruct& s, const std::string& prefix);
  std::vector<TKsyRow> Elements(TKsyArray& a, size_t from, const std::string& key);
  bool FieldSpan(TKsyField& f, int64_t& start, int64_t& end);
};

// The bytes a value typed for a field becomes, and where they go: integers
// (decimal, 0x hex, or an enum's name), floats and fixed-size strings in the
// field's own width, byte order and encoding. False with `error` set when
// the field cannot be edited or the text does not fit it.
struct TKsyEdit {
  int64_t Offset = -1;
  std::string Bytes;
};
bool KsyEncodeFieldValue(TKsyField& field, const String& text, TKsyEdit& edit, String& error);
// Whether a field's value may be edited as text (the panel's double click).
bool KsyFieldEditable(const TKsyField& field);

// The first `most` bytes of a bytes value; bytes not read yet are read only
// so far (a section's body may be megabytes).
std::string KsyShownBytes(TKsyInterpreter& interp, TKsyValue& v, size_t most);
// The value's text: integers hex and decimal, enums by name, strings
// decoded, bytes in hex (the first 32 of a longer run, read only so far).
String KsyValueText(TKsyInterpreter& interp, TKsyValue& v, bool hexFirst);
