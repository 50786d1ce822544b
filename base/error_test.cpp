/*
 * Checks the text built for error codes: known codes end in " (kod N)" after a trimmed system
 * text, and codes without text get the fallback.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(ErrorTest, KnownCodesGetTheSystemTextAndTheCode) {
  for (uint32_t code : {kErrorFileNotFound, kErrorAccessDenied, kErrorAlreadyExists}) {
    const std::wstring text = WindowsErrorText(code);
    SCOPED_TRACE(code);
    EXPECT_TRUE(EndsWith(text, L" (kod " + std::to_wstring(code) + L")"));
    EXPECT_NE(text.rfind(L"bilinmeyen hata", 0), 0u) << "a system text was expected";
    // The suffix " (kod 2)" is 7 plus the number of digits long, so size minus (8 plus digits) is
    // the last unit of the trimmed system text.
    const wchar_t beforeSuffix = text[text.size() - (8 + std::to_wstring(code).size())];
    EXPECT_TRUE(beforeSuffix != L'.' && beforeSuffix != L' ' && beforeSuffix != L'\n');
  }
}

TEST(ErrorTest, CodeWithoutTextIsUnknown) {
  // 0x2FFFFFF0 is 805306352 and has no system text, so only the fallback remains.
  EXPECT_EQ(WindowsErrorText(0x2FFFFFF0u), L"bilinmeyen hata (kod 805306352)");
  EXPECT_EQ(WindowsErrorText(12199), L"bilinmeyen hata (kod 12199)");
}

}  // namespace
}  // namespace dl
