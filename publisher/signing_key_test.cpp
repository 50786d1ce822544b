#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "crypto/ed25519.h"
#include "publisher/base64.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_key_pem.h"
#include "publisher/signing_key.h"

namespace dl {
namespace {

// tests/keys/dev_release_key.pem as it is committed (note lines included).
constexpr char kDevKeyFile[] =
    "DEVELOPMENT-ONLY Ed25519 signing key for test and development manifests.\n"
    "It is public in this repository: NEVER sign a release with it, and never\n"
    "build a shipped launcher that trusts it (set DL_RELEASE_PUBLIC_KEY).\n"
    "Public half: 1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df\n"
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIDtIkltSoKDI5N5kWGVrnlg/O0nrh2Vf/UTksct+3qXQ\n"
    "-----END PRIVATE KEY-----\n";
constexpr char kDevPublicKey[] = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";

// Signatures openssl made with that key (tests/fixtures/make_manifest_signature_fixture.sh):
// Ed25519 is deterministic, so the publisher must produce the same bytes.
constexpr char kManifest[] =
    "{\r\n  \"version\": 3,\r\n  \"generatedAtUtc\": \"2026-11-02T08:00:00Z\",\r\n  \"files\": [\r\n    "
    "{\"path\": \"Veri/Şehir haritası.pak\",\t\"size\": 12}\r\n  ]\r\n}\r\n";
constexpr char kOpensslSignature[] =
    "2cb241f7357a372082bea73a5361fc93f3852042a835bea801331cb59b94f136"
    "48cc0b32a1db7559399b02def33dcd7937e6afc3887b0c42cad8f0c4a3c7b706";
constexpr char kOpensslEmptyManifestSignature[] =
    "a4bf0484e4c5b00bcaccc4c14beb7a66bc5f1c133bd98bd71e3f3f1f8112e53f"
    "77097db5610247678aea5396b9d61ad4dad5e06237b17638ae03cc594306b704";

std::string SignatureField(const std::string& line) {
  // "DM-MANIFEST-IMZA 1 ed25519 <16> <128>\n"
  return line.substr(line.size() - 1 - 128, 128);
}

TEST(SigningKeyTest, TheDevelopmentKeySignsExactlyAsOpensslDoes) {
  SigningKey key;
  std::string error;
  ASSERT_TRUE(DecodePrivateKeyPem(kDevKeyFile, key, error)) << error;
  EXPECT_EQ(PublicKeyHex(key.publicKey), kDevPublicKey);

  std::string line;
  ASSERT_TRUE(SignManifestBytes(kManifest, key, line, error)) << error;
  EXPECT_EQ(SignatureField(line), kOpensslSignature);
  EXPECT_EQ(line, "DM-MANIFEST-IMZA 1 ed25519 " + KeyIdHex(key.publicKey) + " " + kOpensslSignature + "\n");

  ASSERT_TRUE(SignManifestBytes("", key, line, error)) << error;
  EXPECT_EQ(SignatureField(line), kOpensslEmptyManifestSignature);
}

// A manifest of a few thousand files is far beyond 64 KiB: the bytes must be
// streamed, and the signature still matches openssl's byte for byte.
TEST(SigningKeyTest, MessagesBeyondSixtyFourKibAreSignedAsOpensslSignsThem) {
  SigningKey key;
  std::string error;
  ASSERT_TRUE(DecodePrivateKeyPem(kDevKeyFile, key, error)) << error;
  std::vector<uint8_t> message(100000);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>((131 * i + i / 7) % 256);
  std::array<uint8_t, 64> signature{};
  ASSERT_TRUE(SignEd25519(key, message.data(), message.size(), signature, error)) << error;
  // openssl pkeyutl -sign -rawin -inkey tests/keys/dev_release_key.pem over the same bytes.
  EXPECT_EQ(LowerHex(signature.data(), signature.size()),
            "7d049b79a4c4065ff456c574ffb0c8d2b561d0233250e8647c597e752218e569"
            "d7afc31cded1e88ed684ae690010f34c97fc325c27427a47ce7399a6ee365009");
}

TEST(SigningKeyTest, TheKeyIdIsTheStartOfTheSha256OfThePublicKey) {
  std::array<uint8_t, 32> key{};
  ASSERT_TRUE(ParsePublicKeyHex(kDevPublicKey, key));
  // sha256 of the 32 key bytes, first 8 bytes (printf 1b56... | xxd -r -p | sha256sum).
  EXPECT_EQ(KeyIdHex(key), "b2f9195ca9cd2995");
}

TEST(SigningKeyTest, AGeneratedKeyRoundTripsThroughItsPemFileAndVerifies) {
  SigningKey first;
  SigningKey second;
  std::string error;
  ASSERT_TRUE(GenerateSigningKey(first, error)) << error;
  ASSERT_TRUE(GenerateSigningKey(second, error)) << error;
  EXPECT_NE(first.publicKey, second.publicKey);

  std::string pem = EncodePrivateKeyPem(first);
  ASSERT_TRUE(StartsWith(pem, "-----BEGIN PRIVATE KEY-----\n")) << pem;
  ASSERT_NE(pem.find("\n-----END PRIVATE KEY-----\n"), std::string::npos);
  // The body is openssl's PKCS#8 form: the fixed Ed25519 header, then the seed.
  std::string der;
  ASSERT_TRUE(Base64Decode(pem.substr(28, pem.find("-----END") - 28), der));
  ASSERT_EQ(der.size(), 48u);
  EXPECT_EQ(LowerHex(reinterpret_cast<const uint8_t*>(der.data()), 16), "302e020100300506032b657004220420");
  EXPECT_EQ(der.substr(16), std::string(reinterpret_cast<const char*>(first.seed.data()), 32));

  SigningKey loaded;
  ASSERT_TRUE(DecodePrivateKeyPem(pem, loaded, error)) << error;
  EXPECT_EQ(loaded.publicKey, first.publicKey);
  EXPECT_EQ(loaded.seed, first.seed);

  const std::string message = "herhangi bir ileti";
  std::array<uint8_t, 64> signature{};
  ASSERT_TRUE(SignEd25519(loaded, message.data(), message.size(), signature, error)) << error;
  EXPECT_TRUE(VerifyEd25519(std::span<const uint8_t, 32>(first.publicKey), message.data(), message.size(),
                            std::span<const uint8_t, 64>(signature)));
  EXPECT_FALSE(VerifyEd25519(std::span<const uint8_t, 32>(second.publicKey), message.data(), message.size(),
                             std::span<const uint8_t, 64>(signature)));
}

TEST(SigningKeyTest, KeyFilesThatAreNotEd25519KeysAreRefusedWithoutShowingTheirContent) {
  const std::string body = "MC4CAQAwBQYDK2VwBCIEIDtIkltSoKDI5N5kWGVrnlg/O0nrh2Vf/UTksct+3qXQ";
  // An X25519 key has the same layout with OID 1.3.101.110.
  const std::string x25519 = "MC4CAQAwBQYDK2VuBCIEIDtIkltSoKDI5N5kWGVrnlg/O0nrh2Vf/UTksct+3qXQ";
  struct Row {
    const char* name;
    std::string text;
    const char* reason;
  } rows[] = {
      {"no BEGIN line", body + "\n", "satırı yok"},
      {"no END line", "-----BEGIN PRIVATE KEY-----\n" + body + "\n", "satırı yok"},
      {"not base64", "-----BEGIN PRIVATE KEY-----\n" + body + "!\n-----END PRIVATE KEY-----\n", "base64"},
      {"X25519 key", "-----BEGIN PRIVATE KEY-----\n" + x25519 + "\n-----END PRIVATE KEY-----\n", "Ed25519"},
      {"cut short", "-----BEGIN PRIVATE KEY-----\n" + body.substr(0, 40) + "\n-----END PRIVATE KEY-----\n", "Ed25519"},
  };
  for (const Row& row : rows) {
    SigningKey key;
    std::string error;
    EXPECT_FALSE(DecodePrivateKeyPem(row.text, key, error)) << row.name;
    EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
    EXPECT_EQ(error.find(body.substr(0, 20)), std::string::npos) << row.name << ": " << error;
  }
}

}  // namespace
}  // namespace dl
