/*
 * Tests the block index module. The block-size choice is checked against a table. Indexing a file
 * and indexing its bytes must give the same stored form, and that form must survive a parse and
 * re-serialize. Malformed stored forms must be refused with the expected message and an empty
 * index. A missing file must fail with a code and name the file.
 */
#include "delta/block_index.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "delta/test_pattern.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(BlockIndexTest, BlockSizeGrowsWithTheSquareRootWithinBounds) {
  // 64 MiB has a square root of exactly 8192. For 1536 MiB the root is about 40132, and bit_floor
  // takes it to 32768. 2^40 bytes gives a root of 2^20, which is the cap.
  const struct {
    uint64_t fileSize;
    uint32_t blockSize;
  } rows[] = {{0, kMinBlockSize},     {100, kMinBlockSize},        {8u << 20, 2048},      {64u << 20, 8192},
              {1536ull << 20, 32768}, {1ull << 40, kMaxBlockSize}, {~0ull, kMaxBlockSize}};
  for (const auto& row : rows) EXPECT_EQ(ChooseBlockSize(row.fileSize), row.blockSize) << row.fileSize;
}

TEST(BlockIndexTest, AFileIndexesAsItsBytesAndSurvivesStorage) {
  TempFolder folder;
  // The lengths give no blocks, one short block, exactly one block, one block plus a single byte,
  // and a file longer than one 4 MiB read.
  for (const size_t length : {size_t{0}, size_t{1}, size_t{4096}, size_t{4097}, size_t{(5u << 20) + 7}}) {
    const std::string bytes = Pattern(length, static_cast<uint32_t>(length));
    ASSERT_TRUE(WriteFileAtomic(folder.Join("veri.bin"), bytes.data(), bytes.size()));
    BlockIndex fromFile;
    std::wstring error;
    uint32_t code = 0;
    ASSERT_TRUE(IndexFile(folder.Join("veri.bin"), 4096, fromFile, error, code)) << length;
    const BlockIndex fromBytes = IndexBytes(bytes, 4096);
    ASSERT_EQ(fromFile.blocks.size(), (length + 4095) / 4096) << length;
    const std::string stored = SerializeBlockIndex(fromFile);
    EXPECT_EQ(stored, SerializeBlockIndex(fromBytes)) << length;
    EXPECT_EQ(stored.size(), kBlockIndexHeaderSize + fromFile.blocks.size() * kBlockIndexEntrySize);

    BlockIndex parsed;
    std::string parseError;
    ASSERT_TRUE(ParseBlockIndex(stored, length, parsed, parseError)) << length << ": " << parseError;
    EXPECT_EQ(SerializeBlockIndex(parsed), stored) << length;
    if (length > 4096) {
      // The last block's length runs from 1 to 4096. For 4097 bytes it is 1.
      EXPECT_EQ(parsed.BlockLength(parsed.blocks.size() - 1), (length - 1) % 4096 + 1);
    }
  }
}

TEST(BlockIndexTest, StoredFormsThatDescribeNoSuchFileAreRefused) {
  // 10000 bytes in 4096-byte blocks gives blocks of 4096, 4096 and 1808 bytes.
  const std::string good = SerializeBlockIndex(IndexBytes(Pattern(10000, 1), 4096));  // three blocks
  // Overwrites the good stored form starting at `at`, keeping its length unless bytes run past the
  // end.
  const auto with = [&](size_t at, std::string_view bytes) {
    return std::string(good).replace(at, bytes.size(), bytes);
  };
  const struct {
    const char* name;
    std::string stored;
    uint64_t fileSize;
    const char* error;
  } rows[] = {
      {"empty", "", 10000, "blok dizini tanınmadı"},
      {"header cut short", good.substr(0, 23), 10000, "blok dizini tanınmadı"},
      {"another format", with(0, "DLBLOK02"), 10000, "blok dizini tanınmadı"},
      {"reserved word set", with(12, std::string("\1", 1)), 10000, "blok dizini tanınmadı"},
      {"block size not a power of two", with(8, std::string("\x01\x10\0\0", 4)), 10000,
       "blok dizininde blok boyu geçersiz (4097)"},
      {"block size too small", with(8, std::string("\0\x02\0\0", 4)), 10000, "blok dizininde blok boyu geçersiz (512)"},
      {"block size too large", with(8, std::string("\0\0\x20\0", 4)), 10000,
       "blok dizininde blok boyu geçersiz (2097152)"},
      {"another file's size", good, 10001, "blok dizini başka boyda bir dosyanın (10000 bayt, beklenen 10001)"},
      {"one entry missing", good.substr(0, good.size() - kBlockIndexEntrySize), 10000,
       "blok dizininin uzunluğu dosyanın blok sayısını tutmuyor"},
      {"a byte too many", good + "x", 10000, "blok dizininin uzunluğu dosyanın blok sayısını tutmuyor"},
      // A size whose block count times the entry size would wrap around.
      {"hostile size", with(16, std::string("\0\0\0\0\0\0\0\x80", 8)), 0x8000000000000000ull,
       "blok dizininin uzunluğu dosyanın blok sayısını tutmuyor"},
  };
  for (const auto& row : rows) {
    BlockIndex index;
    // The index starts non-empty so the test can see that a refused parse clears it.
    index.blocks.resize(3);
    std::string error;
    EXPECT_FALSE(ParseBlockIndex(row.stored, row.fileSize, index, error)) << row.name;
    EXPECT_EQ(error, row.error) << row.name;
    EXPECT_TRUE(index.blocks.empty()) << row.name;
  }
}

TEST(BlockIndexTest, AMissingFileIsAnErrorWithItsCode) {
  TempFolder folder;
  BlockIndex index;
  std::wstring error;
  uint32_t code = 0;
  EXPECT_FALSE(IndexFile(folder.Join("yok.bin"), 4096, index, error, code));
  // The open's Windows code comes back unchanged, and the message names the file.
  EXPECT_EQ(code, 2u);
  EXPECT_NE(error.find(L"yok.bin"), std::wstring::npos);
}

}  // namespace
}  // namespace dl
