/*
 * Tests of ScanInstallation through the ScanTest fixture. Each test lists entries with List or
 * Install, writes or alters files under the temporary root, runs Scan, and checks toFetch, the
 * counters, the progress figures and what the cache then vouches for. The fixture's cache lives
 * through a whole test, so later scans in one test see the digests stored by earlier ones. The
 * progress figures checked after each scan cover that scan alone.
 */
#include "update/local/scan.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/files.h"
#include "update/local/scan_test_fixture.h"

namespace dl {
namespace {

using Indices = std::vector<uint32_t>;

TEST_F(ScanTest, UnchangedInstallationWithACompleteCacheReadsNothing) {
  Install("Duskmere.exe", std::string(3000000, 'e'));
  Install("Data/Harita.pak", "harita");
  // An empty file with a non-ASCII name is still hashed and cached, and it adds a file but no
  // bytes to the progress.
  Install("Data/Boş.dat", "");
  Install("Option.ini", "[ViewPort]\r\nWidth=1024\r\n", /*once=*/true);

  // The first scan has no cache: every file but the "once" one is read.
  ScanResult first = Scan();
  EXPECT_FALSE(first.cancelled);
  EXPECT_EQ(first.toFetch, Indices{});
  EXPECT_EQ(first.rehashedCount, 3u);
  EXPECT_EQ(first.preservedCount, 1u);
  EXPECT_EQ(progress_.scanFilesTotal.load(), 3);
  EXPECT_EQ(progress_.scanFilesDone.load(), 3);
  // These are the 3000000 bytes of the executable plus the 6 bytes of "harita"; the empty file
  // adds nothing.
  EXPECT_EQ(progress_.scanBytesTotal.load(), 3000000u + 6u);
  EXPECT_EQ(progress_.scanBytesDone.load(), 3000000u + 6u);
  std::string digest;
  EXPECT_TRUE(Cached("Duskmere.exe", &digest));
  EXPECT_EQ(digest, DigestOf(std::string(3000000, 'e')));
  EXPECT_TRUE(Cached("Data/Boş.dat"));
  EXPECT_FALSE(Cached("Option.ini")) << "a preserved file is never hashed";

  // Now the cache vouches for every file.
  ScanResult second = Scan();
  EXPECT_FALSE(second.cancelled);
  EXPECT_EQ(second.toFetch, Indices{});
  EXPECT_EQ(second.rehashedCount, 0u);
  EXPECT_EQ(second.preservedCount, 1u);
  // Nothing is handed to hashing, so every total of this scan stays at zero.
  EXPECT_EQ(progress_.scanFilesTotal.load(), 0);
  EXPECT_EQ(progress_.scanFilesDone.load(), 0);
  EXPECT_EQ(progress_.scanBytesTotal.load(), 0u);
  EXPECT_EQ(progress_.scanBytesDone.load(), 0u);
}

TEST_F(ScanTest, TheCacheIsTrustedOnSizeAndTimeAndARepairRunReadsEveryRightSizedFile) {
  const uint32_t good = Install("Data/A.pak", "aaaa");
  const uint32_t damaged = List("Data/B.pak", "bbbb");
  Write("Data/B.pak", "BBBB");
  const uint32_t shortFile = List("Data/C.pak", "cccc");
  Write("Data/C.pak", "ccc");
  Install("Option.ini", "x", /*once=*/true);

  // A cache that lies about A and B: their size and time, the wrong digests.
  const struct {
    const char* path;
    const char* claimed;
  } lies[] = {{"Data/A.pak", "zzzz"}, {"Data/B.pak", "bbbb"}};
  for (const auto& lie : lies) {
    const FileStat stat = StatFile(temp_.Join(lie.path));
    cache_.Store(lie.path, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite),
                 DigestOf(lie.claimed));
  }

  ScanResult normal = Scan();
  EXPECT_EQ(normal.rehashedCount, 0u);
  // C fails on size, so it is decided by metadata and comes first. A is sound, but its cached
  // digest differs from the manifest's, so it follows in the digest group. Damaged B passes
  // because its lie matches the manifest.
  EXPECT_EQ(normal.toFetch, (Indices{shortFile, good})) << "the cached digests are believed";

  options_.repair = true;
  ScanResult repair = Scan();
  EXPECT_FALSE(repair.cancelled);
  EXPECT_EQ(repair.rehashedCount, 2u);
  EXPECT_EQ(progress_.scanFilesTotal.load(), 2) << "the short file and the once file are not read";
  // This is 4 bytes each of A and B.
  EXPECT_EQ(progress_.scanBytesTotal.load(), 8u);
  EXPECT_EQ(repair.toFetch, (Indices{shortFile, damaged}));
  EXPECT_EQ(repair.preservedCount, 1u);

  std::string digest;
  ASSERT_TRUE(Cached("Data/A.pak", &digest));
  EXPECT_EQ(digest, DigestOf("aaaa")) << "repair refreshes the cache";
  ASSERT_TRUE(Cached("Data/B.pak", &digest));
  EXPECT_EQ(digest, DigestOf("BBBB"));
  EXPECT_FALSE(Cached("Data/C.pak"));

  // Afterwards an ordinary run sees the truth without reading.
  options_.repair = false;
  ScanResult after = Scan();
  EXPECT_EQ(after.rehashedCount, 0u);
  // B's cache entry now holds the digest of "BBBB", which differs from the manifest's, so B is
  // fetched on the cache's word alone.
  EXPECT_EQ(after.toFetch, (Indices{shortFile, damaged}));
}

TEST_F(ScanTest, MetadataDecidesWithoutReading) {
  struct Row {
    const char* path;
    const char* release;  // content the manifest lists
    const char* local;    // content on disk; null = nothing there
    bool folder;          // a folder where the file should be
    bool once;
    bool fetched;
    bool hashed;
  };
  // Only entries whose size matches reach hashing: right, same-size-other-bytes and empty. A
  // "once" entry is fetched only when no plain file stands at its path.
  const Row rows[] = {
      {"right.pak", "12345", "12345", false, false, false, true},
      {"one-byte-short.pak", "12345", "1234", false, false, true, false},
      {"one-byte-long.pak", "12345", "123456", false, false, true, false},
      {"same-size-other-bytes.pak", "12345", "12346", false, false, true, true},
      {"missing.pak", "12345", nullptr, false, false, true, false},
      {"folder.pak", "12345", nullptr, true, false, true, false},
      {"empty.pak", "", "", false, false, false, true},
      {"once-differs.ini", "release", "player's own settings", false, true, false, false},
      {"once-same.ini", "release", "release", false, true, false, false},
      {"once-missing.ini", "release", nullptr, false, true, true, false},
      {"once-folder.ini", "release", nullptr, true, true, true, false},
  };
  for (const Row& row : rows) {
    List(row.path, row.release, row.once);
    if (row.local != nullptr) Write(row.path, row.local);
    if (row.folder) {
      ASSERT_TRUE(CreateDirectories(temp_.Join(row.path)));
      Write(std::string(row.path) + "/inner.pak", "12345");
    }
  }

  const ScanResult result = Scan();
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.preservedCount, 2u);
  int hashed = 0;
  // Each row lists exactly one entry, so row i is manifest index i.
  for (uint32_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.path);
    EXPECT_EQ(Contains(result.toFetch, i), row.fetched);
    EXPECT_EQ(Cached(row.path), row.hashed);
    hashed += row.hashed ? 1 : 0;
  }
  EXPECT_EQ(result.rehashedCount, static_cast<uint32_t>(hashed));
  EXPECT_EQ(progress_.scanFilesTotal.load(), hashed);
  // These are right.pak and same-size-other-bytes.pak at 5 bytes each; empty.pak adds none.
  EXPECT_EQ(progress_.scanBytesTotal.load(), 5u * 2u);
}

TEST_F(ScanTest, MetadataDecisionsComeFirstThenDigestDecisionsEachInManifestOrder) {
  const uint32_t big = List("big.pak", std::string(2500000, 'a'));
  Write("big.pak", std::string(2500000, 'b'));
  const uint32_t missing = List("missing.pak", "x");
  Install("right.pak", "right");
  const uint32_t small = List("small.pak", "s");
  Write("small.pak", "S");
  const uint32_t shortFile = List("short.pak", "short");
  Write("short.pak", "shor");
  const uint32_t onceMissing = List("once.ini", "o", /*once=*/true);
  const uint32_t middle = List("middle.pak", std::string(1500000, 'm'));
  Write("middle.pak", std::string(1500000, 'n'));

  // The order of the result must not depend on how many threads hash or which of them finishes
  // first.
  for (int threads : {1, 2, 3, 16}) {
    SCOPED_TRACE(threads);
    options_.hashThreads = threads;
    options_.repair = true;  // read every time
    const ScanResult result = Scan();
    // missing, short and once.ini are decided by metadata and come first, even though big precedes
    // them in the manifest. big, small and middle follow in manifest order once their digests are
    // known.
    EXPECT_EQ(result.toFetch, (Indices{missing, shortFile, onceMissing, big, small, middle}));
    // big, right, small and middle are read; only right matches.
    EXPECT_EQ(result.rehashedCount, 4u);
  }
}

// A large installation has its metadata read by several threads in blocks; every
// entry must still get its own answer, whichever block and thread it fell in.
TEST_F(ScanTest, ALargeManifestGetsEveryEntrysOwnMetadata) {
  Indices expected;
  for (int i = 0; i < 1500; ++i) {
    // The names are spread over seven folders.
    const std::string name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".pak";
    const std::string content = std::to_string(i);
    // By i % 5: 0 is missing, 1 is one byte too long, 2 is a folder, and 3 and 4 are installed
    // intact, so 600 of the 1500 are hashed.
    switch (i % 5) {
      case 0:
        List(name, content);  // missing
        expected.push_back(static_cast<uint32_t>(i));
        break;
      case 1:
        List(name, content);
        Write(name, content + "+");  // wrong size
        expected.push_back(static_cast<uint32_t>(i));
        break;
      case 2:
        List(name, content);
        ASSERT_TRUE(CreateDirectories(temp_.Join(name)));
        expected.push_back(static_cast<uint32_t>(i));
        break;
      default: Install(name, content);
    }
  }
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    options_.hashThreads = threads;
    options_.repair = true;
    const ScanResult result = Scan();
    EXPECT_EQ(result.toFetch, expected);
    EXPECT_EQ(result.rehashedCount, 600u);
  }
}
TEST_F(ScanTest, TheLauncherEntryIsReportedWhateverItsState) {
  const std::string launcher = "Launcher.exe";
  struct Row {
    const char* name;
    std::wstring launcherPath;
    const char* listedAs;  // null = the manifest does not list it
    bool differs;
    int32_t index;
    bool fetched;
  };
  const std::wstring inside = temp_.Join("Launcher.exe");
  // When listed, Launcher.exe is the second entry, so its index is 1, and the key comparison
  // ignores letter case. A launcher path outside the root, the root itself or an empty path gives
  // -1 whatever the manifest lists.
  const Row rows[] = {
      {"correct", inside, "Launcher.exe", false, 1, false},
      {"other letter case", temp_.Join("LAUNCHER.exe"), "Launcher.exe", false, 1, false},
      {"differs", inside, "Launcher.exe", true, 1, true},
      {"not listed", inside, nullptr, false, -1, false},
      {"outside the root", temp_.Join("../Launcher.exe"), "Launcher.exe", false, -1, false},
      {"the root itself", temp_.path(), "Launcher.exe", false, -1, false},
      {"no launcher path", L"", "Launcher.exe", false, -1, false},
  };
  // The same files are rewritten from row to row, perhaps within one tick of
  // the file system's clock: read them every time rather than trust the cache.
  options_.repair = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh manifest restarts the indices at 0 for each row; the cache and the files carry over.
    manifest_ = Manifest{};
    Install("Duskmere.exe", "game");
    // "new" and "old" are both 3 bytes, so only the digest tells them apart.
    Write(launcher, row.differs ? "new" : "old");
    if (row.listedAs != nullptr) List(row.listedAs, "old");
    Install("Data/Z.pak", "z");
    options_.launcherPath = row.launcherPath;

    const ScanResult result = Scan();
    EXPECT_EQ(result.launcherIndex, row.index);
    // When the launcher is not listed, index 1 is Data/Z.pak, which is intact.
    EXPECT_EQ(Contains(result.toFetch, 1), row.fetched);
    EXPECT_EQ(result.toFetch.size(), row.fetched ? 1u : 0u);
  }
}

TEST_F(ScanTest, ACancelledScanSaysSoAndNothingElseCounts) {
  Install("a.pak", "a");
  List("missing.pak", "m");
  List("b.pak", "b");
  Write("b.pak", "B");
  // a.pak and b.pak pass the size check and go to hashing, which the flag stops before either is
  // done. missing.pak was already decided by metadata, yet the result reports only the
  // cancellation.
  cancel_ = true;

  const ScanResult result = Scan();
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.rehashedCount, 0u);
  EXPECT_EQ(progress_.scanFilesTotal.load(), 2);
  EXPECT_EQ(progress_.scanFilesDone.load(), 0);
  EXPECT_FALSE(Cached("a.pak"));

  // With nothing left to read the flag is not looked at: the answer is complete.
  cancel_ = false;
  // An uncancelled run stores the digests of a.pak and b.pak in the cache.
  Scan();
  cancel_ = true;
  const ScanResult cached = Scan();
  EXPECT_FALSE(cached.cancelled);
  // missing.pak is fetched by metadata, then b.pak because its cached digest differs from the
  // manifest's; a.pak's cached digest matches.
  EXPECT_EQ(cached.toFetch, (Indices{1, 2}));
}

}  // namespace
}  // namespace dl
