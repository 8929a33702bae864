// Trees of two processes on one clipboard: nodes copied by another process
// paste with their captions, structure and user data, whether that process
// still serves its clipboard object or has flushed it and gone; and tree
// references forged by another process (our process id with a gone or
// made-up tree, a short block, a lying node-data length) do no harm.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <string>

#include "CaptionTree.h"
#include "ClipboardTreesFixture.h"
#include "TreeTestSupport.h"
#include "gui/GuiTestUtil.h"
#include "gui/RetriedStart.h"

using namespace guitest;

namespace {

// The peer program, started beside this one; it signals READY once its
// object is on the clipboard and stays until QUIT (mode "wait").
class TPeer {
 public:
  explicit TPeer(const std::wstring& args) {
    const std::wstring base = L"KovTreePeer" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++count_);
    readyName_ = base + L"Ready";
    quitName_ = base + L"Quit";
    ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName_.c_str());
    quit_ = CreateEventW(nullptr, TRUE, FALSE, quitName_.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe = self;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"tree_clipboard_peer.exe";
    process_ = StartRetried(L"\"" + exe + L"\" " + args + L" " + readyName_ + L" " + quitName_);
  }
  ~TPeer() {
    SetEvent(quit_);
    if (process_) {
      if (!PumpMessagesUntil([this] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }, 20000))
        TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
    CloseHandle(ready_);
    CloseHandle(quit_);
  }
  // True once the peer's object is on the clipboard (false when the peer
  // ended without it).
  bool Ready() {
    return process_ && PumpMessagesUntil(
                           [this] {
                             return WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0 ||
                                    WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
                           },
                           20000) &&
           WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0;
  }
  DWORD ProcessId() const { return process_ ? GetProcessId(process_) : 0; }
  // The exit code once the peer has ended (it is told to), or 0xDEAD.
  DWORD Finish() {
    SetEvent(quit_);
    if (!PumpMessagesUntil([this] { return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }, 20000))
      return 0xDEAD;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  static inline int count_ = 0;
  std::wstring readyName_, quitName_;
  HANDLE ready_ = nullptr, quit_ = nullptr, process_ = nullptr;
};

class TreeTwoProcesses : public TClipboardTrees<CaptionTree> {
 protected:
  void Fill() override {
    a_->Add(nullptr, 1, L"own");
    b_->Add(nullptr, 10, L"ten");
  }
  static std::wstring Hex(const void* p) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
  }
};

const wchar_t* const PeerNodes = L"7 peer \u00C4(8 child \u00DF),9 zeta";

TEST_F(TreeTwoProcesses, NodesCopiedByAnotherProcessPasteWithCaptionsStructureAndUserData) {
  // "wait": the peer's own data object answers across the processes;
  // "exit": what the peer flushed onto the clipboard before it ended.
  for (const wchar_t* mode : {L"wait", L"exit"}) {
    SCOPED_TRACE(testing::Message() << (mode[0] == L'w' ? "peer waits" : "peer gone"));
    TPeer peer(std::wstring(L"copy ") + mode);
    ASSERT_TRUE(peer.Ready());
    b_->SetFocusedNode(nullptr);
    ASSERT_TRUE(b_->PasteFromClipboard());
    EXPECT_EQ(b_->Shape(), String(L"10 ten,") + PeerNodes);
    EXPECT_EQ(CheckTreeInvariants(b_->Core()), "");
    // The pasted nodes are the target's own: they go with the target's rules.
    b_->Tree().DeleteNode(b_->Tree().RootNode()->FirstChild->NextSibling);
    EXPECT_EQ(b_->Shape(), L"10 ten,9 zeta");
    b_->Tree().DeleteNode(b_->Tree().RootNode()->LastChild);
    EXPECT_EQ(peer.Finish(), 0u);
  }
  EXPECT_EQ(a_->Shape(), L"1 own");
}

TEST_F(TreeTwoProcesses, ReferencesForgedByAnotherProcessAreRefusedCleanly) {
  // A tree of this process that has gone, whose address the peer names.
  auto* gone = new CaptionTree(nullptr);
  const std::wstring goneAddress = Hex(gone);
  delete gone;
  const std::wstring own = std::to_wstring(GetCurrentProcessId());
  struct Case {
    const char* what;
    std::wstring process, address, size, data;
    bool pasted;  // good node data still pastes, as a copy
  } cases[] = {
      {"a gone tree of this process", own, goneAddress, L"16", L"lying", false},
      {"a gone tree, good data", own, goneAddress, L"16", L"good", true},
      {"a made-up address", own, L"12345678", L"16", L"lying", false},
      {"a short block naming a live tree", own, Hex(a_), L"15", L"lying", false},
      {"the peer's own tree", L"self", L"self", L"16", L"lying", false},
      // A live tree named by another process is only a copy source: nothing
      // moves out of it, and the nodes come from the data.
      {"a live tree of this process", own, Hex(a_), L"16", L"good", true},
  };
  for (const wchar_t* mode : {L"wait", L"exit"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (mode[0] == L'w' ? ", peer waits" : ", peer gone"));
      TPeer peer(L"forge " + c.process + L" " + c.address + L" " + c.size + L" " + c.data + L" " + mode);
      ASSERT_TRUE(peer.Ready());
      b_->SetFocusedNode(nullptr);
      bool pasted = !c.pasted;
      EXPECT_NO_THROW(pasted = b_->PasteFromClipboard());
      EXPECT_EQ(pasted, c.pasted);
      EXPECT_EQ(b_->Shape(), c.pasted ? String(L"10 ten,") + PeerNodes : String(L"10 ten"));
      EXPECT_EQ(CheckTreeInvariants(b_->Core()), "");
      EXPECT_EQ(a_->Shape(), L"1 own");
      EXPECT_EQ(CheckTreeInvariants(a_->Core()), "");
      while (b_->Tree().RootNode()->ChildCount > 1) b_->Tree().DeleteNode(b_->Tree().RootNode()->LastChild);
      EXPECT_EQ(peer.Finish(), 0u);
    }
  }
}

}  // namespace
