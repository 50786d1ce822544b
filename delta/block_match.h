// Finds which blocks of a new file an older copy already holds, at any offset:
// the old file is read once, a window of one block slides over it, and a window
// whose rolling sum names a wanted block is confirmed by its strong sum, except
// the block right after a hit, which its rolling sum alone names (a found block
// is a claim the caller's digest of the whole new file must confirm). A hit
// moves the window a whole block on. Memory: the old file is read in pieces;
// per block of the index about 40 bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "delta/block_index.h"

namespace dl {

inline constexpr int64_t kBlockNotFound = -1;

struct BlockSources {
  // Per block of the index: where the old copy holds it, or kBlockNotFound.
  std::vector<int64_t> offset;
  size_t found = 0;
  uint64_t reusableBytes = 0;  // the found blocks' lengths added up
  bool cancelled = false;
};

// Looks for the blocks of `index` in the file at `oldPath`. False with a
// Turkish text and the Windows code when the old file cannot be read, or with
// `sources.cancelled` when `cancel` (may be null) was set; nothing is found then.
// An old copy of at least `splitFrom` bytes is searched by two threads, one
// half each (a block both hold is taken from the earlier place).
inline constexpr uint64_t kSearchSplitFrom = 16u << 20;
bool FindReusableBlocks(const BlockIndex& index, const std::wstring& oldPath, BlockSources& sources,
                        const std::atomic<bool>* cancel, std::wstring& error, uint32_t& code,
                        uint64_t splitFrom = kSearchSplitFrom);

}  // namespace dl
