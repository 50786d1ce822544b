/*
 * Keeps file digests in memory, keyed by PathKey, and reads and writes them as JSON. Load first
 * tries ReadDirect, a streaming cursor pass over the layout Save writes; if that refuses anything,
 * the map is cleared and ReadTree parses a full tree instead. Every public method takes `mutex_`
 * for its whole body, and Save and SaveIfChanged share SaveLocked, which sorts and writes
 * atomically. `changed_` is set by Store, Remove and the prunes only when the map really changes;
 * Load and a successful SaveIfChanged clear it.
 */
#include "update/hash_cache.h"

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/json_cursor.h"
#include "base/json_number.h"
#include "base/text.h"

namespace dl {
namespace {

// Anything but a number becomes 0, so ReadTree still keeps an entry whose size or mtime has
// another type, and Lookup can then match it only at 0.
int64_t IntegerOf(const JsonValue& value) {
  return value.kind == JsonKind::Number ? value.integer : 0;
}

using Entries = std::unordered_map<std::string, CacheEntry>;

// insert_or_assign means a later element with the same key replaces an earlier one, so in both
// readers the last entry for a path wins.
void Put(Entries& entries, CacheEntry entry) {
  std::string key = PathKey(entry.path);
  entries.insert_or_assign(std::move(key), std::move(entry));
}

// One element of "files" straight from the text. False sends the whole file to
// ReadTree: a member given twice, or of a type the tree reading would still
// turn into something, is left to it.
bool ReadEntry(JsonCursor& cursor, Entries& entries) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind != JsonKind::Object) return cursor.Skip();
  // Copied at once: a view may lie in the cursor's buffer, which the next
  // string reuses. The copies move into the entry.
  std::string path;
  std::string sha256;
  int64_t size = 0;
  int64_t mtime = 0;
  // One bit per known member (path 1, size 2, mtime 4, sha256 8); 15 means each of the four was
  // seen exactly once.
  unsigned seen = 0;
  std::string_view key;
  std::string_view text;
  if (!cursor.BeginObject()) return false;
  while (cursor.NextMember(key)) {
    unsigned bit = 0;
    bool ok = true;
    if (key == "path") {
      ok = cursor.String(text);
      if (ok) path.assign(text);
      bit = 1;
    } else if (key == "size") {
      ok = cursor.Integer(size);
      bit = 2;
    } else if (key == "mtime") {
      ok = cursor.Integer(mtime);
      bit = 4;
    } else if (key == "sha256") {
      ok = cursor.String(text);
      if (ok) sha256.assign(text);
      bit = 8;
    } else {
      ok = cursor.Skip();
    }
    // Unknown keys leave `bit` at 0, so they may repeat freely; a repeated known member or one of
    // the wrong type sends the whole file to ReadTree.
    if (!ok || (seen & bit) != 0) return false;
    seen |= bit;
  }
  if (cursor.failed()) return false;
  // An incomplete entry or a bad digest is dropped but reading goes on, the same choice ReadTree
  // makes with `continue`.
  if (seen != 15 || !IsSha256Hex(sha256)) return true;
  Put(entries, CacheEntry{std::move(path), size, mtime, std::move(sha256)});
  return true;
}

// The usual cache file, written by Save: no tree, no copy of its text.
bool ReadDirect(const std::string& text, Entries& entries) {
  JsonCursor cursor(text.data(), text.size());
  if (!cursor.BeginObject()) return false;
  bool seenFiles = false;
  std::string_view key;
  while (cursor.NextMember(key)) {
    if (key != "files") {
      if (!cursor.Skip()) return false;
      continue;
    }
    // A second "files" member or a non-array value makes the direct read give up.
    if (seenFiles || !cursor.BeginArray()) return false;
    seenFiles = true;
    while (cursor.NextItem())
      if (!ReadEntry(cursor, entries)) return false;
    if (cursor.failed()) return false;
  }
  // A document without "files" fails here too, and ReadTree then refuses it for the same reason.
  return seenFiles && cursor.Finish();
}

// Any other document, read the general way.
bool ReadTree(const std::string& text, Entries& entries) {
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
    Put(entries, CacheEntry{itemPath->AsString(), IntegerOf(*size), IntegerOf(*mtime), sha256->AsString()});
  }
  return true;
}

void AppendEntry(std::string& out, const CacheEntry& entry) {
  out += "    {\"path\": ";
  AppendJsonString(out, entry.path);
  out += ", \"size\": ";
  AppendInteger(out, entry.size);
  out += ", \"mtime\": ";
  AppendInteger(out, entry.mtime);
  out += ", \"sha256\": ";
  AppendJsonString(out, entry.sha256);
  out += '}';
}

}  // namespace

bool HashCache::Load(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  changed_ = false;
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  if (ReadDirect(text, entries_)) return true;
  // ReadDirect may have stored entries before it failed; clearing keeps them from mixing with
  // ReadTree's.
  entries_.clear();
  return ReadTree(text, entries_);
}

bool HashCache::Lookup(std::string_view path, int64_t size, int64_t mtime, std::string& digest) const {
  const std::string key = PathKey(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  // Both size and mtime must be equal; on a miss `digest` is left as it was.
  if (found == entries_.end() || found->second.size != size || found->second.mtime != mtime) return false;
  digest = found->second.sha256;
  return true;
}

void HashCache::Store(std::string_view path, int64_t size, int64_t mtime, std::string_view sha256) {
  std::string key = PathKey(path);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(key);
  // An identical store leaves `changed_` alone, so SaveIfChanged writes nothing. The stored path
  // is compared too, so a new letter case under the same key still counts as a change.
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

void HashCache::PruneExcept(const PathKeySet& keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike Prune, which tests the key, this tests each entry's stored path against `keep`.
  if (std::erase_if(entries_, [&keep](const auto& item) { return !keep.Contains(item.second.path); }) != 0)
    changed_ = true;
}

bool HashCache::Save(const std::wstring& path, uint32_t* error) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return SaveLocked(path, error);
}

bool HashCache::SaveIfChanged(const std::wstring& path, uint32_t* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Nothing changed counts as success without touching the file.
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

  // The bytes WriteJson gives for the same document, without its tree.
  std::string text;
  // A rough size guess (about 160 bytes per entry) so the text rarely reallocates.
  text.reserve(64 + sorted.size() * 160);
  text += "{\n  \"format\": 1,\n  \"files\": ";
  if (sorted.empty()) text += "[]";
  // With two entries the text runs "[\n", entry, ",\n", entry, then "\n  ]"; with none the array
  // is written as "[]".
  for (size_t i = 0; i < sorted.size(); ++i) {
    text += i == 0 ? "[\n" : ",\n";
    AppendEntry(text, *sorted[i]);
  }
  if (!sorted.empty()) text += "\n  ]";
  text += "\n}\n";
  return WriteFileAtomic(path, text.data(), text.size(), error);
}

size_t HashCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::wstring CachePath(const std::wstring& dataDir) { return dataDir + kNativeSeparator + L"cache.json"; }

}  // namespace dl
