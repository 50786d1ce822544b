// Path text helpers: splitting, joining and relating paths to the root. Pure
// text except RelativeToRoot, which resolves both paths with FullPath.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// Text after the last '\' or '/'; the whole text when there is none.
std::wstring FileNamePart(std::wstring_view path);

// Text before the last '\' or '/'; empty when there is none; "C:\" for "C:\x"
// (and "/" for "/x" on Linux).
std::wstring ParentDirectory(std::wstring_view path);

// Folder + native separator (none when the folder already ends in '\' or '/')
// + the UTF-8 relative path with '/' turned into the native separator; just the
// converted relative path when the folder is empty. Does not validate the
// relative path: callers validate paths from outside first.
std::wstring JoinPath(std::wstring_view folder, std::string_view relativePath);

// The path of a file below `root` in manifest form (UTF-8, '/' separators, the
// path's own letter case). Both are made absolute first and compared without
// regard to letter case. False (and `out` empty) when it is not strictly below
// the root.
bool RelativeToRoot(const std::wstring& root, const std::wstring& path, std::string& out);

// True when a folder on the way from `root` to `relativePath` (a validated
// manifest path) is a link: writing or deleting there could reach outside the
// root. The final component itself is not looked at.
bool CrossesLink(const std::wstring& root, std::string_view relativePath);

}  // namespace dl
