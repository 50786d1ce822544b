// The entry point runs exactly one mode, the first that matches in the order
// preview, event-log probe, crash job, silent, window.

#include <string>
#include <vector>

#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

TEST_F(SilentLauncherTest, TheFirstMatchingModeRunsAndTheOthersAreIgnored) {
  // The probe wins over the crash job: one line, and no crash summary.
  const LauncherRun probe = RunLauncher(
      BuiltLauncher(), {L"--hata-olay-ara", L"Duskmere.exe", L"--hata-isle", L"--sessiz", L"--kok", root_},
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
