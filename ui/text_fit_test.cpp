/*
 * Checks FitOnOneLine against a made-up width function, so each expected string can be worked out
 * by hand; the table test also checks that every non-empty result fits its width.
 */
#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

// Every character is 10 units wide except "…", which is 5, and "W", 30.
float Width(std::wstring_view text) {
  float width = 0;
  for (wchar_t c : text) width += c == L'\u2026' ? 5.0f : c == L'W' ? 30.0f : 10.0f;
  return width;
}

TEST(TextFitTest, TheLongestStartThatFitsKeepsTheSuffix) {
  struct Row {
    const char* name;
    const char* text;
    const char* suffix;
    float width;
    const char* fitted;
  };
  // Traced with these widths: "abcdef" at 50 is 60 wide, so "abcd" plus "…" is 45 and fits while
  // "abcde…" would be 55; "ab   cdefgh" at 60 keeps "ab   " (55 with "…") and then drops its
  // blanks.
  const Row rows[] = {
      {"fits exactly", "abcde", "", 50, "abcde"},
      {"fits with room", "abc", "", 100, "abc"},
      {"one letter too long", "abcdef", "", 50, "abcd…"},
      {"blanks before the cut go", "ab   cdefgh", "", 60, "ab…"},
      {"the suffix stays", "Güncelleme indiriliyor", "  %62", 100, "Günc…  %62"},
      {"a wide letter counts as wide", "aWbcd", "", 44, "a…"},
      {"no letter fits: the ellipsis alone", "abc", "", 9, "…"},
      {"not even the ellipsis", "abc", "", 4, ""},
      {"empty text", "", "", 0, ""},
      {"empty text, a suffix that fits", "", "%5", 20, "%5"},
  };
  for (const Row& row : rows) {
    const std::wstring fitted = FitOnOneLine(ToUtf16(row.text), ToUtf16(row.suffix), row.width, Width);
    EXPECT_EQ(ToUtf8(fitted), row.fitted) << row.name;
    if (!fitted.empty()) {
      EXPECT_LE(Width(fitted), row.width) << row.name;
    }
  }
}

TEST(TextFitTest, ASurrogatePairIsNeverCutInTwo) {
  // U+1F3F0 (a castle) is two UTF-16 units, 20 units wide here.
  const std::wstring text{L'a', L'b', static_cast<wchar_t>(0xD83C), static_cast<wchar_t>(0xDFF0), L'c', L'd'};
  ASSERT_EQ(text.size(), 6u);
  const std::wstring fitted = FitOnOneLine(text, L"", 40, Width);  // "ab" + one unit + "…" would be 35
  // "ab" plus the whole pair and "…" would be 45, above 40, so the cut falls before the pair.
  EXPECT_EQ(ToUtf8(fitted), "ab…");
}

}  // namespace
}  // namespace dl
