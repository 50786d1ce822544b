// The launcher's window mode against the fault server, driven from outside as
// a player would: the window is found by its class and root tag, clicked,
// closed, and handed over to by a second launcher. Needs a screen (under wine
// an X display); without one every test is skipped.

#include <windows.h>

#include <cmath>
#include <cstdlib>

#include "base/format.h"
#include "base/text.h"
#include "base/unicode.h"
#include "app/window/launcher_window_names_win.h"
#include "app/test_screen_view.h"
#include "dl_version.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/e2e/window_driver_win.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "ui/gdiplus_session.h"
#include "ui/display_metrics.h"
#include "ui/image_decoder.h"
#include "ui/window_scale.h"

namespace dl {
namespace {

constexpr UINT kMsgTestDump = WM_APP + 20;
constexpr UINT kMsgTestProgress = WM_APP + 21;

class WindowModeTest : public SilentLauncherTest {
 protected:
  void SetUp() override {
    SilentLauncherTest::SetUp();
    if (!ScreenAvailable()) GTEST_SKIP() << "no screen (under wine: no X display; run under xvfb-run)";
    // A game that ends is looked at at once: there is no event log to wait for here.
    SetEnvironmentVariableW(L"DM_OLAY_BEKLE_SN", L"0");
  }

  std::wstring LogPath() const { return InRoot("LauncherData/Launcher.log"); }

  // Starts a window-mode launcher for the root and waits for its window.
  HWND Open(ChildProcess& child, const std::string& url, const std::vector<std::wstring>& extra = {}) {
    std::vector<std::wstring> arguments = {L"--kok", root_, L"--url", ToUtf16(url)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    EXPECT_TRUE(StartLauncher(child, BuiltLauncher(), arguments, temp_.path(), ++runs_));
    const HWND window = WaitForLauncherWindow(child.id(), root_, 30000);
    if (window == nullptr) child.Kill();
    return window;
  }

  // Waits for the n-th finished run of the window (its summary line).
  bool WaitForRun(int n) { return WaitForLogged(LogPath(), "OZET sonuc=", n, 60000); }

  LauncherRun Close(ChildProcess& child, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return FinishLauncher(child, root_, temp_.path(), runs_, 30000);
  }

  PublishedRelease GameRelease(const std::string& args) {
    std::string game;
    EXPECT_TRUE(ReadWholeFile(HelperProgramPath("test_game"), game));
    ReleaseOptions options;
    options.launchExe = ToUtf8(ProgramFileName("Oyun"));
    options.launchArgs = args;
    return Publish({{options.launchExe, game}, {"data/a.bin", FaultServerPattern(3000)}}, options);
  }

  // A window without CloseOnStart that installed the test game (started with
  // `args`) and was told to start it; null when a step failed.
  HWND StartGameKeepingTheWindow(ChildProcess& child, const std::string& args) {
    const PublishedRelease release = GameRelease(args);
    MakeFolder("");
    Write("Server.ini", "[Launcher]\r\nCloseOnStart=0\r\n");
    const HWND window = Open(child, release.Url());
    if (window == nullptr || !WaitForRun(1)) return nullptr;
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    return window;
  }
};

TEST_F(WindowModeTest, SyncsInTheWindowAndClosesWithTheReadyCode) {
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess child;
  const HWND window = Open(child, release.Url());
  ASSERT_NE(window, nullptr) << "no DmLauncherPencere window with the root's tag";
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, WS_EX_LAYERED);

  const bool finished = WaitForRun(1);
  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(finished) << Describe(run);
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_TRUE(run.Logged("OZET sonuc=0 indirilen=3 basarisiz=0")) << Describe(run);
  EXPECT_FALSE(run.Logged("Kapat: eşleme sürerken kapatıldı")) << Describe(run);
  EXPECT_EQ(run.badLogLine, "") << "every log line is \"HH:MM:SS.mmm text\" CR LF";
  ExpectInstalled(release);
}

TEST_F(WindowModeTest, ANewThemeResizesTheWindowAroundItsCentreAndAnOffScreenPositionIsIgnored) {
  std::vector<ContentFile> files = GameFiles();
  files.push_back({"Launcher/Theme.ini", "[LAUNCHER]\r\nWindowSizeX=640\r\nWindowSizeY=400\r\n"});
  const PublishedRelease release = Publish(files);
  ChildProcess child;
  const HWND window = Open(child, release.Url(), {L"--konum", L"5000,5000"});
  ASSERT_NE(window, nullptr);
  RECT before{};
  GetWindowRect(window, &before);
  EXPECT_LT(before.left, 1280) << "a position no monitor shows is not used";
  const bool finished = WaitForRun(1);
  // The summary line comes first; the new theme is taken right after it.
  RECT after = before;
  for (int i = 0; i < 100 && after.right - after.left == before.right - before.left; ++i) {
    Sleep(50);
    GetWindowRect(window, &after);
  }

  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(finished) << Describe(run);
  EXPECT_NE(before.right - before.left, 640) << "the built-in theme came first";
  // The new theme's scale is 1: its design size times the screen's DPI / 96.
  EXPECT_EQ(after.right - after.left, std::lround(640 * ScreenDpiFactor()));
  EXPECT_EQ(after.bottom - after.top, std::lround(400 * ScreenDpiFactor()));
  EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 2, 1);
  EXPECT_NEAR((after.top + after.bottom) / 2, (before.top + before.bottom) / 2, 1);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
}

TEST_F(WindowModeTest, ASecondLauncherBringsTheWindowBackAndItChecksAgain) {
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess first;
  const HWND window = Open(first, release.Url());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForRun(1));
  ShowWindow(window, SW_MINIMIZE);

  const LauncherRun second =
      RunLauncher(BuiltLauncher(), {L"--kok", root_, L"--url", ToUtf16(release.Url())}, root_, temp_.path(), ++runs_);
  ASSERT_TRUE(second.finished);
  EXPECT_EQ(second.exitCode, 5);
  EXPECT_TRUE(second.err.empty()) << second.err;
  const bool checkedAgain = WaitForRun(2);
  EXPECT_FALSE(IsIconic(window));

  const LauncherRun run = Close(first, window);
  ASSERT_TRUE(checkedAgain) << Describe(run);
  EXPECT_TRUE(run.Logged("Launcher yeniden açıldı (açık istemci: 0) — dosyalar yeniden denetleniyor."))
      << Describe(run);
  EXPECT_EQ(CountLogged(LogPath(), "Eşleme başladı."), 2) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
}

TEST_F(WindowModeTest, AFailedRunOffersRetryWhichSucceedsOnceTheServerRecovers) {
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess child;
  // Only the first request of each address fails.
  const HWND window = Open(child, release.Url("status=503,from=1,to=1"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForRun(1));
  EXPECT_EQ(CountLogged(LogPath(), "OZET sonuc=0"), 0);

  const Theme theme = DefaultTheme(root_);
  const ThemeButton* retry = FindButton(theme, ButtonAction::Retry);
  ASSERT_NE(retry, nullptr) << "the built-in theme has a retry button";
  ClickThemeButton(window, theme, *retry);
  const bool recovered = WaitForLogged(LogPath(), "OZET sonuc=0", 1, 60000);

  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(recovered) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  ExpectInstalled(release);
}

TEST_F(WindowModeTest, ClosingDuringADownloadEndsAtOnceAndTheNextRunCompletes) {
  std::vector<ContentFile> files = GameFiles();
  files.push_back({"data/buyuk.pak", FaultServerPattern(400000)});
  const PublishedRelease release = Publish(files);
  ChildProcess child;
  // Bodies stall for long after their first 64 KiB: the run is caught downloading.
  const HWND window = Open(child, release.Url("stall=30,after=65536"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForLogged(LogPath(), "İndirme: ", 1, 30000));

  const LauncherRun closed = Close(child, window);
  ASSERT_TRUE(closed.finished) << "still running 30 s after closing\n" << Describe(closed);
  EXPECT_TRUE(closed.Logged("Kapat: eşleme sürerken kapatıldı (iptal).")) << Describe(closed);
  // Either the run stopped within the grace time, or it was left behind.
  if (closed.exitCode == 3) {
    EXPECT_TRUE(closed.Logged("Kapatıldı: süren eşleme yarıda bırakıldı")) << Describe(closed);
  } else {
    EXPECT_EQ(closed.exitCode, 0) << Describe(closed);
  }

  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  ExpectInstalled(release);
}

TEST_F(WindowModeTest, TheStartedGameHidesTheWindowAndItsEndClosesTheLauncher) {
  const PublishedRelease release = GameRelease("argumanlar temiz uyu=1500");
  ChildProcess child;
  const HWND window = Open(child, release.Url());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForRun(1));
  PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
  const bool started = WaitForLogged(LogPath(), "Oyun başlatıldı: ", 1, 20000);
  bool hidden = false;
  for (int i = 0; i < 50 && started && !(hidden = !IsWindowVisible(window)); ++i) Sleep(100);

  // The launcher waits for the game, then ends by itself.
  const LauncherRun run = FinishLauncher(child, root_, temp_.path(), runs_, 60000);
  ASSERT_TRUE(started) << Describe(run);
  EXPECT_TRUE(hidden) << "the window stays hidden while the game runs";
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_TRUE(run.Logged("Oyun kapandı.")) << Describe(run);
  EXPECT_TRUE(Exists("oyun_argumanlar.txt"));
}

// Any program on the desktop can post the window its own messages: one that
// once carried the game's end (and a pointer the window freed) now carries
// nothing, and one no game sent means nothing.
TEST_F(WindowModeTest, AGameEndPostedByAnotherProgramIsIgnored) {
  const PublishedRelease release = Publish(GameFiles());
  ChildProcess child;
  const HWND window = Open(child, release.Url());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForRun(1));
  constexpr UINT kMsgGameExited = WM_APP + 3;
  for (const LPARAM bogus : {LPARAM(0), LPARAM(0x12345678), LPARAM(-1)}) PostMessageW(window, kMsgGameExited, 7, bogus);
  Sleep(500);
  EXPECT_TRUE(IsWindowVisible(window));
  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.Logged("Oyun kapandı.")) << Describe(run);
}

TEST_F(WindowModeTest, ACrashOfTheGameShowsTheCrashJobsMessage) {
  ChildProcess child;
  const HWND window = StartGameKeepingTheWindow(child, "oturum cok");
  ASSERT_NE(window, nullptr);
  const bool exited = WaitForLogged(LogPath(), "Oyun kapandı.", 1, 60000);
  EXPECT_TRUE(IsWindowVisible(window)) << "without CloseOnStart the window stays";

  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(exited) << Describe(run);
  const std::string line = run.LogLine("Oyun kapandı.");
  EXPECT_GT(line.size(), std::string("Oyun kapandı. ").size()) << "the crash job's message follows: " << line;
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
}

TEST_F(WindowModeTest, ARepairAskedOnTheCommandLineEndsWithTheBilingualBox) {
  const PublishedRelease release = Publish(GameFiles());
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}});
  Write("data/a.bin", std::string(5000, 'x'));

  ChildProcess child;
  const HWND window = Open(child, release.Url(), {L"--onar"});
  ASSERT_NE(window, nullptr);
  const std::wstring box = AnswerMessageBox(child.id(), 60000);
  const LauncherRun run = Close(child, window);
  EXPECT_EQ(ToUtf8(box),
            "Onarım tamamlandı: 1 dosya onarıldı (4,9 KB indirildi). Bütün dosyalar artık doğru.\n\n"
            "Repair complete: 1 file(s) repaired (4,9 KB downloaded). All files are now correct.")
      << Describe(run);
  EXPECT_TRUE(run.Logged("Onarım başladı (tam tarama).")) << Describe(run);
  EXPECT_TRUE(run.Logged("Onarım sonucu: Onarım tamamlandı: 1 dosya onarıldı")) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  ExpectInstalled(release);
}

TEST_F(WindowModeTest, RepairIsRefusedWhileAGameStartedFromTheWindowRuns) {
  ChildProcess child;
  const HWND window = StartGameKeepingTheWindow(child, "uyu=8000");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForLogged(LogPath(), "Oyun başlatıldı: ", 1, 20000));
  ShowWindow(window, SW_RESTORE);

  const Theme theme = DefaultTheme(root_);
  const ThemeButton* repair = FindButton(theme, ButtonAction::Repair);
  ASSERT_NE(repair, nullptr);
  ClickThemeButton(window, theme, *repair);
  const std::wstring box = AnswerMessageBox(child.id(), 20000);

  const LauncherRun run = Close(child, window);
  EXPECT_EQ(ToUtf8(box),
            "Oyun açıkken onarım yapılamaz. Önce bütün oyun pencerelerini kapatın, sonra ONAR / REPAIR'e yeniden "
            "basın.\n\nRepair cannot run while the game is open. Close every game window first, then press ONAR / "
            "REPAIR again.");
  EXPECT_TRUE(run.Logged("Onarım reddedildi: oyun açık (izlenen 1, klasörde çalışan 1).")) << Describe(run);
  EXPECT_FALSE(run.Logged("Onarım başladı")) << Describe(run);
}

TEST_F(WindowModeTest, ClosingWhileAWatchedGameRunsDoesNotWaitForTheGame) {
  ChildProcess child;
  const HWND window = StartGameKeepingTheWindow(child, "uyu=10000");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForLogged(LogPath(), "Oyun başlatıldı: ", 1, 20000));
  const uint64_t started = GetTickCount64();

  // The game's watcher is cancelled with the window: the launcher ends long before the game.
  const LauncherRun run = Close(child, window);
  const uint64_t closeMs = GetTickCount64() - started;
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_LT(closeMs, 5000u) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.Logged("Oyun kapandı.")) << Describe(run);
  // The game goes on by itself; the root is removed only after it ended.
  Sleep(static_cast<DWORD>(closeMs < 11000 ? 11000 - closeMs : 0));
}

TEST_F(WindowModeTest, TheNewsListBesideTheManifestIsFetched) {
  const PublishedRelease release = Publish(GameFiles());
  const std::string news = release.folder + "haberler.txt";
  ASSERT_TRUE(FaultServerStore(news, "Sunucu bakımı perşembe.\nYeni etkinlik|https://ornek.test/etkinlik\n"));
  MakeFolder("Launcher");
  Write("Launcher/Theme.ini",
        "[LAUNCHER]\r\nWindowSizeX=640\r\nWindowSizeY=400\r\n[NEWS]\r\nENABLED=1\r\nX=20\r\nY=40\r\n"
        "CX=400\r\nCY=200\r\n");
  ChildProcess child;
  const HWND window = Open(child, release.Url());
  ASSERT_NE(window, nullptr);
  const bool finished = WaitForRun(1);
  // The list is fetched beside the run, on a thread of its own.
  for (int i = 0; i < 100 && FaultServerRequestCount(news) < 1; ++i) Sleep(100);
  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(finished) << Describe(run);
  EXPECT_EQ(FaultServerRequestCount(news), 1);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
}

TEST_F(WindowModeTest, ASelfUpdateReopensTheNewLauncherWhereTheWindowWas) {
  std::string oldBytes;
  ASSERT_TRUE(ReadWholeFile(BuiltLauncher(), oldBytes));
  const std::string name = ToUtf8(ProgramFileName("Launcher"));
  std::vector<ContentFile> files = GameFiles();
  files.push_back({name, oldBytes + "\n-- yeni surum --\n"});  // still runs with bytes after its end
  const PublishedRelease release = Publish(files);
  const std::wstring launcher = InRoot(name);
  ASSERT_TRUE(CopyProgram(BuiltLauncher(), launcher));

  ChildProcess old;
  ASSERT_TRUE(StartLauncher(old, launcher, {L"--kok", root_, L"--url", ToUtf16(release.Url())}, temp_.path(), ++runs_));
  const HWND oldWindow = WaitForLauncherWindow(old.id(), root_, 30000);
  ASSERT_NE(oldWindow, nullptr);
  RECT oldRect{};
  GetWindowRect(oldWindow, &oldRect);
  int oldExit = -1;
  ASSERT_TRUE(old.Wait(60000, &oldExit)) << "the old launcher ends once the new one shows its window";
  EXPECT_EQ(oldExit, 0);

  const HWND window = FindLauncherWindow(root_);
  ASSERT_NE(window, nullptr) << "the new launcher's window";
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, oldRect.left);
  EXPECT_EQ(rect.top, oldRect.top);
  const bool finished = WaitForLogged(LogPath(), "OZET sonuc=0", 1, 60000);
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (process != nullptr) {
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  const std::vector<std::string> log = LogTexts(LogPath());
  ASSERT_TRUE(finished) << "the new launcher's run";
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "DM Launcher " DL_VERSION_TEXT " — güncelleme sonrası");
  EXPECT_EQ(Read(name), release.files.back().second);
}

TEST_F(WindowModeTest, TheTestScreenAnswersItsDriverAndOnlyLogsButtons) {
  const std::wstring dumps = temp_.Join("dokum");
  ChildProcess child;
  // No server at all: the test screen never synchronises.
  const HWND window = Open(child, "http://127.0.0.1:1/yok/",
                           {L"--test-ekran", dumps, L"--test-olcek", L"0.5", L"--konum", L"4000,4000"});
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitForLogged(LogPath(), "DENEME KİPİ (--test-ekran): ölçek 0.500", 1, 20000));
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 4000) << "a test driver's position is taken as it is";
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
            WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);

  const Theme theme = DefaultTheme(root_);
  for (const ThemeButton& button : theme.buttons)
    if (button.action != ButtonAction::Exit && button.action != ButtonAction::Minimize)
      ClickThemeButton(window, theme, button);
  PostMessageW(window, kMsgTestDump, 7, 0);
  PostMessageW(window, kMsgTestProgress, 150, 0);
  const ThemeButton* start = FindButton(theme, ButtonAction::Start);
  ASSERT_NE(start, nullptr);
  ClickThemeButton(window, theme, *start);
  PostMessageW(window, kMsgTestProgress, 10, 0);
  PostMessageW(window, kMsgTestDump, 123, 0);
  const bool dumped = WaitForLogged(LogPath(), "Deneme: yüzey dökümü ", 2, 20000);

  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(dumped) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);
  EXPECT_FALSE(run.Logged("Eşleme başladı.")) << Describe(run);
  EXPECT_TRUE(run.Logged("Deneme: START basıldı (etkin) — deneme kipi, oyun açılmadı.")) << Describe(run);
  EXPECT_TRUE(run.Logged("Deneme: ilerleme %150 tür 0 (START pasif)")) << Describe(run);
  EXPECT_TRUE(run.Logged("Deneme: " + start->section + " basıldı ama PASİF — bir şey yapılmadı.")) << Describe(run);
  for (const ThemeButton& button : theme.buttons) {
    if (button.action == ButtonAction::Repair) {
      EXPECT_TRUE(run.Logged("Deneme: " + button.section + " basıldı — deneme kipi, eşleme / program başlatılmadı."))
          << button.section << "\n"
          << Describe(run);
    }
    if (button.action == ButtonAction::Link && StartsWith(ToUtf8(button.link), "http")) {
      EXPECT_TRUE(
          run.Logged("Bağlantı: ShellExecute(open, \"" + ToUtf8(button.link) + "\") — deneme kipi, tarayıcı açılmadı."))
          << button.section << "\n"
          << Describe(run);
    }
  }
  for (const wchar_t* name : {L"ekran_07.png", L"ekran_123.png"}) {
    int32_t width = 0, height = 0;
    ASSERT_TRUE(PngSize(JoinPath(dumps, ToUtf8(name)), width, height)) << ToUtf8(name);
    EXPECT_EQ(width, rect.right - rect.left) << ToUtf8(name);
    EXPECT_EQ(height, rect.bottom - rect.top) << ToUtf8(name);
  }
  // Near the end of the bar: filled when ready, empty at 10 %; the window's
  // middle is opaque in both.
  const GdiplusSession gdiplus;
  std::string readyBytes, busyBytes;
  ASSERT_TRUE(ReadWholeFile(JoinPath(dumps, "ekran_07.png"), readyBytes));
  ASSERT_TRUE(ReadWholeFile(JoinPath(dumps, "ekran_123.png"), busyBytes));
  // DL_WINDOW_DUMPS names a folder that keeps the dumps (for the documentation).
  if (const char* keep = std::getenv("DL_WINDOW_DUMPS")) {
    WriteFileAtomic(JoinPath(ToUtf16(keep), "ekran_hazir.png"), readyBytes.data(), readyBytes.size());
    WriteFileAtomic(JoinPath(ToUtf16(keep), "ekran_indiriliyor.png"), busyBytes.data(), busyBytes.size());
  }
  const ThemeImage ready = DecodeThemeImage(readyBytes);
  const ThemeImage busy = DecodeThemeImage(busyBytes);
  ASSERT_FALSE(ready.empty());
  ASSERT_EQ(busy.width(), ready.width());
  const double scale = static_cast<double>(ready.width()) / theme.width;
  const ThemeRect& fill = theme.progressFillRect;
  const auto at = [&](const ThemeImage& image, double x, double y) {
    return image.pixels()[static_cast<int>(y * scale) * image.width() + static_cast<int>(x * scale)];
  };
  const double barX = fill.x + fill.cx * 0.9, barY = fill.y + fill.cy / 2.0;
  EXPECT_NE(at(ready, barX, barY), at(busy, barX, barY)) << "the bar's end shows the driver's progress";
  EXPECT_EQ(at(ready, theme.width / 2.0, theme.height / 2.0) >> 24, 0xFFu);
  EXPECT_EQ(at(busy, theme.width / 2.0, theme.height / 2.0) >> 24, 0xFFu);
}

// Run in both prefixes: the screen's DPI (DL_WINE_DPI, else 96) scales the
// window, which keeps the theme's proportions and fits the screen; a DPI change
// puts it at the corner the system suggests, sized for the new DPI.
TEST_F(WindowModeTest, TheWindowFollowsTheScreensDpiAndTakesTheSuggestedPlaceOnAChange) {
  const char* dpiText = std::getenv("DL_WINE_DPI");
  const int dpi = dpiText != nullptr && *dpiText != 0 ? std::atoi(dpiText) : 96;
  const std::wstring dumps = temp_.Join("dokum");
  ChildProcess child;
  const HWND window = Open(child, "http://127.0.0.1:1/yok/", {L"--test-ekran", dumps, L"--konum", L"0,0"});
  ASSERT_NE(window, nullptr);
  const bool shown = WaitForLogged(LogPath(), "DENEME KİPİ (--test-ekran): ölçek ", 1, 20000);
  RECT rect{};
  GetWindowRect(window, &rect);
  const Theme theme = DefaultTheme(root_);
  const WorkArea area = WorkAreaNearRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  const PixelSize opened = WindowPixelSize(theme, EffectiveScale(static_cast<float>(dpi) / 96.0f, theme, area));

  // A smaller and a larger DPI than the screen's, each at its own corner.
  struct Change {
    int dpi, left, top;
  };
  const Change changes[] = {{72, 10, 20}, {dpi * 2, 30, 40}};
  for (const Change& change : changes)
    PostMessageW(window, kMsgTestDpi, static_cast<WPARAM>(change.dpi), MAKELPARAM(change.left, change.top));
  const bool changed = WaitForLogged(LogPath(), "Deneme: DPI ", 2, 20000);
  RECT last{};
  GetWindowRect(window, &last);
  PostMessageW(window, kMsgTestDump, 1, 0);
  const bool dumped = WaitForLogged(LogPath(), "Deneme: yüzey dökümü ", 1, 20000);
  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(shown && changed && dumped) << Describe(run);

  const std::string dpiPart = FormatNarrow("(DPI %.2f × tema 0.80", dpi / 96.0);
  EXPECT_NE(run.LogLine("DENEME KİPİ (--test-ekran): ölçek").find(dpiPart), std::string::npos) << dpiPart << "\n"
                                                                                               << Describe(run);
  EXPECT_EQ(rect.right - rect.left, opened.width) << Describe(run);
  EXPECT_EQ(rect.bottom - rect.top, opened.height) << Describe(run);
  EXPECT_LE(rect.right - rect.left, area.width);
  EXPECT_LE(rect.bottom - rect.top, area.height);
  // The theme's proportions, give or take the rounding of each side.
  EXPECT_NEAR(static_cast<double>(rect.right - rect.left) / (rect.bottom - rect.top),
              static_cast<double>(theme.width) / theme.height, 0.005);

  for (const Change& change : changes) {
    const PixelSize size = WindowPixelSize(theme, EffectiveScale(static_cast<float>(change.dpi) / 96.0f, theme, area));
    const std::string line = FormatNarrow("Deneme: DPI %d, önerilen köşe %d,%d → pencere %d,%d %d × %d", change.dpi,
                                          change.left, change.top, change.left, change.top, size.width, size.height);
    EXPECT_TRUE(run.Logged(line)) << line << "\n" << Describe(run);
  }
  const PixelSize lastSize = WindowPixelSize(theme, EffectiveScale(dpi * 2 / 96.0f, theme, area));
  EXPECT_EQ(last.left, 30);
  EXPECT_EQ(last.top, 40);
  EXPECT_EQ(last.right - last.left, lastSize.width);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(PngSize(JoinPath(dumps, "ekran_01.png"), width, height));
  EXPECT_EQ(width, lastSize.width) << "the surface is drawn anew at the new size";
  EXPECT_EQ(height, lastSize.height);
}

// The pointer and keys as a player gives them, through the system's input
// rather than messages posted to the window: hover, a press dragged off the
// button and released (no click), a click, Enter and Escape, and a drag of the
// window by its picture.
TEST_F(WindowModeTest, PointerAndKeysFromTheSystemActAsThePlayerExpects) {
  const std::wstring dumps = temp_.Join("dokum");
  const Theme theme = DefaultTheme(root_);
  const ThemeButton* start = FindButton(theme, ButtonAction::Start);
  ASSERT_NE(start, nullptr);
  const int startIndex = static_cast<int>(start - theme.buttons.data());
  ChildProcess child;
  const HWND window =
      Open(child, "http://127.0.0.1:1/yok/", {L"--test-ekran", dumps, L"--test-olcek", L"0.5", L"--konum", L"100,100"});
  ASSERT_NE(window, nullptr);
  const bool shown = WaitForLogged(LogPath(), "DENEME KİPİ (--test-ekran): ölçek 0.500", 1, 20000);
  int dumpsAsked = 0;
  const auto dump = [&] {
    PostMessageW(window, kMsgTestDump, static_cast<WPARAM>(++dumpsAsked), 0);
    WaitForLogged(LogPath(), "Deneme: yüzey dökümü ", dumpsAsked, 10000);
  };
  // The sky above the castle: no button, so the window's own picture.
  const POINT sky = ScreenPointOf(window, theme, 800, 300);
  const POINT onStart = ScreenPointOf(window, theme, *start);
  const std::string startClicked = "Deneme: START basıldı (etkin)";

  EXPECT_TRUE(MovePointer(sky));
  dump();  // 1: nothing hovered
  MovePointer(onStart);
  dump();  // 2: START hovered
  EXPECT_TRUE(PressPointer());
  dump();  // 3: START pressed
  MovePointer(sky);
  dump();  // 4: still pressed, the pointer off it
  EXPECT_TRUE(ReleasePointer());
  dump();  // 5: released off the button
  const int clicksAfterPressOff = CountLogged(LogPath(), startClicked);

  MovePointer(onStart);
  PressPointer();
  ReleasePointer();
  const bool clicked = WaitForLogged(LogPath(), startClicked, 1, 10000);

  SetForegroundWindow(window);
  EXPECT_TRUE(TypeKey(VK_RETURN));
  const bool entered = WaitForLogged(LogPath(), startClicked, 2, 10000);
  TypeKey(VK_ESCAPE);
  const bool minimisedByEscape = IsIconic(window) != FALSE;

  RECT before{}, after{};
  GetWindowRect(window, &before);
  MovePointer(sky);
  PressPointer();
  MovePointer(POINT{sky.x + 60, sky.y + 40});
  ReleasePointer();
  GetWindowRect(window, &after);

  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(shown) << Describe(run);
  // Hovered and pressed as the dumps saw them, the cursor (the arrow over the
  // window's picture, the hand over an enabled button; while the button is
  // held the cursor is left as it was), and the pictures drawn.
  const struct {
    int hover, pressed;
    const char* cursor;
  } seen[] = {{-1, -1, ", imleç=ok)"},
              {startIndex, -1, ", imleç=el)"},
              {startIndex, startIndex, ", imleç=el)"},
              {-1, startIndex, ""},
              {-1, -1, ""}};
  std::vector<ThemeImage> pictures;
  const GdiplusSession gdiplus;
  for (int n = 1; n <= 5; ++n) {
    const std::string path = ToUtf8(TestDumpPath(dumps, n));
    const std::string line = run.LogLine("Deneme: yüzey dökümü " + path);
    const std::string state =
        FormatNarrow("üstünde=%d, basılı=%d%s", seen[n - 1].hover, seen[n - 1].pressed, seen[n - 1].cursor);
    EXPECT_NE(line.find(state), std::string::npos) << "dump " << n << ": " << line << "\n" << Describe(run);
    std::string bytes;
    ReadWholeFile(ToUtf16(path), bytes);
    pictures.push_back(DecodeThemeImage(bytes));
    ASSERT_FALSE(pictures.back().empty()) << path;
  }
  const double scale = static_cast<double>(pictures[0].width()) / theme.width;
  const auto startPixel = [&](const ThemeImage& image) {
    const int x = static_cast<int>((start->x + start->cx / 2.0) * scale);
    const int y = static_cast<int>((start->y + start->cy * 0.2) * scale);
    return image.pixels()[static_cast<size_t>(y) * image.width() + x];
  };
  EXPECT_NE(startPixel(pictures[0]), startPixel(pictures[1])) << "the hover picture";
  EXPECT_NE(startPixel(pictures[1]), startPixel(pictures[2])) << "the pressed picture";
  EXPECT_EQ(startPixel(pictures[3]), startPixel(pictures[0]))
      << "pressed but not under the pointer: the normal picture";
  EXPECT_EQ(clicksAfterPressOff, 0) << "a press released off the button is no click\n" << Describe(run);
  EXPECT_TRUE(clicked) << Describe(run);
  EXPECT_TRUE(entered) << "Enter starts as START does\n" << Describe(run);
  EXPECT_FALSE(minimisedByEscape) << "the default theme does not minimise on Escape";
  EXPECT_EQ(after.left - before.left, 60) << "dragged by its picture";
  EXPECT_EQ(after.top - before.top, 40);
}

// The text between `open` and the next `close` after it in `line`; empty when
// there is none.
std::string Between(const std::string& line, const std::string& open, const std::string& close) {
  const size_t start = line.find(open);
  if (start == std::string::npos) return {};
  const size_t end = line.find(close, start + open.size());
  return end == std::string::npos ? std::string() : line.substr(start + open.size(), end - start - open.size());
}

// A real run from a server that holds a big file after its first 150 KB: a
// surface dump taken meanwhile shows the bar and the detail line as the run's
// counters are, and they agree with what the log says was downloaded.
TEST_F(WindowModeTest, TheBarAndDetailOfARealDownloadAgreeWithTheLog) {
  const std::string exe = "MZ oyun istemcisi " + FaultServerPattern(300);
  const std::vector<ContentFile> files = {
      {"Duskmere.exe", exe}, {"data/a.bin", FaultServerPattern(120000)}, {"data/b.bin", FaultServerPattern(400000)}};
  const uint64_t total = exe.size() + 120000 + 400000;
  const PublishedRelease release = Publish(files);
  const std::wstring dumps = temp_.Join("dokum");
  SetEnvironmentVariableW(L"DM_TEST_DOKUM", dumps.c_str());
  ChildProcess child;
  const HWND window = Open(child, release.Url("stall=4,after=150000"));
  SetEnvironmentVariableW(L"DM_TEST_DOKUM", nullptr);
  ASSERT_NE(window, nullptr);
  // The two smaller files come in at once; the big one waits at 150 KB.
  const bool smallIn = WaitForLogged(LogPath(), "  indirildi: data/a.bin", 1, 30000) &&
                       WaitForLogged(LogPath(), "  indirildi: Duskmere.exe", 1, 5000);
  Sleep(1000);
  PostMessageW(window, kMsgTestDump, 1, 0);
  const bool dumped = WaitForLogged(LogPath(), "Deneme: görünüm 1:", 1, 10000);
  const bool finished = WaitForRun(1);
  PostMessageW(window, kMsgTestDump, 2, 0);
  const bool dumpedAfter = WaitForLogged(LogPath(), "Deneme: görünüm 2:", 1, 10000);
  const LauncherRun run = Close(child, window);
  ASSERT_TRUE(smallIn && dumped && finished && dumpedAfter) << Describe(run);
  EXPECT_EQ(run.exitCode, 0) << Describe(run);

  // What the log counts: three files of `total` bytes to download, each in.
  const std::string totalText = ToUtf8(FormatBytes(total));
  EXPECT_TRUE(run.Logged("İndirme: 3 dosya, " + totalText)) << Describe(run);
  for (const ContentFile& file : files) {
    const std::string line = "  indirildi: " + file.first + " (" + ToUtf8(FormatBytes(file.second.size())) + ")";
    EXPECT_TRUE(run.Logged(line)) << line << "\n" << Describe(run);
  }
  // What the window showed meanwhile: two of three files in, the bytes of
  // those and at most the big file's first 150 KB, and a bar that agrees.
  const std::string mid = run.LogLine("Deneme: görünüm 1:");
  EXPECT_EQ(Between(mid, "durum \"", "\""), "Güncelleme indiriliyor…") << mid;
  const std::string detail = Between(mid, "ayrıntı \"", "\"");
  const std::string files2 = "2 / 3 dosya · ";
  ASSERT_EQ(detail.substr(0, files2.size()), files2) << mid;
  const std::string bytes = detail.substr(files2.size());
  const size_t slash = bytes.find(" / ");
  ASSERT_NE(slash, std::string::npos) << mid;
  EXPECT_EQ(bytes.substr(slash + 3, totalText.size()), totalText) << mid;
  std::string doneText = bytes.substr(0, slash);
  ASSERT_EQ(doneText.substr(doneText.size() - 3), " KB") << mid;
  for (char& c : doneText)
    if (c == ',') c = '.';
  const double doneBytes = std::atof(doneText.c_str()) * 1024;
  EXPECT_GE(doneBytes, (exe.size() + 120000) - 60.0) << mid;
  EXPECT_LE(doneBytes, (exe.size() + 120000 + 150000) + 60.0) << mid;
  const double fraction = std::atof(Between(mid, "ilerleme ", ",").c_str());
  EXPECT_NEAR(fraction, doneBytes / static_cast<double>(total), 0.002) << mid;

  // The bar in the pictures: filled to the fraction mid-run, all of it at the end.
  const GdiplusSession gdiplus;
  std::string midBytes, endBytes;
  ASSERT_TRUE(ReadWholeFile(TestDumpPath(dumps, 1), midBytes));
  ASSERT_TRUE(ReadWholeFile(TestDumpPath(dumps, 2), endBytes));
  const ThemeImage midPicture = DecodeThemeImage(midBytes), endPicture = DecodeThemeImage(endBytes);
  ASSERT_FALSE(midPicture.empty());
  ASSERT_EQ(midPicture.width(), endPicture.width());
  const Theme theme = DefaultTheme(root_);
  const double scale = static_cast<double>(midPicture.width()) / theme.width;
  const ThemeRect& fill = theme.progressFillRect;
  const auto at = [&](const ThemeImage& image, double f) {
    const int x = static_cast<int>((fill.x + fill.cx * f) * scale);
    const int y = static_cast<int>((fill.y + fill.cy * 0.3) * scale);
    return image.pixels()[static_cast<size_t>(y) * image.width() + x];
  };
  EXPECT_EQ(at(midPicture, fraction * 0.5), at(endPicture, fraction * 0.5)) << "filled before the fraction";
  EXPECT_NE(at(midPicture, 0.92), at(endPicture, 0.92)) << "empty after it, right of the status text";
}

}  // namespace
}  // namespace dl
