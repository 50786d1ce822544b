/*
 * Table test of the Linux WriteProfileValue. Each row writes a starting file, sets [ViewPort]
 * Width=1920, and compares the whole result byte for byte, so comments, blank lines and other
 * sections must survive while line endings become CRLF.
 */
#include "game/profile_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(ProfileFileTest, WritingOneValueKeepsEveryOtherLine) {
  struct Row {
    const char* name;
    std::string before;
    std::string after;
  };
  // The lowercase [viewport] row shows that the section match ignores case and that the header
  // keeps its own spelling.
  const std::vector<Row> rows = {
      {"replace", "; oyun ayarları\r\n[ViewPort]\r\nWidth=0\r\nHeight=0\r\n[Ses]\r\nAcik=1\r\n",
       "; oyun ayarları\r\n[ViewPort]\r\nWidth=1920\r\nHeight=0\r\n[Ses]\r\nAcik=1\r\n"},
      {"add to section", "[viewport]\nHeight=5\n\n[Ses]\nAcik=1\n",
       "[viewport]\r\nHeight=5\r\nWidth=1920\r\n\r\n[Ses]\r\nAcik=1\r\n"},
      {"add section", "[Ses]\r\nAcik=1\r\n", "[Ses]\r\nAcik=1\r\n[ViewPort]\r\nWidth=1920\r\n"},
      {"empty file", "", "[ViewPort]\r\nWidth=1920\r\n"},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    const std::wstring path = folder.Join("Option.ini");
    ASSERT_TRUE(WriteFileAtomic(path, row.before.data(), row.before.size()));
    ASSERT_TRUE(WriteProfileValue(path, L"ViewPort", L"Width", L"1920")) << row.name;
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, row.after) << row.name;
    // A read that misses the written key would return the -1 fallback.
    EXPECT_EQ(ReadProfileInt(path, L"ViewPort", L"Width", -1), 1920) << row.name;
  }
}

}  // namespace
}  // namespace dl
