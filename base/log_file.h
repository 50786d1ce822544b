// A file that one process appends lines to while others may read or delete it
// (but not write it). Move-only; closed by its destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates `path` empty (replacing an old file) and keeps it open. False when
  // it cannot be created, for example because another process holds it.
  bool Create(const std::wstring& path, uint32_t* error = nullptr);
  // Appends the bytes; errors are ignored by design (a log never stops a run).
  void Append(const void* data, size_t length);
  void Close();
  bool IsOpen() const;

 private:
  intptr_t handle_ = -1;  // HANDLE on Windows, file descriptor on Linux
};

}  // namespace dl
