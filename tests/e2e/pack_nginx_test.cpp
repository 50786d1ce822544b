// Packs against a real static web server: nginx serving the release folder as
// plain files answers a whole pack and lists of ranges of it the way CDNs do,
// and its access log says how often the launcher asked. Skipped where nginx is
// not installed.

#include <atomic>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/text.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/nginx_server.h"

namespace dl {
namespace {

class PackNginxTest : public SilentLauncherTest {
 protected:
  void SetUp() override {
    SilentLauncherTest::SetUp();
    if (NginxPort() == 0) GTEST_SKIP() << "nginx is not installed";
    // nginx's folder is shared by every test process of the run.
    static std::atomic<unsigned> uploads{0};
    folder_ = FormatNarrow("packs-%lu-%u", static_cast<unsigned long>(CurrentProcessId()), ++uploads);
  }

  // Writes the release into nginx's folder as its publisher would upload it.
  void Upload(const PublishedRelease& release) {
    std::string failed;
    ASSERT_TRUE(UploadRelease(release, JoinPath(NginxWebFolder(), folder_), failed)) << failed;
  }

  // The access log's lines for this test's folder whose request line holds `part`.
  std::vector<std::string> Requests(const std::string& part) const {
    std::string log;
    std::vector<std::string> lines;
    if (!ReadWholeFile(NginxAccessLog(), log)) return lines;
    for (const std::string& line : Split(log, "\n"))
      if (line.find(" /" + folder_ + "/") != std::string::npos && line.find(part) != std::string::npos)
        lines.push_back(line);
    return lines;
  }

  std::string folder_;
};

TEST_F(PackNginxTest, TwoThousandSmallFilesComeInAFewRequestsAndARepairInOne) {
  std::vector<ContentFile> files;
  for (int i = 0; i < 2000; ++i)
    files.push_back({FormatNarrow("veri/k%02d/d%04d.cfg", i % 20, i), FaultServerPattern(200 + (i * 37) % 4000)});
  ReleaseOptions options;
  options.launchExe.clear();
  PublishedRelease release;
  std::string error;
  ASSERT_TRUE(PublishRelease(temp_.Join("icerik"), files, options, false, {}, release, error, true)) << error;
  ASSERT_FALSE(release.packs.empty());
  Upload(release);
  const std::string url = NginxUrl(folder_ + "/");

  ExpectRun(Run(url), 0, {{"sonuc", "Tamam"}, {"indirilen", "2000"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  const std::vector<std::string> all = Requests("");
  EXPECT_LE(all.size(), 50u);
  EXPECT_EQ(Requests("/files/").size(), 0u);
  EXPECT_EQ(Requests("/packs/").size(), release.packs.size());

  // Three damaged files far apart: one request for their ranges (nginx
  // answers multipart/byteranges), none for the loose files.
  const std::string damaged[] = {files[5].first, files[1000].first, files[1999].first};
  for (const std::string& path : damaged) Write(path, "bozuk");
  const size_t before = Requests("/packs/").size();
  ExpectRun(Run(url, {L"--onar"}), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  const std::vector<std::string> packs = Requests("/packs/");
  ASSERT_GT(packs.size(), before);
  EXPECT_LE(packs.size() - before, 3u);
  for (size_t i = before; i < packs.size(); ++i) EXPECT_NE(packs[i].find("\" 206 "), std::string::npos) << packs[i];
  EXPECT_EQ(Requests("/files/").size(), 0u);
}

}  // namespace
}  // namespace dl
