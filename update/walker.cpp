#include "update/walker.h"

#include <algorithm>
#include <set>

#include "base/directory_list.h"
#include "base/error.h"
#include "base/files.h"
#include "base/path_validation.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Reasons for names the path check itself accepts but that cannot be written
// back as the same relative path (possible only where the system allows them).
constexpr char kBadEncoding[] = "geçersiz karakter kodlaması";
constexpr char kBackslash[] = "ters eğik çizgi içeriyor";

struct Folder {
  std::wstring fullPath;
  std::string relativePath;  // "" for the root
  int depth = 0;
};

struct Found {
  std::string key;
  ScanItem item;
};

std::wstring ChildPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != kNativeSeparator) path += kNativeSeparator;
  path += name;
  return path;
}

// The relative path a listed name stands for, or the reason it has none.
bool NormalizedName(const std::string& relative, const std::string& name, const std::wstring& wideName,
                    std::string& normalized, std::string& reason) {
  if (!ValidateRelativePath(relative, normalized, &reason)) return false;
  if (ToUtf16(name) != wideName) {
    reason = kBadEncoding;
    return false;
  }
  // The parent's path is already normalized, so only a '\' inside the name
  // (a separator to every other part of the program) can change the text.
  if (normalized != relative) {
    reason = kBackslash;
    return false;
  }
  return true;
}

}  // namespace

bool WalkTree(const std::wstring& root, const WalkOptions& options, std::vector<ScanItem>& files,
              std::vector<std::string>& warnings) {
  files.clear();
  FolderIdentity rootIdentity;
  if (QueryFolderIdentity(root, rootIdentity) != 0) {
    warnings.push_back("kök klasör açılamadı: " + ToUtf8(root));
    return false;
  }
  std::set<FolderIdentity> visited{rootIdentity};
  // An explicit stack: the depth of the tree never becomes call depth.
  std::vector<Folder> pending;
  pending.push_back(Folder{root, "", 0});
  std::vector<Found> found;
  std::vector<DirectoryEntry> entries;

  while (!pending.empty()) {
    const Folder folder = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    // The root may itself be reached through a link; below it, only when links are followed.
    const uint32_t error = ListDirectory(folder.fullPath, options.followLinks || folder.depth == 0, entries);
    if (error != 0) {
      if (error != kErrorFileNotFound) {
        warnings.push_back(
            "klasör okunamadı: " + (folder.relativePath.empty() ? std::string(".") : folder.relativePath) + " - " +
            ToUtf8(WindowsErrorText(error)));
      }
      continue;
    }

    for (const DirectoryEntry& entry : entries) {
      if (entry.name == L"." || entry.name == L"..") continue;
      const std::string name = ToUtf8(entry.name);
      const std::string relative = folder.relativePath.empty() ? name : folder.relativePath + "/" + name;
      if (options.rules != nullptr && options.rules->Matches(relative)) continue;

      std::string path;
      std::string reason;
      if (!NormalizedName(relative, name, entry.name, path, reason)) {
        warnings.push_back("geçersiz ad atlandı (" + reason + "): " + relative);
        continue;
      }
      std::wstring fullPath = ChildPath(folder.fullPath, entry.name);
      const bool isLink = (entry.attributes & kAttributeReparsePoint) != 0;

      if (entry.attributes & kAttributeDirectory) {
        if (isLink && !options.followLinks) {
          warnings.push_back("klasör bağlantısı atlandı: " + path);
          continue;
        }
        if (folder.depth >= kMaxWalkDepth) {
          warnings.push_back("çok derin klasör atlandı: " + path);
          continue;
        }
        if (options.followLinks) {
          FolderIdentity identity;
          if (QueryFolderIdentity(fullPath, identity) != 0) {
            warnings.push_back("klasör açılamadı: " + path);
            continue;
          }
          if (!visited.insert(identity).second) {
            warnings.push_back("aynı klasöre ikinci yol (bağlantı döngüsü?) atlandı: " + path);
            continue;
          }
        }
        pending.push_back(Folder{std::move(fullPath), std::move(path), folder.depth + 1});
        continue;
      }

      ScanItem item;
      if (isLink) {
        if (!options.followLinks) {
          warnings.push_back("dosya bağlantısı atlandı: " + path);
          continue;
        }
        FileStat target;
        if (StatThroughLink(fullPath, target) != 0) {
          warnings.push_back("kırık bağlantı atlandı: " + path);
          continue;
        }
        item.size = static_cast<int64_t>(target.size);
        item.mtime = static_cast<int64_t>(target.lastWrite);
        item.attributes = target.attributes;
      } else {
        item.size = static_cast<int64_t>(entry.size);
        item.mtime = static_cast<int64_t>(entry.lastWrite);
        item.attributes = entry.attributes;
      }
      item.exists = true;
      item.fullPath = std::move(fullPath);
      std::string key = PathKey(path);
      item.path = std::move(path);
      found.push_back(Found{std::move(key), std::move(item)});
    }
  }

  // Two names that differ only in letter case (possible on Linux) keep a fixed order.
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.key != b.key ? a.key < b.key : a.item.path < b.item.path; });
  files.reserve(found.size());
  for (Found& one : found) files.push_back(std::move(one.item));
  return true;
}

}  // namespace dl
