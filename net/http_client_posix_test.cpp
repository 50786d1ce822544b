#include "net/http_client.h"

#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "tests/support/fault_server.h"

namespace dl {
namespace {

// /dev/full accepts the file creation and refuses every write as a full disk,
// the one write failure a test can provoke without filling a disk.
TEST(HttpClientPosixTest, AFullDiskFailsTheDownloadWithTheSystemsCode) {
  ASSERT_NE(FaultServerPort(), 0) << "no fault server: run through ctest";
  HttpClient client;
  int chunks = 0;
  const HttpResult result = client.GetToFile(
      FaultServerUrl(FaultPath("gen=1000", "f.bin")), L"/dev/full", [&](const uint8_t*, size_t) { ++chunks; }, nullptr,
      1000);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.status, 200u);
  EXPECT_EQ(result.winError, 112u);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_EQ(chunks, 0);
  EXPECT_EQ(result.message.rfind(L"diske yazılamadı: ", 0), 0u) << ToUtf8(result.message);
  EXPECT_EQ(result.message.substr(result.message.size() - 10), L" (kod 112)") << ToUtf8(result.message);
}

// A server that sends a header line now and then, never ending its headers,
// is given the receive time-out for them all, not per line.
TEST(HttpClientPosixTest, HeadersThatNeverEndTimeOut) {
  ASSERT_NE(FaultServerPort(), 0) << "no fault server: run through ctest";
  constexpr HttpTimeouts kImpatient = {2000, 2000, 2000, 1000};
  HttpClient impatient(kImpatient, kImpatient);
  std::string body;
  const HttpResult result = impatient.GetToMemory(FaultServerUrl(FaultPath("headtrickle=0.2", "h.bin")), body, 100);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.winError, 12002u) << ToUtf8(result.message);
}

}  // namespace
}  // namespace dl
