// The guard of a folder listing that must not enter a link or junction.
//
// The folder is opened first and held while its names are read; it is looked at
// through that handle before and after the listing, so a folder turned into a
// link (or swapped for one) at any moment of the walk is refused instead of
// read. The Windows walker drives it with the real handle; the steps are behind
// an interface so the sequence can be held to its promise where no junction can
// be made.
#pragma once

#include <cstdint>
#include <vector>

#include "base/directory_list.h"

namespace dl {

// One held folder. Each call returns 0 or a Windows error code.
class HeldFolder {
 public:
  virtual ~HeldFolder() = default;
  // Whether the held folder is a link or junction, asked through the handle.
  virtual uint32_t IsLink(bool& isLink) = 0;
  // Appends the folder's entries, read by name.
  virtual uint32_t List(std::vector<DirectoryEntry>& entries) = 0;
};

// Lists `folder` into `entries` only if it is no link before and after the
// listing: 0 and the entries appended; 1921 (ERROR_CANT_RESOLVE_FILENAME) for a
// link; a failed look or listing its code. On any failure nothing is appended.
uint32_t ListHeldFolder(HeldFolder& folder, std::vector<DirectoryEntry>& entries);

}  // namespace dl
