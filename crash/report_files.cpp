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

std::vector<std::wstring> ListReportFiles(const std::wstring& folder, std::wstring_view pattern) {
  std::vector<DirectoryEntry> entries;
  std::vector<std::wstring> names;
  if (ListDirectory(folder, false, entries) != 0) return names;
  for (DirectoryEntry& entry : entries) {
    if (entry.attributes & (kAttributeDirectory | kAttributeReparsePoint)) continue;
    if (MatchesReportPattern(entry.name, pattern)) names.push_back(std::move(entry.name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void PruneFiles(const std::wstring& folder, std::wstring_view pattern, size_t keep) {
  std::vector<DirectoryEntry> entries;
  if (ListDirectory(folder, false, entries) != 0) return;
  std::vector<DirectoryEntry> reports;
  for (DirectoryEntry& entry : entries) {
    if (entry.attributes & (kAttributeDirectory | kAttributeReparsePoint)) continue;
    if (MatchesReportPattern(entry.name, pattern)) reports.push_back(std::move(entry));
  }
  // Oldest first by their time: the queue mixes prefixes ("cokme_",
  // "launcher_cokme_" …) whose names do not sort by age. Equal times by name.
  std::sort(reports.begin(), reports.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.lastWrite != b.lastWrite ? a.lastWrite < b.lastWrite : a.name < b.name;
  });
  for (size_t i = 0; i + keep < reports.size(); ++i) DeleteFileAt(folder + kNativeSeparator + reports[i].name);
}

}  // namespace dl
