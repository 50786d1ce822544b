/*
 * Reads error codes and their texts from Windows. HTTP-range codes take their texts from the
 * winhttp module's message table, and all other codes from the system's table.
 */
#include "base/error.h"

#include <windows.h>

namespace dl {

uint32_t LastSystemError() { return GetLastError(); }

std::wstring SystemMessageText(uint32_t code) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE module = nullptr;
  if (code >= 12000 && code <= 12199) {
    // GetModuleHandleW only finds a module already loaded, so when winhttp.dll is not loaded the
    // text is empty.
    module = GetModuleHandleW(L"winhttp.dll");
    flags |= FORMAT_MESSAGE_FROM_HMODULE;
  } else {
    flags |= FORMAT_MESSAGE_FROM_SYSTEM;
  }
  if (flags & FORMAT_MESSAGE_FROM_HMODULE && module == nullptr) return {};
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  // n counts the characters written, without the terminator.
  if (n != 0 && buffer != nullptr) text.assign(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  return text;
}

}  // namespace dl
