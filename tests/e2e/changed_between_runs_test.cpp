// A run that lost its connection in the middle of a large file keeps the bytes
// it received for the next run. When the file on the server changes before
// that next run, the kept bytes belong to something that is gone: the next
// run must end with the server's new file, verified, and never put the stale
// bytes in front of new ones.

#include <string>
#include <vector>

#include "base/directory_list.h"
#include "crypto/sha256.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

constexpr size_t kSize = 2u << 20;  // large enough to be continued (from 1 MiB on)
const char* const kPath = "veri/buyuk.pak";
// Every request for the file breaks off after a quarter of the file, so the
// first run fails its three attempts and keeps about three quarters.
const char* const kInterrupted = "reset,after=524288,on=.pak";

// The fault server's ETag for `content` (a digest of it).
std::string ServerETag(const std::string& content) {
  return "\"" + Sha256Hex(content.data(), content.size()).substr(0, 16) + "\"";
}

// What happens on the server between the interrupted run and the next.
enum class Change {
  NewRelease,          // manifest, signature and file replaced at the same address
  SameBytesNewETag,    // the file uploaded again unchanged: only its validator differs
  FileBeforeManifest,  // the file replaced while the manifest still names the old one
};

struct Row {
  const char* name;
  Change change;
  const char* firstExtra;   // fault items of the first run beside the interruption
  const char* secondItems;  // fault items of the second run ("" none)
  // The second run's first request: continues the kept bytes (Range and
  // If-Range) or asks for the whole file.
  bool secondContinues;
  std::string secondIfRange;  // its If-Range when it continues
  int secondExit;             // 1: the new file fails the old manifest's digest
};

class ChangedBetweenRunsTest : public SilentLauncherTest {
 protected:
  // Server path of the file as the launcher asks for it through `items`.
  static std::string FileRequestPath(const PublishedRelease& release, const std::string& items) {
    if (items.empty()) return release.FilePath(kPath);
    const std::string manifest = release.ManifestPath(items);
    return manifest.substr(0, manifest.rfind('/') + 1) + "files/" + kPath;
  }

  // The Range and If-Range of the n-th request for `path`; false when there is none.
  static bool RequestHeaders(const std::string& path, int n, std::string& range, std::string& ifRange) {
    std::string head, body;
    if (!FaultServerRequest(path, n, head, body)) return false;
    range.clear();
    ifRange.clear();
    FindHeader(head, "Range", range);
    FindHeader(head, "If-Range", ifRange);
    return true;
  }

  // Names in LauncherData/parts (the kept downloads' records), "." and ".." aside.
  int PartRecords() const {
    std::vector<DirectoryEntry> entries;
    if (ListDirectory(InRoot("LauncherData/parts"), false, entries) != 0) return 0;
    int named = 0;
    for (const DirectoryEntry& entry : entries) named += entry.name != L"." && entry.name != L".." ? 1 : 0;
    return named;
  }

  // Serves `from`'s manifest and signature at `at`'s address.
  static void StoreManifest(const PublishedRelease& from, const PublishedRelease& at) {
    ASSERT_TRUE(FaultServerStore(at.folder + "manifest.json", from.manifestText));
    ASSERT_TRUE(FaultServerStore(at.folder + "manifest.json.sig", from.signatureText));
  }
};

TEST_F(ChangedBetweenRunsTest, AFileChangedOnTheServerEndsWithItsNewBytesNotTheKeptOnes) {
  const std::string oldBytes = FaultServerPattern(kSize);
  // Changed near the start, inside what the first run keeps: the kept bytes
  // in front of the new file's rest would make neither file.
  std::string newBytes = oldBytes;
  for (size_t i = 1000; i < 5000; ++i) newBytes[i] = static_cast<char>(~newBytes[i]);
  ReleaseOptions options;
  options.launchExe = "";

  const Row rows[] = {
      // The record names the old file's digest: the kept bytes are dropped
      // before any request.
      {"a new release at the same address", Change::NewRelease, "", "", false, "", 0},
      // The server answers the continuation with 200 and the whole file.
      {"the same bytes under a new ETag", Change::SameBytesNewETag, ",etag=eski", "etag=yeni", true, "\"eski\"", 0},
      // The continuation gets the whole new file (200), which fails the old
      // manifest; the next attempts start from the first byte.
      {"the file replaced before its manifest", Change::FileBeforeManifest, "", "", true, ServerETag(oldBytes), 1},
      // A server that answers the range whatever If-Range says: the new file's
      // rest after the kept old bytes fails the digest, and the next attempt
      // starts from the first byte.
      {"the same, from a server that ignores If-Range", Change::FileBeforeManifest, "", "ifrangeoff", true,
       ServerETag(oldBytes), 1},
  };
  int rowNumber = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A root of its own for each row.
    root_ = temp_.Join(FormatNarrow("oyun%d", ++rowNumber));
    const PublishedRelease release = Publish({{kPath, oldBytes}}, options);

    const LauncherRun first = Run(release.Url(std::string(kInterrupted) + row.firstExtra));
    ExpectRun(first, 1, {{"sonuc", "Hata"}, {"basarisiz", "1"}});
    const uint64_t kept = StatFile(InRoot(std::string(kPath) + ".part")).size;
    ASSERT_GT(kept, 0u) << Describe(first);
    ASSERT_LT(kept, kSize) << Describe(first);
    ASSERT_EQ(PartRecords(), 1) << Describe(first);

    // The new release is made at an address of its own, then served at the old one.
    PublishedRelease next;
    if (row.change != Change::SameBytesNewETag) {
      next = Publish({{kPath, newBytes}}, options);
      ASSERT_TRUE(FaultServerStore(release.FilePath(kPath), newBytes));
    }
    if (row.change == Change::NewRelease) StoreManifest(next, release);

    const std::string secondPath = FileRequestPath(release, row.secondItems);
    const int64_t before = FaultServerRequestCount(secondPath);
    const LauncherRun second = Run(release.Url(row.secondItems));
    std::string range, ifRange;
    ASSERT_TRUE(RequestHeaders(secondPath, static_cast<int>(before) + 1, range, ifRange)) << Describe(second);
    if (row.secondContinues) {
      EXPECT_EQ(range, FormatNarrow("bytes=%llu-", static_cast<unsigned long long>(kept))) << Describe(second);
      EXPECT_EQ(ifRange, row.secondIfRange);
    } else {
      EXPECT_EQ(range, "") << Describe(second);
      EXPECT_EQ(ifRange, "");
    }
    // Nothing stale is left for a later run to continue.
    EXPECT_FALSE(Exists(std::string(kPath) + ".part")) << Describe(second);
    EXPECT_EQ(PartRecords(), 0) << Describe(second);

    if (row.secondExit == 0) {
      ExpectRun(second, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"bayt", std::to_string(kSize)}});
      // The one answer was taken as the whole file: no second attempt.
      EXPECT_EQ(FaultServerRequestCount(secondPath) - before, 1) << Describe(second);
      EXPECT_TRUE(Read(kPath) == (row.change == Change::SameBytesNewETag ? oldBytes : newBytes)) << Describe(second);
      continue;
    }
    ExpectRun(second, 1, {{"sonuc", "Hata"}, {"basarisiz", "1"}});
    EXPECT_TRUE(second.Logged("  deneme 1/")) << Describe(second);
    bool refused = false;
    for (const std::string& line : second.log) refused = refused || line.find("SHA-256 tutmadı") != std::string::npos;
    EXPECT_TRUE(refused) << Describe(second);
    // Every attempt after the first asked for the whole file.
    const int64_t requests = FaultServerRequestCount(secondPath) - before;
    EXPECT_GE(requests, 3) << Describe(second);
    for (int n = 2; n <= requests; ++n) {
      ASSERT_TRUE(RequestHeaders(secondPath, static_cast<int>(before) + n, range, ifRange));
      EXPECT_EQ(range, "") << "request " << n;
    }
    EXPECT_FALSE(Exists(kPath)) << "nothing was installed from a file that failed its digest";

    // The manifest follows the file: the next run installs it whole.
    StoreManifest(next, release);
    const int64_t third = FaultServerRequestCount(secondPath);
    const LauncherRun last = Run(release.Url(row.secondItems));
    ExpectRun(last, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"bayt", std::to_string(kSize)}});
    EXPECT_TRUE(Read(kPath) == newBytes) << Describe(last);
    ASSERT_TRUE(RequestHeaders(secondPath, static_cast<int>(third) + 1, range, ifRange));
    EXPECT_EQ(range, "");
  }
}

}  // namespace
}  // namespace dl
