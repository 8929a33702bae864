/*
 * Turns a parse that is read on demand into rows for display, and typed text back into bytes.
 * Opening a row goes through Children, which has Resolve find the field and then lets Members or
 * Elements read just as far as the new rows need; Texts and FindInnermost work on the rows so
 * made. Parse errors met on that way are caught where the read was started and noted through
 * NoteError, so what was read before them still gives rows. Rows hold raw pointers into the
 * interpreter's tree and must not outlive it. For editing, KsyEncodeFieldValue first asks
 * KsyFieldEditable, then yields an offset and bytes and writes nothing itself.
 */
#include "structure/KsyFieldTree.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "structure/KsyEncodings.h"

namespace {

// Members of the root have an empty prefix, so their key is "len" and not ".len".
std::string Join(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + "." + name;
}

// The longest text is "0x", 16 digits and the terminating zero, 19 characters, so the buffer holds
// a full 64-bit value.
String HexText(uint64_t u) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(u));
  return Utf8ToString(buf);
}

// Unsigned says that IntVal holds the bits of a value above the signed range, so the sign test
// must come after it. With hexFirst 26 gives "0x1A (26)" and -1 gives "-0x1 (-1)".
String IntText(const TKsyValue& v, bool hexFirst) {
  String dec, hex;
  if (v.Unsigned || v.IntVal >= 0) {
    dec = Utf8ToString(std::to_string(static_cast<uint64_t>(v.IntVal)));
    hex = HexText(static_cast<uint64_t>(v.IntVal));
  } else {
    dec = Utf8ToString(std::to_string(v.IntVal));
    // Negated as unsigned, since the least signed 64-bit value has no positive counterpart; it
    // comes out as 0x8000000000000000 without signed overflow.
    hex = L"-" + HexText(0 - static_cast<uint64_t>(v.IntVal));
  }
  return hexFirst ? hex + L" (" + dec + L")" : dec + L" (" + hex + L")";
}

// to_chars without a precision gives the shortest digits that read back to the same T, so T
// matters: 0.1 held as a float prints "0.1", but the same value widened to double prints
// "0.10000000149011612".
template <typename T>
String FloatText(T d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return Utf8ToString(std::string(buf, r.ptr));
}

// The order of the tests matters: contents and computed values are named as such before a spec is
// looked at. An element has its own Spec, so under a switch it shows the case chosen for it. A
// repeated u2 gives "u2[]", and with an enum named kind "u2 enum kind[]".
String TypeText(const TKsyField& f) {
  const TKsyAttr* a = f.Attr;
  String t;
  if (a && a->Contents)
    t = L"contents";
  else if (a && a->Value)
    t = L"value";
  else if (f.Spec)
    t = Utf8ToString(f.Spec->Name.empty() ? std::string("bytes") : f.Spec->Name);
  else if (f.IsArray() && a && a->HasType && !a->Type.Name.empty())
    // An array's own field has no spec of its own: its elements' type.
    t = Utf8ToString(a->Type.Name);
  else if (f.Value.Kind == TKsyValue::Struct && f.Value.StructRef)
    t = Utf8ToString(f.Value.StructRef->Type->Name);
  else
    t = L"bytes";
  if (a && a->Enum) t += L" enum " + Utf8ToString(a->Enum->Name);
  if (f.IsArray()) t += L"[]";
  return t;
}

// The encoding a string field was read in.
std::string FieldEncoding(const TKsyField& f) {
  // The field's own encoding wins over its type's, the same order ParseElement decodes by; an edit
  // must encode as the read decoded.
  if (f.Attr && !f.Attr->Encoding.empty()) return f.Attr->Encoding;
  return f.Owner ? f.Owner->Type->Encoding : std::string();
}

// Follows the rule ReadScalar reads by, so an edited number goes back in the order it came from.
// The field is not const because asking the owner may evaluate an endian switch and keep its
// result.
bool FieldLittleEndian(TKsyField& f) {
  if (f.Spec && f.Spec->Endian != TKsyEndian::Default) return f.Spec->Endian == TKsyEndian::Little;
  return f.Owner ? f.Owner->LittleEndian() : true;
}

// Decimal or 0x hexadecimal, with an optional sign; false for anything else.
bool ParseInteger(const std::string& s, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  // The prefix counts only with a digit position after it: "0x" alone stays decimal, stops at the
  // "x" and is refused below.
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
  if (i >= s.size()) return false;
  // from_chars takes no sign for an unsigned type, so "--5" fails, and it reports a number above
  // 64 bits as an error. The pointer check refuses trailing characters such as in "12k".
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Trimmed(const String& text) {
  std::string s = StringToUtf8(text);
  const size_t first = s.find_first_not_of(" \t");
  // Blank text ends here, because the substring below needs a first character to start from.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Cuts a trailing " (...)" so that a cell's text can be typed back: "0x140 (320)" becomes "0x140".
// Without a closing bracket at the end the text stays whole, so a plain "320" passes through.
std::string KsyFirstPart(const String& text) {
  std::string s = Trimmed(text);
  const size_t open = s.rfind(" (");
  if (!s.empty() && s.back() == ')' && open != std::string::npos) s = Trimmed(Utf8ToString(s.substr(0, open)));
  return s;
}

// Text as one line of a cell: a control character would break it, and a
// long text ends in an ellipsis.
String CellLine(const std::string& utf8) {
  String s = Utf8ToString(utf8);
  for (wchar_t& c : s)
    if (c < 32) c = L'.';
  // Cut after the conversion, so the limit counts characters of the wide string and not UTF-8
  // bytes. A text of 256 stays as it is; one of 257 loses its last and gains the ellipsis.
  if (s.size() > 256) s = s.substr(0, 256) + L"\x2026";
  return s;
}

}  // namespace

std::string KsyShownBytes(TKsyInterpreter& interp, TKsyValue& v, size_t most) {
  const size_t shown = static_cast<size_t>(std::min<int64_t>(v.BytesLength(), static_cast<int64_t>(most)));
  // Bytes would load a lazy value whole and keep it, so it is used just for a value that is
  // already in memory. A lazy one is read below straight from its stream, and stays lazy.
  if (!v.IsLazyBytes()) return interp.Bytes(v).substr(0, shown);
  std::string b(shown, '\0');
  if (shown) v.LazyIo->ReadAt(v.LazyStart, reinterpret_cast<uint8_t*>(b.data()), shown);
  return b;
}

String KsyValueText(TKsyInterpreter& interp, TKsyValue& v, bool hexFirst) {
  switch (v.Kind) {
    case TKsyValue::Int: return IntText(v, hexFirst);
    case TKsyValue::Enum: {
      String number = Utf8ToString(v.Unsigned ? std::to_string(static_cast<uint64_t>(v.IntVal)) : std::to_string(v.IntVal));
      if (v.EnumType) {
        // A number the enum does not name is shown bare, "7", where a named one gives "large (2)".
        auto it = v.EnumType->Names.find(v.IntVal);
        if (it != v.EnumType->Names.end()) return Utf8ToString(it->second) + L" (" + number + L")";
      }
      return number;
    }
    case TKsyValue::Bool: return v.IntVal ? L"true" : L"false";
    case TKsyValue::Float: return FloatText(v.FloatVal);
    case TKsyValue::Str: return L"\"" + CellLine(v.Text) + L"\"";
    case TKsyValue::Bytes: {
      // A long run not read yet is read only as far as it is shown: a
      // section's body may be megabytes.
      const int64_t length = v.BytesLength();
      // The total length is taken apart from these bytes, since it alone tells whether more follow
      // and the ellipsis is due.
      const std::string b = KsyShownBytes(interp, v, 32);
      static const char* d = "0123456789ABCDEF";
      String out;
      for (unsigned char c : b) {
        if (!out.empty()) out += L' ';
        out += static_cast<wchar_t>(d[c >> 4]);
        out += static_cast<wchar_t>(d[c & 15]);
      }
      if (length > 32) out += L" \x2026";
      return out;
    }
    default: return {};
  }
}

// The first message is kept because later errors often follow from it; the count still rises, so a
// caller can compare ErrorsMet before and after a call.
void TKsyFieldTree::NoteError(const EKsyParseError& e) {
  ++errorsMet_;
  if (firstError_.empty()) firstError_ = e.Message;
}

std::vector<TKsyRow> TKsyFieldTree::Members(TKsyStruct& s, const std::string& prefix) {
  std::vector<TKsyRow> rows;
  try {
    // False leaves a trailing array open, so a struct with a long last array opens without reading
    // it whole. After an error SeqFields still holds the fields read so far and the one that
    // failed.
    s.ParseSeq(false);
  } catch (const EKsyParseError& e) {
    NoteError(e);
  }
  for (const auto& f : s.SeqFields()) {
    // A field whose `if` was false is not there; one that failed is, with its error.
    if (!f->Present) continue;
    TKsyRow r;
    r.Owner = &s;
    r.Field = f.get();
    r.Key = Join(prefix, f->Name);
    rows.push_back(std::move(r));
  }
  for (size_t i = 0; i < s.Type->Instances.size(); ++i) {
    TKsyRow r;
    r.Owner = &s;
    r.Instance = static_cast<int>(i);
    // Instances are listed without evaluating them; the pointer may be null here, and Resolve
    // fills it when the row is opened or its texts are asked for.
    r.Field = s.InstanceIfEvaluated(i);
    r.Key = Join(prefix, s.Type->Instances[i].Id);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Makes rows for up to kChunk elements beginning at `from`. With from = 200 the array is read up
// to 400 elements, rows 200 to 399 are made, and a More row with Element 400 and a key ending in
// "[400...]" follows if the array may go on.
std::vector<TKsyRow> TKsyFieldTree::Elements(TKsyArray& a, size_t from, const std::string& key) {
  std::vector<TKsyRow> rows;
  try {
    a.ParseUpTo(from + kChunk);
  } catch (const EKsyParseError& e) {
    NoteError(e);
  }
  const size_t end = std::min(a.Items.size(), from + kChunk);
  for (size_t i = from; i < end; ++i) {
    TKsyRow r;
    r.Kind = TKsyRow::ElementRow;
    r.Field = a.Items[i].get();
    r.Array = &a;
    r.Element = i;
    r.Key = key + "[" + std::to_string(i) + "]";
    rows.push_back(std::move(r));
  }
  // Done may be learned only by trying to read past the last element, so an array of exactly 200
  // elements can still get a More row, which then opens to no rows. A failed array gets none for
  // elements it cannot read.
  if (end < a.Items.size() || (!a.Done && !a.Failed)) {
    TKsyRow more;
    more.Kind = TKsyRow::More;
    more.Array = &a;
    more.Element = end;
    more.Key = key + "[" + std::to_string(end) + "...]";
    rows.push_back(std::move(more));
  }
  return rows;
}

TKsyField* TKsyFieldTree::Resolve(TKsyRow& row) {
  // Just an instance row without a field has something to evaluate; other rows already carry what
  // they will ever have.
  if (row.Field || row.Kind != TKsyRow::Member || row.Instance < 0) return row.Field;
  try {
    row.Field = row.Owner->Instance(static_cast<size_t>(row.Instance));
  } catch (const EKsyParseError& e) {
    NoteError(e);
    // The failed instance can still have a field that carries its error, which Texts then shows in
    // the row.
    row.Field = row.Owner->InstanceIfEvaluated(static_cast<size_t>(row.Instance));
  }
  return row.Field;
}

std::vector<TKsyRow> TKsyFieldTree::Children(TKsyRow* parent) {
  if (!parent) return interp_.Root() ? Members(*interp_.Root(), "") : std::vector<TKsyRow>{};
  if (parent->Kind == TKsyRow::More) return {};
  // Opening an instance's row is what evaluates it. If that leaves no struct or array behind, the
  // row simply has no children.
  TKsyField* f = Resolve(*parent);
  if (!f) return {};
  if (f->IsStruct() && f->Value.StructRef) return Members(*f->Value.StructRef, parent->Key);
  if (f->IsArray() && f->Value.ArrayRef) return Elements(*f->Value.ArrayRef, 0, parent->Key);
  return {};
}

std::vector<TKsyRow> TKsyFieldTree::MoreElements(const TKsyRow& more) {
  if (more.Kind != TKsyRow::More || !more.Array) return {};
  // The last bracket is the More row's own, so "a[3].b[200...]" gives back "a[3].b" and the new
  // elements get keys that continue the earlier ones.
  const std::string key = more.Key.substr(0, more.Key.rfind('['));
  return Elements(*more.Array, more.Element, key);
}

bool TKsyFieldTree::HasChildren(TKsyRow& row) {
  if (row.Kind == TKsyRow::More) return false;
  // An instance not evaluated yet may be a struct: it is offered, and
  // evaluated when opened.
  if (!row.Field && row.Instance >= 0) {
    const TKsyAttr& a = row.Owner->Type->Instances[static_cast<size_t>(row.Instance)];
    // Judged from the description alone. A switch may turn out to choose a number, and then the
    // opened row has no children.
    return a.Repeat != TKsyAttr::NoRepeat || (a.HasType && (a.Type.Kind == TKsyTypeSpec::User ||
                                                            a.Type.Kind == TKsyTypeSpec::Switch));
  }
  TKsyField* f = row.Field;
  return f && ((f->IsStruct() && f->Value.StructRef) || (f->IsArray() && f->Value.ArrayRef));
}

// Start and End are positions in the field's own stream, while the result is in the document: with
// an absolute start of 256, Start 4 and End 12 the span is 256 to 264, end excluded. False when
// the bytes have no place in the document.
bool TKsyFieldTree::FieldSpan(TKsyField& f, int64_t& start, int64_t& end) {
  start = f.AbsoluteStart();
  if (start < 0) return false;
  int64_t e = f.End;
  if (e < 0 && f.IsStruct() && f.Value.StructRef) {
    try {
      // Asking for the end reads the struct's whole seq, a trailing array included, so this can be
      // a long read and can fail.
      e = f.Value.StructRef->End();
    } catch (const EKsyParseError& err) {
      NoteError(err);
      e = -1;
    }
  }
  // An array still being read reaches at most to its stream's end.
  if (e < 0 && f.IsArray() && f.Value.ArrayRef && !f.Value.ArrayRef->Done && f.Io) e = f.Io->Size();
  // An end that is still unknown is -1, falls below Start and gives no span.
  if (e < f.Start) return false;
  end = start + (e - f.Start);
  return true;
}

// Name, place and type are filled in before a failure is reported, so a failed row still shows
// what it is and where it lies. Asking for an instance's texts evaluates it.
TKsyRowTexts TKsyFieldTree::Texts(TKsyRow& row, bool hexFirst) {
  TKsyRowTexts t;
  if (row.Kind == TKsyRow::More) {
    t.Name = L"[" + Utf8ToString(std::to_string(row.Element)) + L"\x2026]";
    t.Value = L"\x2026";
    return t;
  }
  if (row.Kind == TKsyRow::ElementRow)
    t.Name = L"[" + Utf8ToString(std::to_string(row.Element)) + L"]";
  else
    t.Name = Utf8ToString(row.Instance >= 0 ? row.Owner->Type->Instances[static_cast<size_t>(row.Instance)].Id
                                            : row.Field->Name);
  TKsyField* f = Resolve(row);
  if (!f) {
    t.Failed = true;
    t.Value = firstError_;
    return t;
  }
  int64_t start = -1, end = -1;
  if (FieldSpan(*f, start, end)) {
    t.Start = start;
    t.Length = end - start;
    t.Offset = hexFirst ? HexText(static_cast<uint64_t>(start)) : Utf8ToString(std::to_string(start));
    t.Size = Utf8ToString(std::to_string(end - start));
    // An array not read to its end has no size yet (the span above is a bound).
    if (f->IsArray() && f->Value.ArrayRef && !f->Value.ArrayRef->Done && f->End < 0) {
      t.Size.clear();
      t.Length = -1;
    }
  }
  t.Type = TypeText(*f);
  if (f->Failed) {
    t.Failed = true;
    t.Value = f->Error;
    return t;
  }
  if (f->IsArray() && f->Value.ArrayRef) {
    TKsyArray& a = *f->Value.ArrayRef;
    // A finished array of 12 shows "[12]"; one still open shows the count read so far followed by
    // an ellipsis.
    t.Value = L"[" + Utf8ToString(std::to_string(a.Items.size())) + (a.Done ? L"]" : L"\x2026]");
    if (a.Failed) {
      t.Failed = true;
      t.Value += L" " + a.Error;
    }
    return t;
  }
  if (f->IsStruct() && f->Value.StructRef && f->Value.StructRef->Failed) {
    t.Failed = true;
    t.Value = f->Value.StructRef->Error;
    return t;
  }
  try {
    // A struct whose type has a text form (`to-string`) shows it.
    if (f->IsStruct() && f->Value.StructRef) {
      if (const auto text = f->Value.StructRef->TextForm()) t.Value = CellLine(*text);
      return t;
    }
    // A 4-byte float in the digits its own precision needs.
    if (f->Value.Kind == TKsyValue::Float && f->Spec && f->Spec->Kind == TKsyTypeSpec::Float && f->Spec->Width == 4)
      t.Value = FloatText(static_cast<float>(f->Value.FloatVal));
    else
      t.Value = KsyValueText(interp_, f->Value, hexFirst);
  } catch (const Exception& e) {
    // Showing a value may still read lazy bytes or evaluate a text form. A failure there marks
    // these texts and is not counted by NoteError.
    t.Failed = true;
    t.Value = e.Message;
  }
  return t;
}

// The result is a path of child indices: {2, 250} is the element 250 of the root's third row.
// Indices count rows, so absent fields, which get no row, do not count.
std::vector<size_t> TKsyFieldTree::FindInnermost(int64_t offset) {
  std::vector<size_t> chain;
  if (!interp_.Root()) return chain;
  std::vector<TKsyRow> rows = Children(nullptr);
  size_t base = 0;  // the index of rows[0] among its parent's children
  for (;;) {
    bool found = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      TKsyRow& r = rows[i];
      // Instances may point anywhere: the seq and the elements say what
      // lies under the caret.
      if (r.Kind == TKsyRow::More || r.Instance >= 0 || !r.Field) continue;
      int64_t start, end;
      if (!FieldSpan(*r.Field, start, end) || offset < start || offset >= end) continue;
      chain.push_back(base + i);
      found = true;
      base = 0;
      if (r.Field->IsArray() && r.Field->Value.ArrayRef) {
        // Elements lie in order: the array is read chunk by chunk up to the
        // one that holds the offset.
        TKsyArray& a = *r.Field->Value.ArrayRef;
        // Kept apart from `rows`, because r is a reference into it and its key is still needed
        // while further chunks are read.
        std::vector<TKsyRow> elements = Children(&r);
        while (elements.size() >= 2 && elements.back().Kind == TKsyRow::More) {
          int64_t s, e;
          TKsyField* last = elements[elements.size() - 2].Field;
          if (last && FieldSpan(*last, s, e) && e > offset) break;
          // The More row is not an element, hence the minus one: a chunk of 200 elements and its
          // More row move base on by 200.
          base += elements.size() - 1;
          elements = Elements(a, base, r.Key);
        }
        rows = std::move(elements);
      } else {
        rows = Children(&r);
      }
      break;
    }
    if (!found) break;
  }
  return chain;
}

// Contents are fixed, values are computed and processed bytes do not stand in the document as
// shown, so none of them can be typed over. A string must have a size and no terminator, so that
// its room is known.
bool KsyFieldEditable(const TKsyField& f) {
  if (f.Failed || !f.Present || f.IsArray() || f.IsStruct() || f.AbsoluteStart() < 0) return false;
  if (f.Attr && (f.Attr->Contents || f.Attr->Value || f.Attr->Process != TKsyAttr::NoProcess)) return false;
  if (!f.Spec) return false;
  switch (f.Spec->Kind) {
    case TKsyTypeSpec::Int:
    case TKsyTypeSpec::Float: return true;
    // A string of a fixed size: its bytes can be replaced in place.
    case TKsyTypeSpec::Str: return f.Attr && f.Attr->Size && f.Attr->Terminator < 0 && f.End > f.Start;
    default: return false;
  }
}

// `edit` is to be used only after true: its offset is set before the text has been checked. The
// bytes have the field's own width, so an edit never moves what follows.
bool KsyEncodeFieldValue(TKsyField& f, const String& text, TKsyEdit& edit, String& error) {
  if (!KsyFieldEditable(f)) {
    error = L"This field cannot be edited.";
    return false;
  }
  edit.Offset = f.AbsoluteStart();
  edit.Bytes.clear();
  const std::string s = Trimmed(text);
  const int width = static_cast<int>(f.End - f.Start);
  switch (f.Spec->Kind) {
    case TKsyTypeSpec::Int: {
      // The cell's own text ("0x140 (320)", "large (2)") is taken as its first part.
      std::string s = KsyFirstPart(text);
      bool negative = false;
      uint64_t magnitude = 0;
      int64_t value = 0;
      const TKsyEnum* e = f.Attr ? f.Attr->Enum : nullptr;
      // decltype does not evaluate its operand, so a null e is not followed here; `named` is
      // compared only when there is an enum. Names are tried before numbers.
      auto named = e ? e->Values.find(s) : decltype(e->Values.end()){};
      if (e && named != e->Values.end()) {
        value = named->second;
      } else if (ParseInteger(s, negative, magnitude)) {
        const int bits = 8 * f.Spec->Width;
        const bool isSigned = f.Spec->Signed;
        // For one signed byte the limits are 127 and 128 below zero. Eight unsigned bytes are a
        // case of their own because shifting by 64 is undefined. Unsigned fields allow no negative
        // magnitude, so "-1" is refused and "-0" is taken.
        const uint64_t maxPositive = isSigned ? (uint64_t{1} << (bits - 1)) - 1
                                              : (bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1);
        const uint64_t maxNegative = isSigned ? uint64_t{1} << (bits - 1) : 0;
        if ((negative && magnitude > maxNegative) || (!negative && magnitude > maxPositive)) {
          error = L"The value does not fit the field.";
          return false;
        }
        // Negated as unsigned, so a magnitude of 2^63 becomes the least signed value without
        // overflow.
        value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
      } else {
        error = e ? L"Not a number nor a name of the enum." : L"Not a number.";
        return false;
      }
      const bool le = FieldLittleEndian(f);
      const int n = f.Spec->Width;
      edit.Bytes.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        // The lowest byte comes first: 0x0140 in two bytes is stored as 40 01 in little endian and
        // as 01 40 in big endian.
        const auto byte = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
        edit.Bytes[static_cast<size_t>(le ? i : n - 1 - i)] = byte;
      }
      return true;
    }
    case TKsyTypeSpec::Float: {
      double d = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), d);
      // The whole trimmed text must be a number: "1.5 mm" is refused, and so is a leading plus,
      // which from_chars does not take.
      if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        error = L"Not a number.";
        return false;
      }
      const int n = f.Spec->Width;
      uint64_t bits = 0;
      if (n == 4) {
        const float v = static_cast<float>(d);
        // A finite number that becomes infinite as a float, such as 1e39, is out of range; a typed
        // infinity is kept.
        if (std::isinf(v) && !std::isinf(d)) {
          error = L"The value does not fit the field.";
          return false;
        }
        uint32_t b32;
        std::memcpy(&b32, &v, 4);
        bits = b32;
      } else {
        std::memcpy(&bits, &d, 8);
      }
      const bool le = FieldLittleEndian(f);
      edit.Bytes.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) edit.Bytes[static_cast<size_t>(le ? i : n - 1 - i)] = static_cast<char>(bits >> (8 * i));
      return true;
    }
    case TKsyTypeSpec::Str: {
      std::string bytes;
      // The text as typed, without the quotes the cell shows.
      std::string body = StringToUtf8(text);
      if (body.size() >= 2 && body.front() == '"' && body.back() == '"') body = body.substr(1, body.size() - 2);
      if (!KsyEncode(body, FieldEncoding(f), bytes)) {
        error = L"The text has characters the field's encoding lacks.";
        return false;
      }
      // The encoded bytes are counted, not the characters: in UTF-8 a four-letter word may need
      // more than four bytes.
      if (static_cast<int>(bytes.size()) > width) {
        error = L"The text is longer than the field.";
        return false;
      }
      // The rest of the field is padded as the description pads it (zero bytes without).
      const char pad = static_cast<char>(f.Attr->PadRight >= 0 ? f.Attr->PadRight : 0);
      // "abc" in a field of 8 bytes becomes its three bytes and five of padding.
      bytes.resize(static_cast<size_t>(width), pad);
      edit.Bytes = std::move(bytes);
      return true;
    }
    default: break;
  }
  error = L"This field cannot be edited.";
  return false;
}
