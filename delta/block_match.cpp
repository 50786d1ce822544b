#include "delta/block_match.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <atomic>
#include <exception>

#include "base/positioned_file.h"
#include "base/worker_threads.h"
#include "crypto/sha256.h"
#include "delta/rolling_sum.h"

namespace dl {
namespace {

// The old file is read in pieces of at least this much.
constexpr size_t kReadSize = 4u << 20;

// Whole blocks by rolling sum: open addressing on the sum, blocks that share a
// sum (repeated content) chained behind the first.
class WeakTable {
 public:
  WeakTable(const BlockIndex& index, size_t wholeBlocks) : blocks_(index.blocks), next_(wholeBlocks, -1) {
    const size_t slots = std::bit_ceil(std::max<size_t>(wholeBlocks * 2, 16));
    slots_.assign(slots, -1);
    shift_ = 64 - std::countr_zero(slots);
    for (size_t j = 0; j < wholeBlocks; ++j) {
      size_t at = Slot(blocks_[j].weak);
      while (slots_[at] >= 0 && blocks_[slots_[at]].weak != blocks_[j].weak) at = (at + 1) & (slots - 1);
      if (slots_[at] < 0) {
        slots_[at] = static_cast<int32_t>(j);
      } else {
        next_[j] = next_[slots_[at]];
        next_[slots_[at]] = static_cast<int32_t>(j);
      }
    }
  }

  // The first block with this rolling sum, or -1.
  int32_t First(uint64_t weak) const {
    for (size_t at = Slot(weak);; at = (at + 1) & (slots_.size() - 1)) {
      const int32_t j = slots_[at];
      if (j < 0 || blocks_[j].weak == weak) return j;
    }
  }
  int32_t Next(int32_t block) const { return next_[block]; }

 private:
  // The sum's high bits mix best; one more multiply spreads runs of equal sums.
  size_t Slot(uint64_t weak) const { return static_cast<size_t>((weak * 0x9E3779B97F4A7C15ull) >> shift_); }

  const std::vector<BlockSum>& blocks_;
  std::vector<int32_t> slots_;
  std::vector<int32_t> next_;
  int shift_ = 0;
};

std::array<uint8_t, 16> StrongSum(Sha256& hasher, const uint8_t* bytes, size_t length) {
  hasher.Update(bytes, length);
  uint8_t digest[32] = {};
  hasher.FinishBytes(digest);
  std::array<uint8_t, 16> strong;
  std::memcpy(strong.data(), digest, strong.size());
  return strong;
}

bool Fail(BlockSources& sources, size_t count, std::wstring& error, std::wstring text) {
  sources.offset.assign(count, kBlockNotFound);
  sources.found = 0;
  sources.reusableBytes = 0;
  error = std::move(text);
  return false;
}

// What one span of the old file gave: per whole block its first offset there.
struct SpanResult {
  std::vector<int64_t> offset;
  size_t found = 0;
  bool ok = true;
  bool cancelled = false;
  uint32_t code = 0;
};

// The block of the new file after block `j` of `whole`, or -1 after the last.
int32_t BlockAfter(int32_t j, size_t whole) { return static_cast<size_t>(j) + 1 < whole ? j + 1 : -1; }

// Every block with this rolling and strong sum is held at `pos` of the old
// copy (where no earlier place was found); the first such block, or -1.
int32_t Record(const BlockIndex& index, const WeakTable& table, const std::array<uint8_t, 16>& strong, uint64_t weak,
               uint64_t pos, SpanResult& out) {
  int32_t first = -1;
  for (int32_t j = table.First(weak); j >= 0; j = table.Next(j)) {
    if (index.blocks[j].strong != strong) continue;
    if (first < 0) first = j;
    if (out.offset[j] == kBlockNotFound) {
      out.offset[j] = static_cast<int64_t>(pos);
      ++out.found;
    }
  }
  return first;
}

// Slides the window over the old file for every start in [begin, end): each
// span reads the bytes its windows cover, so two spans may run at once, each
// with its own handle of the old file.
void SearchSpan(const BlockIndex& index, const WeakTable& table, size_t whole, PositionedFile& old, uint64_t oldSize,
                uint64_t begin, uint64_t end, const std::atomic<bool>* cancel, SpanResult& out) {
  const uint32_t blockSize = index.blockSize;
  out.offset.assign(whole, kBlockNotFound);
  // The last window starts before `end`; the byte after it is never rolled in.
  const uint64_t limit = std::min<uint64_t>(oldSize, end + blockSize);
  Sha256 hasher;
  RollingSum sum(blockSize);
  std::vector<uint8_t> buffer(std::max<size_t>(kReadSize, 4 * static_cast<size_t>(blockSize)) + blockSize);
  uint64_t bufferStart = begin;  // file offset of buffer[0]
  size_t held = 0;               // bytes of the file in the buffer
  bool fresh = true;
  int32_t expected = -1;  // the block after the last one found, tried first
  for (uint64_t pos = begin; out.found < whole && pos < end && pos + blockSize <= limit;) {
    // The window and the byte after it must be in the buffer.
    if (pos + blockSize + 1 > bufferStart + held && bufferStart + held < limit) {
      if (cancel != nullptr && cancel->load()) {
        out.cancelled = true;
        out.ok = false;
        return;
      }
      const size_t keep = static_cast<size_t>(bufferStart + held - pos);
      std::memmove(buffer.data(), buffer.data() + (pos - bufferStart), keep);
      bufferStart = pos;
      held = keep;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size() - held, limit - (bufferStart + held)));
      size_t got = 0;
      if (!old.ReadAt(bufferStart + held, buffer.data() + held, want, got, &out.code)) {
        out.ok = false;
        return;
      }
      held += got;
    }
    if (pos + blockSize > bufferStart + held) break;  // the old file shrank while read
    const uint8_t* window = buffer.data() + (pos - bufferStart);
    if (fresh) {
      sum.Reset(window);
      fresh = false;
      // Right after a hit the old copy most often goes on with the next block
      // of the new file: that block is taken on its rolling sum alone, half
      // the cost of a strong sum. A false match of 64 bits between
      // neighbours is left to the whole file's digest, which every rebuilt
      // file must pass anyway.
      if (expected >= 0 && sum.value() == index.blocks[expected].weak) {
        const std::array<uint8_t, 16>& strong = index.blocks[expected].strong;
        Record(index, table, strong, sum.value(), pos, out);
        expected = BlockAfter(expected, whole);
        pos += blockSize;
        fresh = true;
        continue;
      }
    }
    expected = -1;
    if (table.First(sum.value()) >= 0) {
      const int32_t first = Record(index, table, StrongSum(hasher, window, blockSize), sum.value(), pos, out);
      if (first >= 0) {
        expected = BlockAfter(first, whole);
        pos += blockSize;
        fresh = true;
        continue;
      }
    }
    if (pos + blockSize >= bufferStart + held) break;  // nothing after the window
    sum.Roll(window[0], window[blockSize]);
    ++pos;
  }
}

}  // namespace

bool FindReusableBlocks(const BlockIndex& index, const std::wstring& oldPath, BlockSources& sources,
                        const std::atomic<bool>* cancel, std::wstring& error, uint32_t& code, uint64_t splitFrom) {
  const size_t count = index.blocks.size();
  sources = {};
  sources.offset.assign(count, kBlockNotFound);
  code = 0;
  if (count == 0) return true;
  const std::wstring readError = L"eski kopya okunamadı: " + oldPath;
  PositionedFile old;
  uint64_t oldSize = 0;
  if (!old.Open(oldPath, PositionedFile::Mode::Read, &code) || !old.Size(oldSize, &code))
    return Fail(sources, count, error, readError);

  const uint32_t blockSize = index.blockSize;
  const size_t whole = static_cast<size_t>(index.fileSize / blockSize);
  if (whole > 0) {
    const WeakTable table(index, whole);
    // A large old copy is searched by two threads, one half each: the search
    // (a digest per candidate window) is what the route waits on longest.
    const bool split = oldSize >= splitFrom && oldSize >= 2 * static_cast<uint64_t>(blockSize);
    const uint64_t half = split ? oldSize / 2 : oldSize;
    SpanResult first;
    SpanResult second;
    PositionedFile secondOld;
    if (split && !secondOld.Open(oldPath, PositionedFile::Mode::Read, &code))
      return Fail(sources, count, error, readError);
    // The halves are taken from a counter: when the system refuses the
    // second thread, the caller searches both.
    std::atomic<int> nextSpan{0};
    const int spans = split ? 2 : 1;
    const ThreadsRun run = RunOnThreads(spans, true, [&] {
      for (int span = nextSpan.fetch_add(1); span < spans; span = nextSpan.fetch_add(1)) {
        if (span == 0)
          SearchSpan(index, table, whole, old, oldSize, 0, half, cancel, first);
        else
          SearchSpan(index, table, whole, secondOld, oldSize, half, oldSize, cancel, second);
      }
    });
    if (run.failure) std::rethrow_exception(run.failure);
    for (const SpanResult* span : {&first, &second}) {
      if (span->ok) continue;
      sources.cancelled = span->cancelled;
      code = span->code;
      return Fail(sources, count, error, span->cancelled ? L"iptal edildi" : readError);
    }
    // A block both halves hold is taken from the earlier place.
    for (size_t j = 0; j < whole; ++j) {
      const int64_t at =
          first.offset[j] != kBlockNotFound ? first.offset[j] : (split ? second.offset[j] : kBlockNotFound);
      if (at == kBlockNotFound) continue;
      sources.offset[j] = at;
      ++sources.found;
      sources.reusableBytes += blockSize;
    }
  }

  // A shorter last block cannot be slid for; it is looked for where a file
  // that changed elsewhere keeps it: at its own offset and at the old end.
  if (whole < count) {
    const uint32_t length = index.BlockLength(whole);
    const uint64_t places[] = {index.BlockOffset(whole), oldSize >= length ? oldSize - length : oldSize};
    std::vector<uint8_t> tail(length);
    for (const uint64_t at : places) {
      size_t got = 0;
      if (at + length > oldSize) continue;
      if (!old.ReadAt(at, tail.data(), length, got, &code)) return Fail(sources, count, error, readError);
      if (got != length) continue;
      const BlockSum sum = SumBlock(tail.data(), length);
      if (sum.weak == index.blocks[whole].weak && sum.strong == index.blocks[whole].strong) {
        sources.offset[whole] = static_cast<int64_t>(at);
        ++sources.found;
        sources.reusableBytes += length;
        break;
      }
    }
  }
  code = 0;
  return true;
}

}  // namespace dl
