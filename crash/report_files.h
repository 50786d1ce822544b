// Report files in a folder: listing by a simple pattern and keeping only the
// newest. Names carry the time, so name order is age order. Thread-safe; the
// crash job's lock keeps other processes out of the same folders.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Whether `name` fits `pattern`, a text with at most one '*' standing for any
// run of characters; letters compared without case, as the system does.
bool MatchesReportPattern(std::wstring_view name, std::wstring_view pattern);

// Names of the regular files of `folder` that fit `pattern`, sorted
// ascending; empty when the folder cannot be listed. Folders and links are
// left out.
std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::wstring_view pattern);

// Deletes the oldest files fitting `pattern` (by last-write time, then by
// name) until `keep` remain. Failed deletions are ignored.
void PruneFiles(const std::wstring& folder, std::wstring_view pattern, size_t keep);

}  // namespace dl
