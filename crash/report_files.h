// Report files in a folder: listing by a simple pattern and keeping only the
// newest. Names carry the time, so name order is age order. Thread-safe; the
// crash job's lock keeps other processes out of the same folders.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Whether `name` fits `pattern`, a text with at most one '*' standing for any
// run of characters; letters compared without case, as the system does.
bool MatchesReportPattern(std::wstring_view name, std::wstring_view pattern);

// The names the launcher itself writes into the report queue: its own crash
// reports and the game's reports it forwards. Nothing else there is read,
// sent or deleted.
inline constexpr std::wstring_view kQueuedReportPatterns[] = {L"launcher_cokme_*.txt", L"cokme_*.txt", L"hata_*.txt",
                                                              L"donma_*.txt"};

// Names of the regular files of `folder` that fit one of `patterns`, sorted
// ascending; empty when the folder cannot be listed or is itself a link (or
// junction). Folders, links and files with more than one name (hard links,
// which could be another user's file) are left out.
std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::span<const std::wstring_view> patterns);
std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::wstring_view pattern);

// Deletes the oldest of those files (by last-write time, then by name) until
// `keep` remain. Failed deletions are ignored.
void PruneFiles(const std::wstring& folder, std::span<const std::wstring_view> patterns, size_t keep);
void PruneFiles(const std::wstring& folder, std::wstring_view pattern, size_t keep);

}  // namespace dl
