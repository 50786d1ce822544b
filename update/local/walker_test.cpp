#include "update/local/walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "release/sync_exclusions.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class WalkerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  void Put(std::string_view relative, const std::string& content = "x") {
    const std::wstring path = temp_.Join(relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  void MakeFolder(std::string_view relative) { ASSERT_TRUE(CreateDirectories(temp_.Join(relative))); }

  bool Walk(const WalkOptions& options = {}) { return WalkTree(temp_.path(), options, files_, warnings_); }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const ScanItem& item : files_) paths.push_back(item.path);
    return paths;
  }

  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const ScanItem& item : files_) keys.push_back(PathKey(item.path));
    return keys;
  }

  TempFolder temp_;
  std::vector<ScanItem> files_;
  std::vector<std::string> warnings_;
};

TEST_F(WalkerTest, MissingRootFailsWithOneWarningAndNoFiles) {
  const std::wstring missing = temp_.Join("missing");
  files_.push_back(ScanItem{});
  warnings_.push_back("earlier line");
  EXPECT_FALSE(WalkTree(missing, {}, files_, warnings_));
  EXPECT_TRUE(files_.empty());
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_EQ(warnings_[0], "earlier line");
  EXPECT_EQ(warnings_[1], "kök klasör açılamadı: " + ToUtf8(missing));
}

// The root opens but cannot be listed: the walk goes on (here there is nothing
// more), reports the folder as "." and still succeeds.
TEST_F(WalkerTest, ARootThatCannotBeListedIsReportedAsDot) {
  Put("plain.txt");
  ASSERT_TRUE(WalkTree(temp_.Join("plain.txt"), {}, files_, warnings_));
  EXPECT_TRUE(files_.empty());
  ASSERT_EQ(warnings_.size(), 1u);
  const std::string prefix = "klasör okunamadı: . - ";
  EXPECT_EQ(warnings_[0].substr(0, prefix.size()), prefix);
  EXPECT_NE(warnings_[0].find(" (kod "), std::string::npos) << warnings_[0];
}

TEST_F(WalkerTest, EmptyFolderGivesNothingAndNoWarning) {
  EXPECT_TRUE(Walk());
  EXPECT_TRUE(files_.empty());
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(WalkerTest, ReturnsEveryFileSortedByKeyWithItsListingData) {
  Put("B.txt", "bb");
  Put("a/x", "xxxx");
  Put("c", "");
  Put("a/deeper/ç.dat", "12345");
  MakeFolder("empty/inside");

  ASSERT_TRUE(Walk());
  EXPECT_TRUE(warnings_.empty());
  const std::vector<std::string> expected = {"a/deeper/ç.dat", "a/x", "B.txt", "c"};
  ASSERT_EQ(Paths(), expected);
  const int64_t sizes[] = {5, 4, 2, 0};
  for (size_t i = 0; i < files_.size(); ++i) {
    const ScanItem& item = files_[i];
    SCOPED_TRACE(item.path);
    const FileStat stat = StatFile(temp_.Join(item.path));
    EXPECT_EQ(item.fullPath, temp_.Join(item.path));
    EXPECT_TRUE(item.exists);
    EXPECT_FALSE(item.isDir);
    EXPECT_EQ(item.size, sizes[i]);
    EXPECT_EQ(item.mtime, static_cast<int64_t>(stat.lastWrite));
    EXPECT_EQ(item.attributes & (kAttributeDirectory | kAttributeReparsePoint), 0u);
    EXPECT_TRUE(item.sha256.empty());
    EXPECT_FALSE(item.hashed);
  }
}

TEST_F(WalkerTest, FoldersBelowDepth64AreReportedNotListed) {
  std::string chain;
  for (int depth = 1; depth <= 70; ++depth) {
    chain += chain.empty() ? "d" : "/d";
    Put(chain + "/f");
  }
  ASSERT_TRUE(Walk());

  std::string tooDeep;
  for (int depth = 1; depth <= 65; ++depth) tooDeep += depth == 1 ? "d" : "/d";
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "çok derin klasör atlandı: " + tooDeep);

  ASSERT_EQ(files_.size(), 64u);
  std::string deepest;
  for (int depth = 1; depth <= 64; ++depth) deepest += depth == 1 ? "d" : "/d";
  bool found = false;
  for (const ScanItem& item : files_) found = found || item.path == deepest + "/f";
  EXPECT_TRUE(found) << "the file of the depth-64 folder is listed";
}

TEST_F(WalkerTest, SweepRulesKeepLauncherFilesOutOfTheResult) {
  Put("LauncherData/Launcher.log");
  Put("Data/x.pak.part");
  Put("sub/LauncherData/y");
  Put("Launcher.exe.123.old");
  Put("Launcher.exe");
  Put("data/launcher.exe");
  Put("keep.txt");
  const IgnoreRules rules = SweepRules({"screens/"}, "Launcher.exe");
  Put("a/screens/1.png");
  WalkOptions options;
  options.rules = &rules;

  ASSERT_TRUE(Walk(options));
  EXPECT_TRUE(warnings_.empty());
  // On Windows "Data" and "data" are one folder; the keys are the same either way.
  const std::vector<std::string> expected = {"DATA/LAUNCHER.EXE", "KEEP.TXT"};
  EXPECT_EQ(Keys(), expected);
}

TEST_F(WalkerTest, ExcludedFoldersAreNotEntered) {
  std::string chain = "skip";
  for (int depth = 1; depth <= 66; ++depth) chain += "/d";
  Put(chain + "/f");
  Put("other.txt");
  IgnoreRules rules;
  rules.AddPath("skip");
  WalkOptions options;
  options.rules = &rules;

  ASSERT_TRUE(Walk(options));
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  const std::vector<std::string> expected = {"other.txt"};
  EXPECT_EQ(Paths(), expected);
}

TEST_F(WalkerTest, ARootGivenWithATrailingSeparatorGivesTheSamePaths) {
  Put("a/b.txt");
  const std::wstring root = temp_.path() + kNativeSeparator;
  ASSERT_TRUE(WalkTree(root, {}, files_, warnings_));
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_[0].path, "a/b.txt");
  EXPECT_EQ(files_[0].fullPath, temp_.Join("a/b.txt"));
}

}  // namespace
}  // namespace dl
