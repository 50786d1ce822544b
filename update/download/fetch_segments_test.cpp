// A large file fetched in segments over several connections: which ranges are
// asked and where, what a server without ranges gets, what a broken or
// stopped fetch keeps for the next one, a wrong digest, and the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/download/fetch_verified.h"
#include "update/download/mirror_set.h"
#include "update/download/part_record.h"
#include "update/download/segmented_fetch.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 20000, 20000};
constexpr uint64_t kMiB = 1 << 20;
// Three segments of 16 MiB, 16 MiB and the odd rest over four connections.
constexpr uint64_t kSize = 40 * kMiB + 12345;
constexpr uint64_t kSegment = 16 * kMiB;

std::string Gen(uint64_t size) { return "gen=" + std::to_string(size); }

class FetchSegmentsTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    content_ = FaultServerPattern(kSize);
    file_ = EntryFor("veri/arsiv.pak", content_);
    limits_.connections = 4;
    limits_.recordPath = root_.Join("kayit");
  }

  SegmentedEnd Fetch(const std::string& baseUrl) {
    error_.clear();
    bytes_ = 0;
    return FetchSegmented(client_, baseUrl, file_, Part(), progress_, cancel_, &log_, limits_, error_, bytes_, &code_);
  }
  std::wstring Part() const { return root_.Join("arsiv.pak.part"); }

  void ExpectWholeFile() {
    std::string onDisk;
    ASSERT_TRUE(ReadWholeFile(Part(), onDisk));
    EXPECT_EQ(onDisk.size(), content_.size());
    EXPECT_TRUE(onDisk == content_);
    EXPECT_FALSE(StatFile(limits_.recordPath).exists);
    EXPECT_EQ(progress_.downloadBytesDone.load(), kSize);
  }

  // The Range headers of requests 1..n under `items`, sorted.
  std::vector<std::string> Ranges(const std::string& items) const {
    std::vector<std::string> ranges;
    for (int64_t n = 1; n <= Requests(file_, items); ++n) ranges.push_back(RangeOf(file_, static_cast<int>(n), items));
    std::sort(ranges.begin(), ranges.end());
    return ranges;
  }

  std::string content_;
  ManifestFile file_;
  FetchLimits limits_;
  HttpClient client_{kPatient, kPatient};
  std::wstring error_;
  uint64_t bytes_ = 0;
  uint32_t code_ = 0;
};

TEST(SegmentSizeTest, AFewSegmentsPerConnectionInWholeMiBAndNoneAboveOneGiB) {
  struct Row {
    uint64_t size;
    int32_t connections;
    uint64_t segment;
  };
  const Row rows[] = {
      {64 * kMiB, 4, 16 * kMiB},               // never below 16 MiB
      {3000ull * 1000 * 1000, 4, 179 * kMiB},  // 16 segments, rounded up to whole MiB
      {4608ull * kMiB + 7, 4, 289 * kMiB},     // past 4 GiB
      {40ull << 30, 4, 1ull << 30},            // no answer reaches 2 GiB
      {64 * kMiB, 0, 16 * kMiB},               // no connections count as one
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(SegmentSizeFor(row.size, row.connections), row.segment);
  }
}

TEST_F(FetchSegmentsTest, SeveralConnectionsTakeOneSegmentEach) {
  // A server that paces each connection (about 40 MB/s): one is not enough.
  const std::string items = Gen(kSize) + ",rate=40000000";
  ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
  EXPECT_GE(FaultServerMostBusy(BasePath(items) + EncodeUrlPath(file_.path)), 2);
  ExpectWholeFile();
  EXPECT_EQ(bytes_, kSize);
  const std::vector<std::string> expected = {"bytes=0-16777215", "bytes=16777216-33554431",
                                             "bytes=33554432-" + std::to_string(kSize - 1)};
  EXPECT_EQ(Ranges(items), expected);
  const std::vector<std::string> logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "  parçalı: veri/arsiv.pak — 3 parça (16,0 MB), 4 bağlantı");
}

TEST_F(FetchSegmentsTest, SegmentsSpreadOverTheMirrorsAndLeaveOneThatIsDown) {
  struct Row {
    const char* name;
    std::vector<std::string> mirrors;  // fault items of each mirror
    std::vector<int64_t> requests;     // per mirror
  };
  const Row rows[] = {
      // Segment i starts at mirror (turn + i) mod 2.
      {"two healthy", {"mirror=ok", "mirror=ok"}, {2, 1}},
      // Each segment of the second mirror fails over to the first one.
      {"one down", {"mirror=ok", "mirror=down"}, {3, 1}},
  };
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    progress_.downloadBytesDone = 0;
    std::vector<std::string> urls, items;
    for (size_t m = 0; m < r.mirrors.size(); ++m) {
      items.push_back(Gen(kSize) + ",id=" + std::to_string(row) + "-" + std::to_string(m) + "," + r.mirrors[m]);
      urls.push_back(BaseUrl(items.back()));
    }
    ++row;
    MirrorSet mirrors(urls);
    limits_.mirrors = &mirrors;
    ASSERT_EQ(Fetch("http://127.0.0.1:1/kullanilmaz/"), SegmentedEnd::Verified) << ToUtf8(error_);
    ExpectWholeFile();
    for (size_t m = 0; m < urls.size(); ++m) EXPECT_EQ(Requests(file_, items[m]), r.requests[m]) << m;
    DeleteFileAt(Part());
  }
}

TEST_F(FetchSegmentsTest, AServerWithoutRangesGivesTheWholeFileOnOneConnection) {
  // Large enough for the segmented route of an ordinary fetch.
  const uint64_t size = static_cast<uint64_t>(kSegmentedMinSize) + 5;
  content_ = FaultServerPattern(size);
  file_ = EntryFor("veri/arsiv.pak", content_);
  const std::string items = Gen(size) + ",norange";
  ASSERT_TRUE(
      FetchVerified(client_, BaseUrl(items), file_, Part(), progress_, cancel_, &log_, error_, bytes_, &code_, limits_))
      << ToUtf8(error_);
  std::string onDisk;
  ASSERT_TRUE(ReadWholeFile(Part(), onDisk));
  EXPECT_TRUE(onDisk == content_);
  EXPECT_EQ(progress_.downloadBytesDone.load(), size);
  // The first range request saw the whole answer and went no further.
  ASSERT_EQ(Requests(file_, items), 2);
  EXPECT_EQ(RangeOf(file_, 1, items), "bytes=0-16777215");
  EXPECT_EQ(RangeOf(file_, 2, items), "");
}

TEST_F(FetchSegmentsTest, ABrokenSegmentContinuesWhereItBroke) {
  // The first request breaks off after about 5 MB; every byte counts once.
  const std::string items = Gen(kSize) + ",reset,after=5000000,from=1,to=1";
  ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
  ExpectWholeFile();
  EXPECT_EQ(bytes_, kSize);
  ASSERT_EQ(Requests(file_, items), 4);
  std::set<uint64_t> starts;
  for (const std::string& range : Ranges(items)) starts.insert(std::stoull(range.substr(6)));
  EXPECT_EQ(starts.size(), 4u);
}

TEST_F(FetchSegmentsTest, AStoppedFetchKeepsFinishedAndPartialSegments) {
  // Every request breaks off after about 3 MB, then the server is down: the
  // fetch fails and the record names what each segment holds.
  const std::string broken = Gen(kSize) + ",reset,after=3000000,from=1,to=3,later=503";
  ASSERT_EQ(Fetch(BaseUrl(broken)), SegmentedEnd::Failed);
  EXPECT_EQ(ToUtf8(error_), "sunucu 503 döndü");
  EXPECT_EQ(progress_.downloadBytesDone.load(), 0u);
  PartRecord record;
  ASSERT_TRUE(LoadPartRecord(limits_.recordPath, record));
  EXPECT_EQ(record.segmentSize, kSegment);
  uint64_t kept = 0;
  for (const HeldRange& range : record.held) {
    EXPECT_EQ(range.start % kSegment, 0u);
    EXPECT_LE(range.count, 3000000u);
    kept += range.count;
  }
  EXPECT_GT(kept, 0u);

  // The next run asks only for the rest of each segment.
  const std::string items = Gen(kSize);
  ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
  ExpectWholeFile();
  EXPECT_EQ(bytes_, kSize - kept);
  for (const std::string& range : Ranges(items)) {
    const uint64_t start = std::stoull(range.substr(6));
    const auto held = std::find_if(record.held.begin(), record.held.end(),
                                   [&](const HeldRange& r) { return r.start == start - start % kSegment; });
    EXPECT_EQ(start % kSegment, held == record.held.end() ? 0 : held->count) << range;
  }
}

TEST_F(FetchSegmentsTest, AFinishedAndAHalfSegmentOfAKilledRunAreKept) {
  // What a killed run leaves: the first segment whole, half of the second.
  std::string left = content_.substr(0, kSegment + kSegment / 2);
  ASSERT_TRUE(WriteFileAtomic(Part(), left.data(), left.size()));
  PartRecord record{file_.path, file_.sha256, file_.size, "\"x\"", ""};
  record.segmentSize = kSegment;
  record.held = {{0, kSegment}, {kSegment, kSegment / 2}};
  ASSERT_TRUE(SavePartRecord(limits_.recordPath, record));
  const std::string items = Gen(kSize);
  ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
  ExpectWholeFile();
  EXPECT_EQ(bytes_, kSize - kSegment - kSegment / 2);
  const std::vector<std::string> expected = {"bytes=25165824-33554431", "bytes=33554432-" + std::to_string(kSize - 1)};
  EXPECT_EQ(Ranges(items), expected);
}

TEST_F(FetchSegmentsTest, BytesOfTheSingleAnswerRouteAreContinuedInSegments) {
  // A record of the single-answer route (or of a launcher from before segments).
  const std::string left = content_.substr(0, 20 * kMiB);
  ASSERT_TRUE(WriteFileAtomic(Part(), left.data(), left.size()));
  ASSERT_TRUE(SavePartRecord(limits_.recordPath, {file_.path, file_.sha256, file_.size, "\"x\"", ""}));
  const std::string items = Gen(kSize);
  ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
  ExpectWholeFile();
  EXPECT_EQ(bytes_, kSize - 20 * kMiB);
  const std::vector<std::string> expected = {"bytes=20971520-33554431", "bytes=33554432-" + std::to_string(kSize - 1)};
  EXPECT_EQ(Ranges(items), expected);
}

TEST_F(FetchSegmentsTest, AWrongDigestFetchesTheFileOnceMoreOrFails) {
  {
    SCOPED_TRACE("one wrong answer");
    const std::string items = Gen(kSize) + ",flip=1000,from=1,to=1";
    ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Verified) << ToUtf8(error_);
    ExpectWholeFile();
    EXPECT_EQ(bytes_, 2 * kSize);
    EXPECT_EQ(Requests(file_, items), 6);
  }
  {
    SCOPED_TRACE("always wrong");
    progress_.downloadBytesDone = 0;
    const std::string items = Gen(kSize) + ",flip=1000";
    ASSERT_EQ(Fetch(BaseUrl(items)), SegmentedEnd::Failed);
    EXPECT_EQ(ToUtf8(error_), "SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ");
    EXPECT_EQ(Requests(file_, items), 6);
    EXPECT_FALSE(StatFile(Part()).exists);
    EXPECT_FALSE(StatFile(limits_.recordPath).exists);
    EXPECT_EQ(progress_.downloadBytesDone.load(), 0u);
  }
  {
    SCOPED_TRACE("a mirror with wrong bytes");
    progress_.downloadBytesDone = 0;
    const std::string wrong = Gen(kSize) + ",mirror=wrong";
    const std::string good = Gen(kSize) + ",mirror=ok";
    MirrorSet mirrors({BaseUrl(wrong), BaseUrl(good)});
    limits_.mirrors = &mirrors;
    ASSERT_EQ(Fetch("http://127.0.0.1:1/kullanilmaz/"), SegmentedEnd::Verified) << ToUtf8(error_);
    ExpectWholeFile();
    // Spread twice (segments 0 and 2 at the first mirror), then each server
    // alone: the wrong one first, as the file's turn says.
    EXPECT_EQ(Requests(file_, wrong), 2 + 2 + 3);
    EXPECT_EQ(Requests(file_, good), 1 + 1 + 3);
  }
}

}  // namespace
}  // namespace dl
