#include "update/local/stale_temp_files.h"

#include <vector>

#include "base/data_files.h"
#include "base/directory_list.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/paths.h"

namespace dl {
namespace {

// `name` is `file` + "." + decimal digits + ".tmp".
bool IsTempOf(const std::wstring& name, const std::wstring& file) {
  const std::wstring suffix = L".tmp";
  if (name.size() < file.size() + 1 + 1 + suffix.size() || name.compare(0, file.size(), file) != 0 ||
      name[file.size()] != L'.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  for (size_t i = file.size() + 1; i < name.size() - suffix.size(); ++i)
    if (name[i] < L'0' || name[i] > L'9') return false;
  return true;
}

}  // namespace

void RemoveStaleTempFiles(const std::wstring& dataDir) {
  std::vector<DirectoryEntry> entries;
  // The resume records' folder holds nothing else: every such leftover there
  // is one of theirs.
  const std::wstring parts = DataFilePath(dataDir, kPartRecordFolder);
  if (ListDirectory(parts, false, entries) == 0) {
    for (const DirectoryEntry& entry : entries) {
      const size_t dot = entry.name.find(L'.');
      if (!(entry.attributes & kAttributeDirectory) && dot != std::wstring::npos && dot > 0 &&
          IsTempOf(entry.name, entry.name.substr(0, dot)))
        DeleteFileAt(parts + kNativeSeparator + entry.name);
    }
  }
  entries.clear();
  if (ListDirectory(dataDir, false, entries) != 0) return;
  for (const DirectoryEntry& entry : entries) {
    if (entry.attributes & kAttributeDirectory) continue;
    // Every file of the data folder the run replaces atomically (the crash
    // job's own state aside: it may be writing it now).
    for (const DataFile& file : kDataFiles) {
      if (file.kind == DataFileKind::RunAtomic && IsTempOf(entry.name, file.name)) {
        DeleteFileAt(dataDir + kNativeSeparator + entry.name);
        break;
      }
    }
  }
}

}  // namespace dl
