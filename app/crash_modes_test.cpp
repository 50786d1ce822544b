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

}  // namespace
}  // namespace dl
