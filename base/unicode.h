// Conversions between UTF-8 and the program's wide text.
//
// Wide text is a sequence of UTF-16 code units on every platform: on Windows
// wchar_t is 16 bits; on Linux each 32-bit wchar_t holds one UTF-16 code unit, so
// surrogate pairs, lone surrogates and lengths behave exactly as on Windows.
// Windows uses the system conversions; Linux has its own that give the same
// results. All functions are stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Empty on empty input.
std::string ToUtf8(std::wstring_view text);

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD. Empty on empty input.
std::wstring ToUtf16(std::string_view text);

// Upper-case mapping of the invariant locale; when that fails or changes the
// length, only a-z are turned into A-Z.
std::wstring ToUpperWide(std::wstring_view text);

}  // namespace dl
