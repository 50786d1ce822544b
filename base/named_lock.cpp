/*
 * Moves hand over the lock's handle and path, and leave the source unheld with an empty path, so
 * only the new owner releases.
 */
#include "base/named_lock.h"

#include <utility>

namespace dl {

NamedLock::NamedLock(NamedLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)), file_(std::move(other.file_)) {
  other.file_.clear();
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNone);
    file_ = std::move(other.file_);
    other.file_.clear();
  }
  return *this;
}

}  // namespace dl
