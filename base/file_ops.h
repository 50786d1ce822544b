// Whole-file operations on names: move, replace, delete and the read-only
// attribute. Errors are Windows codes (error.h); nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// Renames `from` to `to`, replacing an existing `to` (a folder is never
// replaced). On Windows a file another process holds without delete sharing
// cannot be replaced (5 or 32); Linux replaces it.
bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error = nullptr);

// Flags for MoveFileWithFlags.
inline constexpr uint32_t kMoveReplaceExisting = 0x1;
// Returns only once the new name is on disk (Linux: the folders are synced).
inline constexpr uint32_t kMoveWriteThrough = 0x2;
// For moves made by the thousand: written through where that is cheap
// (Windows); elsewhere the caller makes them durable together, once, with
// MakeMovesDurable when the batch is done (a folder flush per file would cost
// more than the download of a small file).
inline constexpr uint32_t kMoveDurableAfterFlush = 0x4;

// Puts on disk the names that moves with kMoveDurableAfterFlush left in
// `folders` (below `root`). Linux flushes each folder, or, when there are
// many, the whole file system of `root` at once: then the files' contents are
// on disk too and `contentsDurable` (when given) is set. Windows wrote the
// moves through, flushes no contents and always succeeds. False with the error
// code of the first failure otherwise (`contentsDurable` false).
bool MakeMovesDurable(const std::wstring& root, const std::vector<std::wstring>& folders, uint32_t* error = nullptr,
                      bool* contentsDurable = nullptr);

// Returns once the contents of an existing file (and its size and times) are
// on disk, not only in the system's cache.
bool FlushFileData(const std::wstring& path, uint32_t* error = nullptr);

// Renames a file. Without kMoveReplaceExisting an existing `to` is left alone
// and the move fails with 183 (or 80); a folder is never replaced. A file held
// open without delete sharing cannot be moved on Windows (32); a running
// program or a file held with delete sharing can be renamed but not replaced.
bool MoveFileWithFlags(const std::wstring& from, const std::wstring& to, uint32_t flags, uint32_t* error = nullptr);

// Deletes one file (not a folder).
bool DeleteFileAt(const std::wstring& path, uint32_t* error = nullptr);

// Deletes an empty folder; one that still holds anything fails (145). Callers
// skip links: Windows would delete a folder link itself, Linux refuses it.
bool DeleteEmptyFolder(const std::wstring& path, uint32_t* error = nullptr);

// Opens an existing file for reading, with read, write and delete sharing, and
// closes it at once: whether the system (or a virus scanner) lets it be read.
bool ProbeOpenForRead(const std::wstring& path, uint32_t* error = nullptr);

// Gives `to` the permission to run that `from` has (a replacement program must
// run like the one it replaces): Linux copies the execute bits; Windows has
// no such mark and always succeeds.
bool CopyRunPermission(const std::wstring& from, const std::wstring& to, uint32_t* error = nullptr);

// Makes a file writable again: clears the read-only attribute on Windows, adds
// the owner's write permission on Linux. True when nothing was left to clear.
bool ClearReadOnly(const std::wstring& path, uint32_t* error = nullptr);

}  // namespace dl
