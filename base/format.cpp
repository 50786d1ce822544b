#include "base/format.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace dl {
namespace {

// Rewrites a wide format so that %s and %c without a length modifier take wide
// arguments under the C99 rules both builds use ("%ls", "%lc"), which is what
// they mean in the Windows convention the messages are written in.
std::wstring WidenConversions(const wchar_t* format) {
  std::wstring out;
  for (const wchar_t* p = format; *p != L'\0';) {
    out += *p;
    if (*p++ != L'%') continue;
    if (*p == L'%') {
      out += *p++;
      continue;
    }
    // Flags, width, precision.
    while (*p != L'\0' && wcschr(L"-+ #0123456789.*", *p) != nullptr) out += *p++;
    const bool hasLength = *p != L'\0' && wcschr(L"hlLqjzt", *p) != nullptr;
    if (!hasLength && (*p == L's' || *p == L'c')) out += L'l';
  }
  return out;
}

}  // namespace

std::wstring FormatTextV(const wchar_t* format, va_list args) {
  if (format == nullptr) return {};
  const std::wstring wide = WidenConversions(format);
  // The wide printf family cannot measure, so grow the buffer until it fits.
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int n = vswprintf(buffer.data(), buffer.size(), wide.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buffer.size()) return std::wstring(buffer.data(), static_cast<size_t>(n));
    if (buffer.size() >= (size_t{1} << 22)) return {};
    buffer.resize(buffer.size() * 4);
  }
}

std::wstring FormatText(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatTextV(format, args);
  va_end(args);
  return text;
}

std::string FormatNarrowV(const char* format, va_list args) {
  if (format == nullptr) return {};
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

std::string FormatNarrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatNarrowV(format, args);
  va_end(args);
  return text;
}

}  // namespace dl
