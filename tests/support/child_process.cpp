/*
 * Keeps one child per object: destruction or move assignment kills a child still running, and each
 * output setter replaces the other's setting for later starts.
 */
#include "tests/support/child_process.h"

#include <utility>

namespace dl {

ChildProcess::~ChildProcess() {
  if (running()) Kill();
}

// Zeroing the source's handle makes it report not running, so its destructor leaves the child
// alone.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      id_(std::exchange(other.id_, 0)),
      stdoutPath_(std::move(other.stdoutPath_)),
      stderrPath_(std::move(other.stderrPath_)),
      noOutput_(other.noOutput_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held here is killed before this object takes over the other's.
    if (running()) Kill();
    handle_ = std::exchange(other.handle_, 0);
    id_ = std::exchange(other.id_, 0);
    stdoutPath_ = std::move(other.stdoutPath_);
    stderrPath_ = std::move(other.stderrPath_);
    noOutput_ = other.noOutput_;
  }
  return *this;
}

void ChildProcess::RedirectOutput(std::wstring stdoutPath, std::wstring stderrPath) {
  stdoutPath_ = std::move(stdoutPath);
  stderrPath_ = std::move(stderrPath);
  noOutput_ = false;
}

void ChildProcess::WithoutOutput() {
  stdoutPath_.clear();
  stderrPath_.clear();
  noOutput_ = true;
}

}  // namespace dl
