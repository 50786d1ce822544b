#include "delta/block_assemble.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "delta/range_plan.h"
#include "delta/test_pattern.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr uint32_t kBlock = 1024;

// The file being built as the route leaves it before the last pass: the new
// length, the fetched ranges at their places and stale bytes everywhere else.
bool PrepareTarget(const std::wstring& path, const std::string& fresh, const std::vector<ByteRange>& fetched,
                   PositionedFile& target) {
  const std::string stale = Pattern(fresh.size() + 1, 77);
  if (!WriteFileAtomic(path, stale.data(), stale.size())) return false;
  if (!target.Open(path, PositionedFile::Mode::ReadWrite) || !target.Resize(fresh.size())) return false;
  for (const ByteRange& range : fetched)
    if (!target.WriteAt(range.first, fresh.data() + range.first, range.length)) return false;
  return true;
}

// Found blocks and fetched ranges in every arrangement: whatever the order of
// the pieces, the result is the new file and the digest is the new file's.
TEST(BlockAssembleTest, FoundBlocksAndFetchedRangesMakeTheNewFileAndItsDigest) {
  const std::string base = Pattern(9000 * kBlock + 123, 5);  // more than one piece, a short last block
  std::string changedEnds = base;
  changedEnds[10] ^= 1;
  changedEnds[changedEnds.size() - 5] ^= 1;
  std::string changedLastWhole = base;
  changedLastWhole[9000 * kBlock - 1] ^= 1;
  const struct {
    const char* name;
    std::string oldCopy;
    std::string fresh;
  } rows[] = {
      {"the same file", base, base},
      {"fetched at the very start and the very end", base, changedEnds},
      {"fetched last whole block, found short last block", base, changedLastWhole},
      {"inserted near the start", base, base.substr(0, 3000) + Pattern(5000, 8) + base.substr(3000)},
      {"appended: a fetched tail", base, base + Pattern(70000, 9)},
      {"old copy cut short", base.substr(0, 90000), base},
      {"blocks moved around", base.substr(4500 * kBlock) + base.substr(0, 4500 * kBlock), base},
      {"nothing found", Pattern(5000, 3), base.substr(0, 20000)},
      {"new file shorter than a block", base, base.substr(0, 300)},
      {"empty new file", base, ""},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.Join("eski"), row.oldCopy.data(), row.oldCopy.size())) << row.name;
    const BlockIndex index = IndexBytes(row.fresh, kBlock);
    BlockSources sources;
    std::wstring error;
    uint32_t code = 0;
    ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski"), sources, nullptr, error, code)) << row.name;
    const std::vector<ByteRange> missing = MissingRanges(index, sources, 0);

    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), row.fresh, missing, part)) << row.name;
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("eski"), part, nullptr);
    part.Close();
    ASSERT_TRUE(result.ok) << row.name << ": " << ToUtf8(result.error);
    EXPECT_EQ(result.sha256, Sha256Hex(row.fresh.data(), row.fresh.size())) << row.name;
    std::string built;
    ASSERT_TRUE(ReadWholeFile(folder.Join("yeni.part"), built)) << row.name;
    EXPECT_TRUE(built == row.fresh) << row.name;
  }
}

// The digest is over the bytes that went in, not over the index's promise: a
// fetched range that brought other bytes, or an old copy changed since it was
// searched, gives another digest; an old copy cut since, or a stop, no result.
TEST(BlockAssembleTest, BytesOtherThanTheIndexSaysShowInTheDigestOrFail) {
  const std::string base = Pattern(300 * kBlock + 10, 6);
  std::string fresh = base;
  fresh[150 * kBlock] ^= 1;
  const BlockIndex index = IndexBytes(fresh, kBlock);
  const std::string want = Sha256Hex(fresh.data(), fresh.size());

  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Join("eski"), base.data(), base.size()));
  BlockSources sources;
  std::wstring error;
  uint32_t code = 0;
  ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski"), sources, nullptr, error, code));
  const std::vector<ByteRange> missing = MissingRanges(index, sources, 0);
  ASSERT_EQ(missing.size(), 1u);

  {  // a server that sent other bytes for the range
    std::string wrong = fresh;
    wrong[missing[0].first] ^= 2;
    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), wrong, missing, part));
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("eski"), part, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_NE(result.sha256, want);
  }
  {  // the old copy changed after the search
    std::string touched = base;
    touched[7] ^= 4;
    ASSERT_TRUE(WriteFileAtomic(folder.Join("eski2"), touched.data(), touched.size()));
    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), fresh, missing, part));
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("eski2"), part, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_NE(result.sha256, want);
  }
  {  // the old copy cut after the search
    ASSERT_TRUE(WriteFileAtomic(folder.Join("eski3"), base.data(), 200 * kBlock));
    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), fresh, missing, part));
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("eski3"), part, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_NE(result.code, 0u);
  }
  {  // the old copy gone
    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), fresh, missing, part));
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("yok"), part, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, 2u);
  }
  {  // a stop
    std::atomic<bool> cancel{true};
    PositionedFile part;
    ASSERT_TRUE(PrepareTarget(folder.Join("yeni.part"), fresh, missing, part));
    const AssembleResult result = AssembleAndHash(index, sources, folder.Join("eski"), part, &cancel);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
  }
}

}  // namespace
}  // namespace dl
