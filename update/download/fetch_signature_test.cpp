/*
 * Tests fetching the signature beside a manifest from the fault server and judging the manifest by
 * it, as the sync run does. Each test serves or withholds a .sig in its own server folder and
 * calls Check. Check fills fetched_ with what the fetch brought and judged_ with the judgement
 * against the fixture key table. The test then inspects both, along with the server's record of
 * requests. The cases are a good signature, rejected ones, a missing file, fetches that fail, and
 * a cancel before any request.
 */
#include "update/download/fetch_signature.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/unicode.h"
#include "net/http_client.h"
#include "release/signature_test_fixture.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};

// Fetches the signature and judges the manifest by it, as the sync run does.
class FetchSignatureTest : public testing::Test {
 protected:
  void SetUp() override {
    // A port of 0 means no fault server was found, and every test here needs one.
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    // A fresh folder per test keeps stored files and request counts apart from other tests.
    folder_ = "/" + UniqueServerFolder();
    // The query stays behind ".sig".
    manifestUrl_ = FaultServerUrl(folder_ + "/manifest.json?v=7");
  }

  void ServeSignature(const std::string& text) { ASSERT_TRUE(FaultServerStore(folder_ + "/manifest.json.sig", text)); }

  // False when the fetch was cancelled; the judgement is then left alone.
  bool Check(const std::string& manifest, bool required) {
    // Seeded with leftovers so the tests show that FetchSignature replaces fetched_ whole; a good
    // fetch must leave the error empty.
    fetched_.text = "left over";
    fetched_.error = L"left over";
    if (!FetchSignature(client_, manifestUrl_, &cancel_, fetched_)) return false;
    judged_ = JudgeManifestSignature(manifest, fetched_, required, kFixtureKeyTable, keyCount_);
    return true;
  }

  HttpClient client_{kPatient, kPatient};
  std::string manifestUrl_;
  // How many rows of kFixtureKeyTable the judgement may use; 1 leaves only the unnamed row.
  int32_t keyCount_ = 2;
  std::atomic<bool> cancel_{false};
  std::string folder_;
  FetchedSignature fetched_;
  // Preset to a marked status so that a judgement that never ran, as after a cancel, stays
  // visible.
  SignatureJudgement judged_{SignatureCheck::Failed, L"(unset)"};
};

TEST_F(FetchSignatureTest, AGoodSignatureVerifiesWithTheKeyNameAndTheFilesKeyId) {
  ServeSignature(kFixtureSignatureFile);
  // Once the signature verifies, whether it was required makes no difference.
  for (bool required : {false, true}) {
    SCOPED_TRACE(required);
    ASSERT_TRUE(Check(kFixtureManifest, required));
    EXPECT_EQ(fetched_.outcome, SignatureFetch::Found);
    EXPECT_EQ(fetched_.text, kFixtureSignatureFile);
    EXPECT_EQ(fetched_.error, L"");
    EXPECT_EQ(judged_.check, SignatureCheck::Verified);
    EXPECT_EQ(judged_.status, L"geçerli (gelistirme, b2f9195ca9cd2995)");
  }
  // The first line of request 1 shows that the manifest's query was carried over to the .sig URL.
  std::string head, body;
  ASSERT_TRUE(FaultServerRequest(folder_ + "/manifest.json.sig", 1, head, body));
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + folder_ + "/manifest.json.sig?v=7");
}

TEST_F(FetchSignatureTest, ARejectedSignatureReportsTheReasonAndTheKeyIdWhenThereIsOne) {
  std::string changed = kFixtureManifest;
  changed[changed.size() - 3] = ' ';  // whitespace counts too
  ServeSignature(kFixtureSignatureFile);
  ASSERT_TRUE(Check(changed, false));
  EXPECT_EQ(judged_.check, SignatureCheck::Failed);
  EXPECT_EQ(judged_.status,
            L"TUTMADI: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar "
            L"b2f9195ca9cd2995]");

  // A signature file whose version field is 2 is refused as unsupported, and its text is still
  // returned as fetched.
  ServeSignature("DM-MANIFEST-IMZA 2 ed25519 b2f9195ca9cd2995 00\n");
  ASSERT_TRUE(Check(kFixtureManifest, false));
  EXPECT_EQ(judged_.check, SignatureCheck::Failed);
  EXPECT_EQ(judged_.status, L"TUTMADI: imza sürümü desteklenmiyor");
  EXPECT_EQ(fetched_.text, "DM-MANIFEST-IMZA 2 ed25519 b2f9195ca9cd2995 00\n");

  keyCount_ = 1;  // only the unnamed row
  ServeSignature(kFixtureSignatureFile);
  ASSERT_TRUE(Check(kFixtureManifest, false));
  EXPECT_EQ(judged_.check, SignatureCheck::Failed);
  EXPECT_EQ(judged_.status, L"TUTMADI: launcher'da gömülü genel anahtar yok");
}

TEST_F(FetchSignatureTest, AMissingSignatureIsAcceptedOnlyWhenNotRequired) {
  // Both 404 and 410 count as the file not being there.
  for (const char* items : {"status=404", "status=410"}) {
    SCOPED_TRACE(items);
    manifestUrl_ = FaultServerUrl(FaultPath(items, "manifest.json"));
    ASSERT_TRUE(Check(kFixtureManifest, false));
    EXPECT_EQ(fetched_.outcome, SignatureFetch::NotFound);
    EXPECT_EQ(judged_.check, SignatureCheck::UnsignedAccepted);
    EXPECT_EQ(judged_.status, L"imzasız (geçiş dönemi: manifest.json.sig yok)");
    ASSERT_TRUE(Check(kFixtureManifest, true));
    EXPECT_EQ(judged_.check, SignatureCheck::Failed);
    EXPECT_EQ(judged_.status, L"imza dosyası (manifest.json.sig) sunucuda yok");
  }
  // Nothing stored at all: the server's own 404.
  ASSERT_TRUE(Check(kFixtureManifest, false));
  EXPECT_EQ(fetched_.outcome, SignatureFetch::NotFound);
  EXPECT_EQ(judged_.check, SignatureCheck::UnsignedAccepted);
  ASSERT_TRUE(Check(kFixtureManifest, true));
  EXPECT_EQ(judged_.check, SignatureCheck::Failed);
}

TEST_F(FetchSignatureTest, ASignatureThatCannotBeFetchedIsAFailureEvenWhenNotRequired) {
  struct Row {
    const char* items;
    std::wstring status;
    bool prefixOnly;
  };
  const Row rows[] = {
      {"status=500", L"imza dosyası alınamadı: sunucu 500 döndü", false},
      {"status=503", L"imza dosyası alınamadı: sunucu 503 döndü", false},
      {"gen=4097", L"imza dosyası alınamadı: yanıt beklenenden büyük: ", true},
      {"resetnow", L"imza dosyası alınamadı: ", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items);
    const std::string path = FaultPath(row.items, "manifest.json");
    manifestUrl_ = FaultServerUrl(path);
    ASSERT_TRUE(Check(kFixtureManifest, false));
    EXPECT_EQ(fetched_.outcome, SignatureFetch::Failed);
    EXPECT_EQ(judged_.check, SignatureCheck::Failed);
    if (row.prefixOnly) {
      EXPECT_EQ(judged_.status.substr(0, row.status.size()), row.status) << ToUtf8(judged_.status);
      EXPECT_GT(judged_.status.size(), row.status.size());
    } else {
      EXPECT_EQ(judged_.status, row.status);
    }
    // FetchSignature makes a single GetToMemory call, so each failure costs exactly one request.
    EXPECT_EQ(FaultServerRequestCount(path + ".sig"), 1);
  }
}

TEST_F(FetchSignatureTest, ACancelledFetchLeavesNothingToJudge) {
  ServeSignature(kFixtureSignatureFile);
  // With cancel set before the call, no request reaches the server and Check returns before
  // judging.
  cancel_ = true;
  EXPECT_FALSE(Check(kFixtureManifest, true));
  EXPECT_EQ(judged_.status, L"(unset)");
  EXPECT_EQ(FaultServerRequestCount(folder_ + "/manifest.json.sig"), 0);
}

}  // namespace
}  // namespace dl
