#include "base/unicode.h"

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace dl {
namespace {

std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring text;
  for (unsigned u : units) text += static_cast<wchar_t>(u);
  return text;
}

TEST(UnicodeTest, ToUtf8) {
  struct Row {
    const char* name;
    std::wstring wide;
    std::string utf8;
  } rows[] = {
      {"empty", L"", ""},
      {"ascii", L"abc", "abc"},
      {"turkish", Units({0x15F, 0x131, 0x130}), "\xC5\x9F\xC4\xB1\xC4\xB0"},
      {"pair", Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"lone high", Units({0xD83D}), "\xEF\xBF\xBD"},
      {"lone high then letter", Units({0xD83D, 'A'}),
       "\xEF\xBF\xBD"
       "A"},
      {"lone low", Units({'x', 0xDE00}), "x\xEF\xBF\xBD"},
      {"nul inside", Units({'a', 0, 'b'}), std::string("a\0b", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ToUtf8(row.wide), row.utf8);
  }
}

TEST(UnicodeTest, ToUtf16) {
  const unsigned R = 0xFFFD;
  struct Row {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } rows[] = {
      {"empty", "", L""},
      {"turkish", "\xC5\x9F\xC4\xB1", Units({0x15F, 0x131})},
      {"four bytes", "\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},
      {"cut sequence", "a\xC3", Units({'a', R})},
      {"stray continuation", "\x80x", Units({R, 'x'})},
      {"overlong", "\xC0\xAF", Units({R, R})},
      {"invalid lead", "\xFF", Units({R})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ToUtf16(row.utf8), row.wide);
  }
}

TEST(UnicodeTest, RoundTripKeepsValidText) {
  const std::string text = "Oyun g\xC3\xBCncel; b\xC3\xBCt\xC3\xBCn dosyalar do\xC4\x9Fru. \xF0\x9F\x98\x80";
  EXPECT_EQ(ToUtf8(ToUtf16(text)), text);
}

TEST(UnicodeTest, ToUpperWideUsesTheInvariantMapping) {
  struct Row {
    const char* name;
    std::wstring in;
    std::wstring out;
    bool wineDiffers = false;
  } rows[] = {
      {"ascii", L"abc/Xyz.txt", L"ABC/XYZ.TXT"},
      // wine's invariant table leaves the dotless i alone; Windows maps it.
      {"dotless i becomes I", Units({0x131}), L"I", true},
      {"i becomes I, not the dotted capital", L"i", L"I"},
      {"s cedilla", Units({0x15F, 0xE7, 0xF6, 0xFC, 0x11F}), Units({0x15E, 0xC7, 0xD6, 0xDC, 0x11E})},
      {"surrogate pair unchanged", Units({0xD83D, 0xDE00}), Units({0xD83D, 0xDE00})},
      {"empty", L"", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.wineDiffers && RunningUnderWine()) continue;
    EXPECT_EQ(ToUpperWide(row.in), row.out);
  }
}

}  // namespace
}  // namespace dl
