// The silent launcher as a user runs it: the real program against the fault
// server, judged by its exit code, its summary lines and the files it leaves.

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/unicode.h"
#include "dl_version.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/file_time.h"
#include "tests/support/program_files.h"

namespace dl {
namespace {

constexpr char kUpToDate[] = "Oyun güncel; bütün dosyalar doğru.";

size_t TotalBytes(const PublishedRelease& release) {
  size_t total = 0;
  for (const auto& file : release.files) total += file.second.size();
  return total;
}

TEST_F(SilentLauncherTest, InstallsIntoAMissingRootThenFindsItCurrentThenRepairsASilentDamage) {
  const PublishedRelease release = Publish(GameFiles());

  const LauncherRun install = Run(release.Url());
  ExpectRun(install, 0,
            {{"sonuc", "Tamam"},
             {"dosya", "3"},
             {"indirilen", "3"},
             {"basarisiz", "0"},
             {"bayt", std::to_string(TotalBytes(release))}});
  EXPECT_EQ(install.signature.at("imza_hatasi"), "0") << install.signatureLine;
  // The version heads the log and the console, so support can tell builds apart.
  ASSERT_FALSE(install.log.empty());
  EXPECT_EQ(install.log.front(), "DM Launcher " DL_VERSION_TEXT " (sessiz kip)");
  EXPECT_EQ(install.out.rfind("DM Launcher " DL_VERSION_TEXT " (sessiz kip)", 0), 0u) << install.out;
  EXPECT_EQ(install.Message().rfind("Güncelleme tamam: 3 dosya indirildi (", 0), 0u) << install.Message();
  ExpectInstalled(release);
  // The accepted manifest and its signature are kept byte for byte.
  EXPECT_TRUE(Read("LauncherData/manifest.json") == release.manifestText);
  EXPECT_TRUE(Read("LauncherData/manifest.json.sig") == release.signatureText);
  EXPECT_TRUE(Exists("LauncherData/imza.txt"));

  const LauncherRun again = Run(release.Url());
  ExpectRun(again, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "0"}, {"bayt", "0"}});
  EXPECT_EQ(again.Message(), kUpToDate);

  // Same size, same time: only a repair reads the file again.
  const FileStat before = StatFile(InRoot("data/a.bin"));
  std::string damaged = Read("data/a.bin");
  damaged[1234] = static_cast<char>(damaged[1234] ^ 0x5A);
  Write("data/a.bin", damaged);
  ASSERT_TRUE(SetLastWriteTime(InRoot("data/a.bin"), before.lastWrite));

  // The manifest's own URL, with a query, names the same release.
  const LauncherRun trusting = Run(release.Url() + "manifest.json?v=7");
  ExpectRun(trusting, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "0"}});
  EXPECT_TRUE(Read("data/a.bin") == damaged);

  const LauncherRun repair = Run(release.Url(), {L"--onar"});
  ExpectRun(repair, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"hashlenen", "3"}, {"bayt", "5000"}});
  EXPECT_TRUE(repair.Logged("Manifest: " + release.Url() + "manifest.json  (ONAR: tam tarama)")) << Describe(repair);
  ExpectInstalled(release);
}

TEST_F(SilentLauncherTest, SignatureFailingTwiceIsRetriedAndTheThirdFetchIsApplied) {
  ReleaseOptions options;
  options.generatedAtUtc = LongGeneratedAt();
  const PublishedRelease release = Publish(GameFiles(), options, true);
  const size_t flip = FlipOffsetInGeneratedAt(release);
  ASSERT_NE(flip, 0u);
  const std::string faults = FormatNarrow("flip=%zu,from=1,to=2", flip);

  const LauncherRun run = Run(release.Url(faults));
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}, {"basarisiz", "0"}});
  EXPECT_TRUE(run.Logged("Manifest imzası 1/3: ")) << Describe(run);
  EXPECT_TRUE(run.Logged("Manifest imzası 2/3: ")) << Describe(run);
  EXPECT_FALSE(run.Logged("Manifest imzası 3/3: ")) << Describe(run);
  // Two pauses of 1.5 s before the second and third fetch.
  EXPECT_GE(std::stod(run.summary.at("sure")), 3.0) << run.summaryLine;
  EXPECT_TRUE(run.Logged("Manifest imzası: geçerli")) << Describe(run);
  EXPECT_EQ(run.signature.at("imza_hatasi"), "0") << run.signatureLine;
  EXPECT_EQ(FaultServerRequestCount(release.ManifestPath(faults)), 3);
  // Only the verified body is kept.
  EXPECT_TRUE(Read("LauncherData/manifest.json") == release.manifestText);
  ExpectInstalled(release);
}

// Each row: what the root holds before the run and how the server fails.
struct OfflineCase {
  const char* name;
  bool installedBefore;      // a verified run left manifest.json and matching files
  const char* removeBefore;  // then this file is deleted ("" for none)
  bool tamperedRelease;      // the server has a newer release whose manifest fails its signature
  int verified;              // cevrimdisi_dogru
  const char* message;       // the final message, or its beginning when it ends in "…"
};

void PrintTo(const OfflineCase& row, std::ostream* out) { *out << row.name; }

class SilentLauncherOfflineTest : public SilentLauncherTest, public testing::WithParamInterface<OfflineCase> {};

TEST_P(SilentLauncherOfflineTest, ComparesWithTheLastAcceptedManifestAndChangesNothing) {
  const OfflineCase& row = GetParam();
  const PublishedRelease first = Publish(GameFiles());
  if (row.installedBefore) {
    ExpectRun(Run(first.Url()), 0, {{"sonuc", "Tamam"}});
    // A file of the user's, which the newer release would delete.
    Write("kullanici.txt", "benim");
  }
  if (row.removeBefore[0] != '\0') {
    ASSERT_TRUE(RemovePath(InRoot(row.removeBefore)));
  }

  std::string url = "http://127.0.0.1:1/oyun/";  // nothing listens on port 1
  PublishedRelease newer;
  std::string faults;
  if (row.tamperedRelease) {
    std::vector<ContentFile> files = GameFiles();
    files[1].second = FaultServerPattern(7000);
    ReleaseOptions options;
    options.generatedAtUtc = LongGeneratedAt();
    options.deleteExtraneous = true;
    newer = Publish(files, options, true);
    const size_t flip = FlipOffsetInGeneratedAt(newer);
    ASSERT_NE(flip, 0u);
    faults = FormatNarrow("flip=%zu", flip);
    url = newer.Url(faults);
  }

  const LauncherRun run = Run(url);
  ExpectRun(run, 2,
            {{"sonuc", "Cevrimdisi"},
             {"cevrimdisi_dogru", std::to_string(row.verified)},
             {"indirilen", "0"},
             {"silinen", "0"},
             {"dosya", row.installedBefore ? "3" : "0"}});
  EXPECT_EQ(run.signature.at("imza_hatasi"), row.tamperedRelease ? "1" : "0") << run.signatureLine;
  const std::string message = row.message;
  if (message.size() > 3 && message.compare(message.size() - 3, 3, "…") == 0) {
    EXPECT_EQ(run.Message().rfind(message.substr(0, message.size() - 3), 0), 0u) << run.Message();
  } else {
    EXPECT_EQ(run.Message(), message);
  }
  EXPECT_TRUE(run.Logged("Manifest alınamadı: ")) << Describe(run);

  if (row.tamperedRelease) {
    EXPECT_EQ(FaultServerRequestCount(newer.ManifestPath(faults)), 3);
    EXPECT_TRUE(run.Logged("GÜVENLİK: sunucudaki manifest DOĞRULANAMADI")) << Describe(run);
    EXPECT_EQ(FaultServerRequestCount(newer.FilePath("data/a.bin")), 0);
  }
  if (row.installedBefore) {
    // Nothing fetched, replaced or deleted; the stored manifest is the old one.
    for (const auto& [path, bytes] : first.files) {
      if (path != row.removeBefore) {
        EXPECT_TRUE(Read(path) == bytes) << path;
      } else {
        EXPECT_FALSE(Exists(path)) << path;
      }
    }
    EXPECT_EQ(Read("kullanici.txt"), "benim");
    EXPECT_TRUE(Read("LauncherData/manifest.json") == first.manifestText);
  } else {
    EXPECT_FALSE(Exists("LauncherData/manifest.json"));
    EXPECT_FALSE(Exists("Duskmere.exe"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilentLauncherOfflineTest,
    testing::Values(OfflineCase{"UnreachableNothingStored", false, "", false, 0, "Sunucuya ulaşılamadı: …"},
                    OfflineCase{"UnreachableFilesMatch", true, "", false, 1,
                                "Sunucuya ulaşılamadı; dosyalar son bilinen hâle göre doğru."},
                    OfflineCase{"UnreachableFileMissing", true, "data/alt/b.txt", false, 0,
                                "Sunucuya ulaşılamadı ve 1 dosya eksik ya da farklı."},
                    OfflineCase{
                        "SignatureFailsThriceFilesMatch", true, "", true, 1,
                        "Güncelleme doğrulanamadı (imza tutmadı); güncelleme uygulanmadı. Dosyalar son doğrulanan "
                        "hâle göre doğru."},
                    OfflineCase{"SignatureFailsThriceNothingStored", false, "", true, 0,
                                "Güncelleme doğrulanamadı (imza tutmadı); güncelleme uygulanmadı."}),
    [](const testing::TestParamInfo<OfflineCase>& info) { return std::string(info.param.name); });

// About 32 million tiny values would need gigabytes as a JSON tree (out of
// memory on the 32-bit build): the body is judged by its signature first, so
// the run falls back to the verified copy it has.
TEST_F(SilentLauncherTest, AHugeBodyOfTinyValuesIsRefusedByItsSignatureWithoutBeingParsed) {
  const PublishedRelease release = Publish(GameFiles());
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});

  constexpr size_t kBody = 64 * 1024 * 1024;
  std::string body;
  body.reserve(kBody);
  body += "[0";
  while (body.size() + 3 <= kBody) body += ",0";
  body += "]";
  ASSERT_TRUE(FaultServerStore(release.folder + "manifest.json", body));

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 2, {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", "1"}, {"indirilen", "0"}});
  EXPECT_EQ(run.signature.at("imza_hatasi"), "1") << run.signatureLine;
  EXPECT_TRUE(run.Logged("GÜVENLİK: sunucudaki manifest DOĞRULANAMADI")) << Describe(run);
  EXPECT_TRUE(Read("LauncherData/manifest.json") == release.manifestText);
  ExpectInstalled(release);
  // The body itself is held once or twice; a tree of it would be gigabytes.
  if (run.peakMemoryBytes != 0) {
    EXPECT_LT(run.peakMemoryBytes, 600ull * 1024 * 1024);
  }
}

TEST_F(SilentLauncherTest, DeletesUnlistedFilesButKeepsIgnoredOnesItsOwnDataAndItself) {
  ReleaseOptions options;
  options.deleteExtraneous = true;
  options.ignore = {"saves/", "*.cfg"};
  const PublishedRelease release = Publish(GameFiles(), options);
  const std::wstring launcher = InRoot(ToUtf8(ProgramFileName("Launcher")));
  ASSERT_TRUE(CopyProgram(BuiltLauncher(), launcher));
  const std::vector<std::string> extraneous = {"fazla.txt", "data/eski.bin", "data/alt/derin/x.dat"};
  const std::vector<std::string> kept = {"saves/slot1.sav", "ayar.cfg",      "data/grafik.cfg",
                                         "indir.part",      "data/eski.old", "LauncherData/not.txt"};
  // Installed into an empty folder, the root is the launcher's own to sweep.
  ExpectRun(RunProgram(launcher, release.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}, {"silinen", "0"}});
  for (const std::string& path : extraneous) Write(path, "fazla");
  for (const std::string& path : kept) Write(path, "kalsin");

  const LauncherRun run = RunProgram(launcher, release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"silinen", "3"}, {"basarisiz", "0"}});
  EXPECT_NE(run.Message().find("3 fazla dosya silindi."), std::string::npos) << run.Message();
  for (const std::string& path : extraneous) {
    EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(run.Logged("  silindi (manifestte yok): " + path)) << path << "\n" << Describe(run);
  }
  for (const std::string& path : kept) EXPECT_EQ(Read(path), "kalsin") << path;
  EXPECT_TRUE(StatFile(launcher).exists);
  ExpectInstalled(release);
}

TEST_F(SilentLauncherTest, RemoveListDeletesRetiredFilesAndTheFoldersTheyLeaveEmpty) {
  ReleaseOptions options;
  options.remove = {
      "eski/alt/derin/old.dat", "eski/alt/other.dat", "Server.ini", "eski2/dolu/gone.dat", "klasor", "hic/yok.dat"};
  const PublishedRelease release = Publish(GameFiles(), options);
  Write("eski/alt/derin/old.dat", "1");
  Write("eski/alt/other.dat", "2");
  MakeFolder("eski/alt/bos");
  Write("eski2/dolu/gone.dat", "3");
  Write("eski2/dolu/kalan.txt", "kalsin");
  Write("klasor/icinde.txt", "kalsin");
  Write("Server.ini", "[Launcher]\r\nCloseOnStart=1\r\n");
  Write("baska.txt", "manifestte yok ama silinmez");

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0,
            {{"sonuc", "Tamam"},
             {"indirilen", "3"},
             {"silinen", "0"},
             {"arsive_tasinan_silinen", "3"},
             {"arsive_tasinan_kalan", "0"}});
  EXPECT_TRUE(run.Logged("Arşive taşınanlar: 6 listede, 3 silindi, 0 silinemedi, 2 korunuyor")) << Describe(run);
  // eski/alt/derin, eski/alt/bos, eski/alt and eski; eski2/dolu still holds a file.
  EXPECT_TRUE(run.Logged("Boş kalan eski klasörler kaldırıldı: 4")) << Describe(run);
  const std::string suffix = " Arşive taşınan 3 eski dosya kaldırıldı.";
  const std::string message = run.Message();
  EXPECT_TRUE(message.size() > suffix.size() &&
              message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
      << message;
  EXPECT_FALSE(Exists("eski"));
  EXPECT_FALSE(Exists("eski2/dolu/gone.dat"));
  EXPECT_EQ(Read("eski2/dolu/kalan.txt"), "kalsin");
  EXPECT_EQ(Read("klasor/icinde.txt"), "kalsin");
  EXPECT_TRUE(Exists("Server.ini"));
  EXPECT_TRUE(Exists("baska.txt"));
  ExpectInstalled(release);
}

// A release whose data/a.bin cannot be had: a wrong body or none at all.
struct FailedFileCase {
  const char* name;
  bool served;  // served with the wrong bytes, else not at all (404)
};

void PrintTo(const FailedFileCase& row, std::ostream* out) { *out << row.name; }

class SilentLauncherFailedFileTest : public SilentLauncherTest, public testing::WithParamInterface<FailedFileCase> {};

TEST_P(SilentLauncherFailedFileTest, ReportsTheFileAndDeletesNothing) {
  ReleaseOptions options;
  options.deleteExtraneous = true;
  options.remove = {"eski/old.dat"};
  const PublishedRelease release = Publish(GameFiles(), options, false, {"data/a.bin"});
  if (GetParam().served) {
    std::string wrong = FaultServerPattern(5000);
    wrong[10] = static_cast<char>(wrong[10] ^ 1);
    ASSERT_TRUE(FaultServerStore(release.FilePath("data/a.bin"), wrong));
  }
  Write("fazla.txt", "fazla");
  Write("eski/old.dat", "eski");

  const LauncherRun run = Run(release.Url());
  ExpectRun(
      run, 1,
      {{"sonuc", "Hata"}, {"indirilen", "2"}, {"basarisiz", "1"}, {"silinen", "0"}, {"arsive_tasinan_silinen", "0"}});
  EXPECT_EQ(run.Message(), "1 dosya düzeltilemedi (ilki: data/a.bin). Ayrıntı: LauncherData\\Launcher.log");
  EXPECT_EQ(Read("fazla.txt"), "fazla");
  EXPECT_EQ(Read("eski/old.dat"), "eski");
  EXPECT_FALSE(Exists("data/a.bin"));
  EXPECT_TRUE(Read("Duskmere.exe") == release.files[0].second);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentLauncherFailedFileTest,
                         testing::Values(FailedFileCase{"WrongBytes", true}, FailedFileCase{"NotFound", false}),
                         [](const testing::TestParamInfo<FailedFileCase>& info) {
                           return std::string(info.param.name);
                         });

// Waits until the launcher holding the root has begun its log.
void WaitForLog(const std::wstring& root) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (LogTexts(JoinPath(root, "LauncherData/Launcher.log")).size() < 3 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(SilentLauncherTest, ASecondLauncherOnTheSameRootGivesWayAndAKilledOneLeavesNoLock) {
  // Every answer comes 3 s late: the first launcher holds the root a while and
  // spends seconds in its downloads, long enough for a progress line.
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess first;
  ASSERT_TRUE(StartLauncher(first, BuiltLauncher(), SilentArguments(root_, release.Url("delay=3")), temp_.path(), 1));
  WaitForLog(root_);

  const LauncherRun second =
      RunLauncher(BuiltLauncher(), SilentArguments(root_, release.Url()), root_, temp_.path(), 2);
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 5) << Describe(second);
  EXPECT_NE(second.err.find("Bu klasörde başka bir launcher zaten çalışıyor."), std::string::npos) << second.err;
  EXPECT_EQ(second.out, "");

  const LauncherRun firstRun = FinishLauncher(first, root_, temp_.path(), 1, 180000);
  ExpectRun(firstRun, 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  // The second launcher never touched the first one's log.
  EXPECT_FALSE(Exists("LauncherData/Launcher.log.1"));
  ExpectInstalled(release);
  // Progress goes to standard output only, every 2 s.
  EXPECT_NE(firstRun.out.find("  [indirme] 0 / 3 dosya, 0 B / "), std::string::npos) << firstRun.out;
  for (const std::string& text : firstRun.log) EXPECT_EQ(text.find("[indirme]"), std::string::npos) << text;

  ChildProcess killed;
  ASSERT_TRUE(StartLauncher(killed, BuiltLauncher(), SilentArguments(root_, release.Url("delay=60")), temp_.path(), 3));
  WaitForLog(root_);
  killed.Kill();
  const LauncherRun after = RunLauncher(BuiltLauncher(), SilentArguments(root_, release.Url()), root_, temp_.path(), 4);
  ExpectRun(after, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}});
  EXPECT_EQ(after.Message(), kUpToDate);
}

// Disabled until the Linux launcher keeps descriptors 1 and 2 from being taken
// by its own files when it starts without them: the log then receives the
// echo of its own lines. Passes under wine.
TEST_F(SilentLauncherTest, WithoutStandardOutputTheLogStillGetsEverythingOnce) {
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess child;
  child.WithoutOutput();
  ASSERT_TRUE(child.Start(BuiltLauncher(), SilentArguments(root_, release.Url())));
  int exitCode = -1;
  ASSERT_TRUE(child.Wait(180000, &exitCode));
  const LauncherRun run = ReadLauncherRun(root_, temp_.path(), 1, exitCode);
  EXPECT_EQ(exitCode, 0) << Describe(run);
  // A file the launcher opens must not stand in for the missing output.
  EXPECT_EQ(run.badLogLine, "") << Describe(run);
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), run.summaryLine), 1) << Describe(run);
  ASSERT_FALSE(run.summaryLine.empty()) << Describe(run);
  EXPECT_EQ(run.summary.at("sonuc"), "Tamam");
  EXPECT_EQ(run.summary.at("indirilen"), "3");
  EXPECT_FALSE(run.signatureLine.empty()) << Describe(run);
  ExpectInstalled(release);
}

TEST_F(SilentLauncherTest, ARootThatIsAFileIsRefused) {
  root_ = temp_.Join("dosya");
  ASSERT_TRUE(WriteFileAtomic(root_, "x", 1));
  const LauncherRun run = Run("http://127.0.0.1:1/oyun/");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 4) << Describe(run);
  EXPECT_EQ(run.err.rfind("HATA: kök klasör yok ve oluşturulamadı: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("dosya"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(root_, bytes) && bytes == "x");
}

}  // namespace
}  // namespace dl
