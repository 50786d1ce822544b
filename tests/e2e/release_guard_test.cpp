// The rollback and freeze guard as a player meets it: the real launcher
// refuses a validly signed manifest older than the newest it accepted, or past
// its end of validity, and falls back to the stored manifest with its own
// message and OZET_IMZA state.

#include "release/release_time.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "update/run/generation_floor.h"

namespace dl {
namespace {

constexpr char kOlderMatch[] =
    "Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı. Dosyalar son doğrulanan "
    "hâle göre doğru.";
constexpr char kOlderNothingStored[] =
    "Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı.";
constexpr char kFutureNothingStored[] =
    "Sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış olabilir); güncelleme "
    "uygulanmadı.";
constexpr char kExpiredNothingStored[] =
    "Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı.";
constexpr char kExpiredMatch[] =
    "Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı. Dosyalar son "
    "doğrulanan hâle göre doğru.";

ReleaseOptions Stamped(const char* generatedAtUtc, const std::string& expiresUtc = "") {
  ReleaseOptions options;
  options.generatedAtUtc = generatedAtUtc;
  options.expiresUtc = expiresUtc;
  return options;
}

// The game files with different bytes in data/a.bin.
std::vector<ContentFile> OtherGameFiles(std::vector<ContentFile> files) {
  files[1].second = FaultServerPattern(7000);
  return files;
}

class ReleaseGuardTest : public SilentLauncherTest {
 protected:
  std::string Accepted() const { return Read("LauncherData/son_uretim.txt"); }

  // Refused: offline against the stored manifest, nothing fetched or changed.
  void ExpectRefused(const LauncherRun& run, const PublishedRelease& refused, const std::string& state,
                     const std::string& message, bool filesMatch) {
    ExpectRun(
        run, 2,
        {{"sonuc", "Cevrimdisi"}, {"cevrimdisi_dogru", filesMatch ? "1" : "0"}, {"indirilen", "0"}, {"silinen", "0"}});
    EXPECT_EQ(run.signature.at("imza_hatasi"), "1") << run.signatureLine;
    EXPECT_EQ(run.signatureLine.rfind("OZET_IMZA imza_hatasi=1 durum=" + state, 0), 0u) << run.signatureLine;
    EXPECT_EQ(run.Message(), message);
    EXPECT_TRUE(run.Logged("GÜVENLİK: sunucudaki manifest REDDEDİLDİ")) << Describe(run);
    for (const auto& file : refused.files) EXPECT_EQ(FaultServerRequestCount(refused.FilePath(file.first)), 0);
  }
};

TEST_F(ReleaseGuardTest, AnOlderReleaseIsRefusedUntilTheOldContentIsPublishedAgainWithANewTime) {
  const PublishedRelease current = Publish(GameFiles(), Stamped("2026-11-01T00:00:00Z"));
  ExpectRun(Run(current.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  EXPECT_EQ(Accepted(), "2026-11-01T00:00:00Z\r\n");

  // A validly signed, older release: a replayed one or a stale mirror.
  const PublishedRelease older = Publish(OtherGameFiles(GameFiles()), Stamped("2026-10-31T23:59:59Z"));
  ExpectRefused(Run(older.Url()), older,
                "ESKİ SÜRÜM: sunucudaki manifest (üretim 2026-10-31T23:59:59Z) bu kurulumun kabul ettiği son "
                "manifestten (üretim 2026-11-01T00:00:00Z) eski",
                kOlderMatch, true);
  ExpectInstalled(current);
  EXPECT_TRUE(Read("LauncherData/manifest.json") == current.manifestText);
  EXPECT_EQ(Accepted(), "2026-11-01T00:00:00Z\r\n");

  // The same time again is the same release served again.
  const PublishedRelease again = Publish(GameFiles(), Stamped("2026-11-01T00:00:00Z"));
  ExpectRun(Run(again.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}});

  // The operator rolls back by publishing the old content as a new release.
  const PublishedRelease rolledBack = Publish(OtherGameFiles(GameFiles()), Stamped("2026-11-02T00:00:00Z"));
  const LauncherRun run = Run(rolledBack.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}});
  EXPECT_EQ(run.signature.at("imza_hatasi"), "0") << run.signatureLine;
  ExpectInstalled(rolledBack);
  EXPECT_EQ(Accepted(), "2026-11-02T00:00:00Z\r\n");
}

TEST_F(ReleaseGuardTest, AnExpiredReleaseIsRefusedWithOrWithoutAStoredOne) {
  // Nothing stored yet: nothing is installed from an expired manifest.
  const PublishedRelease frozen = Publish(GameFiles(), Stamped("2026-06-01T00:00:00Z", "2026-07-01T00:00:00Z"));
  const LauncherRun first = Run(frozen.Url());
  ExpectRefused(first, frozen,
                "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği 2026-07-01T00:00:00Z tarihinde bitti (bu "
                "bilgisayarın saati ",
                kExpiredNothingStored, false);
  EXPECT_FALSE(Exists("LauncherData/manifest.json"));
  EXPECT_FALSE(Exists("LauncherData/son_uretim.txt"));
  EXPECT_FALSE(Exists("Duskmere.exe"));

  // Valid for two more days: installed, and its end of validity is no reason to store less.
  const std::string inTwoDays = FormatReleaseTime(NowReleaseTime() + 2 * 86400);
  const PublishedRelease valid = Publish(GameFiles(), Stamped("2026-06-01T00:00:00Z", inTwoDays));
  ExpectRun(Run(valid.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  EXPECT_EQ(Accepted(), "2026-06-01T00:00:00Z\r\n");

  // A newer release whose validity has ended: the stored one judges the files.
  const PublishedRelease stale =
      Publish(OtherGameFiles(GameFiles()), Stamped("2026-07-01T00:00:00Z", "2026-08-01T00:00:00Z"));
  ExpectRefused(Run(stale.Url()), stale,
                "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği 2026-08-01T00:00:00Z tarihinde bitti", kExpiredMatch,
                true);
  ExpectInstalled(valid);
  EXPECT_TRUE(Read("LauncherData/manifest.json") == valid.manifestText);
  EXPECT_EQ(Accepted(), "2026-06-01T00:00:00Z\r\n");
}

// A fresh installation has no stored time: the build's floor refuses a replayed
// release signed before it, and a release dated years ahead (a leaked key's
// attempt to pin every later one) is refused and leaves no time behind.
TEST_F(ReleaseGuardTest, AFreshInstallRefusesReleasesBelowTheFloorOrFarAhead) {
  const std::string floor(BuiltInGenerationFloor());
  int64_t floorSeconds = 0;
  ASSERT_TRUE(ParseReleaseTime(floor, floorSeconds));
  const std::string beforeFloor = FormatReleaseTime(floorSeconds - 1);
  const PublishedRelease replayed = Publish(GameFiles(), Stamped(beforeFloor.c_str()));
  ExpectRefused(Run(replayed.Url()), replayed,
                "ESKİ SÜRÜM: sunucudaki manifest (üretim " + beforeFloor +
                    ") bu kurulumun kabul ettiği son manifestten (üretim " + floor + ") eski",
                kOlderNothingStored, false);

  const PublishedRelease pinning = Publish(GameFiles(), Stamped("2099-01-01T00:00:00Z"));
  ExpectRefused(Run(pinning.Url()), pinning,
                "GELECEK TARİHLİ: sunucudaki manifestin üretim zamanı (2099-01-01T00:00:00Z) bu bilgisayarın saatinden",
                kFutureNothingStored, false);
  EXPECT_FALSE(Exists("LauncherData/manifest.json"));
  EXPECT_FALSE(Exists("LauncherData/son_uretim.txt"));
  EXPECT_FALSE(Exists("Duskmere.exe"));

  // A clock a few hours behind the publisher's still updates.
  const std::string aheadByHours = FormatReleaseTime(NowReleaseTime() + 20 * 3600);
  const PublishedRelease current = Publish(GameFiles(), Stamped(aheadByHours.c_str()));
  ExpectRun(Run(current.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  EXPECT_EQ(Accepted(), aheadByHours + "\r\n");
}

TEST_F(ReleaseGuardTest, AnUnreadableStoredTimeIsNoGuardAndIsReplacedByTheNextAcceptedOne) {
  const PublishedRelease release = Publish(GameFiles(), Stamped("2026-10-01T00:00:00Z"));
  MakeFolder("LauncherData");
  Write("LauncherData/son_uretim.txt", "bozuk\r\n");
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  EXPECT_EQ(Accepted(), "2026-10-01T00:00:00Z\r\n");
}

}  // namespace
}  // namespace dl
