/*
 * Implements LogFile on Windows with a HANDLE cast into handle_.
 */
#include "base/log_file.h"

#include <windows.h>

#include <utility>

namespace dl {
namespace {

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

bool LogFile::Create(const std::wstring& path, uint32_t* error) {
  Close();
  // The share modes let other processes read or delete the log while it is open but not write to
  // it; CREATE_ALWAYS truncates an existing file.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

void LogFile::Append(const void* data, size_t length) {
  if (!IsOpen()) return;
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    DWORD written = 0;
    // Each call writes at most 0x10000000 bytes, so the length fits a DWORD even when size_t is
    // wider.
    const DWORD piece = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
    // A failed call or one that wrote nothing drops the remaining bytes.
    if (!WriteFile(AsHandle(handle_), p, piece, &written, nullptr) || written == 0) return;
    p += written;
    length -= written;
  }
}

void LogFile::Close() {
  if (IsOpen()) CloseHandle(AsHandle(std::exchange(handle_, -1)));
}

}  // namespace dl
