#include "crypto/hash_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "crypto/sha256.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Bytes that differ from one MiB to the next, so a piece hashed twice or
// skipped changes the digest.
std::string PatternBytes(size_t length, uint32_t seed) {
  std::string bytes(length, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

std::wstring WriteFile(const TempFolder& temp, const char* name, const std::string& bytes) {
  const std::wstring path = temp.Join(name);
  EXPECT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
  return path;
}

TEST(HashFileTest, FipsDigests) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const struct {
    const char* name;
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HashFileResult result = HashFile(WriteFile(temp, c.name, c.bytes));
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.sha256, c.digest);
    EXPECT_EQ(result.bytes, c.bytes.size());
    EXPECT_EQ(result.winError, 0u);
    // The file as it was when its last byte was read, for the caller's change check.
    EXPECT_TRUE(result.endKnown);
    EXPECT_EQ(result.endSize, c.bytes.size());
  }
}

TEST(HashFileTest, SeveralMebibytesInPiecesWithProgress) {
  TempFolder temp;
  // Sizes around the read size: one byte short, exact, one over, several.
  for (const size_t size : {kHashReadSize - 1, kHashReadSize, kHashReadSize + 1, 5 * kHashReadSize + 12345}) {
    SCOPED_TRACE(size);
    const std::string bytes = PatternBytes(size, static_cast<uint32_t>(size));
    std::vector<uint64_t> pieces;
    const HashFileResult result =
        HashFile(WriteFile(temp, "veri.pak", bytes), nullptr, [&](uint64_t n) { pieces.push_back(n); });
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.sha256, Sha256Hex(bytes.data(), bytes.size()));
    EXPECT_EQ(result.bytes, size);
    uint64_t total = 0;
    for (uint64_t n : pieces) {
      EXPECT_GT(n, 0u);
      EXPECT_LE(n, kHashReadSize);
      total += n;
    }
    EXPECT_EQ(total, size);
  }
}

TEST(HashFileTest, CancelStopsBeforeTheNextRead) {
  TempFolder temp;
  const std::wstring path = WriteFile(temp, "buyuk.pak", PatternBytes(8 * kHashReadSize, 7));

  std::atomic<bool> cancel{false};
  int calls = 0;
  const HashFileResult during = HashFile(path, &cancel, [&](uint64_t) {
    ++calls;
    cancel = true;
  });
  EXPECT_TRUE(during.cancelled);
  EXPECT_FALSE(during.ok);
  EXPECT_EQ(during.sha256, "");
  EXPECT_EQ(during.winError, 0u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(during.bytes, kHashReadSize);

  const HashFileResult before = HashFile(path, &cancel);
  EXPECT_TRUE(before.cancelled);
  EXPECT_EQ(before.bytes, 0u);

  // The file was closed: it can be replaced at once.
  const std::string other = "yeni";
  ASSERT_TRUE(WriteFileAtomic(path, other.data(), other.size()));
  cancel = false;
  EXPECT_EQ(HashFile(path, &cancel).sha256, Sha256Hex(other.data(), other.size()));
}

TEST(HashFileTest, FailuresCarryTheWindowsError) {
  TempFolder temp;
  const HashFileResult missing = HashFile(temp.Join("yok.pak"));
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.cancelled);
  EXPECT_EQ(missing.winError, 2u);
  EXPECT_EQ(missing.sha256, "");

  ASSERT_TRUE(CreateDirectories(temp.Join("klasor")));
  const HashFileResult folder = HashFile(temp.Join("klasor"));
  EXPECT_FALSE(folder.ok);
  EXPECT_EQ(folder.winError, 5u);
}

TEST(HashFileTest, ThreadsHashAtOnceWithTheirOwnBuffers) {
  TempFolder temp;
  constexpr int kThreads = 4;
  std::vector<std::wstring> paths;
  std::vector<std::string> expected;
  for (int i = 0; i < kThreads; ++i) {
    const std::string bytes = PatternBytes(3 * kHashReadSize + 1000 * i, 100 + i);
    paths.push_back(WriteFile(temp, ("dosya" + std::to_string(i)).c_str(), bytes));
    expected.push_back(Sha256Hex(bytes.data(), bytes.size()));
  }
  std::vector<std::string> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // Each thread hashes every file, starting at a different one.
      for (int round = 0; round < kThreads; ++round) {
        const int file = (i + round) % kThreads;
        const HashFileResult result = HashFile(paths[file]);
        if (result.sha256 != expected[file]) got[i] += "file " + std::to_string(file) + " wrong; ";
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(got[i], "") << "thread " << i;
}

}  // namespace
}  // namespace dl
