#include "publisher/private_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool Fail(uint32_t* error, int code) {
  if (error != nullptr) *error = ErrnoToWindowsError(code);
  return false;
}

}  // namespace

std::string ReadableByOthers(const std::wstring& path) {
  struct stat info;
  const std::string name = ToUtf8(path);
  if (::stat(name.c_str(), &info) != 0) return {};  // reading it reports the failure
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return std::string("özel anahtar dosyası başkalarınca da okunabiliyor (izinler ") + mode +
         "); yalnız sahibi okuyabilmeli, kullanılmadı. Düzeltmek için: chmod 600 " + name;
}

bool WritePrivateFile(const std::wstring& path, const void* data, size_t length, uint32_t* error) {
  const std::string native = ToUtf8(path);
  // O_EXCL also refuses a dangling link, so the key never lands where a link points.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      if (error != nullptr) *error = 80;
      return false;
    }
    return Fail(error, errno);
  }
  // The umask can only take bits away; this makes the mode exact whatever it is.
  int failure = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (failure == 0 && done < length) {
    const ssize_t n = ::write(fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(native.c_str());
    return Fail(error, failure);
  }
  return true;
}

}  // namespace dl
