// A release holding one file past 4 GiB, served by nginx: it installs (in
// segments, no answer near 2 GiB), is checked again from the cache without a
// byte fetched, resumes after a kill from what its segments hold, and is
// updated and repaired through its block index. The file is sparse with some
// random MiB (across the 2 GiB and 4 GiB marks among them), so the test costs
// disk time, not disk space on the server's side. Skipped where nginx is not
// installed.

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/positioned_file.h"
#include "base/process.h"
#include "publisher/manifest_signing.h"
#include "publisher/release_builder.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/part_record.h"

namespace dl {
namespace {

const char* const kLarge = "veri/buyuk.pak";
constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kLargeSize = 4608 * kMiB + 12345;  // 4.5 GiB and an odd tail
constexpr char kKey[] = DL_SOURCE_DIR "/tests/keys/dev_release_key.pem";

class LargeFileTest : public SilentLauncherTest {
 protected:
  void SetUp() override {
    SilentLauncherTest::SetUp();
    if (NginxPort() == 0) GTEST_SKIP() << "nginx is not installed";
    static std::atomic<unsigned> uploads{0};
    folder_ = FormatNarrow("large-%lu-%u", static_cast<unsigned long>(CurrentProcessId()), ++uploads);
    web_ = JoinPath(NginxWebFolder(), folder_);
  }
  void TearDown() override {
    if (!web_.empty()) RemovePath(web_);
  }

  // A run that may take a while: gigabytes hashed, written and moved on a
  // busy machine (or under wine) outlast the usual three minutes.
  LauncherRun Run(const std::string& url, const std::vector<std::wstring>& extra = {}) {
    ChildProcess child;
    ++runs_;
    if (!StartLauncher(child, BuiltLauncher(), SilentArguments(root_, url, extra), temp_.path(), runs_)) return {};
    return FinishLauncher(child, root_, temp_.path(), runs_, 20 * 60 * 1000);
  }

  std::wstring ContentDir() const { return JoinPath(web_, "files"); }
  std::string Url() const { return NginxUrl(folder_ + "/"); }

  // Random MiB written into the large file of the content folder at `offsets`
  // (creating it sparse first when `create`).
  void WriteRandom(const std::wstring& path, bool create, const std::vector<uint64_t>& offsets, uint32_t seed) {
    PositionedFile file;
    if (create) {
      ASSERT_TRUE(EnsureParentDirectory(path));
      RemovePath(path);
    }
    ASSERT_TRUE(file.Open(path, PositionedFile::Mode::ReadWrite));
    if (create) {
      ASSERT_TRUE(file.Resize(kLargeSize));
    }
    std::mt19937_64 random(seed);
    std::vector<uint64_t> block(kMiB / sizeof(uint64_t));
    for (uint64_t offset : offsets) {
      for (uint64_t& word : block) word = random();
      const uint64_t length = std::min<uint64_t>(kMiB, kLargeSize - offset);
      ASSERT_TRUE(file.WriteAt(offset, block.data(), static_cast<size_t>(length)));
    }
  }

  // Builds, signs and puts the release of the content folder on nginx; with
  // `indexed` the large file gets a block index.
  void PublishLarge(bool indexed = false) {
    std::vector<ContentFile> small = GameFiles();
    for (const auto& [path, bytes] : small)
      ASSERT_TRUE(WriteFileAtomic(JoinPath(ContentDir(), path), bytes.data(), bytes.size())) << path;
    ReleaseOptions options;
    options.launchExe = "Duskmere.exe";
    options.blockIndexMinSize = indexed ? 1 << 20 : 0;
    const ReleaseBuild build = BuildRelease(ContentDir(), JoinPath(web_, "manifest.json"), options);
    ASSERT_TRUE(build.ok);
    SigningKey key;
    std::string error, signature;
    ASSERT_TRUE(LoadDevelopmentKey(kKey, key, error)) << error;
    ASSERT_TRUE(SignManifestBytes(build.manifestText, key, signature, error)) << error;
    ASSERT_TRUE(WriteFileAtomic(JoinPath(web_, "manifest.json.sig"), signature.data(), signature.size()));
    manifest_ = build.manifest;
  }

  const ManifestFile* LargeEntry() const {
    for (const ManifestFile& file : manifest_.files)
      if (file.path == kLarge) return &file;
    return nullptr;
  }

  // The installed large file has the published one's size and, at `offsets`,
  // its bytes.
  void ExpectLargeInstalled(const std::vector<uint64_t>& offsets) {
    EXPECT_EQ(StatFile(InRoot(kLarge)).size, kLargeSize);
    PositionedFile published, installed;
    ASSERT_TRUE(published.Open(JoinPath(ContentDir(), kLarge), PositionedFile::Mode::Read));
    ASSERT_TRUE(installed.Open(InRoot(kLarge), PositionedFile::Mode::Read));
    std::string want(kMiB, '\0'), got(kMiB, '\0');
    for (uint64_t offset : offsets) {
      size_t read = 0;
      ASSERT_TRUE(published.ReadAt(offset, want.data(), want.size(), read));
      ASSERT_TRUE(installed.ReadAt(offset, got.data(), got.size(), read));
      EXPECT_TRUE(want == got) << offset;
    }
  }

  // Across the 2 GiB and 4 GiB marks (where 32-bit sizes break), at both ends
  // and in between.
  const std::vector<uint64_t> offsets_ = {0, (2ull << 30) - kMiB / 2, (3ull << 30) + 7, (4ull << 30) - kMiB / 2,
                                          kLargeSize - kMiB};
  std::string folder_;
  std::wstring web_;
  Manifest manifest_;
};

uint64_t Bytes(const LauncherRun& run) { return std::stoull(run.summary.at("bayt")); }

TEST_F(LargeFileTest, InstallsInSegmentsAndIsCheckedAgainFromTheCache) {
  WriteRandom(JoinPath(ContentDir(), kLarge), true, offsets_, 1);
  PublishLarge();
  ASSERT_NE(LargeEntry(), nullptr);
  EXPECT_EQ(static_cast<uint64_t>(LargeEntry()->size), kLargeSize);

  const LauncherRun install = Run(Url());
  ExpectRun(install, 0, {{"sonuc", "Tamam"}, {"indirilen", "4"}, {"basarisiz", "0"}});
  uint64_t total = 0;
  for (const ManifestFile& file : manifest_.files) total += static_cast<uint64_t>(file.size);
  EXPECT_EQ(Bytes(install), total) << Describe(install);
  EXPECT_TRUE(install.Logged(std::string("  parçalı: ") + kLarge + " — 16 parça (289,0 MB), 4 bağlantı"))
      << Describe(install);
  ExpectLargeInstalled(offsets_);

  // A large download is not flushed by the run that made it: the next start
  // hashes it once, and from then on the cache vouches for it.
  const LauncherRun again = Run(Url());
  ExpectRun(again, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"bayt", "0"}});
  const LauncherRun cached = Run(Url());
  ExpectRun(cached, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"bayt", "0"}, {"hashlenen", "0"}});
}

TEST_F(LargeFileTest, AKilledInstallResumesFromWhatItsSegmentsHold) {
  WriteRandom(JoinPath(ContentDir(), kLarge), true, offsets_, 2);
  PublishLarge();
  ChildProcess child;
  ASSERT_TRUE(StartLauncher(child, BuiltLauncher(), SilentArguments(root_, Url()), temp_.path(), ++runs_));
  // Killed once its record says the segments hold a good part of the file.
  const std::wstring record = PartRecordPath(JoinPath(root_, "LauncherData"), kLarge);
  uint64_t held = 0;
  for (int waited = 0; waited < 2400 && held < 512 * kMiB; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PartRecord seen;
    if (!LoadPartRecord(record, seen)) continue;
    held = 0;
    for (const HeldRange& range : seen.held) held += range.count;
  }
  child.Kill();
  ASSERT_GE(held, 512 * kMiB) << "the record never named 512 MiB";
  PartRecord left;
  ASSERT_TRUE(LoadPartRecord(record, left));
  EXPECT_GT(left.segmentSize, 0u);
  uint64_t kept = 0;
  for (const HeldRange& range : left.held) kept += range.count;

  const LauncherRun resumed = Run(Url());
  ExpectRun(resumed, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  EXPECT_LE(Bytes(resumed), kLargeSize + 10000 - kept) << Describe(resumed);
  ExpectLargeInstalled(offsets_);
  EXPECT_FALSE(StatFile(record).exists);
}

TEST_F(LargeFileTest, AnUpdateTakesOnlyTheChangedBlocksAndARepairMendsTheFile) {
  const std::wstring published = JoinPath(ContentDir(), kLarge);
  WriteRandom(published, true, offsets_, 3);
  PublishLarge(true);
  ExpectRun(Run(Url()), 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});

  // The next release changes one MiB past 4 GiB.
  const std::vector<uint64_t> changed = {(4ull << 30) + 3 * kMiB};
  WriteRandom(published, false, changed, 4);
  PublishLarge(true);
  const LauncherRun update = Run(Url());
  ExpectRun(update, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
  EXPECT_TRUE(update.Logged(std::string("  fark: ") + kLarge + " — ")) << Describe(update);
  EXPECT_LE(Bytes(update), 64 * kMiB) << Describe(update);
  ExpectLargeInstalled(changed);

  // A byte past 4 GiB goes bad on the player's disk: the repair finds and mends it.
  {
    PositionedFile installed;
    ASSERT_TRUE(installed.Open(InRoot(kLarge), PositionedFile::Mode::ReadWrite));
    const char bad = 'x';
    ASSERT_TRUE(installed.WriteAt((4ull << 30) + 100, &bad, 1));
  }
  const LauncherRun repair = Run(Url(), {L"--onar"});
  ExpectRun(repair, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
  EXPECT_LE(Bytes(repair), 64 * kMiB) << Describe(repair);
  const LauncherRun check = Run(Url(), {L"--onar"});
  ExpectRun(check, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"basarisiz", "0"}});
}

}  // namespace
}  // namespace dl
