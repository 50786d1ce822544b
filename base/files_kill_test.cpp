// WriteFileAtomic must never leave a half-written target, whenever the writing
// process dies. A helper program replaces one file in a loop; the test kills it
// at random moments and looks at what the target holds.
#include "base/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "base/paths.h"
#include "base/unicode.h"
#include "tests/support/atomic_contents.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// A failing run is repeated with DL_KILL_SEED=<the printed seed>.
uint32_t KillSeed() {
  const char* text = std::getenv("DL_KILL_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240611u;
}

// True once `path` exists; false when the child ended first or time ran out.
bool WaitForFile(const std::wstring& path, ChildProcess& child, int& exitCode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (StatFile(path).exists) return true;
    if (child.Wait(0, &exitCode)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(FilesKillTest, AKilledWriterLeavesTheOldOrTheNewContentNeverAMix) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring folder = temp.Join("data");
  const std::wstring target = JoinPath(folder, "cache.json");
  const std::wstring writer = HelperProgramPath("atomic_writer");
  ASSERT_TRUE(StatFile(writer).exists) << ToUtf8(writer);

  const std::string original = AtomicTestContent('O');
  const std::string a = AtomicTestContent('A');
  const std::string b = AtomicTestContent('B');
  ASSERT_TRUE(WriteFileAtomic(target, original.data(), original.size()));

  const uint32_t seed = KillSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with DL_KILL_SEED)");
  std::mt19937 random(seed);
  const int kills = std::uniform_int_distribution<int>(20, 40)(random);
  std::uniform_int_distribution<int> delayMs(0, 50);
  int seen[3] = {};  // original, A, B
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1) + " of " + std::to_string(kills));
    const std::wstring ready = temp.Join("ready-" + std::to_string(k));
    ChildProcess child;
    uint32_t error = 0;
    ASSERT_TRUE(child.Start(writer, {target, L"0", ready}, &error)) << error;
    int exitCode = 0;
    ASSERT_TRUE(WaitForFile(ready, child, exitCode)) << "writer ended early with " << exitCode;
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    child.Kill();

    std::string content;
    ASSERT_TRUE(ReadWholeFile(target, content, &error)) << error;
    const int which = content == original ? 0 : content == a ? 1 : content == b ? 2 : -1;
    ASSERT_NE(which, -1) << "the target holds " << content.size() << " bytes of no complete content";
    ++seen[which];
  }
  RecordProperty("original", seen[0]);
  RecordProperty("a", seen[1]);
  RecordProperty("b", seen[2]);

  // A writer killed inside a write leaves its own temporary behind. None at all
  // would mean no kill ever landed inside a write, and the test proved nothing.
  // Clear them so the check below sees only what a finished run leaves.
  int leftovers = 0;
  for (const std::wstring& name : ListFolder(folder)) {
    if (name == L"cache.json") continue;
    ASSERT_TRUE(RemovePath(JoinPath(folder, ToUtf8(name))));
    ++leftovers;
  }
  RecordProperty("leftovers", leftovers);
  EXPECT_GT(leftovers, 0) << "no kill landed inside a write";

  ChildProcess child;
  ASSERT_TRUE(child.Start(writer, {target, L"3", temp.Join("ready-last")}));
  int exitCode = -1;
  ASSERT_TRUE(child.Wait(120000, &exitCode));
  EXPECT_EQ(exitCode, 0);
  std::string content;
  ASSERT_TRUE(ReadWholeFile(target, content));
  EXPECT_TRUE(content == a) << "after A, B, A the target holds " << content.size() << " bytes";
  EXPECT_EQ(ListFolder(folder), std::vector<std::wstring>{L"cache.json"});
}

}  // namespace
}  // namespace dl
