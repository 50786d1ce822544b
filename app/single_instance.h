// One launcher per installation: the names derived from the root folder and
// the per-root lock. Launchers of different roots run side by side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/named_lock.h"

namespace dl {

// SHA-256 (64 lower-case hex digits) of the UTF-8 form of the root made
// absolute (trailing separators removed) and upper-cased, so one folder written
// in another letter case or with a trailing separator gives the same hash.
// Empty when the platform has no SHA-256.
std::string RootHash(const std::wstring& root);

// The first 8 hex digits of a root hash as a number with the lowest bit set:
// odd, never 0. 1 for a hash that is shorter or not hexadecimal.
uint32_t RootTagFromHash(std::string_view hash);

// RootTagFromHash(RootHash(root)): the value the launcher window carries so a
// second launcher can find it.
uint32_t RootTag(const std::wstring& root);

// "Local\DmLauncher_" + the first 24 digits of RootHash(root).
std::wstring InstanceMutexName(const std::wstring& root);

// Takes the root's single-instance lock for the life of the mode. Not held when
// another launcher holds this root, or when the lock cannot be made (treated the
// same). Close it (Release) before starting a new launcher for the same root.
NamedLock AcquireInstanceMutex(const std::wstring& root);

}  // namespace dl
