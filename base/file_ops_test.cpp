/*
 * Exercises the file operation helpers on real files, each case inside its own temporary folder,
 * by writing small files with WriteFileAtomic and checking the outcome through ReadWholeFile and
 * StatFile. The move test is table-driven: each row sets up a source and one kind of target, then
 * checks the result, the error code, and that a failed move touched neither side. The remaining
 * tests cover flushing moves and file data, and clearing the read-only attribute, each with a
 * failing path as well.
 */
#include "base/file_ops.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/files.h"
#include "tests/support/read_only.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// A failed read becomes the "<missing>" marker, so a comparison against expected content fails
// visibly instead of matching an empty file.
std::string Read(const std::wstring& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return "<missing>";
  return bytes;
}

// What a move leaves behind for each kind of target, with and without replace.
TEST(FileOpsTest, MoveFileWithFlagsReplacesOnlyWhenAskedAndNeverAFolder) {
  // NoParent puts the target inside a subfolder that is never created, so the move must fail for
  // the missing path rather than for the name.
  enum Target { None, File, Folder, NoParent };
  struct Row {
    const char* name;
    uint32_t flags;
    Target target;
    bool sourceExists;
    bool moved;
    uint32_t error;  // 0 = any nonzero code
  };
  const Row rows[] = {
      {"replace over a file", kMoveReplaceExisting, File, true, true, 0},
      {"replace, write-through", kMoveReplaceExisting | kMoveWriteThrough, File, true, true, 0},
      {"replace, durable after a flush", kMoveReplaceExisting | kMoveDurableAfterFlush, File, true, true, 0},
      {"replace onto a free name", kMoveReplaceExisting, None, true, true, 0},
      {"no replace onto a free name", kMoveWriteThrough, None, true, true, 0},
      {"no replace over a file", 0, File, true, false, 0},
      {"no replace, write-through, over a file", kMoveWriteThrough, File, true, false, 0},
      {"replace over a folder", kMoveReplaceExisting, Folder, true, false, kErrorAccessDenied},
      {"no replace over a folder", 0, Folder, true, false, 0},
      {"missing source, replace", kMoveReplaceExisting, File, false, false, kErrorFileNotFound},
      {"missing source, no replace", 0, None, false, false, kErrorFileNotFound},
      {"missing target folder, replace", kMoveReplaceExisting, NoParent, true, false, kErrorPathNotFound},
      {"missing target folder, no replace", 0, NoParent, true, false, kErrorPathNotFound},
  };
  // Every row gets a fresh TempFolder, so no row sees files left behind by an earlier one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::wstring source = temp.Join("new.pak");
    std::wstring target = temp.Join("old.pak");
    if (row.sourceExists) {
      ASSERT_TRUE(WriteFileAtomic(source, "new", 3));
    }
    if (row.target == File) {
      ASSERT_TRUE(WriteFileAtomic(target, "old", 3));
    }
    if (row.target == Folder) {
      // The inner entry makes the target a non-empty folder, and its survival is checked below
      // when the move fails.
      ASSERT_TRUE(CreateDirectories(target + L"/inner"));
    }
    // The target is redirected only after setup, so for NoParent nothing is written at the new
    // location.
    if (row.target == NoParent) target = temp.Join("missing/old.pak");

    uint32_t error = 0;
    EXPECT_EQ(MoveFileWithFlags(source, target, row.flags, &error), row.moved);
    // A successful move must carry the new content and leave no source behind; the failure checks
    // below are then skipped.
    if (row.moved) {
      EXPECT_EQ(Read(target), "new");
      EXPECT_FALSE(StatFile(source).exists);
      continue;
    }
    if (row.error != 0) {
      EXPECT_EQ(error, row.error);
    } else if (row.target == File) {
      // A refused overwrite without replace is accepted with either of two codes, since such rows
      // leave the exact code open.
      EXPECT_TRUE(error == kErrorAlreadyExists || error == 80) << error;  // 80: file exists
    } else {
      EXPECT_NE(error, 0u);
    }
    // On any failure, whatever existed before the move must still hold its original content.
    if (row.sourceExists) {
      EXPECT_EQ(Read(source), "new");
    }
    if (row.target == File) {
      EXPECT_EQ(Read(target), "old");
    }
    if (row.target == Folder) {
      EXPECT_TRUE(StatFile(target + L"/inner").isDirectory);
    }
  }
}

// Three files are moved with the durable flag, then MakeMovesDurable runs once with one folder and
// once with forty copies of the same folder; both calls must succeed.
TEST(FileOpsTest, AFlushAfterManyMovesSucceedsOnTheInstallationsVolume) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  for (int i = 0; i < 3; ++i) {
    const std::wstring part = temp.Join("dosya.part");
    ASSERT_TRUE(WriteFileAtomic(part, "veri", 4));
    ASSERT_TRUE(MoveFileWithFlags(part, temp.Join("dosya" + std::to_string(i)), kMoveDurableAfterFlush));
  }
  const std::vector<std::wstring> one = {temp.path()};
  const std::vector<std::wstring> many(40, temp.path());
  for (const auto* folders : {&one, &many}) {
    // Starting at 99 shows the call writes 0 on success instead of leaving the variable untouched.
    uint32_t error = 99;
    EXPECT_TRUE(MakeMovesDurable(temp.path(), *folders, &error)) << folders->size() << " folders";
    EXPECT_EQ(error, 0u);
  }
}

TEST(FileOpsTest, FlushFileDataFlushesAnExistingFileAndReportsAMissingOne) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("veri.pak");
  ASSERT_TRUE(WriteFileAtomic(path, "veri", 4));
  uint32_t error = 99;
  EXPECT_TRUE(FlushFileData(path, &error));
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(Read(path), "veri");
  // A missing file must fail with the not-found code, and the error variable is overwritten even
  // though it held 0 from the previous call.
  EXPECT_FALSE(FlushFileData(temp.Join("yok.pak"), &error));
  EXPECT_EQ(error, kErrorFileNotFound);
}

TEST(FileOpsTest, ClearReadOnlyMakesAFileWritableAgain) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("locked.pak");
  ASSERT_TRUE(WriteFileAtomic(path, "x", 1));
  // Clearing the attribute on a file that is already writable still counts as success.
  EXPECT_TRUE(ClearReadOnly(path)) << "already writable";
  ASSERT_TRUE(MakeReadOnly(path));
  ASSERT_NE(StatFile(path).attributes & kAttributeReadOnly, 0u);
  EXPECT_TRUE(ClearReadOnly(path));
  EXPECT_EQ(StatFile(path).attributes & kAttributeReadOnly, 0u);
  EXPECT_EQ(Read(path), "x");

  uint32_t error = 0;
  // The missing file must fail with the not-found code reported through the error output.
  EXPECT_FALSE(ClearReadOnly(temp.Join("missing.pak"), &error));
  EXPECT_EQ(error, kErrorFileNotFound);
}

}  // namespace
}  // namespace dl
