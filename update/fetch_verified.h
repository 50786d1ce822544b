// Downloading one file of the manifest into a temporary file and proving that
// its bytes are the ones the manifest names (size and SHA-256). The real file
// is never touched here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/manifest.h"
#include "update/sync_types.h"

namespace dl {

class HttpClient;
class LauncherLog;

// The relative path with every byte outside A-Z a-z 0-9 - . / _ ~ written as
// '%' and two upper-case hex digits ('/' stays a separator). Pure.
std::string EncodeUrlPath(std::string_view path);

// baseUrl + EncodeUrlPath(path) + "?v=" + the first 16 characters of the digest,
// so every content version has a URL of its own for caches on the way.
std::string ContentFileUrl(const std::string& baseUrl, const ManifestFile& file);

// Up to three attempts (500 ms and 1000 ms apart), none after a cancellation or
// a 404/410. True: `tempPath` holds exactly `file.size` bytes with the
// manifest's digest and `bytes` the count received. False: `tempPath` is gone,
// `error` holds the last attempt's reason and `errorCode` (when given) its
// Windows error code (0 when it had none), `bytes` is untouched, and
// `progress.downloadBytesDone` is back where it was before the failed attempts.
// Each failed attempt is logged to `log` (when set). Any number of threads may
// call it at once with one client.
bool FetchVerified(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                   const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                   LauncherLog* log, std::wstring& error, uint64_t& bytes, uint32_t* errorCode = nullptr);

}  // namespace dl
