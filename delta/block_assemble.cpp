#include "delta/block_assemble.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/error.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

// The new file is walked in pieces of at most this much (at least one block).
constexpr size_t kPieceSize = 1u << 20;
// One piece filling while the others wait or are hashed: small pieces are
// still in the cache when the digest reads them.
constexpr size_t kBuffers = 4;

// Hashes pieces handed to it, in the order handed, on a thread of its own so
// that the digest and the reading share the two cores; where the system
// refuses the thread, on the caller's. The pieces' bytes must stay untouched
// until WaitBelow says they were hashed.
class HashThread {
 public:
  HashThread() {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // Push hashes on the calling thread.
    }
  }
  ~HashThread() { Stop(); }
  HashThread(const HashThread&) = delete;
  HashThread& operator=(const HashThread&) = delete;

  bool Usable() const { return hasher_.HasHashObject(); }

  void Push(const uint8_t* bytes, size_t length) {
    if (!thread_.joinable()) {
      hasher_.Update(bytes, length);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      queue_.push_back({bytes, length});
      ++pushed_;
    }
    changed_.notify_all();
  }

  // Waits until fewer than `pieces` handed pieces are still to be hashed.
  void WaitBelow(size_t pieces) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return pushed_ - hashed_ < pieces; });
  }

  // Every handed piece hashed; the digest of them all.
  std::string Finish() {
    Stop();
    return hasher_.Finish();
  }

 private:
  struct Piece {
    const uint8_t* bytes;
    size_t length;
  };

  void Run() {
    for (;;) {
      Piece piece{};
      {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [&] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        piece = queue_.front();
        queue_.pop_front();
      }
      hasher_.Update(piece.bytes, piece.length);
      {
        std::lock_guard<std::mutex> hold(lock_);
        ++hashed_;
      }
      changed_.notify_all();
    }
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  Sha256 hasher_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;
  size_t pushed_ = 0;
  size_t hashed_ = 0;
  bool done_ = false;
  std::thread thread_;  // last: started once the members above exist
};

AssembleResult Fail(std::wstring text, uint32_t code) {
  AssembleResult result;
  result.error = std::move(text);
  result.code = code;
  return result;
}

}  // namespace

AssembleResult AssembleAndHash(const BlockIndex& index, const BlockSources& sources, const std::wstring& oldPath,
                               PositionedFile& target, const std::atomic<bool>* cancel) {
  const std::wstring readError = L"eski kopya okunamadı: " + oldPath;
  uint32_t code = 0;
  PositionedFile old;
  if (sources.found > 0 && !old.Open(oldPath, PositionedFile::Mode::Read, &code)) return Fail(readError, code);

  // The buffers outlive the hashing thread, which is stopped before they go.
  std::vector<std::vector<uint8_t>> buffers(kBuffers, std::vector<uint8_t>(kPieceSize));
  HashThread hashing;
  if (!hashing.Usable()) return Fail(L"SHA-256 hesaplanamıyor", kErrorNotSupported);

  const size_t count = index.blocks.size();
  size_t piece = 0;
  for (size_t i = 0; i < count; ++piece) {
    if (cancel != nullptr && cancel->load()) {
      AssembleResult result = Fail(L"iptal edildi", 0);
      result.cancelled = true;
      return result;
    }
    hashing.WaitBelow(kBuffers);
    uint8_t* const buffer = buffers[piece % kBuffers].data();
    size_t filled = 0;
    while (i < count && filled + index.BlockLength(i) <= kPieceSize) {
      // The longest run of blocks that come from one place: in a row in the
      // old copy, or fetched.
      const bool found = sources.offset[i] != kBlockNotFound;
      const uint64_t from = found ? static_cast<uint64_t>(sources.offset[i]) : index.BlockOffset(i);
      size_t length = index.BlockLength(i);
      size_t next = i + 1;
      while (next < count && filled + length + index.BlockLength(next) <= kPieceSize &&
             (found ? sources.offset[next] == static_cast<int64_t>(from + length)
                    : sources.offset[next] == kBlockNotFound)) {
        length += index.BlockLength(next);
        ++next;
      }
      size_t got = 0;
      if (found) {
        if (!old.ReadAt(from, buffer + filled, length, got, &code) || got != length)
          // A short read: the old copy shrank since it was searched.
          return Fail(readError, code != 0 ? code : kErrorHandleEof);
        if (!target.WriteAt(index.BlockOffset(i), buffer + filled, length, &code))
          return Fail(L"yeni dosyaya yazılamadı", code);
        // The old copy goes once the new file is in: its cached pages, let
        // go now, are the ones the next writes take, where fresh pages would
        // cost a fault each on a virtual machine.
        old.ForgetCached(from, length);
      } else if (!target.ReadAt(from, buffer + filled, length, got, &code) || got != length) {
        return Fail(L"yeni dosya okunamadı", code != 0 ? code : kErrorHandleEof);
      }
      filled += length;
      i = next;
    }
    hashing.Push(buffer, filled);
  }

  AssembleResult result;
  result.sha256 = hashing.Finish();
  if (result.sha256.empty()) return Fail(L"SHA-256 hesaplanamıyor", kErrorNotSupported);
  result.ok = true;
  return result;
}

}  // namespace dl
