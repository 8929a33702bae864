#pragma once
// The clipboard formats trees exchange: the process-wide registry of
// formats per tree class, a tree's chosen list of format names, and the
// matching and enumeration rules of its data objects. Portable: format
// numbers come from whoever registers the names (the window part asks
// RegisterClipboardFormatW).
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

// The tree classes that render formats; a string tree also renders what a
// base tree does.
enum class TLazyTreeClass : uint8_t { ltcBaseTree, ltcStringTree };
using enum TLazyTreeClass;
inline bool TreeClassInheritsFrom(TLazyTreeClass tree, TLazyTreeClass ancestor) {
  return ancestor == ltcBaseTree || ancestor == tree;
}

// FORMATETC without a target device. Aspect 1 is DVASPECT_CONTENT, Tymed 1
// TYMED_HGLOBAL, 4 TYMED_ISTREAM.
struct TTreeFormatEtc {
  uint16_t Format = 0;
  uint32_t Aspect = 1;
  int32_t Index = -1;
  uint32_t Tymed = 1;
  bool operator==(const TTreeFormatEtc&) const = default;
};

struct TClipboardFormatListEntry {
  String Description;
  TLazyTreeClass TreeClass = ltcBaseTree;
  uint32_t Priority = 0;
  TTreeFormatEtc FormatEtc;
};

class TClipboardFormatList {
 public:
  // Appends an entry; the list stays ordered by priority.
  static void Add(const String& description, TLazyTreeClass treeClass, uint32_t priority,
                  const TTreeFormatEtc& formatEtc);
  static void Clear();
  static size_t Count();
  // In priority order: every format a tree of `treeClass` can render whose
  // name is in `allowed` (all of them when allowed is null).
  static std::vector<TTreeFormatEtc> EnumerateFormats(TLazyTreeClass treeClass,
                                                      const std::vector<String>* allowed = nullptr);
  // The entry named `description` (any case), searched from the last one.
  static bool FindFormat(const String& description, TLazyTreeClass& treeClass, uint16_t& format);
};

// The names of the standard formats 1..17 (empty for others).
String StandardClipboardFormatName(uint32_t format);

// The names trees register, and the reference format every data object
// answers.
inline constexpr wchar_t CFSTR_VIRTUALTREE[] = L"Virtual Tree Data";
inline constexpr wchar_t CFSTR_VTREFERENCE[] = L"Virtual Tree Reference";
inline constexpr wchar_t CFSTR_HTML[] = L"HTML Format";
inline constexpr wchar_t CFSTR_RTF[] = L"Rich Text Format";
inline constexpr wchar_t CFSTR_RTFNOOBJS[] = L"Rich Text Format Without Objects";
inline constexpr wchar_t CFSTR_CSV[] = L"CSV";

// Registers the trees' formats once per process; `registerName` gives the
// number of a registered name. Returns the number of "Virtual Tree Data".
struct TTreeFormatNumbers {
  uint16_t VirtualTree = 0, Reference = 0, HTML = 0, RTF = 0, RTFNoObjs = 0, CSV = 0;
};
const TTreeFormatNumbers& RegisterTreeFormats(const std::function<uint16_t(const String&)>& registerName);

// The tree property ClipboardFormats: sorted names without duplicates,
// accepting only names the registry knows for the tree's class.
class TClipboardFormats {
 public:
  explicit TClipboardFormats(TLazyTreeClass owner) : owner_(owner) {}
  // The index of the name, or -1 when the tree's class cannot render it.
  int Add(const String& name);
  // As Add: an unknown name does nothing; a known one takes its sorted place.
  void Insert(int index, const String& name);
  void Clear() { names_.clear(); }
  void Assign(const std::vector<String>& names);
  const std::vector<String>& Names() const { return names_; }
  int Count() const { return static_cast<int>(names_.size()); }

 private:
  TLazyTreeClass owner_;
  std::vector<String> names_;
};

// The answer of QueryGetData for a format asked of a list of offered ones.
enum class TFormatMatch : uint8_t { fmOK, fmBadFormat, fmBadTymed, fmBadAspect, fmBadIndex };
TFormatMatch MatchFormat(const std::vector<TTreeFormatEtc>& offered, const TTreeFormatEtc& asked);

// The cursor of a format enumerator.
class TFormatEtcCursor {
 public:
  explicit TFormatEtcCursor(std::vector<TTreeFormatEtc> formats, size_t index = 0)
      : formats_(std::move(formats)), index_(index) {}
  // Up to `count` entries from the current one on; true when all were there.
  bool Next(uint32_t count, std::vector<TTreeFormatEtc>& out);
  // Advances only when `count` entries remain.
  bool Skip(uint32_t count);
  void Reset() { index_ = 0; }
  const std::vector<TTreeFormatEtc>& Formats() const { return formats_; }
  size_t Index() const { return index_; }

 private:
  std::vector<TTreeFormatEtc> formats_;
  size_t index_;
};

// The 16-byte "Virtual Tree Reference" block: process id, 4 bytes of zero,
// the tree's address.
struct TTreeReference {
  uint32_t Process = 0;
  uint64_t Tree = 0;
};
void WriteTreeReference(uint8_t* block16, uint32_t process, const void* tree);
// False for a block shorter than 16 bytes.
bool ReadTreeReference(const uint8_t* block, size_t size, TTreeReference& out);

// The process-wide list of live trees: a reference names a tree only when
// that tree is alive in this process, whatever a block claims.
void RegisterLiveTree(const void* tree);
void UnregisterLiveTree(const void* tree);
bool IsLiveTree(const void* tree);
// The live tree a block names, or null (another process, a dead or forged
// address, a short block).
void* TreeOfReference(const uint8_t* block, size_t size, uint32_t ownProcess);

// The bytes of a "Virtual Tree Data" HGLOBAL block after its 32-bit length,
// clamped to what the block holds.
bool NodeDataOfBlock(const uint8_t* block, size_t size, const uint8_t*& data, size_t& length);

// A read-only stream over memory it does not own (a locked clipboard
// block), so node data is read where it lies; the memory must outlive it.
class TOLEMemoryStream : public TStream {
 public:
  TOLEMemoryStream(const void* memory, size_t size) : memory_(static_cast<const uint8_t*>(memory)), size_(size) {}
  int32_t Read(void* buffer, int32_t count) override;
  // Both raise EStreamError: the memory is not the stream's to change.
  int32_t Write(const void* buffer, int32_t count) override;
  void SetSize(int64_t newSize) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* memory_;
  size_t size_;
  int64_t position_ = 0;
};
