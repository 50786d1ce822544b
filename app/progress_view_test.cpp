/*
 * Table-driven checks of the progress view functions: each test builds ProgressCounters or a shown
 * window state, passes it through one function and compares the texts, the bar fraction or the
 * speed that come out. Scan, Download and InPhase build counters for one phase and put extra
 * numbers in the fields that phase must ignore. The meter tests feed timed readings in order into
 * one SpeedMeter, so each step depends on the state the earlier steps left in it.
 */
#include "app/progress_view.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

ProgressCounters Scan(int32_t filesDone, int32_t filesTotal, uint64_t bytesDone, uint64_t bytesTotal) {
  ProgressCounters c;
  c.phase = SyncProgress::Checking;
  c.scanFilesDone = filesDone;
  c.scanFilesTotal = filesTotal;
  c.scanBytesDone = bytesDone;
  c.scanBytesTotal = bytesTotal;
  return c;
}

ProgressCounters Download(int32_t phase, int32_t filesDone, int32_t filesTotal, uint64_t bytesDone,
                          uint64_t bytesTotal) {
  ProgressCounters c;
  c.phase = phase;
  c.downloadFilesDone = filesDone;
  c.downloadFilesTotal = filesTotal;
  c.downloadBytesDone = bytesDone;
  c.downloadBytesTotal = bytesTotal;
  // The scan's counters of the same run must not leak into a download's texts.
  c.scanFilesDone = 99;
  c.scanBytesTotal = 99;
  return c;
}

// Starts from scan counters and adds a download total, so the phases without counters are checked
// to show nothing even when non-zero counters are present.
ProgressCounters InPhase(int32_t phase) {
  ProgressCounters c = Scan(1, 2, 3, 4);
  c.phase = phase;
  c.downloadBytesTotal = 10;
  return c;
}

TEST(ProgressViewTest, EachPhaseGivesTheConsoleLineAndTheWindowsTexts) {
  struct Row {
    const char* name;
    ProgressCounters counters;
    bool repair;
    double speed;
    const char* line;
    bool counted;
    double fraction;
    const char* status;  // nullptr: the run's own status
    const char* detail;
  };
  // Worked numbers: 1536 / 3072 bytes gives 0.5 and "1,5 KB" (1536 / 1024); at 512 B/s the 1536
  // bytes left take 3 s; the finished repair scan has nothing left, so no time left, and 5000 B/s
  // reads 4,9 KB/sn; the download with speed has 3145728 bytes left at 2048 B/s, 1536 s or 25 dk
  // 36 sn; past 4 GiB, 1e9 bytes left at 1e8 B/s is 10 s, and 1e8 B/s reads 95,4 MB/sn.
  const Row rows[] = {
      {"idle", InPhase(SyncProgress::Idle), false, 0, "", false, 0, nullptr, ""},
      // A stalled server shows on the console as this line repeating.
      {"connecting", InPhase(SyncProgress::Connecting), false, 0, "  [manifest] sunucudan manifest alınıyor…", false, 0,
       nullptr, ""},
      {"cleaning up", InPhase(SyncProgress::CleaningUp), false, 0, "", false, 0, nullptr, ""},
      {"finished", InPhase(SyncProgress::Finished), false, 0, "", false, 0, nullptr, ""},
      {"scan with nothing to hash", Scan(0, 3, 0, 0), false, 0, "", true, 0, nullptr, "0 / 3 dosya denetlendi"},
      {"scan halfway", Scan(2, 4, 1536, 3072), false, 0, "  [tarama] 2 / 4 dosya, 1,5 KB / 3,0 KB", true, 0.5, nullptr,
       "2 / 4 dosya denetlendi · 1,5 KB / 3,0 KB"},
      {"scan with speed", Scan(2, 4, 1536, 3072), false, 512, "  [tarama] 2 / 4 dosya, 1,5 KB / 3,0 KB", true, 0.5,
       nullptr, "2 / 4 dosya denetlendi · 1,5 KB / 3,0 KB · 512 B/sn · 3 sn kaldı"},
      {"scan done in a repair: no time left", Scan(1, 1, 100, 100), true, 5000, "  [tarama] 1 / 1 dosya, 100 B / 100 B",
       true, 1, nullptr, "1 / 1 dosya denetlendi · 100 B / 100 B · 4,9 KB/sn"},
      {"download start", Download(SyncProgress::Downloading, 0, 3, 0, 0), false, 0,
       "  [indirme] 0 / 3 dosya, 0 B / 0 B", true, 0, "Güncelleme indiriliyor…", "0 / 3 dosya · 0 B / 0 B"},
      {"download with speed", Download(SyncProgress::Downloading, 1, 2, 1048576, 4194304), false, 2048,
       "  [indirme] 1 / 2 dosya, 1,0 MB / 4,0 MB", true, 0.25, "Güncelleme indiriliyor…",
       "1 / 2 dosya · 1,0 MB / 4,0 MB · 2,0 KB/sn · 25 dk 36 sn kaldı"},
      {"repair download", Download(SyncProgress::Downloading, 0, 1, 512, 1024), true, 0,
       "  [indirme] 0 / 1 dosya, 512 B / 1,0 KB", true, 0.5, "Onarım: bozuk / eksik dosyalar indiriliyor…",
       "0 / 1 dosya · 512 B / 1,0 KB"},
      // Past 4 GiB: a count held in 32 bits would wrap here (5 GB reads as 0,7 GB).
      {"download past 4 GiB", Download(SyncProgress::Downloading, 1, 2, 5000000000ull, 6000000000ull), false, 100000000,
       "  [indirme] 1 / 2 dosya, 4,7 GB / 5,6 GB", true, 5.0 / 6, "Güncelleme indiriliyor…",
       "1 / 2 dosya · 4,7 GB / 5,6 GB · 95,4 MB/sn · 10 sn kaldı"},
      {"scan past 4 GiB", Scan(1, 1, 4294967296ull + 512, 8589934592ull), false, 0,
       "  [tarama] 1 / 1 dosya, 4,0 GB / 8,0 GB", true, 0.5 + 512.0 / 8589934592.0, nullptr,
       "1 / 1 dosya denetlendi · 4,0 GB / 8,0 GB"},
      {"launcher self-update", Download(SyncProgress::UpdatingLauncher, 0, 1, 0, 2048), false, 0,
       "  [indirme] 0 / 1 dosya, 0 B / 2,0 KB", true, 0, "Güncelleme indiriliyor…", "0 / 1 dosya · 0 B / 2,0 KB"},
  };
  for (const Row& row : rows) {
    // Every row gets the same run status, so rows with a nullptr status check that it passes
    // through, and the download rows check that it is replaced.
    const ProgressView view = ViewOfProgress(row.counters, L"sunucu yanıtı bekleniyor", row.repair, row.speed);
    EXPECT_EQ(ToUtf8(view.line), row.line) << row.name;
    EXPECT_EQ(view.counted, row.counted) << row.name;
    EXPECT_DOUBLE_EQ(view.fraction, row.fraction) << row.name;
    EXPECT_EQ(ToUtf8(view.status), row.status ? row.status : "sunucu yanıtı bekleniyor") << row.name;
    EXPECT_EQ(ToUtf8(view.detail), row.detail) << row.name;
  }
}

TEST(ProgressViewTest, CountersAreReadFromTheRunsProgress) {
  // Each field gets its own value, so two fields swapped in the reading would fail the test.
  SyncProgress progress;
  progress.phase = SyncProgress::Downloading;
  progress.scanBytesDone = 1;
  progress.scanBytesTotal = 2;
  progress.scanFilesDone = 3;
  progress.scanFilesTotal = 4;
  progress.downloadBytesDone = 5;
  progress.downloadBytesTotal = 6;
  progress.downloadFilesDone = 7;
  progress.downloadFilesTotal = 8;
  const ProgressCounters c = ReadProgressCounters(progress);
  EXPECT_EQ(c.phase, SyncProgress::Downloading);
  EXPECT_EQ(c.scanBytesDone, 1u);
  EXPECT_EQ(c.scanBytesTotal, 2u);
  EXPECT_EQ(c.scanFilesDone, 3);
  EXPECT_EQ(c.scanFilesTotal, 4);
  EXPECT_EQ(c.downloadBytesDone, 5u);
  EXPECT_EQ(c.downloadBytesTotal, 6u);
  EXPECT_EQ(c.downloadFilesDone, 7);
  EXPECT_EQ(c.downloadFilesTotal, 8);
}

TEST(ProgressViewTest, TheWindowRedrawsOnlyForAChange) {
  // 0.5005 moves the bar by 0.0005, under a thousandth, so nothing is taken; 0.502 moves it by
  // 0.002 and is taken. Rows with counted false keep the bar at 0.5 even though their fraction is
  // 0, yet a new status or detail is still taken.
  struct Row {
    const char* name;
    bool counted;
    double fraction;
    const char* status;
    const char* detail;
    bool changed;
    double shownFraction;  // the bar afterwards
  };
  // The window shows 0.5, "durum", "ayrinti" before each row.
  const Row rows[] = {
      {"same", true, 0.5, "durum", "ayrinti", false, 0.5},
      {"bar moved under a thousandth", true, 0.5005, "durum", "ayrinti", false, 0.5},
      {"bar moved more", true, 0.502, "durum", "ayrinti", true, 0.502},
      {"bar went back", true, 0.4, "durum", "ayrinti", true, 0.4},
      {"status changed", true, 0.5, "yeni", "ayrinti", true, 0.5},
      {"detail changed", true, 0.5, "durum", "", true, 0.5},
      {"phase without counters keeps the bar", false, 0, "durum", "ayrinti", false, 0.5},
      {"phase without counters, new status", false, 0, "bağlanılıyor", "", true, 0.5},
  };
  // A fresh ViewState for each row, so every row starts from the same bar and texts.
  for (const Row& row : rows) {
    ViewState shown;
    shown.progress = 0.5;
    shown.status = L"durum";
    shown.detail = L"ayrinti";
    ProgressView next;
    next.counted = row.counted;
    next.fraction = row.fraction;
    next.status = ToUtf16(row.status);
    next.detail = ToUtf16(row.detail);
    EXPECT_EQ(TakeProgressView(shown, next), row.changed) << row.name;
    EXPECT_DOUBLE_EQ(shown.progress, row.shownFraction) << row.name;
    // Texts are taken only together with a change; when nothing changed, the old status and detail
    // stay.
    EXPECT_EQ(ToUtf8(shown.status), row.changed ? row.status : "durum") << row.name;
    EXPECT_EQ(ToUtf8(shown.detail), row.changed ? row.detail : "ayrinti") << row.name;
  }
}

TEST(ProgressViewTest, TimeLeftIsRoundedUpAndLeftOutWhenItSaysNothing) {
  struct Row {
    uint64_t bytesLeft;
    double speed;
    const char* text;
  };
  // Over an hour the seconds are dropped: 359999 s is 99 h 59 min 59 s and reads "99 sa 59 dk".
  // 360000 s is exactly 100 h and gives no text; 1.5e9 bytes at 1e7 B/s is 150 s.
  const Row rows[] = {
      {0, 1000, ""},      // nothing left
      {1000, 0, ""},      // no speed yet
      {1, 1000, "1 sn"},  // a part of a second counts as one
      {59000, 1000, "59 sn"},
      {60000, 1000, "1 dk 00 sn"},
      {3599000, 1000, "59 dk 59 sn"},
      {3600000, 1000, "1 sa 00 dk"},
      {359999000, 1000, "99 sa 59 dk"},      // the longest guess shown
      {360000000, 1000, ""},                 // 100 hours: no guess
      {1500000000, 10000000, "2 dk 30 sn"},  // 1.5 GB at 10 MB/s
  };
  for (const Row& row : rows)
    EXPECT_EQ(ToUtf8(FormatTimeLeft(row.bytesLeft, row.speed)), row.text) << row.bytesLeft << " @ " << row.speed;
}

TEST(ProgressViewTest, TheMeterFollowsThePhaseAndShowsASpeedOnlyAfterTwoRates) {
  struct Step {
    const char* name;
    ProgressCounters counters;
    uint64_t nowMs;
    double shown;  // ShownSpeed afterwards
  };
  // Trace: the scan starts the meter at 1000 ms with 1000 bytes; at 1500 ms, 1000 more bytes in
  // 500 ms give 2000 B/s, the first rate, not yet shown; at 2000 ms another 2000 B/s is mixed in
  // (0.7 · 2000 + 0.3 · 2000) and, as the second rate, is shown. The download restarts at 2100 ms
  // from its own 400 bytes and repeats the same two steps.
  const Step steps[] = {
      {"connecting: not measured", InPhase(SyncProgress::Connecting), 500, 0},
      {"the scan starts the meter", Scan(0, 2, 1000, 10000), 1000, 0},
      {"one rate is not enough", Scan(1, 2, 2000, 10000), 1500, 0},
      {"the second rate is shown", Scan(1, 2, 3000, 10000), 2000, 2000},
      {"the download starts afresh from its own count", Download(SyncProgress::Downloading, 0, 1, 400, 8000), 2100, 0},
      {"download: first rate", Download(SyncProgress::Downloading, 0, 1, 1400, 8000), 2600, 0},
      {"download: second rate", Download(SyncProgress::Downloading, 0, 1, 2400, 8000), 3100, 2000},
      {"cleaning up keeps the last speed", InPhase(SyncProgress::CleaningUp), 3700, 2000},
  };
  // One meter for all the steps; the Connecting step before the scan leaves it untouched.
  SpeedMeter meter = StartSpeedMeter(0);
  for (const Step& step : steps) {
    MeasureProgress(meter, step.counters, step.nowMs);
    EXPECT_DOUBLE_EQ(ShownSpeed(meter), step.shown) << step.name;
  }
}

TEST(ProgressViewTest, SpeedIsSmoothedOverHalfSecondLooks) {
  struct Step {
    uint64_t nowMs;
    uint64_t bytes;
    double speed;  // afterwards
  };
  // Started at 1000 ms with nothing received.
  const Step steps[] = {
      {1200, 50000, 0},       // too soon: no rate yet
      {1500, 50000, 100000},  // the first rate is taken as it is
      {1900, 90000, 100000},  // too soon again
      {2500, 150000, 100000 * 0.7 + 100000 * 0.3},
      {3000, 100000, 100000 * 0.7},  // rolled back: a rate of 0 is mixed in
      {4000, 100000, 100000 * 0.7 * 0.7},
  };
  // Trace: at 1500 ms, 50000 bytes in 500 ms is 100000 B/s; at 2500 ms, 100000 bytes in the 1000
  // ms since the last rate is again 100000 B/s; at 3000 ms the count fell from 150000 to 100000,
  // which counts as a rate of 0 and leaves 0.7 of the old speed; at 4000 ms a rate of 0 is mixed
  // in again.
  SpeedMeter meter = StartSpeedMeter(1000);
  for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    UpdateSpeed(meter, steps[i].bytes, steps[i].nowMs);
    EXPECT_DOUBLE_EQ(meter.bytesPerSecond, steps[i].speed) << "step " << i;
  }
}

}  // namespace
}  // namespace dl
