// Checks the committed development key against the built-in public key with
// openssl, an implementation independent of ours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "crypto/ed25519.h"
#include "release/release_key.h"

namespace dl {
namespace {

constexpr const char* kDevelopmentKeyHex = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
// DL_SOURCE_DIR comes from the build and points at the source tree holding the committed key file.
const std::string kKeyFile = std::string(DL_SOURCE_DIR) + "/tests/keys/dev_release_key.pem";

// Standard output of a shell command; empty on failure.
std::vector<uint8_t> RunCommand(const std::string& command) {
  std::vector<uint8_t> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  uint8_t buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
  // A nonzero exit status clears the output, so partial output from a failed command is never used
  // as a result.
  if (pclose(pipe) != 0) out.clear();
  return out;
}

TEST(ReleaseKeyPosixTest, DevelopmentKeyFileMatchesItsPublicHalf) {
  // The public key's DER form ends with the 32 raw key bytes.
  const std::vector<uint8_t> der = RunCommand("openssl pkey -in '" + kKeyFile + "' -pubout -outform DER");
  // Fewer than 32 bytes means openssl produced no usable key.
  ASSERT_GE(der.size(), 32u) << "openssl could not read " << kKeyFile;
  EXPECT_EQ(LowerHex(der.data() + der.size() - 32, 32), kDevelopmentKeyHex);
}

TEST(ReleaseKeyPosixTest, BuiltInKeyVerifiesWhatTheDevelopmentKeySigns) {
  // The check only applies when the build trusts the development key as its first key.
  if (ReleasePublicKeyHex() != kDevelopmentKeyHex)
    GTEST_SKIP() << "built with another release key: " << ReleasePublicKeyHex();

  const std::string message = "DM-MANIFEST-IMZA-1\n{\"deneme\": true}\r\n";
  // The process id keeps parallel test runs from sharing one message file.
  const std::string messageFile = testing::TempDir() + "release_key_test_" + std::to_string(getpid()) + ".txt";
  {
    std::ofstream out(messageFile, std::ios::binary);
    out << message;
  }
  const std::vector<uint8_t> signature =
      RunCommand("openssl pkeyutl -sign -rawin -inkey '" + kKeyFile + "' -in '" + messageFile + "'");
  std::remove(messageFile.c_str());
  // An Ed25519 signature is always 64 bytes.
  ASSERT_EQ(signature.size(), 64u);

  std::array<uint8_t, 64> sig;
  std::copy(signature.begin(), signature.end(), sig.begin());
  EXPECT_TRUE(VerifyEd25519(ReleasePublicKey(), message.data(), message.size(), sig));
  // Flipping a single bit must make verification fail, so a verifier that accepts anything is
  // caught.
  sig[10] ^= 1;
  EXPECT_FALSE(VerifyEd25519(ReleasePublicKey(), message.data(), message.size(), sig));
}

}  // namespace
}  // namespace dl
