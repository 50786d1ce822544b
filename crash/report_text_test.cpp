#include "crash/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/files.h"
#include "base/unicode.h"
#include "crash/environment.h"
#include "crash/report_files.h"
#include "tests/support/file_time.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Sets USERPROFILE for one test and puts the old value back.
class ProfileOverride {
 public:
  explicit ProfileOverride(const std::wstring* value) {
    had_ = ReadEnvironmentVariable(L"USERPROFILE", old_);
    SetEnvironmentVariableText(L"USERPROFILE", value);
  }
  ~ProfileOverride() { SetEnvironmentVariableText(L"USERPROFILE", had_ ? &old_ : nullptr); }

 private:
  bool had_ = false;
  std::wstring old_;
};

std::wstring Forward(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

TEST(MaskPathsTest, MasksRootAndProfileEveryWay) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring profile =
      FullPath(temp.Join("Kullan\xC4\xB1"
                         "c\xC4\xB1"));  // Kullanıcı
  const std::wstring root = profile + kNativeSeparator + L"Oyunlar" + kNativeSeparator + L"DM";
  ProfileOverride override(&profile);

  const struct {
    std::wstring in;
    std::wstring out;
  } rows[] = {
      {L"modul " + root + kNativeSeparator + L"a.dll", L"modul <oyun>" + std::wstring(1, kNativeSeparator) + L"a.dll"},
      {L"log: " + ToUpperWide(Forward(root)) + L"/x.txt", L"log: <oyun>/x.txt"},
      {L"[" + profile + L"]", L"[<kullanici>]"},
      {Forward(profile) + L"/Belgeler ve " + root, L"<kullanici>/Belgeler ve <oyun>"},
      {L"hi\u00e7 yol yok", L"hi\u00e7 yol yok"},
  };
  for (const auto& row : rows) EXPECT_EQ(MaskPaths(ToUtf8(row.in), root), ToUtf8(row.out)) << ToUtf8(row.in);
}

TEST(MaskPathsTest, LeavesShortSearchTextsAlone) {
  const std::wstring shortProfile = L"/a";
  ProfileOverride override(&shortProfile);
  EXPECT_EQ(MaskPaths("/a/b ve C:\\ ile", L"C:\\"), "/a/b ve C:\\ ile");
  ProfileOverride none(nullptr);
  EXPECT_EQ(MaskPaths("bir metin", L""), "bir metin");
}

TEST(CutReportTextTest, CutsOnACharacterBoundary) {
  EXPECT_EQ(CutReportText("kisa"), "kisa");
  const std::string ascii(300000, 'a');
  EXPECT_EQ(CutReportText(ascii), ascii.substr(0, kMaxReportBytes));
  // "ş" (2 bytes) starting one byte before the limit does not fit.
  std::string text(kMaxReportBytes - 1, 'a');
  text +=
      "\xC5\x9F"
      "bbb";
  EXPECT_EQ(CutReportText(text), std::string(kMaxReportBytes - 1, 'a'));
  // A character that ends exactly at the limit stays.
  std::string exact(kMaxReportBytes - 2, 'a');
  exact +=
      "\xC5\x9F"
      "bbb";
  EXPECT_EQ(CutReportText(exact), exact.substr(0, kMaxReportBytes));

  const struct {
    std::string text;
    size_t limit;
    std::string out;
  } rows[] = {
      {"a\xF0\x9F\x98\x80", 4, "a"},  // a 4-byte character that does not fit
      {"a\xF0\x9F\x98\x80", 5, "a\xF0\x9F\x98\x80"},
      {"aaa\x80\x80\x80\x80\x80", 6, "aaa\x80\x80\x80"},  // no lead byte near: cut where asked
      {"abc", 0, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(CutUtf8(row.text, row.limit), row.out) << row.limit;
}

TEST(ReportFilesTest, PatternsAndPruning) {
  const struct {
    std::wstring name;
    std::wstring pattern;
    bool matches;
  } rows[] = {
      {L"launcher_cokme_1.txt", L"launcher_cokme_*.txt", true},
      {L"LAUNCHER_COKME_1.TXT", L"launcher_cokme_*.txt", true},
      {L"launcher_cokme_.txt", L"launcher_cokme_*.txt", true},
      {L"launcher_cokme.txt", L"launcher_cokme_*.txt", false},
      {L"cokme_1.txt.bak", L"cokme_*.txt", false},
      {L"a.txt", L"*.txt", true},
      {L"a.txt", L"a.txt", true},
      {L"b.txt", L"a.txt", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(MatchesReportPattern(row.name, row.pattern), row.matches)
        << ToUtf8(row.name) << " " << ToUtf8(row.pattern);
  }

  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  for (int i = 10; i <= 30; ++i) {
    const std::string name = "launcher_cokme_202612" + std::to_string(i) + ".txt";
    ASSERT_TRUE(WriteFileAtomic(temp.Join(name), "x", 1));
  }
  ASSERT_TRUE(WriteFileAtomic(temp.Join("cokme_1.txt"), "x", 1));
  ASSERT_TRUE(CreateDirectories(temp.Join("launcher_cokme_0.txt")));  // a folder is no report
  PruneFiles(temp.path(), L"launcher_cokme_*.txt", 20);
  const std::vector<std::wstring> left = ListFolder(temp.path());
  EXPECT_EQ(std::count(left.begin(), left.end(), L"launcher_cokme_20261210.txt"), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), L"launcher_cokme_20261211.txt"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), L"cokme_1.txt"), 1);
  EXPECT_EQ(std::count(left.begin(), left.end(), L"launcher_cokme_0.txt"), 1);
  EXPECT_EQ(ListReportFiles(temp.path(), L"launcher_cokme_*.txt").size(), 20u);
  EXPECT_TRUE(ListReportFiles(temp.Join("none"), L"*.txt").empty());

  // The queue mixes prefixes: age decides, not the name.
  TempFolder queue;
  ASSERT_TRUE(WriteFileAtomic(queue.Join("launcher_cokme_1.txt"), "x", 1));
  ASSERT_TRUE(WriteFileAtomic(queue.Join("cokme_2.txt"), "x", 1));
  ASSERT_TRUE(SetLastWriteTime(queue.Join("launcher_cokme_1.txt"), 133000000000000000ull));
  ASSERT_TRUE(SetLastWriteTime(queue.Join("cokme_2.txt"), 134000000000000000ull));
  PruneFiles(queue.path(), L"*.txt", 1);
  EXPECT_EQ(ListFolder(queue.path()), std::vector<std::wstring>{L"cokme_2.txt"});
}

}  // namespace
}  // namespace dl
