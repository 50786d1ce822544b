/*
 * Computes the SHA-256 digest of one file by reading it in chunks of kHashReadSize bytes into a
 * per-thread buffer and feeding each chunk to Sha256. Setup failures, read failures and
 * cancellation all return early with ok false. Reaching the end of the file gives the digest, and
 * ok is true when that digest is non-empty.
 */
#include "update/hash_file.h"

#include <memory>
#include <new>

#include "base/file_reader.h"
#include "update/sha256.h"

namespace dl {
namespace {

constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNotSupported = 50;

// One buffer per thread, made on the thread's first file and freed when the
// thread ends; null when it could not be had.
uint8_t* ThreadBuffer() {
  thread_local std::unique_ptr<uint8_t[]> buffer;
  if (!buffer) buffer.reset(new (std::nothrow) uint8_t[kHashReadSize]);
  return buffer.get();
}

}  // namespace

HashFileResult HashFile(const std::wstring& path, const std::atomic<bool>* cancel,
                        const std::function<void(uint64_t)>& progress) {
  HashFileResult result;
  uint8_t* const buffer = ThreadBuffer();
  if (buffer == nullptr) {
    result.winError = kErrorNotEnoughMemory;
    return result;
  }

  FileReader file;
  if (!file.Open(path, &result.winError)) return result;

  Sha256 hasher;
  if (!hasher.HasHashObject()) {
    result.winError = kErrorNotSupported;
    return result;
  }

  for (;;) {
    // The flag is read before every chunk, so a cancel takes effect within one read.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      return result;
    }
    size_t got = 0;
    if (!file.Read(buffer, kHashReadSize, got, &result.winError)) return result;
    if (got == 0) {
      file.Close();
      result.sha256 = hasher.Finish();
      result.ok = !result.sha256.empty();
      return result;
    }
    hasher.Update(buffer, got);
    result.bytes += got;
    // Progress receives each chunk's size, not the running total kept in bytes.
    if (progress) progress(got);
  }
}

}  // namespace dl
