#include "release/manifest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/format.h"
#include "base/json.h"
#include "release/manifest_checks.h"
#include "release/manifest_direct.h"
#include "release/path_key_set.h"

namespace dl {
namespace {

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// A present member of another type reads as the empty text rather than keeping
// the default, so a publisher's typo shows up instead of being papered over.
void ReadText(const JsonValue& object, std::string_view key, std::string& field) {
  if (const JsonValue* member = object.Find(key)) field = member->AsString();
}

bool ReadFormat(const JsonValue& root, int32_t& format, std::string& error) {
  const JsonValue* member = root.Find("format");
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Number) return Fail(error, "manifest 'format' alanı geçersiz");
  return CheckFormat(member->integer, format, error);
}

void ReadLaunch(const JsonValue& root, Manifest& manifest) {
  const JsonValue* launch = root.Find("launch");
  if (launch == nullptr || launch->kind != JsonKind::Object) return;
  ReadText(*launch, "exe", manifest.launchExe);
  ReadText(*launch, "args", manifest.launchArgs);
  ReadText(*launch, "workingDir", manifest.launchDir);
}

void ReadIgnore(const JsonValue& root, std::vector<std::string>& ignore) {
  const JsonValue* list = root.Find("ignore");
  if (list == nullptr || list->kind != JsonKind::Array) return;
  for (const JsonValue& item : list->items)
    if (item.kind == JsonKind::String && !item.text.empty()) ignore.push_back(item.text);
}

// Elements of other types are skipped, like a list of another type: the key
// is an optional addition and never refuses a manifest.
void ReadMirrors(const JsonValue& root, std::vector<std::string>& mirrors) {
  const JsonValue* list = root.Find("mirrors");
  if (list == nullptr || list->kind != JsonKind::Array) return;
  for (const JsonValue& item : list->items)
    if (item.kind == JsonKind::String) AddMirrorEntry(item.text, mirrors);
}

// Elements of other types keep their place as unusable packs.
void ReadPacks(const JsonValue& root, std::vector<ManifestPack>& packs) {
  const JsonValue* list = root.Find("packs");
  if (list == nullptr || list->kind != JsonKind::Array) return;
  packs.reserve(list->items.size());
  for (const JsonValue& item : list->items) {
    const JsonValue* path = item.kind == JsonKind::Object ? item.Find("path") : nullptr;
    const JsonValue* size = item.kind == JsonKind::Object ? item.Find("size") : nullptr;
    const bool typed = path != nullptr && path->kind == JsonKind::String && size != nullptr &&
                       size->kind == JsonKind::Number && size->isInteger;
    AddPackEntry(typed, typed ? std::string_view(path->text) : std::string_view(), typed ? size->integer : 0, packs);
  }
}

// Integers only; anything else reads as `typed` false.
void ReadPackReference(const JsonValue& item, ManifestFile& file) {
  const JsonValue* reference = item.Find("pack");
  if (reference == nullptr) return;
  const JsonValue* index = reference->Find("index");
  const JsonValue* offset = reference->Find("offset");
  const bool typed = index != nullptr && index->kind == JsonKind::Number && index->isInteger && offset != nullptr &&
                     offset->kind == JsonKind::Number && offset->isInteger;
  TakePackReference(typed, typed ? index->integer : 0, typed ? offset->integer : 0, file);
}

// Repeated entries are harmless for deletion, so later ones are dropped quietly.
bool ReadRemove(const JsonValue& root, std::vector<std::string>& remove, std::string& error) {
  const JsonValue* list = root.Find("remove");
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array) return Fail(error, "manifest 'remove' bir dizi değil");
  remove.reserve(list->items.size());
  PathKeySet keys(list->items.size());
  for (const JsonValue& item : list->items) {
    if (item.kind != JsonKind::String) return Fail(error, "manifest 'remove' içinde geçersiz yol (): ?");
    if (!AddRemoveEntry(item.text, remove, keys, error)) return false;
  }
  return true;
}

bool ReadFile(const JsonValue& item, size_t index, ManifestFile& file, std::string& error) {
  if (item.kind != JsonKind::Object) return Fail(error, FormatNarrow("manifest files[%zu] nesne değil", index));
  const JsonValue* path = item.Find("path");
  const JsonValue* size = item.Find("size");
  const JsonValue* sha256 = item.Find("sha256");
  if (path == nullptr || path->kind != JsonKind::String || size == nullptr || size->kind != JsonKind::Number ||
      !size->isInteger || sha256 == nullptr || sha256->kind != JsonKind::String)
    return Fail(error, FormatNarrow("manifest files[%zu]: path / size / sha256 eksik ya da yanlış türde", index));
  const JsonValue* once = item.Find("once");
  if (!CheckFile(path->text, size->integer, sha256->text,
                 once != nullptr && once->kind == JsonKind::Bool && once->boolean, file, error))
    return false;
  const JsonValue* blocks = item.Find("blockIndex");
  const JsonValue* indexSize = blocks != nullptr ? blocks->Find("size") : nullptr;
  const JsonValue* indexSha = blocks != nullptr ? blocks->Find("sha256") : nullptr;
  if (indexSize != nullptr && indexSize->kind == JsonKind::Number && indexSize->isInteger && indexSha != nullptr &&
      indexSha->kind == JsonKind::String)
    AcceptBlockIndex(indexSize->integer, indexSha->text, file);
  ReadPackReference(item, file);
  return true;
}

// `keys` keeps views of the paths in `files`, whose room is reserved first.
bool ReadFiles(const JsonValue& root, std::vector<ManifestFile>& files, PathKeySet& keys, std::string& error) {
  const JsonValue* list = root.Find("files");
  if (list == nullptr || list->kind != JsonKind::Array) return Fail(error, "manifestte 'files' dizisi yok");
  files.reserve(list->items.size());
  for (size_t i = 0; i < list->items.size(); ++i) {
    ManifestFile file;
    if (!ReadFile(list->items[i], i, file, error)) return false;
    files.push_back(std::move(file));
    if (!keys.Insert(files.back().path)) return Fail(error, "manifestte aynı dosya iki kez var: " + files.back().path);
  }
  return true;
}

// The manifest from a JSON tree into `manifest`, which starts as a default one.
bool ReadTree(const char* data, size_t length, Manifest& manifest, std::string& error) {
  JsonValue root;
  std::string jsonError;
  if (!ParseJson(data, length, root, &jsonError)) return Fail(error, "manifest JSON hatası: " + jsonError);
  if (root.kind != JsonKind::Object) return Fail(error, "manifest bir JSON nesnesi değil");

  if (!ReadFormat(root, manifest.format, error)) return false;
  ReadText(root, "generatedAtUtc", manifest.generatedAtUtc);
  ReadText(root, "expiresUtc", manifest.expiresUtc);
  ReadText(root, "product", manifest.product);
  ReadText(root, "channel", manifest.channel);
  ReadText(root, "baseUrl", manifest.baseUrl);
  if (const JsonValue* member = root.Find("deleteExtraneous"))
    manifest.deleteExtraneous = member->kind == JsonKind::Bool && member->boolean;
  ReadLaunch(root, manifest);
  if (!NormalizeLaunch(manifest, error)) return false;
  ReadIgnore(root, manifest.ignore);
  ReadMirrors(root, manifest.mirrors);
  ReadPacks(root, manifest.packs);
  if (!ReadRemove(root, manifest.remove, error)) return false;
  const JsonValue* list = root.Find("files");
  PathKeySet fileKeys(list != nullptr ? list->items.size() : 0);
  if (!ReadFiles(root, manifest.files, fileKeys, error)) return false;
  if (!CheckRemoveAgainstFiles(manifest.remove, fileKeys, error)) return false;
  SettlePackReferences(manifest);
  return true;
}

}  // namespace

bool ParseManifestTree(const char* data, size_t length, Manifest& out, std::string& error) {
  Manifest manifest;
  if (!ReadTree(data, length, manifest, error)) return false;
  out = std::move(manifest);
  return true;
}

bool ParseManifest(const char* data, size_t length, Manifest& out, std::string& error) {
  // Built aside and moved in only at the end: a bad manifest never leaves a
  // half-filled model behind. A valid manifest is read without a tree; anything
  // the direct reader gives up on is read again as a tree, which says why.
  Manifest manifest;
  if (!ReadManifestDirect(data, length, manifest)) return ParseManifestTree(data, length, out, error);
  out = std::move(manifest);
  return true;
}

}  // namespace dl
