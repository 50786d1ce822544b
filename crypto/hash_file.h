// SHA-256 of a whole file, read in 1 MiB pieces into a buffer each thread keeps
// for its lifetime, so any number of threads may hash at once without
// allocating per file. Others may read, write and delete the file meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace dl {

struct HashFileResult {
  bool ok = false;         // the whole file was read and a digest produced
  bool cancelled = false;  // the cancel flag stopped the reading
  std::string sha256;      // 64 lower-case hex characters; empty unless ok
  uint64_t bytes = 0;      // bytes read and hashed
  uint32_t winError = 0;   // Windows error code of the failing step
  // Size and last-write time of the open file once its last byte was read, when
  // they could be asked (always unless a platform call failed); saves a caller
  // that checks for changes during the read a second look up of the path.
  bool endKnown = false;
  uint64_t endSize = 0;
  uint64_t endLastWrite = 0;
};

// Size of each read.
inline constexpr size_t kHashReadSize = 1048576;

// `cancel` (may be null) is checked before every read; `progress` (may be
// empty) is called on the calling thread with the length of each piece hashed.
// Fails with 50 when the platform has no SHA-256.
HashFileResult HashFile(const std::wstring& path, const std::atomic<bool>* cancel = nullptr,
                        const std::function<void(uint64_t)>& progress = {});

}  // namespace dl
