#include "base/held_folder_listing.h"

#include <utility>

namespace dl {
namespace {

constexpr uint32_t kLinkRefused = 1921;  // ERROR_CANT_RESOLVE_FILENAME

uint32_t RefuseLink(HeldFolder& folder) {
  bool isLink = true;
  if (const uint32_t code = folder.IsLink(isLink); code != 0) return code;
  return isLink ? kLinkRefused : 0;
}

}  // namespace

uint32_t ListHeldFolder(HeldFolder& folder, std::vector<DirectoryEntry>& entries) {
  if (const uint32_t code = RefuseLink(folder); code != 0) return code;
  std::vector<DirectoryEntry> listed;
  if (const uint32_t code = folder.List(listed); code != 0) return code;
  // A folder made a junction in place while it was read shows only now, and
  // what was read may already be the link target's.
  if (const uint32_t code = RefuseLink(folder); code != 0) return code;
  for (DirectoryEntry& entry : listed) entries.push_back(std::move(entry));
  return 0;
}

}  // namespace dl
