#include "update/manifest.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "base/format.h"
#include "base/json.h"
#include "base/path_validation.h"
#include "base/text.h"

namespace dl {
namespace {

using KeySet = std::unordered_set<std::string>;

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// A present member of another type reads as the empty text rather than keeping
// the default, so a publisher's typo shows up instead of being papered over.
void ReadText(const JsonValue& object, std::string_view key, std::string& field) {
  if (const JsonValue* member = object.Find(key)) field = member->AsString();
}

// Saturates instead of wrapping, so a huge version number can never come out as 1.
int32_t ToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool ReadFormat(const JsonValue& root, int32_t& format, std::string& error) {
  const JsonValue* member = root.Find("format");
  if (member == nullptr) return true;
  if (member->kind != JsonKind::Number) return Fail(error, "manifest 'format' alanı geçersiz");
  format = ToInt32(member->integer);
  if (format < 1) return Fail(error, "manifest 'format' alanı geçersiz");
  if (format > 1)
    return Fail(error,
                FormatNarrow("manifest biçimi (%d) bu launcher'dan yeni; launcher güncellenmeli",
                             static_cast<int>(format)));
  return true;
}

void ReadLaunch(const JsonValue& root, Manifest& manifest) {
  const JsonValue* launch = root.Find("launch");
  if (launch == nullptr || launch->kind != JsonKind::Object) return;
  ReadText(*launch, "exe", manifest.launchExe);
  ReadText(*launch, "args", manifest.launchArgs);
  ReadText(*launch, "workingDir", manifest.launchDir);
}

bool NormalizeLaunch(Manifest& manifest, std::string& error) {
  std::string normalized;
  std::string reason;
  if (!manifest.launchExe.empty()) {
    if (!ValidateRelativePath(manifest.launchExe, normalized, &reason))
      return Fail(error, "manifest launch.exe geçersiz (" + reason + "): " + manifest.launchExe);
    manifest.launchExe = std::move(normalized);
  }
  // Only the exact text "." names the root; any other spelling is validated.
  if (manifest.launchDir.empty()) manifest.launchDir.push_back('.');
  if (manifest.launchDir == ".") return true;
  if (!ValidateRelativePath(manifest.launchDir, normalized, &reason))
    return Fail(error, "manifest launch.workingDir geçersiz (" + reason + ")");
  manifest.launchDir = std::move(normalized);
  return true;
}

void ReadIgnore(const JsonValue& root, std::vector<std::string>& ignore) {
  const JsonValue* list = root.Find("ignore");
  if (list == nullptr || list->kind != JsonKind::Array) return;
  for (const JsonValue& item : list->items)
    if (item.kind == JsonKind::String && !item.text.empty()) ignore.push_back(item.text);
}

// Repeated entries are harmless for deletion, so later ones are dropped quietly.
bool ReadRemove(const JsonValue& root, std::vector<std::string>& remove, std::string& error) {
  const JsonValue* list = root.Find("remove");
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array) return Fail(error, "manifest 'remove' bir dizi değil");
  remove.reserve(list->items.size());
  KeySet keys;
  keys.reserve(list->items.size());
  for (const JsonValue& item : list->items) {
    if (item.kind != JsonKind::String)
      return Fail(error, "manifest 'remove' içinde geçersiz yol (): ?");
    std::string normalized;
    std::string reason;
    if (!ValidateRelativePath(item.text, normalized, &reason))
      return Fail(error, "manifest 'remove' içinde geçersiz yol (" + reason + "): " + item.text);
    if (keys.insert(PathKey(normalized)).second) remove.push_back(std::move(normalized));
  }
  return true;
}

// Only the letters A-F are folded: anything else that is not a lower-case hex
// digit must still make the digest fail.
std::string LowerHexLetters(std::string digest) {
  for (char& c : digest)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return digest;
}

bool ReadFile(const JsonValue& item, size_t index, ManifestFile& file, std::string& error) {
  if (item.kind != JsonKind::Object)
    return Fail(error, FormatNarrow("manifest files[%zu] nesne değil", index));
  const JsonValue* path = item.Find("path");
  const JsonValue* size = item.Find("size");
  const JsonValue* sha256 = item.Find("sha256");
  if (path == nullptr || path->kind != JsonKind::String || size == nullptr ||
      size->kind != JsonKind::Number || !size->isInteger || sha256 == nullptr ||
      sha256->kind != JsonKind::String)
    return Fail(
        error,
        FormatNarrow("manifest files[%zu]: path / size / sha256 eksik ya da yanlış türde", index));
  std::string reason;
  if (!ValidateRelativePath(path->text, file.path, &reason))
    return Fail(error, "manifestte geçersiz yol (" + reason + "): " + path->text);
  if (size->integer < 0) return Fail(error, "manifestte negatif boyut: " + file.path);
  file.size = size->integer;
  file.sha256 = LowerHexLetters(sha256->text);
  if (!IsSha256Hex(file.sha256)) return Fail(error, "manifestte geçersiz sha256: " + file.path);
  const JsonValue* once = item.Find("once");
  file.once = once != nullptr && once->kind == JsonKind::Bool && once->boolean;
  return true;
}

bool ReadFiles(const JsonValue& root, std::vector<ManifestFile>& files, KeySet& keys,
               std::string& error) {
  const JsonValue* list = root.Find("files");
  if (list == nullptr || list->kind != JsonKind::Array)
    return Fail(error, "manifestte 'files' dizisi yok");
  files.reserve(list->items.size());
  keys.reserve(list->items.size());
  for (size_t i = 0; i < list->items.size(); ++i) {
    ManifestFile file;
    if (!ReadFile(list->items[i], i, file, error)) return false;
    if (!keys.insert(PathKey(file.path)).second)
      return Fail(error, "manifestte aynı dosya iki kez var: " + file.path);
    files.push_back(std::move(file));
  }
  return true;
}

// A path both installed and deleted would be fetched and then thrown away on
// every run; the release is contradictory, so it is refused.
bool CheckRemoveAgainstFiles(const std::vector<std::string>& remove, const KeySet& fileKeys,
                             std::string& error) {
  for (const std::string& entry : remove)
    if (fileKeys.count(PathKey(entry)) != 0)
      return Fail(error, "manifestte aynı yol hem 'files' hem 'remove' içinde: " + entry);
  return true;
}

}  // namespace

bool ParseManifest(const char* data, size_t length, Manifest& out, std::string& error) {
  JsonValue root;
  std::string jsonError;
  if (!ParseJson(data, length, root, &jsonError))
    return Fail(error, "manifest JSON hatası: " + jsonError);
  if (root.kind != JsonKind::Object) return Fail(error, "manifest bir JSON nesnesi değil");

  // Built aside and moved in only at the end: a bad manifest never leaves a
  // half-filled model behind.
  Manifest manifest;
  if (!ReadFormat(root, manifest.format, error)) return false;
  ReadText(root, "generatedAtUtc", manifest.generatedAtUtc);
  ReadText(root, "expiresUtc", manifest.expiresUtc);
  ReadText(root, "baseUrl", manifest.baseUrl);
  if (const JsonValue* member = root.Find("deleteExtraneous"))
    manifest.deleteExtraneous = member->kind == JsonKind::Bool && member->boolean;
  ReadLaunch(root, manifest);
  if (!NormalizeLaunch(manifest, error)) return false;
  ReadIgnore(root, manifest.ignore);
  if (!ReadRemove(root, manifest.remove, error)) return false;
  KeySet fileKeys;
  if (!ReadFiles(root, manifest.files, fileKeys, error)) return false;
  if (!CheckRemoveAgainstFiles(manifest.remove, fileKeys, error)) return false;

  out = std::move(manifest);
  return true;
}

}  // namespace dl
