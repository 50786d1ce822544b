#include "tests/support/links.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

namespace dl {
namespace {

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

// A junction is a mount-point reparse point on an empty folder; unlike a
// symbolic link it needs no privilege.
bool MakeFolderLink(const std::wstring& path, const std::wstring& target) {
  if (!CreateDirectoryW(path.c_str(), nullptr)) return false;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  const size_t nameBytes = substitute.size() * sizeof(wchar_t);
  // Tag, data length, reserved; then substitute offset/length, print offset/length,
  // the substitute name and two terminating NULs (the print name stays empty).
  std::vector<unsigned char> buffer(8 + 8 + nameBytes + 2 + 2, 0);
  const auto put16 = [&](size_t offset, size_t value) {
    buffer[offset] = static_cast<unsigned char>(value & 0xFF);
    buffer[offset + 1] = static_cast<unsigned char>(value >> 8);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, buffer.size() - 8);
  put16(10, nameBytes);
  put16(12, nameBytes + 2);
  std::memcpy(buffer.data() + 16, substitute.data(), nameBytes);
  DWORD returned = 0;
  const BOOL set = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                   nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
  return set && IsReparsePoint(path);
}

bool RemoveFolderLink(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != 0; }

bool MakeHardLink(const std::wstring& path, const std::wstring& existing) {
  return CreateHardLinkW(path.c_str(), existing.c_str(), nullptr) != 0;
}

}  // namespace dl
