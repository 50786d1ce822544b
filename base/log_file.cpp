/*
 * Shared LogFile code: moves hand the handle over and leave -1 behind, so only one object ever
 * closes it.
 */
#include "base/log_file.h"

#include <utility>

namespace dl {

LogFile::~LogFile() { Close(); }

LogFile::LogFile(LogFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

LogFile& LogFile::operator=(LogFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

bool LogFile::IsOpen() const { return handle_ != -1; }

}  // namespace dl
