/*
 * Puts each found block of the new file's index into the target at its new offset, reading it from
 * the old copy at the offset the search found. The target is sized first, then the index is walked
 * in order: blocks not found are skipped, and found blocks whose old offsets follow one another
 * are merged into one run of at most kPieceSize bytes. Each run is one read into a shared buffer
 * and one write. Cancellation is checked before each run's read.
 */
#include "delta/block_copy.h"

#include <algorithm>
#include <vector>

#include "base/error.h"

namespace dl {
namespace {

// Upper bound on one merged run, so also on the buffer, unless a single block is longer.
constexpr uint64_t kPieceSize = 4u << 20;

}  // namespace

bool CopyReusableBlocks(const BlockIndex& index, const BlockSources& sources, const std::wstring& oldPath,
                        PositionedFile& target, const std::atomic<bool>* cancel, std::wstring& error, uint32_t& code) {
  code = 0;
  // Sized before anything else, so even with nothing found the target ends at the new length and
  // any longer stale tail is cut off.
  if (!target.Resize(index.fileSize, &code)) {
    error = L"yeni dosyanın boyu ayarlanamadı";
    return false;
  }
  // With no found block the old copy is never opened, so a missing old file is not an error here.
  if (sources.found == 0) return true;
  PositionedFile old;
  if (!old.Open(oldPath, PositionedFile::Mode::Read, &code)) {
    error = L"eski kopya okunamadı: " + oldPath;
    return false;
  }
  std::vector<uint8_t> buffer;
  for (size_t i = 0; i < index.blocks.size();) {
    if (sources.offset[i] == kBlockNotFound) {
      ++i;
      continue;
    }
    // The longest run that continues in both files, up to one piece.
    const uint64_t from = static_cast<uint64_t>(sources.offset[i]);
    const uint64_t to = index.BlockOffset(i);
    uint64_t length = index.BlockLength(i);
    size_t next = i + 1;
    // A run grows only while the next block's old offset continues the run. For example, with
    // 1024-byte blocks found at old offsets 8192, 9216 and 10240, three blocks become one
    // 3072-byte read and write.
    while (next < index.blocks.size() && length + index.BlockLength(next) <= kPieceSize &&
           sources.offset[next] == static_cast<int64_t>(from + length)) {
      length += index.BlockLength(next);
      ++next;
    }
    if (cancel != nullptr && cancel->load()) {
      error = L"iptal edildi";
      return false;
    }
    // The buffer only grows, to the longest run seen so far.
    buffer.resize(std::max<size_t>(buffer.size(), static_cast<size_t>(length)));
    size_t got = 0;
    // A read that returns fewer bytes than asked counts as a failure too.
    if (!old.ReadAt(from, buffer.data(), static_cast<size_t>(length), got, &code) || got != length) {
      if (code == 0) code = kErrorHandleEof;  // the old copy shrank since it was searched
      error = L"eski kopya okunamadı: " + oldPath;
      return false;
    }
    if (!target.WriteAt(to, buffer.data(), static_cast<size_t>(length), &code)) {
      error = L"yeni dosyaya yazılamadı";
      return false;
    }
    i = next;
  }
  return true;
}

}  // namespace dl
