/*
 * Destruction and moving for DownloadFile: each closes any handle it holds, and a move leaves the
 * source invalid so it never closes the moved handle.
 */
#include "net/download_file.h"

#include <utility>

namespace dl {

DownloadFile::~DownloadFile() {
  uint32_t ignored = 0;
  Close(ignored);
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}

DownloadFile& DownloadFile::operator=(DownloadFile&& other) noexcept {
  if (this != &other) {
    uint32_t ignored = 0;
    Close(ignored);
    handle_ = std::exchange(other.handle_, kInvalid);
  }
  return *this;
}

}  // namespace dl
