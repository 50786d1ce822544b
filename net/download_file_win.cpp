/*
 * Implements DownloadFile with a Win32 HANDLE, reporting GetLastError codes unchanged. Create and
 * OpenAt first close any file already held, and both open write-only with share mode 0, so no
 * other opener can use the file while it is written. Close clears the handle whether or not
 * CloseHandle succeeds.
 */
#include "net/download_file.h"

#include <windows.h>

namespace dl {

bool DownloadFile::Create(const std::wstring& path, uint32_t& error) {
  uint32_t ignored = 0;
  Close(ignored);
  // CREATE_ALWAYS makes a new file or truncates an existing one to zero length.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  error = 0;
  return true;
}

bool DownloadFile::OpenAt(const std::wstring& path, uint64_t offset, uint32_t& error) {
  uint32_t ignored = 0;
  Close(ignored);
  // OPEN_ALWAYS opens an existing file or creates a missing one; nothing is truncated until the
  // end is set below.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return false;
  }
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  // Moving the pointer to the offset and setting the end there cuts off anything beyond it and
  // leaves the next write at that offset; on failure the handle is closed and handle_ stays
  // invalid.
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    error = GetLastError();
    CloseHandle(file);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  error = 0;
  return true;
}

bool DownloadFile::Write(const uint8_t* data, size_t size, uint32_t& error) {
  // Reads never exceed 256 KiB, so one call writes a whole chunk.
  DWORD written = 0;
  const DWORD want = static_cast<DWORD>(size);
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data, want, &written, nullptr)) {
    error = GetLastError();
    // The system may give no code for the failure, so a fixed nonzero code is used so that false
    // always comes with an error.
    if (error == 0) error = 29;
    return false;
  }
  // A write that reports success but stores fewer bytes than asked is still a failure.
  if (written != want) {
    error = 29;
    return false;
  }
  error = 0;
  return true;
}

bool DownloadFile::Close(uint32_t& error) {
  error = 0;
  if (handle_ == kInvalid) return true;
  const BOOL closed = CloseHandle(reinterpret_cast<HANDLE>(handle_));
  // Cleared even when CloseHandle fails, so the handle is never closed twice.
  handle_ = kInvalid;
  if (!closed) error = GetLastError();
  return closed != 0;
}

}  // namespace dl
