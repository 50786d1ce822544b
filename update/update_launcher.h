// The launcher replacing its own executable with the release's: download and
// verify next to the running file, rename the running file out of the way,
// move the new one into its place.
#pragma once

#include <atomic>
#include <string>

#include "release/manifest.h"
#include "update/local/replace_file.h"
#include "update/sync_types.h"

namespace dl {

class HashCache;
class HttpClient;
class MirrorSet;

// Runs on the sync thread while no download workers run. Holds
// progress.exitLock across both renames so the process is never ended between
// them. Done: the new executable is in place under options.launcherPath (the
// old one is launcherPath + ".old", or ".<ticks>.old" when that name is held)
// and the cache knows its size, time and digest. With `mirrors` the file may
// come from any of them (FetchLimits::mirrors); `baseUrl` is then unused. Any other kind (today always
// Failed) with `error`: the running executable is under its own name again;
// the ".part" file is left only when the run was cancelled after the download.
ReplaceKind UpdateLauncher(HttpClient& client, const std::string& baseUrl, const ManifestFile& entry,
                           const SyncOptions& options, SyncProgress& progress, const std::atomic<bool>& cancel,
                           HashCache& cache, std::wstring& error, MirrorSet* mirrors = nullptr);

}  // namespace dl
