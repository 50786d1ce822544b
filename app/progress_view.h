// What both faces show of a run in progress: one look at the run's counters
// turned into the console's progress line and the window's bar, status and
// detail. Pure functions; the window's download speed is measured apart.
#pragma once

#include <cstdint>
#include <string>

#include "ui/view_state.h"
#include "update/sync_types.h"

namespace dl {

// One reading of SyncProgress's counters (the status line is read apart).
struct ProgressCounters {
  int32_t phase = SyncProgress::Idle;
  uint64_t scanBytesDone = 0, scanBytesTotal = 0;
  int32_t scanFilesDone = 0, scanFilesTotal = 0;
  uint64_t downloadBytesDone = 0, downloadBytesTotal = 0;
  int32_t downloadFilesDone = 0, downloadFilesTotal = 0;
};

ProgressCounters ReadProgressCounters(const SyncProgress& progress);

// Whether the run is downloading (the launcher itself or the game's files).
bool IsDownloadPhase(int32_t phase);

struct ProgressView {
  // The console line: "  [tarama] " or "  [indirme] " with files and bytes;
  // empty in phases without counters and while the scan has nothing to hash.
  std::wstring line;
  // The window: `counted` phases (scan, download) set the bar to `fraction`;
  // other phases leave the bar where it was and show no detail.
  bool counted = false;
  double fraction = 0;
  std::wstring status;
  std::wstring detail;
};

// `runStatus` is the run's own status line, shown except while downloading;
// `repair` names the download as a repair's; `bytesPerSecond` > 0 (the scan's
// or the download's, see ShownSpeed) adds the speed and the time left to the
// detail.
ProgressView ViewOfProgress(const ProgressCounters& counters, const std::wstring& runStatus, bool repair,
                            double bytesPerSecond);

// Takes `next` into the window's bar, status and detail; true when the text
// changed or the bar moved by more than a thousandth, so the window is drawn
// again only then.
bool TakeProgressView(ViewState& shown, const ProgressView& next);

// The time left for `bytesLeft` at `bytesPerSecond`: "%d sn", "%d dk %02d sn"
// or "%d sa %02d dk"; empty when nothing is left, there is no speed, or it
// would take 100 hours or more (a guess that long helps nobody).
std::wstring FormatTimeLeft(uint64_t bytesLeft, double bytesPerSecond);

// The scan's or the download's speed, smoothed: a new rate is taken at most
// every 500 ms and mixed 30 % into the old one. A count that went down (a
// failed attempt is rolled back) counts as no progress.
struct SpeedMeter {
  uint64_t bytes = 0;
  uint64_t tickMs = 0;
  double bytesPerSecond = 0;
  int32_t samples = 0;  // rates taken since the meter started
  int32_t phase = SyncProgress::Idle;
};

// A meter for a run starting at `nowMs` (a millisecond clock).
SpeedMeter StartSpeedMeter(uint64_t nowMs);
void UpdateSpeed(SpeedMeter& meter, uint64_t bytesDone, uint64_t nowMs);

// Feeds the meter the bytes of the phase that counts them (hashed while
// scanning, received while downloading); a new counted phase starts the meter
// afresh at `nowMs`, other phases leave it as it is.
void MeasureProgress(SpeedMeter& meter, const ProgressCounters& counters, uint64_t nowMs);

// The speed worth showing: none until two rates were taken (a second of the
// phase), since a first look after a connection's start says little.
double ShownSpeed(const SpeedMeter& meter);

}  // namespace dl
