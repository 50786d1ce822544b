#include "update/hash_cache.h"

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"

namespace dl {
namespace {

int64_t IntegerOf(const JsonValue& value) {
  return value.kind == JsonKind::Number ? value.integer : 0;
}

JsonValue ToJson(const CacheEntry& entry) {
  JsonValue object(JsonKind::Object);
  object.Set("path", entry.path);
  object.Set("size", entry.size);
  object.Set("mtime", entry.mtime);
  object.Set("sha256", entry.sha256);
  return object;
}

}  // namespace

bool HashCache::Load(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  changed_ = false;
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  JsonValue root;
  if (!ParseJson(text.data(), text.size(), root, nullptr)) return false;
  if (root.kind != JsonKind::Object) return false;
  const JsonValue* files = root.Find("files");
  if (files == nullptr || files->kind != JsonKind::Array) return false;

  for (const JsonValue& item : files->items) {
    const JsonValue* itemPath = item.Find("path");
    const JsonValue* size = item.Find("size");
    const JsonValue* mtime = item.Find("mtime");
    const JsonValue* sha256 = item.Find("sha256");
    if (itemPath == nullptr || size == nullptr || mtime == nullptr || sha256 == nullptr) continue;
    if (!IsSha256Hex(sha256->AsString())) continue;
    CacheEntry entry{itemPath->AsString(), IntegerOf(*size), IntegerOf(*mtime), sha256->AsString()};
    std::string key = PathKey(entry.path);
    entries_.insert_or_assign(std::move(key), std::move(entry));
  }
  return true;
}

bool HashCache::Lookup(std::string_view path, int64_t size, int64_t mtime, std::string& digest) const {
  const std::string key = PathKey(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second.size != size || found->second.mtime != mtime) return false;
  digest = found->second.sha256;
  return true;
}

void HashCache::Store(std::string_view path, int64_t size, int64_t mtime, std::string_view sha256) {
  std::string key = PathKey(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  if (found != entries_.end() && found->second.path == path && found->second.size == size &&
      found->second.mtime == mtime && found->second.sha256 == sha256)
    return;
  entries_.insert_or_assign(std::move(key), CacheEntry{std::string(path), size, mtime, std::string(sha256)});
  changed_ = true;
}

void HashCache::Remove(std::string_view path) {
  const std::string key = PathKey(path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.erase(key) != 0) changed_ = true;
}

void HashCache::Prune(const std::unordered_set<std::string>& keys) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::erase_if(entries_, [&keys](const auto& item) { return !keys.contains(item.first); }) != 0)
    changed_ = true;
}

bool HashCache::Save(const std::wstring& path, uint32_t* error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return SaveLocked(path, error);
}

bool HashCache::SaveIfChanged(const std::wstring& path, uint32_t* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!changed_) return true;
  if (!SaveLocked(path, error)) return false;
  changed_ = false;
  return true;
}

bool HashCache::SaveLocked(const std::wstring& path, uint32_t* error) const {
  std::vector<const CacheEntry*> sorted;
  sorted.reserve(entries_.size());
  for (const auto& item : entries_) sorted.push_back(&item.second);
  // std::string compares as unsigned bytes, so UTF-8 paths sort by code point.
  std::sort(sorted.begin(), sorted.end(),
            [](const CacheEntry* a, const CacheEntry* b) { return a->path < b->path; });

  JsonValue files(JsonKind::Array);
  files.items.reserve(sorted.size());
  for (const CacheEntry* entry : sorted) files.Append(ToJson(*entry));
  JsonValue root(JsonKind::Object);
  root.Set("format", 1);
  root.Set("files", std::move(files));

  const std::string text = WriteJson(root);
  return WriteFileAtomic(path, text.data(), text.size(), error);
}

size_t HashCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::wstring CachePath(const std::wstring& dataDir) { return dataDir + kNativeSeparator + L"cache.json"; }

}  // namespace dl
