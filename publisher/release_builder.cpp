/*
 * Turns a content folder into a release. BuildManifest lists the files, then runs every option,
 * name, launch, remove and once check, collecting all problems in one ReleaseBuild before anything
 * is hashed. It then hashes each file, gives large files a block index, groups small files into
 * packs, composes the JSON manifest and reads it back with the launcher's ParseManifest.
 * BuildRelease first refuses output locations inside the content folder, then writes the packs,
 * the block indexes and lastly the manifest. Each phase returns early once problems exist, so ok
 * is set only at the very end.
 */
#include "publisher/release_builder.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/clock.h"
#include "base/error.h"
#include "base/files.h"
#include "base/format.h"
#include "base/json.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/hash_file.h"
#include "crypto/sha256.h"
#include "delta/block_index.h"
#include "publisher/content_list.h"
#include "release/ignore_rules.h"
#include "release/server_url.h"

namespace dl {
namespace {

// One content file with what the build learns about it: its digest, the once flag, the serialized
// block index (empty when none), and its pack number and byte offset within that pack.
struct Listed {
  ContentFile file;
  std::string sha256;
  bool once = false;
  std::string blockIndex;  // the stored index, for large files
  int32_t pack = -1;       // index into the build's packs, -1: loose only
  uint64_t packOffset = 0;
};

// Fills exe and dir with validated, normalized relative paths. An empty launchExe leaves exe
// empty, meaning no game is started. An exe absent from the content is only a warning because it
// may already be on the player's disk. The comparison uses PathKey, the same key CheckCaseTwins
// uses.
void CheckLaunch(const ReleaseOptions& options, const std::vector<Listed>& listed, std::string& exe, std::string& dir,
                 ReleaseBuild& build) {
  // Cleared first so an empty option, or one that fails validation, never leaves an earlier value
  // behind.
  exe.clear();
  if (!options.launchExe.empty()) {
    std::string reason;
    if (!ValidateRelativePath(options.launchExe, exe, &reason)) {
      build.problems.push_back("--calistir geçersiz (" + reason + "): " + PrintablePath(options.launchExe));
    } else {
      const std::string key = PathKey(exe);
      const bool present =
          std::any_of(listed.begin(), listed.end(), [&](const Listed& one) { return PathKey(one.file.path) == key; });
      if (!present)
        build.warnings.push_back("UYARI: başlatılacak program içerikte yok: " + exe +
                                 " (oyuncunun kurulumunda olmalı)");
    }
  }
  // Built apart and moved in: assigning "." in place draws a false -Wrestrict from 32-bit GCC 12.
  std::string folder(1, '.');
  // An empty working directory is treated like "." and keeps the default without validation.
  if (!options.launchDir.empty() && options.launchDir != ".") {
    std::string reason;
    if (!ValidateRelativePath(options.launchDir, folder, &reason))
      build.problems.push_back("--calisma-klasoru geçersiz (" + reason + "): " + PrintablePath(options.launchDir));
  }
  dir = std::move(folder);
}

// Returns the --kaldir paths to write. Each is validated, a path that is also listed content is
// refused, and repeats with the same PathKey are kept once with the first spelling winning.
std::vector<std::string> CheckRemove(const ReleaseOptions& options, const std::vector<Listed>& listed,
                                     ReleaseBuild& build) {
  std::unordered_set<std::string> fileKeys;
  for (const Listed& one : listed) fileKeys.insert(PathKey(one.file.path));
  std::vector<std::string> remove;
  std::unordered_set<std::string> seen;
  for (const std::string& entry : options.remove) {
    std::string path;
    std::string reason;
    if (!ValidateRelativePath(entry, path, &reason)) {
      build.problems.push_back("--kaldir geçersiz (" + reason + "): " + PrintablePath(entry));
      continue;
    }
    const std::string key = PathKey(path);
    if (fileKeys.count(key) != 0) {
      build.problems.push_back("--kaldir ile silinecek yol içerikte de var: " + path);
      continue;
    }
    // insert reports true only the first time a key is seen, so a path given twice appears once in
    // the manifest.
    if (seen.insert(key).second) remove.push_back(path);
  }
  return remove;
}

// Each --bir-kez pattern is parsed alone as an ignore rule. One pattern may mark many files, and a
// file matched by several patterns is simply marked once. A pattern that yields no rule, or that
// matches no file, is a problem.
void MarkOnce(const ReleaseOptions& options, std::vector<Listed>& listed, ReleaseBuild& build) {
  for (const std::string& pattern : options.once) {
    IgnoreRules rules;
    rules.Add(pattern);
    if (rules.rules().empty()) {
      build.problems.push_back("--bir-kez boş olamaz");
      continue;
    }
    bool matched = false;
    for (Listed& one : listed) {
      if (rules.Matches(one.file.path)) {
        one.once = true;
        matched = true;
      }
    }
    if (!matched) build.problems.push_back("--bir-kez hiçbir dosyaya uymadı: " + PrintablePath(pattern));
  }
}

// Checks that need no file listing. Every failing option adds its own problem rather than stopping
// at the first.
void CheckOptions(const ReleaseOptions& options, ReleaseBuild& build) {
  // The launcher leaves out what it cannot use; a publisher is told instead.
  for (const std::string& mirror : options.mirrors)
    if (!IsMirrorUrl(mirror))
      build.problems.push_back("--yansi http ya da https adresi olmalı: " + PrintablePath(mirror));
  // Separate from the per-URL check above, so too many mirrors that are also malformed yield both
  // kinds of problem.
  if (options.mirrors.size() > kMaxManifestMirrors)
    build.problems.push_back(FormatNarrow("en çok %zu --yansi verilebilir", kMaxManifestMirrors));
  // Trimmed here just as Document trims the patterns it writes, so a pattern of only spaces is
  // refused rather than written as an empty rule.
  for (const std::string& pattern : options.ignore)
    if (Trim(pattern).empty()) build.problems.push_back("--yoksay boş olamaz");
  // The same form the launcher's build takes for its own product name.
  const auto isName = [](const std::string& text) {
    // An empty text passes, since find_first_not_of on an empty string returns npos; empty product
    // and channel are allowed and simply not written.
    return text.size() <= 64 && text.find_first_not_of(
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789._-") == std::string::npos;
  };
  if (!isName(options.product))
    build.problems.push_back("--urun en çok 64 karakter olmalı (A-Z a-z 0-9 . _ -): " + PrintablePath(options.product));
  if (!isName(options.channel))
    build.problems.push_back("--kanal en çok 64 karakter olmalı (A-Z a-z 0-9 . _ -): " +
                             PrintablePath(options.channel));
  // A channel without a product is refused.
  if (!options.channel.empty() && options.product.empty())
    build.problems.push_back("--kanal yalnız --urun ile verilebilir");
  if (!options.baseUrl.empty()) {
    // The launcher appends each file's path to this text as it stands.
    if (options.baseUrl.back() != '/')
      build.problems.push_back("--taban-url '/' ile bitmeli: " + PrintablePath(options.baseUrl));
    for (char c : options.baseUrl) {
      // The cast keeps UTF-8 bytes of 0x80 and above from reading as negative and being taken for
      // control characters. Space (0x20) and DEL are refused too, and the break reports the URL
      // only once.
      if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
        build.problems.push_back("--taban-url boşluk ya da denetim karakteri içeremez: " +
                                 PrintablePath(options.baseUrl));
        break;
      }
    }
  }
}

// Names that differ only in letter case are one file on a Windows player's disk.
void CheckCaseTwins(const std::vector<Listed>& listed, ReleaseBuild& build) {
  // Maps each PathKey to the first path that produced it. Every later twin is reported against
  // that first one, so three twins give two problems.
  std::unordered_map<std::string, const std::string*> byKey;
  for (const Listed& one : listed) {
    // The stored pointer points into listed, which is not resized while this map is alive.
    const auto [it, inserted] = byKey.emplace(PathKey(one.file.path), &one.file.path);
    if (!inserted)
      build.problems.push_back("yalnız harf büyüklüğüyle ayrılan iki dosya (Windows'ta aynı dosya): " + *it->second +
                               " ve " + one.file.path);
  }
}

// The index is read from the same file right after its digest; one that
// changed in between no longer matches its size and is refused.
bool IndexIfLarge(Listed& one, uint64_t minIndexSize, ReleaseBuild& build) {
  // A threshold of 0 disables indexing, and files below the threshold need none. For example, with
  // a 1 MiB threshold a 512 KiB file returns true with no index.
  if (minIndexSize == 0 || one.file.size < minIndexSize) return true;
  BlockIndex index;
  std::wstring error;
  uint32_t code = 0;
  if (!IndexFile(one.file.fullPath, ChooseBlockSize(one.file.size), index, error, code)) {
    build.problems.push_back("okunamadı: " + one.file.path + " - " + ToUtf8(WindowsErrorText(code)));
    return false;
  }
  // one.file.size already holds the byte count HashAll read, so any growth or shrinking between
  // the two reads shows up here.
  if (index.fileSize != one.file.size) {
    build.problems.push_back("dosya okunurken değişti: " + one.file.path);
    return false;
  }
  // Only the serialized form is kept. Document records its size and SHA-256, and BuildRelease
  // writes these bytes under the block index folder.
  one.blockIndex = SerializeBlockIndex(index);
  return true;
}

// Totals come from the listing sizes up front, so bytesDone can end above or below bytesTotal if
// files changed. Progress is reported after each read piece and after each finished file. An
// unreadable file adds a problem and the loop goes on, so every failing file is reported. A failed
// file counts neither toward filesDone nor toward totalBytes.
bool HashAll(std::vector<Listed>& listed, uint64_t minIndexSize, const BuildProgressFn& progress, ReleaseBuild& build) {
  BuildProgress state;
  state.filesTotal = listed.size();
  for (const Listed& one : listed) state.bytesTotal += one.file.size;
  for (Listed& one : listed) {
    const HashFileResult hashed = HashFile(one.file.fullPath, nullptr, [&](uint64_t piece) {
      state.bytesDone += piece;
      if (progress) progress(state);
    });
    if (!hashed.ok) {
      build.problems.push_back("okunamadı: " + one.file.path + " - " + ToUtf8(WindowsErrorText(hashed.winError)));
      continue;
    }
    // The digest belongs to the bytes read; a file that changed since the
    // listing is recorded as it was hashed.
    one.file.size = hashed.bytes;
    one.sha256 = hashed.sha256;
    // A file whose index fails is left out of filesDone and totalBytes, just like an unreadable
    // one.
    if (!IndexIfLarge(one, minIndexSize, build)) continue;
    ++state.filesDone;
    build.totalBytes += hashed.bytes;
    if (progress) progress(state);
  }
  // Problems were empty on entry because BuildManifest returns before hashing otherwise, so any
  // problem here came from this pass.
  return build.problems.empty();
}

// Small files also go into packs, in path order: files a run installs
// together then sit together, and a repair's few files are ranges of them.
bool PackSmallFiles(const ReleaseOptions& options, std::vector<Listed>& listed, ReleaseBuild& build) {
  // A member limit of 0 disables packing; packCandidates and packs then stay empty.
  if (options.packMemberMaxSize == 0) return true;
  // Kept in the build because BuildRelease later reads the member files through these candidates
  // to produce each pack's bytes.
  std::vector<PackCandidate>& candidates = build.packCandidates;
  // One candidate per listed file in the same order, so candidates[i] maps back to listed[i]
  // below.
  candidates.reserve(listed.size());
  for (const Listed& one : listed) {
    PackCandidate& candidate = candidates.emplace_back();
    candidate.fullPath = one.file.fullPath;
    candidate.releasePath = one.file.path;
    candidate.size = one.file.size;
    candidate.sha256 = one.sha256;
  }
  if (!MakePacks(candidates, options.packMemberMaxSize, options.packMaxSize, build.packs, build.problems)) return false;
  for (size_t i = 0; i < listed.size(); ++i) {
    listed[i].pack = candidates[i].pack;
    listed[i].packOffset = candidates[i].offset;
  }
  return true;
}

// Builds a JSON array of strings in the given order.
JsonValue StringArray(const std::vector<std::string>& texts) {
  JsonValue array(JsonKind::Array);
  for (const std::string& text : texts) array.Append(JsonValue(text));
  return array;
}

// Composes the manifest text. format is 1 and generatedAtUtc defaults to now. The optional
// top-level fields are written only when non-empty, and ignore, remove and the launch object are
// always present. Each file entry carries its path, size and SHA-256, plus once, blockIndex and
// pack only when they apply.
std::string Document(const ReleaseOptions& options, const std::string& exe, const std::string& dir,
                     const std::vector<std::string>& remove, const std::vector<Listed>& listed,
                     const std::vector<ReleasePack>& packs) {
  JsonValue root(JsonKind::Object);
  root.Set("format", JsonValue(1));
  root.Set("generatedAtUtc", JsonValue(options.generatedAtUtc.empty() ? IsoUtcNow() : options.generatedAtUtc));
  if (!options.expiresUtc.empty()) root.Set("expiresUtc", JsonValue(options.expiresUtc));
  if (!options.baseUrl.empty()) root.Set("baseUrl", JsonValue(options.baseUrl));
  if (!options.product.empty()) root.Set("product", JsonValue(options.product));
  if (!options.channel.empty()) root.Set("channel", JsonValue(options.channel));
  JsonValue launch(JsonKind::Object);
  launch.Set("exe", JsonValue(exe));
  launch.Set("args", JsonValue(options.launchArgs));
  launch.Set("workingDir", JsonValue(dir));
  root.Set("launch", std::move(launch));
  root.Set("deleteExtraneous", JsonValue(options.deleteExtraneous));
  std::vector<std::string> ignore;
  // The same trimmed form CheckOptions tested for emptiness.
  for (const std::string& pattern : options.ignore) ignore.push_back(Trim(pattern));
  root.Set("ignore", StringArray(ignore));
  // The validated, deduplicated list from CheckRemove, not the raw options.
  root.Set("remove", StringArray(remove));
  if (!options.mirrors.empty()) root.Set("mirrors", StringArray(options.mirrors));
  if (!packs.empty()) {
    JsonValue list(JsonKind::Array);
    for (const ReleasePack& pack : packs) {
      JsonValue entry(JsonKind::Object);
      entry.Set("path", JsonValue(pack.path));
      // Sizes and offsets are written as signed 64-bit JSON numbers.
      entry.Set("size", JsonValue(static_cast<int64_t>(pack.size)));
      list.Append(std::move(entry));
    }
    root.Set("packs", std::move(list));
  }
  JsonValue files(JsonKind::Array);
  for (const Listed& one : listed) {
    JsonValue entry(JsonKind::Object);
    entry.Set("path", JsonValue(one.file.path));
    entry.Set("size", JsonValue(static_cast<int64_t>(one.file.size)));
    entry.Set("sha256", JsonValue(one.sha256));
    if (one.once) entry.Set("once", JsonValue(true));
    // The manifest names the index only by its size and SHA-256; the index bytes themselves are
    // written beside the manifest by BuildRelease.
    if (!one.blockIndex.empty()) {
      JsonValue index(JsonKind::Object);
      index.Set("size", JsonValue(static_cast<int64_t>(one.blockIndex.size())));
      index.Set("sha256", JsonValue(Sha256Hex(one.blockIndex.data(), one.blockIndex.size())));
      entry.Set("blockIndex", std::move(index));
    }
    // index is the position in the "packs" array written above, and offset is the file's byte
    // position within that pack.
    if (one.pack >= 0) {
      JsonValue place(JsonKind::Object);
      place.Set("index", JsonValue(static_cast<int64_t>(one.pack)));
      place.Set("offset", JsonValue(static_cast<int64_t>(one.packOffset)));
      entry.Set("pack", std::move(place));
    }
    files.Append(std::move(entry));
  }
  root.Set("files", std::move(files));
  return WriteJson(root);
}

}  // namespace

// Every return before the end leaves ok false with at least one problem. A failed listing returns
// at once, before any other check.
ReleaseBuild BuildManifest(const std::wstring& contentDir, const ReleaseOptions& options,
                           const BuildProgressFn& progress) {
  ReleaseBuild build;
  std::vector<ContentFile> files;
  if (!ListContent(contentDir, files, build.problems)) return build;
  std::vector<Listed> listed;
  listed.reserve(files.size());
  // Digest, once flag, block index and pack are empty or defaulted until the later passes fill
  // them.
  for (ContentFile& file : files) listed.push_back(Listed{std::move(file), {}, false, {}, -1, 0});

  // All checks run even after one fails, so a publisher sees every problem in a single run.
  CheckOptions(options, build);
  CheckCaseTwins(listed, build);
  std::string exe;
  std::string dir;
  CheckLaunch(options, listed, exe, dir, build);
  const std::vector<std::string> remove = CheckRemove(options, listed, build);
  MarkOnce(options, listed, build);
  // Refuse before the long part: hashing a large folder only to be told about a name.
  if (!build.problems.empty()) return build;
  if (!HashAll(listed, options.blockIndexMinSize, progress, build)) return build;
  if (!PackSmallFiles(options, listed, build)) return build;

  std::string text = Document(options, exe, dir, remove, listed, build.packs);
  Manifest parsed;
  std::string error;
  // Reading the text back with the launcher's parser ensures the builder never hands out a
  // manifest the launcher itself would reject.
  if (!ParseManifest(text.data(), text.size(), parsed, error)) {
    build.problems.push_back("oluşan manifest launcher'ın okuyucusundan geçmedi: " + error);
    return build;
  }
  build.manifestText = std::move(text);
  build.manifest = std::move(parsed);
  // Moves each index out of listed, which is not used afterwards.
  for (Listed& one : listed)
    if (!one.blockIndex.empty()) build.blockIndexes.emplace_back(one.file.path, std::move(one.blockIndex));
  build.ok = true;
  return build;
}

ReleaseBuild BuildRelease(const std::wstring& contentDir, const std::wstring& manifestPath,
                          const ReleaseOptions& options, const BuildProgressFn& progress) {
  std::string inside;
  // Returns true when manifestPath lies inside contentDir.
  if (RelativeToRoot(contentDir, manifestPath, inside)) {
    // It would be served as a release file and listed by the next run.
    ReleaseBuild refused;
    refused.problems.push_back("manifest içerik klasörünün içine yazılamaz: " + ToUtf8(manifestPath));
    return refused;
  }
  // Checked with a name inside it: the folder being the content folder itself counts too.
  const std::wstring releaseFolder = ParentDirectory(manifestPath);
  // For example, a content folder R\blocks with a manifest at R\manifest.json is refused here,
  // because blocks\x would land inside the content.
  if (RelativeToRoot(contentDir, JoinPath(releaseFolder, BlockIndexRelativePath("x")), inside)) {
    ReleaseBuild refused;
    refused.problems.push_back("blok dizinleri içerik klasörünün içine yazılamaz: " +
                               ToUtf8(JoinPath(releaseFolder, kBlockIndexFolder)));
    return refused;
  }
  // The same probe with a dummy name, for the pack folder.
  if (RelativeToRoot(contentDir, JoinPath(releaseFolder, std::string(kPackFolder) + "x"), inside)) {
    ReleaseBuild refused;
    refused.problems.push_back("paketler içerik klasörünün içine yazılamaz: " +
                               ToUtf8(JoinPath(releaseFolder, kPackFolder)));
    return refused;
  }
  ReleaseBuild build = BuildManifest(contentDir, options, progress);
  if (!build.ok) return build;
  uint32_t error = 0;
  std::string bytes;
  // The bytes buffer is reused for every pack. Writing stops at the first failure, and files
  // written before it stay on disk, but the manifest is never written.
  for (const ReleasePack& pack : build.packs) {
    std::string problem;
    const std::wstring target = JoinPath(releaseFolder, pack.path);
    if (!PackBytes(build.packCandidates, pack, bytes, problem)) {
      build.problems.push_back(problem);
      build.ok = false;
      return build;
    }
    if (!WriteFileAtomic(target, bytes.data(), bytes.size(), &error)) {
      build.problems.push_back("paket yazılamadı: " + ToUtf8(target) + " - " + ToUtf8(WindowsErrorText(error)));
      build.ok = false;
      return build;
    }
  }
  for (const auto& [path, stored] : build.blockIndexes) {
    const std::wstring target = JoinPath(releaseFolder, BlockIndexRelativePath(path));
    if (!WriteFileAtomic(target, stored.data(), stored.size(), &error)) {
      build.problems.push_back("blok dizini yazılamadı: " + ToUtf8(target) + " - " + ToUtf8(WindowsErrorText(error)));
      build.ok = false;
      return build;
    }
  }
  // The manifest is written last. A failure here clears ok but still returns the built text and
  // the problem.
  if (!WriteFileAtomic(manifestPath, build.manifestText.data(), build.manifestText.size(), &error)) {
    build.problems.push_back("manifest yazılamadı: " + ToUtf8(manifestPath) + " - " + ToUtf8(WindowsErrorText(error)));
    build.ok = false;
  }
  return build;
}

}  // namespace dl
