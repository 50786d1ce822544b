// The entry point runs exactly one mode, the first that matches in the order
// preview, event-log probe, crash job, silent, window.

#include <string>
#include <vector>

#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

TEST_F(SilentLauncherTest, TheFirstMatchingModeRunsAndTheOthersAreIgnored) {
  // The preview wins over everything: a picture where GDI+ exists, a reason
  // on standard error where it does not, and never a synchronisation.
  const std::wstring picture = temp_.Join("onizleme.png");
  const LauncherRun preview =
      RunLauncher(BuiltLauncher(),
                  {L"--onizleme", picture, L"--onizleme-durum", L"hata", L"--hata-isle", L"--sessiz", L"--kok", root_},
                  root_, temp_.path(), 3);
  EXPECT_EQ(preview.exitCode == 0, StatFile(picture).exists) << Describe(preview);
  EXPECT_EQ(preview.exitCode == 0, preview.err.empty()) << Describe(preview);
  EXPECT_EQ(preview.out, "");
  EXPECT_FALSE(Exists("LauncherData"));

  // The probe wins over the crash job: one line, and no crash summary.
  const LauncherRun probe =
      RunLauncher(BuiltLauncher(), {L"--hata-olay-ara", L"Duskmere.exe", L"--hata-isle", L"--sessiz", L"--kok", root_},
                  root_, temp_.path(), 1);
  EXPECT_EQ(probe.exitCode, 1) << Describe(probe);
  EXPECT_EQ(probe.out, "OLAY yok\n");
  EXPECT_FALSE(Exists("LauncherData")) << "the probe does not touch the installation";

  // The crash job wins over the silent mode: its summary line, always exit 0.
  const LauncherRun job =
      RunLauncher(BuiltLauncher(), {L"--hata-isle", L"--sessiz", L"--kok", root_}, root_, temp_.path(), 2);
  EXPECT_EQ(job.exitCode, 0) << Describe(job);
  EXPECT_EQ(job.out.rfind("HATA_OZET cokme=0 ", 0), 0u) << job.out;
  EXPECT_TRUE(job.summaryLine.empty()) << "no synchronisation ran";
}

}  // namespace
}  // namespace dl
