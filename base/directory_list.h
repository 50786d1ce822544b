// Folder listing and folder identity: the platform half of the directory walker.
//
// Paths are wide strings in the native form. Errors are Windows codes (2 for a
// missing entry). Links are reported, never entered, unless asked: a link keeps
// the reparse-point bit, and a link to a folder also carries the folder bit.
// Stateless; callable from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"

namespace dl {

struct DirectoryEntry {
  std::wstring name;  // Linux names that are not UTF-8 come back holding lone surrogates
  uint32_t attributes = 0;
  uint64_t size = 0;       // 0 for folders and links
  uint64_t lastWrite = 0;  // FILETIME
};

// Appends the entries of `folder` ("." and ".." included where the system lists
// them) to `entries`. Returns 0 once the listing has started; a failure while
// reading ends the list quietly. Otherwise the Windows error code and nothing
// appended. `enterLink` lets `folder` itself be a link (or junction) to a
// folder; without it such a folder is refused with 1921 (ERROR_CANT_RESOLVE_
// FILENAME). The check is made through the opened folder, not its name: on
// Windows the folder is held open, without letting it be renamed or deleted,
// while it is listed, and looked at again afterwards, so it cannot be swapped
// for a link in between.
uint32_t ListDirectory(const std::wstring& folder, bool enterLink, std::vector<DirectoryEntry>& entries);

// What a folder is, whatever path leads to it (links followed): two paths with
// equal identities name one folder.
struct FolderIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  auto operator<=>(const FolderIdentity&) const = default;
};

// 0 and `identity` filled, else the Windows error code.
uint32_t QueryFolderIdentity(const std::wstring& folder, FolderIdentity& identity);

// How many names (hard links) the file at `path` has, the path itself not
// followed if it is a link. 0 and `count` filled, else the Windows error code.
uint32_t CountHardLinks(const std::wstring& path, uint32_t& count);

// Size, last-write time and attributes of the file a link leads to, read through
// an opened handle. 0 and `stat` filled, else the Windows error code (2 or 3 for a
// dangling link; a target that is a folder fails too).
uint32_t StatThroughLink(const std::wstring& path, FileStat& stat);

}  // namespace dl
