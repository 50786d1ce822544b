#include "base/process.h"

#include <windows.h>
#include <shellapi.h>

namespace dl {

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  args.assign(argv, argv + count);
  LocalFree(argv);
  return args;
}

std::wstring ModuleFileName() {
  std::wstring buffer(260, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    if (buffer.size() >= 32768 * 2) return {};
    buffer.resize(buffer.size() * 2);
  }
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace dl
