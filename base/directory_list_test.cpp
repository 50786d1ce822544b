/*
 * Checks folder listing, folder identity and stat-through-link on real files in a fresh temporary
 * folder. The fixture writes files and creates their parent folders as needed. The tests compare
 * what the listing reports against StatFile on the same names, so the listing must agree with a
 * plain stat.
 */
#include "base/directory_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class DirectoryListTest : public testing::Test {
 protected:
  // An empty path means the temporary folder could not be made, so no test runs without its
  // folder.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  // Writes a file at a path relative to the temporary folder and creates any missing parent
  // folders first: "folder/inner" also creates "folder".
  void Put(std::string_view relative, const std::string& content) {
    const std::wstring path = temp_.Join(relative);
    ASSERT_TRUE(EnsureParentDirectory(path));
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size()));
  }

  TempFolder temp_;
};

// Returns the first entry with exactly this name, or nullptr when there is none.
const DirectoryEntry* Find(const std::vector<DirectoryEntry>& entries, const std::wstring& name) {
  for (const DirectoryEntry& entry : entries)
    if (entry.name == name) return &entry;
  return nullptr;
}

TEST_F(DirectoryListTest, ListsNamesWithTheDataOfAStat) {
  Put("file.bin", "12345");
  Put("ğüş.txt", "ab");
  Put("folder/inner", "x");

  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(ListDirectory(temp_.path(), false, entries), 0u);
  std::vector<std::wstring> names;
  for (const DirectoryEntry& entry : entries)
    if (entry.name != L"." && entry.name != L"..") names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  // This order is the sorted one: "file.bin" comes before "folder" because 'i' < 'o', and the
  // non-ASCII name comes last because its first unit, U+011F, is above every ASCII unit.
  const std::vector<std::wstring> expected = {L"file.bin", L"folder", ToUtf16("ğüş.txt")};
  ASSERT_EQ(names, expected);

  for (const char* name : {"file.bin", "ğüş.txt", "folder"}) {
    SCOPED_TRACE(name);
    const DirectoryEntry* entry = Find(entries, ToUtf16(name));
    ASSERT_NE(entry, nullptr);
    const FileStat stat = StatFile(temp_.Join(name));
    EXPECT_EQ(entry->size, stat.size);
    EXPECT_EQ(entry->lastWrite, stat.lastWrite);
    // Only the directory bit is compared, and the reparse bit must be clear, because none of these
    // three entries is a link.
    EXPECT_EQ(entry->attributes & kAttributeDirectory, stat.attributes & kAttributeDirectory);
    EXPECT_EQ(entry->attributes & kAttributeReparsePoint, 0u);
  }
}

// A missing path and a path that is a file both fail with a nonzero code, and in both cases no
// entry is added.
TEST_F(DirectoryListTest, AMissingOrNonFolderPathFailsWithACode) {
  Put("file.bin", "1");
  for (const char* name : {"missing", "file.bin"}) {
    SCOPED_TRACE(name);
    std::vector<DirectoryEntry> entries;
    EXPECT_NE(ListDirectory(temp_.Join(name), false, entries), 0u);
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(DirectoryListTest, FolderIdentityNamesTheFolderNotThePath) {
  Put("a/f", "1");
  Put("b/f", "1");
  FolderIdentity a;
  FolderIdentity aAgain;
  FolderIdentity b;
  ASSERT_EQ(QueryFolderIdentity(temp_.Join("a"), a), 0u);
  // "b/../a/." leads to folder a, so the identity must equal a's: it comes from the folder that is
  // opened, not from the path text.
  ASSERT_EQ(QueryFolderIdentity(temp_.Join("b/../a/."), aAgain), 0u);
  ASSERT_EQ(QueryFolderIdentity(temp_.Join("b"), b), 0u);
  EXPECT_EQ(a, aAgain);
  EXPECT_NE(a, b);
  // Both folders are in the same temporary folder, so they share a volume while their identities
  // differ.
  EXPECT_EQ(a.volume, b.volume);

  FolderIdentity missing;
  EXPECT_NE(QueryFolderIdentity(temp_.Join("missing"), missing), 0u);
}

TEST_F(DirectoryListTest, StatThroughLinkReadsFilesAndRefusesFolders) {
  Put("f.bin", "123");
  FileStat stat;
  ASSERT_EQ(StatThroughLink(temp_.Join("f.bin"), stat), 0u);
  EXPECT_TRUE(stat.exists);
  EXPECT_EQ(stat.size, 3u);
  EXPECT_EQ(stat.lastWrite, StatFile(temp_.Join("f.bin")).lastWrite);

  FileStat none;
  // A folder is refused although it exists. A missing path fails too, and the result's exists
  // field stays false.
  EXPECT_NE(StatThroughLink(temp_.path(), none), 0u);
  EXPECT_NE(StatThroughLink(temp_.Join("missing"), none), 0u);
  EXPECT_FALSE(none.exists);
}

}  // namespace
}  // namespace dl
