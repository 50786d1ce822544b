#include "tests/support/command_line_split.h"

#include <windows.h>
#include <shellapi.h>

namespace dl {

std::vector<std::wstring> SplitCommandLineLikeWindows(const std::wstring& commandLine) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> args;
  if (argv == nullptr) return args;
  args.assign(argv, argv + count);
  LocalFree(argv);
  return args;
}

}  // namespace dl
