/*
 * Decides how far the sweep of extra files may reach in the install root. A mark file in the data
 * folder that names this root allows the whole root. Otherwise, a stored earlier manifest limits
 * the sweep to the paths it listed. With neither, a root holding nothing but kept files is claimed
 * by writing the mark. ProtectedRootReason separately refuses drive roots and user folders.
 * EarlierListedPaths yields the stored manifest's paths only after its signature verifies and it
 * parses.
 */
#include "update/local/sweep_reach.h"

#include "base/data_files.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "base/user_folders.h"
#include "release/manifest.h"
#include "release/sync_exclusions.h"
#include "update/local/walker.h"
#include "update/run/sync_manifest.h"

namespace dl {
namespace {

// The mark is this fixed text followed by the root's full path and a line break; MarkedAsOwn
// compares the prefix byte for byte.
constexpr char kMarkText[] =
    "Bu klasöre launcher boşken kuruldu; fazla dosya temizliği bütün klasörde çalışır.\r\nkok ";

// Both paths are made full and upper-cased, so letter case and relative forms do not matter.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  return ToUpperWide(FullPath(a)) == ToUpperWide(FullPath(b));
}

bool MarkedAsOwn(const SyncOptions& options) {
  std::string text;
  if (!ReadWholeFile(RootMarkPath(options.dataDir), text)) return false;
  const std::string prefix = kMarkText;
  // A mark that starts with other text is not a claim.
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  std::string root = text.substr(prefix.size());
  while (!root.empty() && (root.back() == '\n' || root.back() == '\r')) root.pop_back();
  // A data folder copied along with a game to another folder does not carry
  // the claim with it.
  return SamePath(ToUtf16(root), options.root);
}

// Nothing in the root but what the sweep always keeps.
bool HoldsOnlyKeptFiles(const std::wstring& root, const std::string& launcherRelative) {
  // A root that does not exist yet counts as empty.
  if (!StatFile(root).exists) return true;
  const IgnoreRules rules = SweepRules({}, launcherRelative);
  WalkOptions walk;
  walk.rules = &rules;
  std::vector<ScanItem> files;
  std::vector<std::string> warnings;
  // Any file outside the sweep's kept set, any warning, or a failed walk means the root is not
  // claimed.
  return WalkTree(root, walk, files, warnings) && files.empty() && warnings.empty();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:\", "C:", "/", "\\server\share\" and the like: a folder with no parent of its own.
bool IsVolumeRoot(std::wstring full) {
  while (full.size() > 1 && IsSeparator(full.back()) && full[full.size() - 2] != L':') full.pop_back();
  // "C:\" keeps the separator after its colon and returns true here; "D:\Games\" is trimmed to
  // "D:\Games" and judged by its parent.
  if (full.empty() || IsSeparator(full.back()) || full.back() == L':') return true;
  const std::wstring parent = ParentDirectory(full);
  return parent.empty() || (parent.size() >= 2 && IsSeparator(parent[0]) && IsSeparator(parent[1]) &&
                            parent.find_first_of(L"\\/", 2) == std::wstring::npos);
}

}  // namespace

std::wstring RootMarkPath(const std::wstring& dataDir) { return DataFilePath(dataDir, kRootMarkFile); }

std::wstring ProtectedRootReason(const std::wstring& root, const std::vector<std::wstring>& userFolders) {
  const std::wstring full = FullPath(root);
  // An empty return means the root may be swept; otherwise the text names the reason.
  if (IsVolumeRoot(full)) return L"kök bir sürücü kökü (" + full + L")";
  for (const std::wstring& folder : userFolders) {
    std::string below;
    // Refused when the root equals a user folder, or when RelativeToRoot relates the root and that
    // folder.
    if (SamePath(folder, full) || RelativeToRoot(full, folder, below))
      return L"kök bir kullanıcı klasörü ya da onu içeriyor (" + folder + L")";
  }
  return {};
}

SweepReach ClaimSweepReach(const SyncOptions& options, const std::string& launcherRelative) {
  SweepReach reach;
  // The mark takes precedence over a stored manifest.
  if (MarkedAsOwn(options)) {
    reach.wholeRoot = true;
    return reach;
  }
  // A stored manifest limits the reach to its listed paths; its signature is read alongside for
  // the later check.
  if (ReadWholeFile(StoredManifestPath(options.dataDir), reach.earlierManifest)) {
    reach.earlierSignature = ReadStoredSignature(options.dataDir);
    return reach;
  }
  // Cleared so that a failed read leaves no text for EarlierListedPaths to take as a manifest.
  reach.earlierManifest.clear();
  if (HoldsOnlyKeptFiles(options.root, launcherRelative)) {
    const std::string mark = kMarkText + ToUtf8(FullPath(options.root)) + "\r\n";
    // The claim holds only when both the data folder and the mark are written; a failed write
    // leaves wholeRoot false.
    reach.wholeRoot =
        CreateDirectories(options.dataDir) && WriteFileAtomic(RootMarkPath(options.dataDir), mark.data(), mark.size());
  }
  return reach;
}

std::vector<std::string> EarlierListedPaths(const SyncOptions& options, const SweepReach& reach) {
  std::vector<std::string> paths;
  std::wstring status;
  Manifest earlier;
  std::string parseError;
  const std::string& body = reach.earlierManifest;
  // An empty, unverified or unparsable manifest gives an empty list.
  if (body.empty() || !StoredManifestVerifies(options, body, reach.earlierSignature, status) ||
      !ParseManifest(body.data(), body.size(), earlier, parseError))
    return paths;
  for (ManifestFile& file : earlier.files) paths.push_back(std::move(file.path));
  return paths;
}

}  // namespace dl
