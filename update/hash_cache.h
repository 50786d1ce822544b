// The hash cache: for each file of the installation, the size and last-write
// time at which its SHA-256 digest was taken, so an unchanged file is never
// read again. Persisted as `cache.json` in the launcher's data folder.
//
// Shared by the hashing threads, the download workers and the sync thread:
// every operation holds one mutex for its whole duration.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "update/path_key_set.h"

namespace dl {

struct CacheEntry {
  std::string path;  // relative path as last stored (UTF-8, the manifest's letter case)
  int64_t size = 0;
  int64_t mtime = 0;   // last-write FILETIME when the digest was taken
  std::string sha256;  // 64 lower-case hex characters
};

class HashCache {
 public:
  // Empties the cache, then reads `path`. False, with the cache empty, when the
  // file cannot be read, is not JSON, or has no "files" array; elements that are
  // not complete entries with a lower-case digest are skipped.
  bool Load(const std::wstring& path);

  // True, with the stored digest in `digest`, only when the path's key has an
  // entry with exactly this size and last-write time.
  bool Lookup(std::string_view path, int64_t size, int64_t mtime, std::string& digest) const;

  // Creates or overwrites the entry of the path's key.
  void Store(std::string_view path, int64_t size, int64_t mtime, std::string_view sha256);

  void Remove(std::string_view path);

  // Deletes every entry whose key (PathKey) is not in `keys`.
  void Prune(const std::unordered_set<std::string>& keys);
  // Prune with the paths to keep as a PathKeySet: no key string per path.
  void PruneExcept(const PathKeySet& keep);

  // Writes every entry, sorted by path bytes, atomically to `path`. False with
  // the Windows error code when the write fails; the old file then stays.
  bool Save(const std::wstring& path, uint32_t* error = nullptr) const;

  // Save, but only when an entry was added, changed or removed since the last
  // Load or successful save: an unchanged re-check leaves the file, its time
  // and its bytes as they are. True when nothing needed writing.
  bool SaveIfChanged(const std::wstring& path, uint32_t* error = nullptr);

  size_t Count() const;

 private:
  bool SaveLocked(const std::wstring& path, uint32_t* error) const;

  mutable std::mutex mutex_;
  std::unordered_map<std::string, CacheEntry> entries_;  // by PathKey
  bool changed_ = false;
};

// dataDir + separator + "cache.json".
std::wstring CachePath(const std::wstring& dataDir);

}  // namespace dl
