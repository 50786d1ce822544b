/*
 * Exercises HttpClient end to end against the fault server: GET into memory, GET into a file,
 * cancellation, broken connections and time-outs, address errors and POST. Each test builds a URL
 * whose path carries fault items (such as "gen=N", "stall", "reset") through FaultPath, then
 * checks the HttpResult, the bytes received and, through FaultServerRequest and
 * FaultServerRequestCount, what actually reached the server. The fixture's client waits patiently;
 * time-out cases build their own client with kImpatient. Url must be called before the server is
 * queried, because the fixture remembers only the path of the last URL it built.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace dl {
namespace {

// Long enough never to fire on a loaded machine, short enough that a hang
// fails the test instead of the run.
constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
// For the time-out cases: one second without a byte ends a wait.
constexpr HttpTimeouts kImpatient = {2000, 2000, 2000, 1000};

// 64 << 20 = 67108864, the same number the 64 MiB test asks the server for; elsewhere it serves as
// a memory cap large enough that only the failure under test can stop a read.
constexpr uint64_t k64MiB = 64ull << 20;
const std::wstring kHost = L"127.0.0.1";

// The message of a failure with a Windows error: the fixed Turkish text, ": ",
// the system's text (which differs between systems) and " (kod N)" with one
// of the codes the situation may give.
void ExpectSystemFailure(const HttpResult& result, const std::wstring& text, std::initializer_list<uint32_t> codes) {
  // Checks the whole shape of a system failure without depending on the system's own wording,
  // which sits between the fixed prefix and the code suffix.
  EXPECT_FALSE(result.ok);
  // The reported code must be one of those the situation allows; the message carries the code in
  // its output so a mismatch is readable.
  EXPECT_NE(std::find(codes.begin(), codes.end(), result.winError), codes.end())
      << "code " << result.winError << ": " << ToUtf8(result.message);
  const std::wstring prefix = text + L": ";
  // The suffix is built from the reported code, not from `codes`, so for 12029 it is " (kod
  // 12029)"; the code check above ties it to the allowed set.
  const std::wstring suffix = FormatText(L" (kod %lu)", static_cast<unsigned long>(result.winError));
  EXPECT_EQ(result.message.compare(0, prefix.size(), prefix), 0) << ToUtf8(result.message);
  // The size check comes first so that compare never gets a start position past the end of a
  // message shorter than prefix plus suffix.
  EXPECT_TRUE(result.message.size() >= prefix.size() + suffix.size() &&
              result.message.compare(result.message.size() - suffix.size(), suffix.size(), suffix) == 0)
      << ToUtf8(result.message);
}

// Single-code form for the cases where only one code is possible.
void ExpectSystemFailure(const HttpResult& result, const std::wstring& text, uint32_t code) {
  ExpectSystemFailure(result, text, {code});
}

// Where wine's WinHTTP passes a socket error through instead of its own code
// (Windows and the Linux build give the WinHTTP code).
uint32_t CodeOnThisSystem(uint32_t windows, uint32_t wine) { return RunningUnderWine() ? wine : windows; }

// What a chunk handler saw: all bytes in order, the number of calls and the largest single chunk,
// the last checked against the 262144-byte (256 KiB) chunk bound.
struct Chunks {
  std::string bytes;
  size_t count = 0;
  size_t largest = 0;
};

// The handler captures `chunks` by reference, so the Chunks must outlive the call; the state lives
// in Chunks, so building a fresh handler for every chunk (as some tests do) still accumulates
// correctly.
HttpChunkHandler Collect(Chunks& chunks) {
  return [&chunks](const uint8_t* data, size_t size) {
    chunks.bytes.append(reinterpret_cast<const char*>(data), size);
    ++chunks.count;
    chunks.largest = std::max(chunks.largest, size);
  };
}

class HttpClientTest : public testing::Test {
 protected:
  // An ASSERT in SetUp ends the test before its body runs, so no test talks to a port that is not
  // there.
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    ASSERT_FALSE(temp_.path().empty());
  }

  // A URL of the fault server no other test uses; remembers its path for
  // the request counter.
  std::string Url(std::string_view items, std::string_view name = "f.bin") {
    // path_ is overwritten on every call; a test that needs to ask about an earlier URL must copy
    // path_ before building the next one.
    path_ = FaultPath(items, name);
    return FaultServerUrl(path_);
  }

  // The target lies in "sub", which exists only after SetUpTargetFolder; with the folder in place,
  // a missing file proves the client did not create it rather than that creation failed.
  std::wstring Target() const { return temp_.Join("sub/f.bin.part"); }

  // EXPECT rather than ASSERT: a failed read records the failure and returns what was read, so the
  // caller's comparison fails as well.
  std::string FileContents(const std::wstring& path) const {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(path, out));
    return out;
  }

  // Called again on every pass of some loops, so it has to succeed when the folder already exists.
  void SetUpTargetFolder() { ASSERT_TRUE(CreateDirectories(temp_.Join("sub"))); }

  TempFolder temp_;
  // Patient time-outs for both GET and POST, so only the time-out tests can fail on time.
  HttpClient client_{kPatient, kPatient};
  std::string path_;
};

// --- GET into memory ---------------------------------------------------------

TEST_F(HttpClientTest, GetToMemoryReturnsTheBodyAndAsksCachesForAFreshCopy) {
  // Starts non-empty to show that GetToMemory clears the body before receiving.
  std::string body = "left over";
  const HttpResult result = client_.GetToMemory(Url("gen=200000"), body, k64MiB);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_FALSE(result.cancelled);
  EXPECT_FALSE(result.notFound);
  EXPECT_EQ(result.status, 200u);
  EXPECT_EQ(result.winError, 0u);
  EXPECT_EQ(result.bytes, 200000u);
  EXPECT_TRUE(result.message.empty());
  EXPECT_TRUE(body == FaultServerPattern(200000));

  std::string head, requestBody, value;
  // The second argument picks the request recorded for that path, counting from 1; the limits
  // tests ask for 2 after one earlier GET.
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, requestBody));
  EXPECT_EQ(head.substr(0, 4), "GET ") << head;
  // Only the memory GET asks caches for a fresh copy; the file GET test checks that these two
  // headers are absent.
  EXPECT_TRUE(FindHeader(head, "Cache-Control", value) && value == "no-cache") << head;
  EXPECT_TRUE(FindHeader(head, "Pragma", value) && value == "no-cache") << head;
  EXPECT_TRUE(FindHeader(head, "User-Agent", value) && value == "DmLauncher/1.0") << head;
  EXPECT_TRUE(requestBody.empty());
  // Exactly one request: the client does not retry on its own.
  EXPECT_EQ(FaultServerRequestCount(path_), 1);
}

TEST_F(HttpClientTest, GetToMemoryReadsBodiesWithoutContentLength) {
  struct Row {
    const char* items;
    size_t size;
  };
  // The body ends either at connection close or at the last chunk of chunked encoding; the empty
  // chunked body must give 0 bytes and success.
  const Row rows[] = {{"gen=150000,nolength", 150000}, {"gen=150000,chunked", 150000}, {"gen=0,chunked", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items);
    std::string body;
    const HttpResult result = client_.GetToMemory(Url(row.items), body, k64MiB);
    EXPECT_TRUE(result.ok) << ToUtf8(result.message);
    EXPECT_EQ(result.bytes, row.size);
    EXPECT_TRUE(body == FaultServerPattern(row.size));
  }
}

TEST_F(HttpClientTest, GetToMemoryKeepsTheQueryAndServesEmptyBodies) {
  std::string body = "x";
  // The query is appended after the fault path and must reach the server unchanged; the cap of 10
  // does not matter for an empty body, and the "x" must be cleared.
  const HttpResult result = client_.GetToMemory(Url("gen=0", "manifest.json") + "?v=0123456789abcdef", body, 10);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_TRUE(body.empty());
  std::string head, requestBody;
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, requestBody));
  // Compares the first line of the recorded head, up to its first CRLF.
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + path_ + "?v=0123456789abcdef");
}

// Edge rows of the cap: size equal to the cap passes, one byte more fails, a cap of 0 takes only
// an empty body, and 200000 against 150000 crosses the cap in the middle of several reads.
TEST_F(HttpClientTest, GetToMemoryCapIsInclusive) {
  struct Row {
    uint64_t size;
    uint64_t cap;
    bool ok;
  };
  // Small bodies take one read; 200000 bytes take several.
  const Row rows[] = {{1000, 1000, true},     {1001, 1000, false},     {0, 0, true},           {1, 0, false},
                      {200000, 200000, true}, {200001, 200000, false}, {200000, 150000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatNarrow("size %llu cap %llu", static_cast<unsigned long long>(row.size),
                              static_cast<unsigned long long>(row.cap)));
    std::string body;
    const HttpResult result =
        client_.GetToMemory(Url(FormatNarrow("gen=%llu", static_cast<unsigned long long>(row.size))), body, row.cap);
    // The cap failure happens after a 200 answer, so the status is still reported.
    EXPECT_EQ(result.status, 200u);
    if (row.ok) {
      EXPECT_TRUE(result.ok) << ToUtf8(result.message);
      EXPECT_EQ(body.size(), row.size);
    } else {
      // The cap failure is reported as Windows error 223, so the message ends in " (kod 223)".
      ExpectSystemFailure(result, L"yanıt beklenenden büyük", 223);
      // What was read before the cap stays, and it is never more than the cap.
      EXPECT_LE(body.size(), row.cap);
      // bytes counts what was kept in `body`, and the kept bytes are the start of the pattern, not
      // a later piece.
      EXPECT_EQ(result.bytes, body.size());
      EXPECT_TRUE(body == FaultServerPattern(body.size()));
    }
  }
}

TEST_F(HttpClientTest, GetToMemoryTakesAManifestOfExactly64MiBButNotOneByteMore) {
  std::string body;
  HttpResult result = client_.GetToMemory(Url("gen=67108864"), body, k64MiB);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.bytes, k64MiB);
  EXPECT_TRUE(body == FaultServerPattern(k64MiB));

  // Reuses `body` from the first call; GetToMemory clears it, so the bound below covers only the
  // second answer.
  result = client_.GetToMemory(Url("gen=67108865"), body, k64MiB);
  ExpectSystemFailure(result, L"yanıt beklenenden büyük", 223);
  EXPECT_LE(body.size(), k64MiB);
}

TEST_F(HttpClientTest, GetToMemoryReportsStatusesOtherThan200WithoutReadingOn) {
  struct Row {
    uint32_t status;
    bool notFound;
    const wchar_t* message;
  };
  // Only 200 is success, so even 204 fails; 404 and 410 alone set notFound and get the "dosya
  // sunucuda yok" suffix; none carries a Windows code.
  const Row rows[] = {
      {404, true, L"sunucu 404 döndü (dosya sunucuda yok)"},
      {410, true, L"sunucu 410 döndü (dosya sunucuda yok)"},
      {500, false, L"sunucu 500 döndü"},
      {403, false, L"sunucu 403 döndü"},
      {204, false, L"sunucu 204 döndü"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    std::string body = "x";
    const HttpResult result = client_.GetToMemory(Url(FormatNarrow("status=%u", row.status)), body, 1000);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.notFound, row.notFound);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.winError, 0u);
    EXPECT_EQ(result.message, row.message);
    // The "x" is cleared before the request and nothing of an answer other than 200 is read into
    // the body.
    EXPECT_TRUE(body.empty());
  }
}

TEST_F(HttpClientTest, AMissingFileOnTheServerIsNotFound) {
  std::string body;
  // An empty item list with a name the server does not know gives a plain 404.
  const HttpResult result = client_.GetToMemory(FaultServerUrl(FaultPath("", "no/such/file.txt")), body, 1000);
  EXPECT_TRUE(result.notFound);
  EXPECT_EQ(result.message, L"sunucu 404 döndü (dosya sunucuda yok)");
}

TEST_F(HttpClientTest, RedirectsAreFollowed) {
  std::string body;
  // The "redirect" item makes the server answer with a redirect first; the client follows it and
  // reports the final 200.
  const HttpResult result = client_.GetToMemory(Url("redirect,gen=5000"), body, 10000);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.status, 200u);
  EXPECT_TRUE(body == FaultServerPattern(5000));
}

// --- GET into a file -----------------------------------------------------------

TEST_F(HttpClientTest, GetToFileWritesTheBodyAndHandsOverEveryChunkAfterWritingIt) {
  SetUpTargetFolder();
  // 3 × 262144 + 12345 = 798777 bytes; three full 256 KiB chunks cover only 786432, so at least
  // four handler calls are needed.
  const size_t size = 3 * 262144 + 12345;
  const std::wstring target = Target();
  Chunks chunks;
  size_t onDiskAtLastChunk = 0;
  const HttpResult result = client_.GetToFile(
      Url(FormatNarrow("gen=%zu", size)), target,
      [&](const uint8_t* data, size_t n) {
        // Delegates to a fresh Collect handler, which adds to the same Chunks.
        Collect(chunks)(data, n);
        // The chunk is in the file before the handler sees it.
        onDiskAtLastChunk = chunks.bytes.size();
      },
      nullptr, static_cast<int64_t>(size));
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.status, 200u);
  EXPECT_EQ(result.bytes, size);
  EXPECT_TRUE(result.message.empty());
  const std::string expected = FaultServerPattern(size);
  EXPECT_TRUE(chunks.bytes == expected);
  EXPECT_LE(chunks.largest, 262144u);
  EXPECT_GE(chunks.count, 4u);
  // By the last call every byte of the body had been handed over.
  EXPECT_EQ(onDiskAtLastChunk, size);
  EXPECT_TRUE(FileContents(target) == expected);

  std::string head, requestBody, value;
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, requestBody));
  // Unlike GetToMemory, a file GET sends no no-cache headers.
  EXPECT_FALSE(FindHeader(head, "Cache-Control", value)) << head;
  EXPECT_FALSE(FindHeader(head, "Pragma", value)) << head;
  EXPECT_TRUE(FindHeader(head, "User-Agent", value) && value == "DmLauncher/1.0") << head;
}

TEST_F(HttpClientTest, GetToFileTruncatesAnOldFileAndTakesAnEmptyHandler) {
  SetUpTargetFolder();
  const std::wstring target = Target();
  const std::string old(5000, 'o');
  // A 5000-byte file longer than the new body: it must be truncated, not overwritten in place, to
  // end up as exactly 100 bytes.
  ASSERT_TRUE(WriteFileAtomic(target, old.data(), old.size()));
  // A null chunk handler and -1 (size unknown) are both accepted.
  const HttpResult result = client_.GetToFile(Url("gen=100"), target, nullptr, nullptr, -1);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_TRUE(FileContents(target) == FaultServerPattern(100));
}

TEST_F(HttpClientTest, GetToFileCreatesNoFileForAnAnswerOtherThan200) {
  SetUpTargetFolder();
  struct Row {
    uint32_t status;
    bool notFound;
    const wchar_t* message;
  };
  const Row rows[] = {
      {404, true, L"sunucu 404 döndü (dosya sunucuda yok)"},
      {410, true, L"sunucu 410 döndü (dosya sunucuda yok)"},
      {500, false, L"sunucu 500 döndü"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    Chunks chunks;
    const HttpResult result =
        client_.GetToFile(Url(FormatNarrow("status=%u", row.status)), Target(), Collect(chunks), nullptr, 9);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.notFound, row.notFound);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.winError, 0u);
    EXPECT_EQ(result.bytes, 0u);
    EXPECT_EQ(result.message, row.message);
    EXPECT_EQ(chunks.count, 0u);
    // The folder exists, so the absent file shows the client never created it.
    EXPECT_FALSE(StatFile(Target()).exists);
  }
}

TEST_F(HttpClientTest, GetToFileComparesContentLengthWithTheExpectedSizeBeforeCreatingTheFile) {
  SetUpTargetFolder();
  struct Row {
    const char* items;
    int64_t expected;
    const wchar_t* message;  // nullptr: succeeds
    uint64_t bytes;
  };
  // The message gives the server's Content-Length first and the expected size second: "long=1"
  // announces 121 for 120 bytes, "length=100" announces 100 for 120. Without Content-Length, 100
  // bytes against 120 expected still succeed.
  const Row rows[] = {
      {"gen=100", 120, L"sunucudaki dosyanın boyutu farklı (100, beklenen 120) — sunucudaki manifest eski olabilir", 0},
      {"gen=120,long=1", 120,
       L"sunucudaki dosyanın boyutu farklı (121, beklenen 120) — sunucudaki manifest eski olabilir", 0},
      {"gen=120,length=100", 120,
       L"sunucudaki dosyanın boyutu farklı (100, beklenen 120) — sunucudaki manifest eski olabilir", 0},
      {"gen=0", 5, L"sunucudaki dosyanın boyutu farklı (0, beklenen 5) — sunucudaki manifest eski olabilir", 0},
      // Without Content-Length only the bytes themselves count; a short body
      // is the caller's business.
      {"gen=100,nolength", 120, nullptr, 100},
      {"gen=120,nolength", 120, nullptr, 120},
      {"gen=300000,chunked", 300000, nullptr, 300000},
      {"gen=100", -1, nullptr, 100},
      {"gen=120", 120, nullptr, 120},
      {"gen=0", 0, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatNarrow("%s expected %lld", row.items, static_cast<long long>(row.expected)));
    // Removed before each row so the existence check below speaks only of this row.
    RemovePath(Target());
    const HttpResult result = client_.GetToFile(Url(row.items), Target(), nullptr, nullptr, row.expected);
    EXPECT_EQ(result.ok, row.message == nullptr) << ToUtf8(result.message);
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(result.winError, 0u);
    EXPECT_EQ(result.bytes, row.bytes);
    if (row.message == nullptr) {
      EXPECT_TRUE(result.message.empty());
      EXPECT_TRUE(FileContents(Target()) == FaultServerPattern(row.bytes));
    } else {
      EXPECT_EQ(result.message, row.message);
      EXPECT_FALSE(StatFile(Target()).exists);
    }
  }
}

TEST_F(HttpClientTest, GetToFileStopsAfterTheChunkThatCrossesTheExpectedSize) {
  SetUpTargetFolder();
  struct Row {
    const char* items;
    int64_t expected;
  };
  // Without Content-Length the client sees the excess only in the bytes.
  const Row rows[] = {
      {"gen=121,nolength", 120}, {"gen=1000000,nolength", 120}, {"gen=1,nolength", 0}, {"gen=300000,chunked", 200000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items);
    Chunks chunks;
    const HttpResult result = client_.GetToFile(Url(row.items), Target(), Collect(chunks), nullptr, row.expected);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(result.winError, 0u);
    EXPECT_EQ(result.message, L"sunucu beklenenden fazla veri gönderdi");
    // The crossing chunk was written and handed over; nothing after it.
    EXPECT_GT(result.bytes, static_cast<uint64_t>(row.expected));
    EXPECT_EQ(chunks.bytes.size(), result.bytes);
    EXPECT_LE(chunks.largest, 262144u);
    // The total before the largest chunk was at most the expected size; for "gen=121" against 120
    // a single 121-byte chunk gives 121 - 121 = 0, below 121.
    EXPECT_LT(result.bytes - chunks.largest, static_cast<uint64_t>(row.expected) + 1);
    // The crossing chunk is in the file too.
    EXPECT_EQ(StatFile(Target()).size, result.bytes);
  }
}

TEST_F(HttpClientTest, GetToFileReportsAFileThatCannotBeCreated) {
  // The folder of the target does not exist.
  const HttpResult result = client_.GetToFile(Url("gen=10"), temp_.Join("missing/f.part"), nullptr, nullptr, 10);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 200u);
  EXPECT_NE(result.winError, 0u);
  // Passing the reported code back only checks the message's prefix and suffix; which code the
  // system gives varies.
  ExpectSystemFailure(result, L"geçici dosya yazılamadı", result.winError);
}

TEST_F(HttpClientTest, ManyThreadsShareOneClient) {
  SetUpTargetFolder();
  constexpr int kThreads = 8;
  std::vector<std::string> urls;
  // Sizes 100000 + i × 70001 differ per thread, so a body delivered to the wrong file would fail
  // the comparison.
  for (int i = 0; i < kThreads; ++i) urls.push_back(Url(FormatNarrow("gen=%d", 100000 + i * 70001)));
  std::vector<HttpResult> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread writes only its own slot of `results`, and all are read after join, so no lock
      // is needed.
      results[i] =
          client_.GetToFile(urls[i], temp_.Join(FormatNarrow("sub/%d.part", i)), nullptr, nullptr, 100000 + i * 70001);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(results[i].ok) << ToUtf8(results[i].message);
    EXPECT_TRUE(FileContents(temp_.Join(FormatNarrow("sub/%d.part", i))) == FaultServerPattern(100000 + i * 70001));
  }
}

// --- Cancellation ------------------------------------------------------------

TEST_F(HttpClientTest, ACancelFlagSetBeforeTheCallSendsNothing) {
  SetUpTargetFolder();
  // Set before the call; the client only reads the flag, so a const atomic is enough.
  const std::atomic<bool> cancel{true};
  std::string body = "x";
  HttpResult result = client_.GetToMemory(Url("gen=10"), body, 100, &cancel);
  // Copied because the next Url call overwrites path_.
  const std::string memoryPath = path_;
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.status, 0u);
  EXPECT_EQ(result.winError, 0u);
  EXPECT_EQ(result.message, L"iptal edildi");
  EXPECT_TRUE(body.empty());

  Chunks chunks;
  result = client_.GetToFile(Url("gen=10"), Target(), Collect(chunks), &cancel, 10);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.status, 0u);
  EXPECT_EQ(result.message, L"iptal edildi");
  // A file GET cancelled before sending creates no file.
  EXPECT_FALSE(StatFile(Target()).exists);

  // No request reached the server for either path.
  EXPECT_EQ(FaultServerRequestCount(memoryPath), 0);
  EXPECT_EQ(FaultServerRequestCount(path_), 0);
}

TEST_F(HttpClientTest, ACancelDuringTheBodyStopsBeforeTheNextReadAndKeepsTheFile) {
  SetUpTargetFolder();
  // The server sends more than one read's worth and then waits; the handler
  // cancels on the first chunk it is given, so the client must not read again.
  std::atomic<bool> cancel{false};
  Chunks chunks;
  const HttpResult result = client_.GetToFile(
      Url("gen=600000,stall=3,after=300000"), Target(),
      [&](const uint8_t* data, size_t size) {
        Collect(chunks)(data, size);
        // Cancels from inside the handler, on the downloading thread, during the first chunk.
        cancel = true;
      },
      &cancel, 600000);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.status, 200u);
  EXPECT_EQ(result.winError, 0u);
  EXPECT_EQ(result.message, L"iptal edildi");
  // One read, however much it brought (wine waits for the whole body there),
  // and the rest of what was gathered before the cancel written after it, for
  // a later transfer to continue: two chunks at most.
  EXPECT_LE(chunks.count, 2u);
  // Nothing beyond the 300000 bytes sent before the stall can have arrived, and at least the first
  // chunk did.
  EXPECT_LE(result.bytes, 300000u);
  EXPECT_GT(result.bytes, 0u);
  // Closed, not deleted: the caller decides.
  EXPECT_TRUE(FileContents(Target()) == FaultServerPattern(result.bytes));
}

TEST_F(HttpClientTest, ACancelWhileTheServerStallsEndsTheDownload) {
  std::atomic<bool> cancel{false};
  // The server sends 500 bytes and then stalls for 3 s, which leaves the client waiting in a read
  // when the flag is set.
  const std::string url = Url("gen=100000,stall=3,after=500");
  std::thread canceller([&] {
    // Once the request has arrived the client waits in a read.
    for (int i = 0; i < 500 && FaultServerRequestCount(path_) < 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  std::string body;
  const HttpResult result = client_.GetToMemory(url, body, 1000000, &cancel);
  canceller.join();
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.message, L"iptal edildi");
  // The cancel ended the call well before the 100000-byte body could arrive.
  EXPECT_LT(body.size(), 100000u);
}

// --- Broken connections and time-outs -------------------------------------------

TEST_F(HttpClientTest, AClosedPortIsUnreachable) {
  // Nothing listens on port 1.
  std::string body;
  // Connection refused is 12029 and yields no status.
  HttpResult result = client_.GetToMemory("http://127.0.0.1:1/manifest.json", body, 100);
  ExpectSystemFailure(result, L"sunucuya ulaşılamadı (127.0.0.1)", 12029);
  EXPECT_EQ(result.status, 0u);
  EXPECT_FALSE(result.notFound);

  // The folder exists so that the missing file shows no file is created when the connection fails.
  SetUpTargetFolder();
  result = client_.GetToFile("http://127.0.0.1:1/a.bin", Target(), nullptr, nullptr, -1);
  ExpectSystemFailure(result, L"sunucuya ulaşılamadı (127.0.0.1)", 12029);
  EXPECT_FALSE(StatFile(Target()).exists);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOut) {
  HttpClient impatient(kImpatient, kImpatient);
  std::string body;
  // The server waits 6 s before answering, beyond the 1 s receive time-out; no status arrives.
  const HttpResult result = impatient.GetToMemory(Url("delay=6,gen=10"), body, 100);
  ExpectSystemFailure(result, L"sunucu yanıt vermedi (127.0.0.1)", CodeOnThisSystem(12002, 10060));
  EXPECT_EQ(result.status, 0u);
}

TEST_F(HttpClientTest, ABodyThatStopsFlowingTimesOut) {
  SetUpTargetFolder();
  HttpClient impatient(kImpatient, kImpatient);
  const HttpResult result =
      impatient.GetToFile(Url("gen=100000,stall=6,after=2000"), Target(), nullptr, nullptr, 100000);
  ExpectSystemFailure(result, L"indirme yarıda kesildi", CodeOnThisSystem(12002, 10060));
  EXPECT_EQ(result.status, 200u);
  EXPECT_LE(result.bytes, 2000u);
  // The file keeps exactly what arrived before the time-out.
  EXPECT_EQ(StatFile(Target()).size, result.bytes);
}

TEST_F(HttpClientTest, AConnectionResetInTheBodyBreaksTheDownload) {
  SetUpTargetFolder();
  Chunks chunks;
  // The server resets the connection after at most 1000 body bytes; the handler, the result and
  // the file must all agree on how many arrived.
  const HttpResult result =
      client_.GetToFile(Url("gen=100000,reset,after=1000"), Target(), Collect(chunks), nullptr, 100000);
  ExpectSystemFailure(result, L"indirme yarıda kesildi", CodeOnThisSystem(12030, 10054));
  EXPECT_EQ(result.status, 200u);
  EXPECT_FALSE(result.cancelled);
  EXPECT_LE(result.bytes, 1000u);
  EXPECT_EQ(chunks.bytes.size(), result.bytes);
  EXPECT_EQ(StatFile(Target()).size, result.bytes);

  std::string body;
  // The same break in a memory GET gives the same message and code.
  const HttpResult memory = client_.GetToMemory(Url("gen=100000,reset,after=1000"), body, k64MiB);
  ExpectSystemFailure(memory, L"indirme yarıda kesildi", CodeOnThisSystem(12030, 10054));
  EXPECT_EQ(memory.status, 200u);
}

TEST_F(HttpClientTest, ABodyShorterThanItsContentLengthBreaksTheDownload) {
  // A connection closed early, and a Content-Length above what is sent.
  const char* const rows[] = {"gen=100000,short=10", "gen=300000,short=1", "gen=10,length=11"};
  for (const char* items : rows) {
    SCOPED_TRACE(items);
    std::string body;
    HttpResult result = client_.GetToMemory(Url(items), body, k64MiB);
    ExpectSystemFailure(result, L"indirme yarıda kesildi", 12030);
    EXPECT_EQ(result.status, 200u);

    // Inside the loop because SetUpTargetFolder must succeed again on later rows.
    SetUpTargetFolder();
    result = client_.GetToFile(Url(items), Target(), nullptr, nullptr, -1);
    ExpectSystemFailure(result, L"indirme yarıda kesildi", 12030);
    EXPECT_EQ(result.status, 200u);
    // The short file stays as received, its size matching the reported bytes.
    EXPECT_EQ(StatFile(Target()).size, result.bytes);
  }
}

TEST_F(HttpClientTest, AConnectionDroppedBeforeTheAnswerIsNoAnswer) {
  std::string body;
  // Whether a dropped or reset connection reads as a broken connection or as a
  // missing answer depends on when the system notices it (a loaded machine
  // may notice while still sending); wine may also pass the socket error through.
  HttpResult result = client_.GetToMemory(Url("close"), body, 100);
  // 12152 or 12030, depending on when the system notices the close.
  ExpectSystemFailure(result, L"sunucu yanıt vermedi (127.0.0.1)", {12152, 12030});
  EXPECT_EQ(result.status, 0u);

  result = client_.GetToMemory(Url("resetnow"), body, 100);
  ExpectSystemFailure(result, L"sunucu yanıt vermedi (127.0.0.1)", {12030, 12152, CodeOnThisSystem(12030, 10054)});
  EXPECT_EQ(result.status, 0u);
}

// --- URLs ----------------------------------------------------------------------

TEST_F(HttpClientTest, AddressesTheSplitterRefusesAreInvalid) {
  struct Row {
    const char* url;
    uint32_t code;
  };
  // 12006 for text that is no URL, another scheme or a relative path; 12005 for port 99999, above
  // the largest port 65535.
  const Row rows[] = {
      {"", 12006},
      {"not a url", 12006},
      {"ftp://127.0.0.1/x", 12006},
      {"files/a.bin", 12006},
      {"http://127.0.0.1:99999/", 12005},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    std::string body;
    const HttpResult result = client_.GetToMemory(row.url, body, 100);
    // The message names the refused address, converted from UTF-8 as given.
    ExpectSystemFailure(result, L"geçersiz adres (" + ToUtf16(row.url) + L")", row.code);
    std::string response;
    // POST refuses the same addresses with the same message and code.
    const HttpResult post = client_.Post(row.url, L"", "x", response, 100);
    ExpectSystemFailure(post, L"geçersiz adres (" + ToUtf16(row.url) + L")", row.code);
  }
}

// --- POST ----------------------------------------------------------------------

TEST_F(HttpClientTest, PostSendsTheHeadersAndTheBodyUnchanged) {
  // UTF-8 text, every byte value from 0 to 255 and 100000 more bytes: the body must reach the
  // server byte for byte.
  std::string body = "rapor satırı\r\n";
  for (int i = 0; i < 256; ++i) body.push_back(static_cast<char>(i));
  body += std::string(100000, 'z');
  // CRLF-terminated lines, as Post requires.
  const std::wstring headers =
      L"X-DM-Rapor-Tur: oyun\r\nX-DM-Rapor-Kimlik: 0123456789abcdef0123456789abcdef\r\n"
      L"X-DM-Rapor-Parca: rapor\r\nContent-Type: application/octet-stream\r\n";
  std::string response = "old";
  // No items: the server's plain answer for a POST, "ok\n", which replaces the "old" in
  // `response`.
  const HttpResult result = client_.Post(Url("", "hata"), headers, body, response, 4096);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.status, 200u);
  // For a POST, bytes counts what was sent, not what came back.
  EXPECT_EQ(result.bytes, body.size());
  EXPECT_TRUE(result.message.empty());
  EXPECT_EQ(response, "ok\n");

  std::string head, received, value;
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, received));
  EXPECT_EQ(head.substr(0, 5), "POST ") << head;
  EXPECT_TRUE(received == body);
  const std::pair<const char*, const char*> expected[] = {
      {"X-DM-Rapor-Tur", "oyun"},       {"X-DM-Rapor-Kimlik", "0123456789abcdef0123456789abcdef"},
      {"X-DM-Rapor-Parca", "rapor"},    {"Content-Type", "application/octet-stream"},
      {"User-Agent", "DmLauncher/1.0"},
  };
  for (const auto& [name, text] : expected) {
    EXPECT_TRUE(FindHeader(head, name, value)) << name << "\n" << head;
    EXPECT_EQ(value, text) << name;
  }
  // Content-Length matches the body, and no Expect header is sent.
  EXPECT_TRUE(FindHeader(head, "Content-Length", value) && value == std::to_string(body.size())) << head;
  EXPECT_FALSE(FindHeader(head, "Expect", value)) << head;
  EXPECT_EQ(FaultServerRequestCount(path_), 1);
}

TEST_F(HttpClientTest, PostWithoutHeadersSendsNoContentType) {
  std::string response;
  // With empty headers no Content-Type is added on the client's side.
  const HttpResult result = client_.Post(Url("", "hata"), L"", "abc", response, 4096);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  std::string head, received, value;
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, received));
  EXPECT_FALSE(FindHeader(head, "Content-Type", value)) << head;
  EXPECT_EQ(received, "abc");
}

TEST_F(HttpClientTest, PostReportsEveryStatusWithoutTheNotFoundSuffix) {
  // 404 and 410 are included to show POST never sets notFound or the "dosya sunucuda yok" suffix.
  const uint32_t statuses[] = {400, 413, 500, 404, 410, 503};
  for (uint32_t status : statuses) {
    SCOPED_TRACE(status);
    std::string response;
    const HttpResult result =
        client_.Post(Url(FormatNarrow("status=%u", status), "hata"), L"", "rapor", response, 4096);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.notFound);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.winError, 0u);
    // 5 is the length of the sent "rapor".
    EXPECT_EQ(result.bytes, 5u);
    EXPECT_EQ(result.message, FormatText(L"sunucu %d döndü", static_cast<int>(status)));
    // The answer was read before the status was judged.
    EXPECT_EQ(response, FormatNarrow("status %u\n", status));
    EXPECT_EQ(FaultServerRequestCount(path_), 1);
  }
}

TEST_F(HttpClientTest, PostKeepsTheAnswerUpToTheCapWithoutAnError) {
  struct Row {
    size_t size;
    size_t cap;
  };
  // The answer is cut to min(size, cap): 10000 against 4096 keeps 4096, a cap of 0 keeps nothing,
  // and in each case the call still succeeds.
  const Row rows[] = {{10000, 4096}, {4096, 4096}, {4097, 4096}, {100, 10}, {10, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatNarrow("answer %zu cap %zu", row.size, row.cap));
    std::string response;
    const HttpResult result = client_.Post(Url(FormatNarrow("gen=%zu", row.size), "hata"), L"", "r", response, row.cap);
    EXPECT_TRUE(result.ok) << ToUtf8(result.message);
    EXPECT_TRUE(result.message.empty());
    // The single byte "r" that was sent.
    EXPECT_EQ(result.bytes, 1u);
    EXPECT_TRUE(response == FaultServerPattern(std::min(row.size, row.cap)));
  }
}

TEST_F(HttpClientTest, PostToAClosedPortOrASilentServerFailsWithoutStatus) {
  std::string response;
  HttpResult result = client_.Post("http://127.0.0.1:1/hata", L"", "rapor", response, 4096);
  ExpectSystemFailure(result, L"sunucuya ulaşılamadı (127.0.0.1)", 12029);
  EXPECT_EQ(result.status, 0u);
  EXPECT_EQ(result.bytes, 0u);

  // POST time-outs are the client's own, separate from the GETs'.
  HttpClient impatientPost(kPatient, kImpatient);
  // delay=6 exceeds the 1 s POST receive time-out; no status arrives.
  result = impatientPost.Post(Url("delay=6", "hata"), L"", "rapor", response, 4096);
  ExpectSystemFailure(result, L"sunucu yanıt vermedi (127.0.0.1)", CodeOnThisSystem(12002, 10060));
  EXPECT_EQ(result.status, 0u);
}

}  // namespace
}  // namespace dl
