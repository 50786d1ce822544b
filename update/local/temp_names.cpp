#include "update/local/temp_names.h"

#include <unordered_set>

#include "base/text.h"

namespace dl {
namespace {

const std::string kSuffix(kTempSuffix);
const std::string kAsideSuffix = kSuffix + std::string(kSetAsideSuffix);

// `visit` for the path itself and each folder on the way to it.
template <typename Visit>
void ForPathAndFolders(std::string_view path, Visit visit) {
  for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
    visit(path.substr(0, slash));
  visit(path);
}

}  // namespace

TempNames::TempNames(const std::vector<ManifestFile>& files) {
  // Only a listed name ending in ".part" can be some file's plain download
  // name; a release without one (the usual case) is done after one pass over
  // the paths' bytes.
  std::unordered_set<std::string> partNames;
  for (const ManifestFile& file : files)
    ForPathAndFolders(file.path, [&](std::string_view name) {
      // ASCII case folding is enough: no letter outside ASCII folds to one of "PART" or "ESKI".
      if (EndsWithNoCase(name, kSuffix) || EndsWithNoCase(name, kAsideSuffix)) partNames.insert(PathKey(name));
    });
  if (partNames.empty()) return;
  std::vector<const ManifestFile*> clashing;
  for (const ManifestFile& file : files)
    if (partNames.count(PathKey(file.path + kSuffix)) != 0 || partNames.count(PathKey(file.path + kAsideSuffix)) != 0)
      clashing.push_back(&file);
  if (clashing.empty()) return;

  // Every listed file, every folder on the way to one, and the plain names
  // of the files that keep them: a numbered name must not take the plain name
  // of a file that had no clash of its own.
  std::unordered_set<std::string> taken;
  for (const ManifestFile& file : files) {
    ForPathAndFolders(file.path, [&](std::string_view name) { taken.insert(PathKey(name)); });
    taken.insert(PathKey(file.path + kSuffix));
    taken.insert(PathKey(file.path + kAsideSuffix));
  }
  for (const ManifestFile* file : clashing) {
    for (unsigned n = 1;; ++n) {
      std::string name = file->path + "." + std::to_string(n) + kSuffix;
      if (taken.count(PathKey(name)) == 0 && taken.count(PathKey(name + std::string(kSetAsideSuffix))) == 0) {
        taken.insert(PathKey(name));
        taken.insert(PathKey(name + std::string(kSetAsideSuffix)));
        numbered_[PathKey(file->path)] = std::move(name);
        break;
      }
    }
  }
}

std::string TempNames::For(std::string_view path) const {
  if (!numbered_.empty()) {
    const auto found = numbered_.find(PathKey(path));
    if (found != numbered_.end()) return found->second;
  }
  return std::string(path) + kSuffix;
}

}  // namespace dl
