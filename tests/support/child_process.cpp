#include "tests/support/child_process.h"

#include <utility>

namespace dl {

ChildProcess::~ChildProcess() {
  if (running()) Kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), id_(std::exchange(other.id_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (running()) Kill();
    handle_ = std::exchange(other.handle_, 0);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

}  // namespace dl
