// Locks that the processes of one user share by name: one launcher per
// installation, one crash job at a time. A name has the form "Local\<name>",
// <name> made of letters, digits, '_', '-' and '.'.
//
// Windows: a named mutex in the logon session's "Local\" namespace. Linux: an
// advisory lock (flock) on the file <name>.lock, present while held, in
// /tmp/DmLauncher-<uid>, a folder only this user may enter (see
// named_lock_posix.cpp). Either way the system lets go when the holder ends,
// also when it is killed, so nothing stale is left. Move-only; the destructor
// releases. Take any one name in one way only.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace dl {

class NamedLock {
 public:
  NamedLock() = default;
  ~NamedLock() { Release(); }
  NamedLock(NamedLock&& other) noexcept;
  NamedLock& operator=(NamedLock&& other) noexcept;
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Takes `name` only when nobody holds it, without waiting (a lock held before
  // is released first). False with 183 when another holder has it, in another
  // process or in this one; false with the system's code when the lock cannot
  // be made (123 for a name of the wrong form).
  bool TryTake(const std::wstring& name, uint32_t* error = nullptr);

  // Takes `name`, waiting up to `timeoutMs` for its holder to let go; a holder
  // that died counts as gone. False with kErrorWaitTimeout on time-out, or with
  // the system's code when the lock cannot be made. On Windows the lock belongs
  // to the calling thread: release it there, and never wait twice on one thread.
  bool Take(const std::wstring& name, uint32_t timeoutMs, uint32_t* error = nullptr);

  void Release();
  bool held() const { return handle_ != kNone; }

 private:
  // A mutex HANDLE on Windows, the lock file's descriptor on Linux.
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
  std::string file_;  // Linux: the lock file's path, removed on release
};

}  // namespace dl
