// The test-screen mode: the real window with a fake ready state, driven by an
// outside test driver that sets progress states and asks for surface dumps.
#include <windows.h>

#include "app/window/launcher_window_win.h"
#include "app/test_screen_view.h"
#include "base/format.h"
#include "ui/png_writer.h"

namespace dl {

void LauncherWindow::ShowTestScreen() {
  const PixelSize size = WindowPixelSize(theme_, scale_);
  log_.Write(
      FormatText(L"DENEME KİPİ (--test-ekran): ölçek %.3f (DPI %.2f × tema %.2f, ekrana sığdırma), pencere %d × %d",
                 static_cast<double>(scale_), static_cast<double>(dpiFactor_), static_cast<double>(theme_.scale),
                 size.width, size.height));
  view_.state = WindowState::Ready;
  view_.startEnabled = true;
  view_.repairEnabled = true;
  view_.progress = 1.0;
  view_.status = L"Hazır — Oyun güncel; bütün dosyalar doğru.";
  PresentWindow();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
}

namespace {

// Where surface dumps go: the test screen's folder, or for the normal window
// the folder DM_TEST_DOKUM names (a window test watching a real run); empty,
// and no dump, for a player's window.
std::wstring DumpFolder(const std::wstring& testScreen) {
  if (!testScreen.empty()) return testScreen;
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"DM_TEST_DOKUM", folder, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

}  // namespace

void LauncherWindow::DumpSurface(int32_t number) {
  const std::wstring folder = DumpFolder(options_.testScreen);
  if (folder.empty()) return;
  PresentWindow();
  if (surface_.pixels() == nullptr) return;
  CreateDirectoryW(folder.c_str(), nullptr);  // one level; an existing folder is fine
  const std::wstring path = TestDumpPath(folder, number);
  const PngWriteResult written = WritePng(path, surface_.pixels(), surface_.width(), surface_.height());
  if (written == PngWriteResult::NoEncoder) return;
  // The cursor this window set last, for a driver that cannot read another
  // process's cursor (wine keeps it per thread).
  const HCURSOR cursor = GetCursor();
  const wchar_t* cursorName = cursor == LoadCursorW(nullptr, IDC_HAND)    ? L"el"
                              : cursor == LoadCursorW(nullptr, IDC_ARROW) ? L"ok"
                                                                          : L"başka";
  log_.Write(FormatText(L"Deneme: yüzey dökümü %s (%d × %d, ölçek %.3f, üstünde=%d, basılı=%d, imleç=%s) %s",
                        path.c_str(), surface_.width(), surface_.height(), static_cast<double>(scale_),
                        view_.hoverButton, view_.pressedButton, cursorName,
                        written == PngWriteResult::Written ? L"yazıldı" : L"YAZILAMADI"));
  log_.Write(FormatText(L"Deneme: görünüm %d: ilerleme %.4f, durum \"%s\", ayrıntı \"%s\"", number, view_.progress,
                        view_.status.c_str(), view_.detail.c_str()));
}

void LauncherWindow::SendTestDpiChange(int32_t dpi, int32_t left, int32_t top) {
  // As the system suggests it: the window's size grown by the new DPI over the
  // old, at the given corner.
  RECT now{};
  GetWindowRect(window_, &now);
  const float ratio = static_cast<float>(dpi) / 96.0f / dpiFactor_;
  RECT suggested{left, top, left + static_cast<LONG>(static_cast<float>(now.right - now.left) * ratio),
                 top + static_cast<LONG>(static_cast<float>(now.bottom - now.top) * ratio)};
  SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  RECT after{};
  GetWindowRect(window_, &after);
  log_.Write(FormatText(L"Deneme: DPI %d, önerilen köşe %d,%d → pencere %d,%d %d × %d (ölçek %.3f)", dpi, left, top,
                        after.left, after.top, after.right - after.left, after.bottom - after.top,
                        static_cast<double>(scale_)));
}

void LauncherWindow::SetTestProgress(int32_t percent, int32_t kind) {
  log_.Write(ApplyTestProgress(view_, percent, kind));
  PresentWindow();
}

}  // namespace dl
