#include "update/stat_files.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "update/stat_and_hash.h"

namespace dl {
namespace {

// Starting a thread costs about as much as this many queries.
constexpr size_t kPathsPerThread = 512;
// Threads take blocks of neighbouring paths: they share folders, so the lookups
// stay warm, and the shared counter is touched rarely.
constexpr size_t kBlock = 64;

void StatBlocks(const std::vector<std::wstring>& paths, std::vector<FileStat>& stats, std::atomic<size_t>& next) {
  for (;;) {
    const size_t start = next.fetch_add(kBlock, std::memory_order_relaxed);
    if (start >= paths.size()) return;
    const size_t end = std::min(start + kBlock, paths.size());
    for (size_t i = start; i < end; ++i) stats[i] = StatFile(paths[i]);
  }
}

}  // namespace

std::vector<FileStat> StatFiles(const std::vector<std::wstring>& paths, int32_t threads) {
  std::vector<FileStat> stats(paths.size());
  std::atomic<size_t> next{0};
  const int32_t count = HashThreadCount(threads, std::thread::hardware_concurrency(), paths.size() / kPathsPerThread);
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(count - 1));
  for (int32_t t = 1; t < count; ++t) {
    try {
      helpers.emplace_back(StatBlocks, std::cref(paths), std::ref(stats), std::ref(next));
    } catch (const std::system_error&) {
      break;  // fewer helpers; the blocks are shared out all the same
    }
  }
  StatBlocks(paths, stats, next);
  for (std::thread& helper : helpers) helper.join();
  return stats;
}

}  // namespace dl
