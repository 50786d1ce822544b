// The file a download writes into: created anew (an existing file truncated)
// or continued after the bytes an earlier download kept; write-only and not
// shared with other openers while it is written. Windows
// gives the sequential-scan hint. Move-only; closes itself on destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class DownloadFile {
 public:
  DownloadFile() = default;
  ~DownloadFile();
  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&& other) noexcept;
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // False with the Windows code when the file cannot be created.
  bool Create(const std::wstring& path, uint32_t& error);
  // Opens `path` (created when missing) to write from `offset` on: whatever
  // lies beyond `offset` is cut off first. False with the Windows code.
  bool OpenAt(const std::wstring& path, uint64_t offset, uint32_t& error);
  // Writes all `size` bytes; false with the Windows code on a failed or short
  // write (0 when the system gave no reason).
  bool Write(const uint8_t* data, size_t size, uint32_t& error);
  // False with the Windows code when the system reports a failure on closing
  // (data that could not be stored). Closing a closed file succeeds.
  bool Close(uint32_t& error);

  bool isOpen() const { return handle_ != kInvalid; }

 private:
  static constexpr intptr_t kInvalid = -1;
  intptr_t handle_ = kInvalid;  // HANDLE on Windows, descriptor on Linux
};

}  // namespace dl
