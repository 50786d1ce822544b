// A large file fetched as byte ranges of bounded size (segments) over several
// connections at once, into its temporary file. A single stream is held back
// by its round trip and window, and many servers pace each connection; and no
// single answer may reach 2 GiB, since WinHTTP (under wine at least) ends
// every body after 2^31-1 bytes and reads Content-Length as 32 bits. The
// whole-file SHA-256 decides at the end, as for every download; segments are
// hashed in file order as they arrive, so bytes are read back only when they
// came ahead of the ones before them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "release/manifest.h"
#include "update/download/fetch_verified.h"
#include "update/sync_types.h"

namespace dl {

class HttpClient;
class LauncherLog;

// The connections of a download phase beyond the ones its workers hold while
// they take files: a worker that finds no file left gives its connection
// here, and the extra threads of segmented fetches take one for each segment,
// so a phase never holds more connections than it has workers and a large
// file ends on all of them. Any number of threads may use it at once.
class ConnectionSlots {
 public:
  ConnectionSlots() = default;
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  void Release();
  // Waits for a free connection; false without one as soon as `needless`
  // says none is needed any more (it is asked again at least every 100 ms).
  bool Acquire(const std::function<bool()>& needless);

 private:
  std::mutex lock_;
  std::condition_variable freed_;
  int32_t free_ = 0;
};

// Files of at least this many bytes are fetched in segments when more than
// one connection is allowed (measured: docs/benchmarks.md, "Segmented
// downloads").
inline constexpr int64_t kSegmentedMinSize = 64ll << 20;
// No answer carries more than this many bytes.
inline constexpr uint64_t kMaxSegmentSize = 1ull << 30;

// The segment length for a file of `size` bytes over `connections`
// connections: a few segments per connection, so one that finishes early
// takes another while the rest still run, in whole MiB between 16 MiB and
// kMaxSegmentSize. Pure.
uint64_t SegmentSizeFor(uint64_t size, int32_t connections);

enum class SegmentedEnd {
  Verified,     // `tempPath` holds the manifest's file
  Failed,       // `error` says why; what finished and partial segments hold is kept
  WholeAnswer,  // the server does not answer ranges: nothing is kept, fetch it whole
};

// Fetches `file` into `tempPath` as segments on `limits.connections` threads
// (the calling one first, alone until the first answer shows that the server
// sends ranges; with `limits.slots` every other thread fetches only while it
// holds one of them; each with the client's pace; every segment takes its own turn of the mirror
// order, and a failed request of a segment moves to the next mirror like a
// file's attempt, three attempts or one per mirror). With a record path the
// record names the segment length and what every begun segment holds, saved
// every few dozen MiB, when a segment ends and when the fetch stops: the next
// fetch asks only for the rest (a record of the single-answer route counts as
// the bytes from the first one). A wrong whole-file digest drops everything
// and fetches the file once more, then once from each server alone, so a
// mirror with wrong bytes is found and marked failed. Verified: `bytes` is
// what came over the network. Failed and WholeAnswer leave
// `progress.downloadBytesDone` where it was. Any number of threads may call
// it at once with one client.
SegmentedEnd FetchSegmented(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                            const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                            LauncherLog* log, const FetchLimits& limits, std::wstring& error, uint64_t& bytes,
                            uint32_t* errorCode);

}  // namespace dl
