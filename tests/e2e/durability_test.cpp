// The hash cache vouches for a downloaded file only once its contents are known
// to be on disk: after a power cut a file can come back with its size and time
// but zeroes inside, and a cache entry would hide that from every later check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

// The game and `count` small files spread over `folders` folders.
std::vector<ContentFile> ManyFiles(int count, int folders) {
  std::vector<ContentFile> files = {{"Duskmere.exe", "MZ oyun istemcisi"}};
  for (int i = 0; i < count; ++i)
    files.push_back({FormatNarrow("data/k%02d/dosya%03d.bin", i % folders, i), FaultServerPattern(100 + i)});
  return files;
}

TEST_F(SilentLauncherTest, AFewFreshFilesAreFlushedAndTrustedAtTheNextStart) {
  const PublishedRelease release = Publish(GameFiles());
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "3"}});
  const LauncherRun again = Run(release.Url());
  ExpectRun(again, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "0"}});
  ExpectInstalled(release);
}

// Seventy-one files in a few folders: a flush per file would cost more than one
// hash at the next start, so the next start hashes them once and then trusts them.
TEST_F(SilentLauncherTest, ManyFreshFilesNotFlushedAreHashedOnceAtTheNextStart) {
  const PublishedRelease release = Publish(ManyFiles(70, 4));
  const LauncherRun first = Run(release.Url());
  ExpectRun(first, 0, {{"sonuc", "Tamam"}, {"indirilen", "71"}});
  EXPECT_TRUE(first.Logged("Yeni indirilen 71 dosya bir sonraki açılışta bir kez denetlenecek.")) << Describe(first);
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "71"}});
  ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "0"}});
  ExpectInstalled(release);
}

}  // namespace
}  // namespace dl
