#include "base/error.h"

#include "base/format.h"

namespace dl {

std::wstring WindowsErrorText(uint32_t code) {
  std::wstring text = SystemMessageText(code);
  // Trailing CR, LF, blanks and full stops are dropped: "Access is denied.\r\n" becomes "Access is
  // denied".
  while (!text.empty()) {
    const wchar_t last = text.back();
    if (last != L'\r' && last != L'\n' && last != L' ' && last != L'.') break;
    text.pop_back();
  }
  if (text.empty()) text = L"bilinmeyen hata";
  return text + FormatText(L" (kod %lu)", static_cast<unsigned long>(code));
}

}  // namespace dl
