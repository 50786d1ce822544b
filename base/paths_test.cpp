/*
 * Tests for the path helpers. The text rows are built with Native so that one table holds on both
 * platforms. The RelativeToRoot rows use a real temporary folder, because that function resolves
 * paths through FullPath and compares them in the form FullPath produces.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// `text` with every '|' turned into this platform's separator.
std::wstring Native(std::wstring text) {
  for (wchar_t& c : text)
    if (c == L'|') c = kNativeSeparator;
  return text;
}

struct TextRow {
  const wchar_t* path;
  std::wstring expected;
};

TEST(PathsTest, FileNamePartIsTheTextAfterTheLastSeparatorOfEitherKind) {
  // 'folder\' shows that a trailing separator leaves an empty file name.
  const TextRow rows[] = {
      {L"C:\\Oyun\\Data\\a.txt", L"a.txt"},
      {L"/oyun/data/a.txt", L"a.txt"},
      {L"a\\b/c.txt", L"c.txt"},
      {L"a/b\\c.txt", L"c.txt"},
      {L"file.txt", L"file.txt"},
      {L"folder\\", L""},
      {L"", L""},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(ToUtf8(row.path));
    EXPECT_EQ(FileNamePart(row.path), row.expected);
  }
}

// 'D:\A\B\' loses only its trailing separator, not a level. 'C:/x' keeps 'C:/' because the drive
// rule does not care which separator follows the colon. '\x' is empty on both platforms, since
// only '/' can be a root.
TEST(PathsTest, ParentDirectoryStopsAtTheDriveRoot) {
  // Pure text: drive-letter rows hold on every platform.
  const TextRow rows[] = {
      {L"C:\\x", L"C:\\"},
      {L"C:\\", L"C:\\"},
      {L"C:/x", L"C:/"},
      {L"D:\\A\\B", L"D:\\A"},
      {L"D:\\A\\B\\", L"D:\\A\\B"},
      {L"a/b\\c", L"a/b"},
      {L"file.txt", L""},
      {L"", L""},
      {L"/oyun/x", L"/oyun"},
      // A separator in front: "/" is the Linux root; on Windows nothing is left.
      {L"/x", kNativeSeparator == L'/' ? L"/" : L""},
      {L"/", kNativeSeparator == L'/' ? L"/" : L""},
      {L"\\x", L""},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(ToUtf8(row.path));
    EXPECT_EQ(ParentDirectory(row.path), row.expected);
  }
}

TEST(PathsTest, JoinPathUsesTheNativeSeparator) {
  struct Row {
    const wchar_t* folder;
    const char* relative;
    std::wstring expected;
  };
  // A folder that already ends in either separator gets none added, and an empty folder returns
  // only the converted relative path. The last row checks the UTF-8 to UTF-16 conversion of
  // non-ASCII names.
  const Row rows[] = {
      {L"", "a/b", Native(L"a|b")},
      {L"C:\\", "a", L"C:\\a"},
      {L"root/", "a", L"root/a"},
      {L"root", "a/b/c.txt", Native(L"root|a|b|c.txt")},
      {L"C:\\Oyun", "Data/a.txt", Native(L"C:\\Oyun|Data|a.txt")},
      {L"kök",
       "\xC5\x9E"
       "ark\xC4\xB1/\xC4\x9F.txt",
       Native(L"kök|Şarkı|ğ.txt")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.folder) + " + " + row.relative);
    EXPECT_EQ(JoinPath(row.folder, row.relative), row.expected);
  }
}

TEST(PathsTest, RelativeToRootGivesTheManifestFormOfPathsBelowTheRoot) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  // The base is made absolute with FullPath, so the rows compare in the form RelativeToRoot
  // computes.
  const std::wstring base = FullPath(temp.path());
  const auto under = [&](const wchar_t* rest) { return base + Native(rest); };
  struct Row {
    std::wstring root;
    std::wstring path;
    bool below;
    std::string expected;
  };
  // The '..' and '.' row and the row with a '/' mixed in pass only if FullPath folds those steps
  // and separators. 'Oyun2' shares the root's text but is not below it.
  const Row rows[] = {
      {under(L"|oyun"), under(L"|Oyun|Data|a.txt"), true, "Data/a.txt"},
      {under(L"|OYUN"), under(L"|Oyun|Data|a.txt"), true, "Data/a.txt"},
      {under(L"|Oyun|"), under(L"|Oyun|a.txt"), true, "a.txt"},
      {under(L"|Oyun"), under(L"|Oyun|x|..|Data|.|a.txt"), true, "Data/a.txt"},
      {under(L"|Oyun"), under(L"|Oyun") + L"/Data/b.txt", true, "Data/b.txt"},
      {under(L"|Oyun"), under(L"|Oyun|Şehir|ılık.txt"), true,
       "\xC5\x9E"
       "ehir/\xC4\xB1l\xC4\xB1k.txt"},
      {under(L"|Oyun"), under(L"|Oyun2|a.txt"), false, ""},
      {under(L"|Oyun"), under(L"|Oyun"), false, ""},
      {under(L"|Oyun"), under(L"|Oyun|"), false, ""},
      {under(L"|Oyun|Data"), under(L"|Oyun|a.txt"), false, ""},
      {L"", under(L"|a.txt"), false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.root) + " : " + ToUtf8(row.path));
    // Preset so the test sees out cleared when the path is not below the root.
    std::string out = "leftover";
    EXPECT_EQ(RelativeToRoot(row.root, row.path, out), row.below);
    EXPECT_EQ(out, row.expected);
  }
}

// The relative root and path are both resolved against the current folder, so they match whether
// or not the root was made absolute first.
TEST(PathsTest, RelativeToRootResolvesRelativePathsAgainstTheCurrentFolder) {
  std::string out;
  EXPECT_TRUE(RelativeToRoot(L"Oyun", Native(L"Oyun|Data|a.txt"), out));
  EXPECT_EQ(out, "Data/a.txt");
  EXPECT_TRUE(RelativeToRoot(FullPath(L"Oyun"), Native(L"Oyun|a.txt"), out));
  EXPECT_EQ(out, "a.txt");
}

}  // namespace
}  // namespace dl
