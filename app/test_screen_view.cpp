#include "app/test_screen_view.h"

#include <algorithm>

#include "app/progress_view.h"
#include "base/format.h"
#include "base/paths.h"

namespace dl {
namespace {

// A sample run at `percent` of a 1.5 GB update of 340 files at 11.4 MB/s, so
// the detail line looks as a player sees it.
std::wstring SampleDetail(int32_t percent, int32_t phase) {
  constexpr uint64_t kBytes = 1500ull * 1000 * 1000;
  constexpr int32_t kFiles = 340;
  ProgressCounters c;
  c.phase = phase;
  const uint64_t done = kBytes / 100 * static_cast<uint64_t>(percent);
  const int32_t files = kFiles * percent / 100;
  if (phase == SyncProgress::Checking) {
    c.scanBytesDone = done, c.scanBytesTotal = kBytes, c.scanFilesDone = files, c.scanFilesTotal = kFiles;
  } else {
    c.downloadBytesDone = done, c.downloadBytesTotal = kBytes, c.downloadFilesDone = files,
    c.downloadFilesTotal = kFiles;
  }
  return ViewOfProgress(c, {}, false, 11.4 * 1024 * 1024).detail;
}

}  // namespace

std::wstring ApplyTestProgress(ViewState& view, int32_t percent, int32_t kind) {
  view.progress = std::clamp(percent, 0, 100) / 100.0;
  view.detail.clear();
  switch (kind) {
    case 0:
      view.state = WindowState::Busy;
      view.status = L"Güncelleme indiriliyor…";
      view.detail = SampleDetail(std::clamp(percent, 0, 100), SyncProgress::Downloading);
      break;
    case 1:
      view.state = WindowState::Busy;
      view.status = L"Dosyalar denetleniyor…";
      view.detail = SampleDetail(std::clamp(percent, 0, 100), SyncProgress::Checking);
      break;
    case 2:
      view.state = WindowState::Ready;
      view.status = L"Hazır — Oyun güncel; bütün dosyalar doğru.";
      break;
    default:
      view.state = WindowState::Failed;
      view.progress = 0;
      view.status = L"Sunucuya ulaşılamadı — internet bağlantınızı denetleyip YENİDEN DENE'ye basın.";
      break;
  }
  view.startEnabled = view.state == WindowState::Ready;
  view.repairEnabled = view.state != WindowState::Busy;
  return FormatText(L"Deneme: ilerleme %%%d tür %d (START %s)", percent, kind, view.startEnabled ? L"etkin" : L"pasif");
}

std::wstring TestDumpPath(const std::wstring& folder, int32_t number) {
  return JoinPath(folder, FormatNarrow("ekran_%02d.png", number));
}

}  // namespace dl
