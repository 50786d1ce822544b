// For the end-to-end tests: running the launcher program in silent mode on a
// root folder and reading back what it left: exit code, standard output and
// error, the log's lines and the two summary lines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"

namespace dl {

struct LauncherRun {
  bool finished = false;  // false: it was still running at the time limit (and was killed)
  int exitCode = -1;
  uint64_t peakMemoryBytes = 0;                  // the most it held resident at once; 0: not known
  std::string out;                               // standard output, UTF-8
  std::string err;                               // standard error, UTF-8
  std::vector<std::string> log;                  // LauncherData/Launcher.log, texts without their time stamps
  std::string badLogLine;                        // the first line not "HH:MM:SS.mmm text" CR LF; "" when all are
  std::map<std::string, std::string> summary;    // fields of the "OZET sonuc=..." line
  std::map<std::string, std::string> signature;  // fields of the "OZET_IMZA ..." line
  std::string summaryLine;
  std::string signatureLine;

  // The first log text that starts with `prefix`, or "" when none does.
  std::string LogLine(std::string_view prefix) const;
  bool Logged(std::string_view prefix) const { return !LogLine(prefix).empty(); }
  // The final message: the "SONUÇ (x,xx sn): " line without that head.
  std::string Message() const;
};

// "--sessiz --kok <root> --url <url>" and `extra`.
std::vector<std::wstring> SilentArguments(const std::wstring& root, const std::string& url,
                                          const std::vector<std::wstring>& extra = {});

// Starts `program` with its output going to files in `outputFolder` (a
// folder outside the root, so the launcher never sees them as its own).
bool StartLauncher(ChildProcess& child, const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& outputFolder, int runNumber);

// Waits for a child started with StartLauncher and reads what it left in
// `root` and in the output files.
LauncherRun FinishLauncher(ChildProcess& child, const std::wstring& root, const std::wstring& outputFolder,
                           int runNumber, uint32_t timeoutMs);

// What a launcher that ended with `exitCode` left (FinishLauncher without the wait).
LauncherRun ReadLauncherRun(const std::wstring& root, const std::wstring& outputFolder, int runNumber, int exitCode);

// StartLauncher and FinishLauncher.
LauncherRun RunLauncher(const std::wstring& program, const std::vector<std::wstring>& arguments,
                        const std::wstring& root, const std::wstring& outputFolder, int runNumber);

// The texts of a launcher log ("HH:MM:SS.mmm text" CR LF lines); empty when
// the file cannot be read. `badLine`, when given, gets the first line of
// another form.
std::vector<std::string> LogTexts(const std::wstring& path, std::string* badLine = nullptr);

// The launcher built beside the test program.
std::wstring BuiltLauncher();

}  // namespace dl
