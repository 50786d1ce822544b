// Links made the way another user of a shared folder could make them, for the
// tests of code that must not follow them. Some systems (and wine) cannot make
// every kind; the helpers then return false and the test skips with the reason.
#pragma once

#include <string>

namespace dl {

// `path` (not existing yet) made a link to the folder `target`: a junction on
// Windows (no privilege needed), a symbolic link elsewhere. True only when the
// system reports the result as a link.
bool MakeFolderLink(const std::wstring& path, const std::wstring& target);

// Removes the link `path` itself, never what it leads to.
bool RemoveFolderLink(const std::wstring& path);

// A second name `path` for the existing file `existing`.
bool MakeHardLink(const std::wstring& path, const std::wstring& existing);

}  // namespace dl
