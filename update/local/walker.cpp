#include "update/local/walker.h"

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

// One walk: the folders still to read, the files found, the folders seen
// (when links are followed), and the warnings.
class TreeWalk {
 public:
  TreeWalk(const WalkOptions& options, std::vector<std::string>& warnings) : options_(options), warnings_(warnings) {}

  bool Run(const std::wstring& root, std::vector<ScanItem>& files) {
    FolderIdentity rootIdentity;
    if (QueryFolderIdentity(root, rootIdentity) != 0) {
      warnings_.push_back("kök klasör açılamadı: " + ToUtf8(root));
      return false;
    }
    visited_.insert(rootIdentity);
    // An explicit stack: the depth of the tree never becomes call depth.
    pending_.push_back(Folder{root, "", 0});
    std::vector<DirectoryEntry> entries;
    while (!pending_.empty()) {
      const Folder folder = std::move(pending_.back());
      pending_.pop_back();
      entries.clear();
      if (!List(folder, entries)) continue;
      for (const DirectoryEntry& entry : entries) Visit(folder, entry);
    }
    TakeSorted(files);
    return true;
  }

 private:
  bool List(const Folder& folder, std::vector<DirectoryEntry>& entries) {
    // The root may itself be reached through a link; below it, only when links are followed.
    const uint32_t error = ListDirectory(folder.fullPath, options_.followLinks || folder.depth == 0, entries);
    if (error == 0) return true;
    if (error != kErrorFileNotFound) {
      warnings_.push_back(
          "klasör okunamadı: " + (folder.relativePath.empty() ? std::string(".") : folder.relativePath) + " - " +
          ToUtf8(WindowsErrorText(error)));
    }
    return false;
  }

  void Visit(const Folder& folder, const DirectoryEntry& entry) {
    if (entry.name == L"." || entry.name == L"..") return;
    const std::string name = ToUtf8(entry.name);
    const std::string relative = folder.relativePath.empty() ? name : folder.relativePath + "/" + name;
    if (options_.rules != nullptr && options_.rules->Matches(relative)) return;

    std::string path;
    std::string reason;
    if (!NormalizedName(relative, name, entry.name, path, reason)) {
      warnings_.push_back("geçersiz ad atlandı (" + reason + "): " + relative);
      return;
    }
    std::wstring fullPath = ChildPath(folder.fullPath, entry.name);
    const bool isLink = (entry.attributes & kAttributeReparsePoint) != 0;
    if (entry.attributes & kAttributeDirectory) {
      if (MayEnter(folder, path, fullPath, isLink))
        pending_.push_back(Folder{std::move(fullPath), std::move(path), folder.depth + 1});
      return;
    }
    AddFile(entry, std::move(path), std::move(fullPath), isLink);
  }

  bool MayEnter(const Folder& parent, const std::string& path, const std::wstring& fullPath, bool isLink) {
    if (isLink && !options_.followLinks) {
      warnings_.push_back("klasör bağlantısı atlandı: " + path);
      return false;
    }
    if (parent.depth >= kMaxWalkDepth) {
      warnings_.push_back("çok derin klasör atlandı: " + path);
      return false;
    }
    if (!options_.followLinks) return true;
    FolderIdentity identity;
    if (QueryFolderIdentity(fullPath, identity) != 0) {
      warnings_.push_back("klasör açılamadı: " + path);
      return false;
    }
    if (!visited_.insert(identity).second) {
      warnings_.push_back("aynı klasöre ikinci yol (bağlantı döngüsü?) atlandı: " + path);
      return false;
    }
    return true;
  }

  void AddFile(const DirectoryEntry& entry, std::string path, std::wstring fullPath, bool isLink) {
    ScanItem item;
    if (isLink) {
      if (!options_.followLinks) {
        warnings_.push_back("dosya bağlantısı atlandı: " + path);
        return;
      }
      FileStat target;
      if (StatThroughLink(fullPath, target) != 0) {
        warnings_.push_back("kırık bağlantı atlandı: " + path);
        return;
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
    found_.push_back(Found{std::move(key), std::move(item)});
  }

  void TakeSorted(std::vector<ScanItem>& files) {
    // Two names that differ only in letter case (possible on Linux) keep a fixed order.
    std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
      return a.key != b.key ? a.key < b.key : a.item.path < b.item.path;
    });
    files.reserve(found_.size());
    for (Found& one : found_) files.push_back(std::move(one.item));
  }

  const WalkOptions& options_;
  std::vector<std::string>& warnings_;
  std::set<FolderIdentity> visited_;
  std::vector<Folder> pending_;
  std::vector<Found> found_;
};

}  // namespace

bool WalkTree(const std::wstring& root, const WalkOptions& options, std::vector<ScanItem>& files,
              std::vector<std::string>& warnings) {
  files.clear();
  return TreeWalk(options, warnings).Run(root, files);
}

}  // namespace dl
