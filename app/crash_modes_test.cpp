#include "app/crash_modes.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"

namespace dl {
namespace {

TEST(CrashSummaryLineTest, CarriesEveryCounterAndTheReportFileName) {
  CrashJobResult r;
  EXPECT_EQ(ToUtf8(CrashSummaryLine(r)),
            "HATA_OZET cokme=0 gonderilen=0 kuyruga=0 kuyruk_gonderilen=0 sunucu_yok=0 oyun_acik=0 dosya=-");
  r.crashCount = 1;
  r.sentCount = 2;
  r.queuedCount = 3;
  r.sentFromQueueCount = 4;
  r.serverUnreachable = true;
  r.gameRunning = true;
  r.reportPath = std::wstring(L"oyun") + kNativeSeparator + L"Hata" + kNativeSeparator + L"launcher_cokme_1.txt";
  EXPECT_EQ(ToUtf8(CrashSummaryLine(r)),
            "HATA_OZET cokme=1 gonderilen=2 kuyruga=3 kuyruk_gonderilen=4 sunucu_yok=1 oyun_acik=1 "
            "dosya=launcher_cokme_1.txt");
}

TEST(EventProbeWindowTest, ReachesBackTheGivenMinutesAndNeverForNegativeOnes) {
  constexpr uint64_t kMinute = 600000000ull;
  const uint64_t now = 134000000000000000ull;
  const struct {
    int32_t minutes;
    bool searched;
    uint64_t start;
  } rows[] = {
      {60, true, now - 60 * kMinute},
      {1, true, now - kMinute},
      {0, true, now},
      {2147483647, true, 0},  // further back than time 0: from time 0
      {-1, false, 0},
      {-60, false, 0},
      {-2147483647 - 1, false, 0},
  };
  for (const auto& row : rows) {
    uint64_t start = 1, end = 1;
    EXPECT_EQ(EventProbeWindow(now, row.minutes, start, end), row.searched) << row.minutes;
    if (!row.searched) continue;
    EXPECT_EQ(start, row.start) << row.minutes;
    EXPECT_EQ(end, now + kMinute) << row.minutes;
  }
}

}  // namespace
}  // namespace dl
