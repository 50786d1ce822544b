// Puts the blocks an older copy already holds into the file being built, at
// their places in the new file. Runs of blocks that lie one after another in
// both files move in large pieces. Memory: one piece buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/positioned_file.h"
#include "delta/block_index.h"
#include "delta/block_match.h"

namespace dl {

// Copies every found block of `sources` from the file at `oldPath` into
// `target` (open for writing) and gives `target` the new file's length; the
// missing blocks' bytes are left for the fetched ranges. False with a Turkish
// text and the Windows code when reading or writing fails, or when `cancel`
// (may be null) was set (code 0).
bool CopyReusableBlocks(const BlockIndex& index, const BlockSources& sources, const std::wstring& oldPath,
                        PositionedFile& target, const std::atomic<bool>* cancel, std::wstring& error, uint32_t& code);

}  // namespace dl
