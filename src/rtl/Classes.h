#pragma once
// Streams and string lists.
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/SysUtils.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Alignment of text in its box, and the reading order of a control; portable
// so that the models of controls can use them.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
using enum TBiDiMode;

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

// A sequence of bytes with a 64-bit position and size. Read and Write move
// as many bytes as they can and return the count; ReadBuffer and WriteBuffer
// fail with EReadError / EWriteError on a short transfer.
class TStream : public TObject {
 public:
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t newSize);

  int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soBeginning); }

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from the position of `source`; 0 copies the whole
  // of `source` from its start. Returns the number copied.
  int64_t CopyFrom(TStream* source, int64_t count);
};

// A stream in one growable block of memory.
class TMemoryStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t newSize) override;
  void Clear();

  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

// A list of strings, each with an optional object pointer (not owned unless
// OwnsObjects). Sorted lists keep their order on Add and find with a binary
// search; the comparison is case-insensitive unless CaseSensitive.
class TStringList : public TObject {
 public:
  ~TStringList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  const String& Get(int index) const;
  void Put(int index, const String& s);
  TObject* GetObject(int index) const;
  void PutObject(int index, TObject* obj);
  const String& operator[](int index) const { return Get(index); }

  int Add(const String& s) { return AddObject(s, nullptr); }
  int AddObject(const String& s, TObject* obj);
  void Insert(int index, const String& s) { InsertObject(index, s, nullptr); }
  void InsertObject(int index, const String& s, TObject* obj);
  void Delete(int index);
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);

  int IndexOf(std::wstring_view s) const;
  int IndexOfName(std::wstring_view name) const;
  int IndexOfObject(const TObject* obj) const;
  // Binary search of a sorted list: true when found; `index` is the place of
  // the match or where the string would be inserted.
  bool Find(std::wstring_view s, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  TDuplicates Duplicates = dupIgnore;
  bool OwnsObjects = false;

  // "Name=Value" access.
  String Names(int index) const;
  String ValueFromIndex(int index) const;
  String Values(std::wstring_view name) const;
  void SetValue(std::wstring_view name, const String& value);
  wchar_t NameValueSeparator = L'=';

  // Delimited text: items separated by Delimiter, quoted with QuoteChar
  // where they contain blanks, delimiters or quotes (unless StrictDelimiter,
  // which splits only at the delimiter).
  wchar_t Delimiter = L',';
  wchar_t QuoteChar = L'"';
  bool StrictDelimiter = false;
  String DelimitedText() const;
  void SetDelimitedText(std::wstring_view text);
  String CommaText() const;
  void SetCommaText(std::wstring_view text);

  // Lines separated by CR LF (reading accepts CR LF, LF or CR).
  String Text() const;
  void SetText(std::wstring_view text);

  int CompareStrings(std::wstring_view a, std::wstring_view b) const;

 private:
  struct Item {
    String s;
    TObject* obj;
  };
  void CheckIndex(int index) const;
  void FreeObject(TObject* obj);
  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
};
