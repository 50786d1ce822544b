/*
 * Tests ReplaceFile on every platform through a fixture whose pause callback records each
 * requested wait instead of sleeping, so an empty pauses_ proves that the call never waited. The
 * cases cover a plain replacement, a missing target, a read-only target, the failures that return
 * at once and the check for scanner codes.
 */
#include "update/local/replace_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/read_only.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  std::wstring Write(const char* name, const std::string& content) {
    const std::wstring path = temp_.Join(name);
    EXPECT_TRUE(WriteFileAtomic(path, content.data(), content.size()));
    return path;
  }
  std::string Read(const char* name) {
    std::string bytes;
    if (!ReadWholeFile(temp_.Join(name), bytes)) return "<missing>";
    return bytes;
  }
  ReplaceKind Replace(const std::wstring& source, const std::wstring& target) {
    // Passing &movedAside_ allows a held target to be moved aside. None of these cases gets that
    // far, so movedAside_ must stay empty.
    return ReplaceFile(source, target, error_, &movedAside_, [this](uint32_t ms) { pauses_.push_back(ms); });
  }

  TempFolder temp_;
  std::wstring error_;
  std::wstring movedAside_;
  std::vector<uint32_t> pauses_;
};

TEST_F(ReplaceFileTest, PutsTheNewFileInPlaceAtOnce) {
  const std::wstring source = Write("Data.pak.part", "new content");
  const std::wstring target = Write("Data.pak", "old");
  EXPECT_EQ(Replace(source, target), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Data.pak"), "new content");
  // Only the target name is left: the ".part" source name no longer exists after the move.
  EXPECT_EQ(ListFolder(temp_.path()), std::vector<std::wstring>{L"Data.pak"});
  EXPECT_TRUE(pauses_.empty());
  EXPECT_TRUE(movedAside_.empty());
}

TEST_F(ReplaceFileTest, CreatesAMissingTarget) {
  const std::wstring source = Write("Yeni.dat.part", "first");
  EXPECT_EQ(Replace(source, temp_.Join("Yeni.dat")), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Yeni.dat"), "first");
  EXPECT_EQ(ListFolder(temp_.path()), std::vector<std::wstring>{L"Yeni.dat"});
}

// A read-only target is not in use: waiting would not help, clearing does.
// (Linux and wine replace it as it is; Windows refuses until it is cleared.)
TEST_F(ReplaceFileTest, ReplacesAReadOnlyTargetWithoutWaiting) {
  const std::wstring source = Write("Game.ini.part", "new");
  const std::wstring target = Write("Game.ini", "old");
  ASSERT_TRUE(MakeReadOnly(target));
  EXPECT_EQ(Replace(source, target), ReplaceKind::Done) << ToUtf8(error_);
  EXPECT_EQ(Read("Game.ini"), "new");
  EXPECT_TRUE(pauses_.empty());
  EXPECT_TRUE(movedAside_.empty());
  EXPECT_EQ(ListFolder(temp_.path()), std::vector<std::wstring>{L"Game.ini"});
}

// Failures that waiting cannot cure come back at once, with their kind and a
// reason whose first word names it, and leave both files as they were.
TEST(ReplaceFileFailureTest, FailuresWithoutWaitingLeaveBothFilesAlone) {
  enum Setup { EmptyFolder, FullFolder, SourceGone, TargetFolderMissing };
  struct Row {
    const char* name;
    Setup setup;
    ReplaceKind kind;
    std::wstring error;
  };
  // A folder at the target returns Failed before the error code is looked at. A missing source
  // gives kErrorFileNotFound, which is taken as a scanner's removal and so is Blocked. A missing
  // parent folder gives kErrorPathNotFound, which reaches the last Failed branch.
  const Row rows[] = {
      {"empty folder of the same name", EmptyFolder, ReplaceKind::Failed, L"aynı adda bir klasör var"},
      {"folder of the same name with files", FullFolder, ReplaceKind::Failed, L"aynı adda bir klasör var"},
      {"source taken away (virus scanner)", SourceGone, ReplaceKind::Blocked,
       L"ENGEL — " + WindowsErrorText(kErrorFileNotFound)},
      {"target folder missing", TargetFolderMissing, ReplaceKind::Failed,
       L"dosya yerine konamadı — " + WindowsErrorText(kErrorPathNotFound)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::wstring source = temp.Join("Veri.pak.part");
    // "Yok" is never created, so the target's folder is missing.
    const std::wstring target = temp.Join(row.setup == TargetFolderMissing ? "Yok/Veri.pak" : "Veri.pak");
    switch (row.setup) {
      case EmptyFolder: ASSERT_TRUE(CreateDirectories(target)); break;
      case FullFolder: ASSERT_TRUE(WriteFileAtomic(temp.Join("Veri.pak/ic.pak"), "x", 1)); break;
      case SourceGone: ASSERT_TRUE(WriteFileAtomic(target, "old", 3)); break;
      case TargetFolderMissing: break;
    }
    // Only SourceGone lacks the source; it has an old target instead, and that target must keep
    // its content.
    if (row.setup != SourceGone) {
      ASSERT_TRUE(WriteFileAtomic(source, "new", 3));
    }

    std::wstring error;
    std::wstring aside;
    std::vector<uint32_t> pauses;
    EXPECT_EQ(ReplaceFile(source, target, error, &aside, [&](uint32_t ms) { pauses.push_back(ms); }), row.kind);
    EXPECT_EQ(error, row.error) << ToUtf8(error);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(aside.empty());
    std::string content;
    // In each row the file that existed keeps its bytes: the target when the source was gone, the
    // source otherwise.
    if (row.setup == SourceGone) {
      EXPECT_TRUE(ReadWholeFile(target, content));
      EXPECT_EQ(content, "old");
    } else {
      EXPECT_TRUE(ReadWholeFile(source, content));
      EXPECT_EQ(content, "new");
    }
    if (row.setup == EmptyFolder || row.setup == FullFolder) {
      EXPECT_TRUE(StatFile(target).isDirectory);
    }
  }
}

TEST(IsScannerBlockCodeTest, OnlyTheScannersTwoCodesCount) {
  const struct {
    uint32_t code;
    bool blocked;
  } rows[] = {{225, true},
              {226, true},
              {0, false},
              {kErrorFileNotFound, false},
              {kErrorPathNotFound, false},
              {kErrorAccessDenied, false},
              {kErrorSharingViolation, false},
              {224, false},
              {227, false}};
  for (const auto& row : rows) EXPECT_EQ(IsScannerBlockCode(row.code), row.blocked) << "code " << row.code;
}

}  // namespace
}  // namespace dl
