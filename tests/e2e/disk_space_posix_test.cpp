// The free-space check against a real small volume: a tmpfs mounted inside the
// test's folder (needs the right to mount; skipped without it).

#include <errno.h>
#include <string.h>
#include <sys/mount.h>

#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

// 6 MiB more than the launcher's 64 MiB margin.
constexpr char kVolumeSize[] = "size=70m";

class SmallVolume {
 public:
  explicit SmallVolume(const std::wstring& folder) : path_(ToUtf8(folder)) {
    if (CreateDirectories(folder) && mount("tmpfs", path_.c_str(), "tmpfs", 0, kVolumeSize) == 0) {
      mounted_ = true;
    } else {
      error_ = strerror(errno);
    }
  }
  ~SmallVolume() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

TEST_F(SilentLauncherTest, TooLittleDiskSpaceStopsBeforeAnyDownload) {
  const SmallVolume volume(temp_.Join("kucuk"));
  if (!volume.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << volume.error();
  root_ = temp_.Join("kucuk/oyun");
  std::vector<ContentFile> files = GameFiles();
  files.push_back({"data/buyuk.bin", FaultServerPattern(8 << 20)});
  const PublishedRelease release = Publish(files);

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 1, {{"sonuc", "Hata"}, {"indirilen", "0"}, {"bayt", "0"}, {"basarisiz", "0"}});
  EXPECT_EQ(run.Message().rfind("Diskte yeterli yer yok: gerekli 8,0 MB, boş ", 0), 0u) << run.Message();
  for (const auto& file : release.files) {
    EXPECT_FALSE(Exists(file.first)) << file.first;
    EXPECT_EQ(FaultServerRequestCount(release.FilePath(file.first)), 0) << file.first;
  }
}

}  // namespace
}  // namespace dl
