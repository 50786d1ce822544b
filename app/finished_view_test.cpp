#include "app/finished_view.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

struct Row {
  const char* name;
  SyncOutcome outcome;
  bool offlineVerified, signatureFailed, allowOffline, hasFirstInUse;
  WindowState state;
  bool startEnabled;
  int32_t exitCode;
  const wchar_t* status;  // nullptr: the run's own message
  const wchar_t* detail;
};

const Row kRows[] = {
    {"ok", SyncOutcome::Ok, false, false, false, false, WindowState::Ready, true, 0, nullptr, L"Oyun hazır."},
    {"offline verified, allowed", SyncOutcome::Offline, true, false, true, false, WindowState::Ready, true, 2,
     L"Sunucuya ulaşılamadı — oyun son bilinen hâliyle başlatılabilir.", L""},
    {"offline verified, not allowed", SyncOutcome::Offline, true, false, false, false, WindowState::Failed, false, 2,
     nullptr, L"İnternet bağlantınızı denetleyip YENİDEN DENE'ye basın."},
    {"offline unverified, allowed", SyncOutcome::Offline, false, false, true, false, WindowState::Failed, false, 2,
     nullptr, L"İnternet bağlantınızı denetleyip YENİDEN DENE'ye basın."},
    {"bad signature, files verified", SyncOutcome::Offline, true, true, false, false, WindowState::Ready, true, 2,
     L"Güncelleme doğrulanamadı — oyun son doğrulanan hâliyle başlatılabilir.",
     L"Güncelleme doğrulanamadı: sunucudaki dosya listesi imzayla tutmadı, güncelleme uygulanmadı. Oyun son "
     L"doğrulanan hâliyle açılabilir."},
    {"bad signature, files not verified", SyncOutcome::Offline, false, true, true, false, WindowState::Failed, false, 2,
     nullptr,
     L"Güncelleme doğrulanamadı: sunucudaki dosya listesi imzayla tutmadı, güncelleme uygulanmadı. Biraz sonra "
     L"YENİDEN DENE'ye basın."},
    {"game open", SyncOutcome::GameOpen, false, false, true, false, WindowState::Failed, false, 6, nullptr,
     L"Launcher oyunu kapatmaz; oyunu siz kapatın."},
    {"error", SyncOutcome::Error, true, false, true, false, WindowState::Failed, false, 1, nullptr,
     L"YENİDEN DENE ya da ONAR ile tekrar deneyin."},
    {"error, file in use", SyncOutcome::Error, false, false, false, true, WindowState::Failed, false, 1, nullptr, L""},
};

TEST(FinishedViewTest, OutcomeDecidesStateTextsAndExitCode) {
  for (const Row& row : kRows) {
    SyncResult result;
    result.outcome = row.outcome;
    result.message = L"sonucun iletisi";
    result.offlineVerified = row.offlineVerified;
    result.signatureFailed = row.signatureFailed;
    result.hasFirstInUse = row.hasFirstInUse;
    const FinishedView view = ViewAfterRun(result, row.allowOffline);
    EXPECT_EQ(view.state, row.state) << row.name;
    EXPECT_EQ(view.startEnabled, row.startEnabled) << row.name;
    EXPECT_EQ(view.exitCode, row.exitCode) << row.name;
    EXPECT_TRUE(view.status == (row.status ? row.status : L"sonucun iletisi")) << row.name;
    EXPECT_TRUE(view.detail == row.detail) << row.name;
    EXPECT_EQ(view.progress == 1.0, row.state == WindowState::Ready) << row.name;
  }
}

// A verified manifest refused as older or expired says so, not that the signature failed.
TEST(FinishedViewTest, AManifestRefusedAsOlderOrExpiredSaysWhy) {
  const struct {
    ManifestRefusal refusal;
    bool offlineVerified;
    const wchar_t* status;
    const wchar_t* detail;
  } rows[] = {
      {ManifestRefusal::Older, true, L"Güncelleme uygulanmadı — oyun son doğrulanan hâliyle başlatılabilir.",
       L"Güncelleme uygulanmadı: sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski. Oyun son doğrulanan "
       L"hâliyle açılabilir."},
      {ManifestRefusal::Expired, false, nullptr,
       L"Güncelleme uygulanmadı: sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil). Biraz sonra "
       L"YENİDEN DENE'ye basın."},
  };
  for (const auto& row : rows) {
    SyncResult result;
    result.outcome = SyncOutcome::Offline;
    result.message = L"sonucun iletisi";
    result.signatureFailed = true;
    result.refusal = row.refusal;
    result.offlineVerified = row.offlineVerified;
    const FinishedView view = ViewAfterRun(result, false);
    EXPECT_EQ(ToUtf8(view.status), ToUtf8(row.status ? row.status : L"sonucun iletisi"));
    EXPECT_EQ(ToUtf8(view.detail), ToUtf8(row.detail));
  }
}

TEST(FinishedViewTest, TheLogLineNamesTheOutcomeByNumber) {
  struct Row {
    SyncOutcome outcome;
    const char* line;
  };
  const Row rows[] = {
      {SyncOutcome::Ok, "OZET sonuc=0 indirilen=3 basarisiz=1 hashlenen=5 sure=1.235"},
      {SyncOutcome::Offline, "OZET sonuc=1 indirilen=3 basarisiz=1 hashlenen=5 sure=1.235"},
      {SyncOutcome::GameOpen, "OZET sonuc=5 indirilen=3 basarisiz=1 hashlenen=5 sure=1.235"},
  };
  for (const Row& row : rows) {
    SyncResult result;
    result.outcome = row.outcome;
    result.downloadedCount = 3;
    result.failedCount = 1;
    result.rehashedCount = 5;
    result.seconds = 1.23456;
    result.deletedCount = 9;  // not in the window's line
    EXPECT_EQ(ToUtf8(FinishedLogLine(result)), row.line);
  }
}

}  // namespace
}  // namespace dl
