/*
 * Checks the URL helpers against fixed tables and `FetchVerified` against a local fault server,
 * whose behaviour for each test is chosen by the items in the base URL (`gen=`, `status=`,
 * `reset`, `stall=` and so on). Every fetch uses the fixture's default limits: no resume record,
 * no mirrors and one connection. After each call a test checks the result, the error text, the
 * error code, `bytes_`, the progress counter, what is left in the folder, how many requests the
 * server saw and the log lines.
 */
#include "update/download/fetch_verified.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/download_test_fixture.h"

namespace dl {
namespace {

// The cancellation test relies on these time-outs staying well above its stall, so the cancel flag
// ends the transfer and a time-out does not.
constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
// What the progress counter holds before the call: the files done before.
constexpr uint64_t kEarlierBytes = 123456;
// A sentinel for `bytes_` and `code_`: a failed fetch must leave `bytes_` at this value, and every
// fetch must overwrite `code_` with 0 or a system code.
constexpr uint64_t kUntouched = 777;

TEST(EncodeUrlPathTest, EscapesEveryByteOutsideTheUnreservedSetInUpperCaseHex) {
  struct Row {
    const char* path;
    const char* encoded;
  };
  // Example rows: "Ş" is two UTF-8 bytes and becomes %C5%9E, a space becomes %20, and '%' itself
  // becomes %25. The empty path stays empty.
  const Row rows[] = {
      {"Data/Map_01.pak", "Data/Map_01.pak"},
      {"a-b.c_d~e/F9", "a-b.c_d~e/F9"},
      {"Veri/Şehir haritası.pak", "Veri/%C5%9Eehir%20haritas%C4%B1.pak"},
      {"x+y=z&w?#%", "x%2By%3Dz%26w%3F%23%25"},
      {"back\\slash", "back%5Cslash"},
      {"\x7f\x01", "%7F%01"},
      {"", ""},
  };
  // SCOPED_TRACE names the failing row's path in any assertion message.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(EncodeUrlPath(row.path), row.encoded);
  }
}

TEST(EncodeUrlPathTest, ContentUrlCarriesTheFirstSixteenDigestCharactersOrAllOfAShortOne) {
  ManifestFile file;
  file.path = "Oyun dosyası.exe";
  file.sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  EXPECT_EQ(ContentFileUrl("http://h/files/", file), "http://h/files/Oyun%20dosyas%C4%B1.exe?v=0123456789abcdef");
  // A digest shorter than 16 characters goes into the query whole, with no padding.
  file.sha256 = "abc";
  EXPECT_EQ(ContentFileUrl("http://h/files/", file), "http://h/files/Oyun%20dosyas%C4%B1.exe?v=abc");
}

class FetchVerifiedTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // Starting the counter at a non-zero value shows that a fetch adds to it (and on failure gives
    // back exactly what it added), rather than overwriting it.
    progress_.downloadBytesDone = kEarlierBytes;
  }

  bool Fetch(const std::string& baseUrl, const ManifestFile& file) {
    // The limits are left at their defaults, so nothing can be resumed, and a failed attempt must
    // delete the part file.
    return FetchVerified(client_, baseUrl, file, Part(file), progress_, cancel_, options_.log, error_, bytes_, &code_);
  }
  std::wstring Part(const ManifestFile& file) const { return root_.Join(file.path + ".part"); }

  HttpClient client_{kPatient, kPatient};
  std::wstring error_;
  uint64_t bytes_ = kUntouched;
  uint32_t code_ = kUntouched;
};

TEST_F(FetchVerifiedTest, StreamsTheFileIntoThePartFileAndCountsItsBytes) {
  // Several chunks of the client's 256 KiB.
  const std::string content = FaultServerPattern(700000);
  const ManifestFile file = EntryFor("Veri/Şehir haritası.pak", content);
  // The part file's folder has to exist already; the missing-folder test shows that a fetch fails
  // without it.
  ASSERT_TRUE(CreateDirectories(root_.Join("Veri")));
  ASSERT_TRUE(Fetch(BaseUrl("gen=700000"), file)) << ToUtf8(error_);
  EXPECT_EQ(bytes_, content.size());
  EXPECT_EQ(progress_.downloadBytesDone.load(), kEarlierBytes + content.size());
  std::string onDisk;
  ASSERT_TRUE(ReadWholeFile(Part(file), onDisk));
  EXPECT_TRUE(onDisk == content);
  EXPECT_TRUE(error_.empty());

  // The path is percent-encoded byte by byte and the digest's start makes the
  // version query.
  std::string head, body;
  const std::string path = BasePath("gen=700000") + "Veri/%C5%9Eehir%20haritas%C4%B1.pak";
  // Reads the head of the first request the server recorded for this path, so the request line can
  // be compared exactly.
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + path + "?v=" + file.sha256.substr(0, 16));
  EXPECT_EQ(FaultServerRequestCount(path), 1);
  // A fetch that succeeds on its first try writes no log line.
  EXPECT_TRUE(Logged().empty());
}

// Every failed attempt is logged, deletes the part file and takes its bytes
// back from the progress counter; 404, 410 and a cancellation end the retries.
TEST_F(FetchVerifiedTest, FailedAttemptsAreRetriedLoggedAndLeaveNothingBehind) {
  constexpr size_t kSize = 300000;
  const std::string content = FaultServerPattern(kSize);
  struct Row {
    const char* items;
    int64_t manifestSize;  // -1: the content's size
    int attempts;
    std::wstring message;  // exact, or the prefix when `prefixOnly`
    bool prefixOnly;
  };
  const std::wstring sha = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
  // Each row makes the server fail in one way. Only 404 and 410 stop after a single attempt; every
  // other failure uses all three.
  const Row rows[] = {
      {"gen=300000,flip=1000", -1, 3, sha, false},
      {"gen=299000,nolength", -1, 3, L"boyut tutmadı (299000 / 300000 bayt)", false},
      {"gen=299000,chunked", -1, 3, L"boyut tutmadı (299000 / 300000 bayt)", false},
      {"gen=300001", -1, 3,
       L"sunucudaki dosyanın boyutu farklı (300001, beklenen 300000) — sunucudaki manifest eski olabilir", false},
      {"gen=300100,nolength", -1, 3, L"sunucu beklenenden fazla veri gönderdi", false},
      {"gen=300000,reset,after=100000", -1, 3, L"indirme yarıda kesildi: ", true},
      {"status=500", -1, 3, L"sunucu 500 döndü", false},
      {"status=404", -1, 1, L"sunucu 404 döndü (dosya sunucuda yok)", false},
      {"status=410", -1, 1, L"sunucu 410 döndü (dosya sunucuda yok)", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items);
    // Each row gets a fresh server folder, so the request counts of earlier rows are not added in.
    folder_ = UniqueServerFolder();
    ASSERT_TRUE(log_.Open(LogPath()));
    progress_.downloadBytesDone = kEarlierBytes;
    bytes_ = kUntouched;
    error_.clear();
    const ManifestFile file = EntryFor("oyun.pak", content);

    EXPECT_FALSE(Fetch(BaseUrl(row.items), file));
    if (row.prefixOnly) {
      EXPECT_EQ(error_.substr(0, row.message.size()), row.message) << ToUtf8(error_);
    } else {
      EXPECT_EQ(error_, row.message) << ToUtf8(error_);
    }
    EXPECT_EQ(Requests(file, row.items), row.attempts);
    // Only a system call's failure has a code; the server's answers have none.
    if (!row.prefixOnly) {
      EXPECT_EQ(code_, 0u);
    }
    EXPECT_EQ(bytes_, kUntouched);
    EXPECT_EQ(progress_.downloadBytesDone.load(), kEarlierBytes);
    // With no resume record, nothing from any attempt stays on disk.
    EXPECT_TRUE(ListFolder(root_.path()).empty());

    std::vector<std::string> expected;
    for (int attempt = 1; attempt <= row.attempts; ++attempt)
      expected.push_back(FormatNarrow("  deneme %d/3 başarısız: oyun.pak — ", attempt) + ToUtf8(error_));
    // The broken transfer's system text may differ from one attempt to the next.
    std::vector<std::string> logged = Logged();
    if (row.prefixOnly) {
      // `find(" — ") + 5` keeps the line up to and including the separator, because in UTF-8 the
      // separator is 5 bytes (space, a three-byte dash, space). The expected prefix is then
      // appended.
      for (std::string& line : expected) line = line.substr(0, line.find(" — ") + 5) + ToUtf8(row.message);
      // Each logged line is cut to the expected length, so only the system text, which varies from
      // attempt to attempt, is dropped.
      for (std::string& line : logged) line = line.substr(0, std::min(line.size(), expected[0].size()));
    }
    EXPECT_EQ(logged, expected);
  }
}

// The caller tells a virus scanner's refusal from other failures by this code.
TEST_F(FetchVerifiedTest, APartFileThatCannotBeWrittenReportsTheSystemCodeOfItsReason) {
  // Creating the part file fails because the folder does not exist, which gives a system error
  // with a code.
  const ManifestFile file = EntryFor("Yok/a.bin", FaultServerPattern(1000));  // no folder "Yok"
  EXPECT_FALSE(Fetch(BaseUrl("gen=1000"), file));
  ASSERT_NE(code_, 0u) << ToUtf8(error_);
  ASSERT_NE(code_, kUntouched);
  // The error text must end with " (kod N)", where N is the same value returned in `code_`.
  const std::wstring suffix = FormatText(L" (kod %lu)", static_cast<unsigned long>(code_));
  ASSERT_GT(error_.size(), suffix.size());
  EXPECT_EQ(error_.substr(error_.size() - suffix.size()), suffix) << ToUtf8(error_);
  EXPECT_EQ(bytes_, kUntouched);
}

TEST_F(FetchVerifiedTest, ASecondAttemptThatVerifiesSucceedsWithTheCounterCountingItOnce) {
  const std::string content = FaultServerPattern(300000);
  const ManifestFile file = EntryFor("a.bin", content);
  // The first answer fails the digest check and the second one verifies: two requests and one log
  // line.
  const std::string items = "gen=300000,flip=7,to=1";
  ASSERT_TRUE(Fetch(BaseUrl(items), file)) << ToUtf8(error_);
  EXPECT_EQ(bytes_, content.size());
  EXPECT_EQ(Requests(file, items), 2);
  // The failed attempt's bytes were given back, so the counter counts the content only once.
  EXPECT_EQ(progress_.downloadBytesDone.load(), kEarlierBytes + content.size());
  // On success the verified part file is left for the caller.
  EXPECT_EQ(ListFolder(root_.path()), std::vector<std::wstring>{L"a.bin.part"});
  EXPECT_EQ(Logged(), std::vector<std::string>{
                          "  deneme 1/3 başarısız: a.bin — SHA-256 tutmadı (sunucudaki dosya manifestle aynı "
                          "değil) — dosya REDDEDİLDİ"});
}

TEST_F(FetchVerifiedTest, ASetCancelFlagAsksNothing) {
  const ManifestFile file = EntryFor("a.bin", FaultServerPattern(1000));
  cancel_ = true;
  EXPECT_FALSE(Fetch(BaseUrl("gen=1000"), file));
  EXPECT_EQ(error_, L"iptal edildi");
  EXPECT_EQ(code_, 0u);
  // A flag that is already set stops the fetch before any request and before any log line.
  EXPECT_EQ(Requests(file, "gen=1000"), 0);
  EXPECT_EQ(bytes_, kUntouched);
  EXPECT_TRUE(ListFolder(root_.path()).empty());
  EXPECT_TRUE(Logged().empty());
}

TEST_F(FetchVerifiedTest, CancellingAStalledTransferEndsAtOnceWithoutRetry) {
  const ManifestFile file = EntryFor("a.bin", FaultServerPattern(400000));
  const std::string items = "gen=400000,stall=3,after=100000";
  // Cancelled once the server has the request and holds back the rest of the
  // body. WinHTTP under wine notices the flag only when its read returns, so
  // the stall ends well before the client's receive time-out.
  std::thread canceller([&] {
    // The wait is capped at 20 seconds, so the test cannot hang if the request never arrives.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Requests(file, items) < 1 && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The extra pause gives the server time to start the body and stall, so the cancellation lands
    // in the middle of the transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel_ = true;
  });
  const bool ok = Fetch(BaseUrl(items), file);
  canceller.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error_, L"iptal edildi");
  // Cancelling stops the retries: only the first request was ever made.
  EXPECT_EQ(Requests(file, items), 1);
  EXPECT_EQ(progress_.downloadBytesDone.load(), kEarlierBytes);
  EXPECT_EQ(bytes_, kUntouched);
  EXPECT_TRUE(ListFolder(root_.path()).empty());
  EXPECT_EQ(Logged(), std::vector<std::string>{"  deneme 1/3 başarısız: a.bin — iptal edildi"});
}

TEST_F(FetchVerifiedTest, AShortDigestIsUsedWholeInTheVersionQuery) {
  ManifestFile file = EntryFor("a.bin", "x");
  file.sha256 = "abc";
  // A 404 still sends one request, which is enough to check the version query.
  EXPECT_FALSE(Fetch(BaseUrl("status=404"), file));
  std::string head, body;
  const std::string path = BasePath("status=404") + "a.bin";
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + path + "?v=abc");
}

}  // namespace
}  // namespace dl
