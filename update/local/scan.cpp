#include "update/local/scan.h"

#include <algorithm>
#include <string>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "release/path_key_set.h"
#include "update/local/scan_item.h"
#include "update/local/stat_and_hash.h"
#include "update/local/stat_files.h"

namespace dl {
namespace {

// Paths stat-ed together: enough for the stat threads to pay for their start.
constexpr size_t kStatSlice = 4096;

}  // namespace

ScanResult ScanInstallation(const SyncOptions& options, const Manifest& manifest, HashCache& cache,
                            SyncProgress& progress, const std::atomic<bool>& cancel) {
  ScanResult result;

  // The launcher usually lives in the root: its path is compared with every
  // entry's without building a key string for each.
  std::string launcherRelative;
  const bool launcherInRoot =
      !options.launcherPath.empty() && RelativeToRoot(options.root, options.launcherPath, launcherRelative);

  // Full paths are made and stat-ed a slice at a time, and a file whose size
  // and time the cache knows is decided here: only the files to be hashed keep
  // their full path, so an unchanged installation never holds the whole
  // release's paths at once.
  std::vector<ScanItem> items;
  std::vector<uint32_t> itemIndex;     // manifest index of each item
  std::vector<uint32_t> cachedDiffer;  // cache digest differs from the manifest's
  std::vector<std::wstring> fullPaths;
  std::string digest;
  const size_t count = manifest.files.size();
  for (size_t begin = 0; begin < count; begin += kStatSlice) {
    const size_t end = std::min(count, begin + kStatSlice);
    fullPaths.clear();
    for (size_t i = begin; i < end; ++i) fullPaths.push_back(JoinPath(options.root, manifest.files[i].path));
    const std::vector<FileStat> stats = StatFiles(fullPaths, options.hashThreads);
    for (size_t i = begin; i < end; ++i) {
      const ManifestFile& entry = manifest.files[i];
      const uint32_t index = static_cast<uint32_t>(i);
      const FileStat& stat = stats[i - begin];

      if (launcherInRoot && SamePathKey(entry.path, launcherRelative)) result.launcherIndex = static_cast<int32_t>(i);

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
      if (!options.repair &&
          cache.Lookup(entry.path, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), digest)) {
        if (digest != entry.sha256) cachedDiffer.push_back(index);
        continue;
      }

      ScanItem item;
      item.path = entry.path;
      item.fullPath = std::move(fullPaths[i - begin]);
      item.exists = true;
      item.size = static_cast<int64_t>(stat.size);
      item.mtime = static_cast<int64_t>(stat.lastWrite);
      item.attributes = stat.attributes;
      items.push_back(std::move(item));
      itemIndex.push_back(index);
    }
  }
  fullPaths = std::vector<std::wstring>();

  const HashOptions hashOptions{options.repair, options.hashThreads, false};
  const ScanProgress scanProgress = progress.Scan();
  if (!StatAndHash(items, &cache, hashOptions, &scanProgress, &cancel)) {
    result.cancelled = true;
    return result;
  }

  // Both groups decided by digest, merged back into manifest order.
  size_t cached = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    const ScanItem& item = items[k];
    if (item.hashed && !item.fromCache) ++result.rehashedCount;
    while (cached < cachedDiffer.size() && cachedDiffer[cached] < itemIndex[k])
      result.toFetch.push_back(cachedDiffer[cached++]);
    // A failed hashing (a file another program holds, say) is fetched too: the
    // replacement then either succeeds or reports the file as in use.
    if (!item.hashed || item.sha256 != manifest.files[itemIndex[k]].sha256) result.toFetch.push_back(itemIndex[k]);
  }
  result.toFetch.insert(result.toFetch.end(), cachedDiffer.begin() + static_cast<ptrdiff_t>(cached),
                        cachedDiffer.end());
  return result;
}

}  // namespace dl
