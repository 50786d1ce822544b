// The launcher's window mode against the fault server: the themed window comes
// up carrying its root's tag, runs the synchronisation and, closed when ready,
// leaves the installation complete and exits with the ready code. Needs a
// screen (under wine an X display); without one the test is skipped.

#include <windows.h>

#include <chrono>
#include <thread>

#include "app/single_instance.h"
#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/child_process.h"

namespace dl {
namespace {

bool ScreenAvailable() {
  const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

struct WindowSearch {
  DWORD pid;
  uintptr_t tag;
  HWND found;
};

BOOL CALLBACK MatchLauncherWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, L"DmLauncherPencere") != 0)
    return TRUE;
  if (reinterpret_cast<uintptr_t>(GetPropW(window, L"DmLauncherKok")) != search->tag) return TRUE;
  search->found = window;
  return FALSE;
}

class WindowModeTest : public SilentLauncherTest {
 protected:
  HWND WaitForWindow(const ChildProcess& child, uint32_t timeoutMs) {
    WindowSearch search{child.id(), RootTag(root_), nullptr};
    for (uint32_t waited = 0; waited < timeoutMs && search.found == nullptr; waited += 100) {
      EnumWindows(MatchLauncherWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return search.found;
  }

  // Waits until the log holds a text starting with each of `prefixes`.
  bool WaitForLogged(const std::vector<std::string>& prefixes, uint32_t timeoutMs) {
    for (uint32_t waited = 0; waited < timeoutMs; waited += 100) {
      const std::vector<std::string> log = LogTexts(InRoot("LauncherData/Launcher.log"));
      size_t seen = 0;
      for (const std::string& prefix : prefixes)
        for (const std::string& line : log)
          if (line.rfind(prefix, 0) == 0) {
            ++seen;
            break;
          }
      if (seen == prefixes.size()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

TEST_F(WindowModeTest, SyncsInTheWindowAndClosesWithTheReadyCode) {
  if (!ScreenAvailable()) GTEST_SKIP() << "no screen (under wine: no X display; run under xvfb-run)";
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess child;
  ASSERT_TRUE(StartLauncher(child, BuiltLauncher(), {L"--kok", root_, L"--url", ToUtf16(release.Url())},
                            temp_.path(), 1));
  const HWND window = WaitForWindow(child, 30000);
  if (window == nullptr) child.Kill();
  ASSERT_NE(window, nullptr) << "no DmLauncherPencere window with the root's tag";
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);

  // The engine's final line, then the window's own summary, written once it took the result.
  const bool finished = WaitForLogged({"SONUÇ (", "OZET sonuc="}, 60000);
  PostMessageW(window, WM_CLOSE, 0, 0);
  const LauncherRun run = FinishLauncher(child, root_, temp_.path(), 1, 30000);
  ASSERT_TRUE(finished) << Describe(run);
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_TRUE(run.Logged("OZET sonuc=0 indirilen=3 basarisiz=0")) << Describe(run);
  EXPECT_FALSE(run.Logged("Kapat: eşleme sürerken kapatıldı")) << Describe(run);
  EXPECT_EQ(run.badLogLine, "") << "every log line is \"HH:MM:SS.mmm text\" CR LF";
  ExpectInstalled(release);
}

}  // namespace
}  // namespace dl
