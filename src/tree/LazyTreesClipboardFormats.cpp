/*
 * Keeps one table of renderable formats for the whole process, lets each tree choose names from
 * it, and packs and unpacks the memory blocks that trees exchange. RegisterTreeFormats fills the
 * table, TClipboardFormats::Add checks names against it through FindFormat, and EnumerateFormats
 * yields lists of the kind MatchFormat and TFormatEtcCursor work on. The table and the set of live
 * trees are function-local statics, each guarded by its own mutex. Formats have to be registered
 * before a tree chooses names, because Add drops a name the table does not hold.
 */
#include "tree/LazyTreesClipboardFormats.h"

#include "rtl/ResStr.h"
#include "tree/TreeStrings.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <unordered_set>

namespace {

struct TRegistry {
  std::mutex Lock;
  std::vector<TClipboardFormatListEntry> Entries;
};
TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// Compares character by character after towlower, so strings of different length differ at once
// and no locale collation takes part.
bool SameText(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

struct TLiveTrees {
  std::mutex Lock;
  std::unordered_set<const void*> Trees;
};
TLiveTrees& LiveTrees() {
  static TLiveTrees l;
  return l;
}

}  // namespace

void TClipboardFormatList::Add(const String& description, TLazyTreeClass treeClass, uint32_t priority,
                               const TTreeFormatEtc& formatEtc) {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  r.Entries.push_back({description, treeClass, priority, formatEtc});
  // The stable sort keeps entries of equal priority in the order they were added. EnumerateFormats
  // lists from the low priority numbers up, while FindFormat starts from the high ones.
  std::stable_sort(r.Entries.begin(), r.Entries.end(),
                   [](const auto& a, const auto& b) { return a.Priority < b.Priority; });
}

void TClipboardFormatList::Clear() {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  r.Entries.clear();
}

size_t TClipboardFormatList::Count() {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  return r.Entries.size();
}

// A null `allowed` lets every name through, whereas an empty vector lets none through and gives an
// empty result. The order comes from the table, not from `allowed`.
std::vector<TTreeFormatEtc> TClipboardFormatList::EnumerateFormats(TLazyTreeClass treeClass,
                                                                   const std::vector<String>* allowed) {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  std::vector<TTreeFormatEtc> result;
  for (const auto& e : r.Entries) {
    if (!TreeClassInheritsFrom(treeClass, e.TreeClass)) continue;
    if (allowed && std::none_of(allowed->begin(), allowed->end(),
                                [&](const String& n) { return SameText(n, e.Description); }))
      continue;
    result.push_back(e.FormatEtc);
  }
  return result;
}

bool TClipboardFormatList::FindFormat(const String& description, TLazyTreeClass& treeClass, uint16_t& format) {
  auto& r = Registry();
  std::lock_guard lock(r.Lock);
  // With two entries of the same name the one with the higher priority number is found first, and
  // at equal priority the one added later. The out parameters stay untouched when nothing matches.
  for (auto it = r.Entries.rbegin(); it != r.Entries.rend(); ++it) {
    if (SameText(it->Description, description)) {
      treeClass = it->TreeClass;
      format = it->FormatEtc.Format;
      return true;
    }
  }
  return false;
}

String StandardClipboardFormatName(uint32_t format) {
  static const wchar_t* const names[] = {
      L"Plain text",    L"Windows bitmap",     L"Windows metafile",        L"Symbolic link", L"Data interchange format",
      L"Tiff image",    L"OEM text",           L"DIB image",               L"Palette data",  L"Pen data",
      L"Riff audio data", L"Wav audio data",   L"Unicode text",            L"Enhanced metafile image",
      L"File name(s)",  L"Locale descriptor",  L"DIB image V5"};
  // The table starts at format 1, so format 13 reads names[12], "Unicode text", and 17 reads the
  // last entry. The range test has to come before the subtraction, as 0 would wrap around.
  if (format < 1 || format > 17) return String();
  return names[format - 1];
}

const TTreeFormatNumbers& RegisterTreeFormats(const std::function<uint16_t(const String&)>& registerName) {
  static TTreeFormatNumbers numbers;
  static std::once_flag once;
  // Once the body has completed, later calls return the same numbers and do not use their
  // `registerName`. Emptying the table with TClipboardFormatList::Clear therefore does not make a
  // later call fill it again.
  std::call_once(once, [&] {
    auto add = [&](const wchar_t* name, TLazyTreeClass cls, uint32_t priority) {
      uint16_t n = registerName(name);
      TTreeFormatEtc fe;
      fe.Format = n;
      TClipboardFormatList::Add(name, cls, priority, fe);
      return n;
    };
    numbers.VirtualTree = add(CFSTR_VIRTUALTREE, ltcBaseTree, 50);
    numbers.HTML = add(CFSTR_HTML, ltcStringTree, 80);
    numbers.RTFNoObjs = add(CFSTR_RTFNOOBJS, ltcStringTree, 84);
    numbers.RTF = add(CFSTR_RTF, ltcStringTree, 85);
    numbers.CSV = add(CFSTR_CSV, ltcStringTree, 90);
    TTreeFormatEtc unicodeText;
    unicodeText.Format = 13;
    TClipboardFormatList::Add(L"Unicode text", ltcStringTree, 95, unicodeText);
    TTreeFormatEtc text;
    text.Format = 1;
    TClipboardFormatList::Add(L"Plain text", ltcStringTree, 100, text);
    // The reference format gets a number but no table entry, so FindFormat does not find it and a
    // tree cannot choose it by name.
    numbers.Reference = registerName(CFSTR_VTREFERENCE);
  });
  return numbers;
}

int TClipboardFormats::Add(const String& name) {
  TLazyTreeClass cls;
  uint16_t format;
  // The class test follows the lookup because `cls` is set by FindFormat only on success. A base
  // tree asking for "CSV" gets -1, since that entry belongs to ltcStringTree.
  if (!TClipboardFormatList::FindFormat(name, cls, format) || !TreeClassInheritsFrom(owner_, cls)) return -1;
  // Sorted and free of duplicates in any case, as names are matched.
  auto it = std::lower_bound(names_.begin(), names_.end(), name,
                             [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  // lower_bound gives the first name not less than the new one, so a duplicate can only stand
  // right there. A name already present keeps its spelling, and its existing index is returned.
  if (it == names_.end() || !SameText(*it, name)) it = names_.insert(it, name);
  return static_cast<int>(it - names_.begin());
}

void TClipboardFormats::Insert(int /*index*/, const String& name) {
  // A sorted list has one place for each name: the index cannot be kept.
  Add(name);
}

void TClipboardFormats::Assign(const std::vector<String>& names) {
  names_.clear();
  for (const String& n : names) Add(n);
}

// Looks on after a mismatch, because a later entry of the same format may still fit. Without a
// full match the answer describes the last entry with that format number. Tymed is a bit mask: an
// offer of 5 satisfies a request for 4.
TFormatMatch MatchFormat(const std::vector<TTreeFormatEtc>& offered, const TTreeFormatEtc& asked) {
  TFormatMatch result = TFormatMatch::fmBadFormat;
  for (const TTreeFormatEtc& f : offered) {
    if (f.Format != asked.Format) continue;
    if ((f.Tymed & asked.Tymed) == 0)
      result = TFormatMatch::fmBadTymed;
    else if (f.Aspect != asked.Aspect)
      result = TFormatMatch::fmBadAspect;
    else if (f.Index != asked.Index)
      result = TFormatMatch::fmBadIndex;
    else
      return TFormatMatch::fmOK;
  }
  return result;
}

// With five formats and the cursor at 3, asking for four delivers two, moves the cursor to 5 and
// returns false.
bool TFormatEtcCursor::Next(uint32_t count, std::vector<TTreeFormatEtc>& out) {
  out.clear();
  size_t remaining = index_ < formats_.size() ? formats_.size() - index_ : 0;
  size_t n = std::min<size_t>(count, remaining);
  out.assign(formats_.begin() + index_, formats_.begin() + index_ + n);
  index_ += n;
  return n == count;
}

// Unlike Next, a request that goes too far leaves the cursor where it is.
bool TFormatEtcCursor::Skip(uint32_t count) {
  size_t remaining = index_ < formats_.size() ? formats_.size() - index_ : 0;
  if (remaining < count) return false;
  index_ += count;
  return true;
}

void WriteTreeReference(uint8_t* block16, uint32_t process, const void* tree) {
  std::memset(block16, 0, 16);
  std::memcpy(block16, &process, 4);
  // Widening to 64 bits first gives the block the same layout in a 32-bit process: bytes 0 to 3
  // the process, 4 to 7 zero, 8 to 15 the address.
  uint64_t address = reinterpret_cast<uintptr_t>(tree);
  std::memcpy(block16 + 8, &address, 8);
}

bool ReadTreeReference(const uint8_t* block, size_t size, TTreeReference& out) {
  if (!block || size < 16) return false;
  std::memcpy(&out.Process, block, 4);
  std::memcpy(&out.Tree, block + 8, 8);
  return true;
}

void RegisterLiveTree(const void* tree) {
  auto& l = LiveTrees();
  std::lock_guard lock(l.Lock);
  l.Trees.insert(tree);
}

void UnregisterLiveTree(const void* tree) {
  auto& l = LiveTrees();
  std::lock_guard lock(l.Lock);
  l.Trees.erase(tree);
}

bool IsLiveTree(const void* tree) {
  auto& l = LiveTrees();
  std::lock_guard lock(l.Lock);
  return l.Trees.count(tree) != 0;
}

// The address from the block is merely compared with the registered ones and is not dereferenced
// here. The process is checked first, because an address from another process could equal that of
// a tree in this one.
void* TreeOfReference(const uint8_t* block, size_t size, uint32_t ownProcess) {
  TTreeReference ref;
  if (!ReadTreeReference(block, size, ref) || ref.Process != ownProcess) return nullptr;
  void* tree = reinterpret_cast<void*>(static_cast<uintptr_t>(ref.Tree));
  return IsLiveTree(tree) ? tree : nullptr;
}

bool NodeDataOfBlock(const uint8_t* block, size_t size, const uint8_t*& data, size_t& length) {
  data = nullptr;
  length = 0;
  if (!block || size < 4) return false;
  uint32_t n;
  std::memcpy(&n, block, 4);
  data = block + 4;
  // The length field is a claim of the block: 100 in a block of 20 bytes gives 16. A block of
  // exactly four bytes succeeds with length 0.
  length = std::min<size_t>(n, size - 4);
  return true;
}

int32_t TOLEMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ >= static_cast<int64_t>(size_)) return 0;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(size_) - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return static_cast<int32_t>(n);
}

int32_t TOLEMemoryStream::Write(const void*, int32_t) { throw EStreamError(LoadStr(SCantWriteResourceStreamError)); }

void TOLEMemoryStream::SetSize(int64_t) { throw EStreamError(LoadStr(SCantWriteResourceStreamError)); }

int64_t TOLEMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : static_cast<int64_t>(size_);
  // A move before the start stops at 0: from position 10 an offset of -30 gives 0. Positions
  // beyond the end are accepted, and Read then returns 0.
  const int64_t pos = (offset < 0 && base < -offset) ? 0 : base + offset;
  position_ = pos;
  return position_;
}
