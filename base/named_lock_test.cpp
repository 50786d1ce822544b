/*
 * Tests NamedLock within one process, across threads and against a lock_holder helper process.
 * StartHolder launches the helper and reads from a ready file whether it got the lock. The tests
 * then kill the helper, wait for it to exit, or let it be refused. Each time they check that the
 * name comes free or stays held as the header says.
 */
#include "base/named_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/process.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Names no other test program running at the same time uses.
std::wstring UniqueName(const wchar_t* what) {
  // The process id separates test programs and the counter separates calls; for example, the
  // second call in process 42 with "b" gives Local\DmLauncherTest_42_1_b.
  static std::atomic<int> counter{0};
  return L"Local\\DmLauncherTest_" + std::to_wstring(CurrentProcessId()) + L"_" + std::to_wstring(counter++) + L"_" +
         what;
}

// A lock_holder child and what it reported.
struct Holder {
  ChildProcess process;
  std::string report;  // "1" held, "0 <code>" not held
};

Holder StartHolder(const TempFolder& folder, const wchar_t* mode, const std::wstring& name,
                   const std::wstring& holdMs = L"") {
  Holder holder;
  static std::atomic<int> counter{0};
  // A separate ready file per child, so one child's report is never read as another's.
  const std::wstring ready = folder.Join("ready" + std::to_string(counter++));
  std::vector<std::wstring> arguments = {mode, name, ready};
  if (!holdMs.empty()) arguments.push_back(holdMs);
  uint32_t error = 0;
  EXPECT_TRUE(holder.process.Start(HelperProgramPath("lock_holder"), arguments, &error)) << error;
  // Waits up to 60 s for the child's report; on failure the test goes on and the report comparison
  // fails.
  EXPECT_TRUE(WaitForFile(ready, 60000));
  ReadWholeFile(ready, holder.report);
  return holder;
}

// After the holder is gone the name must come free; the system may need a
// moment to close a killed process's handles, so it is asked a few times.
bool TakesWithin(NamedLock& lock, const std::wstring& name, int attempts) {
  // With 50 ms between tries, 100 attempts allow about 5 s.
  for (int i = 0; i < attempts; ++i) {
    if (lock.TryTake(name)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(NamedLockTest, OneHolderPerNameInThisProcessAndNamesAreIndependent) {
  const std::wstring a = UniqueName(L"a");
  const std::wstring b = UniqueName(L"b");
  NamedLock first;
  // error starts nonzero, so the check shows that success sets it to 0.
  uint32_t error = 1;
  ASSERT_TRUE(first.TryTake(a, &error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(first.held());

  NamedLock second;
  // Another object in the same process is refused too, with 183.
  EXPECT_FALSE(second.TryTake(a, &error));
  EXPECT_EQ(error, kErrorAlreadyExists);
  EXPECT_FALSE(second.held());

  NamedLock other;
  EXPECT_TRUE(other.TryTake(b, &error)) << "a different name is a different lock";

  first.Release();
  EXPECT_FALSE(first.held());
  EXPECT_TRUE(second.TryTake(a, &error)) << error;
}

TEST(NamedLockTest, MovingHandsOverTheLockAndTheLastOwnerReleasesIt) {
  const std::wstring name = UniqueName(L"move");
  NamedLock probe;
  {
    NamedLock first;
    ASSERT_TRUE(first.TryTake(name));
    NamedLock moved(std::move(first));
    // The moved-from object is no longer held, so its destructor releases nothing.
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(moved.held());
    NamedLock assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.held());
    EXPECT_FALSE(probe.TryTake(name)) << "still held after the moves";
  }
  // Leaving the scope destroys assigned, whose destructor lets the name go.
  EXPECT_TRUE(probe.TryTake(name)) << "the destructor released it";
}

TEST(NamedLockTest, AnotherProcessHoldingTheNameBlocksUntilItIsKilled) {
  TempFolder folder;
  const std::wstring name = UniqueName(L"killed");
  Holder holder = StartHolder(folder, L"try", name);
  ASSERT_EQ(holder.report, "1");

  NamedLock lock;
  uint32_t error = 0;
  EXPECT_FALSE(lock.TryTake(name, &error));
  EXPECT_EQ(error, kErrorAlreadyExists);
  // With the helper still holding, Take gives up after 100 ms.
  EXPECT_FALSE(lock.Take(name, 100, &error));
  EXPECT_EQ(error, kErrorWaitTimeout);

  holder.process.Kill();
  // The system lets the name go once the killed helper is gone.
  EXPECT_TRUE(TakesWithin(lock, name, 100)) << "a killed holder leaves no stale lock";
}

TEST(NamedLockTest, AHolderThatExitsWithoutReleasingLetsGo) {
  TempFolder folder;
  const std::wstring name = UniqueName(L"exited");
  // Hold time "0": the helper takes the name and exits on its own with code 0.
  Holder holder = StartHolder(folder, L"try", name, L"0");
  ASSERT_EQ(holder.report, "1");
  int exitCode = -1;
  ASSERT_TRUE(holder.process.Wait(60000, &exitCode));
  EXPECT_EQ(exitCode, 0);
  NamedLock lock;
  EXPECT_TRUE(TakesWithin(lock, name, 100));
}

TEST(NamedLockTest, AnotherProcessCannotTakeWhatThisOneHolds) {
  TempFolder folder;
  const std::wstring name = UniqueName(L"held");
  NamedLock lock;
  ASSERT_TRUE(lock.TryTake(name));
  Holder refused = StartHolder(folder, L"try", name);
  // The child is refused with 183, and its exit code 3 is checked below.
  EXPECT_EQ(refused.report, "0 183");
  int exitCode = -1;
  EXPECT_TRUE(refused.process.Wait(60000, &exitCode));
  EXPECT_EQ(exitCode, 3);

  lock.Release();
  Holder taken = StartHolder(folder, L"try", name);
  EXPECT_EQ(taken.report, "1");
}

TEST(NamedLockTest, TakeWaitsForAHolderThatDies) {
  TempFolder folder;
  const std::wstring name = UniqueName(L"wait");
  Holder holder = StartHolder(folder, L"wait", name);
  ASSERT_EQ(holder.report, "1");

  // The holder dies while this thread waits; on Windows the mutex then comes
  // back abandoned, which still counts as taken.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    holder.process.Kill();
  });
  NamedLock lock;
  uint32_t error = 1;
  // Take returns once the killer thread ends the holder, about 200 ms in.
  EXPECT_TRUE(lock.Take(name, 60000, &error)) << error;
  EXPECT_EQ(error, 0u);
  killer.join();
}

TEST(NamedLockTest, TakeOnTwoThreadsTakesTurns) {
  const std::wstring name = UniqueName(L"threads");
  // The other thread takes the lock, holds it until told, releases it itself.
  std::promise<bool> taken;
  std::promise<void> letGo;
  std::thread other([&] {
    NamedLock lock;
    taken.set_value(lock.Take(name, 1000));
    letGo.get_future().wait();
    lock.Release();
  });
  // Waits until the other thread holds the lock before trying to take it here.
  ASSERT_TRUE(taken.get_future().get());

  NamedLock lock;
  uint32_t error = 0;
  // Another thread's hold blocks this one as well, and the timed-out Take leaves this object
  // unheld.
  EXPECT_FALSE(lock.Take(name, 100, &error));
  EXPECT_EQ(error, kErrorWaitTimeout);
  EXPECT_FALSE(lock.held());

  letGo.set_value();
  // Once letGo is set, the other thread releases and this Take succeeds.
  EXPECT_TRUE(lock.Take(name, 60000, &error)) << error;
  other.join();
  lock.Release();
}

TEST(NamedLockTest, NeverTwoHoldersWhileManyTakeAndRelease) {
  // Takers race releasers: a taker that opened the name just before the holder
  // let go must not end up holding the lock beside the next taker.
  const std::wstring name = UniqueName(L"race");
  // holders counts current holders; any increment that does not give 1 means two held at once.
  std::atomic<int> holders{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> takes{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      NamedLock lock;
      for (int i = 0; i < 2000; ++i) {
        // Even threads use TryTake and odd threads use Take with 5 ms, so both paths race against
        // Release.
        const bool taken = t % 2 == 0 ? lock.TryTake(name) : lock.Take(name, 5);
        if (!taken) continue;
        ++takes;
        if (++holders != 1) ++overlaps;
        // Yielding while held widens the window in which a second holder would show up.
        std::this_thread::yield();
        --holders;
        lock.Release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  // At least one take must succeed, or the zero-overlap result would show nothing.
  EXPECT_GT(takes.load(), 0);
}

}  // namespace
}  // namespace dl
