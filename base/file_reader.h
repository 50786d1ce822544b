// Reads one file from start to end, in pieces, for hashing. The file is opened
// so that others may still read, write, delete and rename it, with the
// sequential-read hint to the system cache. Errors are Windows codes (error.h).
// One owner and one thread at a time; move-only; closes the file on destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { Close(); }
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens an existing file (a folder fails with 5), closing any file held
  // before. False with the Windows error code otherwise.
  bool Open(const std::wstring& path, uint32_t* error = nullptr);

  // Reads up to `capacity` bytes into `buffer`; `got` is 0 at the end of the
  // file. False with the Windows error code (6 when nothing is open).
  bool Read(void* buffer, size_t capacity, size_t& got, uint32_t* error = nullptr);

  // Size and last-write time (FILETIME) of the open file as they are now.
  // False with the Windows error code (6 when nothing is open).
  bool QuerySizeAndTime(uint64_t& size, uint64_t& lastWrite, uint32_t* error = nullptr) const;

  void Close();
  bool IsOpen() const { return handle_ != kClosed; }

 private:
  // A Windows HANDLE or a POSIX descriptor; -1 is closed on both.
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
};

}  // namespace dl
