/*
 * Runs JudgeManifestSignature over a table where each row fixes the manifest bytes, the fetch
 * result, the required flag and how many rows of the fixture key table count. Each row checks both
 * the decided SignatureCheck and the exact status text. Helpers build each FetchedSignature kind,
 * and a failed fetch can carry a body to show that body is never read.
 */
#include "release/check_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "base/unicode.h"
#include "release/signature_test_fixture.h"

namespace dl {
namespace {

FetchedSignature Found(std::string text) { return {SignatureFetch::Found, std::move(text), L""}; }
FetchedSignature NotFound() { return {SignatureFetch::NotFound, "", L""}; }
// A Failed fetch may still carry text in `partial`, so a row can show that a good signature left
// behind by a failed fetch is ignored.
FetchedSignature FetchFailed(std::wstring error, std::string partial = "") {
  return {SignatureFetch::Failed, std::move(partial), std::move(error)};
}

std::string ChangedManifest() {
  std::string changed = kFixtureManifest;
  // Replacing one byte near the end leaves the signature file as it was but breaks verification;
  // the manifest must be at least three bytes long.
  changed[changed.size() - 3] = ' ';  // whitespace counts too
  return changed;
}

// Every way a fetch can end, judged with the fixture's manifest and keys.
TEST(JudgeManifestSignatureTest, TheFetchOutcomeTheKeysAndRequiredDecide) {
  const std::string good = kFixtureSignatureFile;
  // Expected text for a signature that no longer verifies: the judge still appends the key id,
  // because verification reported one from the signature file.
  const std::wstring rejected =
      L"TUTMADI: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar "
      L"b2f9195ca9cd2995]";
  struct Row {
    const char* name;
    std::string manifest;
    FetchedSignature fetched;
    bool required;
    int32_t keyCount;
    SignatureCheck check;
    std::wstring status;
  };
  // A keyCount of 1 limits verification to the table's first row, and the NotFound row that
  // carries a good body shows that the outcome alone decides.
  const Row rows[] = {
      {"good, not required", kFixtureManifest, Found(good), false, 2, SignatureCheck::Verified,
       L"geçerli (gelistirme, b2f9195ca9cd2995)"},
      {"good, required", kFixtureManifest, Found(good), true, 2, SignatureCheck::Verified,
       L"geçerli (gelistirme, b2f9195ca9cd2995)"},
      {"manifest changed", ChangedManifest(), Found(good), false, 2, SignatureCheck::Failed, rejected},
      {"manifest changed, required", ChangedManifest(), Found(good), true, 2, SignatureCheck::Failed, rejected},
      {"unsupported version", kFixtureManifest, Found("DM-MANIFEST-IMZA 2 ed25519 b2f9195ca9cd2995 00\n"), false, 2,
       SignatureCheck::Failed, L"TUTMADI: imza sürümü desteklenmiyor"},
      {"only the unnamed row", kFixtureManifest, Found(good), false, 1, SignatureCheck::Failed,
       L"TUTMADI: launcher'da gömülü genel anahtar yok"},
      {"empty file", kFixtureManifest, Found(""), false, 2, SignatureCheck::Failed,
       L"TUTMADI: imza dosyası biçimi tanınmadı"},
      {"missing, not required", kFixtureManifest, NotFound(), false, 2, SignatureCheck::UnsignedAccepted,
       L"imzasız (geçiş dönemi: manifest.json.sig yok)"},
      {"missing, required", kFixtureManifest, NotFound(), true, 2, SignatureCheck::Failed,
       L"imza dosyası (manifest.json.sig) sunucuda yok"},
      {"fetch failed, not required", kFixtureManifest, FetchFailed(L"sunucu 500 döndü"), false, 2,
       SignatureCheck::Failed, L"imza dosyası alınamadı: sunucu 500 döndü"},
      {"fetch failed, required", kFixtureManifest, FetchFailed(L"sunucu 503 döndü"), true, 2, SignatureCheck::Failed,
       L"imza dosyası alınamadı: sunucu 503 döndü"},
      // What a failed fetch left behind is never judged, even a good signature.
      {"fetch failed with a good body", kFixtureManifest, FetchFailed(L"yanıt beklenenden büyük", good), false, 2,
       SignatureCheck::Failed, L"imza dosyası alınamadı: yanıt beklenenden büyük"},
      {"missing with a body",
       kFixtureManifest,
       {SignatureFetch::NotFound, good, L""},
       true,
       2,
       SignatureCheck::Failed,
       L"imza dosyası (manifest.json.sig) sunucuda yok"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SignatureJudgement judged =
        JudgeManifestSignature(row.manifest, row.fetched, row.required, kFixtureKeyTable, row.keyCount);
    EXPECT_EQ(judged.check, row.check);
    // Streaming the status through ToUtf8 makes a failure print the Turkish text readably rather
    // than as wide characters.
    EXPECT_EQ(judged.status, row.status) << ToUtf8(judged.status);
  }
}

}  // namespace
}  // namespace dl
