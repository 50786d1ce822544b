#include "crash/report_files.h"

#include <algorithm>

#include "base/directory_list.h"
#include "base/file_ops.h"
#include "base/unicode.h"

namespace dl {

bool MatchesReportPattern(std::wstring_view name, std::wstring_view pattern) {
  const std::wstring upperName = ToUpperWide(name);
  const std::wstring upperPattern = ToUpperWide(pattern);
  const size_t star = upperPattern.find(L'*');
  if (star == std::wstring::npos) return upperName == upperPattern;
  const std::wstring_view head = std::wstring_view(upperPattern).substr(0, star);
  const std::wstring_view tail = std::wstring_view(upperPattern).substr(star + 1);
  return upperName.size() >= head.size() + tail.size() && upperName.compare(0, head.size(), head) == 0 &&
         upperName.compare(upperName.size() - tail.size(), tail.size(), tail) == 0;
}

namespace {

// The report files of `folder` that fit a pattern, in listing order.
std::vector<DirectoryEntry> ReportEntries(const std::wstring& folder, std::span<const std::wstring_view> patterns) {
  std::vector<DirectoryEntry> entries;
  std::vector<DirectoryEntry> reports;
  if (ListDirectory(folder, false, entries) != 0) return reports;
  for (DirectoryEntry& entry : entries) {
    if (entry.attributes & (kAttributeDirectory | kAttributeReparsePoint)) continue;
    if (std::none_of(patterns.begin(), patterns.end(),
                     [&](std::wstring_view pattern) { return MatchesReportPattern(entry.name, pattern); }))
      continue;
    // A second name could be another user's file linked in: reading it would
    // send it, deleting this name is harmless but pointless.
    uint32_t links = 0;
    if (CountHardLinks(folder + kNativeSeparator + entry.name, links) != 0 || links != 1) continue;
    reports.push_back(std::move(entry));
  }
  return reports;
}

}  // namespace

std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::span<const std::wstring_view> patterns) {
  std::vector<std::wstring> names;
  for (DirectoryEntry& entry : ReportEntries(folder, patterns)) names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::wstring_view pattern) {
  return ListReportFiles(folder, std::span<const std::wstring_view>(&pattern, 1));
}

void PruneFiles(const std::wstring& folder, std::wstring_view pattern, size_t keep) {
  PruneFiles(folder, std::span<const std::wstring_view>(&pattern, 1), keep);
}

void PruneFiles(const std::wstring& folder, std::span<const std::wstring_view> patterns, size_t keep) {
  std::vector<DirectoryEntry> reports = ReportEntries(folder, patterns);
  // Oldest first by their time: the queue mixes prefixes ("cokme_",
  // "launcher_cokme_" …) whose names do not sort by age. Equal times by name.
  std::sort(reports.begin(), reports.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.lastWrite != b.lastWrite ? a.lastWrite < b.lastWrite : a.name < b.name;
  });
  for (size_t i = 0; i + keep < reports.size(); ++i) DeleteFileAt(folder + kNativeSeparator + reports[i].name);
}

}  // namespace dl
