// How far the extraneous-file sweep may reach in a root. A release that asks
// for the sweep deletes every file it does not list; run from Downloads, the
// Desktop or a drive root (or given such a folder as its root), that would be
// the player's own files. So the sweep reaches:
//   - nothing, in a drive root or a known user folder (user_folders.h) or a
//     folder that holds one;
//   - the whole root, where the launcher began while the root was empty (it
//     marks such a root in its data folder, "kurulum.txt");
//   - elsewhere, only files the last accepted manifest of this root listed
//     (the stored manifest, when its signature still holds).
// Sync thread.
#pragma once

#include <string>
#include <vector>

#include "release/check_signature.h"
#include "update/sync_types.h"

namespace dl {

// Judged at the start of a run, before anything is written into the root.
struct SweepReach {
  // The launcher installed into this root: every unlisted file may go.
  bool wholeRoot = false;
  // Otherwise: the stored manifest's bytes as the run found them (before the
  // run replaces them), whose files alone may go.
  std::string earlierManifest;
  FetchedSignature earlierSignature;
};

// dataDir + separator + "kurulum.txt".
std::wstring RootMarkPath(const std::wstring& dataDir);

// A root without a mark and without a stored manifest that holds nothing but
// what the sweep always keeps (the data folder, Server.ini, the launcher ...)
// is marked as the launcher's own now. `launcherRelative`: the launcher's path
// below the root in manifest form, or empty.
SweepReach ClaimSweepReach(const SyncOptions& options, const std::string& launcherRelative);

// The paths the earlier manifest lists when it still verifies with its stored
// signature under the run's rules (sync_manifest.h); none otherwise.
std::vector<std::string> EarlierListedPaths(const SyncOptions& options, const SweepReach& reach);

// The reason a root may never be swept (a drive root, a known user folder or a
// folder holding one, compared without regard to letter case), or empty.
std::wstring ProtectedRootReason(const std::wstring& root, const std::vector<std::wstring>& userFolders);

}  // namespace dl
