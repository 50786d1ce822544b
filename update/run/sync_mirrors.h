// Which servers one synchronisation run talks to: the patch server and its
// mirrors (Server.ini [Patch] Mirrors) for the manifest, and those plus the
// manifest's own "mirrors" list for the release's files. Sync thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "release/manifest.h"
#include "update/download/mirror_set.h"
#include "update/run/sync_state.h"

namespace dl {

// Server.ini mirrors beyond this many are ignored (with a log line).
inline constexpr size_t kMaxSettingsMirrors = 8;

// Where the release's files lie: the manifest's baseUrl read against the
// manifest's own address, as a folder (ending in '/'; empty when it cannot
// be resolved).
std::string ContentBaseUrl(const std::string& manifestUrl, const Manifest& manifest);

// The manifest URLs to ask, in order: options.manifestUrl, then the manifest
// URL (ManifestUrlOfFolder) of each options.mirrors entry that is an http(s)
// URL, without repeats. Every mirror taken is logged ("Yansı: "), every entry
// left out too, with the reason.
std::vector<std::string> ManifestServers(const SyncRun& run);

// The content folders of `servers` and then of the manifest's usable "mirrors"
// entries, without repeats, in that order. The folders of `unreachable`
// servers (indexes into `servers`) start as failing; `refused` servers (their
// manifest was refused) give no folder. Entries of the manifest that are not
// http(s) URLs are logged and left out.
std::unique_ptr<MirrorSet> ContentMirrors(const SyncRun& run, const std::vector<std::string>& servers,
                                          const Manifest& manifest, const std::vector<size_t>& unreachable,
                                          const std::vector<size_t>& refused);

}  // namespace dl
