/*
 * Windows implementation of the file helpers on top of the Win32 file calls, with a small
 * FileHandle that closes its handle when it goes out of scope. StatFile reads attributes without
 * opening the file, and FullPath lets the system resolve a path and then trims trailing
 * separators. ReadWholeFile and WriteFileAtomic move data in pieces of kFilePieceSize. A write
 * goes to a per-process temporary, is flushed and closed, and only then is moved over the target,
 * retrying while another program briefly holds the target.
 */
#include "base/files.h"

#include <windows.h>

#include <algorithm>

#include "base/error.h"
#include "base/files_platform.h"

namespace dl {

const wchar_t kNativeSeparator = L'\\';

namespace {

// Virus scanners and the search indexer open a freshly written file for a
// moment without delete sharing; the replacing move then fails with 32 or 5.
constexpr int kMoveAttempts = 5;
// Five attempts with four pauses of 20 ms between them: a holder has about 80 ms to let go before
// the move gives up.
constexpr DWORD kMoveRetryPauseMs = 20;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // False when the system reports a failure; the handle is gone either way.
  bool Close() {
    // A handle that is already closed or was never valid counts as a successful close, so calling
    // Close a second time does nothing.
    if (!valid()) return true;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }

 private:
  HANDLE handle_;
};

// The high word goes in the upper 32 bits; for 2,147,483,649 bytes the high word is 0 and the low
// word holds the whole value.
uint64_t Combine(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The last error of a call that failed; a failure must never read as success.
uint32_t FailureCode(uint32_t fallback) {
  // Some calls fail without setting an error code; the fallback keeps such a failure from being
  // reported as code 0.
  const DWORD code = GetLastError();
  return code != 0 ? code : fallback;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

uint32_t WriteAll(HANDLE file, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < length) {
    // A single WriteFile takes at most a DWORD of bytes, so each call writes one piece of at most
    // kFilePieceSize.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(length - done, kFilePieceSize));
    DWORD written = 0;
    // Clearing the last error first means a failure that sets no code gets the fallback, not a
    // code left by an earlier call.
    SetLastError(0);
    // A write that reports 0 bytes is taken as a failure, so the loop cannot spin forever without
    // making progress.
    if (!WriteFile(file, bytes + done, piece, &written, nullptr) || written == 0) return FailureCode(kErrorWriteFault);
    done += written;
  }
  return 0;
}

uint32_t MoveIntoPlace(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 1;; ++attempt) {
    // MOVEFILE_WRITE_THROUGH returns only once the move has reached the disk.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const uint32_t code = FailureCode(kErrorAccessDenied);
    // Only sharing violations and access denied are retried, since a scanner or indexer holding
    // the file causes those; any other error, or the last attempt, returns the code at once.
    if ((code != kErrorSharingViolation && code != kErrorAccessDenied) || attempt == kMoveAttempts) return code;
    Sleep(kMoveRetryPauseMs);
  }
}

}  // namespace

FileStat StatFile(const std::wstring& path) {
  FileStat stat;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // An empty path, or a failed query, returns the default FileStat, with exists false and every
  // field zero.
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stat;
  stat.exists = true;
  stat.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A folder reports size 0, whatever the system gives for it.
  stat.size = stat.isDirectory ? 0 : Combine(data.nFileSizeHigh, data.nFileSizeLow);
  stat.lastWrite = Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  stat.attributes = data.dwFileAttributes;
  return stat;
}

// Empty input is returned as it is, and any failure of the system call gives back the input
// unchanged.
std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring full;
  DWORD capacity = MAX_PATH;
  for (;;) {
    full.assign(capacity, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), capacity, full.data(), nullptr);
    if (n == 0) return path;
    // On success n excludes the terminator, so n < capacity; when the buffer is too small, n is
    // the size needed with the terminator. With MAX_PATH 260 and a 300-character result, the first
    // call gives 301, and the second call, with capacity 301, gives 300.
    if (n < capacity) {
      full.resize(n);
      break;
    }
    // Too small: n is the size needed. The current folder may change between
    // the calls, hence the loop.
    if (n == capacity) return path;
    capacity = n;
  }
  while (full.size() > 3 && IsSeparator(full.back())) full.pop_back();
  return full;
}

// Returns 0 on success, otherwise the system's error code, with access denied when none is set.
uint32_t CreateOneDirectory(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  return FailureCode(kErrorAccessDenied);
}

bool ReadWholeFile(const std::wstring& path, std::string& out, uint32_t* error) {
  // Clearing first means every failure below leaves `out` empty.
  out.clear();
  // Sharing read, write and delete lets a file that other programs have open, such as a growing
  // log, still be read.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return ReportError(error, FailureCode(kErrorFileNotFound));
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return ReportError(error, FailureCode(kErrorAccessDenied));
  // The size is checked before any memory is reserved, so a huge file fails as too large and not
  // as out of memory.
  if (static_cast<uint64_t>(size.QuadPart) > kLargestReadableFile) return ReportError(error, kErrorFileTooLarge);
  if (!ResizeForFile(out, static_cast<uint64_t>(size.QuadPart))) return ReportError(error, kErrorNotEnoughMemory);
  size_t done = 0;
  while (done < out.size()) {
    // Reads are capped at one piece for the same DWORD limit as WriteAll.
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(out.size() - done, kFilePieceSize));
    DWORD got = 0;
    SetLastError(0);
    if (!ReadFile(file.get(), out.data() + done, piece, &got, nullptr) || got == 0) {
      // Nothing read before the end means the file shrank under us.
      const uint32_t code = FailureCode(kErrorHandleEof);
      out.clear();
      return ReportError(error, code);
    }
    done += got;
  }
  // Success reports code 0.
  return ReportError(error, 0);
}

bool WriteFileAtomic(const std::wstring& path, const void* data, size_t length, uint32_t* error) {
  // Missing folders on the way are created first; a file standing where a folder should be fails
  // here, before any temporary exists.
  if (!EnsureParentDirectory(path, error)) return false;
  const std::wstring temporary = TemporaryNameFor(path);
  FileHandle file(
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return ReportError(error, FailureCode(kErrorAccessDenied));

  uint32_t code = WriteAll(file.get(), data, length);
  // Flushing and then a checked Close come before the move, so the name only changes once the data
  // is complete on disk and the handle is gone.
  if (code == 0 && !FlushFileBuffers(file.get())) code = FailureCode(kErrorWriteFault);
  if (code == 0 && !file.Close()) code = FailureCode(kErrorWriteFault);
  if (code == 0) code = MoveIntoPlace(temporary, path);
  if (code != 0) {
    // Close does nothing if the handle was already closed; closing first is needed, because an
    // open handle would keep DeleteFileW from removing the temporary.
    file.Close();
    DeleteFileW(temporary.c_str());
    return ReportError(error, code);
  }
  return ReportError(error, 0);
}

}  // namespace dl
