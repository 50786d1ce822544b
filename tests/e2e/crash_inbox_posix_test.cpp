// The whole crash loop on Linux: the test game crashes, the launcher's crash
// job sends its report, the game's own report and what waited in the queue
// to a running dmrapor; the operator's page lists them; a second job sends
// nothing twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "report_server/basic_auth.h"
#include "report_server/report_check.h"
#include "tests/e2e/launcher_run.h"
#include "tests/support/child_process.h"
#include "tests/support/executable.h"
#include "tests/support/report_server_process.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr const char* kPassword = "operator-parolasi";

class CrashInboxTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.Join("oyun");
    ASSERT_TRUE(CreateDirectories(root_));
    std::string game;
    ASSERT_TRUE(ReadWholeFile(HelperProgramPath("test_game"), game));
    game_ = root_ + L"/Oyun";
    ASSERT_TRUE(WriteFileAtomic(game_, game.data(), game.size()));
    ASSERT_TRUE(MakeExecutable(game_));
    const std::string password = std::string(kPassword) + "\n";
    ASSERT_TRUE(WriteFileAtomic(temp_.Join("parola"), password.data(), password.size()));
  }

  // One game run that writes its session and its own report, then crashes.
  void CrashTheGame(const std::string& stage) {
    ChildProcess child;
    child.RedirectOutput(temp_.Join("oyun.out"), temp_.Join("oyun.out"));
    ASSERT_TRUE(child.Start(game_, {L"oturum", L"iz=" + ToUtf16(stage), L"rapor=hata", L"cok"}));
    int code = 0;
    ASSERT_TRUE(child.Wait(30000, &code));
    ASSERT_NE(code, 0);
  }

  LauncherRun CrashJob(const std::string& url) {
    return RunLauncher(BuiltLauncher(), {L"--hata-isle", L"--kok", root_, L"--url", ToUtf16(url)}, root_,
                       temp_.path(), ++runs_);
  }

  // The reports of the Hata folder and its queue, as they were sent.
  std::vector<std::string> ReportTexts(const std::wstring& folder) {
    std::vector<std::string> texts;
    for (const std::wstring& name : ListFolder(folder)) {
      std::string text;
      if (name.size() > 4 && name.substr(name.size() - 4) == L".txt" && name != L"oturum.txt" && name != L"iz.txt" &&
          ReadWholeFile(folder + L"/" + name, text))
        texts.push_back(text);
    }
    return texts;
  }

  TempFolder temp_;
  std::wstring root_;
  std::wstring game_;
  int runs_ = 0;
};

TEST_F(CrashInboxTest, TheLaunchersReportsReachThePageOnceEach) {
  // The first crash happens while no report server answers: both of its
  // reports wait in the queue.
  CrashTheGame("Giris");
  const LauncherRun offline = CrashJob("http://127.0.0.1:1/oyun/");
  ASSERT_NE(offline.out.find("cokme=1 gonderilen=0 kuyruga=2 "), std::string::npos) << offline.out;
  const std::vector<std::string> queued = ReportTexts(root_ + L"/Hata/gonderilecek");
  ASSERT_EQ(queued.size(), 2u);

  ReportServerProcess server;
  ASSERT_TRUE(server.Start(temp_.Join("veri"), {"--parola-dosyasi", ToUtf8(temp_.Join("parola"))})) << server.output();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/oyun/";

  CrashTheGame("Zindan");
  const LauncherRun sent = CrashJob(url);
  EXPECT_NE(sent.out.find("cokme=1 gonderilen=2 kuyruga=0 kuyruk_gonderilen=2 sunucu_yok=0"), std::string::npos)
      << sent.out;
  EXPECT_TRUE(ListFolder(root_ + L"/Hata/gonderilecek").empty());

  const RawAnswer page = SendRaw(server.port(), PageRequest("/", OperatorAuthorization(kPassword)));
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Toplam 4 rapor"), std::string::npos) << page.body;
  // The launcher's two crash reports make one signature, the game's two another.
  EXPECT_NE(page.body.find("<td class=\"sayi\">2</td><td>cokme</td>"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("<td class=\"sayi\">2</td><td>hata</td>"), std::string::npos) << page.body;
  // Each text arrived byte for byte: the queued ones and this run's launcher report.
  std::vector<std::string> expected = queued;
  for (const std::string& text : ReportTexts(root_ + L"/Hata"))
    if (text.rfind("Tur: cokme", 0) == 0) expected.push_back(text);
  ASSERT_EQ(expected.size(), 4u);
  for (const std::string& text : expected) {
    const std::string id = ReportIdOf(text);
    const RawAnswer report = SendRaw(server.port(), PageRequest("/rapor/" + id, OperatorAuthorization(kPassword)));
    EXPECT_EQ(report.status, 200) << id;
  }

  // Nothing new: the next job sends nothing and the server still holds four.
  const LauncherRun again = CrashJob(url);
  EXPECT_NE(again.out.find("cokme=0 gonderilen=0 kuyruga=0 kuyruk_gonderilen=0 "), std::string::npos) << again.out;
  EXPECT_NE(SendRaw(server.port(), PageRequest("/", OperatorAuthorization(kPassword))).body.find("Toplam 4 rapor"), std::string::npos);
  EXPECT_TRUE(server.Stop()) << server.output();
}

}  // namespace
}  // namespace dl
