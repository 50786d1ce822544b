/*
 * Drives CheckManifestSignature against a local fault server with a fixed manifest, its signature
 * file, and a two-row key table. Each test gets its own server folder. It stores or fakes the
 * `.sig` response there, calls Check, and then compares the verdict, the exact status text, the
 * returned signature text, and sometimes the request the server logged.
 */
#include "update/check_signature.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download_test_fixture.h"

namespace dl {
namespace {

// Long timeouts, so a slow test machine cannot turn a good fetch into a fetch failure.
constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};

// Made by tests/fixtures/make_manifest_signature_fixture.sh with the
// development key of tests/keys (the same fixture the signature tests use).
constexpr const char* kDevPublicKey = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
// The signature covers these exact bytes, CRLFs and tab included, so any edit to this literal
// breaks the Verified test.
constexpr const char kManifest[] =
    "{\r\n  \"version\": 3,\r\n  \"generatedAtUtc\": \"2026-11-02T08:00:00Z\",\r\n  \"files\": [\r\n    "
    "{\"path\": \"Veri/Şehir haritası.pak\",\t\"size\": 12}\r\n  ]\r\n}\r\n";
constexpr const char kSignatureFile[] =
    "DM-MANIFEST-IMZA 1 ed25519 1b56609b71ea2a81 "
    "2cb241f7357a372082bea73a5361fc93f3852042a835bea801331cb59b94f136"
    "48cc0b32a1db7559399b02def33dcd7937e6afc3887b0c42cad8f0c4a3c7b706\r\n";

// Reads the first 64 characters of `hex` as 32 bytes, two characters per byte; the nibble lambda
// handles digits and lowercase letters only.
TrustedKey Row(const char* name, const char* hex) {
  TrustedKey key{name, {}};
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i < 32; ++i)
    key.publicKey[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
  return key;
}

// The first row has a null name. With trustedKeyCount at 1, only that row remains, and the test
// expects the no-embedded-key failure.
const TrustedKey kTable[] = {{nullptr, {}}, Row("gelistirme", kDevPublicKey)};

class CheckManifestSignatureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    // A unique folder keeps stored signature files and request counts from leaking between tests.
    folder_ = "/" + UniqueServerFolder();
    options_.trustedKeys = kTable;
    options_.trustedKeyCount = 2;
    // The query stays behind ".sig".
    options_.manifestUrl = FaultServerUrl(folder_ + "/manifest.json?v=7");
  }

  void ServeSignature(const std::string& text) {
    ASSERT_TRUE(FaultServerStore(folder_ + "/manifest.json.sig", text));
  }

  // The sentinel values show whether the call overwrote `status` and cleared `signature` before
  // filling it.
  SignatureCheck Check(const std::string& manifest, bool required) {
    status_ = L"(unset)";
    signature_ = "left over";
    return CheckManifestSignature(client_, options_, manifest, required, &cancel_, signature_, status_);
  }

  HttpClient client_{kPatient, kPatient};
  SyncOptions options_;
  std::atomic<bool> cancel_{false};
  std::string folder_;
  std::string signature_;
  std::wstring status_;
};

TEST_F(CheckManifestSignatureTest, AGoodSignatureVerifiesWithTheKeyNameAndTheFilesKeyId) {
  ServeSignature(kSignatureFile);
  for (bool required : {false, true}) {
    SCOPED_TRACE(required);
    EXPECT_EQ(Check(kManifest, required), SignatureCheck::Verified);
    EXPECT_EQ(status_, L"geçerli (gelistirme, 1b56609b71ea2a81)");
    EXPECT_EQ(signature_, kSignatureFile);
  }
  std::string head, body;
  ASSERT_TRUE(FaultServerRequest(folder_ + "/manifest.json.sig", 1, head, body));
  // Request 1 is the first GET of that path, and it carries the manifest URL's query after `.sig`.
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET " + folder_ + "/manifest.json.sig?v=7");
}

TEST_F(CheckManifestSignatureTest, ARejectedSignatureReportsTheReasonAndTheKeyIdWhenThereIsOne) {
  std::string changed = kManifest;
  // The third byte from the end falls in the manifest's trailing whitespace, yet the signature no
  // longer matches.
  changed[changed.size() - 3] = ' ';  // whitespace counts too
  ServeSignature(kSignatureFile);
  EXPECT_EQ(Check(changed, false), SignatureCheck::Failed);
  EXPECT_EQ(status_,
            L"TUTMADI: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar "
            L"1b56609b71ea2a81]");

  // An unsupported version fails before the key is looked at, so no key id is appended; the
  // fetched text is still returned.
  ServeSignature("DM-MANIFEST-IMZA 2 ed25519 1b56609b71ea2a81 00\n");
  EXPECT_EQ(Check(kManifest, false), SignatureCheck::Failed);
  EXPECT_EQ(status_, L"TUTMADI: imza sürümü desteklenmiyor");
  EXPECT_EQ(signature_, "DM-MANIFEST-IMZA 2 ed25519 1b56609b71ea2a81 00\n");

  options_.trustedKeyCount = 1;  // only the unnamed row
  ServeSignature(kSignatureFile);
  EXPECT_EQ(Check(kManifest, false), SignatureCheck::Failed);
  EXPECT_EQ(status_, L"TUTMADI: launcher'da gömülü genel anahtar yok");
}

TEST_F(CheckManifestSignatureTest, AMissingSignatureIsAcceptedOnlyWhenNotRequired) {
  for (const char* items : {"status=404", "status=410"}) {
    SCOPED_TRACE(items);
    // FaultPath makes the server answer this status for the manifest path and whatever lies below
    // it, the `.sig` included.
    options_.manifestUrl = FaultServerUrl(FaultPath(items, "manifest.json"));
    EXPECT_EQ(Check(kManifest, false), SignatureCheck::UnsignedAccepted);
    EXPECT_EQ(status_, L"imzasız (geçiş dönemi: manifest.json.sig yok)");
    EXPECT_EQ(Check(kManifest, true), SignatureCheck::Failed);
    EXPECT_EQ(status_, L"imza dosyası (manifest.json.sig) sunucuda yok");
  }
  // Nothing stored at all: the server's own 404.
  EXPECT_EQ(Check(kManifest, false), SignatureCheck::UnsignedAccepted);
  EXPECT_EQ(Check(kManifest, true), SignatureCheck::Failed);
}

TEST_F(CheckManifestSignatureTest, ASignatureThatCannotBeFetchedIsAFailureEvenWhenNotRequired) {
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
    options_.manifestUrl = FaultServerUrl(path);
    EXPECT_EQ(Check(kManifest, false), SignatureCheck::Failed);
    if (row.prefixOnly) {
      EXPECT_EQ(status_.substr(0, row.status.size()), row.status) << ToUtf8(status_);
      EXPECT_GT(status_.size(), row.status.size());
    } else {
      EXPECT_EQ(status_, row.status);
    }
    // Each failure came from a single request, with no retry.
    EXPECT_EQ(FaultServerRequestCount(path + ".sig"), 1);
  }
}

TEST_F(CheckManifestSignatureTest, CancellationLeavesTheStatusAlone) {
  ServeSignature(kSignatureFile);
  cancel_ = true;
  // The flag is set before the call, so the fetch reports cancelled at once.
  EXPECT_EQ(Check(kManifest, true), SignatureCheck::Cancelled);
  EXPECT_EQ(status_, L"(unset)");
}

}  // namespace
}  // namespace dl
