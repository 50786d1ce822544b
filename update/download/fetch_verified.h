// Downloading one file of the manifest into a temporary file and proving that
// its bytes are the ones the manifest names (size and SHA-256). The real file
// is never touched here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "release/manifest.h"
#include "update/sync_types.h"

namespace dl {

class ConnectionSlots;
class HttpClient;
class LauncherLog;
class MirrorSet;

// The relative path with every byte outside A-Z a-z 0-9 - . / _ ~ written as
// '%' and two upper-case hex digits ('/' stays a separator). Pure.
std::string EncodeUrlPath(std::string_view path);

// baseUrl + EncodeUrlPath(path) + "?v=" + the first 16 characters of the digest,
// so every content version has a URL of its own for caches on the way.
std::string ContentFileUrl(const std::string& baseUrl, const ManifestFile& file);

// Where a download's bytes came from, for the caller's log line.
struct FetchReport {
  std::string server;  // base URL of the last attempt (the one that served a success)
  int attempts = 0;    // attempts made
};

// What a download may continue and where it may come from. How slow it may be
// and its share of the speed cap are the client's pace (HttpClient).
struct FetchLimits {
  // The file's resume record (PartRecordPath); empty: nothing is kept between
  // attempts or runs.
  std::wstring recordPath;
  // Servers holding the release: when set, they replace the base URL, the
  // file tries them in mirrors->Order(mirrorTurn) and each failed attempt
  // moves to the next one (see FetchVerified). May be null.
  MirrorSet* mirrors = nullptr;
  size_t mirrorTurn = 0;
  FetchReport* report = nullptr;  // filled when set
  // Connections one large file may use at once: a file of at least
  // kSegmentedMinSize bytes comes in segments over this many (FetchSegmented);
  // 1: every file is one answer.
  int32_t connections = 1;
  // With several connections: the download phase's spare ones, which all but
  // the first thread of a segmented fetch must hold (FetchSegmented); null:
  // the threads need none.
  ConnectionSlots* slots = nullptr;
};

// Up to three attempts (500 ms and 1000 ms apart), none after a cancellation or
// a 404/410. With several mirrors every attempt goes to the next mirror of the
// file's order, with as many attempts as there are mirrors when they are more
// than three; a mirror not yet tried is asked at once (no pause), also after a
// 404/410, and each attempt's log line names its server. Failures and
// successes are reported to the set so later files avoid a failing mirror.
// True: `tempPath` holds exactly `file.size` bytes with the manifest's digest
// and `bytes` the count received. False: `error` holds the last attempt's
// reason and `errorCode` (when given) its Windows error code (0 when it had
// none), `bytes` is untouched, and `progress.downloadBytesDone` is back where
// it was before. Each failed attempt is logged to `log` (when set). Any number
// of threads may call it at once with one client.
//
// With a record path, bytes a transfer brought stay in `tempPath` when it broke
// off (or was cancelled) while the server's answer carried a validator: the
// next attempt, or the next run, hashes them and asks for the rest with a Range
// request guarded by If-Range. A record for other content, an answer that
// replaces the file (200), a refused range or a wrong digest start the file
// from its first byte; a wrong digest after a continued transfer gets one
// extra attempt for that. Without one, or when nothing can be continued,
// `tempPath` is gone after a failure.
//
// With more than one connection a large file is fetched in segments
// (FetchSegmented); a server that does not answer ranges gives it whole as
// above.
bool FetchVerified(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                   const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                   LauncherLog* log, std::wstring& error, uint64_t& bytes, uint32_t* errorCode = nullptr,
                   const FetchLimits& limits = {});

}  // namespace dl
