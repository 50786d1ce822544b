/*
 * Implements the file operation helpers on Windows as thin wrappers over Win32 calls, each
 * returning true on success and otherwise storing GetLastError in the optional error output
 * through Fail. MoveFileWithFlags translates the portable flags into MoveFileExW flags, while the
 * durability and permission calls here report success without doing any work.
 */
#include "base/file_ops.h"

#include <windows.h>

namespace dl {
namespace {

// Returns false so callers can write return Fail(error) straight after a failed system call; the
// code must be read before any other call can overwrite it.
bool Fail(uint32_t* error) {
  if (error != nullptr) *error = GetLastError();
  return false;
}

}  // namespace

bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  return Fail(error);
}

bool MoveFileWithFlags(const std::wstring& from, const std::wstring& to, uint32_t flags, uint32_t* error) {
  DWORD system = 0;
  if (flags & kMoveReplaceExisting) system |= MOVEFILE_REPLACE_EXISTING;
  // Both write-through and durable-after-flush map to MOVEFILE_WRITE_THROUGH, so on Windows the
  // move is written through by the time the call returns.
  if (flags & (kMoveWriteThrough | kMoveDurableAfterFlush)) system |= MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(from.c_str(), to.c_str(), system)) return true;
  return Fail(error);
}

// Reports success with error 0 and contents not durable, without touching the paths.
bool MakeMovesDurable(const std::wstring&, const std::vector<std::wstring>&, uint32_t* error, bool* contentsDurable) {
  if (error != nullptr) *error = 0;
  if (contentsDurable != nullptr) *contentsDurable = false;
  return true;
}

bool FlushFileData(const std::wstring& path, uint32_t* error) {
  // FlushFileBuffers needs a handle that may write; the others who hold the
  // file (a virus scanner reading it) are let be.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error);
  const BOOL flushed = FlushFileBuffers(file);
  // The code is captured before CloseHandle, which could change the last error.
  const DWORD code = flushed ? 0 : GetLastError();
  CloseHandle(file);
  if (error != nullptr) *error = code;
  return flushed != 0;
}

bool DeleteFileAt(const std::wstring& path, uint32_t* error) {
  if (DeleteFileW(path.c_str())) return true;
  return Fail(error);
}

bool DeleteEmptyFolder(const std::wstring& path, uint32_t* error) {
  if (RemoveDirectoryW(path.c_str())) return true;
  return Fail(error);
}

bool ProbeOpenForRead(const std::wstring& path, uint32_t* error) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error);
  CloseHandle(file);
  return true;
}

// Reports success without touching either path or the error output.
bool CopyRunPermission(const std::wstring&, const std::wstring&, uint32_t*) { return true; }

bool ClearReadOnly(const std::wstring& path, uint32_t* error) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(error);
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  const DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  // Clearing the only set bit would leave 0, so FILE_ATTRIBUTE_NORMAL is passed instead:
  // attributes 0x21 become 0x20, while 0x01 becomes NORMAL.
  if (SetFileAttributesW(path.c_str(), cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared)) return true;
  return Fail(error);
}

}  // namespace dl
