#include "tests/support/child_process.h"

#include <utility>

namespace dl {

ChildProcess::~ChildProcess() {
  if (running()) Kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      id_(std::exchange(other.id_, 0)),
      stdoutPath_(std::move(other.stdoutPath_)),
      stderrPath_(std::move(other.stderrPath_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (running()) Kill();
    handle_ = std::exchange(other.handle_, 0);
    id_ = std::exchange(other.id_, 0);
    stdoutPath_ = std::move(other.stdoutPath_);
    stderrPath_ = std::move(other.stderrPath_);
  }
  return *this;
}

void ChildProcess::RedirectOutput(std::wstring stdoutPath, std::wstring stderrPath) {
  stdoutPath_ = std::move(stdoutPath);
  stderrPath_ = std::move(stderrPath);
}

}  // namespace dl
