// "Find updates..." of Kov.exe against a server the test starts on the
// loopback interface, named to the program through its settings.
#include <map>
#include <memory>

#include "KovDriver.h"
#include "foundation/TinyHttpServer.h"

namespace {

using namespace e2e;
using httptest::Response;
using httptest::TinyHttpServer;

// The text of a window of another process (the system carries it across).
String WindowText(HWND w) {
  wchar_t text[4096] = {};
  DWORD_PTR r = 0;
  SendMessageTimeoutW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kTimeout, &r);
  return text;
}

struct TUpdateCase {
  const char* Name;
  std::string Stable;    // the stable version file served
  bool Found;            // the version panel replaced the retrieval panel
  const wchar_t* Shown;  // in the change list, or in the error memo when not found
  std::vector<String> Hidden;  // not in the change list
  bool Download;         // Download enabled
};

void PrintTo(const TUpdateCase& c, std::ostream* os) { *os << c.Name; }

class KovUpdates : public KovSession, public ::testing::WithParamInterface<TUpdateCase> {
 protected:
  void TearDown() override {
    KovSession::TearDown();
    server_.reset();
  }
  std::unique_ptr<TinyHttpServer> server_;
};

TEST_P(KovUpdates, FindUpdatesAsksTheSetServerAndShowsItsAnswer) {
  const TUpdateCase& c = GetParam();
  std::map<std::string, TinyHttpServer::Pieces> routes;
  // The language suffix follows the program's version block; both spellings
  // of English are served.
  for (const char* lang : {".enu", ".en"}) {
    routes["/updates/KovStableVersionInfo" + std::string(lang)] = {Response("200 OK", c.Stable)};
    routes["/updates/KovBetaVersionInfo" + std::string(lang)] = {Response("200 OK", "0.0.0.1\r\n")};
  }
  server_ = std::make_unique<TinyHttpServer>(routes);
  WriteAll(IniFile(), "[\\Updates\\]\r\nTestBaseAddress=" + StringToUtf8(server_->Url("")) + "\r\n");
  Start();
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  Command(main, TCommand::HelpFindUpdates1);
  HWND dialog = WaitForForm(L"Kov version checking");
  ASSERT_NE(dialog, nullptr);
  // Both files are asked for, as the update checker.
  ASSERT_TRUE(WaitUntil([&] { return server_->requests >= 2; })) << server_->requests;
  EXPECT_NE(server_->lastRequest.find("Kov update checker"), std::string::npos) << server_->lastRequest;
  // The answer's panel shows only after the second request is answered and
  // evaluated, which the request count above does not wait for.
  HWND changes = nullptr, error = nullptr;
  WaitUntil([&] {
    changes = ChildWindow(dialog, L"RichEdit");
    error = ChildWindow(dialog, L"Memo");
    return (c.Found ? changes : error) != nullptr;
  });
  HWND download = ChildWindow(dialog, L"Button", L"&Download");
  ASSERT_NE(download, nullptr);
  if (c.Found) {
    ASSERT_NE(changes, nullptr);
    String text;
    EXPECT_TRUE(WaitUntil([&] { return (text = WindowText(changes)).find(c.Shown) != String::npos; })) << StringToUtf8(text);
    for (const String& hidden : c.Hidden) EXPECT_EQ(text.find(hidden), String::npos) << StringToUtf8(text);
  } else {
    ASSERT_NE(error, nullptr);
    String text;
    EXPECT_TRUE(WaitUntil([&] { return (text = WindowText(error)).find(c.Shown) != String::npos; })) << StringToUtf8(text);
  }
  // Download is enabled with the answer, which the text above shows.
  EXPECT_TRUE(WaitUntil([&] { return (IsWindowEnabled(download) != FALSE) == c.Download; })) << c.Name;
  EXPECT_EQ(IsWindowEnabled(download) != FALSE, c.Download);
  SaveScreenshot((L"updates-" + Utf8ToString(c.Name)).c_str());
  Click(ChildWindow(dialog, L"Button", L"&Close"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
  CloseAndExpectExitCode0(main);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KovUpdates,
    ::testing::Values(
        // A newer version: its changes without the bullet marks, Download on.
        TUpdateCase{"newer", "99.0.0.0\r\nKov 99\r\nfinal\r\nhttps://127.0.0.1/kov.zip\r\n\r\n* First change\r\n- Detail\r\n",
                    true, L"First change", {L"* First change", L"- Detail", L"kov.zip", L"99.0.0.0"}, true},
        // The same or an older version: nothing to get.
        TUpdateCase{"older", "0.0.0.1\r\nKov\r\nfinal\r\nhttps://127.0.0.1/kov.zip\r\n\r\n* Old change\r\n", true,
                    L"No new version available!", {L"Old change"}, false},
        // Not a version of four numbers: the error is shown.
        TUpdateCase{"broken", "1.2\r\n\r\n", false, L"is not a version of four numbers", {}, false}),
    [](const ::testing::TestParamInfo<TUpdateCase>& info) { return std::string(info.param.Name); });

}  // namespace
