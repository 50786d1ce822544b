/*
 * Tests the delta route against the fault server. ServeWithIndex serves a file and its serialized
 * block index under "blocks/<path>.dlblok" next to the manifest, and TargetFor builds the
 * DeltaTarget with the ".part" beside the installed file. Each test puts an old copy in place,
 * runs DeltaWorthTrying, FetchByBlocks or RecoverSetAsidePart, and then checks the built file, the
 * progress counters, the ranges the server was asked for, what is left on disk and the logged
 * lines.
 */
#include "update/download/delta_fetch.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "base/files.h"
#include "crypto/sha256.h"
#include "delta/block_index.h"
#include "delta/test_pattern.h"
#include "net/http_client.h"
#include "update/download/block_index_fetch.h"
#include "update/download/download_test_fixture.h"
#include "update/download/part_record.h"

namespace dl {
namespace {

// 40000 bytes give 39 full blocks of 1024 bytes and a last block of 64 bytes (39 × 1024 = 39936).
constexpr size_t kSize = 40000;  // 40 blocks of 1 KiB

std::string IndexOf(const std::string& bytes) {
  // The block size is chosen the same way for every content, so a 40000-byte file gets the 1 KiB
  // blocks the tests rely on.
  return SerializeBlockIndex(IndexBytes(bytes, ChooseBlockSize(bytes.size())));
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::string Dump(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class DeltaFetchTest : public DownloadTest {
 protected:
  // Serves `content` with its index (or `servedIndex` in its place) and names
  // `namedIndex` (default: the true one) in the entry.
  ManifestFile ServeWithIndex(const std::string& path, const std::string& content,
                              const std::string* servedIndex = nullptr, const std::string* namedIndex = nullptr) {
    ManifestFile file = Serve(path, content);
    const std::string index = IndexOf(content);
    // servedIndex lets the server hand out other bytes than the manifest names; namedIndex sets
    // the size and digest the entry vouches for. Either one defaults to the true index of
    // `content`.
    const std::string& named = namedIndex != nullptr ? *namedIndex : index;
    file.blockIndexSize = static_cast<int64_t>(named.size());
    file.blockIndexSha256 = Sha256Hex(named.data(), named.size());
    EXPECT_TRUE(
        FaultServerStore("/" + folder_ + "/blocks/" + path + ".dlblok", servedIndex != nullptr ? *servedIndex : index));
    return file;
  }

  DeltaTarget TargetFor(const ManifestFile& file, std::string_view items = "") const {
    DeltaTarget target;
    // The index URL is resolved against a manifest in the same folder, so it reaches the bytes
    // stored under "/<folder>/blocks/<path>.dlblok". recordPath stays empty, so no resume record
    // takes part unless a test sets one.
    target.fileUrl = ContentFileUrl(BaseUrl(items), file);
    target.indexUrl = BlockIndexUrl(FaultServerUrl("/" + folder_ + "/manifest.json"), file);
    target.finalPath = root_.Join(file.path);
    target.tempPath = target.finalPath + L".part";
    return target;
  }

  std::string ReadOr(const std::wstring& path) const {
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : "<missing>";
  }
  void Put(const std::wstring& path, const std::string& bytes) const {
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
  }

  HttpClient client_;
};

TEST_F(DeltaFetchTest, BuildsTheNewFileFromTheOldCopyAndFetchedRanges) {
  const std::string old = Pattern(kSize, 7);
  struct Row {
    const char* name;
    std::string oldCopy;
    std::string newFile;
    bool oldIsPart;          // the old copy is an unfinished ".part", no file installed
    uint64_t mostFetched;    // the changed bytes rounded out to whole blocks
    const char* items = "";  // the server's faults
  };
  // mostFetched bounds the fetched bytes by whole blocks. Cutting the old copy to 20000 bytes
  // leaves block 19 short, so blocks 19 to 39 (40000 - 19456 = 20544 bytes) come from the server,
  // within 20000 + 1024. With the ranges joined, everything from block 9 to block 29 comes: 21
  // blocks, within 23 × 1024.
  const std::vector<Row> rows = {
      {"blocks changed in place", old, Changed(Changed(old, 10000, 100), 30500, 10), false, 3 * 1024},
      {"bytes inserted near the start", old, old.substr(0, 100) + Pattern(300, 8) + old.substr(100), false, 2 * 1024},
      {"bytes appended", old, old + Pattern(5000, 9), false, 5000 + 2 * 1024},
      {"old copy cut short", old.substr(0, 20000), old, false, 20000 + 1024},
      {"unfinished download as old copy", old.substr(0, 25000), old, true, 15000 + 1024},
      {"old copy moved by a few bytes", Pattern(13, 10) + old, old, false, 1024},
      // The bytes between the asked ranges come too: they count as fetched.
      {"blocks changed in place, the ranges joined by the server", old, Changed(Changed(old, 10000, 100), 30500, 10),
       false, 23 * 1024, "rangejoin"},
      // A part sent twice is written twice but fetched once.
      {"blocks changed in place, a part repeated by the server", old, Changed(Changed(old, 10000, 100), 30500, 10),
       false, 3 * 1024, "rangetwice"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = "d" + std::to_string(++n) + ".pak";
    const ManifestFile file = ServeWithIndex(path, row.newFile);
    const DeltaTarget target = TargetFor(file, row.items);
    Put(row.oldIsPart ? target.tempPath : target.finalPath, row.oldCopy);
    ASSERT_TRUE(DeltaWorthTrying(file, target));
    // Total starts at the new file's size, so once the reused bytes are taken off it, only the
    // fetched bytes remain in it.
    progress_.downloadBytesDone = 0;
    progress_.downloadBytesTotal = row.newFile.size();

    uint64_t bytes = 0;
    ASSERT_TRUE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
    EXPECT_TRUE(ReadOr(target.tempPath) == row.newFile);
    EXPECT_LE(bytes, row.mostFetched);
    EXPECT_EQ(progress_.downloadBytesDone.load(), bytes) << "progress counts fetched bytes only";
    // What was reused no longer counts as still to download.
    EXPECT_EQ(progress_.downloadBytesTotal.load(), bytes);
    // When the old copy was the ".part", nothing is installed, and the set-aside copy is deleted
    // once the new file checks out.
    if (row.oldIsPart) {
      EXPECT_FALSE(StatFile(target.finalPath).exists);
      EXPECT_FALSE(StatFile(target.tempPath + L".eski").exists) << "the old part is gone once the new file is whole";
    } else {
      EXPECT_TRUE(ReadOr(target.finalPath) == row.oldCopy) << "the installed file stays until it is replaced";
    }
  }
  const std::vector<std::string> lines = Logged();
  EXPECT_TRUE(Contains(lines, "  fark: d1.pak — ")) << Dump(lines);
  EXPECT_TRUE(Contains(lines, " yeniden kullanıldı, ")) << Dump(lines);
}

// Whatever goes wrong, the route leaves nothing behind and says why: the
// caller then fetches the whole file.
TEST_F(DeltaFetchTest, GivesUpCleanlyWhenTheServerOrTheIndexCannotBeTrusted) {
  const std::string old = Pattern(kSize, 21);
  const std::string fresh = Changed(Changed(old, 2000, 50), 35000, 50);
  const std::string otherIndex = IndexOf(Pattern(kSize, 22));
  // This index names blocks of the old copy, so every block is found and nothing is fetched. The
  // rebuilt file is then the old one, whose digest is not the manifest's file's.
  const std::string oldIndex = IndexOf(old);  // names blocks the old copy has: all "found"
  const std::string garbage = "kein Index, nur Text";
  struct Row {
    const char* name;
    const char* items;               // faults on the content file
    const std::string* servedIndex;  // in place of the true index
    const std::string* namedIndex;   // the manifest's index, when not the true one
    bool oldIsPart;
    const char* reason;  // part of the logged reason
  };
  const std::vector<Row> rows = {
      {"server ignores ranges", "norange", nullptr, nullptr, false, "yok saydı"},
      {"server ignores ranges, part as old copy", "norange", nullptr, nullptr, true, "yok saydı"},
      {"range answer cut short", "short=100", nullptr, nullptr, false, "yarıda kesildi"},
      {"range answer shorter than asked", "rangecut=10", nullptr, nullptr, false, "hepsini getirmedi"},
      {"range that starts elsewhere", "badrange", nullptr, nullptr, false, "hepsini getirmedi"},
      {"wrong bytes in the ranges", "rangeflip", nullptr, nullptr, false, "SHA-256 tutmadı"},
      {"index that differs from the manifest", "", &otherIndex, nullptr, false, "manifestle tutmuyor"},
      {"index that is no index", "", &garbage, &garbage, false, "tanınmadı — REDDEDİLDİ"},
      {"hostile index with the manifest's digest", "", &oldIndex, &oldIndex, false, "SHA-256 tutmadı"},
      {"content file missing", "status=404", nullptr, nullptr, false, "404"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = "g" + std::to_string(++n) + ".pak";
    const ManifestFile file = ServeWithIndex(path, fresh, row.servedIndex, row.namedIndex);
    const DeltaTarget target = TargetFor(file, row.items);
    const std::wstring oldPath = row.oldIsPart ? target.tempPath : target.finalPath;
    Put(oldPath, old);
    progress_.downloadBytesDone = 0;
    progress_.downloadBytesTotal = fresh.size();

    // A value the route must not touch when it gives up.
    uint64_t bytes = 77;
    EXPECT_FALSE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
    EXPECT_EQ(bytes, 77u);
    EXPECT_EQ(progress_.downloadBytesDone.load(), 0u);
    EXPECT_EQ(progress_.downloadBytesTotal.load(), fresh.size());
    EXPECT_TRUE(ReadOr(oldPath) == old) << "the old copy is kept as it was";
    // When the old copy was the ".part", that name holds the restored old copy after giving up, so
    // only its bytes are checked.
    if (!row.oldIsPart) {
      EXPECT_FALSE(StatFile(target.tempPath).exists);
    }
    EXPECT_FALSE(StatFile(target.tempPath + L".eski").exists);
  }
  const std::vector<std::string> lines = Logged();
  n = 0;
  for (const Row& row : rows) {
    const std::string path = "g" + std::to_string(++n) + ".pak";
    bool found = false;
    for (const std::string& line : lines)
      found = found || (line.rfind("  fark: " + path + " — ", 0) == 0 && line.find(row.reason) != std::string::npos &&
                        line.find("; bütün dosya indirilecek") != std::string::npos);
    EXPECT_TRUE(found) << row.name << ": no line with \"" << row.reason << "\" in:\n" << Dump(lines);
  }
}

// A block right after a found one is taken on its rolling sum alone. Two
// different blocks can share that sum (a Thue-Morse pair does for any odd
// multiplier); the digest of the whole rebuilt file still refuses the result.
TEST_F(DeltaFetchTest, ANeighbourThatOnlySharesTheRollingSumFailsTheFinalDigest) {
  const size_t block = ChooseBlockSize(kSize);
  ASSERT_EQ(block, 1024u) << "a Thue-Morse pair of 1024 bytes shares the 64-bit rolling sum";
  // Letter i of one block is 'A' plus the parity of the bits set in i, and the other block takes
  // the opposite letter. The two ASSERTs that follow make sure the pair does share the weak sum
  // but not the strong digest, so the test reaches the case it describes.
  std::string pair[2] = {std::string(block, 'A'), std::string(block, 'A')};
  for (size_t i = 0; i < block; ++i) {
    const int bit = std::popcount(i) & 1;
    pair[0][i] = static_cast<char>('A' + bit);
    pair[1][i] = static_cast<char>('A' + 1 - bit);
  }
  std::string old = Pattern(kSize, 31);
  std::string fresh = old;
  old.replace(5 * block, block, pair[0]);
  // Only block 5 differs between the old copy and the new file; the blocks around it are found, so
  // block 5 is taken on its rolling sum and the wrong bytes enter the rebuilt file.
  fresh.replace(5 * block, block, pair[1]);
  const BlockIndex oldIndex = IndexBytes(old, static_cast<uint32_t>(block));
  const BlockIndex freshIndex = IndexBytes(fresh, static_cast<uint32_t>(block));
  ASSERT_EQ(oldIndex.blocks[5].weak, freshIndex.blocks[5].weak);
  ASSERT_NE(oldIndex.blocks[5].strong, freshIndex.blocks[5].strong);

  const ManifestFile file = ServeWithIndex("tm.pak", fresh);
  const DeltaTarget target = TargetFor(file);
  Put(target.finalPath, old);
  uint64_t bytes = 77;
  EXPECT_FALSE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  EXPECT_TRUE(ReadOr(target.finalPath) == old);
  EXPECT_FALSE(StatFile(target.tempPath).exists);
  EXPECT_TRUE(Contains(Logged(), "  fark: tm.pak — SHA-256 tutmadı")) << Dump(Logged());
}

// A server that serves one range at a time answers a list with the whole
// file; the ranges are then asked for one by one.
TEST_F(DeltaFetchTest, AsksRangeByRangeWhenTheServerServesOneAtATime) {
  const std::string old = Pattern(kSize, 31);
  // Changes fall in blocks 0, 19 and 38 (39000 / 1024 is 38 and a bit), three ranges that do not
  // touch. The one list request is refused, then each range is asked for on its own: 1 + 3 = 4
  // requests.
  const std::string fresh = Changed(Changed(Changed(old, 1000, 10), 20000, 10), 39000, 10);
  const ManifestFile file = ServeWithIndex("one.pak", fresh);
  const DeltaTarget target = TargetFor(file, "singlerange");
  Put(target.finalPath, old);
  uint64_t bytes = 0;
  ASSERT_TRUE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  EXPECT_TRUE(ReadOr(target.tempPath) == fresh);
  EXPECT_EQ(Requests(file, "singlerange"), 4) << "the refused list, then one request per range";
}

TEST_F(DeltaFetchTest, SendsTheMissingRangesAsOneList) {
  const std::string old = Pattern(kSize, 41);
  const std::string fresh = Changed(Changed(old, 3000, 10), 33000, 10);
  const ManifestFile file = ServeWithIndex("list.pak", fresh);
  const DeltaTarget target = TargetFor(file);
  Put(target.finalPath, old);
  uint64_t bytes = 0;
  ASSERT_TRUE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  ASSERT_EQ(Requests(file), 1);
  std::string head, body, range;
  ASSERT_TRUE(FaultServerRequest(BasePath() + "list.pak", 1, head, body));
  ASSERT_TRUE(FindHeader(head, "Range", range)) << head;
  // Changes at 3000 and 33000 fall in blocks 2 (2048-3071) and 32 (32768-33791), so one request
  // lists both and 2 × 1024 = 2048 bytes are fetched.
  EXPECT_EQ(range, "bytes=2048-3071,32768-33791");
  EXPECT_EQ(bytes, 2048u);
}

TEST_F(DeltaFetchTest, AnIndexLargerThanAnyIndexOfTheFileIsNotEvenFetched) {
  const std::string old = Pattern(kSize, 61);
  ManifestFile file = ServeWithIndex("big.pak", Changed(old, 100, 10));
  // 40000 bytes need at most 40 blocks of 1 KiB, so 24 + 40 × 24 = 984 bytes is the largest index
  // accepted; 985 is refused before any request, for the index or for the content.
  file.blockIndexSize = 24 + 40 * 24 + 1;  // one byte more than 1 KiB blocks need
  const DeltaTarget target = TargetFor(file);
  Put(target.finalPath, old);
  uint64_t bytes = 0;
  EXPECT_FALSE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  EXPECT_EQ(FaultServerRequestCount("/" + folder_ + "/blocks/big.pak.dlblok"), 0);
  EXPECT_EQ(Requests(file), 0);
  const std::vector<std::string> lines = Logged();
  EXPECT_TRUE(Contains(lines, "  fark: big.pak — blok dizini bu dosya için fazla büyük — REDDEDİLDİ")) << Dump(lines);
}

TEST_F(DeltaFetchTest, WorthTryingOnlyWithAnIndexAndAnOldCopyNoResumeHolds) {
  const std::string content = Pattern(5000, 51);
  struct Row {
    const char* name;
    bool index;
    const char* installed;  // nullptr: none
    const char* part;       // nullptr: none
    bool record;            // a resume record for this content
    bool worth;
  };
  const Row rows[] = {
      {"no index", false, "old", nullptr, false, false},
      {"nothing installed", true, nullptr, nullptr, false, false},
      {"empty installed file", true, "", nullptr, false, false},
      {"installed file", true, "old", nullptr, false, true},
      {"installed file and a stale part", true, "old", "part", false, true},
      {"part without a record", true, nullptr, "part", false, true},
      {"part the resume continues", true, nullptr, "part", true, false},
      {"installed file, part the resume continues", true, "old", "part", true, false},
      {"record but no part", true, "old", nullptr, true, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ManifestFile file = EntryFor("w" + std::to_string(++n) + ".pak", content);
    if (row.index) {
      // A made-up size and digest: DeltaWorthTrying only looks at the size, and nothing is
      // fetched.
      file.blockIndexSize = 100;
      file.blockIndexSha256 = std::string(64, 'a');
    }
    DeltaTarget target = TargetFor(file);
    // A separate record per row, so a record saved for one row cannot answer for the next.
    target.recordPath = root_.Join("kayit" + std::to_string(n));
    if (row.installed != nullptr) Put(target.finalPath, row.installed);
    if (row.part != nullptr) Put(target.tempPath, row.part);
    if (row.record) {
      ASSERT_TRUE(SavePartRecord(target.recordPath, {file.path, file.sha256, file.size, "\"v\""}));
    }
    EXPECT_EQ(DeltaWorthTrying(file, target), row.worth);
  }
}

// A run killed mid-route leaves the old ".part" aside and the new file half
// built in its name: the kept bytes are worth more than the half-built file.
TEST_F(DeltaFetchTest, ASetAsidePartLeftByAKilledRunGoesBackOrGoes) {
  const std::string content = Pattern(5000, 61);
  struct Row {
    const char* name;
    const char* part;       // nullptr: none
    const char* aside;      // nullptr: none
    const char* recordFor;  // the content a resume record names; nullptr: no record
    const char* partAfter;
  };
  const Row rows[] = {
      {"aside only: back to its name", nullptr, "old part", nullptr, "old part"},
      {"the half-built new file in its name: aside back over it", "half built", "old part", nullptr, "old part"},
      {"a part the resume continues took the name: aside deleted", "resumable", "old part", "this", "resumable"},
      {"a record for other content: aside back", "half built", "old part", "other", "old part"},
      {"nothing aside: nothing changes", "part", nullptr, nullptr, "part"},
      {"nothing at all", nullptr, nullptr, nullptr, "<missing>"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ManifestFile file = EntryFor("k" + std::to_string(++n) + ".pak", content);
    DeltaTarget target = TargetFor(file);
    target.recordPath = root_.Join("kayit-k" + std::to_string(n));
    if (row.part != nullptr) Put(target.tempPath, row.part);
    if (row.aside != nullptr) Put(target.tempPath + L".eski", row.aside);
    if (row.recordFor != nullptr) {
      // "this" writes a record for the entry's own digest, so a ".part" with content counts as
      // resumable. Any other record gets a digest of 'b's, which differs from the file's, so it
      // vouches for nothing.
      const std::string sha256 = std::string(row.recordFor) == "this" ? file.sha256 : std::string(64, 'b');
      ASSERT_TRUE(SavePartRecord(target.recordPath, {file.path, sha256, file.size, "\"v\""}));
    }
    RecoverSetAsidePart(file, target);
    EXPECT_EQ(ReadOr(target.tempPath), row.partAfter);
    // In every row the ".eski" name is gone afterwards: moved back or deleted.
    EXPECT_FALSE(StatFile(target.tempPath + L".eski").exists);
  }
}

// A resume record that vouched for nothing the route could use (its ".part"
// empty) must not outlive the route building in that name: a killed run would
// leave it vouching for half-built bytes.
TEST_F(DeltaFetchTest, TheRouteDeletesAStaleRecordWhenItBuildsInTheDownloadsName) {
  const std::string old = Pattern(kSize, 81);
  const ManifestFile file = ServeWithIndex("kayitli.pak", Changed(old, 5000, 10));
  DeltaTarget target = TargetFor(file);
  target.recordPath = root_.Join("kayit-route");
  Put(target.finalPath, old);
  // An empty ".part" with a record for this content: the record vouches for no bytes, so the
  // installed file is the old copy and the route builds in the ".part" name.
  Put(target.tempPath, "");
  ASSERT_TRUE(SavePartRecord(target.recordPath, {file.path, file.sha256, file.size, "\"v\""}));
  ASSERT_TRUE(DeltaWorthTrying(file, target));
  uint64_t bytes = 0;
  ASSERT_TRUE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  EXPECT_FALSE(StatFile(target.recordPath).exists);
}

// Where the old ".part" cannot be set aside, the route leaves it as it was.
TEST_F(DeltaFetchTest, AnOldPartThatCannotBeSetAsideStaysAsItWas) {
  const std::string old = Pattern(kSize, 71);
  const ManifestFile file = ServeWithIndex("aside.pak", Changed(old, 5000, 10));
  const DeltaTarget target = TargetFor(file);
  Put(target.tempPath, old);
  // A folder under the set-aside name makes the move of the ".part" fail before anything else is
  // touched.
  ASSERT_TRUE(CreateDirectories(target.tempPath + L".eski"));  // the name is taken by a folder
  ASSERT_TRUE(DeltaWorthTrying(file, target));
  uint64_t bytes = 0;
  EXPECT_FALSE(FetchByBlocks(client_, file, target, progress_, cancel_, &log_, bytes));
  EXPECT_TRUE(ReadOr(target.tempPath) == old);
  const std::vector<std::string> lines = Logged();
  EXPECT_TRUE(Contains(lines, "yarım indirme kenara alınamadı; bütün dosya indirilecek")) << Dump(lines);
}

}  // namespace
}  // namespace dl
