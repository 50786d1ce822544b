/*
 * Transfers the open file between FileReaders on move, leaving the source closed and closing the
 * target's own file first.
 */
#include "base/file_reader.h"

#include <utility>

namespace dl {

FileReader::FileReader(FileReader&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
  }
  return *this;
}

}  // namespace dl
