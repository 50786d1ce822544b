/*
 * Reads a manifest straight from its JSON text with a cursor, member by member, without building a
 * tree, then applies the shared checks of manifest_checks. Each object tracks the members read so
 * far in a bit mask; a repeated member, a required value of the wrong type or a failed check makes
 * ReadManifestDirect return false, and only false, as every message goes to a discarded string.
 * Values are written into the caller's Manifest as they are read, so after false it may be partly
 * filled. The remove entries and the pack references are collected first and settled once the
 * whole object is read.
 */
#include "release/manifest_direct.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_cursor.h"
#include "release/manifest_checks.h"
#include "release/path_key_set.h"

namespace dl {
namespace {

// Marks a member as read; false when it was read before (the tree reading
// keeps the last value of a repeated key in the first one's place).
bool FirstTime(unsigned& seen, unsigned bit) {
  // `seen` belongs to one object, one bit per known member, so the same key in two different
  // objects is no repeat.
  if ((seen & bit) != 0) return false;
  seen |= bit;
  return true;
}

// A member of another type reads as the empty text, as in the tree reading.
bool ReadText(JsonCursor& cursor, std::string& field) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  // Example: "exe": null clears launchExe, which NormalizeLaunch then leaves empty, so the release
  // starts no game.
  if (kind != JsonKind::String) {
    field.clear();
    return cursor.Skip();
  }
  std::string_view text;
  if (!cursor.String(text)) return false;
  field.assign(text);
  return true;
}

bool ReadFlag(JsonCursor& cursor, bool& flag) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind == JsonKind::Bool) return cursor.Bool(flag);
  // A value of another type, such as the text "true", reads as false.
  flag = false;
  return cursor.Skip();
}

bool ReadLaunch(JsonCursor& cursor, Manifest& manifest) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  // A launch member that is no object keeps the defaults for exe, args and workingDir.
  if (kind != JsonKind::Object) return cursor.Skip();
  if (!cursor.BeginObject()) return false;
  unsigned seen = 0;
  std::string_view key;
  while (cursor.NextMember(key)) {
    bool ok = true;
    if (key == "exe") {
      ok = FirstTime(seen, 1) && ReadText(cursor, manifest.launchExe);
    } else if (key == "args") {
      ok = FirstTime(seen, 2) && ReadText(cursor, manifest.launchArgs);
    } else if (key == "workingDir") {
      ok = FirstTime(seen, 4) && ReadText(cursor, manifest.launchDir);
    } else {
      ok = cursor.Skip();
    }
    if (!ok) return false;
  }
  // The loop stops both at the object's end and when the cursor fails, so failed() decides the
  // result.
  return !cursor.failed();
}

// Texts of a string list; other elements, or a member that is no list, are
// skipped. `keep` decides about each text.
template <typename Keep>
bool ReadTextList(JsonCursor& cursor, Keep keep) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind != JsonKind::Array) return cursor.Skip();
  if (!cursor.BeginArray()) return false;
  while (cursor.NextItem()) {
    if (!cursor.Peek(kind)) return false;
    if (kind != JsonKind::String) {
      if (!cursor.Skip()) return false;
      continue;
    }
    std::string_view text;
    if (!cursor.String(text)) return false;
    keep(text);
  }
  return !cursor.failed();
}

bool ReadIgnore(JsonCursor& cursor, std::vector<std::string>& ignore) {
  return ReadTextList(cursor, [&](std::string_view text) {
    if (!text.empty()) ignore.emplace_back(text);
  });
}

bool ReadMirrors(JsonCursor& cursor, std::vector<std::string>& mirrors) {
  return ReadTextList(cursor, [&](std::string_view text) { AddMirrorEntry(text, mirrors); });
}

// The entries as written; they are checked once the whole list is read.
bool ReadStrings(JsonCursor& cursor, std::vector<std::string>& list) {
  // Unlike the lists read above, this one has no type check: a "remove" that is no array, or an
  // element that is no text, ends the direct reading with false. The entries are only stored here,
  // because AddRemoveEntry needs room reserved for all of them, which is known only once the list
  // is read.
  if (!cursor.BeginArray()) return false;
  std::string_view text;
  while (cursor.NextItem()) {
    if (!cursor.String(text)) return false;
    list.emplace_back(text);
  }
  return !cursor.failed();
}

// "blockIndex": an object of size and digest; members of other types read as
// absent (the tree reading ignores them too). A repeated member gives up.
bool ReadBlockIndex(JsonCursor& cursor, int64_t& size, std::string& sha256) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind != JsonKind::Object) return cursor.Skip();
  if (!cursor.BeginObject()) return false;
  unsigned seen = 0;
  std::string_view key;
  std::string_view text;
  while (cursor.NextMember(key)) {
    bool ok = true;
    if (key == "size" || key == "sha256") {
      const bool isSize = key == "size";
      // A repeated size or sha256 ends the reading with false; a value of the wrong type is
      // skipped, leaving size 0 or an empty digest that AcceptBlockIndex then refuses.
      ok = FirstTime(seen, isSize ? 1 : 2) && cursor.Peek(kind);
      if (ok && isSize && kind == JsonKind::Number) {
        ok = cursor.Integer(size);
      } else if (ok && !isSize && kind == JsonKind::String) {
        ok = cursor.String(text);
        if (ok) sha256.assign(text);
      } else if (ok) {
        ok = cursor.Skip();
      }
    } else {
      ok = cursor.Skip();
    }
    if (!ok) return false;
  }
  return !cursor.failed();
}

// An integer member of a pack entry or reference; another type leaves
// `typed` false. A repeated member gives up.
bool ReadWhole(JsonCursor& cursor, unsigned& seen, unsigned bit, int64_t& value, bool& typed) {
  JsonKind kind = JsonKind::Null;
  if (!FirstTime(seen, bit) || !cursor.Peek(kind)) return false;
  if (kind != JsonKind::Number) {
    // Once false, `typed` stays false for the rest of the object, so one text-valued member spoils
    // the whole entry.
    typed = false;
    return cursor.Skip();
  }
  return cursor.Integer(value);
}

// "pack" of a file entry: {"index", "offset"}; see TakePackReference.
bool ReadPackReference(JsonCursor& cursor, ManifestFile& file) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind != JsonKind::Object) {
    // A present "pack" that is no object still counts as a reference: it becomes the unusable
    // marker and is later dropped and counted, unlike an absent key, which leaves -1.
    TakePackReference(false, 0, 0, file);
    return cursor.Skip();
  }
  if (!cursor.BeginObject()) return false;
  unsigned seen = 0;
  bool typed = true;
  int64_t index = 0;
  int64_t offset = 0;
  std::string_view key;
  while (cursor.NextMember(key)) {
    bool ok = true;
    if (key == "index") {
      ok = ReadWhole(cursor, seen, 1, index, typed);
    } else if (key == "offset") {
      ok = ReadWhole(cursor, seen, 2, offset, typed);
    } else {
      ok = cursor.Skip();
    }
    if (!ok) return false;
  }
  // Both members must be present (bits 1 and 2); e.g. {"index":0} alone becomes the unusable
  // marker.
  TakePackReference(typed && seen == 3, index, offset, file);
  return !cursor.failed();
}

// One element of "packs"; see AddPackEntry.
bool ReadPack(JsonCursor& cursor, std::vector<ManifestPack>& packs) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  if (kind != JsonKind::Object) {
    AddPackEntry(false, {}, 0, packs);
    return cursor.Skip();
  }
  if (!cursor.BeginObject()) return false;
  unsigned seen = 0;
  bool typed = true;
  int64_t size = 0;
  std::string path;
  std::string_view key;
  std::string_view text;
  while (cursor.NextMember(key)) {
    bool ok = true;
    if (key == "path") {
      ok = FirstTime(seen, 1) && cursor.Peek(kind);
      if (ok && kind == JsonKind::String) {
        ok = cursor.String(text);
        path.assign(text);
      } else if (ok) {
        typed = false;
        ok = cursor.Skip();
      }
    } else if (key == "size") {
      ok = ReadWhole(cursor, seen, 2, size, typed);
    } else {
      ok = cursor.Skip();
    }
    if (!ok) return false;
  }
  // seen == 3 requires both path and size; e.g. {"path":"p/a.pak"} alone is kept as an empty slot.
  AddPackEntry(typed && seen == 3, path, size, packs);
  return !cursor.failed();
}

bool ReadPacks(JsonCursor& cursor, std::vector<ManifestPack>& packs) {
  JsonKind kind = JsonKind::Null;
  if (!cursor.Peek(kind)) return false;
  // A "packs" of another type leaves the list empty, so every file's reference is dropped later.
  if (kind != JsonKind::Array) return cursor.Skip();
  if (!cursor.BeginArray()) return false;
  while (cursor.NextItem())
    if (!ReadPack(cursor, packs)) return false;
  return !cursor.failed();
}

bool ReadFile(JsonCursor& cursor, ManifestFile& file) {
  if (!cursor.BeginObject()) return false;
  // The block index stays in locals until CheckFile has accepted the entry; AcceptBlockIndex then
  // decides whether it is taken.
  int64_t indexSize = 0;
  std::string indexSha256;
  unsigned seen = 0;
  std::string path;
  std::string sha256;
  int64_t size = 0;
  bool once = false;
  std::string_view key;
  std::string_view text;
  while (cursor.NextMember(key)) {
    bool ok = true;
    if (key == "path") {
      // path, size and sha256 are read without a type check, so a value of the wrong type makes
      // the cursor call, and with it the whole reading, fail.
      ok = FirstTime(seen, 1) && cursor.String(text);
      if (ok) path.assign(text);
    } else if (key == "size") {
      ok = FirstTime(seen, 2) && cursor.Integer(size);
    } else if (key == "sha256") {
      ok = FirstTime(seen, 4) && cursor.String(text);
      if (ok) sha256.assign(text);
    } else if (key == "once") {
      ok = FirstTime(seen, 8) && ReadFlag(cursor, once);
    } else if (key == "blockIndex") {
      ok = FirstTime(seen, 16) && ReadBlockIndex(cursor, indexSize, indexSha256);
    } else if (key == "pack") {
      ok = FirstTime(seen, 32) && ReadPackReference(cursor, file);
    } else {
      ok = cursor.Skip();
    }
    if (!ok) return false;
  }
  std::string unused;
  // Bits 1, 2 and 4 (path, size, sha256) are mandatory; once, blockIndex and pack are optional.
  // CheckFile's message is discarded.
  if (cursor.failed() || (seen & 7) != 7 || !CheckFile(path, size, sha256, once, file, unused)) return false;
  AcceptBlockIndex(indexSize, indexSha256, file);
  return true;
}

bool ReadFiles(JsonCursor& cursor, std::vector<ManifestFile>& files) {
  if (!cursor.BeginArray()) return false;
  while (cursor.NextItem())
    if (!ReadFile(cursor, files.emplace_back())) return false;
  return !cursor.failed();
}

// One bit per top-level member, for FirstTime; kFiles is the only one the document must contain.
enum Member : unsigned {
  kFormat = 1,
  kGeneratedAt = 2,
  kBaseUrl = 4,
  kDeleteExtraneous = 8,
  kLaunch = 16,
  kIgnore = 32,
  kRemove = 64,
  kFiles = 128,
  kExpires = 256,
  kMirrors = 512,
  kProduct = 1024,
  kChannel = 2048,
  kPacks = 4096,
};

bool ReadMember(JsonCursor& cursor, std::string_view key, unsigned& seen, Manifest& manifest,
                std::vector<std::string>& remove) {
  std::string unused;
  int64_t format = 0;
  if (key == "format")
    return FirstTime(seen, kFormat) && cursor.Integer(format) && CheckFormat(format, manifest.format, unused);
  if (key == "generatedAtUtc") return FirstTime(seen, kGeneratedAt) && ReadText(cursor, manifest.generatedAtUtc);
  if (key == "expiresUtc") return FirstTime(seen, kExpires) && ReadText(cursor, manifest.expiresUtc);
  if (key == "product") return FirstTime(seen, kProduct) && ReadText(cursor, manifest.product);
  if (key == "channel") return FirstTime(seen, kChannel) && ReadText(cursor, manifest.channel);
  if (key == "baseUrl") return FirstTime(seen, kBaseUrl) && ReadText(cursor, manifest.baseUrl);
  if (key == "deleteExtraneous")
    return FirstTime(seen, kDeleteExtraneous) && ReadFlag(cursor, manifest.deleteExtraneous);
  if (key == "launch") return FirstTime(seen, kLaunch) && ReadLaunch(cursor, manifest);
  if (key == "ignore") return FirstTime(seen, kIgnore) && ReadIgnore(cursor, manifest.ignore);
  if (key == "mirrors") return FirstTime(seen, kMirrors) && ReadMirrors(cursor, manifest.mirrors);
  if (key == "packs") return FirstTime(seen, kPacks) && ReadPacks(cursor, manifest.packs);
  if (key == "remove") return FirstTime(seen, kRemove) && ReadStrings(cursor, remove);
  if (key == "files") return FirstTime(seen, kFiles) && ReadFiles(cursor, manifest.files);
  // Unknown members are skipped, whatever their type.
  return cursor.Skip();
}

}  // namespace

bool ReadManifestDirect(const char* data, size_t length, Manifest& manifest) {
  JsonCursor cursor(data, length);
  // A file entry takes well over a hundred bytes of text: room for all of
  // them at once, and pages never touched cost nothing.
  manifest.files.reserve(length / 128);
  std::vector<std::string> remove;
  unsigned seen = 0;
  std::string_view key;
  if (!cursor.BeginObject()) return false;
  while (cursor.NextMember(key))
    if (!ReadMember(cursor, key, seen, manifest, remove)) return false;
  // Every member but "files" may be absent and keeps its default.
  if (!cursor.Finish() || (seen & kFiles) == 0) return false;

  std::string unused;
  // Launch values are checked only now, since "launch" may come anywhere in the object.
  if (!NormalizeLaunch(manifest, unused)) return false;
  manifest.remove.reserve(remove.size());
  PathKeySet removeKeys(remove.size());
  // Duplicate remove paths collapse into one; the reservation above keeps the set's views valid.
  for (const std::string& entry : remove)
    if (!AddRemoveEntry(entry, manifest.remove, removeKeys, unused)) return false;
  PathKeySet fileKeys(manifest.files.size());
  for (const ManifestFile& file : manifest.files)
    if (!fileKeys.Insert(file.path)) return false;
  if (!CheckRemoveAgainstFiles(manifest.remove, fileKeys, unused)) return false;
  // Runs last because it needs both the packs and every file's reference, which the document may
  // give in either order.
  SettlePackReferences(manifest);
  return true;
}

}  // namespace dl
