#include "update/local/stat_files.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/worker_threads.h"
#include "update/local/stat_and_hash.h"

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
  // Threads the system refuses leave their blocks to the others.
  const ThreadsRun run = RunOnThreads(count, true, [&] { StatBlocks(paths, stats, next); });
  if (run.failure) std::rethrow_exception(run.failure);
  return stats;
}

}  // namespace dl
