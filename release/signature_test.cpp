/*
 * Tests VerifyManifestSignature with fixture signatures made under a development key. The tests
 * cover the signature file's syntax, the exact bytes that are signed, how rows of the key table
 * are chosen, the size limit and check order, and optional outputs. They also cover the built-in
 * trusted key table and SignatureUrl. Signature files are written as patterns that Expand fills
 * with the key id and a signature, and Verify starts every output at "stale", so each case also
 * shows which outputs were cleared or set.
 */
#include "release/signature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "release/release_key.h"
#include "release/trusted_keys.h"

namespace dl {
namespace {

using enum SignatureVerdict;

// Made by tests/fixtures/make_manifest_signature_fixture.sh (OpenSSL 3.0.22)
// with tests/keys/dev_release_key.pem.
constexpr const char* kDevPublicKey = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
// CRLF line ends, a tab and a non-ASCII file name are kept, so the cases that change any of them
// show that no normalisation happens before checking.
constexpr const char kManifest[] =
    "{\r\n  \"version\": 3,\r\n  \"generatedAtUtc\": \"2026-11-02T08:00:00Z\",\r\n  \"files\": [\r\n    {\"path\": "
    "\"Veri/Şehir haritası.pak\",\t\"size\": 12}\r\n  ]\r\n}\r\n";
// 128 hex digits, as field 5 requires. The two signatures below sign the same message form over
// other manifest bytes.
constexpr const char* kManifestSignature =
    "2cb241f7357a372082bea73a5361fc93f3852042a835bea801331cb59b94f136"
    "48cc0b32a1db7559399b02def33dcd7937e6afc3887b0c42cad8f0c4a3c7b706";
// The same manifest served with a UTF-8 byte-order mark, signed with the mark.
constexpr const char* kBomManifestSignature =
    "4a8d4344021f56fca0e89e35738cea333b9c8f7b01cecdbbdb9e037036d24581"
    "d0550df8f6d83f91d61dca371b56b7016d6dc1238e2c863460db0fd398693009";
// A manifest of zero bytes: the signed message is the prefix alone.
constexpr const char* kEmptyManifestSignature =
    "a4bf0484e4c5b00bcaccc4c14beb7a66bc5f1c133bd98bd71e3f3f1f8112e53f"
    "77097db5610247678aea5396b9d61ad4dad5e06237b17638ae03cc594306b704";

constexpr char kBom[] = "\xEF\xBB\xBF";
// The key id the fixtures carry. The canonical cases expect Valid with it against kDevTable, so it
// is the id Ed25519KeyId gives for kDevPublicKey.
constexpr char kKeyId[] = "b2f9195ca9cd2995";
// RFC 8032 TEST 1's public key: a valid key that signed none of the fixtures.
constexpr const char* kOtherPublicKey = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

// Copies of the texts in signature.cpp, compared literally.
constexpr char kNoKey[] = "launcher'da gömülü genel anahtar yok";
constexpr char kTooLarge[] = "imza dosyası çok büyük";
constexpr char kNotOneLine[] = "imza dosyası tek satır olmalı";
constexpr char kUnknownFormat[] = "imza dosyası biçimi tanınmadı";
constexpr char kBadVersion[] = "imza sürümü desteklenmiyor";
constexpr char kBadAlgorithm[] = "imza algoritması desteklenmiyor";
constexpr char kBadKeyId[] = "anahtar kimliği geçersiz";
constexpr char kBadSignature[] = "imza geçersiz (128 hex olmalı)";
constexpr char kNoMatch[] = "imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış)";

// Reads only digits and lower-case a to f, the form every key here is written in. A null name
// makes an unnamed row, which VerifyManifestSignature skips.
TrustedKey Row(const char* name, std::string_view hex) {
  TrustedKey key{name, {}};
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i < 32; ++i)
    key.publicKey[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
  return key;
}

// One named row holding the development key; this is Verify's default table.
const TrustedKey kDevTable[] = {Row("gelistirme", kDevPublicKey)};

// Raises every letter, though key ids and signatures only hold a to f.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "<K>" becomes the key id, "<S>" the manifest's signature, "<k>" and "<s>"
// their upper-case forms.
std::string Expand(std::string_view pattern, const std::string& signature = kManifestSignature) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const std::string_view rest = pattern.substr(i);
    if (rest.starts_with("<K>"))
      out += kKeyId;
    else if (rest.starts_with("<k>"))
      out += Upper(kKeyId);
    else if (rest.starts_with("<S>"))
      out += signature;
    else if (rest.starts_with("<s>"))
      out += Upper(signature);
    else {
      out += pattern[i];
      continue;
    }
    // Skips the two remaining characters of a three-character placeholder; the loop's own step
    // covers the first character.
    i += 2;
  }
  return out;
}

struct Outputs {
  SignatureVerdict result;
  std::string keyId, keyName, error;
};

// Defaults to the one-row development table, so most cases pass only the manifest and the file.
Outputs Verify(std::string_view manifest, std::string_view file, const TrustedKey* table = kDevTable,
               int32_t count = 1) {
  // The strings start stale, so each expectation on them also shows that the call cleared or wrote
  // that output.
  Outputs out{NoUsableKey, "stale", "stale", "stale"};
  out.result = VerifyManifestSignature(manifest, file, table, count, &out.keyId, &out.keyName, &out.error);
  return out;
}

// One row of the syntax table. The key id output stays empty whenever the file fails before fields
// 4 and 5 pass their checks.
struct FileCase {
  const char* name;
  std::string file;  // pattern for Expand
  SignatureVerdict result;
  const char* error;  // "" for a valid signature
  const char* keyId;  // expected key id output
};

// The signature file's syntax, checked against the unchanged manifest.
const FileCase kFileCases[] = {
    {"canonical with LF", "DM-MANIFEST-IMZA 1 ed25519 <K> <S>\n", Valid, "", kKeyId},
    {"no line end", "DM-MANIFEST-IMZA 1 ed25519 <K> <S>", Valid, "", kKeyId},
    {"CRLF at the end", "DM-MANIFEST-IMZA 1 ed25519 <K> <S>\r\n", Valid, "", kKeyId},
    {"blank lines and blanks at the end", "DM-MANIFEST-IMZA 1 ed25519 <K> <S> \t\r\n\r\n\n  ", Valid, "", kKeyId},
    {"leading blanks", " \t  DM-MANIFEST-IMZA 1 ed25519 <K> <S>\n", Valid, "", kKeyId},
    {"tabs and runs of spaces", "DM-MANIFEST-IMZA\t1  \t ed25519\t\t<K>    <S>\n", Valid, "", kKeyId},
    {"upper-case hex", "DM-MANIFEST-IMZA 1 ed25519 <k> <s>\n", Valid, "", "B2F9195CA9CD2995"},
    {"byte-order mark", std::string(kBom) + "DM-MANIFEST-IMZA 1 ed25519 <K> <S>\r\n", Valid, "", kKeyId},
    // The key id picks the key: a good signature under an id no row has fails.
    {"key id that names no key", "DM-MANIFEST-IMZA 1 ed25519 0000000000000000 <S>\n", NoKeyVerifies, kNoMatch,
     "0000000000000000"},

    {"empty file", "", Malformed, kUnknownFormat, ""},
    {"blanks only", " \t\r\n", Malformed, kUnknownFormat, ""},
    {"byte-order mark only", kBom, Malformed, kUnknownFormat, ""},
    {"two bytes of a mark are not skipped", "\xEF\xBB", Malformed, kUnknownFormat, ""},
    {"two marks", std::string(kBom) + kBom + "DM-MANIFEST-IMZA 1 ed25519 <K> <S>", Malformed, kUnknownFormat, ""},
    {"fields on two lines", "DM-MANIFEST-IMZA 1 ed25519\n<K> <S>\n", Malformed, kNotOneLine, ""},
    {"CR inside the line", "DM-MANIFEST-IMZA 1\red25519 <K> <S>", Malformed, kNotOneLine, ""},
    {"blank line first", "\nDM-MANIFEST-IMZA 1 ed25519 <K> <S>", Malformed, kNotOneLine, ""},
    {"four fields", "DM-MANIFEST-IMZA 1 ed25519 <S>\n", Malformed, kUnknownFormat, ""},
    {"six fields", "DM-MANIFEST-IMZA 1 ed25519 <K> <S> x\n", Malformed, kUnknownFormat, ""},
    {"magic in lower case", "dm-manifest-imza 1 ed25519 <K> <S>\n", Malformed, kUnknownFormat, ""},
    {"magic with the version", "DM-MANIFEST-IMZA-1 1 ed25519 <K> <S>\n", Malformed, kUnknownFormat, ""},
    {"vertical tab is no separator", "DM-MANIFEST-IMZA\v1 ed25519 <K> <S>\n", Malformed, kUnknownFormat, ""},
    {"version 2", "DM-MANIFEST-IMZA 2 ed25519 <K> <S>\n", Malformed, kBadVersion, ""},
    {"version 01", "DM-MANIFEST-IMZA 01 ed25519 <K> <S>\n", Malformed, kBadVersion, ""},
    {"version before algorithm", "DM-MANIFEST-IMZA 2 ED25519 <K>0 <S>0\n", Malformed, kBadVersion, ""},
    {"algorithm in upper case", "DM-MANIFEST-IMZA 1 ED25519 <K> <S>\n", Malformed, kBadAlgorithm, ""},
    {"other algorithm", "DM-MANIFEST-IMZA 1 ed448 <K> <S>\n", Malformed, kBadAlgorithm, ""},
    {"15-digit key id", "DM-MANIFEST-IMZA 1 ed25519 1b56609b71ea2a8 <S>\n", Malformed, kBadKeyId, ""},
    {"17-digit key id", "DM-MANIFEST-IMZA 1 ed25519 <K>0 <S>\n", Malformed, kBadKeyId, ""},
    {"key id not hex", "DM-MANIFEST-IMZA 1 ed25519 1b56609b71ea2a8g <S>\n", Malformed, kBadKeyId, ""},
    {"key id before signature", "DM-MANIFEST-IMZA 1 ed25519 <K>0 <S>0\n", Malformed, kBadKeyId, ""},
    {"127-digit signature", "DM-MANIFEST-IMZA 1 ed25519 <K> " + std::string(kManifestSignature, 127) + "\n", Malformed,
     kBadSignature, ""},
    {"129-digit signature", "DM-MANIFEST-IMZA 1 ed25519 <K> <S>0\n", Malformed, kBadSignature, ""},
    {"signature not hex", "DM-MANIFEST-IMZA 1 ed25519 <K> " + std::string(kManifestSignature, 127) + "x\n", Malformed,
     kBadSignature, ""},
    {"0x in front", "DM-MANIFEST-IMZA 1 ed25519 <K> 0x" + std::string(kManifestSignature, 126) + "\n", Malformed,
     kBadSignature, ""},

    {"signature of another manifest", "DM-MANIFEST-IMZA 1 ed25519 <K> " + std::string(kEmptyManifestSignature),
     NoKeyVerifies, kNoMatch, kKeyId},
    {"all-zero signature", "DM-MANIFEST-IMZA 1 ed25519 <K> " + std::string(128, '0'), NoKeyVerifies, kNoMatch, kKeyId},
};

// Every file case runs against the unchanged kManifest. The key name is set only for Valid, to the
// name of the matching row.
TEST(VerifyManifestSignatureTest, SignatureFileSyntax) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    const Outputs out = Verify(kManifest, Expand(c.file));
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.keyId, c.keyId);
    EXPECT_EQ(out.keyName, c.result == Valid ? "gelistirme" : "");
  }
}

struct ManifestCase {
  const char* name;
  std::string manifest;
  const char* signature;
  SignatureVerdict result;
};

// Replaces the first match only. The EXPECT_NE fails the test when the text is absent, so a case
// cannot quietly check the untouched manifest.
std::string Changed(std::string text, std::string_view from, std::string_view to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Exactly the served bytes are signed: no byte-order mark removal, no
// line-ending or whitespace normalisation.
TEST(VerifyManifestSignatureTest, SignedBytesAreTheServedBytes) {
  const std::string manifest = kManifest;
  const std::string withBom = kBom + manifest;
  const ManifestCase cases[] = {
      {"as signed", manifest, kManifestSignature, Valid},
      {"with the mark, signed with it", withBom, kBomManifestSignature, Valid},
      {"empty manifest", "", kEmptyManifestSignature, Valid},
      {"mark added after signing", withBom, kManifestSignature, NoKeyVerifies},
      {"mark removed after signing", manifest, kBomManifestSignature, NoKeyVerifies},
      {"one digit changed", Changed(manifest, "\"size\": 12", "\"size\": 13"), kManifestSignature, NoKeyVerifies},
      {"tab turned into a space", Changed(manifest, "\t", " "), kManifestSignature, NoKeyVerifies},
      {"CRLF turned into LF", Changed(manifest, "\r\n", "\n"), kManifestSignature, NoKeyVerifies},
      {"trailing line end dropped", manifest.substr(0, manifest.size() - 2), kManifestSignature, NoKeyVerifies},
      {"space appended", manifest + " ", kManifestSignature, NoKeyVerifies},
      {"letter case changed", Changed(manifest, "Şehir", "şehir"), kManifestSignature, NoKeyVerifies},
  };
  for (const ManifestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same well-formed file ending in CRLF, so only the manifest bytes and the
    // signature differ between cases.
    const Outputs out = Verify(c.manifest, Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>\r\n", c.signature));
    EXPECT_EQ(out.result, c.result);
    // Every failure here is NoKeyVerifies and carries the single mismatch text.
    EXPECT_EQ(out.error, c.result == Valid ? "" : kNoMatch);
    // The key id comes with a failure too, so the status can name it.
    EXPECT_EQ(out.keyId, kKeyId);
  }
}

// The tables cover a verifying second row, two rows with the same key, an unnamed row holding the
// right key, and a named row lying past count.
TEST(VerifyManifestSignatureTest, KeyTableRows) {
  const std::string file = Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>\n");
  // eski cannot verify and yeni can, so limiting count to 1 leaves only the wrong key.
  const TrustedKey otherThenDev[] = {Row("eski", kOtherPublicKey), Row("yeni", kDevPublicKey)};
  // The unnamed first row holds the right key but is skipped, and the named row's key is the wrong
  // one.
  const TrustedKey unnamedDev[] = {Row(nullptr, kDevPublicKey), Row("eski", kOtherPublicKey)};
  const TrustedKey unnamedOnly[] = {Row(nullptr, kDevPublicKey), Row(nullptr, kOtherPublicKey)};
  // The only named row lies past count 1, so the table counts as having no usable key.
  const TrustedKey devBeyondCount[] = {Row(nullptr, kOtherPublicKey), Row("yeni", kDevPublicKey)};
  const TrustedKey twoGood[] = {Row("birinci", kDevPublicKey), Row("ikinci", kDevPublicKey)};
  struct Case {
    const char* name;
    const TrustedKey* table;
    int32_t count;
    SignatureVerdict result;
    const char* keyName;
    const char* error;
  } const cases[] = {
      {"second row verifies", otherThenDev, 2, Valid, "yeni", ""},
      {"first row that verifies wins", twoGood, 2, Valid, "birinci", ""},
      {"wrong key only", otherThenDev, 1, NoKeyVerifies, "", kNoMatch},
      {"unnamed row is skipped even when its key fits", unnamedDev, 2, NoKeyVerifies, "", kNoMatch},
      {"null table", nullptr, 1, NoUsableKey, "", kNoKey},
      {"no rows", kDevTable, 0, NoUsableKey, "", kNoKey},
      {"negative count", kDevTable, -1, NoUsableKey, "", kNoKey},
      {"unnamed rows only", unnamedOnly, 2, NoUsableKey, "", kNoKey},
      {"named row beyond the count", devBeyondCount, 1, NoUsableKey, "", kNoKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outputs out = Verify(kManifest, file, c.table, c.count);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.keyName, c.keyName);
    EXPECT_EQ(out.error, c.error);
  }
}

TEST(VerifyManifestSignatureTest, SizeLimitAndCheckOrder) {
  // Padded with spaces to exactly kMaxSignatureFileSize. Trailing blanks are stripped before
  // parsing, so this file still verifies.
  std::string exact = Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>");
  exact.resize(kMaxSignatureFileSize, ' ');
  EXPECT_EQ(Verify(kManifest, exact).result, Valid) << "4096 bytes are allowed";

  // One byte over the limit is refused before any field is read, so no key id comes out.
  const Outputs tooLarge = Verify(kManifest, exact + "\n");
  EXPECT_EQ(tooLarge.result, Malformed);
  EXPECT_EQ(tooLarge.error, kTooLarge);
  EXPECT_EQ(tooLarge.keyId, "");

  // No usable key is reported before anything about the file.
  const Outputs both = Verify(kManifest, exact + "\n", nullptr, 0);
  EXPECT_EQ(both.result, NoUsableKey);
  EXPECT_EQ(both.error, kNoKey);
}

TEST(VerifyManifestSignatureTest, OutputsAreOptional) {
  const std::string good = Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>\n");
  // Each verdict is reachable with every output null: a good file, a wrong manifest, an empty file
  // and a null table.
  EXPECT_EQ(VerifyManifestSignature(kManifest, good, kDevTable, 1, nullptr, nullptr, nullptr), Valid);
  EXPECT_EQ(VerifyManifestSignature("x", good, kDevTable, 1, nullptr, nullptr, nullptr), NoKeyVerifies);
  EXPECT_EQ(VerifyManifestSignature(kManifest, "", kDevTable, 1, nullptr, nullptr, nullptr), Malformed);
  EXPECT_EQ(VerifyManifestSignature(kManifest, good, nullptr, 1, nullptr, nullptr, nullptr), NoUsableKey);
}

TEST(VerifyManifestSignatureTest, ManifestMayHoldAnyBytes) {
  // The manifest is taken as bytes: NUL bytes inside are signed like any other.
  const std::string withNul(kManifest, sizeof kManifest);  // the terminating NUL too
  // The extra NUL makes the bytes differ from what was signed, so the check fails rather than
  // treating the text as ending at the NUL.
  const Outputs out = Verify(withNul, Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>"));
  EXPECT_EQ(out.result, NoKeyVerifies);
  EXPECT_EQ(out.error, kNoMatch);
}

TEST(TrustedKeyTableTest, OneRowWithTheReleaseKey) {
  // The built-in table holds one row, and the same pointer comes back on each call.
  ASSERT_EQ(TrustedKeyCount(), 1);
  const TrustedKey* table = TrustedKeyTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, TrustedKeyTable());
  ASSERT_NE(table[0].keyName, nullptr);
  EXPECT_STREQ(table[0].keyName, "tarnh-2026-11");
  // The row's key must equal the release key in hex form.
  EXPECT_EQ(LowerHex(table[0].publicKey, 32), ReleasePublicKeyHex());
}

TEST(TrustedKeyTableTest, DevelopmentBuildVerifiesDevelopmentSignatures) {
  // The fixtures are signed with the development key, so a build with another release key skips
  // this test.
  if (ReleasePublicKeyHex() != kDevPublicKey) GTEST_SKIP() << "built with a release key";
  std::string keyName;
  const SignatureVerdict result =
      VerifyManifestSignature(kManifest, Expand("DM-MANIFEST-IMZA 1 ed25519 <K> <S>\n"), TrustedKeyTable(),
                              TrustedKeyCount(), nullptr, &keyName, nullptr);
  EXPECT_EQ(result, Valid);
  EXPECT_EQ(keyName, "tarnh-2026-11");
}

// The rows cover a query, a fragment, a '?' inside the fragment, an empty query, a URL with no
// extension, and an empty URL, which becomes ".sig" alone.
TEST(SignatureUrlTest, SigGoesBeforeQueryOrFragment) {
  const struct {
    const char* manifestUrl;
    const char* expected;
  } cases[] = {
      {"https://patch.example/oyun/manifest.json", "https://patch.example/oyun/manifest.json.sig"},
      {"https://patch.example/oyun/manifest.json?v=7", "https://patch.example/oyun/manifest.json.sig?v=7"},
      {"https://patch.example/manifest.json#son", "https://patch.example/manifest.json.sig#son"},
      {"https://patch.example/manifest.json?a=1#b?c", "https://patch.example/manifest.json.sig?a=1#b?c"},
      {"https://patch.example/manifest.json#b?c", "https://patch.example/manifest.json.sig#b?c"},
      {"https://patch.example/manifest.json?", "https://patch.example/manifest.json.sig?"},
      {"http://127.0.0.1:8080/m", "http://127.0.0.1:8080/m.sig"},
      {"", ".sig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifestUrl);
    EXPECT_EQ(SignatureUrl(c.manifestUrl), c.expected);
  }
}

}  // namespace
}  // namespace dl
