#include "release/manifest_checks.h"

#include <limits>
#include <utility>

#include "base/format.h"
#include "base/path_validation.h"
#include "base/text.h"

namespace dl {
namespace {

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Saturates instead of wrapping, so a huge version number can never come out as 1.
int32_t ToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Only the letters A-F are folded: anything else that is not a lower-case hex
// digit must still make the digest fail.
void LowerHexLetters(std::string& digest) {
  for (char& c : digest)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

bool CheckFormat(int64_t integer, int32_t& format, std::string& error) {
  format = ToInt32(integer);
  if (format < 1) return Fail(error, "manifest 'format' alanı geçersiz");
  if (format > 1)
    return Fail(error, FormatNarrow("manifest biçimi (%d) bu launcher'dan yeni; launcher güncellenmeli",
                                    static_cast<int>(format)));
  return true;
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

bool AddRemoveEntry(std::string_view text, std::vector<std::string>& remove, PathKeySet& keys, std::string& error) {
  std::string normalized;
  std::string reason;
  if (!ValidateRelativePath(text, normalized, &reason))
    return Fail(error, "manifest 'remove' içinde geçersiz yol (" + reason + "): " + std::string(text));
  if (keys.Contains(normalized)) return true;
  remove.push_back(std::move(normalized));
  keys.Insert(remove.back());
  return true;
}

bool CheckFile(std::string_view path, int64_t size, std::string_view sha256, bool once, ManifestFile& file,
               std::string& error) {
  std::string reason;
  if (!ValidateRelativePath(path, file.path, &reason))
    return Fail(error, "manifestte geçersiz yol (" + reason + "): " + std::string(path));
  if (size < 0) return Fail(error, "manifestte negatif boyut: " + file.path);
  file.size = size;
  file.sha256.assign(sha256);
  LowerHexLetters(file.sha256);
  if (!IsSha256Hex(file.sha256)) return Fail(error, "manifestte geçersiz sha256: " + file.path);
  file.once = once;
  return true;
}

void AcceptBlockIndex(int64_t size, std::string_view sha256, ManifestFile& file) {
  constexpr int64_t kLargestIndex = 256ll << 20;
  std::string digest(sha256);
  LowerHexLetters(digest);
  if (size <= 0 || size > kLargestIndex || !IsSha256Hex(digest)) return;
  file.blockIndexSize = size;
  file.blockIndexSha256 = std::move(digest);
}

void AddMirrorEntry(std::string_view text, std::vector<std::string>& mirrors) {
  if (!text.empty() && mirrors.size() < kMaxManifestMirrors) mirrors.emplace_back(text);
}

bool CheckRemoveAgainstFiles(const std::vector<std::string>& remove, const PathKeySet& fileKeys, std::string& error) {
  for (const std::string& entry : remove)
    if (fileKeys.Contains(entry)) return Fail(error, "manifestte aynı yol hem 'files' hem 'remove' içinde: " + entry);
  return true;
}

}  // namespace dl
