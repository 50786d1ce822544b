// One file of the installation as the scan and the directory walker see it:
// where it is, what the file system says about it and, once hashed, its digest.
// A plain value; whoever holds the list owns it.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

struct ScanItem {
  std::string path;       // relative path, UTF-8 with '/' (normalized)
  std::wstring fullPath;  // root joined with `path`, native separators
  bool exists = false;
  bool isDir = false;
  int64_t size = 0;
  int64_t mtime = 0;        // last-write FILETIME (UTC, 100 ns since 1601)
  uint32_t attributes = 0;  // Windows attribute bits (base/files.h)
  std::string sha256;       // lower-case hex when `hashed`, else empty
  bool hashed = false;
  bool fromCache = false;  // the digest came from the hash cache
  uint32_t winError = 0;   // Windows error of a failed hashing attempt, else 0
};

}  // namespace dl
