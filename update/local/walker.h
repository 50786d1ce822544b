// The directory walker: every ordinary file below the root, for the sweep of
// files the release no longer lists. Skips excluded paths, names that are not
// valid relative paths, links (unless followed) and folders nested too deep.
// Runs on the calling thread; no shared state.
#pragma once

#include <string>
#include <vector>

#include "release/ignore_rules.h"
#include "update/local/scan_item.h"

namespace dl {

// Folders down to this depth below the root are listed; deeper ones are reported.
inline constexpr int kMaxWalkDepth = 64;

struct WalkOptions {
  bool followLinks = false;            // enter folder links, use the targets of file links
  const IgnoreRules* rules = nullptr;  // not owned; may be null
};

// Fills `files` (emptied first) with the files below `root`, sorted by the
// PathKey of their paths: path, fullPath, exists, size, mtime and attributes
// set. Every skipped entry appends one UTF-8 line to `warnings`. False, with no
// files, only when the root itself cannot be opened.
bool WalkTree(const std::wstring& root, const WalkOptions& options, std::vector<ScanItem>& files,
              std::vector<std::string>& warnings);

}  // namespace dl
