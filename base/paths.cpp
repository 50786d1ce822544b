/*
 * Path operations that treat '\' and '/' alike; most are pure text. JoinPath turns a UTF-8
 * manifest path with '/' separators into a native path under a folder, and RelativeToRoot goes the
 * other way. RelativeToRoot resolves both of its paths with FullPath first, and CrossesLink stats
 * each folder along a manifest path.
 */
#include "base/paths.h"

#include "base/files.h"
#include "base/unicode.h"

namespace dl {
namespace {

constexpr std::wstring_view kSeparators = L"\\/";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring FileNamePart(std::wstring_view path) {
  const size_t last = path.find_last_of(kSeparators);
  if (last == std::wstring_view::npos) return std::wstring(path);
  return std::wstring(path.substr(last + 1));
}

std::wstring ParentDirectory(std::wstring_view path) {
  const size_t last = path.find_last_of(kSeparators);
  if (last == std::wstring_view::npos) return {};
  // A drive root keeps its separator, so climbing stops at "C:\" (and at "/").
  if (last == 2 && path[1] == L':') return std::wstring(path.substr(0, 3));
  // On Windows '/x' falls through to an empty result; only where '/' is native does the root
  // survive.
  if (last == 0 && path[0] == L'/' && kNativeSeparator == L'/') return L"/";
  return std::wstring(path.substr(0, last));
}

std::wstring JoinPath(std::wstring_view folder, std::string_view relativePath) {
  std::wstring relative = ToUtf16(relativePath);
  for (wchar_t& c : relative)
    if (c == L'/') c = kNativeSeparator;
  if (folder.empty()) return relative;
  std::wstring joined(folder);
  if (!IsSeparator(joined.back())) joined += kNativeSeparator;
  joined += relative;
  return joined;
}

bool RelativeToRoot(const std::wstring& root, const std::wstring& path, std::string& out) {
  out.clear();
  const std::wstring fullPath = FullPath(path);
  // Installations are compared without regard to letter case, as Windows does.
  const std::wstring upperRoot = ToUpperWide(FullPath(root));
  const std::wstring upperPath = ToUpperWide(fullPath);
  // A path no longer than the root, such as the root itself, is never below it.
  if (upperRoot.empty() || upperPath.size() <= upperRoot.size() ||
      upperPath.compare(0, upperRoot.size(), upperRoot) != 0)
    return false;
  size_t start = upperRoot.size();
  if (upperRoot.back() != kNativeSeparator) {
    // "D:\Oyun2\a.txt" begins with "D:\OYUN" but is not below it.
    if (upperPath[start] != kNativeSeparator) return false;
    ++start;
  }
  // The rest is cut from the full path, not its upper-cased copy, so the result keeps the path's
  // own letter case.
  std::wstring rest = fullPath.substr(start);
  for (wchar_t& c : rest)
    if (c == kNativeSeparator) c = L'/';
  out = ToUtf8(rest);
  // A path that is just the root plus a separator leaves nothing after it and fails here.
  return !out.empty();
}

bool CrossesLink(const std::wstring& root, std::string_view relativePath) {
  // Stats every prefix that ends before a '/', so 'a/b/c.txt' checks 'a' and then 'a/b', stopping
  // at the first reparse point.
  for (size_t slash = relativePath.find('/'); slash != std::string_view::npos;
       slash = relativePath.find('/', slash + 1)) {
    if (StatFile(JoinPath(root, relativePath.substr(0, slash))).attributes & kAttributeReparsePoint) return true;
  }
  return false;
}

}  // namespace dl
