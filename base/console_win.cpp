#include "base/console.h"

#include <windows.h>

#include "base/unicode.h"

namespace dl {
namespace {

bool Usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void WriteLine(DWORD which, const std::wstring& text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring line = text + L"\n";
    DWORD written = 0;
    WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return;
  }
  const std::string bytes = ToUtf8(text) + "\n";
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return;
    done += written;
  }
}

}  // namespace

void WriteStdout(const std::wstring& text) { WriteLine(STD_OUTPUT_HANDLE, text); }
void WriteStderr(const std::wstring& text) { WriteLine(STD_ERROR_HANDLE, text); }
void ProtectStandardHandles() {}

bool StdoutUsable() { return Usable(GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace dl
