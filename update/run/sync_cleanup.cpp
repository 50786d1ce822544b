/*
 * Deletes files after a sync has brought every listed file up to date. CleanUpInstallation runs
 * two stages in order. The first sweeps files the manifest does not list, when the manifest sets
 * deleteExtraneous. The second deletes the manifest's remove list, then any folders that list
 * leaves empty. Both stages work on paths below run.options.root, skip links and paths that cross
 * them, add to run.result's counters, and drop deleted paths from run.cache. The launcher's own
 * relative path is passed to the rule builders so the sweep and the remove list can account for
 * it.
 */
#include "update/run/sync_cleanup.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/directory_list.h"
#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/user_folders.h"
#include "release/path_key_set.h"
#include "release/sync_exclusions.h"
#include "update/local/walker.h"

namespace dl {
namespace {

// RemoveEmptyFolders returns 0 once depth exceeds this, so levels 0 through 16 are visited and
// anything deeper stays.
constexpr int32_t kMaxEmptyFolderDepth = 16;

// True only for an existing directory that is not a reparse point, so a folder link is never
// treated as a folder to empty.
bool IsPlainFolder(const FileStat& stat) {
  return stat.exists && stat.isDirectory && (stat.attributes & kAttributeReparsePoint) == 0;
}

// The launcher's own path in manifest form, empty when it lies outside the root.
std::string LauncherRelativePath(const SyncOptions& options) {
  std::string relative;
  if (!options.launcherPath.empty()) RelativeToRoot(options.root, options.launcherPath, relative);
  return relative;
}

// Holds views of the manifest's paths.
PathKeySet ManifestFileKeys(const Manifest& manifest) {
  // Sized one above the file count; RemoveListedFiles later inserts the launch executable into the
  // returned set.
  PathKeySet keys(manifest.files.size() + 1);
  for (const ManifestFile& file : manifest.files) keys.Insert(file.path);
  return keys;
}

void DeleteExtraneousFiles(SyncRun& run, const Manifest& manifest, const std::string& launcherRelative) {
  // A non-empty reason means the root matches one of the user's known folders. The stage is then
  // skipped entirely, with only a log line.
  const std::wstring heldBack = ProtectedRootReason(run.options.root, KnownUserFolders());
  if (!heldBack.empty()) {
    run.Log(L"Fazla dosyalar SİLİNMEDİ: " + heldBack + L"; launcher böyle bir klasörü temizlemez.");
    return;
  }
  // In a root the launcher did not install into, only what it put there itself
  // may go: the files the earlier release listed.
  const std::vector<std::string> earlier =
      run.sweep.wholeRoot ? std::vector<std::string>() : EarlierListedPaths(run.options, run.sweep);
  PathKeySet earlierKeys(earlier.size());
  for (const std::string& path : earlier) earlierKeys.Insert(path);
  run.progress.phase.store(SyncProgress::CleaningUp);
  run.progress.SetStatus(L"Fazla dosyalar temizleniyor…");
  const IgnoreRules rules = SweepRules(manifest.ignore, launcherRelative);
  WalkOptions walk;
  walk.rules = &rules;
  std::vector<ScanItem> files;
  std::vector<std::string> warnings;
  // If the walk fails, the stage ends without deleting or logging anything.
  if (!WalkTree(run.options.root, walk, files, warnings)) return;
  const PathKeySet wanted = ManifestFileKeys(manifest);
  int32_t spared = 0;
  for (const ScanItem& file : files) {
    // Three outcomes for each file. A path the manifest lists is kept. In a root that is not
    // wholly the launcher's, a path the earlier release did not list is spared and counted.
    // Anything else is deleted. Example: the manifest lists a.txt, the earlier release listed
    // a.txt and b.txt, and the root holds a.txt, b.txt and c.txt; b.txt is deleted and c.txt is
    // spared, so spared is 1.
    if (wanted.Contains(file.path)) continue;
    if (!run.sweep.wholeRoot && !earlierKeys.Contains(file.path)) {
      ++spared;
      continue;
    }
    // A failed deletion is neither counted nor logged, and the file stays in the cache.
    if (!DeleteFileAt(file.fullPath)) continue;
    ++run.result.deletedCount;
    run.cache.Remove(file.path);
    run.Log(L"  silindi (manifestte yok): " + ToUtf16(file.path));
  }
  if (spared > 0)
    run.Log(
        FormatText(L"Fazla dosyalar: %d dosya manifestte yok ama SİLİNMEDİ: launcher bu klasöre boşken "
                   L"kurulmadı; yalnız önceki sürümün listelediği dosyalar silinir.",
                   spared));
}

// The ancestor folders of the remove list, deepest first, up to the first one
// the keep rules cover.
std::vector<std::string> FoldersOfRemovedEntries(const Manifest& manifest, const IgnoreRules& keep) {
  // Example: the entry "Data\old\x.pak" becomes "Data/old/x.pak" and yields "Data/old", then
  // "Data". The climb stops at a folder the keep rules match, or at one already seen, since its
  // ancestors were added then. The `slash > 0` test stops a leading slash from producing an empty
  // folder.
  std::vector<std::string> folders;
  std::unordered_set<std::string> seen;
  for (const std::string& entry : manifest.remove) {
    std::string path = entry;
    std::replace(path.begin(), path.end(), '\\', '/');
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
      const std::string folder = path.substr(0, slash);
      // The trailing slash gives the folder the form the keep rules match folders by.
      if (keep.Matches(folder + "/")) break;
      if (!seen.insert(PathKey(folder)).second) break;
      folders.push_back(folder);
    }
  }
  // Deeper folders come first, so a child is emptied and deleted before its parent is tried. The
  // stable sort keeps first-seen order among folders of equal depth.
  std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
  });
  return folders;
}

void RemoveListedFiles(SyncRun& run, const Manifest& manifest, const std::string& launcherRelative) {
  run.progress.phase.store(SyncProgress::CleaningUp);
  run.progress.SetStatus(L"Arşive taşınan eski dosyalar kaldırılıyor…");
  const IgnoreRules keep = RemoveProtectionRules(manifest.ignore, launcherRelative);
  // The release's own files and its launch executable are never removed, even when the remove list
  // names them.
  PathKeySet protectedKeys = ManifestFileKeys(manifest);
  if (!manifest.launchExe.empty()) protectedKeys.Insert(manifest.launchExe);

  int32_t kept = 0;
  for (const std::string& entry : manifest.remove) {
    if (protectedKeys.Contains(entry) || keep.Matches(entry)) {
      ++kept;
      continue;
    }
    const std::wstring fullPath = JoinPath(run.options.root, entry);
    const FileStat stat = StatFile(fullPath);
    // An entry already gone is only dropped from the cache and is not counted as removed or kept.
    if (!stat.exists) {
      run.cache.Remove(entry);
      continue;
    }
    // A folder link on the way could lead the deletion outside the root.
    if (stat.isDirectory || (stat.attributes & kAttributeReparsePoint) != 0 || CrossesLink(run.options.root, entry)) {
      ++kept;
      continue;
    }
    uint32_t code = 0;
    // A read-only file cannot be deleted as it stands, so the flag is cleared first; whether
    // clearing worked is not checked, and a failure shows up as a failed deletion.
    if ((stat.attributes & kAttributeReadOnly) != 0) ClearReadOnly(fullPath);
    if (DeleteFileAt(fullPath, &code)) {
      ++run.result.removedCount;
      run.cache.Remove(entry);
    } else {
      ++run.result.removeFailedCount;
      run.Log(L"  kaldırılamadı (sonra yeniden denenecek): " + ToUtf16(entry) + L" - " + WindowsErrorText(code));
    }
  }
  // removedCount and removeFailedCount are the run's totals, which this stage is the only one in
  // the file to raise.
  run.Log(FormatText(L"Arşive taşınanlar: %zu listede, %d silindi, %d silinemedi, %d korunuyor", manifest.remove.size(),
                     run.result.removedCount, run.result.removeFailedCount, kept));

  int32_t foldersRemoved = 0;
  // Each candidate is emptied from depth 0, so its whole subtree down to kMaxEmptyFolderDepth is
  // visited; folders that are links, or that are reached through a link, are passed over.
  for (const std::string& folder : FoldersOfRemovedEntries(manifest, keep)) {
    const std::wstring fullPath = JoinPath(run.options.root, folder);
    if (IsPlainFolder(StatFile(fullPath)) && !CrossesLink(run.options.root, folder))
      foldersRemoved += RemoveEmptyFolders(fullPath, 0);
  }
  if (foldersRemoved > 0) run.Log(FormatText(L"Boş kalan eski klasörler kaldırıldı: %d", foldersRemoved));
}

}  // namespace

void CleanUpInstallation(SyncRun& run, const Manifest& manifest) {
  // A single failed file skips all cleanup, so nothing is deleted from a half-updated
  // installation.
  if (run.result.failedCount > 0) return;
  const std::string launcherRelative = LauncherRelativePath(run.options);
  // The cancel flag is checked before each stage, so a cancel between them skips only the later
  // one.
  if (manifest.deleteExtraneous && !run.Cancelled()) DeleteExtraneousFiles(run, manifest, launcherRelative);
  if (!manifest.remove.empty() && !run.Cancelled()) RemoveListedFiles(run, manifest, launcherRelative);
}

// Children are handled before the folder itself, and DeleteEmptyFolder fails on a folder that
// still holds anything, so a file anywhere below keeps the whole chain. If listing fails, deleting
// the folder is still tried. Example: empty A/B/C returns 3.
int32_t RemoveEmptyFolders(const std::wstring& folder, int32_t depth) {
  if (depth > kMaxEmptyFolderDepth) return 0;
  std::vector<DirectoryEntry> entries;
  int32_t removed = 0;
  if (ListDirectory(folder, false, entries) == 0) {
    for (const DirectoryEntry& entry : entries) {
      if (entry.name == L"." || entry.name == L"..") continue;
      // Plain files and links are skipped, so recursion never leaves the tree through a link.
      if ((entry.attributes & kAttributeDirectory) == 0 || (entry.attributes & kAttributeReparsePoint) != 0) continue;
      removed += RemoveEmptyFolders(folder + kNativeSeparator + entry.name, depth + 1);
    }
  }
  if (DeleteEmptyFolder(folder)) ++removed;
  return removed;
}

}  // namespace dl
