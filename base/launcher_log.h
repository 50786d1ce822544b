// The launcher log: "LauncherData/Launcher.log" of one run, the previous run's
// kept as "Launcher.log.1". Lines are "HH:MM:SS.mmm " + text + CR LF in UTF-8;
// with echoToStdout each text also goes to standard output. Every call takes
// one lock, so lines from many threads never interleave in the file or on the
// console. Failures are silent: a run never stops for its log.
#pragma once

#include <mutex>
#include <string>

#include "base/log_file.h"

namespace dl {

class LauncherLog {
 public:
  // Closes any open file, creates the parent folder, moves an existing file to
  // path + ".1" and creates the file empty. True when the file is open.
  bool Open(const std::wstring& path);
  void Write(const std::wstring& text);
  // Later writes only echo.
  void Close();

  void SetEchoToStdout(bool echo);

 private:
  std::mutex lock_;
  LogFile file_;
  bool echoToStdout_ = false;
};

}  // namespace dl
