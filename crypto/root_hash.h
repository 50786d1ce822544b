// The hash of an installation's root folder and the names of the per-root
// locks made from it: one folder written in another letter case, with a
// trailing separator or with "." and ".." steps gives one hash and one name.
// Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// SHA-256 (64 lower-case hex digits) of the UTF-8 form of the root made
// absolute (trailing separators removed) and upper-cased. Empty when the
// platform has no SHA-256.
std::string RootHash(const std::wstring& root);

// `prefix` followed by the first 24 digits of RootHash(root): a lock every
// process working on this root agrees on.
std::wstring RootLockName(std::wstring_view prefix, const std::wstring& root);

}  // namespace dl
