// Links, unreadable folders and names Windows cannot hold, made with the Linux
// calls directly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "update/local/walker.h"

namespace dl {
namespace {

// Walks temp_. outside_ lies beyond the root and serves as a link target, so following a link
// leaves the tree.
class WalkerPosixTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    ASSERT_FALSE(outside_.path().empty());
  }

  // UTF-8 form of a path below the root, for the POSIX calls.
  std::string At(std::string_view relative) const { return ToUtf8(temp_.Join(relative)); }

  void Put(std::string_view relative, const std::string& content = "x") {
    const std::wstring path = temp_.Join(relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  // The target is stored as given; a relative target resolves from the link's own folder, so
  // "real/up" -> ".." points back at the root.
  void Link(const std::string& target, std::string_view relative) {
    ASSERT_EQ(::symlink(target.c_str(), At(relative).c_str()), 0) << relative;
  }

  // Walks the whole root with no ignore rules into files_ and warnings_.
  bool Walk(bool followLinks) {
    WalkOptions options;
    options.followLinks = followLinks;
    return WalkTree(temp_.path(), options, files_, warnings_);
  }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const ScanItem& item : files_) paths.push_back(item.path);
    return paths;
  }

  // Warnings come in walk order: folders are taken from a stack, and listings are in the system's
  // order. Sorting makes the comparison independent of both.
  std::vector<std::string> SortedWarnings() const {
    std::vector<std::string> sorted = warnings_;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

  TempFolder temp_;
  TempFolder outside_;
  std::vector<ScanItem> files_;
  std::vector<std::string> warnings_;
};

// With links not followed, each of the four links yields one warning and nothing below or behind
// it. The dangling link is reported as a file link. "real/up" is reported as a folder link.
TEST_F(WalkerPosixTest, LinksAreReportedAndNeitherEnteredNorReturned) {
  Put("real/f", "abc");
  ASSERT_TRUE(WriteFileAtomic(outside_.Join("g"), "12345", 5));
  Link(ToUtf8(outside_.path()), "folderlink");
  Link("real/f", "filelink");
  Link("nowhere", "dangling");
  Link("..", "real/up");

  ASSERT_TRUE(Walk(false));
  const std::vector<std::string> expectedFiles = {"real/f"};
  EXPECT_EQ(Paths(), expectedFiles);
  const std::vector<std::string> expectedWarnings = {
      "dosya bağlantısı atlandı: dangling",
      "dosya bağlantısı atlandı: filelink",
      "klasör bağlantısı atlandı: folderlink",
      "klasör bağlantısı atlandı: real/up",
  };
  EXPECT_EQ(SortedWarnings(), expectedWarnings);
}

// The file link takes its target's size, time and attributes, so the link bit is absent. The
// folder link's file keeps the path through the link. "real/up" leads to the root, whose identity
// Run records first, so it counts as a second path.
TEST_F(WalkerPosixTest, FollowingLinksUsesTargetsAndStopsAtLoops) {
  Put("real/f", "abc");
  ASSERT_TRUE(WriteFileAtomic(outside_.Join("g"), "12345", 5));
  Link(ToUtf8(outside_.path()), "folderlink");
  Link(ToUtf8(outside_.Join("g")), "filelink");
  Link("nowhere", "dangling");
  Link("..", "real/up");

  ASSERT_TRUE(Walk(true));
  // Sorted by PathKey, so "filelink" precedes "folderlink/g".
  const std::vector<std::string> expectedFiles = {"filelink", "folderlink/g", "real/f"};
  ASSERT_EQ(Paths(), expectedFiles);
  const FileStat target = StatFile(outside_.Join("g"));
  EXPECT_EQ(files_[0].size, 5);
  EXPECT_EQ(files_[0].mtime, static_cast<int64_t>(target.lastWrite));
  EXPECT_EQ(files_[0].attributes & kAttributeReparsePoint, 0u);
  EXPECT_EQ(files_[1].fullPath, temp_.Join("folderlink/g"));
  EXPECT_EQ(files_[1].size, 5);

  const std::vector<std::string> expectedWarnings = {
      "aynı klasöre ikinci yol (bağlantı döngüsü?) atlandı: real/up",
      "kırık bağlantı atlandı: dangling",
  };
  EXPECT_EQ(SortedWarnings(), expectedWarnings);
}

// Both links have the same folder identity, so only the first one entered is walked and the other
// gives the loop warning.
TEST_F(WalkerPosixTest, TwoLinksToOneFolderAreWalkedOnce) {
  ASSERT_TRUE(WriteFileAtomic(outside_.Join("g"), "1", 1));
  Link(ToUtf8(outside_.path()), "one");
  Link(ToUtf8(outside_.path()), "two");

  ASSERT_TRUE(Walk(true));
  ASSERT_EQ(files_.size(), 1u);
  ASSERT_EQ(warnings_.size(), 1u);
  // Which link is listed first is not fixed, so the skipped one is derived from the file that came
  // back.
  const std::string seen = files_[0].path == "one/g" ? "two" : "one";
  EXPECT_EQ(files_[0].path, (seen == "two" ? "one" : "two") + std::string("/g"));
  EXPECT_EQ(warnings_[0], "aynı klasöre ikinci yol (bağlantı döngüsü?) atlandı: " + seen);
}

// With default options, links are not followed below the root, yet the root is listed through its
// link because depth 0 always follows. Paths are relative to the link.
TEST_F(WalkerPosixTest, ARootReachedThroughALinkIsWalked) {
  ASSERT_TRUE(CreateDirectories(outside_.Join("sub")));
  ASSERT_TRUE(WriteFileAtomic(outside_.Join("sub/g"), "1", 1));
  Link(ToUtf8(outside_.path()), "root");

  ASSERT_TRUE(WalkTree(temp_.Join("root"), {}, files_, warnings_));
  EXPECT_TRUE(warnings_.empty());
  const std::vector<std::string> expected = {"sub/g"};
  EXPECT_EQ(Paths(), expected);
}

// Each name is legal on Linux but fails the relative-path rules, so each is skipped with one
// warning carrying its reason.
TEST_F(WalkerPosixTest, NamesWindowsRefusesAreReportedWithTheirReason) {
  Put("ok.txt");
  Put("CON.txt");
  Put("a.");
  Put("b ");
  Put("x:y");
  // The path check accepts a backslash but normalizes it, so the changed text gives the backslash
  // reason instead.
  Put("back\\slash");
  Put("bad\\");
  // The folder "sub." is rejected itself, so it is never entered and its file gets no warning of
  // its own.
  Put("sub./inside.txt");
  Put("deeper/nul");
  // Not UTF-8: no relative path can name it.
  const int fd = ::open(ToUtf8(temp_.path()).append("/caf\xE9.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  // A byte that is not valid UTF-8 becomes U+FFFD in the warning. Converting that back does not
  // give the listed name, which gives the encoding reason.
  ASSERT_GE(fd, 0);
  ::close(fd);

  ASSERT_TRUE(Walk(false));
  const std::vector<std::string> expectedFiles = {"ok.txt"};
  EXPECT_EQ(Paths(), expectedFiles);
  const std::string device = "Windows aygıt adı (CON, NUL, COM1 ...)";
  const std::string trailing = "parça nokta ya da boşlukla bitiyor";
  const std::vector<std::string> expectedWarnings = {
      "geçersiz ad atlandı (" + device + "): CON.txt",
      "geçersiz ad atlandı (" + device + "): deeper/nul",
      "geçersiz ad atlandı (geçersiz karakter içeriyor (< > : \" | ? *)): x:y",
      "geçersiz ad atlandı (geçersiz karakter kodlaması): caf\xEF\xBF\xBD.txt",
      "geçersiz ad atlandı (" + trailing + "): a.",
      "geçersiz ad atlandı (" + trailing + "): b ",
      "geçersiz ad atlandı (" + trailing + "): sub.",
      "geçersiz ad atlandı (ters eğik çizgi içeriyor): back\\slash",
      "geçersiz ad atlandı (ters eğik çizgi içeriyor): bad\\",
  };
  std::vector<std::string> sortedExpected = expectedWarnings;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(SortedWarnings(), sortedExpected);
}

// Skipped under uid 0, since that user can list the locked folder and no warning would appear.
TEST_F(WalkerPosixTest, AnUnreadableFolderIsReportedAndSkipped) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Put("locked/f");
  Put("open/g");
  ASSERT_EQ(::chmod(At("locked").c_str(), 0), 0);

  // The result is kept and the mode restored before any ASSERT, because an ASSERT returns early
  // and the folder would stay locked for cleanup.
  const bool walked = Walk(false);
  ::chmod(At("locked").c_str(), 0755);
  ASSERT_TRUE(walked);
  const std::vector<std::string> expectedFiles = {"open/g"};
  EXPECT_EQ(Paths(), expectedFiles);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "klasör okunamadı: locked - " + ToUtf8(WindowsErrorText(kErrorAccessDenied)));
}

// The walk still returns true: the root's identity is queried first and that succeeds, so only its
// listing fails. The root's empty relative path is printed as ".".
TEST_F(WalkerPosixTest, AnUnreadableRootIsReportedAsDot) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  Put("locked/f");
  ASSERT_EQ(::chmod(At("locked").c_str(), 0111), 0);

  const bool walked = WalkTree(temp_.Join("locked"), {}, files_, warnings_);
  ::chmod(At("locked").c_str(), 0755);
  // True with no files: only a root whose identity cannot be read makes WalkTree return false.
  EXPECT_TRUE(walked);
  EXPECT_TRUE(files_.empty());
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0], "klasör okunamadı: . - " + ToUtf8(WindowsErrorText(kErrorAccessDenied)));
}

}  // namespace
}  // namespace dl
