// The Turkish plain-text crash reports: the launcher's own report of a game
// run that ended badly, and the short header put in front of a report the
// game wrote itself. Lines end with CR LF; the texts are UTF-8 and not yet
// masked (see report_text.h). Thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "crash/crash_event.h"
#include "crash/trace_summary.h"

namespace dl {

inline constexpr size_t kReportTraceLines = 50;
inline constexpr size_t kReportSessionLines = 40;

struct LauncherReportInput {
  std::wstring verdict;
  // The game run the launcher watched, when it did.
  bool watched = false;
  uint32_t pid = 0;
  uint64_t startTime = 0;  // FILETIME
  uint32_t exitCode = 0;
  std::wstring exeName;   // the name the event search used
  std::wstring timeText;  // when the run ended, as LocalTimeText
  CrashEvent event;       // found false when the log had none
  // From "oturum.txt" (UTF-8, may be empty).
  std::string account;
  std::string character;
  std::string version;
  TraceSummary trace;
  bool haveTrace = false;  // "iz.txt" was read
  std::string traceText;
  bool haveSession = false;  // "oturum.txt" was read
  std::string sessionText;
  std::wstring root;
  int32_t eventWaitSeconds = 0;
};

std::string BuildLauncherReport(const LauncherReportInput& input);

// "Tur", "Hesap", "Bolge", "Hata" (the first non-blank line of the content,
// at most 150 bytes), "Dosya" and "Surum" lines, an empty line, then the
// content unchanged.
std::string BuildGameReportText(const std::wstring& fileName, const std::string& content, const std::string& account,
                                const std::string& region, const std::string& version);

}  // namespace dl
