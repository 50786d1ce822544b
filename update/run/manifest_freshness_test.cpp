/*
 * Checks three things against fixed inputs. First, the verdict and Turkish status that
 * JudgeManifestFreshness gives for each row of a table, with the clock held at one moment. Second,
 * the forward-only rule of IsNewerThanAccepted. Third, how GenerationFloorFor puts the build's
 * floor in place of a stored time that is missing, unreadable or older. Every table loop labels
 * its failures with the row, so a broken case names itself. All times go through ParseReleaseTime
 * and FormatReleaseTime.
 */
#include "update/run/manifest_freshness.h"

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "release/release_time.h"
#include "update/run/generation_floor.h"

namespace dl {
namespace {

// An unreadable text fails the test through EXPECT_TRUE but still returns 0, so the calling check
// runs on with that value instead of stopping.
int64_t At(const char* text) {
  int64_t seconds = 0;
  EXPECT_TRUE(ParseReleaseTime(text, seconds)) << text;
  return seconds;
}

// The rows pin the boundaries and the order of checks. An expiry equal to kNow is still Fresh, and
// one second earlier is Expired. A generation time exactly 86400 seconds after kNow is Fresh, and
// one second more is Future. "older wins over expired" shows the stored-time guard is reported
// before expiry. "far ahead, past the stored time" shows a time beyond the stored one is still
// refused as Future.
TEST(ManifestFreshnessTest, OlderExpiredAndFutureManifestsAreRefused) {
  constexpr char kNow[] = "2026-12-14T06:00:00Z";
  struct Row {
    const char* name;
    const char* generated;
    const char* expires;
    const char* newestAccepted;
    Freshness verdict;
    const char* status;
  } const rows[] = {
      {"first run: nothing stored", "2026-01-01T00:00:00Z", "", "", Freshness::Fresh, ""},
      {"unreadable stored time: no guard", "2026-01-01T00:00:00Z", "", "dün", Freshness::Fresh, ""},
      {"newer", "2026-12-02T00:00:00Z", "", "2026-12-01T00:00:00Z", Freshness::Fresh, ""},
      {"the same release again", "2026-12-01T00:00:00Z", "", "2026-12-01T00:00:00Z", Freshness::Fresh, ""},
      {"one second older", "2026-11-30T23:59:59Z", "", "2026-12-01T00:00:00Z", Freshness::Older,
       "ESKİ SÜRÜM: sunucudaki manifest (üretim 2026-11-30T23:59:59Z) bu kurulumun kabul ettiği son manifestten "
       "(üretim 2026-12-01T00:00:00Z) eski"},
      {"no time after a timed one", "", "", "2026-12-01T00:00:00Z", Freshness::Older,
       "ESKİ SÜRÜM: sunucudaki manifestin üretim zamanı okunamıyor (\"\"); bu kurulum en son 2026-12-01T00:00:00Z "
       "üretimini kabul etti"},
      {"no time, nothing stored", "", "", "", Freshness::Fresh, ""},
      {"validity ahead", "2026-12-01T00:00:00Z", "2026-12-15T00:00:00Z", "", Freshness::Fresh, ""},
      {"validity ends this very second", "2026-12-01T00:00:00Z", kNow, "", Freshness::Fresh, ""},
      {"validity ended a second ago", "2026-12-01T00:00:00Z", "2026-12-14T05:59:59Z", "", Freshness::Expired,
       "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği 2026-12-14T05:59:59Z tarihinde bitti (bu bilgisayarın "
       "saati 2026-12-14T06:00:00Z)"},
      {"unreadable validity", "2026-12-01T00:00:00Z", "30 gün", "", Freshness::Expired,
       "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerlilik sonu okunamıyor (\"30 gün\")"},
      {"older wins over expired", "2026-11-01T00:00:00Z", "2026-11-02T00:00:00Z", "2026-12-01T00:00:00Z",
       Freshness::Older,
       "ESKİ SÜRÜM: sunucudaki manifest (üretim 2026-11-01T00:00:00Z) bu kurulumun kabul ettiği son manifestten "
       "(üretim 2026-12-01T00:00:00Z) eski"},
      {"a day ahead of the clock", "2026-12-15T06:00:00Z", "", "", Freshness::Fresh, ""},
      {"a day and a second ahead", "2026-12-15T06:00:01Z", "", "", Freshness::Future,
       "GELECEK TARİHLİ: sunucudaki manifestin üretim zamanı (2026-12-15T06:00:01Z) bu bilgisayarın saatinden "
       "(2026-12-14T06:00:00Z) bir günden fazla ileride"},
      {"far ahead, past the stored time", "2099-01-01T00:00:00Z", "", "2026-12-01T00:00:00Z", Freshness::Future,
       "GELECEK TARİHLİ: sunucudaki manifestin üretim zamanı (2099-01-01T00:00:00Z) bu bilgisayarın saatinden "
       "(2026-12-14T06:00:00Z) bir günden fazla ileride"},
      {"newer but expired", "2026-12-02T00:00:00Z", "2026-12-03T00:00:00Z", "2026-12-01T00:00:00Z", Freshness::Expired,
       "SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği 2026-12-03T00:00:00Z tarihinde bitti (bu bilgisayarın "
       "saati 2026-12-14T06:00:00Z)"},
  };
  // SCOPED_TRACE adds the row's name to every failure raised inside this iteration.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FreshnessJudgement judged = JudgeManifestFreshness(row.generated, row.expires, row.newestAccepted, At(kNow));
    EXPECT_EQ(judged.verdict, row.verdict);
    // The status is a wide string, so it is turned into UTF-8 to compare with the table's narrow
    // literals; a Fresh row expects an empty status.
    EXPECT_EQ(ToUtf8(judged.status), row.status);
  }
}

// An equal time is not newer, so nothing is rewritten. An empty generation time, or one with
// trailing text, is never newer even when nothing is stored. Any readable time beats an empty or
// unreadable stored one.
TEST(ManifestFreshnessTest, TheStoredTimeOnlyMovesForward) {
  struct Row {
    const char* generated;
    const char* newestAccepted;
    bool newer;
  } const rows[] = {
      {"2026-12-02T00:00:00Z", "2026-12-01T00:00:00Z", true},
      {"2026-12-01T00:00:00Z", "2026-12-01T00:00:00Z", false},  // equal: nothing to write
      {"2026-11-30T00:00:00Z", "2026-12-01T00:00:00Z", false},
      {"2026-12-01T00:00:00Z", "", true},
      {"2026-12-01T00:00:00Z", "bozuk", true},
      {"", "", false},  // an unreadable time is never stored
      {"2026-12-13T12:00:00Z xxx", "", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(IsNewerThanAccepted(row.generated, row.newestAccepted), row.newer)
        << row.generated << " / " << row.newestAccepted;
}

// The build's floor stands in for a stored time that is missing, unreadable or
// older; a later stored time wins.
TEST(ManifestFreshnessTest, TheBuildsFloorStandsInForAMissingOrOlderStoredTime) {
  // The cases are built around whatever floor the build carries, one second either side of it.
  // With 1000 as the floor's seconds, `before` is 999 and `after` is 1001. An empty stored time,
  // "bozuk", `before` and the floor itself all give the floor back; only `after` replaces it.
  const std::string floor(BuiltInGenerationFloor());
  int64_t seconds = 0;
  ASSERT_TRUE(ParseReleaseTime(floor, seconds)) << floor;
  const std::string before = FormatReleaseTime(seconds - 1), after = FormatReleaseTime(seconds + 1);
  struct Row {
    std::string stored;
    std::string wanted;
  } const rows[] = {{"", floor}, {"bozuk", floor}, {before, floor}, {floor, floor}, {after, after}};
  for (const Row& row : rows) EXPECT_EQ(GenerationFloorFor(row.stored), row.wanted) << row.stored;
  // With the clock at the floor's own second and nothing stored, a manifest one second older than
  // the floor is Older, while one made exactly at the floor is Fresh, since equal counts as fresh.
  EXPECT_EQ(JudgeManifestFreshness(before, "", GenerationFloorFor(""), seconds).verdict, Freshness::Older);
  EXPECT_EQ(JudgeManifestFreshness(floor, "", GenerationFloorFor(""), seconds).verdict, Freshness::Fresh);
}

}  // namespace
}  // namespace dl
