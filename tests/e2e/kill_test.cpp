// The launcher killed at random moments while it downloads, as when the power
// fails or the player ends it from the task manager: whatever moment it dies
// at, the next run completes the installation, no half-written file stays
// beside a finished one, and the hash cache never vouches for wrong content.

#include <chrono>
#include <random>
#include <thread>

#include "base/directory_list.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "update/local/hash_cache.h"

namespace dl {
namespace {

constexpr int kKills = 20;

// Every file below `folder`, relative, '/' separated.
void ListFilesBelow(const std::wstring& folder, const std::string& prefix, std::vector<std::string>& out) {
  std::vector<DirectoryEntry> entries;
  if (ListDirectory(folder, false, entries) != 0) return;
  for (const DirectoryEntry& entry : entries) {
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::string name = prefix + ToUtf8(entry.name);
    if (entry.attributes & kAttributeDirectory)
      ListFilesBelow(folder + kNativeSeparator + entry.name, name + "/", out);
    else
      out.push_back(name);
  }
}

class KillTest : public SilentLauncherTest {
 protected:
  // Until the running launcher's log says the downloads started (20 s at most).
  void WaitForDownloads(int kill) {
    for (int waited = 0; waited < 400; ++waited) {
      for (const std::string& line : LogTexts(InRoot("LauncherData/Launcher.log")))
        if (line.rfind("İndirme: ", 0) == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "kill " << kill << ": the downloads never started";
  }

  // The cache may only vouch (same size and time) for a file with its digest.
  void ExpectCacheHonest(const PublishedRelease& release, int kill) {
    HashCache cache;
    if (!cache.Load(InRoot("LauncherData/cache.json"))) return;  // none yet: nothing vouched for
    for (const auto& [path, bytes] : release.files) {
      const FileStat stat = StatFile(InRoot(path));
      std::string digest;
      if (!stat.exists ||
          !cache.Lookup(path, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), digest))
        continue;
      const std::string content = Read(path);
      EXPECT_EQ(digest, Sha256Hex(content.data(), content.size())) << "kill " << kill << ": " << path;
    }
  }
};

TEST_F(KillTest, AnyKillDuringTheDownloadIsMadeGoodByTheNextRun) {
  std::vector<ContentFile> files;
  for (int i = 0; i < 12; ++i)
    files.push_back({FormatNarrow("veri/parca%02d.pak", i), FaultServerPattern(200000 + 7919 * i)});
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish(files, options);
  // Every body stalls after its first 64 KiB, so the downloads take a while
  // and the kills land in the middle of them.
  const std::string slow = release.Url("stall=0.3,after=65536");

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 900);
  SCOPED_TRACE(FormatNarrow("seed %u", seed));
  int killedMidFile = 0;
  for (int kill = 1; kill <= kKills; ++kill) {
    ChildProcess child;
    RemovePath(InRoot("LauncherData/Launcher.log"));
    ASSERT_TRUE(StartLauncher(child, BuiltLauncher(), SilentArguments(root_, slow), temp_.path(), kill));
    // However slowly the program starts (a loaded machine, wine), the kill
    // lands after the downloads began: at a random moment while they run.
    WaitForDownloads(kill);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    child.Kill();
    ExpectCacheHonest(release, kill);
    std::vector<std::string> left;
    ListFilesBelow(root_, "", left);
    for (const std::string& path : left) killedMidFile += EndsWithNoCase(path, ".part") ? 1 : 0;
    // Keep the next run busy: when this one got everything in, take some away.
    bool complete = true;
    for (const auto& [path, bytes] : release.files) complete = complete && Read(path) == bytes;
    if (complete)
      for (size_t i = kill % 2; i < release.files.size(); i += 2) RemovePath(InRoot(release.files[i].first));
  }
  EXPECT_GT(killedMidFile, 0) << "no kill landed in the middle of a download";

  const LauncherRun final = Run(release.Url());
  ExpectRun(final, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  ExpectCacheHonest(release, 0);
  std::vector<std::string> left;
  ListFilesBelow(root_, "", left);
  for (const std::string& path : left)
    EXPECT_FALSE(EndsWithNoCase(path, ".part") || EndsWithNoCase(path, ".tmp")) << path;
}

}  // namespace
}  // namespace dl
