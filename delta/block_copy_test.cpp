/*
 * Runs the whole rebuild short of the network over several pairs of old and new contents. Each row
 * indexes the new bytes in 1024-byte blocks and searches the old copy. The found blocks are copied
 * into a part file that starts with stale bytes, and the missing ranges are then written from the
 * new bytes. The finished file must equal the new bytes exactly.
 */
#include "delta/block_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "delta/range_plan.h"
#include "delta/test_pattern.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// The whole route short of the network: find the old blocks, copy them in,
// fill the missing ranges from the new file; the result is the new file.
TEST(BlockCopyTest, ReusedBlocksAndFetchedRangesMakeTheNewFile) {
  // The extra 123 bytes leave a short last block.
  const std::string base = Pattern(200 * 1024 + 123, 5);
  const struct {
    const char* name;
    std::string oldCopy;
    std::string fresh;
  } rows[] = {
      {"changed in place", base, base.substr(0, 50000) + "DEĞİŞTİ" + base.substr(50008)},
      {"inserted near the start", base, base.substr(0, 3000) + Pattern(5000, 8) + base.substr(3000)},
      {"appended", base, base + Pattern(70000, 9)},
      {"old copy cut short", base.substr(0, 90000), base},
      {"old copy longer", base + Pattern(4096, 1), base},
      {"empty old copy", "", base},
      {"empty new file", base, ""},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    ASSERT_TRUE(WriteFileAtomic(folder.Join("eski"), row.oldCopy.data(), row.oldCopy.size())) << row.name;
    const BlockIndex index = IndexBytes(row.fresh, 1024);
    BlockSources sources;
    std::wstring error;
    uint32_t code = 0;
    ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski"), sources, nullptr, error, code)) << row.name;

    PositionedFile part;
    ASSERT_TRUE(part.Open(folder.Join("yeni.part"), PositionedFile::Mode::ReadWrite)) << row.name;
    // These 29 stale bytes must be overwritten or cut off. The "empty new file" row passes only if
    // the resize truncates them.
    ASSERT_TRUE(part.WriteAt(0, "stale bytes of an earlier try", 29));
    ASSERT_TRUE(CopyReusableBlocks(index, sources, folder.Join("eski"), part, nullptr, error, code)) << row.name;
    const std::vector<ByteRange> missing = MissingRanges(index, sources, 0);
    for (const ByteRange& range : missing)
      ASSERT_TRUE(part.WriteAt(range.first, row.fresh.data() + range.first, range.length)) << row.name;
    part.Close();

    std::string built;
    ASSERT_TRUE(ReadWholeFile(folder.Join("yeni.part"), built)) << row.name;
    EXPECT_TRUE(built == row.fresh) << row.name;
    // Every byte of the new file is either fetched or reused, never both and never neither.
    EXPECT_EQ(TotalLength(missing) + sources.reusableBytes, row.fresh.size()) << row.name;
  }
}

}  // namespace
}  // namespace dl
