#include "app/progress_view.h"

#include <cmath>

#include "base/format.h"
#include "base/text.h"

namespace dl {
namespace {

constexpr uint64_t kSpeedIntervalMs = 500;

double Fraction(uint64_t done, uint64_t total) {
  return total == 0 ? 0 : static_cast<double>(done) / static_cast<double>(total);
}

// " · speed/sn · time kaldı", each part only when it has something to say.
std::wstring SpeedAndTimeLeft(uint64_t done, uint64_t total, double bytesPerSecond) {
  if (bytesPerSecond <= 0) return {};
  std::wstring text = L" · " + FormatBytes(static_cast<uint64_t>(bytesPerSecond)) + L"/sn";
  const std::wstring left = FormatTimeLeft(total > done ? total - done : 0, bytesPerSecond);
  if (!left.empty()) text += L" · " + left + L" kaldı";
  return text;
}

}  // namespace

std::wstring FormatTimeLeft(uint64_t bytesLeft, double bytesPerSecond) {
  if (bytesLeft == 0 || bytesPerSecond <= 0) return {};
  const double seconds = static_cast<double>(bytesLeft) / bytesPerSecond;
  if (seconds >= 100.0 * 3600) return {};
  // Rounded up: "0 sn" left while bytes are still coming would be a lie.
  const uint64_t s = static_cast<uint64_t>(std::ceil(seconds));
  if (s < 60) return FormatText(L"%d sn", static_cast<int>(s));
  if (s < 3600) return FormatText(L"%d dk %02d sn", static_cast<int>(s / 60), static_cast<int>(s % 60));
  return FormatText(L"%d sa %02d dk", static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60));
}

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
    if (c.scanBytesTotal != 0) {
      const std::wstring done = FormatBytes(c.scanBytesDone);
      const std::wstring total = FormatBytes(c.scanBytesTotal);
      view.detail +=
          L" · " + done + L" / " + total + SpeedAndTimeLeft(c.scanBytesDone, c.scanBytesTotal, bytesPerSecond);
      view.line = FormatText(L"  [tarama] %d / %d dosya, %s / %s", c.scanFilesDone, c.scanFilesTotal, done.c_str(),
                             total.c_str());
    }
  } else if (IsDownloadPhase(c.phase)) {
    view.counted = true;
    view.fraction = Fraction(c.downloadBytesDone, c.downloadBytesTotal);
    view.status = repair ? L"Onarım: bozuk / eksik dosyalar indiriliyor…" : L"Güncelleme indiriliyor…";
    const std::wstring done = FormatBytes(c.downloadBytesDone);
    const std::wstring total = FormatBytes(c.downloadBytesTotal);
    view.detail = FormatText(L"%d / %d dosya · ", c.downloadFilesDone, c.downloadFilesTotal) + done + L" / " + total;
    view.detail += SpeedAndTimeLeft(c.downloadBytesDone, c.downloadBytesTotal, bytesPerSecond);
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

SpeedMeter StartSpeedMeter(uint64_t nowMs) {
  SpeedMeter meter;
  meter.tickMs = nowMs;
  return meter;
}

void UpdateSpeed(SpeedMeter& meter, uint64_t bytesDone, uint64_t nowMs) {
  if (nowMs - meter.tickMs < kSpeedIntervalMs) return;
  const double rate = bytesDone < meter.bytes ? 0
                                              : static_cast<double>(bytesDone - meter.bytes) * 1000.0 /
                                                    static_cast<double>(nowMs - meter.tickMs);
  meter.bytesPerSecond = meter.bytesPerSecond == 0 ? rate : meter.bytesPerSecond * 0.7 + rate * 0.3;
  meter.bytes = bytesDone;
  meter.tickMs = nowMs;
  ++meter.samples;
}

void MeasureProgress(SpeedMeter& meter, const ProgressCounters& c, uint64_t nowMs) {
  const bool scanning = c.phase == SyncProgress::Checking;
  if (!scanning && !IsDownloadPhase(c.phase)) return;
  const uint64_t bytes = scanning ? c.scanBytesDone : c.downloadBytesDone;
  if (c.phase != meter.phase) {
    meter = StartSpeedMeter(nowMs);
    meter.phase = c.phase;
    meter.bytes = bytes;
    return;
  }
  UpdateSpeed(meter, bytes, nowMs);
}

double ShownSpeed(const SpeedMeter& meter) { return meter.samples >= 2 ? meter.bytesPerSecond : 0; }

}  // namespace dl
