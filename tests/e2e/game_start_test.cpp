// The silent launcher starting the game after its run (--baslat), with the
// release's launch description or the --exe/--args override, and only from a
// verified state.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/executable.h"

namespace dl {
namespace {

class GameStartTest : public SilentLauncherTest {
 protected:
  // A release whose game is the test game, started with `args`.
  PublishedRelease GameRelease(const std::string& args, bool tamperable = false) {
    std::string game;
    EXPECT_TRUE(ReadWholeFile(HelperProgramPath("test_game"), game));
    ReleaseOptions options;
    options.launchExe = ToUtf8(ProgramFileName("Oyun"));
    options.launchArgs = args;
    if (tamperable) options.generatedAtUtc = LongGeneratedAt();
    return Publish({{options.launchExe, game}, {"data/a.bin", FaultServerPattern(3000)}}, options, tamperable);
  }

  // The downloaded game may run (Linux keeps no such mark in a download).
  void MakeGameRunnable() { ASSERT_TRUE(MakeExecutable(InRoot(ToUtf8(ProgramFileName("Oyun"))))); }

  // The arguments the test game wrote when it started, waiting for it.
  std::vector<std::string> GameArguments() {
    const std::wstring path = InRoot("oyun_argumanlar.txt");
    if (!WaitForFile(path, 20000)) return {};
    std::vector<std::string> lines;
    std::string text;
    for (int tries = 0; tries < 50 && !ReadWholeFile(path, text); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

TEST_F(GameStartTest, StartsTheReleasesGameOrTheOverride) {
  const PublishedRelease release = GameRelease("argumanlar \"iki kelime\"");
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  MakeGameRunnable();

  const LauncherRun started = Run(release.Url(), {L"--baslat"});
  ExpectRun(started, 0, {{"sonuc", "Tamam"}});
  EXPECT_TRUE(started.Logged("Oyun başlatıldı: " + ToUtf8(ProgramFileName("Oyun")))) << Describe(started);
  std::vector<std::string> args = GameArguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[2], "argumanlar");
  EXPECT_EQ(args[3], "iki kelime");

  ASSERT_TRUE(RemovePath(InRoot("oyun_argumanlar.txt")));
  const LauncherRun overridden =
      Run(release.Url(), {L"--baslat", L"--izle", L"--exe", ProgramFileName("Oyun"), L"--args", L"argumanlar baska"});
  ExpectRun(overridden, 0, {{"sonuc", "Tamam"}});
  EXPECT_TRUE(overridden.Logged("Oyun izleniyor (bitince hata kaydı denetlenir)…")) << Describe(overridden);
  EXPECT_TRUE(overridden.Logged("Oyun kapandı: PID ")) << Describe(overridden);
  args = GameArguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[3], "baska");
}

TEST_F(GameStartTest, OnlyAVerifiedStateStartsTheGame) {
  const PublishedRelease release = GameRelease("argumanlar", true);
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  MakeGameRunnable();

  // Server gone, AllowOfflineStart off: the matching files are not enough.
  const LauncherRun offline = Run("http://127.0.0.1:1/oyun/", {L"--baslat"});
  ExpectRun(offline, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "1"}});
  EXPECT_TRUE(offline.Logged("Oyun başlatılmadı (eşleme başarısız).")) << Describe(offline);
  EXPECT_FALSE(Exists("oyun_argumanlar.txt"));

  // The server's manifest fails its signature but the files match the last verified one.
  const std::string faults = FormatNarrow("flip=%zu", FlipOffsetInGeneratedAt(release));
  const LauncherRun fallback = Run(release.Url(faults), {L"--baslat"});
  ExpectRun(fallback, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "1"}});
  EXPECT_TRUE(fallback.Logged("Oyun başlatıldı: ")) << Describe(fallback);
  EXPECT_FALSE(GameArguments().empty());
}

// The stored manifest vouches for the files only while its stored signature
// holds: one changed in the data folder is not used and starts no game.
TEST_F(GameStartTest, AStoredManifestThatNoLongerVerifiesStartsNothing) {
  const PublishedRelease release = GameRelease("argumanlar");
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  MakeGameRunnable();
  Write("Server.ini", "[Patch]\r\nAllowOfflineStart=1\r\n");
  std::string stored = Read("LauncherData/manifest.json");
  const size_t args = stored.find("argumanlar");
  ASSERT_NE(args, std::string::npos) << stored;
  stored.replace(args, 10, "ARGUMANLAR");
  Write("LauncherData/manifest.json", stored);

  const LauncherRun offline = Run("http://127.0.0.1:1/oyun/", {L"--baslat"});
  ExpectRun(offline, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "0"}});
  EXPECT_TRUE(offline.Logged("GÜVENLİK: kayıtlı manifest DOĞRULANAMADI, kullanılmadı: TUTMADI")) << Describe(offline);
  EXPECT_EQ(offline.Message(), "Sunucuya ulaşılamadı ve kayıtlı dosya listesi doğrulanamadı (imza tutmadı); oyun "
                               "başlatılmıyor.");
  EXPECT_TRUE(offline.Logged("Oyun başlatılmadı (eşleme başarısız).")) << Describe(offline);
  EXPECT_FALSE(Exists("oyun_argumanlar.txt"));

  // A stored signature that went missing is no better.
  Write("LauncherData/manifest.json", Read("LauncherData/manifest.json").replace(args, 10, "argumanlar"));
  ASSERT_TRUE(RemovePath(InRoot("LauncherData/manifest.json.sig")));
  const LauncherRun unsigned_ = Run("http://127.0.0.1:1/oyun/", {L"--baslat"});
  ExpectRun(unsigned_, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "0"}});
  EXPECT_TRUE(unsigned_.Logged("GÜVENLİK: kayıtlı manifest DOĞRULANAMADI")) << Describe(unsigned_);
  EXPECT_FALSE(Exists("oyun_argumanlar.txt"));
}

TEST_F(GameStartTest, AWatchedGameThatCrashesIsReportedAndACleanExitIsNot) {
  struct Row {
    const char* name;
    const char* args;
    const char* crashes;  // cokme= of the HATA_OZET line
  };
  const Row rows[] = {{"crash", "oturum cok", "1"}, {"clean exit", "temiz", "0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PublishedRelease release = GameRelease(row.args);
    ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
    MakeGameRunnable();
    const LauncherRun watched = Run(release.Url(), {L"--baslat", L"--izle"});
    ExpectRun(watched, 0, {{"sonuc", "Tamam"}});
    const std::string summary = watched.LogLine("HATA_OZET ");
    EXPECT_EQ(summary.rfind(std::string("HATA_OZET cokme=") + row.crashes + " ", 0), 0u) << Describe(watched);
    std::vector<std::wstring> reports;
    for (const std::wstring& name : ListFolder(InRoot("Hata")))
      if (name.rfind(L"launcher_cokme_", 0) == 0) reports.push_back(name);
    EXPECT_EQ(reports.size(), std::string(row.crashes) == "1" ? 1u : 0u);
    ASSERT_TRUE(RemovePath(InRoot("Hata")));
  }
}

// The report of a crash while the server is gone waits in the queue; the next
// stand-alone crash job with the server back sends it.
TEST_F(GameStartTest, AReportQueuedWhileTheServerIsGoneIsSentByTheNextCrashJob) {
  const PublishedRelease release = GameRelease("oturum cok");
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  MakeGameRunnable();
  Write("Server.ini", "[Patch]\r\nAllowOfflineStart=1\r\n");

  const LauncherRun offline = Run("http://127.0.0.1:1/oyun/", {L"--baslat", L"--izle"});
  ExpectRun(offline, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "1"}});
  const std::string queued = offline.LogLine("HATA_OZET ");
  EXPECT_NE(queued.find("cokme=1 gonderilen=0 kuyruga=1 "), std::string::npos) << Describe(offline);
  EXPECT_NE(queued.find(" sunucu_yok=1 "), std::string::npos) << queued;
  EXPECT_EQ(ListFolder(InRoot("Hata/gonderilecek")).size(), 1u);

  const LauncherRun job = RunLauncher(
      BuiltLauncher(), {L"--hata-isle", L"--kok", root_, L"--url", ToUtf16(release.Url())}, root_, temp_.path(), 100);
  EXPECT_EQ(job.exitCode, 0) << Describe(job);
  EXPECT_NE(job.out.find("cokme=0 gonderilen=0 kuyruga=0 kuyruk_gonderilen=1 "), std::string::npos) << job.out;
  EXPECT_TRUE(ListFolder(InRoot("Hata/gonderilecek")).empty());
}

}  // namespace
}  // namespace dl
