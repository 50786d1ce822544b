/*
 * Keeps one SHA-256 digest per path key, with the size and last-write time it was taken at.
 * Records sit in a vector, indexed by an open-addressing table of slots, and are persisted as
 * JSON. Load tries a streaming reader first and falls back to a full parse tree whenever the
 * streaming reader refuses the text; both feed entries through Put. Remove only marks a record
 * dead, and PruneExcept is what compacts the records. Every public method takes mutex_, and Put,
 * FindSlot, Rebuild and Clear run under it.
 */
#include "update/local/hash_cache.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "base/data_files.h"
#include "base/files.h"
#include "base/json.h"
#include "base/json_cursor.h"
#include "base/json_number.h"
#include "base/text.h"

namespace dl {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Any non-number member reads as 0, so a loose entry still loads instead of being dropped.
int64_t IntegerOf(const JsonValue& value) { return value.kind == JsonKind::Number ? value.integer : 0; }

// `hex` is 64 lower-case hex characters (IsSha256Hex).
std::array<uint8_t, 32> DigestBytes(std::string_view hex) {
  std::array<uint8_t, 32> bytes{};
  auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  // Each pair of hex characters becomes one byte: "ba" gives 11 << 4 | 10 = 186. Nothing here
  // rejects other characters, so the input must be checked first.
  for (size_t i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return bytes;
}

void AppendHex(std::string& out, const std::array<uint8_t, 32>& bytes) {
  for (uint8_t byte : bytes) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

// What one element of "files" gave.
struct Element {
  std::string path;
  int64_t size = 0;
  int64_t mtime = 0;
  std::string sha256;
};

using Sink = std::function<void(Element&&)>;

// One element of "files" straight from the text. False sends the whole file to
// ReadTree: a member given twice, or of a type the tree reading would still
// turn into something, is left to it.
bool ReadEntry(JsonCursor& cursor, Element& element, const Sink& sink) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  // A non-object element is skipped, and the read goes on only if the skip succeeded.
  if (kind != JsonKind::Object) return cursor.Skip();
  // One bit per wanted member: path 1, size 2, mtime 4, sha256 8. Unknown keys use bit 0, so they
  // can never count as repeated.
  unsigned seen = 0;
  std::string_view key;
  std::string_view text;
  if (!cursor.BeginObject()) return false;
  while (cursor.NextMember(key)) {
    unsigned bit = 0;
    bool ok = true;
    // Strings are copied at once: a view may lie in the cursor's buffer,
    // which the next string reuses.
    if (key == "path") {
      ok = cursor.String(text);
      if (ok) element.path.assign(text);
      bit = 1;
    } else if (key == "size") {
      ok = cursor.Integer(element.size);
      bit = 2;
    } else if (key == "mtime") {
      ok = cursor.Integer(element.mtime);
      bit = 4;
    } else if (key == "sha256") {
      ok = cursor.String(text);
      if (ok) element.sha256.assign(text);
      bit = 8;
    } else {
      ok = cursor.Skip();
    }
    // A wrong type or a member seen twice abandons the whole direct read, leaving ReadTree to
    // decide what such a file holds.
    if (!ok || (seen & bit) != 0) return false;
    seen |= bit;
  }
  if (cursor.failed()) return false;
  // Only an element with all four members (seen == 15) and a valid digest reaches the sink. Any
  // other element is dropped while the read still succeeds.
  if (seen == 15 && IsSha256Hex(element.sha256)) sink(std::move(element));
  return true;
}

// The usual cache file, written by Save: no tree, no copy of its text.
bool ReadDirect(const std::string& text, const Sink& sink) {
  JsonCursor cursor(text.data(), text.size());
  if (!cursor.BeginObject()) return false;
  bool seenFiles = false;
  std::string_view key;
  Element element;
  while (cursor.NextMember(key)) {
    if (key != "files") {
      if (!cursor.Skip()) return false;
      continue;
    }
    // A second "files" member fails here, so the last-one-wins rule is left to ReadTree.
    if (seenFiles || !cursor.BeginArray()) return false;
    seenFiles = true;
    while (cursor.NextItem())
      if (!ReadEntry(cursor, element, sink)) return false;
    if (cursor.failed()) return false;
  }
  return seenFiles && cursor.Finish();
}

// Any other document, read the general way.
bool ReadTree(const std::string& text, const Sink& sink) {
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
    // An element lacking any of the four members is skipped rather than failing the load.
    if (itemPath == nullptr || size == nullptr || mtime == nullptr || sha256 == nullptr) continue;
    if (!IsSha256Hex(sha256->AsString())) continue;
    // A later element with the same key overwrites the earlier one through Put.
    sink(Element{itemPath->AsString(), IntegerOf(*size), IntegerOf(*mtime), sha256->AsString()});
  }
  return true;
}

}  // namespace

void HashCache::Clear() {
  records_.clear();
  slots_.assign(16, 0);
  live_ = 0;
}

void HashCache::Rebuild(size_t capacity) {
  // The table size is the smallest power of two, at least 16, that is not below capacity.
  // Rebuild(100) gives 128 slots, and mask 127 picks a slot from the hash.
  size_t size = 16;
  while (size < capacity) size *= 2;
  slots_.assign(size, 0);
  const size_t mask = size - 1;
  // Every record is re-inserted, dead ones too, so a removed key keeps its record and slot until
  // PruneExcept drops it.
  for (size_t r = 0; r < records_.size(); ++r) {
    size_t i = static_cast<size_t>(PathKeyHash(records_[r].path)) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(r + 1);
  }
}

size_t HashCache::FindSlot(std::string_view path) const {
  const size_t mask = slots_.size() - 1;
  // Linear probing stops at a free slot or at the record whose key matches. Put keeps records at
  // no more than half the slots, so a free slot exists.
  for (size_t i = static_cast<size_t>(PathKeyHash(path)) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0 || SamePathKey(records_[slots_[i] - 1].path, path)) return i;
  }
}

bool HashCache::Put(std::string_view path, int64_t size, int64_t mtime, const std::array<uint8_t, 32>& digest) {
  if (slots_.empty()) Clear();
  const size_t slot = FindSlot(path);
  if (slots_[slot] != 0) {
    Record& record = records_[slots_[slot] - 1];
    // The exact byte comparison of path makes a letter-case change count as a change, even though
    // FindSlot matched by key.
    if (record.live && record.path == path && record.size == size && record.mtime == mtime && record.digest == digest)
      return false;
    if (!record.live) ++live_;
    record.path.assign(path);
    record.size = size;
    record.mtime = mtime;
    record.digest = digest;
    record.live = true;
    return true;
  }
  records_.push_back(Record{std::string(path), size, mtime, digest, true});
  slots_[slot] = static_cast<uint32_t>(records_.size());
  ++live_;
  // The table doubles once records exceed half the slots: the 9th record in 16 slots grows it to
  // 32.
  if (records_.size() * 2 > slots_.size()) Rebuild(slots_.size() * 2);
  return true;
}

bool HashCache::Load(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The cache is emptied before reading, so a failed Load leaves it empty with changed_ false.
  Clear();
  changed_ = false;
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  // An entry takes well over a hundred bytes of text.
  records_.reserve(text.size() / 128);
  // Slots are pre-sized at one per 64 bytes of text, about twice the expected entries, which
  // avoids repeated rebuilds while loading a large file.
  Rebuild(text.size() / 64);
  // Loaded entries go through Put like any store, but changed_ stays false because Put does not
  // set it.
  const Sink sink = [this](Element&& element) {
    Put(element.path, element.size, element.mtime, DigestBytes(element.sha256));
  };
  if (ReadDirect(text, sink)) return true;
  // Entries the direct read already added must be dropped before ReadTree starts again from the
  // beginning.
  Clear();
  if (ReadTree(text, sink)) return true;
  Clear();
  return false;
}

bool HashCache::Lookup(std::string_view path, int64_t size, int64_t mtime, std::string& digest) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slots_.empty()) return false;
  const uint32_t slot = slots_[FindSlot(path)];
  if (slot == 0) return false;
  const Record& record = records_[slot - 1];
  // A dead record, or one with another size or time, is a miss, and digest is left untouched.
  if (!record.live || record.size != size || record.mtime != mtime) return false;
  digest.clear();
  AppendHex(digest, record.digest);
  return true;
}

void HashCache::Store(std::string_view path, int64_t size, int64_t mtime, std::string_view sha256) {
  // A digest that is not lower-case hex cannot be held as bytes; it is never
  // stored (every digest comes from the hasher or a verified download).
  if (!IsSha256Hex(sha256)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (Put(path, size, mtime, DigestBytes(sha256))) changed_ = true;
}

void HashCache::Remove(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slots_.empty()) return;
  const uint32_t slot = slots_[FindSlot(path)];
  // A missing key or an already removed record changes nothing, so SaveIfChanged will not write.
  if (slot == 0 || !records_[slot - 1].live) return;
  records_[slot - 1].live = false;
  --live_;
  changed_ = true;
}

void HashCache::Prune(const std::unordered_set<std::string>& keys) {
  PruneExcept(keys.size(), [&keys](const std::string& path) { return keys.contains(PathKey(path)); });
}

void HashCache::PruneExcept(const PathKeySet& keep) {
  PruneExcept(keep.size(), [&keep](const std::string& path) { return keep.Contains(path); });
}

void HashCache::PruneExcept(size_t expected, const std::function<bool(const std::string&)>& keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t out = 0;
  for (size_t r = 0; r < records_.size(); ++r) {
    if (!records_[r].live) continue;
    if (!keep(records_[r].path)) {
      changed_ = true;
      continue;
    }
    // Kept live records are moved down in place. Dead records and those that keep rejects are
    // dropped, and only a rejected live record marks the cache changed.
    if (out != r) records_[out] = std::move(records_[r]);
    ++out;
  }
  records_.erase(records_.begin() + static_cast<ptrdiff_t>(out), records_.end());
  live_ = records_.size();
  // Slots are rebuilt for twice the larger of the expected count and the records kept, so later
  // Stores of the kept paths need no growth.
  Rebuild(std::max(expected, records_.size()) * 2);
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
  std::vector<const Record*> sorted;
  sorted.reserve(live_);
  for (const Record& record : records_)
    if (record.live) sorted.push_back(&record);
  // std::string compares as unsigned bytes, so UTF-8 paths sort by code point.
  std::sort(sorted.begin(), sorted.end(), [](const Record* a, const Record* b) { return a->path < b->path; });

  // The bytes WriteJson gives for the same document, without its tree.
  std::string text;
  text.reserve(64 + sorted.size() * 160);
  text += "{\n  \"format\": 1,\n  \"files\": ";
  // An empty cache writes [] on the "files" line. Otherwise each entry gets its own line,
  // separated by commas, and the closing bracket gets its own line too.
  if (sorted.empty()) text += "[]";
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Record& record = *sorted[i];
    text += i == 0 ? "[\n" : ",\n";
    text += "    {\"path\": ";
    AppendJsonString(text, record.path);
    text += ", \"size\": ";
    AppendInteger(text, record.size);
    text += ", \"mtime\": ";
    AppendInteger(text, record.mtime);
    text += ", \"sha256\": \"";
    AppendHex(text, record.digest);
    text += "\"}";
  }
  if (!sorted.empty()) text += "\n  ]";
  text += "\n}\n";
  return WriteFileAtomic(path, text.data(), text.size(), error);
}

size_t HashCache::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_;
}

std::wstring CachePath(const std::wstring& dataDir) { return DataFilePath(dataDir, kHashCacheFile); }

}  // namespace dl
