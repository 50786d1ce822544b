// printf-style formatting of messages. In wide formats %s and %c take wide
// arguments (as on Windows) on every platform; %llu takes a 64-bit unsigned value
// and %zu a size. Numbers always use '.' as the decimal separator. A format that
// cannot be formatted gives the empty string. Thread-safe.
#pragma once

#include <cstdarg>
#include <string>

namespace dl {

std::wstring FormatText(const wchar_t* format, ...);
std::wstring FormatTextV(const wchar_t* format, va_list args);

std::string FormatNarrow(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
std::string FormatNarrowV(const char* format, va_list args);

}  // namespace dl
