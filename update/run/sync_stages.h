// Stages of a synchronisation run shared by its server path and its offline
// path. Sync thread only.
#pragma once

#include <string>

#include "release/manifest.h"
#include "update/run/sync_state.h"

namespace dl {

// Marks the manifest as the one the installation is compared with: its launch
// description and file count go into the result.
void AdoptManifest(SyncRun& run, const Manifest& manifest);

// Lists the game clients running from the root into the result and the log.
// They never stop a run; files they hold are moved aside or kept.
void NoteRunningClients(SyncRun& run);

// The server's manifest cannot be used (`lastError` says why): compares the
// installation with the last accepted manifest instead and finishes the run
// with Offline (or Cancelled).
SyncResult RunOffline(SyncRun& run, const std::wstring& lastError);

}  // namespace dl
