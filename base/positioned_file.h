// A file read and written at explicit offsets, for building one file out of
// pieces of another (reused blocks, fetched byte ranges) in any order. Errors
// are Windows codes (error.h). One owner; ReadAt and WriteAt may be called from
// one thread at a time. Move-only; closes the file on destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class PositionedFile {
 public:
  enum class Mode {
    Read,       // an existing file; others may still read, write, rename and delete it
    ReadWrite,  // opened or created, never truncated; others may only read it
  };

  PositionedFile() = default;
  ~PositionedFile() { Close(); }
  PositionedFile(PositionedFile&& other) noexcept;
  PositionedFile& operator=(PositionedFile&& other) noexcept;
  PositionedFile(const PositionedFile&) = delete;
  PositionedFile& operator=(const PositionedFile&) = delete;

  // Closes any file held before. False with the Windows code (a folder gives 5).
  bool Open(const std::wstring& path, Mode mode, uint32_t* error = nullptr);

  // Reads up to `length` bytes at `offset`; `got` is less only at the end of
  // the file. False with the Windows code (6 when nothing is open).
  bool ReadAt(uint64_t offset, void* buffer, size_t length, size_t& got, uint32_t* error = nullptr);

  // Writes all `length` bytes at `offset`, growing the file when needed.
  bool WriteAt(uint64_t offset, const void* buffer, size_t length, uint32_t* error = nullptr);

  // Sets the file's length: cut, or grown with zeros.
  bool Resize(uint64_t length, uint32_t* error = nullptr);

  // Like Resize, and takes the file's disk space at once where the system
  // can: a disk too full fails here (112) rather than midway, and Linux then
  // need not write the whole file out when it is renamed over an older one.
  bool Allocate(uint64_t length, uint32_t* error = nullptr);

  bool Size(uint64_t& size, uint32_t* error = nullptr) const;

  // Tells the system that [offset, offset + length) will not be read again,
  // so its cached pages may go now and serve other files. A hint: it reports
  // nothing, and Windows ignores it.
  void ForgetCached(uint64_t offset, uint64_t length);

  void Close();
  bool IsOpen() const { return handle_ != kClosed; }

 private:
  // A Windows HANDLE or a POSIX descriptor; -1 is closed on both.
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
};

}  // namespace dl
