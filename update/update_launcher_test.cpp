/*
 * Tests UpdateLauncher against a file served by the DownloadTest fixture, with a temporary root
 * that holds the "running" launcher kOld while the server offers kNew. Most tests call Update()
 * directly. Tests that need to act between the download and the swap use StartHeld, which runs
 * Update on a worker thread while the test thread holds progress_.exitLock. The test then changes
 * files or sets cancel_ and calls Release, which unlocks and joins the worker.
 */
#include "update/update_launcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/local/hash_cache.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
const std::string kOld = "MZ the running launcher";
const std::string kNew = "MZ the launcher of the new release, somewhat longer";

class UpdateLauncherTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    options_.launcherPath = root_.Join("Launcher.exe");
    ASSERT_TRUE(WriteFileAtomic(options_.launcherPath, kOld.data(), kOld.size()));
    // The manifest entry for the served kNew; a successful swap must store its sha256 in the
    // cache.
    entry_ = Serve("Launcher.exe", kNew);
  }

  ReplaceKind Update() {
    return UpdateLauncher(client_, BaseUrl(), entry_, options_, progress_, cancel_, cache_, error_);
  }

  std::string Read(const std::string& name) const {
    std::string bytes;
    if (!ReadWholeFile(root_.Join(name), bytes)) return "<missing>";
    return bytes;
  }

  // A plain, deletable file, so OldExecutableName removes it and reuses the ".old" name.
  void WriteStaleOld() { ASSERT_TRUE(WriteFileAtomic(root_.Join("Launcher.exe.old"), "stale", 5)); }

  // Starts the update while this thread holds exitLock, and returns once the
  // download is done and the update waits for the lock (the stale ".old",
  // removed right before the lock is taken, is gone).
  void StartHeld() {
    WriteStaleOld();
    lock_ = std::unique_lock<std::mutex>(progress_.exitLock);
    worker_ = std::thread([this] {
      kind_ = Update();
      done_ = true;
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (StatFile(root_.Join("Launcher.exe.old")).exists && !done_ && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // done_ already set here means Update returned before reaching the lock, so the failure text
    // is printed.
    ASSERT_FALSE(done_) << ToUtf8(error_);
  }
  void Release() {
    lock_.unlock();
    worker_.join();
  }

  HttpClient client_{kPatient, kPatient};
  HashCache cache_;
  ManifestFile entry_;
  std::wstring error_;
  std::unique_lock<std::mutex> lock_;
  std::thread worker_;
  // Atomic because the worker writes kind_ and done_ while the test thread polls them.
  std::atomic<ReplaceKind> kind_{ReplaceKind::Failed};
  std::atomic<bool> done_{false};
};

TEST_F(UpdateLauncherTest, SwapsTheRunningExecutableForTheVerifiedNewOne) {
  WriteStaleOld();
  ASSERT_EQ(Update(), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Launcher.exe"), kNew);
  EXPECT_EQ(Read("Launcher.exe.old"), kOld);
  EXPECT_EQ(ListFolder(root_.path()), (std::vector<std::wstring>{L"Launcher.exe", L"Launcher.exe.old"}));
  EXPECT_EQ(progress_.downloadBytesDone.load(), kNew.size());

  // The restarted launcher's scan trusts the new file without hashing it.
  const FileStat stat = StatFile(options_.launcherPath);
  std::string digest;
  // The lookup uses a different letter case from entry_.path ("Launcher.exe"), so it passes only
  // if the cache matches keys without regard to case.
  EXPECT_TRUE(
      cache_.Lookup("launcher.EXE", static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), digest));
  EXPECT_EQ(digest, entry_.sha256);
}

// Another launcher still runs from the last ".old": the name is taken, so the
// running executable goes to a name with the tick count.
TEST_F(UpdateLauncherTest, AnOldNameThatCannotBeFreedGivesWayToOneWithTheTickCount) {
  // A folder with a file in it cannot be removed by DeleteFileAt yet still exists, which forces
  // the tick-count name.
  ASSERT_TRUE(CreateDirectories(root_.Join("Launcher.exe.old")));
  ASSERT_TRUE(WriteFileAtomic(root_.Join("Launcher.exe.old/held"), "x", 1));
  ASSERT_EQ(Update(), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Launcher.exe"), kNew);
  const std::vector<std::wstring> names = ListFolder(root_.path());
  // The test relies on the folder listing coming back sorted: "Launcher.exe.<digits>.old" sorts
  // between the other two names because every digit sorts before 'o'.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], L"Launcher.exe");
  const std::wstring ticked = names[1];
  EXPECT_EQ(names[2], L"Launcher.exe.old");
  // Longer than "Launcher.exe..old" means at least one character lies between the two dots.
  ASSERT_GT(ticked.size(), std::wstring(L"Launcher.exe..old").size());
  EXPECT_EQ(ticked.substr(0, 13), L"Launcher.exe.");
  EXPECT_EQ(ticked.substr(ticked.size() - 4), L".old");
  // 13 is the length of "Launcher.exe." and 17 adds the four of ".old". For "Launcher.exe.42.old"
  // (19 characters) this checks "42".
  for (wchar_t c : ticked.substr(13, ticked.size() - 17)) EXPECT_TRUE(c >= L'0' && c <= L'9') << ToUtf8(ticked);
  EXPECT_EQ(Read(ToUtf8(ticked)), kOld);
}

TEST_F(UpdateLauncherTest, TheSwapWaitsForTheExitLock) {
  StartHeld();
  // Gives the blocked worker time to move files if the lock did not stop it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done_);
  EXPECT_EQ(Read("Launcher.exe"), kOld);
  EXPECT_EQ(Read("Launcher.exe.part"), kNew);
  Release();
  EXPECT_EQ(kind_.load(), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Launcher.exe"), kNew);
  EXPECT_EQ(Read("Launcher.exe.old"), kOld);
}

TEST_F(UpdateLauncherTest, CancelAfterTheDownloadLeavesTheRunningExecutableAndThePartFile) {
  StartHeld();
  // Set while the worker waits for the lock, so the check after the lock is taken sees it.
  cancel_ = true;
  Release();
  EXPECT_EQ(kind_.load(), ReplaceKind::Failed);
  EXPECT_EQ(error_, L"iptal edildi");
  EXPECT_EQ(Read("Launcher.exe"), kOld);
  EXPECT_EQ(Read("Launcher.exe.part"), kNew);
  EXPECT_EQ(cache_.Count(), 0u);
}

TEST_F(UpdateLauncherTest, ANewFileThatCannotBeMovedInPutsTheOldOneBack) {
  StartHeld();
  // The virus scanner takes the new file away between download and swap.
  ASSERT_TRUE(DeleteFileAt(root_.Join("Launcher.exe.part")));
  Release();
  EXPECT_EQ(kind_.load(), ReplaceKind::Failed);
  // The restore puts the running file back and the stale ".old" was already deleted, so only
  // Launcher.exe remains.
  EXPECT_EQ(error_, L"yeni launcher yerine konamadı — " + WindowsErrorText(kErrorFileNotFound));
  EXPECT_EQ(Read("Launcher.exe"), kOld);
  EXPECT_EQ(ListFolder(root_.path()), std::vector<std::wstring>{L"Launcher.exe"});
  EXPECT_EQ(cache_.Count(), 0u);
}

TEST_F(UpdateLauncherTest, ARunningExecutableThatCannotBeRenamedChangesNothing) {
  // With no launcher to rename, the first move fails and the downloaded ".part" is deleted, so the
  // folder ends empty.
  ASSERT_TRUE(DeleteFileAt(options_.launcherPath));
  EXPECT_EQ(Update(), ReplaceKind::Failed);
  EXPECT_EQ(error_, L"çalışan launcher yeniden adlandırılamadı — " + WindowsErrorText(kErrorFileNotFound));
  EXPECT_TRUE(ListFolder(root_.path()).empty());
}

TEST_F(UpdateLauncherTest, AFailedDownloadTouchesNothing) {
  WriteStaleOld();
  // The download fails before OldExecutableName runs, so even the stale ".old" survives.
  entry_ = EntryFor("Launcher2.exe", kNew);  // not on the server
  EXPECT_EQ(Update(), ReplaceKind::Failed);
  EXPECT_EQ(error_, L"sunucu 404 döndü (dosya sunucuda yok)");
  EXPECT_EQ(ListFolder(root_.path()), (std::vector<std::wstring>{L"Launcher.exe", L"Launcher.exe.old"}));
  EXPECT_EQ(Read("Launcher.exe"), kOld);
  EXPECT_EQ(Read("Launcher.exe.old"), "stale");
}

}  // namespace
}  // namespace dl
