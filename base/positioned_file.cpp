/*
 * Moves hand the handle over and leave the source closed, so one object at a time owns and closes
 * each file.
 */
#include "base/positioned_file.h"

#include <utility>

namespace dl {

PositionedFile::PositionedFile(PositionedFile&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

PositionedFile& PositionedFile::operator=(PositionedFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

}  // namespace dl
