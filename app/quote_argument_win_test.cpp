// QuoteArgument must agree with the splitting the relaunched process will use,
// so it is checked against the system's own CommandLineToArgvW.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "base/unicode.h"
#include "tests/support/command_line_split.h"

namespace dl {
namespace {

TEST(QuoteArgumentWinTest, RoundTripsThroughCommandLineToArgvW) {
  const std::vector<std::wstring> hard = {
      L"",
      L"plain",
      L"two words",
      L" leading and trailing ",
      L"tab\there",
      L"\t",
      L"\"",
      L"\"\"",
      L"say \"hi\"",
      L"\"quoted\"",
      L"a\\b\\c",
      L"trailing\\",
      L"trailing space\\",
      L"two trailing spaces\\\\",
      L"C:\\Program Files\\Oyun\\",
      L"\\\\server\\share dir\\",
      L"inner\\\"quote",
      L"inner \\\\\"quote",
      L"\\\"",
      L"\\",
      L"\\\\",
      L"\\ \\",
      L"--kok",
      L"D:\\Oyun Klasörü\\ğüşıöç ĞÜŞİÖÇ",
      L"ı\\\"İ",
      std::wstring(L"surrogate \xD83D\xDE00 pair"),
      std::wstring(L"\xD83D\xDE00\\"),
      L"a\"b c\\\"d\\\\",
  };

  // Each argument alone first, so a bad row is named by itself.
  for (const std::wstring& arg : hard) {
    SCOPED_TRACE("[" + ToUtf8(arg) + "] written as [" + ToUtf8(QuoteArgument(arg)) + "]");
    const std::vector<std::wstring> one = SplitCommandLineLikeWindows(L"prog.exe " + QuoteArgument(arg));
    ASSERT_GE(one.size(), 1u);
    EXPECT_EQ(std::vector<std::wstring>(one.begin() + 1, one.end()), std::vector<std::wstring>{arg});
  }

  // Then all of them on one line, as a relaunch writes them.
  std::wstring commandLine = L"prog.exe";
  for (const std::wstring& arg : hard) commandLine += L" " + QuoteArgument(arg);
  const std::vector<std::wstring> split = SplitCommandLineLikeWindows(commandLine);
  ASSERT_EQ(split.size(), hard.size() + 1) << ToUtf8(commandLine);
  EXPECT_EQ(split[0], L"prog.exe");
  for (size_t i = 0; i < hard.size(); ++i) {
    SCOPED_TRACE("argument " + std::to_string(i) + ": [" + ToUtf8(hard[i]) + "]");
    EXPECT_EQ(split[i + 1], hard[i]);
  }
}

}  // namespace
}  // namespace dl
