/*
 * Validates and normalizes the values both manifest readers extract, so the tree reading and the
 * direct reading accept and rewrite the same things. A refusal goes through Fail, which stores one
 * Turkish message and returns false; the optional additions (block indexes, packs, mirrors) never
 * refuse and fall back to "none" instead. Packs are judged in two stages: AddPackEntry and
 * TakePackReference record what was written, and SettlePackReferences checks every reference once
 * both the pack list and the file list are complete.
 */
#include "release/manifest_checks.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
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
  // Out-of-range values saturate first, so 4294967297 becomes INT32_MAX and is reported as too new
  // instead of wrapping to 1; only exactly 1 passes.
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
  // The key set keeps a view of the string now inside the vector; the caller's reservation keeps
  // later push_backs from moving it.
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
  // Folding before the check lets an upper-case digest in, while a stray 'g' or a wrong length
  // still fails IsSha256Hex.
  LowerHexLetters(file.sha256);
  if (!IsSha256Hex(file.sha256)) return Fail(error, "manifestte geçersiz sha256: " + file.path);
  file.once = once;
  return true;
}

void AcceptBlockIndex(int64_t size, std::string_view sha256, ManifestFile& file) {
  constexpr int64_t kLargestIndex = 256ll << 20;
  std::string digest(sha256);
  LowerHexLetters(digest);
  // A failure leaves the file's fields at their defaults of 0 and empty; e.g. 268435457 is one
  // byte past 256 << 20 and gives no index.
  if (size <= 0 || size > kLargestIndex || !IsSha256Hex(digest)) return;
  file.blockIndexSize = size;
  file.blockIndexSha256 = std::move(digest);
}

namespace {

// Packs are small by design; a larger size is no pack of ours.
constexpr int64_t kLargestPack = 1ll << 40;

// Joined to the manifest's URL as written: only characters that need no
// escaping, and a path that stays below the manifest's folder.
bool IsSafePackPath(std::string_view path) {
  if (path.empty() || path.size() > 255 ||
      path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._/") !=
          std::string_view::npos)
    return false;
  std::string normalized;
  // The path must already be in normal form: "a//b.pak" or "./a.pak" would normalize, but differ
  // from what is written, so they are refused.
  return ValidateRelativePath(path, normalized, nullptr) && normalized == path;
}

}  // namespace

void AddPackEntry(bool typed, std::string_view path, int64_t size, std::vector<ManifestPack>& packs) {
  // The slot is appended before any check, so a rejected element still holds its index, with an
  // empty path and size 0.
  ManifestPack& pack = packs.emplace_back();
  if (!typed || size <= 0 || size > kLargestPack || !IsSafePackPath(path)) return;
  pack.path.assign(path);
  pack.size = size;
}

void TakePackReference(bool typed, int64_t index, int64_t offset, ManifestFile& file) {
  // An unusable reference becomes INT32_MAX, not -1: being non-negative, SettlePackReferences
  // neither skips it as absent nor accepts it, but drops and counts it. An index of INT32_MAX
  // itself gets the same treatment.
  const bool fits = typed && index >= 0 && index < std::numeric_limits<int32_t>::max();
  file.pack = fits ? static_cast<int32_t>(index) : std::numeric_limits<int32_t>::max();
  file.packOffset = fits ? offset : 0;
}

void SettlePackReferences(Manifest& manifest) {
  std::vector<ManifestPack>& packs = manifest.packs;
  std::unordered_set<std::string_view> named;
  // A later pack naming a path already taken is emptied; e.g. packs [a, b, a] keep a and b and
  // blank the third, so files pointing at index 2 are dropped.
  for (ManifestPack& pack : packs)
    if (!pack.path.empty() && !named.insert(pack.path).second) pack.path.clear();
  struct Member {
    int32_t pack;
    int64_t offset;
    size_t file;
  };
  std::vector<Member> members;
  const auto drop = [&manifest](ManifestFile& file) {
    file.pack = -1;
    file.packOffset = 0;
    ++manifest.droppedPackReferences;
  };
  for (size_t i = 0; i < manifest.files.size(); ++i) {
    ManifestFile& file = manifest.files[i];
    if (file.pack < 0) continue;
    const size_t index = static_cast<size_t>(file.pack);
    // Sizes are at most kLargestPack here, so the subtraction cannot wrap.
    if (index >= packs.size() || packs[index].path.empty() || file.size <= 0 || file.size > packs[index].size ||
        file.packOffset < 0 || file.packOffset > packs[index].size - file.size) {
      drop(file);
      continue;
    }
    members.push_back({file.pack, file.packOffset, i});
  }
  // Sorted by pack, then offset: an entry that overlaps any later member of its pack also overlaps
  // its immediate successor, so comparing neighbours is enough.
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.pack != b.pack ? a.pack < b.pack : a.offset < b.offset; });
  std::vector<bool> overlapping(packs.size(), false);
  // Example: members at offset 0 (size 40) and 30 in one pack overlap, since 0 + 40 > 30; an end
  // exactly at the next offset is allowed.
  for (size_t i = 1; i < members.size(); ++i)
    if (members[i].pack == members[i - 1].pack &&
        members[i - 1].offset + manifest.files[members[i - 1].file].size > members[i].offset)
      overlapping[static_cast<size_t>(members[i].pack)] = true;
  // Every member of a flagged pack is dropped and counted, including those that overlap nothing.
  for (const Member& member : members)
    if (overlapping[static_cast<size_t>(member.pack)]) drop(manifest.files[member.file]);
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
