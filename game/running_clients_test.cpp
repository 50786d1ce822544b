#include "game/running_clients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Paths as the tests compare them: absolute, without regard to letter case.
std::wstring Key(const std::wstring& path) { return ToUpperWide(FullPath(path)); }

std::string Describe(const std::vector<std::wstring>& paths) {
  std::string text;
  for (const std::wstring& path : paths) text += "[" + ToUtf8(path) + "]";
  return text;
}

// Copies of client_probe started from folders of a temporary tree.
class RunningClientsTest : public ::testing::Test {
 protected:
  // Starts a copy of the probe called `name` (the system's program suffix is
  // added) in the folder `relativeFolder` and waits until it runs; returns the
  // copy's path.
  std::wstring StartCopy(const std::string& relativeFolder, std::string_view name) {
    const std::wstring path = JoinPath(folder_.Join(relativeFolder), ToUtf8(ProgramFileName(name)));
    EXPECT_TRUE(CopyProgram(HelperProgramPath("client_probe"), path));
    StartAndWait(path);
    return path;
  }

  void StartAndWait(const std::wstring& program) {
    const std::wstring ready = folder_.Join("ready" + std::to_string(children_.size()));
    children_.emplace_back();
    uint32_t error = 0;
    EXPECT_TRUE(children_.back().Start(program, {L"wait", ready}, &error)) << error;
    EXPECT_TRUE(WaitForFile(ready, 60000));
  }

  // Which of `expected` FindRunningClients reports, each once; and nothing else.
  void ExpectClients(const std::wstring& root, const std::wstring& launcherPath,
                     const std::vector<std::wstring>& expected) {
    const std::vector<std::wstring> found = FindRunningClients(root, launcherPath);
    SCOPED_TRACE("root " + ToUtf8(root) + ", launcher " + ToUtf8(launcherPath) + ", found " + Describe(found));
    std::vector<std::wstring> foundKeys;
    for (const std::wstring& path : found) foundKeys.push_back(Key(path));
    std::vector<std::wstring> expectedKeys;
    for (const std::wstring& path : expected) expectedKeys.push_back(Key(path));
    std::sort(foundKeys.begin(), foundKeys.end());
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(Describe(foundKeys), Describe(expectedKeys));
  }

  TempFolder folder_;
  std::vector<ChildProcess> children_;
};

TEST_F(RunningClientsTest, ProgramsBelowTheRootAreFoundHoweverTheRootIsWritten) {
  const std::wstring root = folder_.Join("Oyun");
  const std::wstring client = StartCopy("Oyun/bin", "oyun");
  const std::wstring tool = StartCopy("Oyun", "araç");
  // Another installation whose name begins with this one's, and the probe
  // itself in the build folder: neither is below the root.
  const std::wstring neighbour = StartCopy("Oyun2", "oyun");
  StartAndWait(HelperProgramPath("client_probe"));

  const std::wstring spellings[] = {
      root,
      root + kNativeSeparator,
      ToUpperWide(root),
      folder_.path() + kNativeSeparator + L"x" + kNativeSeparator + L".." + kNativeSeparator + L"oYUN",
  };
  for (const std::wstring& spelling : spellings) ExpectClients(spelling, L"", {client, tool});
  ExpectClients(folder_.Join("Oyun2"), L"", {neighbour});
  ExpectClients(folder_.Join("Oyun/bin"), L"", {client});
  ExpectClients(folder_.Join("Bos"), L"", {});
  ExpectClients(L"", L"", {});
}

TEST_F(RunningClientsTest, TheLauncherAndItsCopiesAreNotClientsButOtherProgramsAre) {
  const std::wstring root = folder_.Join("Oyun");
  const std::wstring launcher = StartCopy("Oyun", "Launcher");
  StartAndWait(launcher);  // a second launcher started from the same root
  const std::wstring old = launcher + L".old";
  ASSERT_TRUE(CopyProgram(launcher, old));
  StartAndWait(old);  // the replaced launcher, still exiting
  const std::wstring patcher = StartCopy("Oyun", "Patcher");
  const std::wstring client = StartCopy("Oyun/bin", "oyun");

  ExpectClients(root, launcher, {patcher, client});
  ExpectClients(root, ToUpperWide(launcher), {patcher, client});
  ExpectClients(root, L"", {launcher, launcher, old, patcher, client});
}

TEST_F(RunningClientsTest, TheCallingProcessIsNeverItsOwnClient) {
  const std::wstring root = folder_.Join("Oyun");
  const std::wstring client = StartCopy("Oyun/bin", "oyun");
  const std::wstring lister = JoinPath(folder_.Join("Oyun"), ToUtf8(ProgramFileName("lister")));
  ASSERT_TRUE(CopyProgram(HelperProgramPath("client_probe"), lister));
  const std::wstring out = folder_.Join("clients.txt");

  ChildProcess listing;
  ASSERT_TRUE(listing.Start(lister, {L"list", root, L"", out}));
  int exitCode = -1;
  ASSERT_TRUE(listing.Wait(60000, &exitCode));
  ASSERT_EQ(exitCode, 0);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(out, text));
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n') << "one line: " << text;
  text.pop_back();
  EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
  EXPECT_EQ(Key(ToUtf16(text)), Key(client)) << text;
}

}  // namespace
}  // namespace dl
