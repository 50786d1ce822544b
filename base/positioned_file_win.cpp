#include <windows.h>

#include <algorithm>

#include "base/error.h"
#include "base/positioned_file.h"

namespace dl {
namespace {

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// ReadFile and WriteFile take a 32-bit count; larger requests go in pieces.
constexpr size_t kLargestPiece = 1u << 30;

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

uint32_t LastCode(uint32_t fallback) {
  const DWORD code = GetLastError();
  return code != 0 ? code : fallback;
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

bool PositionedFile::Open(const std::wstring& path, Mode mode, uint32_t* error) {
  Close();
  const bool read = mode == Mode::Read;
  const HANDLE file = CreateFileW(path.c_str(), read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                  read ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ,
                                  nullptr, read ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Report(error, LastCode(ERROR_FILE_NOT_FOUND));
  handle_ = reinterpret_cast<intptr_t>(file);
  return Report(error, 0);
}

bool PositionedFile::ReadAt(uint64_t offset, void* buffer, size_t length, size_t& got, uint32_t* error) {
  got = 0;
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  auto* out = static_cast<char*>(buffer);
  while (got < length) {
    OVERLAPPED at = At(offset + got);
    DWORD read = 0;
    if (!ReadFile(AsHandle(handle_), out + got, static_cast<DWORD>(std::min(length - got, kLargestPiece)), &read,
                  &at)) {
      const DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return Report(error, code != 0 ? code : ERROR_READ_FAULT);
    }
    if (read == 0) break;
    got += read;
  }
  return Report(error, 0);
}

bool PositionedFile::WriteAt(uint64_t offset, const void* buffer, size_t length, uint32_t* error) {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < length) {
    OVERLAPPED at = At(offset + done);
    DWORD wrote = 0;
    if (!WriteFile(AsHandle(handle_), in + done, static_cast<DWORD>(std::min(length - done, kLargestPiece)), &wrote,
                   &at))
      return Report(error, LastCode(ERROR_WRITE_FAULT));
    if (wrote == 0) return Report(error, kErrorWriteFault);
    done += wrote;
  }
  return Report(error, 0);
}

bool PositionedFile::Resize(uint64_t length, uint32_t* error) {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  FILE_END_OF_FILE_INFO info = {};
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(AsHandle(handle_), FileEndOfFileInfo, &info, sizeof info))
    return Report(error, LastCode(ERROR_WRITE_FAULT));
  return Report(error, 0);
}

// NTFS takes the space of a file's new length at once.
bool PositionedFile::Allocate(uint64_t length, uint32_t* error) { return Resize(length, error); }

void PositionedFile::ForgetCached(uint64_t, uint64_t) {}

bool PositionedFile::Size(uint64_t& size, uint32_t* error) const {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  LARGE_INTEGER value;
  if (!GetFileSizeEx(AsHandle(handle_), &value)) return Report(error, LastCode(ERROR_READ_FAULT));
  size = static_cast<uint64_t>(value.QuadPart);
  return Report(error, 0);
}

void PositionedFile::Close() {
  if (IsOpen()) CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

}  // namespace dl
