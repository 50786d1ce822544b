#include "app/progress_view.h"

#include "base/format.h"
#include "base/text.h"

namespace dl {
namespace {

constexpr uint64_t kSpeedIntervalMs = 500;

double Fraction(uint64_t done, uint64_t total) {
  return total == 0 ? 0 : static_cast<double>(done) / static_cast<double>(total);
}

}  // namespace

ProgressCounters ReadProgressCounters(const SyncProgress& progress) {
  ProgressCounters c;
  c.phase = progress.phase.load();
  c.scanBytesDone = progress.scanBytesDone.load();
  c.scanBytesTotal = progress.scanBytesTotal.load();
  c.scanFilesDone = progress.scanFilesDone.load();
  c.scanFilesTotal = progress.scanFilesTotal.load();
  c.downloadBytesDone = progress.downloadBytesDone.load();
  c.downloadBytesTotal = progress.downloadBytesTotal.load();
  c.downloadFilesDone = progress.downloadFilesDone.load();
  c.downloadFilesTotal = progress.downloadFilesTotal.load();
  return c;
}

bool IsDownloadPhase(int32_t phase) {
  return phase == SyncProgress::UpdatingLauncher || phase == SyncProgress::Downloading;
}

ProgressView ViewOfProgress(const ProgressCounters& c, const std::wstring& runStatus, bool repair,
                            double bytesPerSecond) {
  ProgressView view;
  view.status = runStatus;
  if (c.phase == SyncProgress::Checking) {
    view.counted = true;
    view.fraction = Fraction(c.scanBytesDone, c.scanBytesTotal);
    view.detail = FormatText(L"%d / %d dosya denetlendi", c.scanFilesDone, c.scanFilesTotal);
    if (c.scanBytesTotal != 0)
      view.line = FormatText(L"  [tarama] %d / %d dosya, %s / %s", c.scanFilesDone, c.scanFilesTotal,
                             FormatBytes(c.scanBytesDone).c_str(), FormatBytes(c.scanBytesTotal).c_str());
  } else if (IsDownloadPhase(c.phase)) {
    view.counted = true;
    view.fraction = Fraction(c.downloadBytesDone, c.downloadBytesTotal);
    view.status = repair ? L"Onarım: bozuk / eksik dosyalar indiriliyor…" : L"Güncelleme indiriliyor…";
    const std::wstring done = FormatBytes(c.downloadBytesDone);
    const std::wstring total = FormatBytes(c.downloadBytesTotal);
    view.detail = FormatText(L"%d / %d dosya · ", c.downloadFilesDone, c.downloadFilesTotal) + done + L" / " + total;
    if (bytesPerSecond > 0) view.detail += L" · " + FormatBytes(static_cast<uint64_t>(bytesPerSecond)) + L"/sn";
    view.line = FormatText(L"  [indirme] %d / %d dosya, %s / %s", c.downloadFilesDone, c.downloadFilesTotal,
                           done.c_str(), total.c_str());
  } else if (c.phase == SyncProgress::Connecting) {
    // A stalled server shows as this line repeating.
    view.line = L"  [manifest] sunucudan manifest alınıyor…";
  }
  return view;
}

bool TakeProgressView(ViewState& shown, const ProgressView& next) {
  const double fraction = next.counted ? next.fraction : shown.progress;
  const double moved = fraction > shown.progress ? fraction - shown.progress : shown.progress - fraction;
  if (next.status == shown.status && next.detail == shown.detail && moved <= 0.001) return false;
  shown.progress = fraction;
  shown.status = next.status;
  shown.detail = next.detail;
  return true;
}

SpeedMeter StartSpeedMeter(uint64_t nowMs) { return SpeedMeter{0, nowMs, 0}; }

void UpdateSpeed(SpeedMeter& meter, uint64_t bytesDone, uint64_t nowMs) {
  if (nowMs - meter.tickMs < kSpeedIntervalMs) return;
  const double rate = bytesDone < meter.bytes ? 0
                                              : static_cast<double>(bytesDone - meter.bytes) * 1000.0 /
                                                    static_cast<double>(nowMs - meter.tickMs);
  meter.bytesPerSecond = meter.bytesPerSecond == 0 ? rate : meter.bytesPerSecond * 0.7 + rate * 0.3;
  meter.bytes = bytesDone;
  meter.tickMs = nowMs;
}

}  // namespace dl
