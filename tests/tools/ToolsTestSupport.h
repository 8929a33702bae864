#pragma once
// Shared fixtures of the tools' tests: documents with unreadable parts and
// refusable locks, a scripted progress handler, temporary files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/XmProgress.h"
#include "tools/XmExportView.h"

namespace toolstest {

// A document view over its own memory stream.
class TTestView : public TPlainExportView {
 public:
  explicit TTestView(const std::string& bytes = std::string()) : TPlainExportView(&data) {
    if (!bytes.empty()) data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    data.SetPosition(0);
  }
  bool LockAll(bool forWrite) override {
    ++Locks;
    LastLockForWrite = forWrite;
    return Grant;
  }
  void Unlock() override { ++Unlocks; }
  std::vector<TSection> UnreadableSections(int64_t start, int64_t count) override {
    std::vector<TSection> r;
    for (const auto& h : Holes) {
      const int64_t s = std::max(h.Start, start), e = std::min(h.Start + h.Length, start + count);
      if (s < e) r.push_back({s, e - s});
    }
    return r;
  }
  int64_t MaxSize() override { return Max; }
  void BeginUpdate() override { ++Updates; }
  void EndUpdate() override { --Updates; }
  std::string Bytes() {
    return std::string(reinterpret_cast<const char*>(data.Memory()), static_cast<size_t>(data.GetSize()));
  }
  // Sections that cannot be read, their bytes junk (what a device leaves in
  // a buffer where it could not read).
  void SetUnreadable(std::vector<TSection> holes) {
    Holes = std::move(holes);
    for (const auto& h : Holes)
      for (int64_t i = h.Start; i < h.Start + h.Length; ++i) data.Memory()[i] = 0xEE;
  }

  TMemoryStream data;
  std::vector<TSection> Holes;
  bool Grant = true;
  bool LastLockForWrite = false;
  int Locks = 0, Unlocks = 0, Updates = 0;
  int64_t Max = INT64_MAX;
};

// Cancels at the given update (counting the position-only updates).
class TScriptedProgress : public TProgressHandler {
 public:
  void InitProgressUI(const String& caption, const String&, int64_t min, int64_t max, bool) override {
    Caption = caption;
    Min = min;
    Max = max;
    ++Opens;
  }
  int UpdateProgressUI(const String&, const String&, int64_t, int64_t, int64_t, bool) override { return prContinue; }
  int UpdateProgressUI(const String&, const String&, int64_t, bool) override {
    ++Updates;
    return CancelAt && Updates >= CancelAt ? prCancelled : prContinue;
  }
  void CloseProgressUI() override { ++Closes; }
  String Caption;
  int64_t Min = -1, Max = -1;
  int Opens = 0, Updates = 0, Closes = 0, CancelAt = 0;
};

class TProgressScope {
 public:
  explicit TProgressScope(TProgressHandler* h) { SetProgressHandler(h); }
  ~TProgressScope() { SetProgressHandler(nullptr); }
};

inline std::string StreamText(TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
}

inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (auto& c : s) c = static_cast<char>((x = x * 1664525 + 1013904223) >> 24);
  return s;
}

inline std::string Narrow(const String& s) { return StringToUtf8(s); }

}  // namespace toolstest
