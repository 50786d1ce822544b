#include "base/named_lock.h"

#include <windows.h>

namespace dl {
namespace {

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

}  // namespace

bool NamedLock::TryTake(const std::wstring& name, uint32_t* error) {
  Release();
  // Existence is the test, not ownership: whoever has the mutex open holds the
  // name, and the system destroys the mutex with its last handle.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  const DWORD created = GetLastError();
  if (mutex == nullptr) return Report(error, created);
  if (created == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return Report(error, ERROR_ALREADY_EXISTS);
  }
  handle_ = reinterpret_cast<intptr_t>(mutex);
  return Report(error, 0);
}

bool NamedLock::Take(const std::wstring& name, uint32_t timeoutMs, uint32_t* error) {
  Release();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return Report(error, GetLastError());
  // WAIT_ABANDONED: the last owner died holding it; the mutex is ours now.
  const DWORD waited = WaitForSingleObject(mutex, timeoutMs);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    handle_ = reinterpret_cast<intptr_t>(mutex);
    return Report(error, 0);
  }
  const uint32_t code = waited == WAIT_TIMEOUT ? kErrorWaitTimeout : GetLastError();
  CloseHandle(mutex);
  return Report(error, code);
}

void NamedLock::Release() {
  if (!held()) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  // Fails harmlessly on another thread than the owner; closing still lets the
  // name go once no other process has the mutex open.
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  handle_ = kNone;
}

}  // namespace dl
