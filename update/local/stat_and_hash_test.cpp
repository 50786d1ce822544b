/*
 * Tests HashThreadCount with a table of cases, and StatAndHash with hashers that wrap HashFile to
 * record, touch, cancel or throw. The fixture writes files into a temporary folder and builds
 * ScanItems from their current stat. It also exposes its own atomics as a ScanProgress, so each
 * test can check digests, cache contents and counters after a call.
 */
#include "update/local/stat_and_hash.h"

#include <gtest/gtest.h>

#include <new>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/files.h"
#include "crypto/sha256.h"
#include "tests/support/file_time.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Set as a file's last-write time in the middle of its read, so the end state differs from the
// stat taken before.
constexpr uint64_t kOtherTime = 134060832000000000;  // 2025-10-26, a FILETIME

TEST(HashThreadCountTest, AutomaticIsAtMostFourAndNeverMoreThanTheWork) {
  // Columns: requested, processors, work items, expected. {0,0,100,1}: zero processors counts as
  // one. {32,1,100,32}: an explicit request is capped by neither 4 nor the processors. {5,8,0,1}:
  // no work still gives one thread.
  const struct {
    int32_t requested;
    uint32_t processors;
    size_t work;
    int32_t expected;
  } rows[] = {
      {0, 8, 100, 4}, {0, 2, 100, 2},   {16, 8, 3, 3},   {0, 0, 100, 1},  {0, 1, 100, 1},
      {0, 3, 100, 3}, {0, 4, 100, 4},   {0, 64, 100, 4}, {-5, 8, 100, 4}, {1, 8, 100, 1},
      {7, 2, 100, 7}, {32, 1, 100, 32}, {0, 8, 2, 2},    {0, 8, 1, 1},    {5, 8, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "requested " << row.requested << ", processors " << row.processors << ", work "
                                    << row.work);
    EXPECT_EQ(HashThreadCount(row.requested, row.processors, row.work), row.expected);
  }
}

class StatAndHashTest : public testing::Test {
 protected:
  // An empty path means the temporary folder could not be made, and the test stops here.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  // Writes a file and returns it as an item with its current stat.
  ScanItem Put(const std::string& relative, const std::string& content) {
    // isDir keeps its default; size, mtime and attributes come from a stat taken right after the
    // write.
    ScanItem item;
    item.path = relative;
    item.fullPath = temp_.Join(relative);
    EXPECT_TRUE(WriteFileAtomic(item.fullPath, content.data(), content.size())) << relative;
    const FileStat stat = StatFile(item.fullPath);
    item.exists = stat.exists;
    item.size = static_cast<int64_t>(stat.size);
    item.mtime = static_cast<int64_t>(stat.lastWrite);
    item.attributes = stat.attributes;
    return item;
  }

  // True only when the cache holds an entry for this path, size and mtime whose digest equals the
  // item's.
  bool Cached(const ScanItem& item) const {
    std::string digest;
    return cache_.Lookup(item.path, item.size, item.mtime, digest) && digest == item.sha256;
  }

  static std::string DigestOf(const std::string& content) { return Sha256Hex(content.data(), content.size()); }

  // The view refers to the fixture's counters, which the test reads after each call.
  ScanProgress Progress() { return {bytesDone_, bytesTotal_, filesDone_, filesTotal_}; }

  TempFolder temp_;
  HashCache cache_;
  std::atomic<uint64_t> bytesDone_{0}, bytesTotal_{0};
  std::atomic<int32_t> filesDone_{0}, filesTotal_{0};
  std::atomic<bool> cancel_{false};
};

TEST_F(StatAndHashTest, LargestFilesGoFirstAndEveryDigestLandsOnItsOwnItem) {
  std::vector<ScanItem> items;
  std::vector<std::string> contents;
  for (int i = 0; i < 30; ++i) {
    // Sizes out of order, with ties, some above one read.
    const size_t size = static_cast<size_t>((i * 7919) % 13) * 200000 + static_cast<size_t>(i % 3);
    contents.push_back(std::string(size, static_cast<char>('a' + i % 26)));
    items.push_back(Put("file" + std::to_string(i) + ".pak", contents.back()));
  }

  std::mutex orderLock;
  std::vector<std::wstring> order;
  // Hashers run on worker threads, so each path is recorded under a lock.
  const FileHasher recording = [&](const std::wstring& path, const std::atomic<bool>* cancel,
                                   const std::function<void(uint64_t)>& progress) {
    {
      std::lock_guard<std::mutex> lock(orderLock);
      order.push_back(path);
    }
    return HashFile(path, cancel, progress);
  };

  const ScanProgress progress = Progress();
  HashOptions options;
  // With a single worker, the order of hashing is the order of the sorted work list.
  options.threads = 1;
  ASSERT_TRUE(StatAndHash(items, &cache_, options, &progress, &cancel_, recording));
  ASSERT_EQ(order.size(), items.size());
  std::vector<ScanItem> bySize = items;
  // Sorted the same way and just as stably as StatAndHash sorts, so ties keep list order on both
  // sides and positions match one to one.
  std::stable_sort(bySize.begin(), bySize.end(), [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; });
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_TRUE(order[i] == bySize[i].fullPath) << "position " << i << ": " << bySize[i].path;
  }

  // Repair forces a fresh hash every round, so digests, cache entries and counters are checked for
  // 4 threads, the automatic count, and more threads than the processors.
  for (int threads : {4, 0, 16}) {
    SCOPED_TRACE(threads);
    options.threads = threads;
    options.repair = true;
    ASSERT_TRUE(StatAndHash(items, &cache_, options, &progress, &cancel_));
    uint64_t total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(items[i].path);
      EXPECT_TRUE(items[i].hashed);
      EXPECT_FALSE(items[i].fromCache);
      EXPECT_EQ(items[i].sha256, DigestOf(contents[i]));
      // The entry must still match after the repair run stored it again.
      EXPECT_TRUE(Cached(items[i]));
      total += contents[i].size();
    }
    EXPECT_EQ(bytesTotal_.load(), total);
    EXPECT_EQ(bytesDone_.load(), total);
    EXPECT_EQ(filesTotal_.load(), 30);
    EXPECT_EQ(filesDone_.load(), 30);
  }
}

TEST_F(StatAndHashTest, AFileTouchedWhileItIsReadIsComparedButNotCached) {
  // Large enough that the read goes on after its first chunk, when the touch is made.
  const std::string big(3 * 1048576 + 5, 't');
  std::vector<ScanItem> items = {Put("touched.pak", big), Put("calm.pak", "calm"), Put("short-read.pak", "12345")};
  // Touch the first file after its first piece has been read, and pretend the
  // third one was read short although it did not change.
  const FileHasher touching = [&](const std::wstring& path, const std::atomic<bool>* cancel,
                                  const std::function<void(uint64_t)>& progress) {
    bool touched = false;
    HashFileResult result = HashFile(path, cancel, [&](uint64_t length) {
      // The flag keeps the time change to the first chunk only.
      if (path == items[0].fullPath && !touched) {
        touched = true;
        EXPECT_TRUE(SetLastWriteTime(path, kOtherTime));
      }
      progress(length);
    });
    // Only the byte count is off here; size and time match, so this alone must keep the digest out
    // of the cache.
    if (path == items[2].fullPath) result.bytes -= 1;
    return result;
  };

  const ScanProgress progress = Progress();
  ASSERT_TRUE(StatAndHash(items, &cache_, HashOptions{}, &progress, &cancel_, touching));
  for (const ScanItem& item : items) EXPECT_TRUE(item.hashed) << item.path;
  EXPECT_EQ(items[0].sha256, DigestOf(big)) << "the digest still serves this run's comparison";
  std::string digest;
  EXPECT_FALSE(cache_.Lookup("touched.pak", items[0].size, items[0].mtime, digest));
  // Neither the write time seen before the read nor the one set during it finds an entry.
  EXPECT_FALSE(cache_.Lookup("touched.pak", items[0].size, static_cast<int64_t>(kOtherTime), digest));
  EXPECT_TRUE(Cached(items[1]));
  EXPECT_FALSE(cache_.Lookup("short-read.pak", items[2].size, items[2].mtime, digest));
  // calm.pak is the only file stored.
  EXPECT_EQ(cache_.Count(), 1u);
}

TEST_F(StatAndHashTest, CancellingWhileReadingStopsTheWorkersAndSaysSo) {
  const std::string big(3 * 1048576, 'c');
  std::vector<ScanItem> items = {Put("a.pak", big), Put("b.pak", big), Put("c.pak", big)};
  // The flag is set on the first chunk of whichever file is read first, so every worker sees it at
  // its next check.
  const FileHasher cancelling = [&](const std::wstring& path, const std::atomic<bool>* cancel,
                                    const std::function<void(uint64_t)>& progress) {
    return HashFile(path, cancel, [&](uint64_t length) {
      cancel_ = true;
      progress(length);
    });
  };

  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    cancel_ = false;
    const ScanProgress progress = Progress();
    HashOptions options;
    options.threads = threads;
    // Each worker aborts the file it had started and takes no other, so filesDone stays within the
    // thread count and no byte total is reached.
    EXPECT_FALSE(StatAndHash(items, &cache_, options, &progress, &cancel_, cancelling));
    for (const ScanItem& item : items) {
      SCOPED_TRACE(item.path);
      EXPECT_FALSE(item.hashed);
      EXPECT_TRUE(item.sha256.empty());
      EXPECT_EQ(item.winError, 0u) << "a cancellation is not a failure of the file";
    }
    EXPECT_EQ(cache_.Count(), 0u);
    EXPECT_LE(filesDone_.load(), threads);
    EXPECT_LT(bytesDone_.load(), bytesTotal_.load());
  }

  // The flag is looked at once the work is done, however the work went.
  cancel_ = false;
  const FileHasher lateCancel = [&](const std::wstring& path, const std::atomic<bool>* cancel,
                                    const std::function<void(uint64_t)>& progress) {
    HashFileResult result = HashFile(path, cancel, progress);
    // With one thread and equal sizes, the stable sort hashes c.pak last, so the flag is set only
    // after every file is done, and the call must still return false.
    if (path == items[2].fullPath) cancel_ = true;
    return result;
  };
  HashOptions one;
  one.threads = 1;
  EXPECT_FALSE(StatAndHash(items, nullptr, one, nullptr, &cancel_, lateCancel));
}

// Out of memory or any other exception on a hashing thread must not end the
// process: the caller gets it once every worker has stopped.
TEST_F(StatAndHashTest, AnExceptionOnAHashingThreadReachesTheCaller) {
  std::vector<ScanItem> items = {Put("a.pak", "a"), Put("b.pak", "bb"), Put("c.pak", "ccc")};
  const FileHasher throwing = [&](const std::wstring& path, const std::atomic<bool>* cancel,
                                  const std::function<void(uint64_t)>& progress) {
    // The throw happens on a worker thread; repair sends every file to the hasher, so b.pak is
    // always reached.
    if (path == items[1].fullPath) throw std::bad_alloc();
    return HashFile(path, cancel, progress);
  };
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    HashOptions options;
    options.threads = threads;
    options.repair = true;
    EXPECT_THROW(StatAndHash(items, &cache_, options, nullptr, &cancel_, throwing), std::bad_alloc);
    // Results were cleared before hashing began, so the item whose hasher threw stays unhashed.
    EXPECT_FALSE(items[1].hashed);
  }
}

TEST_F(StatAndHashTest, StatFirstReadsTheFileSystemAndClearsOldResults) {
  const ScanItem file = Put("Data/real.pak", "real");
  ASSERT_TRUE(CreateDirectories(temp_.Join("Data/folder.pak")));

  // Every item starts with stale values, as if reused from an earlier scan.
  std::vector<ScanItem> items(3);
  const char* paths[] = {"Data/real.pak", "Data/folder.pak", "Data/missing.pak"};
  for (size_t i = 0; i < items.size(); ++i) {
    items[i].path = paths[i];
    items[i].fullPath = temp_.Join(paths[i]);
    // Left over from an earlier use of the list.
    items[i].exists = true;
    items[i].size = 99;
    items[i].sha256 = DigestOf("old");
    items[i].hashed = true;
    items[i].fromCache = true;
    items[i].winError = 5;
  }

  HashOptions options;
  options.statFirst = true;
  const ScanProgress progress = Progress();
  // With no cache, real.pak is read from disk; the folder and the missing path are skipped.
  ASSERT_TRUE(StatAndHash(items, nullptr, options, &progress, nullptr));
  EXPECT_TRUE(items[0].exists);
  EXPECT_FALSE(items[0].isDir);
  EXPECT_EQ(items[0].size, 4);
  EXPECT_EQ(items[0].mtime, file.mtime);
  EXPECT_TRUE(items[0].hashed);
  EXPECT_FALSE(items[0].fromCache);
  EXPECT_EQ(items[0].sha256, DigestOf("real"));
  EXPECT_TRUE(items[1].exists);
  EXPECT_TRUE(items[1].isDir);
  EXPECT_FALSE(items[2].exists);
  for (size_t i = 1; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].path);
    EXPECT_FALSE(items[i].hashed);
    EXPECT_FALSE(items[i].fromCache);
    EXPECT_TRUE(items[i].sha256.empty());
    EXPECT_EQ(items[i].winError, 0u);
  }
  // Only real.pak is work: one file of 4 bytes.
  EXPECT_EQ(filesTotal_.load(), 1);
  EXPECT_EQ(bytesTotal_.load(), 4u);

  // With the stat taken here, the cache can answer.
  cache_.Store("data/REAL.pak", 4, file.mtime, DigestOf("from cache"));
  ASSERT_TRUE(StatAndHash(items, &cache_, options, &progress, nullptr));
  EXPECT_TRUE(items[0].fromCache);
  EXPECT_EQ(items[0].sha256, DigestOf("from cache"));
  // A cache hit is not work, so filesTotal drops to 0.
  EXPECT_EQ(filesTotal_.load(), 0);
}

TEST_F(StatAndHashTest, AFileThatCannotBeReadKeepsItsErrorAndCountsAsDone) {
  std::vector<ScanItem> items = {Put("gone.pak", "gone"), Put("here.pak", "here")};
  // Removed after Put, so the item still says the file exists and is queued; the read itself
  // fails.
  ASSERT_TRUE(RemovePath(items[0].fullPath));

  const ScanProgress progress = Progress();
  ASSERT_TRUE(StatAndHash(items, &cache_, HashOptions{}, &progress, &cancel_));
  EXPECT_FALSE(items[0].hashed);
  // The hasher's error code is kept on the item.
  EXPECT_EQ(items[0].winError, 2u);
  EXPECT_TRUE(items[1].hashed);
  // The failed read still counts as a file done.
  EXPECT_EQ(filesDone_.load(), 2);
  EXPECT_EQ(filesTotal_.load(), 2);
  // Only here.pak is stored.
  EXPECT_EQ(cache_.Count(), 1u);
}

}  // namespace
}  // namespace dl
