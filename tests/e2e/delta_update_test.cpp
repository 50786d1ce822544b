// The silent launcher updating and repairing a large file from the blocks the
// installation already holds: only the changed ranges cross the network, and
// a server or an index that cannot be trusted costs one whole download, never
// a wrong file.

#include <string>
#include <vector>

#include "delta/test_pattern.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

constexpr size_t kPakSize = 200000;  // 196 blocks of 1 KiB
const char* const kPak = "veri/harita.pak";

bool Logged(const LauncherRun& run, const std::string& start, const std::string& part) {
  for (const std::string& line : run.log)
    if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
  return false;
}

class DeltaUpdateTest : public SilentLauncherTest {
 protected:
  // Every file from 16 KiB on gets a block index.
  static ReleaseOptions WithIndexes() {
    ReleaseOptions options;
    options.blockIndexMinSize = 16 * 1024;
    return options;
  }

  static std::vector<ContentFile> Release(const std::string& pak) {
    std::vector<ContentFile> files = GameFiles();
    files.push_back({kPak, pak});
    return files;
  }

  // A root of its own for each case, with `pak` installed by a first run.
  PublishedRelease InstallFirst(const std::string& folder, const std::string& pak) {
    root_ = temp_.Join(folder);
    const PublishedRelease first = Publish(Release(pak), WithIndexes());
    ExpectRun(Run(first.Url()), 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
    EXPECT_TRUE(Read(kPak) == pak);
    return first;
  }
};

TEST_F(DeltaUpdateTest, ANewReleaseFetchesOnlyWhatChanged) {
  const std::string old = Pattern(kPakSize, 3);
  struct Row {
    const char* name;
    std::string installed;  // what the installation holds before the update
    std::string fresh;      // the new release's file
    size_t mostFetched;     // the changed bytes rounded out to whole blocks
  };
  const std::vector<Row> rows = {
      {"blocks changed in place", old, Changed(Changed(old, 50000, 300), 150000, 10), 4 * 1024},
      {"bytes inserted near the start", old, old.substr(0, 500) + Pattern(2000, 4) + old.substr(500), 4 * 1024},
      {"bytes appended", old, old + Pattern(30000, 5), 30000 + 2 * 1024},
      {"old copy cut short", old.substr(0, 120000), Changed(old, 10000, 10), 80000 + 2 * 1024},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InstallFirst("kok" + std::to_string(++n), old);
    if (row.installed != old) Write(kPak, row.installed);
    const PublishedRelease second = Publish(Release(row.fresh), WithIndexes());
    const LauncherRun run = Run(second.Url());
    ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
    ExpectInstalled(second);
    EXPECT_LE(std::stoull(run.summary.at("bayt")), row.mostFetched) << Describe(run);
    EXPECT_TRUE(Logged(run, std::string("  fark: ") + kPak + " — ", " yeniden kullanıldı, ")) << Describe(run);
    EXPECT_FALSE(Exists(std::string(kPak) + ".part"));
  }
}

TEST_F(DeltaUpdateTest, AnEmptyOldCopyIsFetchedWhole) {
  const std::string old = Pattern(kPakSize, 6);
  InstallFirst("kok", old);
  Write(kPak, "");
  const PublishedRelease second = Publish(Release(Changed(old, 100, 10)), WithIndexes());
  const LauncherRun run = Run(second.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"bayt", std::to_string(kPakSize)}});
  ExpectInstalled(second);
}

// Each of these costs the range requests and then one whole download; the
// installed file is never replaced by anything but the manifest's bytes.
TEST_F(DeltaUpdateTest, AServerOrIndexThatCannotBeTrustedGivesTheWholeFile) {
  const std::string old = Pattern(kPakSize, 7);
  struct Row {
    const char* name;
    const char* items;   // faults in front of the release's URL
    bool replaceIndex;   // the server's index is not the manifest's
    const char* reason;  // part of the logged reason
  };
  const Row rows[] = {
      {"server without ranges", "norange,on=.pak", false, "yok saydı"},
      {"range answer cut short", "short=100,on=.pak,from=1,to=1", false, "yarıda kesildi"},
      {"range answer shorter than asked", "rangecut=10,on=.pak", false, "hepsini getirmedi"},
      {"wrong bytes in a range", "rangeflip,on=.pak", false, "SHA-256 tutmadı"},
      {"index that differs from the manifest", "", true, "manifestle tutmuyor"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InstallFirst("kok" + std::to_string(++n), old);
    const PublishedRelease second = Publish(Release(Changed(old, 70000, 100)), WithIndexes());
    if (row.replaceIndex) {
      ASSERT_TRUE(FaultServerStore(second.IndexPath(kPak), "DLBLOK01 ama sahte"));
    }
    const LauncherRun run = Run(second.Url(row.items));
    ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}, {"bayt", std::to_string(kPakSize)}});
    ExpectInstalled(second);
    EXPECT_TRUE(Logged(run, std::string("  fark: ") + kPak + " — ", row.reason)) << Describe(run);
    EXPECT_TRUE(Logged(run, std::string("  fark: ") + kPak + " — ", "; bütün dosya indirilecek")) << Describe(run);
  }
}

TEST_F(DeltaUpdateTest, ARepairOfOneDamagedBlockCostsAboutOneBlock) {
  const std::string pak = Pattern(kPakSize, 8);
  const PublishedRelease release = InstallFirst("kok", pak);
  Write(kPak, Changed(pak, 99000, 20));
  const LauncherRun run = Run(release.Url(), {L"--onar"});
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  EXPECT_LE(std::stoull(run.summary.at("bayt")), 2u * 1024) << Describe(run);
  EXPECT_TRUE(Logged(run, std::string("  fark: ") + kPak + " — ", " yeniden kullanıldı, ")) << Describe(run);
}

}  // namespace
}  // namespace dl
