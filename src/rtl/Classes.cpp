/*
 * Moves bytes through streams and keeps lists of strings with attached object pointers. The stream
 * base builds exact transfers, copying and size queries on the virtual Read, Write and Seek, so a
 * descendant that supplies those three gets the rest; the memory stream implements them over one
 * vector and a position. The string list keeps text and object together in one item vector. When
 * it is marked sorted, lookups and additions go through the binary search in Find, which relies on
 * the items being ordered by CompareStrings. The delimited, comma and line formats are parsed by
 * clearing the list and adding items one at a time.
 */
#include "rtl/Classes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "rtl/RtlStrings.h"

// ---------------------------------------------------------------------------
// TStream

int64_t TStream::GetSize() {
  // The size is found by seeking to the end, so the position is saved first and restored
  // afterwards.
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// Resizing is optional for a stream: a descendant that does not override this refuses it with
// EStreamError.
void TStream::SetSize(int64_t) { throw EStreamError(LoadStr(SStreamSetSize)); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    // Read takes a 32-bit count, so larger requests go in pieces of at most 1 GiB.
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
    int32_t got = Read(p, chunk);
    // A short read just loops again; zero or a negative result ends the transfer. Bytes read
    // before the failure stay in the buffer and the source position stays advanced.
    if (got <= 0) throw EReadError(LoadStr(SReadError));
    p += got;
    count -= got;
  }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  auto* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, 1 << 30));
    int32_t put = Write(p, chunk);
    if (put <= 0) throw EWriteError(LoadStr(SWriteError));
    p += put;
    count -= put;
  }
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->GetSize();
  }
  const int64_t total = count;
  // The buffer is never larger than 128 KiB: 300000 bytes travel as 131072, 131072 and 37856. An
  // empty source gives an empty buffer and the loop does not run.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 128 * 1024)));
  while (count > 0) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buffer.size())));
    source->ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    count -= chunk;
  }
  return total;
}

// ---------------------------------------------------------------------------
// TMemoryStream

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  int64_t size = GetSize();
  // The position may lie past the end after a Seek, so this test also keeps the subtraction below
  // from going negative.
  if (count <= 0 || position_ >= size) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int64_t end = position_ + count;
  // Growing fills new bytes with zero, including any gap left by seeking past the end: with size 4
  // and position 10, writing 2 bytes gives size 12 and zeros at 4 to 9.
  if (end > GetSize()) SetSize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : GetSize();
  // A position before the start is kept at 0; past the end is allowed and
  // reads nothing until something is written there.
  int64_t pos = (offset < 0 && base < -offset) ? 0 : base + offset;
  position_ = pos < 0 ? 0 : pos;
  return position_;
}

void TMemoryStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw EStreamError(LoadStr(SMemoryStreamError));
  try {
    // Both ways the vector can refuse a size, no memory or a length beyond its maximum, reach the
    // caller as EOutOfMemory.
    data_.resize(static_cast<size_t>(newSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(LoadStr(SMemoryStreamError));
  } catch (const std::length_error&) {
    throw EOutOfMemory(LoadStr(SMemoryStreamError));
  }
  // After shrinking, a position beyond the new end is pulled back to it; growing leaves the
  // position alone.
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  data_.clear();
  // Clearing a vector keeps its capacity, so the release of the block is requested separately.
  data_.shrink_to_fit();
  position_ = 0;
}

// ---------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() { Clear(); }

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(LoadStr(SListIndexError), {index});
}

void TStringList::FreeObject(TObject* obj) {
  // Delete and Clear both release objects through here, so ownership is decided by the flag's
  // value at the time of removal, not of insertion.
  if (OwnsObjects) delete obj;
}

const String& TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].s;
}

void TStringList::Put(int index, const String& s) {
  // Replacing text in place could break the order Find depends on, so a sorted list refuses it,
  // whatever the index.
  if (sorted_) throw EListError(LoadStr(SSortedListError));
  CheckIndex(index);
  items_[static_cast<size_t>(index)].s = s;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].obj;
}

void TStringList::PutObject(int index, TObject* obj) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].obj = obj;
}

int TStringList::CompareStrings(std::wstring_view a, std::wstring_view b) const {
  return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

bool TStringList::Find(std::wstring_view s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    // The list must already be ordered under the current case setting; this is not checked here.
    int c = CompareStrings(items_[static_cast<size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Duplicates may be accepted: report the first of equal strings.
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TStringList::AddObject(const String& s, TObject* obj) {
  int index;
  if (!sorted_) {
    index = Count();
  } else if (Find(s, index)) {
    // The existing entry is kept unchanged and obj is not stored, so it remains the caller's.
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EListError(LoadStr(SDuplicateString));
  }
  items_.insert(items_.begin() + index, Item{s, obj});
  return index;
}

void TStringList::InsertObject(int index, const String& s, TObject* obj) {
  if (sorted_) throw EListError(LoadStr(SSortedListError));
  // An index equal to Count is valid and appends.
  if (index < 0 || index > Count()) throw EListError(LoadStr(SListIndexError), {index});
  items_.insert(items_.begin() + index, Item{s, obj});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  TObject* obj = items_[static_cast<size_t>(index)].obj;
  // The item leaves the list before its object is freed, so a destructor that looks at the list
  // does not find a dangling pointer.
  items_.erase(items_.begin() + index);
  FreeObject(obj);
}

void TStringList::Clear() {
  std::vector<Item> old;
  // The items are moved out first, so the list is already empty while the objects are being
  // destroyed.
  old.swap(items_);
  for (auto& it : old) FreeObject(it.obj);
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a);
  CheckIndex(b);
  std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

void TStringList::Move(int from, int to) {
  if (sorted_) throw EListError(LoadStr(SSortedListError));
  CheckIndex(from);
  CheckIndex(to);
  Item it = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  // The item ends up at index `to` of the resulting list: moving 0 to 2 in A, B, C, D gives B, C,
  // A, D.
  items_.insert(items_.begin() + to, it);
}

int TStringList::IndexOf(std::wstring_view s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(items_[static_cast<size_t>(i)].s, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfName(std::wstring_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const String& s = items_[static_cast<size_t>(i)].s;
    size_t p = s.find(NameValueSeparator);
    // Lines without a separator are skipped, and the name ends at the first one. The scan is
    // linear even in a sorted list, whose order is by whole line.
    if (p != String::npos && CompareStrings(std::wstring_view(s).substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].obj == obj) return i;
  return -1;
}

void TStringList::Sort() {
  // Equal strings keep their relative order. The sorted flag is not changed, so later additions to
  // an unsorted list still append.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
  // Sort a permutation so the callback sees the list as it is.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  // Each entry of the permutation is an old index: 2, 0, 1 puts the third item first.
  for (int i : order) sorted.push_back(items_[static_cast<size_t>(i)]);
  items_.swap(sorted);
}

void TStringList::SetSorted(bool value) {
  // Turning the flag off leaves the items in their current order.
  if (value && !sorted_) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  // The new comparison may order the items differently, and Find would miss entries if they were
  // not sorted again.
  if (sorted_) Sort();
}

String TStringList::Names(int index) const {
  const String& s = Get(index);
  size_t p = s.find(NameValueSeparator);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStringList::ValueFromIndex(int index) const {
  const String& s = Get(index);
  size_t p = s.find(NameValueSeparator);
  // The first separator splits the line, so "a=b=c" has the value "b=c".
  return p == String::npos ? String() : s.substr(p + 1);
}

String TStringList::Values(std::wstring_view name) const {
  int i = IndexOfName(name);
  // A missing name and a name with nothing after its separator both give an empty string.
  return i < 0 ? String() : ValueFromIndex(i);
}

void TStringList::SetValue(std::wstring_view name, const String& value) {
  int i = IndexOfName(name);
  String line = String(name) + NameValueSeparator + value;
  if (value.empty()) {
    // Setting an empty value removes the line, or does nothing when the name is absent.
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(line);
  } else if (sorted_) {
    // Put refuses sorted lists, so the line is removed and added again at its proper place; the
    // new entry carries no object.
    Delete(i);
    Add(line);
  } else {
    Put(i, line);
  }
}

String TStringList::DelimitedText() const {
  String out;
  for (int i = 0; i < Count(); ++i) {
    const String& s = items_[static_cast<size_t>(i)].s;
    // A lone empty item is written as a pair of quotes, since empty output would read back as no
    // items at all.
    bool quote = s.empty() && Count() == 1;
    if (!StrictDelimiter)
      for (wchar_t c : s)
        if (c <= L' ' || c == Delimiter || c == QuoteChar) quote = true;
    if (StrictDelimiter && (s.find(Delimiter) != String::npos || s.find(QuoteChar) != String::npos)) quote = true;
    if (i) out += Delimiter;
    if (quote) {
      out += QuoteChar;
      for (wchar_t c : s) {
        // A quote inside a quoted item is doubled, so c"d becomes "c""d".
        if (c == QuoteChar) out += QuoteChar;
        out += c;
      }
      out += QuoteChar;
    } else {
      out += s;
    }
  }
  return out;
}

void TStringList::SetDelimitedText(std::wstring_view text) {
  Clear();
  size_t i = 0, n = text.size();
  auto skipBlanks = [&] {
    // Blanks around items are dropped, except in strict mode, where they belong to the text.
    if (!StrictDelimiter)
      while (i < n && text[i] > 0 && text[i] <= L' ') ++i;
  };
  skipBlanks();
  while (i < n) {
    String item;
    if (text[i] == QuoteChar) {
      ++i;
      while (i < n) {
        if (text[i] == QuoteChar) {
          // Two quotes in a row stand for one literal quote; a single one closes the item.
          // Delimiters met before that are ordinary text.
          if (i + 1 < n && text[i + 1] == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      // Text after a closing quote up to the next separator belongs to the item.
      while (i < n && text[i] != Delimiter && (StrictDelimiter || text[i] > L' ')) item += text[i++];
    } else {
      while (i < n && text[i] != Delimiter && (StrictDelimiter || text[i] > L' ')) item += text[i++];
    }
    Add(item);
    // Outside strict mode a blank also ends an unquoted item, so "a b" gives two items without a
    // delimiter between them.
    skipBlanks();
    if (i < n && text[i] == Delimiter) {
      ++i;
      skipBlanks();
      // A delimiter at the very end announces one more, empty item: "a," gives "a" and "".
      if (i >= n) Add(String());
    }
  }
}

String TStringList::CommaText() const {
  TStringList copy;
  // The temporary list has the default comma, double quote and non-strict settings, and does not
  // own the object pointers copied into it.
  copy.items_ = items_;
  String r = copy.DelimitedText();
  copy.items_.clear();
  return r;
}

void TStringList::SetCommaText(std::wstring_view text) {
  // SetDelimitedText takes its settings from the fields, so the list's own are saved here and put
  // back after the parse.
  wchar_t d = Delimiter, q = QuoteChar;
  bool strict = StrictDelimiter;
  Delimiter = L',';
  QuoteChar = L'"';
  StrictDelimiter = false;
  SetDelimitedText(text);
  Delimiter = d;
  QuoteChar = q;
  StrictDelimiter = strict;
}

String TStringList::Text() const {
  String out;
  for (const auto& it : items_) {
    out += it.s;
    // The last line gets a break too, so one empty item gives CR LF while an empty list gives an
    // empty string.
    out += L"\r\n";
  }
  return out;
}

void TStringList::SetText(std::wstring_view text) {
  Clear();
  size_t i = 0, n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != L'\r' && text[i] != L'\n') ++i;
    Add(String(text.substr(start, i - start)));
    // CR followed by LF is consumed as one break. A break at the end of the text adds no extra
    // item, which lets the output of Text read back with the same count in an unsorted list whose
    // items contain no breaks.
    if (i < n && text[i] == L'\r') ++i;
    if (i < n && text[i] == L'\n') ++i;
  }
}
