// The Windows relaunch passes one command line; the system's own splitting must
// give back the argument list the Linux build passes directly.
#include "app/relaunch.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/command_line_split.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(RelaunchWinTest, TheSystemSplitsTheCommandLineIntoTheArgumentList) {
  const std::wstring exe = L"C:\\Program Files\\Oyun Klasörü\\Launcher.exe";
  const std::vector<std::vector<std::wstring>> rows = {
      {},
      {L"--kok", L"C:\\Program Files\\Oyun\\"},
      {L"--args", L"-x \"a b\" c\\\\", L"", L"\\\\server\\share dir\\", L"\"", L"ı\\\"İ"},
      {L"--inject", L"a.dll;b c.dll", L"--url", L"https://patch.example/?a=1&b=\"2\""},
  };
  const std::wstring extras[] = {L"", L"--konum 10,-20", L"--konum -1,-1"};
  for (const std::vector<std::wstring>& forwarded : rows) {
    for (const std::wstring& extra : extras) {
      CommandLineOptions options;
      options.forwardedArgs = forwarded;
      const std::wstring commandLine = RelaunchCommandLine(exe, options, extra);
      SCOPED_TRACE(ToUtf8(commandLine));
      EXPECT_EQ(SplitCommandLineLikeWindows(commandLine), RelaunchArguments(exe, options, extra));
    }
  }
}

// Windows refuses to delete a running executable: a plain start leaves the old
// launcher alone, a start after an update waits for it to go.
TEST(RelaunchWinTest, ARunningOldLauncherStaysOnAPlainStart) {
  TempFolder folder;
  const std::wstring exe = folder.Join(ToUtf8(ProgramFileName("Launcher")));
  const std::wstring old = exe + L".old";
  const std::wstring probe = HelperProgramPath("launcher_probe");
  ASSERT_TRUE(CopyProgram(probe, old));
  ASSERT_TRUE(CopyProgram(probe, exe));
  ChildProcess oldLauncher;
  const std::wstring ready = folder.Join("ready");
  ASSERT_TRUE(oldLauncher.Start(old, {L"wait", ready}));
  ASSERT_TRUE(WaitForFile(ready, 60000));

  ChildProcess plain;
  ASSERT_TRUE(plain.Start(exe, {L"leftover"}));
  int exitCode = -1;
  ASSERT_TRUE(plain.Wait(60000, &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(StatFile(old).exists);

  oldLauncher.Kill();
  ChildProcess updated;
  ASSERT_TRUE(updated.Start(exe, {L"leftover", L"--guncellendi"}));
  ASSERT_TRUE(updated.Wait(60000, &exitCode));
  EXPECT_FALSE(StatFile(old).exists);
}

}  // namespace
}  // namespace dl
