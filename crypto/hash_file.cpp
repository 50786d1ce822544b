#include "crypto/hash_file.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/error.h"
#include "base/file_reader.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

// Read buffers, reused: a hashing thread leases one per file. They are not
// thread_local objects: the MinGW runtime corrupts the heap when a thread ends
// that owns one with a destructor. Never freed, as threads may hash until exit.
class BufferPool {
 public:
  std::unique_ptr<uint8_t[]> Take() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (!free_.empty()) {
        std::unique_ptr<uint8_t[]> buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
      }
    }
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kHashReadSize]);
  }
  void Give(std::unique_ptr<uint8_t[]> buffer) {
    std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<uint8_t[]>> free_;
};

BufferPool& Buffers() {
  static BufferPool* const pool = new BufferPool;
  return *pool;
}

// One buffer for the duration of one file.
class BufferLease {
 public:
  BufferLease() : buffer_(Buffers().Take()) {}
  ~BufferLease() {
    if (buffer_) Buffers().Give(std::move(buffer_));
  }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;
  uint8_t* get() const { return buffer_.get(); }

 private:
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace

HashFileResult HashFile(const std::wstring& path, const std::atomic<bool>* cancel,
                        const std::function<void(uint64_t)>& progress) {
  HashFileResult result;
  const BufferLease lease;
  uint8_t* const buffer = lease.get();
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
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      result.cancelled = true;
      return result;
    }
    size_t got = 0;
    if (!file.Read(buffer, kHashReadSize, got, &result.winError)) return result;
    if (got > 0) {
      hasher.Update(buffer, got);
      result.bytes += got;
      if (progress) progress(got);
    }
    if (got < kHashReadSize) {
      // A short read is usually the end. When the file's size says so, the
      // empty read that would confirm it is saved: it is one call of few on
      // a small file.
      result.endKnown = file.QuerySizeAndTime(result.endSize, result.endLastWrite);
      if (got == 0 || (result.endKnown && result.endSize == result.bytes)) {
        file.Close();
        result.sha256 = hasher.Finish();
        result.ok = !result.sha256.empty();
        return result;
      }
    }
  }
}

}  // namespace dl
