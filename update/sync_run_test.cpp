/*
 * Exercises RunSync end to end against the fault server through the SyncRunTest fixture. Each test
 * releases files, publishes a manifest with extra members such as launch, ignore, remove or
 * deleteExtraneous, writes local files, calls Run, and checks the outcome, counters, user message,
 * files on disk and log lines. Runs within one test share the root, data folder and cache, so a
 * later run sees what an earlier one left. The cases cover install, re-check and repair; the
 * extraneous-file sweep and remove list; a failure that blocks deletion; the launch-executable
 * check; offline fallback; and signature policy, including cancelling.
 */
#include "update/sync_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "release/trusted_keys.h"
#include "tests/support/fault_server.h"
#include "tests/support/file_time.h"
#include "tests/support/temp_folder.h"
#include "update/download/download_test_fixture.h"
#include "update/local/hash_cache.h"
#include "update/run/sync_manifest.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

// True when any logged line begins with prefix; text after the prefix is not compared.
bool HasLine(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, prefix); });
}

// Counts lines beginning with prefix, used to see one result line per run.
int CountLogged(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, prefix); }));
}

// One root through three runs: a fresh install downloads all three files, an unchanged re-run
// downloads and rehashes nothing, and a repair run rehashes all three and restores the one file
// whose content changed while its size and time were kept.
TEST_F(SyncRunTest, FreshInstallThenUnchangedRerunThenRepair) {
  Release("Duskmere.exe", "oyun");
  Release("Veri/harita.pak", std::string(70000, 'h'));
  Release("Veri/Şehir/ses.ogg", "ses verisi");
  Publish("");  // the default launch executable, which the release carries

  SyncResult first = Run();
  EXPECT_EQ(first.outcome, SyncOutcome::Ok) << ToUtf8(first.message);
  EXPECT_EQ(first.downloadedCount, 3);
  // 4, 70000 and 10 are the byte lengths of the three released contents; their sum, 70014, is what
  // the message formats.
  EXPECT_EQ(first.downloadedBytes, 4u + 70000u + 10u);
  EXPECT_EQ(first.manifestFileCount, 3);
  EXPECT_EQ(first.launchExe, "Duskmere.exe");
  EXPECT_EQ(ToUtf8(first.message), "Güncelleme tamam: 3 dosya indirildi (" + ToUtf8(FormatBytes(70014)) + ").");
  EXPECT_EQ(Read("Veri/Şehir/ses.ogg"), "ses verisi");
  EXPECT_EQ(progress_.GetStatus(), first.message);
  EXPECT_EQ(progress_.phase.load(), SyncProgress::Finished);
  // The status reported when the fixture's policy is Off.
  EXPECT_EQ(first.signatureStatus, L"kapalı");
  std::string stored;
  ASSERT_TRUE(ReadWholeFile(StoredManifestPath(options_.dataDir), stored));
  // The accepted manifest is stored byte for byte as served, including the empty extra that
  // Publish was given.
  EXPECT_EQ(stored, ManifestText(""));

  // An unchanged re-check leaves the cache file as it is: its bytes and its time.
  const std::wstring cachePath = CachePath(options_.dataDir);
  std::string cacheBefore;
  ASSERT_TRUE(ReadWholeFile(cachePath, cacheBefore));
  const uint64_t oldTime = StatFile(cachePath).lastWrite - 36000000000ull;  // an hour earlier
  ASSERT_TRUE(SetLastWriteTime(cachePath, oldTime));
  SyncResult second = Run();
  EXPECT_EQ(second.outcome, SyncOutcome::Ok);
  EXPECT_EQ(ToUtf8(second.message), "Oyun güncel; bütün dosyalar doğru.");
  EXPECT_EQ(second.downloadedCount, 0);
  EXPECT_EQ(second.rehashedCount, 0) << "the cache vouches for every file the first run wrote";
  std::string cacheAfter;
  ASSERT_TRUE(ReadWholeFile(cachePath, cacheAfter));
  EXPECT_EQ(cacheAfter, cacheBefore);
  EXPECT_EQ(StatFile(cachePath).lastWrite, oldTime) << "an unchanged re-check rewrote the cache";

  // Same size, same time: only a repair run reads the content again.
  const FileStat before = StatFile(root_.Join("Veri/harita.pak"));
  // The new content has the same length, and the old write time is restored below, so size and
  // time still match the cache entry.
  Put("Veri/harita.pak", std::string(70000, 'x'));
  ASSERT_TRUE(SetLastWriteTime(root_.Join("Veri/harita.pak"), before.lastWrite));
  options_.repair = true;
  SyncResult repair = Run();
  EXPECT_EQ(repair.outcome, SyncOutcome::Ok) << ToUtf8(repair.message);
  EXPECT_EQ(repair.downloadedCount, 1);
  // Repair ignores the cache: all three files are hashed again, though only one differs.
  EXPECT_EQ(repair.rehashedCount, 3);
  EXPECT_EQ(Read("Veri/harita.pak"), std::string(70000, 'h'));

  const std::vector<std::string> log = Logged();
  EXPECT_TRUE(HasLine(log, "Manifest: 3 dosya, ")) << "the manifest line names count, size and generation";
  EXPECT_TRUE(HasLine(log, "Tarama: 3 dosya, 3 yeniden hashlendi, 1 indirilecek, 0 yerel ayar korunuyor"));
  // One result line per run, and this test makes three runs.
  EXPECT_EQ(CountLogged(log, "SONUÇ ("), 3);
  EXPECT_TRUE(HasLine(log, "Manifest: " + options_.manifestUrl + "  (ONAR: tam tarama)"));
}

// deleteExtraneous removes files outside the manifest, but the test expects ignored paths, the
// .part and .old files, and the launcher data folder to stay; only fazla.txt and Alt/fazla.dat go.
TEST_F(SyncRunTest, SweepDeletesOnlyWhatNoRuleProtects) {
  Release("a.txt", "a");
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, \"ignore\": [\"Ekran/\", \"*.cfg\"], ");
  for (const char* path : {"fazla.txt", "Alt/fazla.dat", "Ekran/resim.png", "ayar.cfg", "yarim.bin.part",
                           "eski.exe.old", "LauncherData/not.txt"})
    Put(path, "x");

  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Ok);
  EXPECT_EQ(result.deletedCount, 2);
  EXPECT_EQ(ToUtf8(result.message),
            "Güncelleme tamam: 1 dosya indirildi (" + ToUtf8(FormatBytes(1)) + "), 2 fazla dosya silindi.");
  EXPECT_FALSE(Exists("fazla.txt"));
  EXPECT_FALSE(Exists("Alt/fazla.dat"));
  for (const char* path :
       {"a.txt", "Ekran/resim.png", "ayar.cfg", "yarim.bin.part", "eski.exe.old", "LauncherData/not.txt"})
    EXPECT_TRUE(Exists(path)) << path;
  EXPECT_TRUE(HasLine(Logged(), "  silindi (manifestte yok): Alt/fazla.dat"));
}

TEST_F(SyncRunTest, RemoveListDeletesRetiredFilesAndTheFoldersTheyLeaveEmpty) {
  Release("a.txt", "a");
  Publish(
      "\"launch\": {\"exe\": \"\"}, \"remove\": [\"Eski/Alt/dosya.bin\", \"Eski/Dolu/b.bin\", \"Server.ini\", "
      "\"Klasor\", \"yok.txt\"], ");
  Put("Eski/Alt/dosya.bin", "1");
  // Writing and then removing a file leaves the nested folders Bos and Daha empty inside Eski/Alt.
  Put("Eski/Alt/Bos/Daha/.keep-not", "");
  ASSERT_TRUE(RemovePath(root_.Join("Eski/Alt/Bos/Daha/.keep-not")));
  Put("Eski/Dolu/b.bin", "2");
  Put("Eski/Dolu/kalsin.txt", "3");
  Put("Server.ini", "[Patch]");
  ASSERT_TRUE(CreateDirectories(root_.Join("Klasor")));

  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Ok);
  // Of the five listed entries, only the two existing files go; the missing yok.txt, Server.ini
  // and the folder Klasor are not deleted.
  EXPECT_EQ(result.removedCount, 2);
  EXPECT_EQ(result.removeFailedCount, 0);
  EXPECT_FALSE(Exists("Eski/Alt")) << "the emptied folder and the empty ones inside it go";
  EXPECT_TRUE(Exists("Eski/Dolu/kalsin.txt"));
  EXPECT_FALSE(Exists("Eski/Dolu/b.bin"));
  EXPECT_TRUE(Exists("Server.ini"));
  EXPECT_TRUE(Exists("Klasor"));
  EXPECT_NE(ToUtf8(result.message).find("Arşive taşınan 2 eski dosya kaldırıldı."), std::string::npos);
  const std::vector<std::string> log = Logged();
  EXPECT_TRUE(HasLine(log, "Arşive taşınanlar: 5 listede, 2 silindi, 0 silinemedi, 2 korunuyor"));
  EXPECT_TRUE(HasLine(log, "Boş kalan eski klasörler kaldırıldı: 3"));
}

TEST_F(SyncRunTest, AFailedFileStopsEveryDeletion) {
  Release("a.txt", "a");
  // kayip.bin goes into the manifest through EntryFor instead of Release, and the test expects it
  // to fail.
  files_.push_back(EntryFor("kayip.bin", "sunucuda yok"));
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, \"remove\": [\"eski.txt\"], ");
  Put("fazla.txt", "x");
  Put("eski.txt", "y");

  // One failed file keeps both the sweep and the remove list from deleting anything, and the
  // outcome is Error.
  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Error);
  EXPECT_EQ(result.failedCount, 1);
  EXPECT_EQ(ToUtf8(result.message), "1 dosya düzeltilemedi (ilki: kayip.bin). Ayrıntı: LauncherData\\Launcher.log");
  EXPECT_TRUE(Exists("fazla.txt"));
  EXPECT_TRUE(Exists("eski.txt"));
  EXPECT_EQ(Read("a.txt"), "a");
}

// The named launch executable is never released, so the final check finds it missing, and the
// message names only its file name, without the bin folder.
TEST_F(SyncRunTest, AMissingLaunchExecutableIsReportedByItsOwnName) {
  Release("a.txt", "a");
  Publish("\"launch\": {\"exe\": \"bin/Oyun.exe\"}, ");
  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Error);
  EXPECT_TRUE(result.gameExeBlocked);
  EXPECT_EQ(ToUtf8(result.message),
            "Oyun dosyası (Oyun.exe) Windows Defender tarafından engellendi. Defender'da izin verin ya da "
            "yeniden deneyin.");
  EXPECT_TRUE(HasLine(Logged(), "OYUN EXE ENGELLENDI: bin/Oyun.exe yok ya da açılamıyor (virüs tarayıcısı)"));
}

TEST_F(SyncRunTest, WithoutTheServerTheStoredManifestJudgesTheFiles) {
  Release("a.txt", "a");
  Release("b.txt", "b");
  Publish();
  // The first good run leaves a stored manifest for the offline runs below.
  ASSERT_EQ(Run().outcome, SyncOutcome::Ok);

  // With the server answering 500, the run falls back to the stored manifest and reports Offline.
  options_.manifestUrl = FaultServerUrl(FaultPath("status=500", "manifest.json"));
  SyncResult matching = Run();
  EXPECT_EQ(matching.outcome, SyncOutcome::Offline);
  EXPECT_TRUE(matching.offlineVerified);
  EXPECT_TRUE(matching.manifestLoaded);
  EXPECT_EQ(ToUtf8(matching.message), "Sunucuya ulaşılamadı; dosyalar son bilinen hâle göre doğru.");

  Put("b.txt", "farklı");
  SyncResult differing = Run();
  EXPECT_EQ(differing.outcome, SyncOutcome::Offline);
  EXPECT_FALSE(differing.offlineVerified);
  // Offline, a differing file is listed in failedPaths but not counted in failedCount, and it is
  // not repaired.
  EXPECT_EQ(differing.failedCount, 0);
  EXPECT_EQ(differing.failedPaths, std::vector<std::string>{"b.txt"});
  EXPECT_EQ(ToUtf8(differing.message), "Sunucuya ulaşılamadı ve 1 dosya eksik ya da farklı.");
  EXPECT_EQ(Read("b.txt"), "farklı") << "offline, nothing is repaired";
  const std::vector<std::string> log = Logged();
  EXPECT_TRUE(HasLine(log, "Manifest alınamadı: "));
}

// With no stored copy, a missing manifest and an unparsable one both end Offline, with no manifest
// loaded and nothing stored.
TEST_F(SyncRunTest, AnUnusableServerManifestWithoutALocalCopyEndsOffline) {
  struct Row {
    const char* name;  // also the server folder
    std::string body;  // served as manifest.json; empty: nothing served (404)
    const char* messagePrefix;
  };
  const std::vector<Row> rows = {
      {"yok", "", "Sunucuya ulaşılamadı: "},
      {"bozuk", "{\"files\": [", "Sunucuya ulaşılamadı: sunucudaki manifest geçersiz: "},
  };
  for (const Row& row : rows) {
    const std::string path = "/" + folder_ + "/" + row.name + "/manifest.json";
    // An empty body stores nothing, so the server answers 404 for that row.
    if (!row.body.empty()) {
      ASSERT_TRUE(FaultServerStore(path, row.body));
    }
    options_.manifestUrl = FaultServerUrl(path);
    SyncResult result = Run();
    EXPECT_EQ(result.outcome, SyncOutcome::Offline) << row.name;
    EXPECT_FALSE(result.manifestLoaded) << row.name;
    EXPECT_TRUE(StartsWith(ToUtf8(result.message), row.messagePrefix)) << row.name << ": " << ToUtf8(result.message);
    EXPECT_FALSE(StatFile(StoredManifestPath(options_.dataDir)).exists) << row.name;
  }
}

// A required signature that is never served: three attempts, each fetching the manifest once, then
// Offline with signatureFailed, and nothing downloaded or stored.
TEST_F(SyncRunTest, ARequiredSignatureThatNeverVerifiesAppliesNothing) {
  Release("a.txt", "a");
  Publish();
  options_.signaturePolicy = SignaturePolicy::Required;  // and the server has no manifest.json.sig
  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Offline);
  EXPECT_TRUE(result.signatureFailed);
  EXPECT_EQ(ToUtf8(result.message), "Güncelleme doğrulanamadı (imza tutmadı); güncelleme uygulanmadı.");
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_FALSE(StatFile(StoredManifestPath(options_.dataDir)).exists);
  EXPECT_EQ(FaultServerRequestCount("/" + folder_ + "/manifest.json"), 3);
  const std::vector<std::string> log = Logged();
  for (const char* line : {"Manifest imzası 1/3: ", "Manifest imzası 2/3: ", "Manifest imzası 3/3: ",
                           "GÜVENLİK: sunucudaki manifest DOĞRULANAMADI"})
    EXPECT_TRUE(HasLine(log, line)) << line;
}

// Each round of the signature's retries has the whole deadline: the pause
// before a round does not use up its time.
TEST_F(SyncRunTest, EachSignatureRoundHasTheWholeDeadline) {
  Release("a.txt", "a");
  Publish();
  options_.signaturePolicy = SignaturePolicy::Required;  // and the server has no manifest.json.sig
  // Each manifest answer is delayed by 0.8 s against a 2 s deadline; the test expects all three
  // rounds to reach their own log line within that limit.
  options_.manifestDeadlineSec = 2;
  options_.manifestUrl =
      FaultServerUrl("/__fault/id=" + folder_ + ",delay=0.8,on=manifest.json/" + folder_ + "/manifest.json");
  SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Offline);
  EXPECT_TRUE(result.signatureFailed) << ToUtf8(result.message);
  const std::vector<std::string> log = Logged();
  for (const char* line : {"Manifest imzası 1/3: ", "Manifest imzası 2/3: ", "Manifest imzası 3/3: "})
    EXPECT_TRUE(HasLine(log, line)) << line;
}

// A key table that came out empty never turns checking off: only the explicit
// policy does.
TEST_F(SyncRunTest, AnEmptyKeyTableVerifiesNothingInsteadOfCheckingNothing) {
  Release("a.txt", "a");
  Publish();
  // A single row with a null name, used both as a table of zero rows and as a table of one unnamed
  // row.
  const TrustedKey unnamedOnly[] = {{nullptr, {}}};
  struct Row {
    const char* name;
    const TrustedKey* keys;
    int32_t count;
  } const rows[] = {{"no table", nullptr, 0}, {"no row", unnamedOnly, 0}, {"only unnamed rows", unnamedOnly, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    options_.signaturePolicy = SignaturePolicy::Required;
    options_.trustedKeys = row.keys;
    options_.trustedKeyCount = row.count;
    const SyncResult result = Run();
    EXPECT_EQ(result.outcome, SyncOutcome::Offline);
    EXPECT_TRUE(result.signatureFailed);
    // Under Required, the status must not read as off even when no key is usable.
    EXPECT_NE(result.signatureStatus, L"kapalı");
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(StatFile(StoredManifestPath(options_.dataDir)).exists);
  }
}

TEST_F(SyncRunTest, CancellingDuringTheSignaturePauseEndsTheRunPromptly) {
  Release("a.txt", "a");
  Publish();
  options_.signaturePolicy = SignaturePolicy::Required;
  // The canceller waits until the run reaches Connecting, then 400 ms more, so cancel lands during
  // the signature retries.
  std::thread canceller([&] {
    while (progress_.phase.load() < SyncProgress::Connecting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    cancel_.store(true);
  });
  SyncResult result = Run();
  // The thread is joined before the assertions, so it never outlives the cancel_ and progress_ it
  // touches.
  canceller.join();
  EXPECT_EQ(result.outcome, SyncOutcome::Cancelled);
  EXPECT_EQ(ToUtf8(result.message), "İptal edildi.");
  // A cancel during the manifest step leaves the root untouched.
  EXPECT_FALSE(Exists("a.txt"));
}

}  // namespace
}  // namespace dl
