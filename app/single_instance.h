// One launcher per installation: the names derived from the root folder and
// the per-root lock. Launchers of different roots run side by side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/named_lock.h"
#include "crypto/root_hash.h"

namespace dl {

// The first 8 hex digits of a root hash as a number with the lowest bit set:
// odd, never 0. 1 for a hash that is shorter or not hexadecimal.
uint32_t RootTagFromHash(std::string_view hash);

// RootTagFromHash(RootHash(root)): the value the launcher window carries so a
// second launcher can find it.
uint32_t RootTag(const std::wstring& root);

// RootLockName("Local\DmLauncher_", root).
std::wstring InstanceMutexName(const std::wstring& root);

// Takes the root's single-instance lock for the life of the mode. Not held when
// another launcher holds this root, or when the lock cannot be made (treated the
// same). Close it (Release) before starting a new launcher for the same root.
NamedLock AcquireInstanceMutex(const std::wstring& root);

}  // namespace dl
