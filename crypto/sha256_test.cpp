#include "crypto/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace dl {
namespace {

constexpr const char* kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* kMillionADigest = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// FIPS 180-4 example messages.
struct Vector {
  const char* message;
  const char* digest;
};
constexpr Vector kVectors[] = {
    {"", kEmptyDigest},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
};

TEST(Sha256Test, FipsVectorsOneShotAndStreamed) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.message);
    const std::string message = v.message;
    EXPECT_EQ(Sha256Hex(message.data(), message.size()), v.digest);

    // Byte by byte through one hasher gives the same digest.
    Sha256 hasher;
    ASSERT_TRUE(hasher.HasHashObject());
    for (char c : message) hasher.Update(&c, 1);
    EXPECT_EQ(hasher.Finish(), v.digest);
  }
}

TEST(Sha256Test, MillionAFedInUnevenChunks) {
  const std::string million(1000000, 'a');
  // Chunk sizes that straddle the 64-byte block boundary in every way.
  constexpr size_t kChunks[] = {1, 63, 64, 65, 127, 0, 4097, 55, 56, 999};
  Sha256 hasher;
  size_t done = 0;
  for (size_t i = 0; done < million.size(); ++i) {
    size_t n = kChunks[i % std::size(kChunks)];
    if (n > million.size() - done) n = million.size() - done;
    hasher.Update(million.data() + done, n);
    done += n;
  }
  EXPECT_EQ(hasher.Finish(), kMillionADigest);
  EXPECT_EQ(Sha256Hex(million.data(), million.size()), kMillionADigest);
}

TEST(Sha256Test, FinishStartsANewDigest) {
  Sha256 hasher;
  hasher.Update("abc", 3);
  EXPECT_EQ(hasher.Finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hasher.Finish(), kEmptyDigest);
  // And the hasher is good for a whole new message afterwards.
  hasher.Update("ab", 2);
  hasher.Update(nullptr, 0);
  hasher.Update("c", 1);
  EXPECT_EQ(hasher.Finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, MoveKeepsTheRunningDigest) {
  Sha256 first;
  first.Update("ab", 2);
  Sha256 second(std::move(first));
  EXPECT_FALSE(first.HasHashObject());
  first.Update("x", 1);  // does nothing without a hash object
  EXPECT_EQ(first.Finish(), "");
  second.Update("c", 1);

  Sha256 third;
  third.Update("zzz", 3);
  third = std::move(second);
  EXPECT_EQ(third.Finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, HexIsLowerCaseAndCoversAllBytes) {
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  // sha256sum of the bytes 00..ff.
  EXPECT_EQ(Sha256Hex(all, sizeof all), "40aff2e9d2d8922e47afd4648e6967497158785fbd1da870e7110266bf944880");
  EXPECT_EQ(Sha256Hex(nullptr, 0), kEmptyDigest);
}

}  // namespace
}  // namespace dl
