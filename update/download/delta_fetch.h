// The delta route of one file: when the file has a block index and the
// installation holds an older copy of it, the new file is built in its
// temporary file from the blocks the old copy already has, and only the rest
// is fetched with Range requests. The whole file's SHA-256 still decides:
// whatever goes wrong (an index that does not match the manifest, a server
// that ignores ranges, a short answer, a wrong digest) leaves nothing behind
// and the caller fetches the whole file as before.
//
// Memory: the index and the found offsets, about 32 bytes per block plus the
// search's table (FindReusableBlocks), and fixed buffers of a few MiB; never
// the file. Disk: the old copy and the temporary file, as a whole download.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "net/http_client.h"
#include "release/manifest.h"
#include "update/sync_types.h"

namespace dl {

class LauncherLog;

struct DeltaTarget {
  std::string fileUrl;     // the content file (ContentFileUrl)
  std::string indexUrl;    // its block index (BlockIndexUrl)
  std::wstring finalPath;  // the installed file, the usual old copy
  std::wstring tempPath;   // where the new file is built
  // The download's resume record (may be empty): a ".part" it vouches for is
  // continued by the whole-file route, not taken apart here.
  std::wstring recordPath;
};

// A run killed while the route had an old ".part" aside leaves it as
// "<tempPath>.eski", and in its name the new file half built: the set-aside
// bytes go back to their name unless a resume record vouches for the ".part"
// that holds it now (a whole-file download of this content took the name
// since), and are deleted then. Failures are ignored; the next run tries again.
void RecoverSetAsidePart(const ManifestFile& file, const DeltaTarget& target);

// Whether the route applies at all: the entry names an index and an old copy
// with content exists (the installed file, or a ".part" no resume record holds).
bool DeltaWorthTrying(const ManifestFile& file, const DeltaTarget& target);

// True: `target.tempPath` holds exactly the manifest's file, `bytes` the bytes
// fetched (the reused ones are not counted, in `bytes` nor in the progress).
// False: the temporary file is gone, the progress is back where it was and a
// line in `log` (may be null) says why; the caller fetches the whole file.
// That includes an exception inside the route: none leaves this call. A
// resume record at `target.recordPath` is gone once the route builds in the
// ".part" name.
bool FetchByBlocks(HttpClient& client, const ManifestFile& file, const DeltaTarget& target, SyncProgress& progress,
                   const std::atomic<bool>& cancel, LauncherLog* log, uint64_t& bytes);

}  // namespace dl
