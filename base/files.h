// Files and folders: the platform half of the file helpers.
//
// Paths are wide strings in the native form ('\' on Windows, '/' on Linux).
// Functions report failure through their result and, where they take one, an
// optional Windows error code output (see error.h); none throws. File times are
// FILETIME values on both platforms, so stored data is identical.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

// The separator this platform's paths use: '\' on Windows, '/' on Linux.
extern const wchar_t kNativeSeparator;

// Windows attribute bits; Linux reports the equivalent ones.
inline constexpr uint32_t kAttributeReadOnly = 0x1;
inline constexpr uint32_t kAttributeHidden = 0x2;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;

struct FileStat {
  bool exists = false;
  bool isDirectory = false;
  uint64_t size = 0;       // 0 for folders
  uint64_t lastWrite = 0;  // FILETIME (UTC, 100 ns since 1601)
  uint32_t attributes = 0;
};

// One attribute query without opening the file (works on files other processes
// hold open). All zero when the path does not exist or cannot be queried. A
// symbolic link is reported itself, not its target, with kAttributeReparsePoint
// (and the folder bit when it points to a folder); on Linux its size is 0.
FileStat StatFile(const std::wstring& path);

// Absolute form of a path: resolved against the current folder, '.' and '..'
// resolved, trailing separators removed while longer than three characters.
// Empty stays empty; a path the system cannot resolve is returned unchanged.
std::wstring FullPath(const std::wstring& path);

// Creates a folder and its missing parents. Empty path and an existing folder
// succeed; a file in the way, at any level, fails with 183. Safe against other
// threads and processes creating the same folders at the same time.
bool CreateDirectories(const std::wstring& path, uint32_t* error = nullptr);
bool EnsureParentDirectory(const std::wstring& path, uint32_t* error = nullptr);

// Reads a whole file (up to 2 GiB, else error 223) while others may read, write
// and delete it. `out` is emptied first and stays empty on failure; a file that
// shrinks while it is read fails (38 when the system gives no error).
bool ReadWholeFile(const std::wstring& path, std::string& out, uint32_t* error = nullptr);

// Writes `path` so that it holds either its old or the complete new content,
// even if the process dies: write to "<path>.<pid>.tmp", flush, replace by
// rename (write-through), creating missing folders first. On failure the
// target is untouched and the temporary file is removed. Windows retries the
// rename briefly while another process holds the target (a virus scanner), then
// fails with 5 or 32. Two threads must not write the same path at once.
bool WriteFileAtomic(const std::wstring& path, const void* data, size_t length, uint32_t* error = nullptr);

}  // namespace dl
