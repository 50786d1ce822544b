#include "base/console.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/unicode.h"

namespace dl {
namespace {

void WriteLine(int fd, const std::wstring& text) {
  if (text.empty()) return;
  const std::string bytes = ToUtf8(text) + "\n";
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void WriteStdout(const std::wstring& text) { WriteLine(STDOUT_FILENO, text); }
void WriteStderr(const std::wstring& text) { WriteLine(STDERR_FILENO, text); }
void ProtectStandardHandles() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free descriptor: this one.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

bool StdoutUsable() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

}  // namespace dl
