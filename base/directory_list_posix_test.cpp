// Links as the listing reports them on Linux: like Windows directory and file links.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/directory_list.h"
#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Each link is listed with the reparse bit plus its target's kind, and a dangling link, having no
// target, is listed as a file link. All four rows expect size 0, so a file link never shows its
// target's size: filelink points at 5 bytes yet reports 0.
TEST(DirectoryListPosixTest, LinksCarryTheReparseBitAndTheirTargetsKind) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(CreateDirectories(temp.Join("real")));
  ASSERT_TRUE(WriteFileAtomic(temp.Join("real/f"), "12345", 5));
  const std::string root = ToUtf8(temp.path());
  // The link targets are relative, so they resolve against the folder holding the link: "real"
  // leads to root/real.
  ASSERT_EQ(::symlink("real", (root + "/dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("real/f", (root + "/filelink").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (root + "/dangling").c_str()), 0);

  std::vector<DirectoryEntry> entries;
  // With false a link is not entered, but the temp folder itself is no link, so it lists normally.
  ASSERT_EQ(ListDirectory(temp.path(), false, entries), 0u);
  struct Row {
    const wchar_t* name;
    uint32_t attributes;
  };
  const Row rows[] = {
      {L"real", kAttributeDirectory},
      {L"dirlink", kAttributeReparsePoint | kAttributeDirectory},
      {L"filelink", kAttributeReparsePoint | kAttributeArchive},
      {L"dangling", kAttributeReparsePoint | kAttributeArchive},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name));
    const DirectoryEntry* found = nullptr;
    for (const DirectoryEntry& entry : entries)
      if (entry.name == row.name) found = &entry;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->attributes, row.attributes);
    EXPECT_EQ(found->size, 0u);
  }

  // A folder link is entered only when asked; the identity is the target's.
  std::vector<DirectoryEntry> inside;
  // The same link path fails when links may not be entered and succeeds when they may.
  EXPECT_NE(ListDirectory(temp.Join("dirlink"), false, inside), 0u);
  ASSERT_EQ(ListDirectory(temp.Join("dirlink"), true, inside), 0u);
  FolderIdentity real;
  FolderIdentity viaLink;
  ASSERT_EQ(QueryFolderIdentity(temp.Join("real"), real), 0u);
  ASSERT_EQ(QueryFolderIdentity(temp.Join("dirlink"), viaLink), 0u);
  // The identity is the one of the folder reached through the link, so both queries name the same
  // folder.
  EXPECT_EQ(real, viaLink);

  FileStat target;
  ASSERT_EQ(StatThroughLink(temp.Join("filelink"), target), 0u);
  EXPECT_EQ(target.size, 5u);
  EXPECT_EQ(target.lastWrite, StatFile(temp.Join("real/f")).lastWrite);
  // A dangling link expects the missing-file code, which is what ENOENT maps to on Linux.
  EXPECT_EQ(StatThroughLink(temp.Join("dangling"), target), kErrorFileNotFound);
  // A link that leads to a folder is refused just as a folder itself is.
  EXPECT_NE(StatThroughLink(temp.Join("dirlink"), target), 0u);
}

}  // namespace
}  // namespace dl
