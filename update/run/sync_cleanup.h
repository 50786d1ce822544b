// The cleanup phase of a synchronisation run: files the release does not list
// (when the manifest asks for it), the manifest's "remove" list, and the
// folders that list leaves empty. The only stage of a run that deletes files a
// player may see, so it runs only after every file was brought up to date.
// Sync thread only. Links are never followed: nothing outside the root is touched.
#pragma once

#include <cstdint>
#include <string>

#include "release/manifest.h"
#include "update/run/sync_state.h"

namespace dl {

// Does nothing when a file failed; each stage is skipped when the run is
// cancelled. Counts into the run's result (deletedCount, removedCount,
// removeFailedCount) and drops deleted files from the hash cache.
void CleanUpInstallation(SyncRun& run, const Manifest& manifest);

// Deletes every empty folder in the tree below and including `folder`, not
// descending more than 16 levels and never into links. Returns how many folders
// it deleted; a folder that still holds a file stays.
int32_t RemoveEmptyFolders(const std::wstring& folder, int32_t depth);

}  // namespace dl
