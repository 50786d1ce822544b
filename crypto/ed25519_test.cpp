#include "crypto/ed25519.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {
namespace {

std::vector<uint8_t> FromHex(std::string_view hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
  return bytes;
}

template <size_t N>
std::array<uint8_t, N> FixedFromHex(std::string_view hex) {
  EXPECT_EQ(hex.size(), 2 * N) << hex;
  std::array<uint8_t, N> out{};
  const std::vector<uint8_t> bytes = FromHex(hex);
  for (size_t i = 0; i < N && i < bytes.size(); ++i) out[i] = bytes[i];
  return out;
}

struct Vector {
  const char* name;
  const char* publicKey;
  const char* message;  // hex
  const char* signature;
};

// RFC 8032 section 7.1. Each signature was also re-made with openssl from the
// RFC's secret key (Ed25519 signing is deterministic) and matched byte for byte.
const Vector kRfcVectors[] = {
    {"TEST 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe246"
     "55141438e7a100b"},
    {"TEST 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb"
     "00d291612bb0c00"},
    {"TEST 3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc"
     "027beceea1ec40a"},
    {"TEST 1024", "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
     "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1e355f6c50544e23fb"
     "1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d658675fc6ea534e0810a4432826bf58c94"
     "1efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a7363c344fe6b199ee5d02e82d522c4feba15452f80288a821a5"
     "79116ec6dad2b3b310da903401aa62100ab5d1a36553e06203b33890cc9b832f79ef80560ccb9a39ce767967ed628c6ad573cb116dbefefd7"
     "5499da96bd68a8a97b928a8bbc103b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455c68c83f4a41da4af2b74ef5c53f1d8a"
     "c70bdcb7ed185ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d17ba70eb6248e594e1a2297acbbb39d502f1a"
     "8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092cf67bf2b13fd65f27088d78b7e883c8759d2c4f5c"
     "65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481d9089beccf80cfe2df16a2cf65bd92dd597b0707e0917a"
     "f48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128bab27af87a71314f318c782b23ebfe808b82b0ce26401d2e22f04d83d12"
     "55dc51addd3b75a2b1ae0784504df543af8969be3ea7082ff7fc9888c144da2af58429ec96031dbcad3dad9af0dcbaaaf268cb8fcffead94f"
     "3c7ca495e056a9b47acdb751fb73e666c6c655ade8297297d07ad1ba5e43f1bca32301651339e22904cc8c42f58c30c04aafdb038dda0847d"
     "d988dcda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec57fb3d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34dff7310fdc82ae"
     "bfd904b01e1dc54b2927094b2db68d6f903b68401adebf5a7e08d78ff4ef5d63653a65040cf9bfd4aca7984a74d37145986780fc0b16ac451"
     "649de6188a7dbdf191f64b5fc5e2ab47b57f7f7276cd419c17a3ca8e1b939ae49e488acba6b965610b5480109c8b17b80e1b7b750dfc7598d"
     "5d5011fd2dcc5600a32ef5b52a1ecc820e308aa342721aac0943bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a43dd497f01f17c0e"
     "2cb3797aa2a2f256656168e6c496afc5fb93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b50d334ba77c225bc3"
     "07ba537152f3f1610e4eafe595f6d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fde7cb68606937380db"
     "2eaaa707b4c4185c32eddcdd306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8cac60c905c15fc910840"
     "b94c00a0b9d0",
     "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4f681e30a6a"
     "c00a9704a188a03"},
    {"TEST SHA(abc)", "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad"
     "9bef1177331a704"},
};

struct Case {
  std::string name;
  std::array<uint8_t, 32> key;
  std::vector<uint8_t> message;
  std::array<uint8_t, 64> signature;
};

Case FromVector(const Vector& v) {
  return {v.name, FixedFromHex<32>(v.publicKey), FromHex(v.message), FixedFromHex<64>(v.signature)};
}

bool Verify(const Case& c) { return VerifyEd25519(c.key, c.message.data(), c.message.size(), c.signature); }

// A signature made with Debian's openssl, not with the library we verify with.
struct OpensslFixture {
  const char* kind;  // "r0": R starts with a zero byte, "s0": S does
  int n;
  const char* signature;
};
// Made by tests/fixtures/make_ed25519_fixture.sh (OpenSSL 3.0.22); its key's
// public half starts with a zero byte.
constexpr const char* kFixturePublicKey = "00149a911abcc40e38edb9cde201a292cdb3f6caab0b69e14766705e2f41cf75";
// Message n: "Bağımsız imza denemesi #<n>\r\nsatır 2\ttab\n" in UTF-8.
const OpensslFixture kOpensslFixtures[] = {
    {"any", 0,
     "baf8638574901d433baae562f842d8c85cb7a178430cf5684922b653033b2a99"
     "458e19145ac0c3e05f623adcb706793a96387d78d1d685827dfc82cec376590b"},
    {"r0", 99,
     "00293063b3649da27743f29393380c5771ca020ffc7e26e2bb92dd17a896c974"
     "f8596117b9035f9b21a29609558d14d75e409e80b09e502bc92552a4bdc3f00c"},
    {"s0", 71,
     "1b18b4c99fefb3cd2df3416d8d4c90ca6a490351f3318c3b5b05e3dba4a88aa7"
     "007e437bbc143e34b97f39736bccc1c28b6052c4314fb46b094a7102793bdc06"},
};

Case FromFixture(const OpensslFixture& f) {
  const std::string text =
      "Ba\xC4\x9F\xC4\xB1ms\xC4\xB1z imza denemesi #" + std::to_string(f.n) + "\r\nsat\xC4\xB1r 2\ttab\n";
  return {std::string("openssl ") + f.kind, FixedFromHex<32>(kFixturePublicKey),
          std::vector<uint8_t>(text.begin(), text.end()), FixedFromHex<64>(f.signature)};
}

std::vector<Case> AllGoodCases() {
  std::vector<Case> cases;
  for (const Vector& v : kRfcVectors) cases.push_back(FromVector(v));
  for (const OpensslFixture& f : kOpensslFixtures) cases.push_back(FromFixture(f));
  return cases;
}

TEST(Ed25519Test, RfcVectorsAndOpensslSignaturesVerify) {
  for (const Case& c : AllGoodCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Verify(c));
  }
}

TEST(Ed25519Test, OneFlippedBitAnywhereFails) {
  for (const Case& good : AllGoodCases()) {
    SCOPED_TRACE(good.name);
    // Every bit of the signature and key; the message's first, last and a middle byte.
    for (size_t bit = 0; bit < 64 * 8; ++bit) {
      Case c = good;
      c.signature[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      EXPECT_FALSE(Verify(c)) << "signature bit " << bit;
    }
    for (size_t bit = 0; bit < 32 * 8; ++bit) {
      Case c = good;
      c.key[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      EXPECT_FALSE(Verify(c)) << "key bit " << bit;
    }
    if (good.message.empty()) continue;
    for (size_t at : {size_t{0}, good.message.size() / 2, good.message.size() - 1}) {
      for (int bit : {0, 7}) {
        Case c = good;
        c.message[at] ^= static_cast<uint8_t>(1u << bit);
        EXPECT_FALSE(Verify(c)) << "message byte " << at << " bit " << bit;
      }
    }
  }
}

TEST(Ed25519Test, MessageLengthMatters) {
  Case c = FromVector(kRfcVectors[2]);  // "af82"
  c.message.push_back(0);
  EXPECT_FALSE(Verify(c));
  c.message.resize(1);
  EXPECT_FALSE(Verify(c));
  // Null message: only the empty message may be null.
  const Case empty = FromVector(kRfcVectors[0]);
  EXPECT_TRUE(VerifyEd25519(empty.key, nullptr, 0, empty.signature));
  EXPECT_FALSE(VerifyEd25519(empty.key, nullptr, 1, empty.signature));
}

// Adds the group order L to S: the same point equation still holds, so only an
// explicit S < L check refuses it.
TEST(Ed25519Test, UnreducedScalarIsRejected) {
  constexpr uint8_t kL[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                              0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  for (const Case& good : AllGoodCases()) {
    SCOPED_TRACE(good.name);
    Case c = good;
    unsigned carry = 0;
    for (size_t i = 0; i < 32; ++i) {
      const unsigned sum = c.signature[32 + i] + kL[i] + carry;
      c.signature[32 + i] = static_cast<uint8_t>(sum);
      carry = sum >> 8;
    }
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(Verify(c));
  }
}

TEST(Ed25519Test, MalformedKeysAndSignaturesAreFalse) {
  const Case good = FromVector(kRfcVectors[1]);
  struct KeyRow {
    const char* name;
    const char* hex;
  };
  const KeyRow keys[] = {
      {"zero", "0000000000000000000000000000000000000000000000000000000000000000"},
      {"zero, x sign set", "0000000000000000000000000000000000000000000000000000000000000080"},
      {"all ff", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
      // y = 2 gives x^2 = (y^2-1)/(d y^2+1) without a square root: no curve point.
      {"off the curve", "0200000000000000000000000000000000000000000000000000000000000000"},
      // y below 2^192 once took the whole process down inside the library.
      {"y = 1", "0100000000000000000000000000000000000000000000000000000000000000"},
      {"y = 2^64", "0000000000000000010000000000000000000000000000000000000000000000"},
      {"y < 2^192", "65b2ffb47be7c5711fb8fe0f3136d849ac36c138609bbb5d0000000000000000"},
      {"y < 2^192, x sign set", "f49f966b6f0e55cca5a96d7e194b8724a5b70ad3723ecaf20000000000000080"},
      {"y = p", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"},
  };
  std::array<uint8_t, 64> zeroSig{}, onesSig{};
  onesSig.fill(0xff);
  for (const KeyRow& row : keys) {
    SCOPED_TRACE(row.name);
    const std::array<uint8_t, 32> key = FixedFromHex<32>(row.hex);
    for (const auto& sig : {good.signature, zeroSig, onesSig})
      EXPECT_FALSE(VerifyEd25519(key, good.message.data(), good.message.size(), sig));
  }
  for (const auto& sig : {zeroSig, onesSig})
    EXPECT_FALSE(VerifyEd25519(good.key, good.message.data(), good.message.size(), sig));
}

// Manifests of thousands of files are far beyond 64 KiB, where the library's
// own signature calls give up (and used to take the process down).
TEST(Ed25519Test, MessagesBeyondSixtyFourKibVerify) {
  std::vector<uint8_t> message(100000);
  for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>((131 * i + i / 7) % 256);
  // openssl pkeyutl -sign -rawin with tests/keys/dev_release_key.pem over these bytes.
  const auto key = FixedFromHex<32>("1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df");
  auto signature = FixedFromHex<64>(
      "7d049b79a4c4065ff456c574ffb0c8d2b561d0233250e8647c597e752218e569"
      "d7afc31cded1e88ed684ae690010f34c97fc325c27427a47ce7399a6ee365009");
  EXPECT_TRUE(VerifyEd25519(key, message.data(), message.size(), signature));
  message[70000] ^= 1;
  EXPECT_FALSE(VerifyEd25519(key, message.data(), message.size(), signature));
}

}  // namespace
}  // namespace dl
