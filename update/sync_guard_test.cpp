// The rollback and freeze guard inside the sync run, with signatures off (the
// signed path runs end to end in tests/e2e/release_guard_test.cpp): the guard
// judges every manifest that arrives, but only a verified one moves the
// stored time forward.

#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "update/local/accepted_release.h"
#include "update/run/sync_manifest.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

TEST_F(SyncRunTest, OlderOrExpiredManifestsFallBackToTheStoredOne) {
  Release("a.txt", "a");
  Publish();  // generated 2026-12-01T10:00:00Z
  ASSERT_EQ(Run().outcome, SyncOutcome::Ok);
  EXPECT_EQ(ReadAcceptedRelease(options_.dataDir), "") << "an unverified time is never stored";
  std::string stored;
  ASSERT_TRUE(ReadWholeFile(StoredManifestPath(options_.dataDir), stored));

  struct Row {
    const char* name;
    const char* accepted;  // the stored time before the run
    std::string extra;     // further manifest members
    ManifestRefusal refusal;
    const char* message;
    const char* status;  // its start
  } const rows[] = {
      {"older than the stored time", "2026-12-01T10:00:01Z", "", ManifestRefusal::Older,
       "Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı. Dosyalar son "
       "doğrulanan hâle göre doğru.",
       "ESKİ SÜRÜM: sunucudaki manifest (üretim 2026-12-01T10:00:00Z)"},
      {"expired", "", "\"expiresUtc\": \"2026-12-01T11:00:00Z\", ", ManifestRefusal::Expired,
       "Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı. Dosyalar son "
       "doğrulanan hâle göre doğru.",
       "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği 2026-12-01T11:00:00Z tarihinde bitti"},
      {"equal time", "2026-12-01T10:00:00Z", "", ManifestRefusal::None, "", "kapalı"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.accepted[0] != '\0') {
      ASSERT_TRUE(WriteAcceptedRelease(options_.dataDir, row.accepted));
    } else {
      ASSERT_TRUE(RemovePath(AcceptedReleasePath(options_.dataDir)));
    }
    Release("a.txt", std::string("yeni ") + row.name);
    Publish("\"launch\": {\"exe\": \"\"}, " + row.extra);
    const SyncResult result = Run();
    EXPECT_EQ(result.refusal, row.refusal);
    EXPECT_TRUE(StartsWith(ToUtf8(result.signatureStatus), row.status)) << ToUtf8(result.signatureStatus);
    if (row.refusal == ManifestRefusal::None) {
      EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
      EXPECT_FALSE(result.signatureFailed);
      ASSERT_TRUE(ReadWholeFile(StoredManifestPath(options_.dataDir), stored));
      continue;
    }
    EXPECT_EQ(result.outcome, SyncOutcome::Offline);
    EXPECT_TRUE(result.signatureFailed);
    EXPECT_TRUE(result.IsVerifiedFallback());
    EXPECT_EQ(ToUtf8(result.message), row.message);
    EXPECT_EQ(result.downloadedCount, 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(StoredManifestPath(options_.dataDir), after));
    EXPECT_TRUE(after == stored) << "a refused manifest is not stored";
    EXPECT_EQ(ReadAcceptedRelease(options_.dataDir), row.accepted);
  }
}

}  // namespace
}  // namespace dl
