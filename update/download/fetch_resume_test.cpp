// A download continued from the ".part" an earlier attempt or run left behind:
// which kept bytes are trusted (their record), what the server's answer does
// to them, and that the whole-file digest still decides.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/download/fetch_verified.h"
#include "update/download/part_record.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
constexpr size_t kSize = 300000;

// The fault server's ETag for `content`.
std::string ServerETag(const std::string& content) {
  return "\"" + Sha256Hex(content.data(), content.size()).substr(0, 16) + "\"";
}

class FetchResumeTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    ASSERT_FALSE(data_.path().empty());
    limits_.recordPath = data_.Join("parts/rec");
  }

  bool Fetch(const std::string& baseUrl, const ManifestFile& file) {
    error_.clear();
    return FetchVerified(client_, baseUrl, file, Part(file), progress_, cancel_, options_.log, error_, bytes_, &code_,
                         limits_);
  }
  std::wstring Part(const ManifestFile& file) const { return root_.Join(file.path + ".part"); }

  // What a killed run leaves: the first `kept` bytes (of `bytes`) and a record.
  void LeaveBehind(const ManifestFile& file, const std::string& bytes, size_t kept, const PartRecord& record) {
    ASSERT_TRUE(WriteFileAtomic(Part(file), bytes.data(), kept));
    if (!record.path.empty()) {
      ASSERT_TRUE(SavePartRecord(limits_.recordPath, record));
    }
  }

  // Fetches a file whose first answer under `items` ends after at most 120000
  // bytes, failing with `reason`: the second request continues the kept bytes.
  void ExpectContinuedAfter(const std::string& items, const std::string& reason) {
    const std::string content = FaultServerPattern(kSize);
    const ManifestFile file = EntryFor("oyun.pak", content);
    ASSERT_TRUE(Fetch(BaseUrl(items), file)) << ToUtf8(error_);
    std::string onDisk;
    ASSERT_TRUE(ReadWholeFile(Part(file), onDisk));
    EXPECT_TRUE(onDisk == content);
    EXPECT_EQ(Requests(file, items), 2);
    EXPECT_EQ(RangeOf(file, 1, items), "");
    const std::string range = RangeOf(file, 2, items);
    ASSERT_EQ(range.rfind("bytes=", 0), 0u) << range;
    const uint64_t kept = std::stoull(range.substr(6));
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, 120000u);
    EXPECT_EQ(bytes_, kSize - kept);
    EXPECT_EQ(progress_.downloadBytesDone.load(), kSize);
    EXPECT_FALSE(StatFile(limits_.recordPath).exists);
    const std::vector<std::string> logged = Logged();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("deneme 1/3 başarısız: oyun.pak — " + reason), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("saklandı"), std::string::npos) << logged[0];
  }

  TempFolder data_;
  FetchLimits limits_;
  HttpClient client_{kPatient, kPatient};
  std::wstring error_;
  uint64_t bytes_ = 0;
  uint32_t code_ = 0;
};

TEST(PartRecordTest, TextRoundTripsAndAnythingElseIsRefused) {
  const PartRecord record{"Veri/a b.pak", std::string(64, 'a'), 1234, "\"x-1\"", "http://yansi.example/oyun/"};
  PartRecord back;
  ASSERT_TRUE(ParsePartRecord(FormatPartRecord(record), back));
  EXPECT_EQ(back.path, record.path);
  EXPECT_EQ(back.sha256, record.sha256);
  EXPECT_EQ(back.size, record.size);
  EXPECT_EQ(back.validator, record.validator);
  EXPECT_EQ(back.server, record.server);
  const std::string sha(64, 'a');
  // A record written before the server was kept still reads, naming none.
  ASSERT_TRUE(ParsePartRecord("dm-part 1\npath a\nsha256 " + sha + "\nsize 1\nvalidator v\n", back));
  EXPECT_EQ(back.validator, "v");
  EXPECT_EQ(back.server, "");
  EXPECT_EQ(back.segmentSize, 0u);
  // A segmented download names its segment length and what each begun one holds.
  PartRecord segmented = record;
  segmented.size = 6000000000;
  segmented.segmentSize = 1ull << 30;
  segmented.held = {{0, 1ull << 30}, {5ull << 30, 123}};
  ASSERT_TRUE(ParsePartRecord(FormatPartRecord(segmented), back));
  EXPECT_EQ(back.size, segmented.size);
  EXPECT_EQ(back.segmentSize, segmented.segmentSize);
  ASSERT_EQ(back.held.size(), 2u);
  EXPECT_EQ(back.held[1].start, 5ull << 30);
  EXPECT_EQ(back.held[1].count, 123u);
  const char* const broken[] = {
      "",
      "dm-part 2\npath a\nsha256 x\nsize 1\nvalidator v\n",
      "dm-part 1\npath a\nsize 1\nvalidator v\n",
      "dm-part 1\npath a\nsha256 short\nsize 1\nvalidator v\n",
      "dm-part 1\npath a\nsha256 SHA\nsize -1\nvalidator v\n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator \n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator v\nextra 1\n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator v\nheld 0 1\n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator v\nsegment 0\n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator v\nsegment 1\nheld 0\n",
      "dm-part 1\npath a\nsha256 SHA\nsize 1\nvalidator v\nsegment 1\nheld 0 -1\n",
  };
  for (const char* text : broken) {
    std::string filled = text;
    const size_t at = filled.find("SHA");
    if (at != std::string::npos) filled.replace(at, 3, sha);
    SCOPED_TRACE(filled);
    EXPECT_FALSE(ParsePartRecord(filled, back));
  }
  // Different paths get different records; letter case does not (as Windows compares names).
  EXPECT_NE(PartRecordPath(L"D", "a.pak"), PartRecordPath(L"D", "b.pak"));
  EXPECT_EQ(PartRecordPath(L"D", "Veri/A.pak"), PartRecordPath(L"D", "veri/a.PAK"));
}

TEST_F(FetchResumeTest, ABrokenTransferIsContinuedByTheNextAttemptFromWhereItStopped) {
  ExpectContinuedAfter("gen=300000,reset,after=120000,to=1", "indirme yarıda kesildi");
}

// Fewer bytes than the file has, in an answer without Content-Length whose
// connection closed early, are not other content: they are continued too.
TEST_F(FetchResumeTest, AnAnswerWithoutLengthThatEndsEarlyIsContinued) {
  ExpectContinuedAfter("gen=300000,nolength,short=180000,to=1", "boyut tutmadı (120000 / 300000 bayt)");
}

TEST_F(FetchResumeTest, WhatAKilledRunLeftIsContinuedOnlyWhenItsRecordAndTheServerAgree) {
  const std::string content = FaultServerPattern(kSize);
  const std::string changed = content.substr(0, 100) + "X" + content.substr(101);
  constexpr size_t kKept = 200000;
  struct Row {
    const char* name;
    std::string served;     // what the server has now
    std::string partBytes;  // what the kept bytes are taken from
    bool record;            // a record was left
    std::string recordSha;  // the record's digest ("" = the file's)
    std::string validator;  // the record's validator ("" = the server's for `content`)
    int requests;
    std::vector<std::string> ranges;  // Range header of each request
    uint64_t received;
  };
  const std::string range = FormatNarrow("bytes=%zu-", kKept);
  const Row rows[] = {
      {"continued", content, content, true, "", "", 1, {range}, kSize - kKept},
      {"no record", content, content, false, "", "", 1, {""}, kSize},
      {"record of another release", content, content, true, std::string(64, 'e'), "", 1, {""}, kSize},
      // The server's file changed: If-Range fails and the whole file comes.
      {"changed on the server", content, content, true, "", "\"older\"", 1, {range}, kSize},
      // Kept bytes that were damaged on disk: the digest fails, and the file
      // is fetched once more from its first byte.
      {"damaged kept bytes", content, changed, true, "", "", 2, {range, ""}, kSize},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_ = UniqueServerFolder();
    ASSERT_TRUE(log_.Open(LogPath()));
    progress_.downloadBytesDone = 0;
    const ManifestFile file = Serve("oyun.pak", row.served);
    PartRecord record;
    if (row.record) {
      record = {file.path, row.recordSha.empty() ? file.sha256 : row.recordSha, file.size,
                row.validator.empty() ? ServerETag(row.served) : row.validator};
    }
    LeaveBehind(file, row.partBytes, kKept, record);

    ASSERT_TRUE(Fetch(BaseUrl(), file)) << ToUtf8(error_);
    std::string onDisk;
    ASSERT_TRUE(ReadWholeFile(Part(file), onDisk));
    EXPECT_TRUE(onDisk == row.served);
    EXPECT_EQ(Requests(file), row.requests);
    for (size_t i = 0; i < row.ranges.size(); ++i)
      EXPECT_EQ(RangeOf(file, static_cast<int>(i) + 1), row.ranges[i]) << i;
    EXPECT_EQ(bytes_, row.received);
    EXPECT_EQ(progress_.downloadBytesDone.load(), kSize);
    EXPECT_FALSE(StatFile(limits_.recordPath).exists);
    log_.Close();
  }
}

// An answer that says nothing of the kept bytes (here a refusal the server
// gives three times) leaves them: the next run continues them.
TEST_F(FetchResumeTest, AnAnswerThatDoesNotSpeakOfTheKeptBytesLeavesThem) {
  const std::string content = FaultServerPattern(kSize);
  const ManifestFile file = EntryFor("oyun.pak", content);
  constexpr size_t kKept = 200000;
  LeaveBehind(file, content, kKept, {file.path, file.sha256, file.size, ServerETag(content)});
  const std::string refusing = "gen=300000,status=403,to=3";
  EXPECT_FALSE(Fetch(BaseUrl(refusing), file));
  EXPECT_EQ(StatFile(Part(file)).size, kKept);
  EXPECT_TRUE(StatFile(limits_.recordPath).exists);

  ASSERT_TRUE(Fetch(BaseUrl(refusing), file)) << ToUtf8(error_);
  EXPECT_EQ(RangeOf(file, 4, refusing), FormatNarrow("bytes=%zu-", kKept));
  EXPECT_EQ(bytes_, kSize - kKept);
  std::string onDisk;
  ASSERT_TRUE(ReadWholeFile(Part(file), onDisk));
  EXPECT_TRUE(onDisk == content);
}

// A server that sends more than the file's size sends another file: nothing
// of it is kept for a next attempt.
TEST_F(FetchResumeTest, BytesBeyondTheFilesSizeAreNotKept) {
  const ManifestFile file = EntryFor("oyun.pak", FaultServerPattern(kSize));
  EXPECT_FALSE(Fetch(BaseUrl("gen=300100,nolength"), file));
  EXPECT_EQ(error_, L"sunucu beklenenden fazla veri gönderdi");
  EXPECT_FALSE(StatFile(Part(file)).exists);
  EXPECT_FALSE(StatFile(limits_.recordPath).exists);
  for (const std::string& line : Logged()) EXPECT_EQ(line.find("saklandı"), std::string::npos) << line;
}

TEST_F(FetchResumeTest, AWholeKeptFileNeedsNoRequestAndACancelKeepsWhatCameForTheNextRun) {
  const std::string content = FaultServerPattern(kSize);
  const ManifestFile file = Serve("oyun.pak", content);
  LeaveBehind(file, content, kSize, {file.path, file.sha256, file.size, ServerETag(content)});
  ASSERT_TRUE(Fetch(BaseUrl(), file)) << ToUtf8(error_);
  EXPECT_EQ(Requests(file), 0);
  EXPECT_EQ(bytes_, 0u);
  EXPECT_EQ(progress_.downloadBytesDone.load(), kSize);

  // A run cancelled in the middle of the body keeps its bytes and record.
  folder_ = UniqueServerFolder();
  const ManifestFile again = Serve("oyun.pak", content);
  ASSERT_TRUE(DeleteFileAt(Part(again)));
  progress_.downloadBytesDone = 0;
  const std::string stalled = "stall=5,after=150000";
  std::thread canceller([&] {
    for (int i = 0; i < 200 && Requests(again, stalled) < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cancel_ = true;
  });
  EXPECT_FALSE(Fetch(BaseUrl(stalled), again));
  canceller.join();
  EXPECT_EQ(error_, L"iptal edildi");
  EXPECT_EQ(progress_.downloadBytesDone.load(), 0u);
  ASSERT_TRUE(StatFile(limits_.recordPath).exists);
  const uint64_t kept = StatFile(Part(again)).size;
  // Some of the bytes after the stall may have come in before the cancel was seen.
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, kSize);

  cancel_ = false;
  ASSERT_TRUE(Fetch(BaseUrl(), again)) << ToUtf8(error_);
  EXPECT_EQ(RangeOf(again, 1), FormatNarrow("bytes=%llu-", static_cast<unsigned long long>(kept)));
  EXPECT_EQ(bytes_, kSize - kept);
}

}  // namespace
}  // namespace dl
