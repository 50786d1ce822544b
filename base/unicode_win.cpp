#include "base/unicode.h"

#include <windows.h>

#include <climits>

namespace dl {

std::string ToUtf8(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), needed, nullptr, nullptr) != needed) return {};
  return out;
}

std::wstring ToUtf16(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), n, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(static_cast<size_t>(needed), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), n, out.data(), needed) != needed) return {};
  return out;
}

std::wstring ToUpperWide(std::wstring_view text) {
  std::wstring out(text);
  if (text.empty() || text.size() > INT_MAX) return out;
  const int n = static_cast<int>(text.size());
  const int mapped =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), n, out.data(), n, nullptr, nullptr, 0);
  if (mapped != n) {
    out.assign(text);
    for (wchar_t& c : out)
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return out;
}

}  // namespace dl
