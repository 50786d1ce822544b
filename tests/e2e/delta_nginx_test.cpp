// The delta route against a real static web server: nginx serving the release
// folder as plain files answers the index, single ranges and lists of ranges
// the way CDNs do. Skipped where nginx is not installed.

#include <atomic>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/process.h"
#include "delta/test_pattern.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/nginx_server.h"

namespace dl {
namespace {

const char* const kPak = "veri/harita.pak";

class DeltaNginxTest : public SilentLauncherTest {
 protected:
  void SetUp() override {
    SilentLauncherTest::SetUp();
    if (NginxPort() == 0) GTEST_SKIP() << "nginx is not installed";
    // nginx's folder is shared by every test process of the run.
    static std::atomic<unsigned> uploads{0};
    folder_ = FormatNarrow("delta-%lu-%u", static_cast<unsigned long>(CurrentProcessId()), ++uploads);
  }

  // Writes the release into nginx's folder as its publisher would upload it.
  void Upload(const PublishedRelease& release) {
    std::string failed;
    ASSERT_TRUE(UploadRelease(release, JoinPath(NginxWebFolder(), folder_), failed)) << failed;
  }

  std::string Url() const { return NginxUrl(folder_ + "/"); }

  std::string folder_;
};

TEST_F(DeltaNginxTest, AChangedFileIsRebuiltFromRangesNginxServes) {
  const std::string old = Pattern(300000, 11);
  // Changes far apart: several ranges, so nginx answers with multipart/byteranges.
  const std::string fresh = Changed(Changed(Changed(old, 1000, 10), 150000, 10), 290000, 10);
  ReleaseOptions options;
  options.blockIndexMinSize = 16 * 1024;
  std::vector<ContentFile> first = GameFiles();
  first.push_back({kPak, old});
  std::vector<ContentFile> second = GameFiles();
  second.push_back({kPak, fresh});

  const PublishedRelease one = Publish(first, options);
  Upload(one);
  const std::string url = Url();
  ExpectRun(Run(url), 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(one);

  const PublishedRelease two = Publish(second, options);
  Upload(two);
  const LauncherRun run = Run(url);
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", "1"}, {"basarisiz", "0"}});
  ExpectInstalled(two);
  EXPECT_LE(std::stoull(run.summary.at("bayt")), 4u * 1024) << Describe(run);
  EXPECT_NE(run.LogLine(std::string("  fark: ") + kPak + " — "), "") << Describe(run);
  EXPECT_NE(run.LogLine(std::string("  fark: ") + kPak + " — ").find(" yeniden kullanıldı, "), std::string::npos)
      << Describe(run);
}

}  // namespace
}  // namespace dl
