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

// What the metadata pass leaves to be decided by digest, in manifest order:
// the files the cache cannot vouch for (only these keep their full path, so an
// unchanged installation never holds the whole release's paths at once), and
// those it vouches for with another digest than the manifest's.
struct DigestWork {
  std::vector<ScanItem> items;
  std::vector<uint32_t> itemIndex;     // manifest index of each item
  std::vector<uint32_t> cachedDiffer;  // cache digest differs from the manifest's
};

// Decides one entry from its metadata and the cache where it can (into
// `result`), else leaves it to `work`.
void DecideByMetadata(const ManifestFile& entry, uint32_t index, const FileStat& stat, std::wstring& fullPath,
                      bool repair, HashCache& cache, ScanResult& result, DigestWork& work) {
  if (entry.once) {
    // Local settings the release only seeds: whatever the player has stays.
    if (stat.exists && !stat.isDirectory) {
      ++result.preservedCount;
    } else {
      result.toFetch.push_back(index);
    }
    return;
  }
  if (!stat.exists || stat.isDirectory || static_cast<int64_t>(stat.size) != entry.size) {
    result.toFetch.push_back(index);
    return;
  }
  std::string digest;
  if (!repair &&
      cache.Lookup(entry.path, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), digest)) {
    if (digest != entry.sha256) work.cachedDiffer.push_back(index);
    return;
  }
  ScanItem item;
  item.path = entry.path;
  item.fullPath = std::move(fullPath);
  item.exists = true;
  item.size = static_cast<int64_t>(stat.size);
  item.mtime = static_cast<int64_t>(stat.lastWrite);
  item.attributes = stat.attributes;
  work.items.push_back(std::move(item));
  work.itemIndex.push_back(index);
}

// Full paths are made and stat-ed a slice at a time.
DigestWork ScanMetadata(const SyncOptions& options, const Manifest& manifest, HashCache& cache, ScanResult& result) {
  // The launcher usually lives in the root: its path is compared with every
  // entry's without building a key string for each.
  std::string launcherRelative;
  const bool launcherInRoot =
      !options.launcherPath.empty() && RelativeToRoot(options.root, options.launcherPath, launcherRelative);

  DigestWork work;
  std::vector<std::wstring> fullPaths;
  const size_t count = manifest.files.size();
  for (size_t begin = 0; begin < count; begin += kStatSlice) {
    const size_t end = std::min(count, begin + kStatSlice);
    fullPaths.clear();
    for (size_t i = begin; i < end; ++i) fullPaths.push_back(JoinPath(options.root, manifest.files[i].path));
    const std::vector<FileStat> stats = StatFiles(fullPaths, options.hashThreads);
    for (size_t i = begin; i < end; ++i) {
      const ManifestFile& entry = manifest.files[i];
      if (launcherInRoot && SamePathKey(entry.path, launcherRelative)) result.launcherIndex = static_cast<int32_t>(i);
      DecideByMetadata(entry, static_cast<uint32_t>(i), stats[i - begin], fullPaths[i - begin], options.repair, cache,
                       result, work);
    }
  }
  return work;
}

// Both groups decided by digest, merged back into manifest order.
void DecideByDigest(const Manifest& manifest, const DigestWork& work, ScanResult& result) {
  size_t cached = 0;
  for (size_t k = 0; k < work.items.size(); ++k) {
    const ScanItem& item = work.items[k];
    if (item.hashed && !item.fromCache) ++result.rehashedCount;
    while (cached < work.cachedDiffer.size() && work.cachedDiffer[cached] < work.itemIndex[k])
      result.toFetch.push_back(work.cachedDiffer[cached++]);
    // A failed hashing (a file another program holds, say) is fetched too: the
    // replacement then either succeeds or reports the file as in use.
    if (!item.hashed || item.sha256 != manifest.files[work.itemIndex[k]].sha256)
      result.toFetch.push_back(work.itemIndex[k]);
  }
  result.toFetch.insert(result.toFetch.end(), work.cachedDiffer.begin() + static_cast<ptrdiff_t>(cached),
                        work.cachedDiffer.end());
}

}  // namespace

ScanResult ScanInstallation(const SyncOptions& options, const Manifest& manifest, HashCache& cache,
                            SyncProgress& progress, const std::atomic<bool>& cancel) {
  ScanResult result;
  DigestWork work = ScanMetadata(options, manifest, cache, result);
  const HashOptions hashOptions{options.repair, options.hashThreads, false};
  const ScanProgress scanProgress = progress.Scan();
  if (!StatAndHash(work.items, &cache, hashOptions, &scanProgress, &cancel)) {
    result.cancelled = true;
    return result;
  }
  DecideByDigest(manifest, work, result);
  return result;
}

}  // namespace dl
