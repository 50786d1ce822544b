// The hash cache: for each file of the installation, the size and last-write
// time at which its SHA-256 digest was taken, so an unchanged file is never
// read again. Persisted as `cache.json` in the launcher's data folder.
//
// Shared by the hashing threads, the download workers and the sync thread:
// every operation holds one mutex for its whole duration.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_set>

#include "release/path_key_set.h"

namespace dl {

class HashCache {
 public:
  // Empties the cache, then reads `path`. False, with the cache empty, when the
  // file cannot be read, is not JSON, or has no "files" array; elements that are
  // not complete entries with a lower-case digest are skipped.
  bool Load(const std::wstring& path);

  // True, with the stored digest in `digest`, only when the path's key has an
  // entry with exactly this size and last-write time.
  bool Lookup(std::string_view path, int64_t size, int64_t mtime, std::string& digest) const;

  // Creates or overwrites the entry of the path's key. A digest that is not 64
  // lower-case hex characters is not stored (Load would drop it anyway).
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
  // One file's entry. The digest is kept as its 32 bytes: a release of tens
  // of thousands of files costs one small record and its path each.
  struct Record {
    std::string path;  // relative path as last stored (UTF-8, the manifest's letter case)
    int64_t size = 0;
    int64_t mtime = 0;  // last-write FILETIME when the digest was taken
    std::array<uint8_t, 32> digest{};
    bool live = true;  // false once removed; the slot is reused by its key
  };

  bool SaveLocked(const std::wstring& path, uint32_t* error) const;
  // The slot of the path's key: the record holding it, or the free slot where
  // it belongs.
  size_t FindSlot(std::string_view path) const;
  // Creates or overwrites the record of the path's key; false when it held
  // exactly these values already.
  bool Put(std::string_view path, int64_t size, int64_t mtime, const std::array<uint8_t, 32>& digest);
  void Rebuild(size_t capacity);
  void PruneExcept(size_t expected, const std::function<bool(const std::string&)>& keep);
  void Clear();

  mutable std::mutex mutex_;
  std::vector<Record> records_;
  // Open addressing by PathKey: index into records_ + 1, 0 = free.
  std::vector<uint32_t> slots_;
  size_t live_ = 0;
  bool changed_ = false;
};

// dataDir + separator + "cache.json".
std::wstring CachePath(const std::wstring& dataDir);

}  // namespace dl
