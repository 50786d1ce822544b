/*
 * Checks that wide formats take wide strings for %s and %c on every build, that numbers use a
 * point, that long results are not cut, and that empty results stay empty.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dl {
namespace {

TEST(FormatTest, WideFormatsTakeWideStrings) {
  const std::wstring name =
      L"\x15F"
      L"ehir.dat";
  EXPECT_EQ(FormatText(L"%s: %llu B, %zu adet", name.c_str(), 18446744073709551615ull, size_t{3}),
            L"\x15F"
            L"ehir.dat: 18446744073709551615 B, 3 adet");
  // %5s pads left, %-4s pads right and %.2s cuts, so flags, width and precision must survive the
  // widening.
  EXPECT_EQ(FormatText(L"[%5s|%-4s|%.2s]", L"ab", L"c", L"xyz"), L"[   ab|c   |xy]");
  EXPECT_EQ(FormatText(L"%c%c", L'\x131', L'x'), L"\x131x");
  EXPECT_EQ(FormatText(L"%ls %d%%", L"wide", -7), L"wide -7%");
}

TEST(FormatTest, NumbersUseAPointAndPortableExponents) {
  EXPECT_EQ(FormatText(L"%.1f %e %lu", 2.25, 100000.0, 4711ul), L"2.2 1.000000e+05 4711");
  EXPECT_EQ(FormatNarrow("%.3f|%02u:%02u|%lld", 0.5, 7u, 5u, -9223372036854775807ll - 1),
            "0.500|07:05|-9223372036854775808");
  EXPECT_EQ(FormatNarrow("%s=%zu", "k", size_t{42}), "k=42");
}

TEST(FormatTest, LongResultsAreNotCut) {
  const std::wstring longText(100000, L'x');
  // 100002 characters need five fourfold growths of the 256-unit wide buffer: 1024, 4096, 16384,
  // 65536, 262144.
  EXPECT_EQ(FormatText(L"<%s>", longText.c_str()), L"<" + longText + L">");
  const std::string longNarrow(100000, 'y');
  EXPECT_EQ(FormatNarrow("<%s>", longNarrow.c_str()), "<" + longNarrow + ">");
}

TEST(FormatTest, EmptyResults) {
  EXPECT_EQ(FormatText(L""), L"");
  EXPECT_EQ(FormatNarrow("%s", ""), "");
}

}  // namespace
}  // namespace dl
