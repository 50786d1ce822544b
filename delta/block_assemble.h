// Finishes a new file whose missing ranges are already written into it: the
// found blocks are copied in from the old copy, and every byte of the new file
// is hashed in order on the way, the copied ones as written and the fetched
// ones as read back. One read of the old copy, one write, one digest; the
// digest runs on a second thread while the next piece is read. Memory: four
// piece buffers of 1 MiB.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/positioned_file.h"
#include "delta/block_index.h"
#include "delta/block_match.h"

namespace dl {

struct AssembleResult {
  bool ok = false;
  bool cancelled = false;
  std::string sha256;  // the new file's digest, 64 lower-case hex characters
  std::wstring error;  // Turkish reason when not ok
  uint32_t code = 0;   // Windows code of the failing step (0 when cancelled)
};

// `target` (open for reading and writing) already has the new file's length and
// holds every block that `sources` does not find; the found ones are copied
// from the file at `oldPath`. `cancel` (may be null) is checked between pieces.
AssembleResult AssembleAndHash(const BlockIndex& index, const BlockSources& sources, const std::wstring& oldPath,
                               PositionedFile& target, const std::atomic<bool>* cancel);

}  // namespace dl
