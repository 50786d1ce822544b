#include "base/process.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "base/unicode.h"

namespace dl {

std::vector<std::wstring> ProcessArguments() {
  // The kernel keeps the arguments NUL-separated; no global copy of argv needed.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::wstring> args;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(ToUtf16(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return args;
}

std::wstring ModuleFileName() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return ToUtf16(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace dl
