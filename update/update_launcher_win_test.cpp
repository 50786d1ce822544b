#include "update/update_launcher.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/files.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/child_process.h"
#include "update/download/download_test_fixture.h"
#include "update/local/hash_cache.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};

class UpdateLauncherWinTest : public DownloadTest {};

// The real case: the executable is running. It can be renamed but not
// replaced, so the new one takes its name and the running copy goes on from
// ".old"; a stale ".old" that another process holds gets a tick-count name.
TEST_F(UpdateLauncherWinTest, ARunningLauncherIsRenamedAndTheNewOneTakesItsName) {
  options_.launcherPath = root_.Join("Launcher.exe");
  const std::wstring ready = logFolder_.Join("ready.txt");
  ASSERT_TRUE(CopyFileW(HelperProgramPath("idle_client").c_str(), options_.launcherPath.c_str(), TRUE));
  std::string running;
  ASSERT_TRUE(ReadWholeFile(options_.launcherPath, running));
  ChildProcess launcher;
  ASSERT_TRUE(launcher.Start(options_.launcherPath, {ready}));
  const uint64_t start = TickCountMs();
  while (!StatFile(ready).exists && TickCountMs() - start < 30000) Sleep(10);
  ASSERT_TRUE(StatFile(ready).exists);

  const std::wstring stale = root_.Join("Launcher.exe.old");
  ASSERT_TRUE(WriteFileAtomic(stale, "stale", 5));
  HANDLE holder = CreateFileW(stale.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const std::string fresh = "MZ the new launcher";
  const ManifestFile entry = Serve("Launcher.exe", fresh);
  HttpClient client(kPatient, kPatient);
  HashCache cache;
  std::wstring error;
  const ReplaceKind kind = UpdateLauncher(client, BaseUrl(), entry, options_, progress_, cancel_, cache, error);
  CloseHandle(holder);
  ASSERT_EQ(kind, ReplaceKind::Done) << ToUtf8(error);

  std::string now;
  EXPECT_TRUE(ReadWholeFile(options_.launcherPath, now));
  EXPECT_EQ(now, fresh);
  const std::vector<std::wstring> names = ListFolder(root_.path());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], L"Launcher.exe.old");
  std::string old;
  EXPECT_TRUE(ReadWholeFile(root_.path() + L"\\" + names[1], old));
  EXPECT_TRUE(old == running) << ToUtf8(names[1]);
  EXPECT_FALSE(launcher.Wait(0));  // still running from its new name
  launcher.Kill();
}

}  // namespace
}  // namespace dl
