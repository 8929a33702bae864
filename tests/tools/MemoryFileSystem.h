/*
 * Implements TToolFileSystem on a map from upper-case name to a shared byte string, so a test can
 * set up files, run a tool and inspect what it left. Lookups turn names into keys first, and
 * opened streams work directly on the shared bytes, so a write shows at once under each linked
 * name. Tests choose failures through the public fields before the call and read the counters and
 * lists after it.
 */
#pragma once
// Files in memory for the file tools' tests: names in any letter case,
// hard links (two names, one file), files a document holds for writing,
// and a record of renames and deletions.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"
#include "tools/XmFileTools.h"

namespace toolstest {

// An open stream shares ownership of its bytes, so deleting or renaming the name leaves that
// stream usable.
class TMemoryFileSystem : public TToolFileSystem {
 public:
  using TData = std::shared_ptr<std::string>;

  // Puts a new string under the name, so a name linked earlier keeps the old bytes; Create empties
  // the shared string instead.
  void Add(const String& name, const std::string& bytes) { files_[Key(name)] = std::make_shared<std::string>(bytes); }
  void Link(const String& existing, const String& link) { files_[Key(link)] = files_.at(Key(existing)); }
  void AddFolder(const String& folder) { folders_.insert(Key(folder)); }
  bool Has(const String& name) const { return files_.count(Key(name)) != 0; }
  std::string Bytes(const String& name) const { return *files_.at(Key(name)); }
  size_t FileCount() const { return files_.size(); }
  std::vector<String> Names() const {
    std::vector<String> v;
    for (const auto& f : files_) v.push_back(f.first);
    return v;
  }

  bool FileExists(const String& name) override { return AllNamesTaken || files_.count(Key(name)) != 0; }
  bool FolderExists(const String& folder) override {
    // Only the query loses its trailing backslashes, so a folder must be added without them to be
    // found.
    String f = Key(folder);
    while (!f.empty() && f.back() == L'\\') f.pop_back();
    return folders_.count(f) != 0;
  }
  bool SameFile(const String& a, const String& b) override {
    auto ia = files_.find(Key(a)), ib = files_.find(Key(b));
    // Linked names hold the same pointer; equal contents in two strings do not make one file.
    if (ia != files_.end() && ib != files_.end()) return ia->second == ib->second;
    return Key(a) == Key(b);
  }
  bool IsValidFileName(const String& name) override { return name.find_first_of(L"?*<>|\"") == String::npos; }
  std::unique_ptr<TStream> OpenRead(const String& name, bool shareWrite) override {
    ++Opens;
    // Opens is already raised here, so a refused open counts too.
    if (!shareWrite && HeldForWriting.count(Key(name))) throw EFOpenError(L"in use: " + name);
    return std::make_unique<TFileStreamInMemory>(Find(name), false);
  }
  std::unique_ptr<TStream> OpenReadWrite(const String& name) override {
    ++Opens;
    if (HeldForWriting.count(Key(name))) throw EFOpenError(L"in use: " + name);
    return std::make_unique<TFileStreamInMemory>(Find(name), true, WriteLimit);
  }
  std::unique_ptr<TStream> Create(const String& name) override {
    if (CreateFails.count(Key(name))) throw EFCreateError(L"cannot create " + name);
    auto& data = files_[Key(name)];
    if (!data) data = std::make_shared<std::string>();
    // Empties the string in place, which empties the file under its linked names as well.
    data->clear();
    Created.push_back(name);
    return std::make_unique<TFileStreamInMemory>(data, true, WriteLimit);
  }
  void Rename(const String& from, const String& to) override {
    // Holding the bytes across the erase keeps them alive, and erasing first lets a rename that
    // changes only letter case work, since both keys are then equal.
    TData d = Find(from);
    files_.erase(Key(from));
    files_[Key(to)] = d;
    Renamed.push_back({from, to});
  }
  void Delete(const String& name) override {
    // Called for its exception when the name is absent, so a failed deletion is not recorded.
    Find(name);
    files_.erase(Key(name));
    Deleted.push_back(name);
  }

  std::set<String> HeldForWriting;  // keys (upper case)
  std::set<String> CreateFails;
  bool AllNamesTaken = false;
  int64_t WriteLimit = INT64_MAX;  // bytes a stream may write (a full disk)
  int Opens = 0;
  std::vector<String> Created, Deleted;
  std::vector<std::pair<String, String>> Renamed;

  static String Key(const String& name) { return UpperCase(name); }

 private:
  class TFileStreamInMemory : public TStream {
   public:
    TFileStreamInMemory(TData data, bool writable, int64_t limit = INT64_MAX)
        : data_(std::move(data)), writable_(writable), limit_(limit) {}
    int32_t Read(void* buffer, int32_t count) override {
      // A position beyond the end gives a negative remainder, which the clamp turns into a read of
      // 0 bytes.
      const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(data_->size()) - pos_, 0, count);
      if (n > 0) std::memcpy(buffer, data_->data() + pos_, static_cast<size_t>(n));
      pos_ += n;
      return static_cast<int32_t>(n);
    }
    int32_t Write(const void* buffer, int32_t count) override {
      if (!writable_) throw EWriteError(L"read only");
      // The limit counts per stream: with a limit of 10 and 8 written, a request for 5 stores 2
      // and returns 2, and the next returns 0.
      const int64_t n = std::min<int64_t>(count, limit_ - written_);
      if (n <= 0) return 0;
      // Writing after a seek past the end fills the gap with zeros.
      if (pos_ + n > static_cast<int64_t>(data_->size())) data_->resize(static_cast<size_t>(pos_ + n));
      std::memcpy(data_->data() + pos_, buffer, static_cast<size_t>(n));
      pos_ += n;
      written_ += n;
      return static_cast<int32_t>(n);
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
      pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : static_cast<int64_t>(data_->size()) + offset;
      return pos_;
    }
    void SetSize(int64_t size) override {
      if (!writable_) throw EWriteError(L"read only");
      data_->resize(static_cast<size_t>(size));
    }

   private:
    TData data_;
    bool writable_;
    int64_t limit_;
    int64_t written_ = 0;
    int64_t pos_ = 0;
  };

  TData Find(const String& name) {
    auto it = files_.find(Key(name));
    if (it == files_.end()) throw EFOpenError(L"no file " + name);
    return it->second;
  }
  std::map<String, TData> files_;
  std::set<String> folders_;
};

}  // namespace toolstest
