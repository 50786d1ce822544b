// The silent launcher with mirrors of the patch server (Server.ini [Patch]
// Mirrors and the manifest's signed "mirrors" list): the manifest comes from
// the first server whose signed manifest is accepted, the files from any
// mirror, and a mirror that is down or serves wrong bytes only costs a
// failover to the next one, named in the log.

#include <string>
#include <vector>

#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

class MirrorsTest : public SilentLauncherTest {
 protected:
  // The release's folder on the fault server playing a mirror role (see the
  // server's header): "down", "wrong", "nofiles" or "ok". No comma in it, so
  // it stands in a Server.ini list as it is.
  static std::string Mirror(const PublishedRelease& release, const std::string& role) {
    return FaultServerUrl("/__fault/mirror=" + role + release.folder);
  }

  // Several files, so every mirror gets some of them to start with.
  static std::vector<ContentFile> ManyFiles() {
    std::vector<ContentFile> files;
    for (int i = 0; i < 8; ++i)
      files.push_back({FormatNarrow("veri/p%d.pak", i), FaultServerPattern(20000 + i * 1000)});
    return files;
  }

  void WriteMirrors(const std::vector<std::string>& mirrors) {
    std::string list;
    for (const std::string& mirror : mirrors) list += (list.empty() ? "" : ", ") + mirror;
    MakeFolder("");
    Write("Server.ini", "[Patch]\r\nMirrors=" + list + "\r\nDownloadThreads=4\r\n");
  }

  static int LinesWith(const LauncherRun& run, const std::vector<std::string>& parts) {
    int count = 0;
    for (const std::string& line : run.log) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      count += all ? 1 : 0;
    }
    return count;
  }
};

TEST_F(MirrorsTest, AMirrorThatIsDownAndOneWithWrongBytesOnlyCostAFailover) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish(ManyFiles(), options);
  const std::string down = Mirror(release, "down");
  const std::string wrong = Mirror(release, "wrong");
  WriteMirrors({down, wrong});

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"indirilen", "8"}});
  ExpectInstalled(release);
  // Each failed attempt names its server; the file then comes from another.
  EXPECT_GE(LinesWith(run, {"  deneme ", "sunucu 503", "(sunucu: " + down + "files/)"}), 1) << Describe(run);
  EXPECT_GE(LinesWith(run, {"  deneme ", "SHA-256 tutmadı", "(sunucu: " + wrong + "files/)"}), 1) << Describe(run);
  EXPECT_GE(LinesWith(run, {"  indirildi: veri/", "(sunucu: " + release.Url() + "files/)"}), 1) << Describe(run);
  EXPECT_EQ(LinesWith(run, {"  indirildi: veri/", "(sunucu: " + wrong}), 0) << Describe(run);
  EXPECT_EQ(LinesWith(run, {"  HATA: "}), 0) << Describe(run);
  // The first server's manifest was good: no mirror was asked for one.
  EXPECT_EQ(FaultServerRequestCount("/__fault/mirror=wrong" + release.folder + "manifest.json"), 0);
}

TEST_F(MirrorsTest, WithThePatchServerDownTheManifestAndFilesComeFromMirrors) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish(ManyFiles(), options);
  const std::string primary = Mirror(release, "down");
  const std::string wrong = Mirror(release, "wrong");
  const std::string ok = Mirror(release, "ok");
  WriteMirrors({wrong, ok});

  const LauncherRun run = Run(primary);
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"indirilen", "8"}});
  ExpectInstalled(release);
  EXPECT_EQ(LinesWith(run, {"Manifest kullanılamadı (sunucu: " + primary + "manifest.json): "}), 1) << Describe(run);
  // The mirror with wrong files still has the right, signed manifest.
  EXPECT_EQ(LinesWith(run, {"Manifest yansıdan alındı: " + wrong + "manifest.json"}), 1) << Describe(run);
  EXPECT_EQ(LinesWith(run, {"  indirildi: veri/", "(sunucu: " + wrong}), 0) << Describe(run);
  // The server that did not answer for the manifest gets files only as a last resort.
  EXPECT_EQ(FaultServerRequestCount("/__fault/mirror=down" + release.folder + "files/veri/p0.pak"), 0);
  EXPECT_EQ(LinesWith(run, {"  HATA: "}), 0) << Describe(run);
}

// A server whose manifest was refused (here its signature does not verify)
// serves no files: they would be of a release the launcher did not accept.
TEST_F(MirrorsTest, AServerWhoseManifestWasRefusedServesNoFiles) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish(ManyFiles(), options);
  const std::string refusedPath = "/__fault/id=e2e,flip,on=.json.sig" + release.folder;
  const std::string refused = FaultServerUrl(refusedPath);
  const std::string ok = Mirror(release, "ok");
  WriteMirrors({ok});

  const LauncherRun run = Run(refused);
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"indirilen", "8"}});
  ExpectInstalled(release);
  EXPECT_EQ(LinesWith(run, {"Manifest yansıdan alındı: " + ok + "manifest.json"}), 1) << Describe(run);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(FaultServerRequestCount(refusedPath + FormatNarrow("files/veri/p%d.pak", i)), 0) << i;
}

TEST_F(MirrorsTest, AFileNoMirrorServesRightFailsNamingTheLastServerAndNothingIsDeleted) {
  ReleaseOptions options;
  options.launchExe = "";
  options.deleteExtraneous = true;
  const PublishedRelease release = Publish({{"veri/a.pak", FaultServerPattern(30000)}}, options);
  const std::string primary = Mirror(release, "nofiles");
  const std::string wrong = Mirror(release, "wrong");
  WriteMirrors({wrong});
  Write("fazla.txt", "oyuncunun");

  const LauncherRun run = Run(primary);
  ExpectRun(run, 1, {{"sonuc", "Hata"}, {"basarisiz", "1"}});
  EXPECT_EQ(LinesWith(run, {"  HATA: veri/a.pak — ", "(sunucu: "}), 1) << Describe(run);
  // Both servers were tried: the missing file on one is no reason to give up on the other.
  EXPECT_GE(LinesWith(run, {"  deneme ", "(sunucu: " + primary + "files/)"}), 1) << Describe(run);
  EXPECT_GE(LinesWith(run, {"  deneme ", "SHA-256 tutmadı", "(sunucu: " + wrong + "files/)"}), 1) << Describe(run);
  EXPECT_FALSE(Exists("veri/a.pak"));
  EXPECT_EQ(Read("fazla.txt"), "oyuncunun");
}

TEST_F(MirrorsTest, TheSignedManifestsMirrorListServesFilesThePatchServerLacks) {
  ReleaseOptions options;
  options.launchExe = "";
  const std::vector<ContentFile> files = ManyFiles();
  const PublishedRelease copy = Publish(files, options);
  options.mirrors = {FaultServerUrl("/__fault/id=e2e,mirror=ok" + copy.folder)};
  std::vector<std::string> notServed;
  for (const auto& [path, bytes] : files) notServed.push_back(path);
  // The patch server has the manifest and no file at all.
  const PublishedRelease release = Publish(files, options, false, notServed);
  ASSERT_EQ(release.manifest.mirrors.size(), 1u);

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"indirilen", "8"}});
  ExpectInstalled(release);
  EXPECT_EQ(LinesWith(run, {"Manifestteki yansı: " + options.mirrors[0] + "files/"}), 1) << Describe(run);
}

// A server that knows nothing of mirrors, with Server.ini entries the launcher
// cannot use: the run is the plain one, the entries are named and left out.
TEST_F(MirrorsTest, EntriesThatAreNoHttpUrlsAreLeftOutWithALogLine) {
  const PublishedRelease release = Publish(GameFiles());
  WriteMirrors({"ftp://yansi.example/yama/", "yama/"});
  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  EXPECT_EQ(LinesWith(run, {"UYARI: yansı yok sayıldı (http ya da https adresi değil): ftp://yansi.example/yama/"}), 1)
      << Describe(run);
  EXPECT_EQ(LinesWith(run, {"UYARI: yansı yok sayıldı (http ya da https adresi değil): yama/"}), 1) << Describe(run);
  EXPECT_EQ(LinesWith(run, {"(sunucu: "}), 0) << Describe(run);
}

}  // namespace
}  // namespace dl
