#include "base/text.h"

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace dl {
namespace {

TEST(TextTest, TrimRemovesOnlyTheFourBlanks) {
  EXPECT_EQ(Trim(" \t\r\n a b \n\t"), "a b");
  EXPECT_EQ(Trim("\v x \f"), "\v x \f");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(TextTest, SplitTrimsAndDropsEmptyPieces) {
  EXPECT_EQ(Split("a.dll;;b.dll, c.dll ", ";,"), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
  EXPECT_EQ(Split("", ";"), std::vector<std::string>{});
  EXPECT_EQ(Split(" ; ,", ";,"), std::vector<std::string>{});
  EXPECT_EQ(Split("one", ";"), std::vector<std::string>{"one"});
}

TEST(TextTest, AsciiOnlyCaseFolding) {
  struct Row {
    const char* a;
    const char* b;
    bool equal;
  } rows[] = {
      {"Evet", "evet", true},          {"Hay\xC4\xB1r", "HAYIR", false},  // the dotless i is not an ASCII letter
      {"\xC3\x87", "\xC3\xA7", false},                                    // neither are other non-ASCII letters
      {"abc", "abcd", false},          {"", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(EqualsNoCase(row.a, row.b), row.equal);
  }
  EXPECT_TRUE(EndsWithNoCase("x.JSON", ".json"));
  EXPECT_FALSE(EndsWithNoCase("json", ".json"));
  const struct {
    const char* text;
    const char* prefix;
    bool starts;
  } prefixRows[] = {
      {"HTTPS://a", "https:", true},
      {"Content-Length: 5", "content-length:", true},
      {"http", "http:", false},
      {"\xC3\x87x", "\xC3\xA7", false},  // only ASCII letters fold
      {"x", "", true},
      {"ftp://a", "http", false},
  };
  for (const auto& row : prefixRows) {
    SCOPED_TRACE(std::string(row.text) + " / " + row.prefix);
    EXPECT_EQ(StartsWithNoCase(row.text, row.prefix), row.starts);
  }
  EXPECT_TRUE(StartsWith("--kok", "--"));
  EXPECT_FALSE(StartsWith("-", "--"));
}

TEST(TextTest, PathKeyMeetsOtherSpellingsOfOneName) {
  struct Row {
    const char* path;
    const char* key;
    bool wineDiffers = false;  // wine does not upper-case the dotless i
  } rows[] = {
      {"Data/File.txt", "DATA/FILE.TXT"},
      {"DATA\\file.TXT", "DATA/FILE.TXT"},
      {"Data/\xC4\xB1\xC5\x9F\xC4\xB1k.TXT", "DATA/I\xC5\x9EIK.TXT", true},  // Data/ışık.TXT
      {"data\\I\xC5\x9EIK.txt", "DATA/I\xC5\x9EIK.TXT"},                     // data\IŞIK.txt
      {"\xC3\xA7/\xC3\xB6", "\xC3\x87/\xC3\x96"},                            // ç/ö
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    if (row.wineDiffers && RunningUnderWine()) continue;
    EXPECT_EQ(PathKey(row.path), row.key);
  }
}

TEST(TextTest, HexDigests) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(LowerHex(bytes, sizeof bytes), "000fa0ff");
  EXPECT_EQ(LowerHex(bytes, 0), "");
  const std::string good(64, 'a');
  EXPECT_TRUE(IsSha256Hex(good));
  EXPECT_TRUE(IsSha256Hex(std::string(32, '0') + std::string(32, 'f')));
  EXPECT_FALSE(IsSha256Hex(std::string(64, 'A')));
  EXPECT_FALSE(IsSha256Hex(std::string(63, 'a')));
  EXPECT_FALSE(IsSha256Hex(std::string(65, 'a')));
  EXPECT_FALSE(IsSha256Hex(std::string(63, 'a') + "g"));
}

TEST(TextTest, FormatBytesUsesTurkishCommaAndStopsAtTerabytes) {
  struct Row {
    uint64_t bytes;
    const wchar_t* text;
  } rows[] = {
      {0, L"0 B"},          {1023, L"1023 B"},    {1024, L"1,0 KB"},       {1536, L"1,5 KB"},
      {1048576, L"1,0 MB"}, {5400000, L"5,1 MB"}, {4294967295ull, L"4,0 GB"},
      {4294967296ull + 1073741824ull / 2, L"4,5 GB"}, {5000000000ull, L"4,7 GB"}, {1ull << 40, L"1,0 TB"}, {1ull << 50, L"1024,0 TB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(FormatBytes(row.bytes), row.text);
  }
}

}  // namespace
}  // namespace dl
