#include "update/scan.h"

#include <string>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "update/scan_item.h"
#include "update/stat_and_hash.h"
#include "update/stat_files.h"

namespace dl {

ScanResult ScanInstallation(const SyncOptions& options, const Manifest& manifest, HashCache& cache,
                            SyncProgress& progress, const std::atomic<bool>& cancel) {
  ScanResult result;

  std::string launcherKey;
  if (!options.launcherPath.empty()) {
    std::string relative;
    if (RelativeToRoot(options.root, options.launcherPath, relative)) launcherKey = PathKey(relative);
  }

  std::vector<std::wstring> fullPaths;
  fullPaths.reserve(manifest.files.size());
  for (const ManifestFile& entry : manifest.files) fullPaths.push_back(JoinPath(options.root, entry.path));
  const std::vector<FileStat> stats = StatFiles(fullPaths, options.hashThreads);

  std::vector<ScanItem> items;
  std::vector<uint32_t> itemIndex;  // manifest index of each item
  items.reserve(manifest.files.size());
  itemIndex.reserve(manifest.files.size());
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    const ManifestFile& entry = manifest.files[i];
    const uint32_t index = static_cast<uint32_t>(i);
    const FileStat& stat = stats[i];

    if (!launcherKey.empty() && PathKey(entry.path) == launcherKey) result.launcherIndex = static_cast<int32_t>(i);

    if (entry.once) {
      // Local settings the release only seeds: whatever the player has stays.
      if (stat.exists && !stat.isDirectory) {
        ++result.preservedCount;
      } else {
        result.toFetch.push_back(index);
      }
      continue;
    }
    if (!stat.exists || stat.isDirectory || static_cast<int64_t>(stat.size) != entry.size) {
      result.toFetch.push_back(index);
      continue;
    }

    ScanItem item;
    item.path = entry.path;
    item.fullPath = std::move(fullPaths[i]);
    item.exists = true;
    item.size = static_cast<int64_t>(stat.size);
    item.mtime = static_cast<int64_t>(stat.lastWrite);
    item.attributes = stat.attributes;
    items.push_back(std::move(item));
    itemIndex.push_back(index);
  }

  const HashOptions hashOptions{options.repair, options.hashThreads, false};
  const ScanProgress scanProgress = progress.Scan();
  if (!StatAndHash(items, &cache, hashOptions, &scanProgress, &cancel)) {
    result.cancelled = true;
    return result;
  }

  for (size_t k = 0; k < items.size(); ++k) {
    const ScanItem& item = items[k];
    if (item.hashed && !item.fromCache) ++result.rehashedCount;
    // A failed hashing (a file another program holds, say) is fetched too: the
    // replacement then either succeeds or reports the file as in use.
    if (!item.hashed || item.sha256 != manifest.files[itemIndex[k]].sha256) result.toFetch.push_back(itemIndex[k]);
  }
  return result;
}

}  // namespace dl
