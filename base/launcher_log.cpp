/*
 * Keeps the launcher's log file behind one mutex. Open closes the current file, moves any existing
 * log aside to path + ".1" and creates a new one. Write prefixes each text with the local time to
 * the millisecond and appends it as a single UTF-8 line. Close and the echo switch take the same
 * mutex.
 */
#include "base/launcher_log.h"

#include "base/clock.h"
#include "base/console.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"

namespace dl {

bool LauncherLog::Open(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(lock_);
  file_.Close();
  EnsureParentDirectory(path);
  // A failed rotation is ignored: creating the file then replaces the old log.
  if (StatFile(path).exists) MoveFileReplace(path, path + L".1");
  return file_.Create(path);
}

void LauncherLog::Write(const std::wstring& text) {
  std::lock_guard<std::mutex> hold(lock_);
  const CalendarTime now = LocalNow();
  // The stamp, text and CR LF are built into one string and passed to one Append, so they reach
  // the file together; the echo gets only the bare text.
  const std::string line =
      ToUtf8(FormatText(L"%02u:%02u:%02u.%03u ", now.hour, now.minute, now.second, now.milliseconds) + text + L"\r\n");
  file_.Append(line.data(), line.size());
  if (echoToStdout_) WriteStdout(text);
}

void LauncherLog::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  file_.Close();
}

void LauncherLog::SetEchoToStdout(bool echo) {
  std::lock_guard<std::mutex> hold(lock_);
  echoToStdout_ = echo;
}

}  // namespace dl
