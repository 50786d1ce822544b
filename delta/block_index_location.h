// Where a release keeps the block index of a file, and which files get one.
// The indexes sit in their own folder beside the manifest, never among the
// content, so no game file can collide with one and a new publish never lists
// an index as content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Folder of the indexes, relative to the manifest's folder on the server.
inline constexpr std::string_view kBlockIndexFolder = "blocks/";
inline constexpr std::string_view kBlockIndexSuffix = ".dlblok";

// Files from this size on get an index by default: below it a whole download
// costs about what the index and the search would save.
inline constexpr uint64_t kDefaultBlockIndexMinSize = 8u << 20;

// "blocks/<path>.dlblok" for a release path with '/' separators.
inline std::string BlockIndexRelativePath(std::string_view releasePath) {
  return std::string(kBlockIndexFolder) + std::string(releasePath) + std::string(kBlockIndexSuffix);
}

}  // namespace dl
