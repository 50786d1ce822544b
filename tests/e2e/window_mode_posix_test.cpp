// Linux has no launcher window: asked for one, the launcher says so and exits
// with the no-window code, leaving the installation untouched.

#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

TEST_F(SilentLauncherTest, WindowModeIsRefusedWithAReason) {
  const LauncherRun run =
      RunLauncher(BuiltLauncher(), {L"--kok", root_, L"--url", L"http://127.0.0.1:9/"}, root_, temp_.path(), 1);
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, 4) << Describe(run);
  EXPECT_NE(run.err.find("HATA: pencere kipi yalnızca Windows'ta var; --sessiz kullanın."), std::string::npos)
      << run.err;
  EXPECT_FALSE(Exists("LauncherData/cache.json"));
}

}  // namespace
}  // namespace dl
