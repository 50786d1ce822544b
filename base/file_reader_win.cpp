/*
 * Implements FileReader on Windows over a HANDLE stored in the integer field, opened with full
 * sharing and the sequential-scan hint. Each call reports through Report, turning a zero
 * GetLastError into a fixed fallback code, so a failure never reads as success.
 */
#include <windows.h>

#include <algorithm>

#include "base/error.h"
#include "base/file_reader.h"

namespace dl {
namespace {

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// ReadFile takes a 32-bit count; larger requests are cut to this.
constexpr size_t kLargestRead = 1u << 30;

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

}  // namespace

bool FileReader::Open(const std::wstring& path, uint32_t* error) {
  Close();
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A zero code would make Report return true for a failed open, so not-found is substituted.
    return Report(error, code != 0 ? code : ERROR_FILE_NOT_FOUND);
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return Report(error, 0);
}

bool FileReader::Read(void* buffer, size_t capacity, size_t& got, uint32_t* error) {
  got = 0;
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  DWORD read = 0;
  // Capacity is cut to kLargestRead before the cast to DWORD, so a size_t above 4 GiB cannot wrap
  // to a small count; the caller just gets fewer bytes.
  if (!ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(std::min(capacity, kLargestRead)), &read, nullptr)) {
    const DWORD code = GetLastError();
    return Report(error, code != 0 ? code : ERROR_READ_FAULT);
  }
  // read is 0 at the end of the file, which callers take as the end.
  got = read;
  return Report(error, 0);
}

bool FileReader::QuerySizeAndTime(uint64_t& size, uint64_t& lastWrite, uint32_t* error) const {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) {
    const DWORD code = GetLastError();
    return Report(error, code != 0 ? code : ERROR_READ_FAULT);
  }
  // The high and low halves are combined: high 1 with low 5 gives 4294967301.
  size = static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  lastWrite = static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
  return Report(error, 0);
}

void FileReader::Close() {
  // The field is reset either way, so IsOpen turns false and a second Close does nothing.
  if (IsOpen()) CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

}  // namespace dl
