#include "base/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/error_posix.h"
#include "base/files_platform.h"
#include "base/paths.h"
#include "base/unicode.h"

namespace dl {

const wchar_t kNativeSeparator = L'/';

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // False when the system reports a failure (a late write error, for one); the
  // descriptor is gone either way, so close is never retried.
  bool Close() {
    if (!valid()) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

std::string Native(const std::wstring& path) { return ToUtf8(path); }

uint32_t LastError() { return ErrnoToWindowsError(errno); }

uint64_t ToFileTime(const struct timespec& time) { return FileTimeFromUnix(time.tv_sec, time.tv_nsec); }

uint32_t WriteAll(int fd, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < length) {
    const size_t piece = std::min<size_t>(length - done, kFilePieceSize);
    const ssize_t written = ::write(fd, bytes + done, piece);
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (written == 0) return kErrorWriteFault;
    done += static_cast<size_t>(written);
  }
  return 0;
}

// The rename is only durable once the folder that holds the name is on disk.
// The content is already in place by then, so a failure here is not reported:
// the caller would otherwise believe the old content survived.
void SyncFolderOf(const std::wstring& path) {
  std::wstring folder = ParentDirectory(path);
  if (folder.empty()) folder = L".";
  FileDescriptor dir(::open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

// Symbolic links are reported as Windows reports them: the link itself, never
// its target, with the reparse-point bit (and the folder bit for a link to a
// folder, like a directory link there), so the walker can skip them.
FileStat StatFile(const std::wstring& path) {
  FileStat stat;
  struct stat info;
  const std::string native = Native(path);
  if (path.empty() || ::lstat(native.c_str(), &info) != 0) return stat;
  stat.exists = true;
  stat.lastWrite = ToFileTime(info.st_mtim);
  if (S_ISLNK(info.st_mode)) {
    struct stat target;
    stat.isDirectory = ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    stat.attributes = kAttributeReparsePoint | (stat.isDirectory ? kAttributeDirectory : kAttributeArchive);
    return stat;
  }
  stat.isDirectory = S_ISDIR(info.st_mode);
  stat.size = stat.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
  stat.attributes = stat.isDirectory ? kAttributeDirectory : kAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) stat.attributes |= kAttributeReadOnly;
  return stat;
}

// Lexical, like the Windows call: links are not resolved and nothing needs to
// exist, so "link/.." is the folder holding the link.
std::wstring FullPath(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring absolute;
  if (path[0] != L'/') {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE || buffer.size() >= (1u << 20)) return path;
      buffer.resize(buffer.size() * 2);
    }
    absolute = ToUtf16(buffer.data()) + L"/";
  }
  absolute += path;

  std::vector<std::wstring_view> segments;
  const std::wstring_view text(absolute);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'/', start);
    if (end == std::wstring_view::npos) end = text.size();
    const std::wstring_view segment = text.substr(start, end - start);
    if (segment == L"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != L".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::wstring full;
  for (const std::wstring_view segment : segments) {
    full += L'/';
    full += segment;
  }
  // Never a trailing separator, except the root itself.
  if (full.empty()) full = L"/";
  return full;
}

uint32_t CreateOneDirectory(const std::wstring& path) {
  if (::mkdir(Native(path).c_str(), 0777) == 0) return 0;
  return LastError();
}

bool ReadWholeFile(const std::wstring& path, std::string& out, uint32_t* error) {
  out.clear();
  FileDescriptor file(::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return ReportError(error, LastError());
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return ReportError(error, LastError());
  // Windows refuses to open a folder as a file.
  if (S_ISDIR(info.st_mode)) return ReportError(error, kErrorAccessDenied);
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (size > kLargestReadableFile) return ReportError(error, kErrorFileTooLarge);
  if (!ResizeForFile(out, size)) return ReportError(error, kErrorNotEnoughMemory);
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  size_t done = 0;
  while (done < out.size()) {
    const size_t piece = std::min<size_t>(out.size() - done, kFilePieceSize);
    const ssize_t got = ::read(file.get(), out.data() + done, piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Nothing read before the end means the file shrank under us.
      const uint32_t code = got < 0 ? LastError() : kErrorHandleEof;
      out.clear();
      return ReportError(error, code);
    }
    done += static_cast<size_t>(got);
  }
  return ReportError(error, 0);
}

bool WriteFileAtomic(const std::wstring& path, const void* data, size_t length, uint32_t* error) {
  if (!EnsureParentDirectory(path, error)) return false;
  const std::string temporary = Native(TemporaryNameFor(path));
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return ReportError(error, LastError());

  uint32_t code = WriteAll(file.get(), data, length);
  if (code == 0 && ::fsync(file.get()) != 0) code = LastError();
  if (code == 0 && !file.Close()) code = LastError();
  if (code == 0 && ::rename(temporary.c_str(), Native(path).c_str()) != 0) code = LastError();
  if (code != 0) {
    file.Close();
    ::unlink(temporary.c_str());
    return ReportError(error, code);
  }
  SyncFolderOf(path);
  return ReportError(error, 0);
}

}  // namespace dl
