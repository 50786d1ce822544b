#include "base/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace dl {
namespace {

// Workers take items from a shared counter; one item throws. The thread that
// met it stops, the others take the rest, and the caller gets the exception.
TEST(WorkerThreadsTest, AnExceptionOnAnyThreadReachesTheCallerAndTheOthersFinish) {
  const struct {
    int32_t threads;
    bool callerWorks;
    int32_t started;
  } rows[] = {{1, false, 1}, {1, true, 1}, {4, false, 4}, {4, true, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.threads) + (row.callerWorks ? " threads, caller works" : " threads"));
    constexpr int kItems = 1000;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    const ThreadsRun run = RunOnThreads(row.threads, row.callerWorks, [&] {
      for (;;) {
        const int item = next.fetch_add(1);
        if (item >= kItems) return;
        if (item == 10) throw std::runtime_error("bozuk öğe");
        done.fetch_add(1);
      }
    });
    EXPECT_EQ(run.started, row.started);
    EXPECT_TRUE(run.allStarted);
    ASSERT_TRUE(run.failure);
    try {
      std::rethrow_exception(run.failure);
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "bozuk öğe");
    }
    if (row.threads > 1) {
      EXPECT_EQ(done.load(), kItems - 1);
    }
  }
}

TEST(WorkerThreadsTest, WorkWithoutAnExceptionLeavesNoFailure) {
  std::atomic<int> calls{0};
  const ThreadsRun run = RunOnThreads(3, true, [&] { calls.fetch_add(1); });
  EXPECT_EQ(calls.load(), 3);
  EXPECT_EQ(run.started, 3);
  EXPECT_FALSE(run.failure);
}

}  // namespace
}  // namespace dl
